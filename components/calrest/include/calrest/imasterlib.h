#pragma once
// IYMasterLib and IWMasterLib: named libraries of yearly and weekly holiday masters, one design
// for both. A library is an ordered list of entries (a name and a master; names need not be
// unique) with one default name that says which entry a new project takes. Indexes and counts
// are 16-bit.
//
// Reference rules: Add takes over the caller's reference, FindIndex lends the library's own
// master, GetDefaultMaster and SelectedMaster hand out new copies. Through IDispatch, Add and
// FindIndex keep the automation rules instead (the library adds its own reference, the caller
// receives one).
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND

PLATFORM_INTERFACE(IYMasterLib, IDispatch, "05481113-17FB-11D3-A51E-00104B115836")
{
    // Appends (bstrName, pUnk) and takes over the caller's reference: after a successful Add
    // the caller does not release pUnk. E_INVALIDARG for a null object or one without the
    // master face.
    virtual HRESULT STDMETHODCALLTYPE Add(BSTR bstrName, IUnknown * pUnk) = 0;  // 1
    // 0 enumerates the names, 1 the masters.
    virtual HRESULT STDMETHODCALLTYPE get_EnumType(SHORT * pVal) = 0;  // 2
    virtual HRESULT STDMETHODCALLTYPE put_EnumType(SHORT newVal) = 0;  // 2
    // Lends the master of entry nID: no reference is added and the caller does not release it;
    // it stays valid while the entry stays in the library.
    virtual HRESULT STDMETHODCALLTYPE FindIndex(SHORT nID, IUnknown * *ppUnk) = 0;      // 3
    virtual HRESULT STDMETHODCALLTYPE DoOrganizeDlg(HWND hWnd, BSTR bstrFileName) = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE Init(BSTR pszProfileName) = 0;                    // 5
    virtual HRESULT STDMETHODCALLTYPE get_Count(SHORT * pVal) = 0;                      // 6
    virtual HRESULT STDMETHODCALLTYPE get_Title(SHORT nIndex, BSTR * pVal) = 0;         // 7
    virtual HRESULT STDMETHODCALLTYPE put_Title(SHORT nIndex, BSTR newVal) = 0;         // 7
    virtual HRESULT STDMETHODCALLTYPE RemoveIndex(SHORT nIndex) = 0;                    // 8
    // The name of the default entry: free text, not checked against the entries.
    virtual HRESULT STDMETHODCALLTYPE get_Default(BSTR * pVal) = 0;  // 9
    virtual HRESULT STDMETHODCALLTYPE put_Default(BSTR newVal) = 0;  // 9
    // A new copy of the master named bstrName in the library file bstrFile (the library keeps
    // the file's entries afterwards). The put form is not implemented.
    virtual HRESULT STDMETHODCALLTYPE get_SelectedMaster(BSTR bstrFile, BSTR bstrName, IUnknown * *pVal) = 0;   // 10
    virtual HRESULT STDMETHODCALLTYPE put_SelectedMaster(BSTR bstrFile, BSTR bstrName, IUnknown * newVal) = 0;  // 10
    // The position of the first entry named like the default name (0 when none is, -1 when the
    // default name is empty); put makes the name of entry n the default name.
    virtual HRESULT STDMETHODCALLTYPE get_SelectedID(SHORT * pVal) = 0;  // 11
    virtual HRESULT STDMETHODCALLTYPE put_SelectedID(SHORT newVal) = 0;  // 11
    // The library in the per-user XML defaults document (bstrKey is unused).
    virtual HRESULT STDMETHODCALLTYPE LoadDefault(BSTR bstrKey) = 0;  // 12
    virtual HRESULT STDMETHODCALLTYPE SaveDefault(BSTR bstrKey) = 0;  // 13
    // The library below an open registry key (an HKEY).
    virtual HRESULT STDMETHODCALLTYPE LoadDefaultFromKey(LONG_PTR hOleKey) = 0;        // 14
    virtual HRESULT STDMETHODCALLTYPE SaveDefaultFromKey(LONG_PTR hOleKey) = 0;        // 15
    virtual HRESULT STDMETHODCALLTYPE DoOrganizeFromReg(HWND hWnd, BSTR bstrKey) = 0;  // 16
    // A new copy of the default entry's master; S_FALSE when no entry carries the default name.
    virtual HRESULT STDMETHODCALLTYPE GetDefaultMaster(IUnknown * *pVal) = 0;  // 17
    virtual HRESULT STDMETHODCALLTYPE DoOrganize(HWND hWnd) = 0;               // 18
    // The library in a loaded XML document (an IXMLDOMDocument), below "/dataRoot".
    virtual HRESULT STDMETHODCALLTYPE LoadDefaultFromXml(IUnknown * pXmlUnk) = 0;  // 19
    virtual HRESULT STDMETHODCALLTYPE SaveDefaultFromXml(IUnknown * pXmlUnk) = 0;  // 20
};

// The weekly library: the same members over IWMaster masters.
PLATFORM_INTERFACE(IWMasterLib, IDispatch, "05481115-17FB-11D3-A51E-00104B115836")
{
    // Appends (bstrName, pUnk) and takes over the caller's reference: after a successful Add
    // the caller does not release pUnk. E_INVALIDARG for a null object or one without the
    // master face.
    virtual HRESULT STDMETHODCALLTYPE Add(BSTR bstrName, IUnknown * pUnk) = 0;  // 1
    // 0 enumerates the names, 1 the masters.
    virtual HRESULT STDMETHODCALLTYPE get_EnumType(SHORT * pVal) = 0;  // 2
    virtual HRESULT STDMETHODCALLTYPE put_EnumType(SHORT newVal) = 0;  // 2
    // Lends the master of entry nID: no reference is added and the caller does not release it;
    // it stays valid while the entry stays in the library.
    virtual HRESULT STDMETHODCALLTYPE FindIndex(SHORT nID, IUnknown * *ppUnk) = 0;      // 3
    virtual HRESULT STDMETHODCALLTYPE DoOrganizeDlg(HWND hWnd, BSTR bstrFileName) = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE Init(BSTR pszProfileName) = 0;                    // 5
    virtual HRESULT STDMETHODCALLTYPE get_Count(SHORT * pVal) = 0;                      // 6
    virtual HRESULT STDMETHODCALLTYPE get_Title(SHORT nIndex, BSTR * pVal) = 0;         // 7
    virtual HRESULT STDMETHODCALLTYPE put_Title(SHORT nIndex, BSTR newVal) = 0;         // 7
    virtual HRESULT STDMETHODCALLTYPE RemoveIndex(SHORT nIndex) = 0;                    // 8
    // The name of the default entry: free text, not checked against the entries.
    virtual HRESULT STDMETHODCALLTYPE get_Default(BSTR * pVal) = 0;  // 9
    virtual HRESULT STDMETHODCALLTYPE put_Default(BSTR newVal) = 0;  // 9
    // A new copy of the master named bstrName in the library file bstrFile (the library keeps
    // the file's entries afterwards). The put form is not implemented.
    virtual HRESULT STDMETHODCALLTYPE get_SelectedMaster(BSTR bstrFile, BSTR bstrName, IUnknown * *pVal) = 0;   // 10
    virtual HRESULT STDMETHODCALLTYPE put_SelectedMaster(BSTR bstrFile, BSTR bstrName, IUnknown * newVal) = 0;  // 10
    // The position of the first entry named like the default name (0 when none is, -1 when the
    // default name is empty); put makes the name of entry n the default name.
    virtual HRESULT STDMETHODCALLTYPE get_SelectedID(SHORT * pVal) = 0;  // 11
    virtual HRESULT STDMETHODCALLTYPE put_SelectedID(SHORT newVal) = 0;  // 11
    // The library in the per-user XML defaults document (bstrKey is unused).
    virtual HRESULT STDMETHODCALLTYPE LoadDefault(BSTR bstrKey) = 0;  // 12
    virtual HRESULT STDMETHODCALLTYPE SaveDefault(BSTR bstrKey) = 0;  // 13
    // The library below an open registry key (an HKEY).
    virtual HRESULT STDMETHODCALLTYPE LoadDefaultFromKey(LONG_PTR hOleKey) = 0;        // 14
    virtual HRESULT STDMETHODCALLTYPE SaveDefaultFromKey(LONG_PTR hOleKey) = 0;        // 15
    virtual HRESULT STDMETHODCALLTYPE DoOrganizeFromReg(HWND hWnd, BSTR bstrKey) = 0;  // 16
    // A new copy of the default entry's master; S_FALSE when no entry carries the default name.
    virtual HRESULT STDMETHODCALLTYPE GetDefaultMaster(IUnknown * *pVal) = 0;  // 17
    virtual HRESULT STDMETHODCALLTYPE DoOrganize(HWND hWnd) = 0;               // 18
    // The library in a loaded XML document (an IXMLDOMDocument), below "/dataRoot".
    virtual HRESULT STDMETHODCALLTYPE LoadDefaultFromXml(IUnknown * pXmlUnk) = 0;  // 19
    virtual HRESULT STDMETHODCALLTYPE SaveDefaultFromXml(IUnknown * pXmlUnk) = 0;  // 20
};
