#pragma once
// ISysquoteItem: one entry of the system strings table. Texts are copied in and out; a null
// text stays null. The accessors never mark the entry changed.
#include <platform/com/dispatch.h>

PLATFORM_INTERFACE(ISysquoteItem, IDispatch, "5B7C5D83-17E5-11D4-A8DB-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_ID(SHORT * pVal) = 0;      // 1
    virtual HRESULT STDMETHODCALLTYPE put_ID(SHORT newVal) = 0;      // 1
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR * pVal) = 0;     // 2
    virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR newVal) = 0;     // 2
    virtual HRESULT STDMETHODCALLTYPE get_Format(BSTR * pVal) = 0;   // 3
    virtual HRESULT STDMETHODCALLTYPE put_Format(BSTR newVal) = 0;   // 3
    virtual HRESULT STDMETHODCALLTYPE get_SysID(SHORT * pVal) = 0;   // 4
    virtual HRESULT STDMETHODCALLTYPE put_SysID(SHORT newVal) = 0;   // 4
    virtual HRESULT STDMETHODCALLTYPE get_Visible(LONG * pVal) = 0;  // 5
    virtual HRESULT STDMETHODCALLTYPE put_Visible(LONG newVal) = 0;  // 5
    virtual HRESULT STDMETHODCALLTYPE get_Data(BSTR * pVal) = 0;     // 6
    virtual HRESULT STDMETHODCALLTYPE put_Data(BSTR newVal) = 0;     // 6
    // One QSysquoteItem element: attributes id, Description, Format, SysID, Visibility and the
    // escaped Data as its text. S_FALSE when the argument is not an element.
    virtual HRESULT STDMETHODCALLTYPE InitFromXml(IUnknown * pNodeUnk) = 0;  // 7
    virtual HRESULT STDMETHODCALLTYPE SetToXml(IUnknown * pNodeUnk) = 0;     // 8
};
