#pragma once
// IPerPropertyBrowsing of the network objects, read from their dispatch tables: a property
// flagged as a colour belongs to the system's stock colour page, one flagged as a font to the
// stock font page. Property browsers and the suite's stock frame learn nothing else from it.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>

#include <penline/ids.h>

namespace schedra {

// The system's stock font page (its colour page is named with the line attributes).
inline constexpr CLSID kStockFontPage = make_guid("7EBDAAE0-8120-11CF-899F-00AA00688B10");

// T offers the static dispatch_table(const I*) of its dual interface I.
template <typename T, typename I> class DispatchBrowsingImpl : public IPerPropertyBrowsing {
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
        for (const platform::DispMember& member : T::dispatch_table(static_cast<const I*>(nullptr))) {
            if (member.dispid != dispID) continue;
            if (member.flags & platform::disp_color) return *pClsid = CLSID_StockColorPage, S_OK;
            if (member.flags & platform::disp_font) return *pClsid = kStockFontPage, S_OK;
        }
        *pClsid = CLSID_NULL;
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
