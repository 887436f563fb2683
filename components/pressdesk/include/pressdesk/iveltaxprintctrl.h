#pragma once
// IVeltaXPrintCtrl: the project print panel's dispatch interface, slot by slot after IDispatch
// (dispatch ids 1 to 5), so that hosts can call it directly.
#include <platform/com/dispatch.h>
#include <platform/com/unknown.h>

// Attach with a project fills the panel (null empties it and answers S_FALSE; an object that is
// no project answers E_NOINTERFACE), Detach lets the project go, SetTablonView gives the
// print-form view to print through, DoPrint prints with the panel's settings (S_FALSE when it
// did not: no project, or the pages asked for are wrong; a failing print job's own code),
// Reflesh re-reads the attached project (S_FALSE without one).
PLATFORM_INTERFACE(IVeltaXPrintCtrl, IDispatch, "1598061F-E056-4E51-80B0-B9044943E0C4")
{
    virtual HRESULT STDMETHODCALLTYPE Attach(IUnknown * pUnk) = 0;         // 1
    virtual HRESULT STDMETHODCALLTYPE Detach() = 0;                        // 2
    virtual HRESULT STDMETHODCALLTYPE SetTablonView(IUnknown * pUnk) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE DoPrint() = 0;                       // 4
    virtual HRESULT STDMETHODCALLTYPE Reflesh() = 0;                       // 5
};
