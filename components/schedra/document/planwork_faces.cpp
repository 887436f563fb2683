// The stock faces of the project document: the pages its property frame shows (the stock font
// and colour pages for its fonts and text colours, then the print form's, calendar set's, item
// field set's and system strings' pages), which page edits which property, and object safety.
#include <platform/com/enum.h>

#include <penline/ids.h>
#include <presetta/ids.h>
#include <sysquote/ids.h>

#include "planwork.h"
#include "property_browsing.h"

namespace schedra {

namespace {

constexpr CLSID kQDrawObjPropEx = make_guid("7598CB97-E00C-11D2-80C2-00104B115836");

// The dispatch identifiers of IPlanwork's text colours and fonts.
constexpr DISPID kActivityFontColor = 27, kCalFontColor = 28, kItemFontColor = 29;
constexpr DISPID kActivityFont = 55, kCalFont = 56, kItemFont = 57;

constexpr DWORD kSafeOptions = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

}  // namespace

HRESULT CPlanwork::GetPages(CAUUID* pPages)
{
    if (!pPages) return E_POINTER;
    const GUID pages[] = {kStockFontPage,    CLSID_StockColorPage,     kQDrawObjPropEx,
                          CLSID_QCalSetProp, CLSID_RostelFieldSetProp, CLSID_QSysquoteProp};
    return platform::fill_cauuid(pPages, pages, static_cast<ULONG>(std::size(pages)));
}

HRESULT CPlanwork::GetDisplayString(DISPID, BSTR* pBstr)
{
    if (pBstr) *pBstr = nullptr;
    return E_NOTIMPL;
}

HRESULT CPlanwork::MapPropertyToPage(DISPID dispID, CLSID* pClsid)
{
    if (!pClsid) return E_POINTER;
    switch (dispID) {
    case kActivityFont:
    case kCalFont:
    case kItemFont:
        *pClsid = kStockFontPage;
        return S_OK;
    case kActivityFontColor:
    case kCalFontColor:
    case kItemFontColor:
        *pClsid = CLSID_StockColorPage;
        return S_OK;
    default:
        return E_INVALIDARG;
    }
}

HRESULT CPlanwork::GetPredefinedStrings(DISPID, CALPOLESTR* pCaStringsOut, CADWORD* pCaCookiesOut)
{
    if (pCaStringsOut) *pCaStringsOut = {0, nullptr};
    if (pCaCookiesOut) *pCaCookiesOut = {0, nullptr};
    return E_NOTIMPL;
}

HRESULT CPlanwork::GetPredefinedValue(DISPID, DWORD, VARIANT*)
{
    return E_NOTIMPL;
}

HRESULT CPlanwork::GetInterfaceSafetyOptions(REFIID, DWORD* pdwSupportedOptions, DWORD* pdwEnabledOptions)
{
    if (!pdwSupportedOptions || !pdwEnabledOptions) return E_POINTER;
    *pdwSupportedOptions = kSafeOptions;
    *pdwEnabledOptions = safety_options_;
    return S_OK;
}

HRESULT CPlanwork::SetInterfaceSafetyOptions(REFIID, DWORD dwOptionSetMask, DWORD dwEnabledOptions)
{
    if (dwOptionSetMask & ~kSafeOptions) return E_FAIL;
    safety_options_ = (safety_options_ & ~dwOptionSetMask) | (dwEnabledOptions & dwOptionSetMask);
    return S_OK;
}

}  // namespace schedra
