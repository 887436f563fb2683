#pragma once
// CProjOutlines (ProjOutlines): the outlines of a project document, named spans of the network
// from a start node to an end node. Each entry holds one outline reference on each of its nodes
// while it is in the list. The bar attributes (boxes, heights, end styles) are run-time state
// only; the record and the JSON form carry the date format, the text style and the entries:
//
//   OutlineListRecord  u32 version (1), u16 DateFormat, u16 TextStyle, u32 count, then per entry
//                      i16 id, NodeRef start, NodeRef end, counted name (0 for empty)
//   JSON               {"dateformat", "outlines": [OutlineRef ...] or null, "textstyle"}, with
//                      the "outlines" requests
//
// Node references are resolved through the document, so the document is set before a load. A
// property frame edits the four bar colours on the stock colour page.
#include <common/event_source.h>
#include <common/site_faces.h>
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/property_faces.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/dispatch.h>

#include <penline/iqrect2.h>
#include <schedra/ids.h>
#include <schedra/iprojoutlines.h>
#include <string_view>
#include <vector>

#include "node_ref.h"

namespace schedra {

class CProjOutlines final
    : public common::PersistentObject<
          CProjOutlines, platform::DispatchImpl<CProjOutlines, IProjOutlines>,
          platform::SupportErrorInfoImpl<IID_IProjOutlines>, common::PropertyPagesImpl<CProjOutlines>,
          common::PropertyBrowsingImpl<CProjOutlines>, common::IQReleaseCheckImpl<CProjOutlines>,
          common::IQXmlImpl<CProjOutlines>, common::IQJsonImpl<CProjOutlines>, common::ObjectSafetyImpl,
          common::EventSourceImpl<IID__IProjOutlinesEvents>, common::ObjectWithSiteImpl> {
public:
    static constexpr const CLSID& kClassId = CLSID_ProjOutlines;
    static constexpr std::string_view kJsonRequestKey = "outlines";
    static std::span<const platform::DispMember> dispatch_table(const IProjOutlines*);
    // LineColor, BarFore, BarBack and BarShadow, edited on the stock colour page.
    static std::span<const CLSID> property_pages();
    static const CLSID* page_of_property(DISPID id);

    const std::vector<OutlineRef>& entries() const { return entries_; }

    // IProjOutlines
    HRESULT NotifyChanged() override;
    HRESULT Init(SHORT nMode) override;
    HRESULT get_Document(IUnknown** pVal) override;
    HRESULT put_Document(IUnknown* newVal) override;
    HRESULT RemoveAll(LONG bRemove) override;
    HRESULT Add(IUnknown* pStart, IUnknown* pEnd, BSTR bstrName) override;
    HRESULT DeleteByName(BSTR bstrName) override;
    HRESULT DeleteByIndex(SHORT n) override;
    HRESULT get_BarHeight1(SHORT* pVal) override;
    HRESULT put_BarHeight1(SHORT newVal) override;
    HRESULT get_BarHeight2(SHORT* pVal) override;
    HRESULT put_BarHeight2(SHORT newVal) override;
    HRESULT get_BarLeft(SHORT* pVal) override;
    HRESULT put_BarLeft(SHORT newVal) override;
    HRESULT get_BarRight(SHORT* pVal) override;
    HRESULT put_BarRight(SHORT newVal) override;
    HRESULT get_DrawAttribute(SHORT n, IUnknown** pVal) override;
    HRESULT put_DrawAttribute(SHORT n, IUnknown* newVal) override;
    HRESULT get_LineColor(OLE_COLOR* pVal) override;
    HRESULT put_LineColor(OLE_COLOR newVal) override;
    HRESULT get_BarFore(OLE_COLOR* pVal) override;
    HRESULT put_BarFore(OLE_COLOR newVal) override;
    HRESULT get_BarBack(OLE_COLOR* pVal) override;
    HRESULT put_BarBack(OLE_COLOR newVal) override;
    HRESULT get_BarShadow(OLE_COLOR* pVal) override;
    HRESULT put_BarShadow(OLE_COLOR newVal) override;
    HRESULT get_DateFormat(SHORT* pVal) override;
    HRESULT put_DateFormat(SHORT newVal) override;
    HRESULT get_TextStyle(SHORT* pVal) override;
    HRESULT put_TextStyle(SHORT newVal) override;
    HRESULT get_Count(SHORT* pVal) override;
    HRESULT get_ItemName(SHORT n, BSTR* pVal) override;
    HRESULT put_ItemName(SHORT n, BSTR newVal) override;
    HRESULT get_ItemStart(SHORT n, IUnknown** pVal) override;
    HRESULT put_ItemStart(SHORT n, IUnknown* newVal) override;
    HRESULT get_ItemEnd(SHORT n, IUnknown** pVal) override;
    HRESULT put_ItemEnd(SHORT n, IUnknown* newVal) override;

    // The list is always saved with its document.
    HRESULT IsDirty() override { return S_OK; }

    // IQJson
    common::Json json_value() const;
    bool read_json(common::Json& j);

    HRESULT final_construct() override;
    void final_release() override;

private:
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;
    void on_init_new() override { dirty_ = true; }

    // Puts the entry into the list, taking its outline references on its nodes.
    void append(OutlineRef&& entry);
    // Takes the entries out of the list, giving their outline references back.
    void clear_entries();
    void take(std::vector<OutlineRef>&& entries);
    OutlineRef* entry_at(SHORT n);
    // A colour of bar box 0 through a getter or putter of IQRect2.
    HRESULT box_color(OLE_COLOR* pVal, HRESULT (IQRect2::*get)(OLE_COLOR*));
    HRESULT set_box_color(HRESULT (IQRect2::*put)(OLE_COLOR), OLE_COLOR value);

    platform::ComPtr<IQRect2> boxes_[2];
    SHORT bar_height1_ = 50;
    SHORT bar_height2_ = 50;
    SHORT bar_left_ = 0;
    SHORT bar_right_ = 0;
    std::vector<OutlineRef> entries_;
    platform::ComPtr<IUnknown> document_;
    SHORT date_format_ = 0;
    SHORT text_style_ = 0;
};

}  // namespace schedra
