#pragma once
// IQSysClass: the class face of a print form's host (the project document, the project meta
// form, a graph): names of the host's class, the default form of the class, the host's own
// property sheet and the draw object that shows the host on a form. Like IQSysObj it has no
// dispatch face and is called in-process through its fixed member order.
#include <platform/com/guid.h>
#include <platform/com/ole.h>  // HWND
#include <platform/com/unknown.h>

PLATFORM_INTERFACE(IQSysClass, IUnknown, "1A4FBDF3-5754-11D3-A7A5-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE GetName(BSTR * pName) = 0;                // 1
    virtual HRESULT STDMETHODCALLTYPE GetExtension(BSTR * pExt) = 0;            // 2
    virtual HRESULT STDMETHODCALLTYPE GetTypeName(BSTR * pName) = 0;            // 3
    virtual HRESULT STDMETHODCALLTYPE CreateDefaultForm(IUnknown * *ppForm) = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWnd) = 0;              // 5
    // The host keeps the draw object (one reference, as IQDrawObj); null lets it go.
    virtual HRESULT STDMETHODCALLTYPE SetDrawObject(IUnknown * pDrawObj) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE Reserved() = 0;                          // 7
    virtual HRESULT STDMETHODCALLTYPE GetClassID(CLSID * pClsid) = 0;          // 8
    virtual HRESULT STDMETHODCALLTYPE GetMinSize(LONG * p1, LONG * p2) = 0;    // 9
    virtual HRESULT STDMETHODCALLTYPE GetMaxSize(LONG * p1, LONG * p2) = 0;    // 10
    virtual HRESULT STDMETHODCALLTYPE GetClassOptions(LONG * p) = 0;           // 11
};
