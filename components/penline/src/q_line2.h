#pragma once
// CQLine2: the line attribute object (style, width, colour) with its cached pens, its 6-byte
// stream record and its JSON form.
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/xml_face.h>

#include <penline/ids.h>
#include <penline/iqline2.h>

#include "gdi_objects.h"
#include "line2_model.h"
#include "object_faces.h"

namespace penline {

class CQLine2 : public common::PersistentObject<CQLine2, platform::DispatchImpl<CQLine2, IQLine2>,
                                                PropertyPagesImpl<CQLine2>, PropertyBrowsingImpl<CQLine2>,
                                                platform::SupportErrorInfoImpl<IID_IQLine2>,
                                                common::IQXmlImpl<CQLine2>, common::IQJsonImpl<CQLine2>> {
public:
    static constexpr const CLSID& kClassId = CLSID_QLine2;

    CQLine2() = default;
    ~CQLine2() override = default;

    static std::span<const platform::DispMember> dispatch_table(const IQLine2*);

    // The values and flags, for the box that owns a line and for tests.
    const Line2Values& values() const { return values_; }
    const PenCache& pen_cache() const { return pens_; }

    // IQLine2
    HRESULT get_Style(SHORT* pVal) override;
    HRESULT put_Style(SHORT newVal) override;
    HRESULT get_Color(OLE_COLOR* pVal) override;
    HRESULT put_Color(OLE_COLOR newVal) override;
    HRESULT get_Width(SHORT* pVal) override;
    HRESULT put_Width(SHORT newVal) override;
    HRESULT ShowProperty(HWND hWnd, BSTR bstrTitle) override;
    HRESULT GetProperty(SHORT* pnStyle, SHORT* pnWidth, OLE_COLOR* pcrLine) override;
    HRESULT SetProperty(SHORT nStyle, SHORT nWidth, OLE_COLOR crLine) override;
    HRESULT CreatePen(LONG_PTR* phPen) override;
    HRESULT CreateHidePen(SHORT nHideType, LONG_PTR* phPen) override;
    HRESULT IsSame(IUnknown* pPenUnk, VARIANT_BOOL* pbSame) override;
    HRESULT Clone(IUnknown** ppClone) override;
    HRESULT ConvertTo1(IUnknown** ppLine1) override;
    HRESULT ConvertFrom1(IUnknown* pLine1) override;
    HRESULT CopyFrom(IUnknown* pSrcUnk) override;
    HRESULT CopyTo(IUnknown* pDstUnk) override;
    HRESULT UpdateCache() override;
    HRESULT ClearCache() override;
    HRESULT get_IsPrint(LONG* pVal) override;
    HRESULT put_IsPrint(LONG newVal) override;
    HRESULT get_IsMeta(LONG* pVal) override;
    HRESULT put_IsMeta(LONG newVal) override;
    HRESULT CreatePenEx(LONG_PTR* phPen) override;
    HRESULT CreateHidePenEx(SHORT nHideType, LONG_PTR* phPen) override;
    HRESULT get_IsExType(LONG* pVal) override;
    HRESULT put_IsExType(LONG newVal) override;

    // Its property page (the stock colour page follows it), and the properties the colour page edits.
    static const CLSID& own_property_page() { return CLSID_QLine2Prop; }
    static bool is_color_property(DISPID dispID) { return dispID == 2; }  // Color

    // The JSON value of the line, and reading one (false: the line is left as it was).
    Json json_value() const;
    bool read_json(const Json& j);

private:
    // The 6-byte stream record.
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

    void on_init_new() override { UpdateCache(); }
    HRESULT hand_out_pen(PenFamily family, LONG_PTR* phPen);
    HRESULT hand_out_hide_pen(PenFamily family, SHORT nHideType, LONG_PTR* phPen);
    // Dispatch forms of the members whose arguments do not pass through a VARIANT as they are.
    HRESULT disp_ShowProperty(LONGLONG hWnd, BSTR bstrTitle);

    Line2Values values_;
    LONG is_print_ = 0;
    LONG is_meta_ = 0;
    LONG is_ex_type_ = 0;
    PenCache pens_;
};

}  // namespace penline
