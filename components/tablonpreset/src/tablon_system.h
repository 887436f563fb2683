#pragma once
// CTablonSystem (TablonSystem): the user's defaults for print forms and the form view. Stored
// forms:
//   stream    the property map: version 0x300, then the form font as a variant
//   XML       /dataRoot/Tablon/<switch or size>, /dataRoot/Lines/Line[@status=<key>] (the same
//             element the drawing attributes use for "Grid"), /dataRoot/Fonts/Font[@categ='Form']
//   registry  "Tablon" (eight values), "Color"/"PenStyle"/"PenWidth" (one value per line key),
//             "FontDataSize" and "FontData" (the form font in a compound file image)
//   JSON      {"font","is_center","is_cursorPos","is_full","is_grid","is_multiPaper",
//              "is_prtOffset","lines","paperHeight","paperWidth"}
// A paper size missing from any of them reads as the construction default 2970 x 2100.
#include <common/defaults_xml.h>
#include <common/enum_variant.h>
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/connection.h>
#include <platform/com/dispatch.h>
#include <platform/com/enum.h>
#include <platform/registry.h>

#include <array>
#include <penline/iqline.h>
#include <span>
#include <string>
#include <tablonpreset/ids.h>
#include <tablonpreset/itablonsystem.h>
#include <vector>

namespace tablonpreset {

// ISpecifyPropertyPages: the defaults page and the stock font page.
template <typename T> class TablonSystemPagesImpl : public ISpecifyPropertyPages {
public:
    using interface_type = ISpecifyPropertyPages;  // for the object template
    HRESULT GetPages(CAUUID* pPages) override
    {
        if (!pPages) return E_POINTER;
        const GUID pages[] = {CLSID_TablonSysProp, CLSID_StockFontPage};
        return platform::fill_cauuid(pPages, pages, 2);
    }
};

// IPerPropertyBrowsing: the form font is edited on the stock font page.
template <typename T> class TablonSystemBrowsingImpl : public IPerPropertyBrowsing {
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
        if (dispID != 9) return E_INVALIDARG;
        *pClsid = CLSID_StockFontPage;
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

class CTablonSystem
    : public common::PersistentObject<
          CTablonSystem, platform::DispatchImpl<CTablonSystem, ITablonSystem>, TablonSystemPagesImpl<CTablonSystem>,
          TablonSystemBrowsingImpl<CTablonSystem>, common::IEnumVARIANTImpl<CTablonSystem>,
          platform::SupportErrorInfoImpl<IID_ITablonSystem>, platform::ConnectionPointContainerImpl<CTablonSystem>,
          common::IQReleaseCheckImpl<CTablonSystem>, common::IQXmlImpl<CTablonSystem>,
          common::IQJsonImpl<CTablonSystem>> {
public:
    static constexpr const CLSID& kClassId = CLSID_TablonSystem;
    // IQJson: requests are not taken.
    static constexpr HRESULT kJsonRequestAnswer = E_NOTIMPL;

    static constexpr LONG kDefaultPaperWidth = 2970;
    static constexpr LONG kDefaultPaperHeight = 2100;
    // The guide lines by their place in the list, as the XML, registry and page name them.
    static constexpr std::array<const char16_t*, 4> kLineKeys = {u"Grid", u"PrinterOffset", u"CenterLine",
                                                                 u"MultiPaper"};

    CTablonSystem();

    static std::span<const platform::DispMember> dispatch_table(const ITablonSystem*);
    std::span<platform::ConnectionPoint* const> connection_points() { return points_; }

    HRESULT ShowProperty(HWND hWnd, BSTR bstrTitle) override;
    HRESULT get_Full(LONG* pVal) override { return get(full_, pVal); }
    HRESULT put_Full(LONG newVal) override { return put(full_, newVal); }
    HRESULT get_Grid(LONG* pVal) override { return get(grid_, pVal); }
    HRESULT put_Grid(LONG newVal) override { return put(grid_, newVal); }
    HRESULT get_PrinterOffset(LONG* pVal) override { return get(printer_offset_, pVal); }
    HRESULT put_PrinterOffset(LONG newVal) override { return put(printer_offset_, newVal); }
    HRESULT get_CenterLine(LONG* pVal) override { return get(center_line_, pVal); }
    HRESULT put_CenterLine(LONG newVal) override { return put(center_line_, newVal); }
    HRESULT get_MultiPaper(LONG* pVal) override { return get(multi_paper_, pVal); }
    HRESULT put_MultiPaper(LONG newVal) override { return put(multi_paper_, newVal); }
    HRESULT get_PaperWidth(LONG* pVal) override { return get(paper_width_, pVal); }
    HRESULT put_PaperWidth(LONG newVal) override { return put_paper(paper_width_, newVal); }
    HRESULT get_PaperHeight(LONG* pVal) override { return get(paper_height_, pVal); }
    HRESULT put_PaperHeight(LONG newVal) override { return put_paper(paper_height_, newVal); }
    HRESULT get_FormFont(IFontDisp** pVal) override;
    HRESULT put_FormFont(IFontDisp* newVal) override;
    HRESULT get_QLines(SHORT nIndex, IUnknown** pVal) override;
    HRESULT put_QLines(SHORT nIndex, IUnknown* newVal) override;
    HRESULT LoadDefault(BSTR bstrKey) override;
    HRESULT SaveDefault(BSTR bstrKey) override;
    HRESULT get_CursorPosition(LONG* pVal) override { return get(cursor_position_, pVal); }
    HRESULT put_CursorPosition(LONG newVal) override { return put(cursor_position_, newVal); }
    HRESULT get_FormDataSource(BSTR* pVal) override;
    HRESULT put_FormDataSource(BSTR newVal) override;
    HRESULT get_FormMasterName(BSTR* pVal) override;
    HRESULT put_FormMasterName(BSTR newVal) override;
    HRESULT get_MasterType(SHORT* pVal) override { return get(master_type_, pVal); }
    HRESULT put_MasterType(SHORT newVal) override { return put(master_type_, newVal); }
    HRESULT SetFilter(SHORT nCount, void* pFilter) override;
    HRESULT SetFormImpl(IUnknown* pUnk) override;
    HRESULT GetFormImpl(IUnknown* pUnk) override;
    HRESULT LoadDefaultFromKey(LONG_PTR hKey) override;
    HRESULT SaveDefaultFromKey(LONG_PTR hKey) override;
    HRESULT LoadDefaultFromXml(IUnknown* pXmlUnk) override;
    HRESULT SaveDefaultFromXml(IUnknown* pXmlUnk) override;
    HRESULT Clone(IUnknown** ppCloneUnk) override;

    // The property-map stream.
    using common::IEnumVARIANTImpl<CTablonSystem>::Clone;
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

    common::Json json_value() const;
    bool read_json(common::Json& j);

private:
    // A switch or size of the "Tablon" part, by its XML and registry name and its JSON key.
    struct Value {
        const char16_t* name;
        const char* json;
        LONG CTablonSystem::*field;
        LONG fallback;  // when a stored form lacks it
    };
    static const std::array<Value, 8> kValues;  // six switches, then width and height

    template <typename V> static HRESULT get(const V& value, V* out)
    {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    template <typename V> static HRESULT put(V& value, V newVal)
    {
        value = newVal;
        return S_OK;
    }
    static HRESULT put_paper(LONG& value, LONG newVal);

    // Appends a new line (QLine created by class identifier) with these attributes.
    HRESULT add_line(SHORT style, SHORT width, OLE_COLOR color);
    void clear_lines();
    void set_font(platform::ComPtr<IFontDisp> font) { font_ = std::move(font); }

    HRESULT load_font_from_registry(HKEY key);
    HRESULT save_font_to_registry(HKEY key);

    HRESULT disp_ShowProperty(LONGLONG hWnd, BSTR bstrTitle);
    HRESULT disp_LoadDefaultFromKey(LONGLONG hKey);
    HRESULT disp_SaveDefaultFromKey(LONGLONG hKey);

    LONG full_ = 1, grid_ = 1, printer_offset_ = 1, center_line_ = 1, cursor_position_ = 1, multi_paper_ = 1;
    LONG paper_width_ = kDefaultPaperWidth, paper_height_ = kDefaultPaperHeight;
    platform::ComPtr<IFontDisp> font_;
    std::vector<platform::ComPtr<IQLine>> lines_;
    std::u16string form_data_source_, form_master_name_;
    SHORT master_type_ = 0;
    common::DefaultsXmlOpener defaults_;
    platform::ConnectionPoint events_;
    platform::ConnectionPoint* points_[1] = {&events_};
};

}  // namespace tablonpreset
