#pragma once
// The OLE interfaces the components implement and call that belong to COM: persistence faces,
// object safety, site, and the property-page protocol (declared here; the UI layer implements
// the page side). IStream and IStorage belong to the storage layer (<platform/storage.h>).
#include <platform/com/enum.h>
#include <platform/com/hresult.h>
#include <platform/com/types.h>
#include <platform/com/unknown.h>
#include <platform/com/variant.h>

struct IStream;
struct IStorage;
struct MSG;
namespace platform::ui {
class Window;
}
using HWND = platform::ui::Window*;

PLATFORM_INTERFACE(IPersist, IUnknown, "0000010C-0000-0000-C000-000000000046")
{
    virtual HRESULT GetClassID(CLSID * pClassID) = 0;
};

PLATFORM_INTERFACE(IPersistStream, IPersist, "00000109-0000-0000-C000-000000000046")
{
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream * pStm) = 0;
    virtual HRESULT Save(IStream * pStm, BOOL fClearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER * pcbSize) = 0;
};
using LPPERSISTSTREAM = IPersistStream*;

PLATFORM_INTERFACE(IPersistStreamInit, IPersist, "7FD52380-4E07-101B-AE2D-08002B2EC713")
{
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream * pStm) = 0;
    virtual HRESULT Save(IStream * pStm, BOOL fClearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER * pCbSize) = 0;
    virtual HRESULT InitNew() = 0;
};

PLATFORM_INTERFACE(IPersistStorage, IPersist, "0000010A-0000-0000-C000-000000000046")
{
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT InitNew(IStorage * pStg) = 0;
    virtual HRESULT Load(IStorage * pStg) = 0;
    virtual HRESULT Save(IStorage * pStgSave, BOOL fSameAsLoad) = 0;
    virtual HRESULT SaveCompleted(IStorage * pStgNew) = 0;
    virtual HRESULT HandsOffStorage() = 0;
};
using LPPERSISTSTORAGE = IPersistStorage*;

PLATFORM_INTERFACE(IPersistFile, IPersist, "0000010B-0000-0000-C000-000000000046")
{
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(LPCOLESTR pszFileName, DWORD dwMode) = 0;
    virtual HRESULT Save(LPCOLESTR pszFileName, BOOL fRemember) = 0;
    virtual HRESULT SaveCompleted(LPCOLESTR pszFileName) = 0;
    virtual HRESULT GetCurFile(LPOLESTR * ppszFileName) = 0;  // CoTaskMemFree the result
};

constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_CALLER = 0x1;
constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_DATA = 0x2;
constexpr DWORD INTERFACE_USES_DISPEX = 0x4;
constexpr DWORD INTERFACE_USES_SECURITY_MANAGER = 0x8;

PLATFORM_INTERFACE(IObjectSafety, IUnknown, "CB5BDC81-93C1-11CF-8F20-00805F2CD064")
{
    virtual HRESULT GetInterfaceSafetyOptions(REFIID riid, DWORD * pdwSupportedOptions, DWORD * pdwEnabledOptions) = 0;
    virtual HRESULT SetInterfaceSafetyOptions(REFIID riid, DWORD dwOptionSetMask, DWORD dwEnabledOptions) = 0;
};

PLATFORM_INTERFACE(IObjectWithSite, IUnknown, "FC4801A3-2BA9-11CF-A229-00AA003D7352")
{
    virtual HRESULT SetSite(IUnknown * pUnkSite) = 0;
    virtual HRESULT GetSite(REFIID riid, void** ppvSite) = 0;
};

struct CALPOLESTR {
    ULONG cElems;
    LPOLESTR* pElems;
};
struct CADWORD {
    ULONG cElems;
    DWORD* pElems;
};

PLATFORM_INTERFACE(ISpecifyPropertyPages, IUnknown, "B196B28B-BAB4-101A-B69C-00AA00341D07")
{
    virtual HRESULT GetPages(CAUUID * pPages) = 0;
};

PLATFORM_INTERFACE(IPerPropertyBrowsing, IUnknown, "376BD3AA-3845-101B-84ED-08002B2EC713")
{
    virtual HRESULT GetDisplayString(DISPID dispID, BSTR * pBstr) = 0;
    virtual HRESULT MapPropertyToPage(DISPID dispID, CLSID * pClsid) = 0;
    virtual HRESULT GetPredefinedStrings(DISPID dispID, CALPOLESTR * pCaStringsOut, CADWORD * pCaCookiesOut) = 0;
    virtual HRESULT GetPredefinedValue(DISPID dispID, DWORD dwCookie, VARIANT * pVarOut) = 0;
};

struct PROPPAGEINFO {
    ULONG cb;
    LPOLESTR pszTitle;
    SIZE size;
    LPOLESTR pszDocString;
    LPOLESTR pszHelpFile;
    DWORD dwHelpContext;
};
using LPPROPPAGEINFO = PROPPAGEINFO*;

constexpr DWORD PROPPAGESTATUS_DIRTY = 0x1;
constexpr DWORD PROPPAGESTATUS_VALIDATE = 0x2;
constexpr DWORD PROPPAGESTATUS_CLEAN = 0x4;

PLATFORM_INTERFACE(IPropertyPageSite, IUnknown, "B196B28C-BAB4-101A-B69C-00AA00341D07")
{
    virtual HRESULT OnStatusChange(DWORD dwFlags) = 0;
    virtual HRESULT GetLocaleID(LCID * pLocaleID) = 0;
    virtual HRESULT GetPageContainer(IUnknown * *ppUnk) = 0;
    virtual HRESULT TranslateAccelerator(MSG * pMsg) = 0;
};

PLATFORM_INTERFACE(IPropertyPage, IUnknown, "B196B28D-BAB4-101A-B69C-00AA00341D07")
{
    virtual HRESULT SetPageSite(IPropertyPageSite * pPageSite) = 0;
    virtual HRESULT Activate(HWND hWndParent, LPCRECT pRect, BOOL bModal) = 0;
    virtual HRESULT Deactivate() = 0;
    virtual HRESULT GetPageInfo(PROPPAGEINFO * pPageInfo) = 0;
    virtual HRESULT SetObjects(ULONG cObjects, IUnknown * *ppUnk) = 0;
    virtual HRESULT Show(UINT nCmdShow) = 0;
    virtual HRESULT Move(LPCRECT pRect) = 0;
    virtual HRESULT IsPageDirty() = 0;
    virtual HRESULT Apply() = 0;
    virtual HRESULT Help(LPCOLESTR pszHelpDir) = 0;
    virtual HRESULT TranslateAccelerator(MSG * pMsg) = 0;
};

PLATFORM_INTERFACE(IPropertyPage2, IPropertyPage, "01E44665-24AC-101B-84ED-08002B2EC713")
{
    virtual HRESULT EditProperty(DISPID dispID) = 0;
};
