#pragma once
// The faces that the line and box attribute objects answer alike.
#include <platform/com/enum.h>
#include <platform/com/ole.h>

#include <penline/ids.h>

namespace penline {

// ISpecifyPropertyPages: the object's own page, then the stock colour page. T offers
//   static const CLSID& own_property_page()
template <typename T> class PropertyPagesImpl : public ISpecifyPropertyPages {
public:
    using interface_type = ISpecifyPropertyPages;  // for the object template

    HRESULT GetPages(CAUUID* pPages) override
    {
        if (!pPages) return E_POINTER;
        const GUID pages[] = {T::own_property_page(), CLSID_StockColorPage};
        return platform::fill_cauuid(pPages, pages, 2);
    }
};

// IPerPropertyBrowsing: a property browser is told only which page edits a property: the stock
// colour page for T's colour properties. T offers
//   static bool is_color_property(DISPID)
template <typename T> class PropertyBrowsingImpl : public IPerPropertyBrowsing {
public:
    using interface_type = IPerPropertyBrowsing;  // for the object template

    HRESULT GetDisplayString(DISPID, BSTR* pBstr) override
    {
        if (pBstr) *pBstr = nullptr;
        return E_NOTIMPL;
    }
    HRESULT MapPropertyToPage(DISPID dispID, CLSID* pClsid) override
    {
        if (!pClsid) return E_POINTER;
        if (!T::is_color_property(dispID)) return E_INVALIDARG;
        *pClsid = CLSID_StockColorPage;
        return S_OK;
    }
    HRESULT GetPredefinedStrings(DISPID, CALPOLESTR* pCaStringsOut, CADWORD* pCaCookiesOut) override
    {
        if (pCaStringsOut) *pCaStringsOut = {0, nullptr};
        if (pCaCookiesOut) *pCaCookiesOut = {0, nullptr};
        return E_NOTIMPL;
    }
    HRESULT GetPredefinedValue(DISPID, DWORD, VARIANT*) override { return E_NOTIMPL; }
};

}  // namespace penline
