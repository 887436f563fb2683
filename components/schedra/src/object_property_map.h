#pragma once
// The property map of a network object: which page edits which property, answered through the
// object's ISpecifyPropertyPages (the distinct pages, in map order) and IPerPropertyBrowsing
// (the page of one property) faces. T offers
//   static std::span<const PropertyMapEntry> property_map()
#include <platform/com/dispatch.h>
#include <platform/com/enum.h>
#include <platform/com/ole.h>

#include <algorithm>
#include <span>
#include <vector>

namespace schedra {

struct PropertyMapEntry {
    DISPID dispid;  // DISPID_UNKNOWN for a page that stands for no single property
    const CLSID* page;
};

template <typename T> class PropertyPagesFace : public ISpecifyPropertyPages {
public:
    using interface_type = ISpecifyPropertyPages;  // for the object template

    HRESULT GetPages(CAUUID* pPages) override
    {
        if (!pPages) return E_POINTER;
        std::vector<GUID> pages;
        for (const PropertyMapEntry& entry : T::property_map())
            if (std::find(pages.begin(), pages.end(), *entry.page) == pages.end()) pages.push_back(*entry.page);
        return platform::fill_cauuid(pPages, pages.data(), static_cast<ULONG>(pages.size()));
    }
};

template <typename T> class PropertyBrowsingFace : public IPerPropertyBrowsing {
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
        *pClsid = CLSID{};
        for (const PropertyMapEntry& entry : T::property_map()) {
            if (entry.dispid == DISPID_UNKNOWN || entry.dispid != dispID) continue;
            *pClsid = *entry.page;
            return S_OK;
        }
        return E_INVALIDARG;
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
