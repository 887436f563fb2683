#pragma once
// IOutlineView: the outline view control's face. Init asks the hosting window for the open
// project (the host document request) and attaches to it; Attach binds the control to the project
// whose IUnknown is given (the same project again changes nothing; E_NOINTERFACE for anything
// that is not a project); Detach lets it go (S_OK also when nothing is attached). Through
// IDispatch the members are "Init" (1), "Attach" (4, one argument) and "Detach" (5).
#include <platform/com/dispatch.h>
#include <platform/com/unknown.h>

PLATFORM_INTERFACE(IOutlineView, IDispatch, "637535B9-1386-441F-8DC5-9DE5ABB1123E")
{
    virtual HRESULT STDMETHODCALLTYPE Init() = 0;                    // 1
    virtual HRESULT STDMETHODCALLTYPE Attach(IUnknown * pDocUnk) = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE Detach() = 0;                  // 5
};
