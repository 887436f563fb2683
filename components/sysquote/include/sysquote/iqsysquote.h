#pragma once
// IQSysquote: the table of system strings, the named texts and dates a print form shows for its
// host. An entry (ISysquoteItem) is a reserved word when its SysID is 0 or more (the host's
// system field of that index) and an extension word when it is negative (field ID + 1 of the
// host). Lookups by SysID or by ID answer the first entry in list order.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND

PLATFORM_INTERFACE(IQSysquote, IDispatch, "44904295-A2ED-11D3-A822-00104B115836")
{
    // The table's page in the stock frame; Cancel puts back what the table held before.
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWnd, BSTR bstrTitle) = 0;  // 1
    virtual HRESULT STDMETHODCALLTYPE get_XMLDOMUnknown(IUnknown * *pVal) = 0;      // 2 (E_NOTIMPL)
    virtual HRESULT STDMETHODCALLTYPE put_XMLDOMUnknown(IUnknown * newVal) = 0;     // 2 (no effect)
    // The host link (IQSysObj), kept and handed back only.
    virtual HRESULT STDMETHODCALLTYPE GetQSysUnknown(IUnknown * *ppUnk) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE SetQSysUnknown(IUnknown * pUnk) = 0;    // 4
    // By SysID; E_INVALIDARG when no entry has it.
    virtual HRESULT STDMETHODCALLTYPE get_SysText(SHORT nSysID, BSTR * pVal) = 0;     // 5
    virtual HRESULT STDMETHODCALLTYPE put_SysText(SHORT nSysID, BSTR newVal) = 0;     // 5
    virtual HRESULT STDMETHODCALLTYPE get_SysFormat(SHORT nSysID, BSTR * pVal) = 0;   // 6
    virtual HRESULT STDMETHODCALLTYPE put_SysFormat(SHORT nSysID, BSTR newVal) = 0;   // 6
    virtual HRESULT STDMETHODCALLTYPE get_SysVisible(SHORT nSysID, LONG * pVal) = 0;  // 7
    virtual HRESULT STDMETHODCALLTYPE put_SysVisible(SHORT nSysID, LONG newVal) = 0;  // 7
    // Look nothing up: S_OK, outputs not written.
    virtual HRESULT STDMETHODCALLTYPE FindText(BSTR strName, BSTR * pbstrFormat, BSTR * pbstrText) = 0;  // 8
    virtual HRESULT STDMETHODCALLTYPE FindDate(BSTR strName, BSTR * pbstrFormat, DATE * pdt) = 0;        // 9
    // Add takes over the caller's reference; Remove hands the list's reference back.
    virtual HRESULT STDMETHODCALLTYPE Add(IUnknown * pUnk) = 0;     // 10
    virtual HRESULT STDMETHODCALLTYPE Remove(IUnknown * pUnk) = 0;  // 11
    // The registry form under a key of the current user, or under an open key.
    virtual HRESULT STDMETHODCALLTYPE LoadDefault(BSTR bstrKey) = 0;          // 12
    virtual HRESULT STDMETHODCALLTYPE SaveDefault(BSTR bstrKey) = 0;          // 13
    virtual HRESULT STDMETHODCALLTYPE LoadDefaultFromKey(LONG_PTR hKey) = 0;  // 14
    virtual HRESULT STDMETHODCALLTYPE SaveDefaultFromKey(LONG_PTR hKey) = 0;  // 15
    virtual HRESULT STDMETHODCALLTYPE get_Count(SHORT * pVal) = 0;            // 16
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppClone) = 0;         // 17
    virtual HRESULT STDMETHODCALLTYPE get_DataClassID(GUID * pVal) = 0;       // 18
    virtual HRESULT STDMETHODCALLTYPE put_DataClassID(GUID newVal) = 0;       // 18
    virtual HRESULT STDMETHODCALLTYPE get_IsDefault(LONG * pVal) = 0;         // 19
    virtual HRESULT STDMETHODCALLTYPE put_IsDefault(LONG newVal) = 0;         // 19
    // The SysIDs of the reserved words, the IDs of the extension words (0 and 0 for none).
    virtual HRESULT STDMETHODCALLTYPE GetSystemRange(SHORT * pMin, SHORT * pMax) = 0;  // 20
    virtual HRESULT STDMETHODCALLTYPE GetExtRange(SHORT * pMin, SHORT * pMax) = 0;     // 21
    // By ID; FindName answers S_FALSE (output untouched) when no entry has it.
    virtual HRESULT STDMETHODCALLTYPE FindName(SHORT nID, BSTR * pbstrName) = 0;   // 22
    virtual HRESULT STDMETHODCALLTYPE get_ExtText(SHORT nID, BSTR * pVal) = 0;     // 23
    virtual HRESULT STDMETHODCALLTYPE put_ExtText(SHORT nID, BSTR newVal) = 0;     // 23
    virtual HRESULT STDMETHODCALLTYPE get_ExtFormat(SHORT nID, BSTR * pVal) = 0;   // 24
    virtual HRESULT STDMETHODCALLTYPE put_ExtFormat(SHORT nID, BSTR newVal) = 0;   // 24
    virtual HRESULT STDMETHODCALLTYPE get_ExtVisible(SHORT nID, LONG * pVal) = 0;  // 25
    virtual HRESULT STDMETHODCALLTYPE put_ExtVisible(SHORT nID, LONG newVal) = 0;  // 25
    // The XML form under /dataRoot/QSysquote.
    virtual HRESULT STDMETHODCALLTYPE LoadDefaultFromXml(IUnknown * pXmlUnk) = 0;  // 26
    virtual HRESULT STDMETHODCALLTYPE SaveDefaultFromXml(IUnknown * pXmlUnk) = 0;  // 27
};

// The table's event source; it declares no members and nothing is fired.
PLATFORM_INTERFACE(_IQSysquoteEvents, IDispatch, "44904297-A2ED-11D3-A822-00104B115836"){};
