#pragma once
// ITablonXPrintCtrl: the form print panel's dispatch interface, declared slot by slot in its
// order after IDispatch. The panel prints the attached form through the form view control it is
// given, always as page 1 to 1, on the printer chosen in its list.
#include <platform/com/dispatch.h>
#include <platform/com/types.h>
#include <platform/com/unknown.h>

PLATFORM_INTERFACE(ITablonXPrintCtrl, IDispatch, "7C5445F0-9E43-403B-B8B8-0A14142AFB2F")
{
    // Lets go of the previous document and keeps this one (S_FALSE without one). DISPID 1.
    virtual HRESULT STDMETHODCALLTYPE Attach(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE Detach() = 0;  // DISPID 2
    // The form view control that prints (its ITablonView); the copies go back to 1. DISPID 3.
    virtual HRESULT STDMETHODCALLTYPE SetTablonView(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE Refresh() = 0;  // DISPID 4
};
