#pragma once
// CQLine and CQRect: the first-generation line and box attributes of older documents. They
// keep values only; whoever draws them resolves their pen codes and colours.
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/xml_face.h>

#include <penline/ids.h>
#include <penline/iqline.h>

#include "line1_model.h"
#include "object_faces.h"

namespace penline {

class CQLine : public common::PersistentObject<CQLine, platform::DispatchImpl<CQLine, IQLine>, PropertyPagesImpl<CQLine>,
                                               PropertyBrowsingImpl<CQLine>, common::IQXmlImpl<CQLine>,
                                               common::IQJsonImpl<CQLine>, platform::SupportErrorInfoImpl<IID_IQLine>> {
public:
    static constexpr const CLSID& kClassId = CLSID_QLine;
    // IQJson: requests are not taken.
    static constexpr HRESULT kJsonRequestAnswer = E_NOTIMPL;

    static std::span<const platform::DispMember> dispatch_table(const IQLine*);

    const LineValues& values() const { return values_; }

    // IQLine
    HRESULT get_Style(SHORT* pVal) override;
    HRESULT put_Style(SHORT newVal) override;
    HRESULT get_Color(OLE_COLOR* pVal) override;
    HRESULT put_Color(OLE_COLOR newVal) override;
    HRESULT ShowProperty(HWND hWnd, BSTR bstrTitle) override;
    HRESULT SetProperty(SHORT nStyle, SHORT nWidth, OLE_COLOR crLine) override;
    HRESULT GetProperty(SHORT* pStyle, SHORT* pWidth, OLE_COLOR* pcr) override;

    // Its property page (the stock colour page follows it), and the properties the colour page edits.
    static const CLSID& own_property_page() { return CLSID_QLineProp; }
    static bool is_color_property(DISPID dispID) { return dispID == 2; }  // Color

    // The JSON value of the line, and reading one (false: the line is left as it was).
    Json json_value() const;
    bool read_json(const Json& j);

private:
    // The stream record.
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

    HRESULT disp_ShowProperty(LONGLONG hWnd, BSTR bstrTitle);

    LineValues values_;
};

class CQRect : public common::PersistentObject<CQRect, platform::DispatchImpl<CQRect, IQRect>, PropertyPagesImpl<CQRect>,
                                               common::IQXmlImpl<CQRect>, platform::SupportErrorInfoImpl<IID_IQRect>> {
public:
    static constexpr const CLSID& kClassId = CLSID_QRect;

    static std::span<const platform::DispMember> dispatch_table(const IQRect*);

    const RectValues& values() const { return values_; }

    // IQRect
    HRESULT get_Style(SHORT* pVal) override;
    HRESULT put_Style(SHORT newVal) override;
    HRESULT get_FrameColor(OLE_COLOR* pVal) override;
    HRESULT put_FrameColor(OLE_COLOR newVal) override;
    HRESULT get_Hatch(LONG* pVal) override;
    HRESULT put_Hatch(LONG newVal) override;
    HRESULT get_FillColor(OLE_COLOR* pVal) override;
    HRESULT put_FillColor(OLE_COLOR newVal) override;
    HRESULT ShowProperty(HWND hWnd, BSTR bstrTitle) override;
    HRESULT SetProperty(SHORT nStyle, SHORT nWidth, OLE_COLOR crFrame, OLE_COLOR crFill, LONG bHatch) override;
    HRESULT GetProperty(SHORT* pStyle, SHORT* pWidth, OLE_COLOR* pcrFrame, OLE_COLOR* pcrFill, LONG* pbHatch) override;

    // Its property page (the stock colour page follows it).
    static const CLSID& own_property_page() { return CLSID_QRectProp; }

private:
    // The stream record.
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

    HRESULT disp_ShowProperty(LONGLONG hWnd, BSTR bstrTitle);

    RectValues values_;
};

}  // namespace penline
