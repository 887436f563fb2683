#pragma once
// The faces through which a property frame edits the colours of a network object: the object
// names the stock colour page as its one page, and maps each of its colour properties to it. T
// offers
//   static bool is_color_property(DISPID)
#include <platform/com/enum.h>
#include <platform/com/ole.h>

#include <penline/ids.h>

namespace schedra {

template <typename T> class ColorPagesImpl : public ISpecifyPropertyPages {
public:
    using interface_type = ISpecifyPropertyPages;  // for the object template

    HRESULT GetPages(CAUUID* pPages) override
    {
        if (!pPages) return E_POINTER;
        const GUID pages[] = {CLSID_StockColorPage};
        return platform::fill_cauuid(pPages, pages, 1);
    }
};

template <typename T> class ColorBrowsingImpl : public IPerPropertyBrowsing {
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

}  // namespace schedra
