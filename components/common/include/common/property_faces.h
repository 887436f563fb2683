#pragma once
// The property faces of objects whose properties a property frame edits on pages named by class
// identifier. T offers
//   static std::span<const CLSID> property_pages()          its pages, in the frame's order
//   static const CLSID* page_of_property(DISPID)            the stock page that edits a property
//                                                           (null: none)
#include <platform/com/enum.h>
#include <platform/com/ole.h>

#include <span>

namespace common {

template <typename T> class PropertyPagesImpl : public ISpecifyPropertyPages {
public:
    using interface_type = ISpecifyPropertyPages;  // for the object template

    HRESULT GetPages(CAUUID* pPages) override
    {
        if (!pPages) return E_POINTER;
        const auto pages = T::property_pages();
        return platform::fill_cauuid(pPages, pages.data(), static_cast<ULONG>(pages.size()));
    }
};

// A property browser is told only which stock page edits a property.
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
        const CLSID* page = T::page_of_property(dispID);
        if (!page) return E_INVALIDARG;
        *pClsid = *page;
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

}  // namespace common
