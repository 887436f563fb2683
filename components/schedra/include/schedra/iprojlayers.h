#pragma once
// IProjLayers: the ordered list of the layers of a project document. Only the members the
// network objects call are declared here so far.
#include <platform/com/dispatch.h>

PLATFORM_INTERFACE(IProjLayers, IDispatch, "CDE931C6-5AAB-11D4-A94E-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_Count(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE Item(SHORT nIndex, IDispatch * *ppItem) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindIndex(IUnknown * pUnk, SHORT * pIndex) = 0;
    // The smallest height of an item row (the caller presets 2).
    virtual HRESULT STDMETHODCALLTYPE GetMinSize(SHORT nRow, SHORT * pnMin) = 0;
};
