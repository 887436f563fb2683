#pragma once
// The IPerPropertyBrowsing face of activities and nodes, through which the stock colour and
// font pages of their property dialogs find what to list: every property that the object's
// dispatch table marks as a colour maps to the system's stock colour page, every font property
// to its stock font page. No display strings or predefined values are offered.
//
// The face is a member of the object, handed out by the object's QueryInterface and sharing the
// object's identity and reference count. T offers IUnknown* controlling_unknown() and the
// static dispatch_table(const Dual*) of its dual interface.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>

namespace schedra {

// The system's stock pages to which objects map their colour and font properties.
inline constexpr CLSID kSystemColorPage = make_guid("7EBDAAE1-8120-11CF-899F-00AA00688B10");
inline constexpr CLSID kSystemFontPage = make_guid("7EBDAAE0-8120-11CF-899F-00AA00688B10");

template <typename T, typename Dual> class StockPageBrowsing : public IPerPropertyBrowsing {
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

    HRESULT GetDisplayString(DISPID, BSTR* pBstr) override
    {
        if (pBstr) *pBstr = nullptr;
        return E_NOTIMPL;
    }
    HRESULT MapPropertyToPage(DISPID dispID, CLSID* pClsid) override
    {
        if (!pClsid) return E_POINTER;
        for (const platform::DispMember& m : T::dispatch_table(static_cast<const Dual*>(nullptr))) {
            if (m.dispid != dispID) continue;
            if (m.flags & platform::disp_color) {
                *pClsid = kSystemColorPage;
                return S_OK;
            }
            if (m.flags & platform::disp_font) {
                *pClsid = kSystemFontPage;
                return S_OK;
            }
            break;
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

private:
    T& owner_;
};

}  // namespace schedra
