#pragma once
// CQRect2: the box attribute object: a frame line it owns, fore and back colour, fill pattern
// and its kind, drop shadow, a cached fill brush, its 26-byte stream record and JSON form.
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/xml_face.h>

#include <penline/ids.h>
#include <penline/iqline2.h>
#include <penline/iqrect2.h>

#include "gdi_objects.h"
#include "object_faces.h"
#include "rect2_model.h"

namespace penline {

class CQRect2 : public common::PersistentObject<CQRect2, platform::DispatchImpl<CQRect2, IQRect2>,
                                                PropertyPagesImpl<CQRect2>, PropertyBrowsingImpl<CQRect2>,
                                                platform::SupportErrorInfoImpl<IID_IQRect2>,
                                                common::IQXmlImpl<CQRect2>, common::IQJsonImpl<CQRect2>> {
public:
    static constexpr const CLSID& kClassId = CLSID_QRect2;

    CQRect2() = default;
    ~CQRect2() override;

    HRESULT final_construct() override;
    static std::span<const platform::DispMember> dispatch_table(const IQRect2*);

    const Rect2Values& values() const { return box_; }
    IQLine2* frame() const { return frame_.get(); }

    // IQRect2
    HRESULT get_Line(IUnknown** pVal) override;
    HRESULT put_Line(IUnknown* newVal) override;
    HRESULT get_LineStyle(SHORT* pVal) override;
    HRESULT put_LineStyle(SHORT newVal) override;
    HRESULT get_LineColor(OLE_COLOR* pVal) override;
    HRESULT put_LineColor(OLE_COLOR newVal) override;
    HRESULT get_LineWidth(SHORT* pVal) override;
    HRESULT put_LineWidth(SHORT newVal) override;
    HRESULT get_ForeColor(OLE_COLOR* pVal) override;
    HRESULT put_ForeColor(OLE_COLOR newVal) override;
    HRESULT get_BackColor(OLE_COLOR* pVal) override;
    HRESULT put_BackColor(OLE_COLOR newVal) override;
    HRESULT get_FillPattern(SHORT* pVal) override;
    HRESULT put_FillPattern(SHORT newVal) override;
    HRESULT get_IsShadow(VARIANT_BOOL* pVal) override;
    HRESULT put_IsShadow(VARIANT_BOOL newVal) override;
    HRESULT get_ShadowColor(OLE_COLOR* pVal) override;
    HRESULT put_ShadowColor(OLE_COLOR newVal) override;
    HRESULT get_ShadowOffsetX(SHORT* pVal) override;
    HRESULT put_ShadowOffsetX(SHORT newVal) override;
    HRESULT get_ShadowOffsetY(SHORT* pVal) override;
    HRESULT put_ShadowOffsetY(SHORT newVal) override;
    HRESULT ShowProperty(HWND hWnd, BSTR bstrTitle) override;
    HRESULT GetProperty(SHORT* pnFStyle, SHORT* pnWidth, OLE_COLOR* pcrFrame, OLE_COLOR* pcrFore, OLE_COLOR* pcrBack,
                        SHORT* pnPattern, SHORT* pnPatternExt, VARIANT_BOOL* pbShadow, OLE_COLOR* pcrShadow,
                        SHORT* pnOffX, SHORT* pnOffY) override;
    HRESULT SetProperty(SHORT nFStyle, SHORT nWidth, OLE_COLOR crFrame, OLE_COLOR crFore, OLE_COLOR crBack,
                        SHORT nPattern, SHORT nPatternExt, VARIANT_BOOL bShadow, OLE_COLOR crShadow, SHORT nOffX,
                        SHORT nOffY) override;
    HRESULT CreatePen(LONG_PTR* phPen) override;
    HRESULT CreateHidePen(SHORT nHideType, LONG_PTR* phPen) override;
    HRESULT IsSame(IUnknown* pRectUnk, VARIANT_BOOL* pbSame) override;
    HRESULT Clone(IUnknown** ppClone) override;
    HRESULT ConvertTo1(IUnknown** ppRect1) override;
    HRESULT ConvertFrom1(IUnknown* pRect1) override;
    HRESULT CreateBrush(LONG_PTR* phBrush) override;
    HRESULT get_PatternExt(SHORT* pVal) override;
    HRESULT put_PatternExt(SHORT newVal) override;
    HRESULT UpdateCache() override;
    HRESULT ClearCache() override;
    HRESULT CreateHideBrush(LONG_PTR* phBrush) override;
    HRESULT get_IsPrint(LONG* pVal) override;
    HRESULT put_IsPrint(LONG newVal) override;
    HRESULT get_IsMeta(LONG* pVal) override;
    HRESULT put_IsMeta(LONG newVal) override;

    // Its property page (the stock colour page follows it), and the properties the colour page edits.
    static const CLSID& own_property_page() { return CLSID_QRect2Prop; }
    // LineColor, ForeColor, BackColor and ShadowColor.
    static bool is_color_property(DISPID dispID) { return dispID == 3 || dispID == 5 || dispID == 6 || dispID == 9; }

    Json json_value() const;
    bool read_json(const Json& j);

private:
    // The 26-byte stream record: the frame's record, then the box's own values.
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

    // The frame is part of the box: it starts clean with it, and its changes are the box's.
    void on_init_new() override;
    bool parts_dirty() override { return common::PartIsDirty(frame_.get()); }
    void delete_brush();
    void make_brush_now();
    HRESULT disp_ShowProperty(LONGLONG hWnd, BSTR bstrTitle);
    HRESULT disp_get_Line(IUnknown** pVal) { return get_Line(pVal); }

    platform::ComPtr<IQLine2> frame_;
    Rect2Values box_;
    HBRUSH brush_ = nullptr;
};

}  // namespace penline
