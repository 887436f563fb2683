#pragma once
// CProjComment (ProjComment): a framed text box on a layer's network sheet. It is tied to no node
// or activity: it keeps its own span of time-scale columns (StartID up to, not including, EndID)
// with the dates of those columns, and its own row (HeadingPosition, an item of the document's
// item tree). Its frame is a line attribute (QLine2) it owns.
//
// Its record (CommentStreamRecord, revisions 0 to 3) is in comment_record.cpp and its JSON form
// (CommentJson) with the "cur_cmt" requests in comment_json.cpp. Both read into new values and
// a new frame line and take them only when the whole form was read. Its property dialog and
// property map are in comment_dialog.cpp.
#include <common/event_source.h>
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/dispatch.h>

#include <optional>
#include <penline/iqline2.h>
#include <schedra/ids.h>
#include <schedra/iprojcomment.h>
#include <string>

#include "com_clone.h"
#include "object_property_map.h"
#include "proj_object_face.h"

namespace schedra {

struct CommentValues {
    LONG start_id = 0;
    LONG end_id = 0;
    SHORT heading_position = 0;
    // Dates are always valid here: every way a date reaches the comment stores a valid one.
    DATE start_date = 0;
    DATE end_date = 0;
    LONG is_vert = 0;
    SHORT align = 0;
    SHORT left_limit = 0;   // 0, 1 or 2
    SHORT right_limit = 0;  // 0, 1 or 2
    OLE_COLOR text_color = 0;
    LONG is_transparent = 0;
    LONG is_frame = 1;  // the stored flag; the IsFrame getter asks the frame line
    SHORT comment_tag = 1;
    std::u16string url;
    OLE_COLOR back_color = 0xFFFFFF;
    std::u16string text;
    std::optional<std::u16string> ext_json;  // only in the JSON form
};

class CProjComment final
    : public common::PersistentObject<CProjComment, platform::DispatchImpl<CProjComment, IProjComment>,
                                      platform::SupportErrorInfoImpl<IID_IProjComment>,
                                      PropertyPagesFace<CProjComment>, PropertyBrowsingFace<CProjComment>,
                                      common::IQReleaseCheckImpl<CProjComment>, common::IQXmlImpl<CProjComment>,
                                      common::IQJsonImpl<CProjComment>, common::EventSourceImpl<IID__IProjCommentEvents>>,
      public CComClone {
public:
    static constexpr const CLSID& kClassId = CLSID_ProjComment;
    static constexpr SHORT kObjectType = 2;
    static constexpr SHORT kLatestRevision = 3;
    static std::span<const platform::DispMember> dispatch_table(const IProjComment*);
    // The pages of the comment's property frame and the colour and font properties they edit.
    static std::span<const PropertyMapEntry> property_map();

    const CommentValues& values() const { return v_; }
    SHORT record_revision() const { return revision_; }

    HRESULT final_construct() override;

    // IProjComment
    HRESULT get_IsFrame(LONG* pVal) override;
    HRESULT put_IsFrame(LONG newVal) override;
    HRESULT get_BackColor(OLE_COLOR* pVal) override;
    HRESULT put_BackColor(OLE_COLOR newVal) override;
    HRESULT get_FrameLine(IUnknown** pVal) override;
    HRESULT put_FrameLine(IUnknown* newVal) override;
    HRESULT get_TextColor(OLE_COLOR* pVal) override;
    HRESULT put_TextColor(OLE_COLOR newVal) override;
    HRESULT get_IsVert(LONG* pVal) override;
    HRESULT put_IsVert(LONG newVal) override;
    HRESULT get_IsTransparent(LONG* pVal) override;
    HRESULT put_IsTransparent(LONG newVal) override;
    HRESULT get_LeftLimit(SHORT* pVal) override;
    HRESULT put_LeftLimit(SHORT newVal) override;
    HRESULT get_RightLimit(SHORT* pVal) override;
    HRESULT put_RightLimit(SHORT newVal) override;
    HRESULT get_Layer(IUnknown** pVal) override;
    HRESULT put_Layer(IUnknown* newVal) override;
    HRESULT get_Text(BSTR* pVal) override;
    HRESULT put_Text(BSTR newVal) override;
    HRESULT get_StartDate(DATE* pVal) override;
    HRESULT put_StartDate(DATE newVal) override;
    HRESULT get_StartID(LONG* pVal) override;
    HRESULT put_StartID(LONG newVal) override;
    HRESULT get_EndDate(DATE* pVal) override;
    HRESULT put_EndDate(DATE newVal) override;
    HRESULT get_EndID(LONG* pVal) override;
    HRESULT put_EndID(LONG newVal) override;
    HRESULT get_TextFont(IFontDisp** pVal) override;
    HRESULT put_TextFont(IFontDisp* newVal) override;
    HRESULT ShowProperty(LONG_PTR hWndParent) override;
    HRESULT get_Align(SHORT* pVal) override;
    HRESULT put_Align(SHORT newVal) override;
    HRESULT Clone(IUnknown** ppUnk) override;
    HRESULT get_Heading(BSTR* pVal) override;
    HRESULT put_Heading(BSTR newVal) override;
    HRESULT get_HeadingObject(IUnknown** pVal) override;
    HRESULT put_HeadingObject(IUnknown* newVal) override;
    HRESULT get_HeadingPosition(SHORT* pVal) override;
    HRESULT put_HeadingPosition(SHORT newVal) override;
    HRESULT GetFrameRect(LONG bPrint, LONG* pLeft, LONG* pTop, LONG* pRight, LONG* pBottom) override;
    HRESULT RecalcDays() override;
    HRESULT InitFromID(IUnknown* pLayer, LONG nStartID, LONG nEndID, SHORT nHeading) override;
    HRESULT IsCommentOverlap(IUnknown* pOther) override;
    HRESULT get_FrameColor(OLE_COLOR* pVal) override;
    HRESULT put_FrameColor(OLE_COLOR newVal) override;
    HRESULT OnUpdatePositionFromTime() override;
    HRESULT get_URL(BSTR* pVal) override;
    HRESULT put_URL(BSTR newVal) override;
    HRESULT get_BrowserUnknown(IUnknown** pVal) override;
    HRESULT put_BrowserUnknown(IUnknown* newVal) override;
    HRESULT SetFormatID(SHORT nRevision) override;
    HRESULT Invalidate(LONG_PTR hWnd) override;

    // The IProjObject face's needs (ProjObjectFace).
    platform::ComPtr<IFontDisp>& own_font() { return font_; }
    platform::ComPtr<IUnknown> object_document();
    OLE_COLOR& text_color() { return v_.text_color; }
    HRESULT set_text_font(IFontDisp* font) { return put_TextFont(font); }
    HRESULT hit_region(IUnknown* helper, HDC dc, LONG bPrint, HRGN* region);

    // IQJson: the comment's JSON form (CommentJson) and the "cur_cmt" requests.
    common::Json json_value() const;
    // The same written onto a JSON writer, the one description of the form.
    void write_json(common::JsonWriter& out) const;
    // Reads a CommentJson into new values and takes them only when the whole object was read;
    // false (the comment as it was) when "x1", "x2", "kid", "start" or "end" refuse it.
    bool read_json(const common::Json& j);
    HRESULT Post(BSTR className, BSTR json, BSTR* status) override;
    HRESULT Get(BSTR className, BSTR* json, BSTR* status) override;

    // Public for the object template.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override;

private:
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;
    void on_init_new() override;
    bool parts_dirty() override;

    // The item at the comment's row (see RowItem); E_FAIL without a document or item document.
    platform::ComPtr<IUnknown> row_item(HRESULT& hr);
    // A new frame line of the construction defaults, taking over the current line's IsExType so
    // that a line read in its place converts as this one did; null when none can be made.
    platform::ComPtr<IQLine2> new_frame_line() const;

    CommentValues v_;
    platform::ComPtr<IUnknown> layer_;
    platform::ComPtr<IFontDisp> font_;
    platform::ComPtr<IQLine2> frame_line_;
    platform::ComPtr<IUnknown> browser_;
    SHORT revision_ = kLatestRevision;
    ProjObjectFace<CProjComment> object_face_{*this};
};

}  // namespace schedra
