#pragma once
// IPerPropertyBrowsing of the network objects, read from their dispatch tables: a property
// flagged as a colour belongs to the system's stock colour page, one flagged as a font to the
// stock font page. Property browsers and the suite's stock frame learn nothing else from it: no
// display strings or predefined values are offered.
#include <platform/com/dispatch.h>
#include <platform/com/enum.h>
#include <platform/com/ole.h>

#include <penline/ids.h>

namespace schedra {

// The system's stock font page (its colour page is named with the line attributes).
inline constexpr CLSID kStockFontPage = make_guid("7EBDAAE0-8120-11CF-899F-00AA00688B10");

// T offers the static dispatch_table(const I*) of its dual interface I. Used as a base of the
// object template, which supplies IUnknown.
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
            break;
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

// ISpecifyPropertyPages over the same reading of the dispatch table: the stock colour page when a
// property is flagged as a colour, then the stock font page when one is flagged as a font, so
// that a frame shows every page the browsing face can name.
template <typename T, typename I> class DispatchPagesImpl : public ISpecifyPropertyPages {
public:
    using interface_type = ISpecifyPropertyPages;  // for the object template

    HRESULT GetPages(CAUUID* pPages) override
    {
        if (!pPages) return E_POINTER;
        bool color = false, font = false;
        for (const platform::DispMember& member : T::dispatch_table(static_cast<const I*>(nullptr))) {
            color = color || (member.flags & platform::disp_color);
            font = font || (member.flags & platform::disp_font);
        }
        GUID pages[2];
        ULONG count = 0;
        if (color) pages[count++] = CLSID_StockColorPage;
        if (font) pages[count++] = kStockFontPage;
        return platform::fill_cauuid(pPages, pages, count);
    }
};

// The same face as a member of an object that hands it out from its own QueryInterface, sharing
// the object's identity and reference count. T also offers IUnknown* controlling_unknown().
template <typename T, typename I> class StockPageBrowsing final : public DispatchBrowsingImpl<T, I> {
public:
    explicit StockPageBrowsing(T& owner) : owner_(owner) {}
    StockPageBrowsing(const StockPageBrowsing&) = delete;
    StockPageBrowsing& operator=(const StockPageBrowsing&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        return owner_.controlling_unknown()->QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return owner_.controlling_unknown()->AddRef(); }
    ULONG Release() override { return owner_.controlling_unknown()->Release(); }

private:
    T& owner_;
};

}  // namespace schedra
