/*
 * Places a framed text box on a time-scale sheet by a span of columns and one row, and answers for
 * its colours, text, frame and heading. The layer leads to the document, which supplies the sheet
 * geometry, the time scale and the row items, so the layer must be set before any of these can be
 * asked for. Columns and dates describe the same span twice, and two methods bring them into line
 * in opposite directions. The frame is a separate line object with its own style, colour and
 * modified state, so several frame calls go to it rather than to the stored values.
 */
#include "proj_comment.h"

#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/ui/window.h>

#include <chronoruler/iqtimescale.h>
#include <penline/ids.h>
#include <penline/iveltadrawhelper.h>
#include <rostelstore/irostel.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>
#include <schedra/iqsheetdc.h>

#include "class_cache.h"
#include "item_helpers.h"
#include "member_access.h"
#include "net_geometry.h"
#include "net_records.h"
#include "proj_act.h"  // kIidWebView
#include "schedra_strings.h"

namespace schedra {

using platform::ComPtr;

namespace {

// The frame line a new comment gets: solid, 0.1 mm, black.
constexpr SHORT kFrameStyle = 0, kFrameWidth = 1;
constexpr OLE_COLOR kDefaultFrameColor = 0;
// The frame line style that draws no line.
constexpr SHORT kNoLineStyle = 5;

// The document's time scale and the show-holiday flag its calls take; false without either a
// document or a time scale.
bool document_time_scale(IUnknown* doc, ComPtr<IQTimeScale>& scale, LONG& show_holiday)
{
    // Both outputs are reset first, so a false return leaves a null scale and a zero flag.
    scale = nullptr;
    show_holiday = 0;
    if (!doc || FAILED(doc->QueryInterface(IID_IQTimeScale, scale.put_void())) || !scale) return false;
    ComPtr<IPlanwork> plan;
    // The flag is optional: a document with a time scale but no IPlanwork still succeeds, with the
    // flag at 0.
    if (SUCCEEDED(doc->QueryInterface(IID_IPlanwork, plan.put_void())) && plan) plan->get_IsShowHoliday(&show_holiday);
    return true;
}

// Null and an object that is not a comment both give an empty pointer, so the caller needs only
// one test.
ComPtr<IProjComment> own_comment_of(IUnknown* unk)
{
    ComPtr<IProjComment> comment;
    if (unk) unk->QueryInterface(IID_IProjComment, comment.put_void());
    return comment;
}

}  // namespace

// The numbers are dispatch ids. Automation clients may bind to them directly, so a member must
// keep its number and a new one needs an unused number. The table is static because the returned
// span only refers to it and must stay valid after the call.
std::span<const platform::DispMember> CProjComment::dispatch_table(const IProjComment*)
{
    using C = CProjComment;
    using namespace platform;
    static const DispMember table[] = {
        disp_property<&C::get_IsFrame, &C::put_IsFrame>(1, u"IsFrame", VT_I4),
        disp_property<&C::get_BackColor, &C::put_BackColor>(2, u"BackColor", VT_UI4, disp_color),
        disp_property<&C::get_FrameLine, &C::put_FrameLine>(3, u"FrameLine", VT_UNKNOWN),
        disp_property<&C::get_TextColor, &C::put_TextColor>(4, u"TextColor", VT_UI4, disp_color),
        disp_property<&C::get_IsVert, &C::put_IsVert>(5, u"IsVert", VT_I4),
        disp_property<&C::get_IsTransparent, &C::put_IsTransparent>(6, u"IsTransparent", VT_I4),
        disp_property<&C::get_LeftLimit, &C::put_LeftLimit>(7, u"LeftLimit", VT_I2),
        disp_property<&C::get_RightLimit, &C::put_RightLimit>(8, u"RightLimit", VT_I2),
        disp_property<&C::get_Layer, &C::put_Layer>(9, u"Layer", VT_UNKNOWN),
        disp_property<&C::get_Text, &C::put_Text>(10, u"Text", VT_BSTR),
        disp_property_as<&C::get_StartDate, &C::put_StartDate, VT_DATE>(11, u"StartDate"),
        disp_property<&C::get_StartID, &C::put_StartID>(12, u"StartID", VT_I4),
        disp_property_as<&C::get_EndDate, &C::put_EndDate, VT_DATE>(13, u"EndDate"),
        disp_property<&C::get_EndID, &C::put_EndID>(14, u"EndID", VT_I4),
        disp_property_ref<&C::get_TextFont, &C::put_TextFont, &C::put_TextFont>(15, u"TextFont", VT_DISPATCH,
                                                                                disp_font),
        disp_method<&C::ShowProperty>(16, u"ShowProperty"),
        disp_property<&C::get_Align, &C::put_Align>(17, u"Align", VT_I2),
        disp_method<&C::Clone>(18, u"Clone", VT_UNKNOWN),
        disp_property<&C::get_Heading, &C::put_Heading>(19, u"Heading", VT_BSTR),
        disp_property<&C::get_HeadingObject, &C::put_HeadingObject>(20, u"HeadingObject", VT_UNKNOWN),
        disp_property<&C::get_HeadingPosition, &C::put_HeadingPosition>(21, u"HeadingPosition", VT_I2),
        disp_method_byref<&C::GetFrameRect, VT_I4, VT_I4, VT_I4, VT_I4>(22, u"GetFrameRect"),
        disp_method<&C::RecalcDays>(23, u"RecalcDays"),
        disp_method<&C::InitFromID>(24, u"InitFromID"),
        disp_method<&C::IsCommentOverlap>(25, u"IsCommentOverlap"),
        disp_property<&C::get_FrameColor, &C::put_FrameColor>(26, u"FrameColor", VT_UI4, disp_color),
        disp_method<&C::OnUpdatePositionFromTime>(27, u"OnUpdatePositionFromTime"),
        disp_property<&C::get_URL, &C::put_URL>(28, u"URL", VT_BSTR),
        disp_property<&C::get_BrowserUnknown, &C::put_BrowserUnknown>(29, u"BrowserUnknown", VT_UNKNOWN),
        disp_method<&C::SetFormatID>(30, u"SetFormatID"),
        disp_method<&C::Invalidate>(31, u"Invalidate"),
    };
    return table;
}

// ---- life ----

HRESULT CProjComment::final_construct()
{
    // A comment whose line attribute cannot be made still works, without a frame line.
    frame_line_ = new_frame_line();
    // A new comment counts as modified from the start, whether or not a frame line could be made.
    dirty_ = true;
    return S_OK;
}

ComPtr<IQLine2> CProjComment::new_frame_line() const
{
    ComPtr<IQLine2> line;
    if (FAILED(CreateKeptClassInstance(CLSID_QLine2, IID_IQLine2, line.put_void())) || !line)
        return {};
    line->SetProperty(kFrameStyle, kFrameWidth, kDefaultFrameColor);
    LONG ex_type = 0;
    // During construction frame_line_ is still null, so the new line keeps its own IsExType. Only
    // a later call has a current line to take it from.
    if (frame_line_ && SUCCEEDED(frame_line_->get_IsExType(&ex_type))) line->put_IsExType(ex_type);
    return line;
}

HRESULT CProjComment::query_extra_interface(REFIID riid, void** ppv)
{
    // The output is cleared before any branch, so a refused interface leaves null behind.
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IProjObject) return object_face_.hand_out(ppv);
    // The frame line and the browser object answer for the comment.
    if (riid == IID_IQLine2 && frame_line_) return frame_line_->QueryInterface(riid, ppv);
    // Each of these forwards needs a held object. Without one the query falls through to
    // E_NOINTERFACE.
    if (riid == kIidWebView && browser_) return browser_->QueryInterface(riid, ppv);
    return E_NOINTERFACE;
}

ComPtr<IUnknown> CProjComment::object_document()
{
    // The document is looked up on every call and not kept, so a change of layer takes effect at
    // once. The result can be null, and callers have to allow for that.
    return GetDocumentFromLayer(layer_.get());
}

void CProjComment::on_init_new()
{
    if (frame_line_) common::InitNewPart(frame_line_.get());
    // This also drops a revision chosen earlier through SetFormatID.
    revision_ = kLatestRevision;
}

bool CProjComment::parts_dirty()
{
    // The line and the font can be changed through their own interfaces without this object
    // noticing, so they are asked directly. A colour set by put_FrameColor, for example, leaves
    // dirty_ alone and shows up only here.
    return common::PartIsDirty(frame_line_.get()) || FontIsDirty(font_.get());
}

// ---- plain fields ----

SCHEDRA_PLAIN_FIELD(CProjComment, BackColor, OLE_COLOR, back_color)
SCHEDRA_PLAIN_FIELD(CProjComment, TextColor, OLE_COLOR, text_color)
SCHEDRA_PLAIN_FIELD(CProjComment, IsVert, LONG, is_vert)
SCHEDRA_PLAIN_FIELD(CProjComment, IsTransparent, LONG, is_transparent)
SCHEDRA_PLAIN_FIELD(CProjComment, StartDate, DATE, start_date)
SCHEDRA_PLAIN_FIELD(CProjComment, EndDate, DATE, end_date)
SCHEDRA_PLAIN_FIELD(CProjComment, StartID, LONG, start_id)
SCHEDRA_PLAIN_FIELD(CProjComment, EndID, LONG, end_id)
SCHEDRA_PLAIN_FIELD(CProjComment, Align, SHORT, align)
SCHEDRA_TEXT_FIELD(CProjComment, Text, text)
SCHEDRA_RANGED_FIELD(CProjComment, LeftLimit, left_limit, 2)
SCHEDRA_RANGED_FIELD(CProjComment, RightLimit, right_limit, 2)

// The getter reports whether a frame is drawn: the frame line decides, not the stored flag.
HRESULT CProjComment::get_IsFrame(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    // No frame line means no frame, whatever the stored flag says.
    if (!frame_line_) return S_OK;
    SHORT style = 0;
    frame_line_->get_Style(&style);
    *pVal = style != kNoLineStyle ? 1 : 0;
    return S_OK;
}
HRESULT CProjComment::put_IsFrame(LONG newVal)
{
    // Only the stored flag changes, not the line's style. After putting 0 on a comment with a
    // solid line, get_IsFrame still answers 1; to remove the frame, change the line's style or the
    // line itself.
    v_.is_frame = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CProjComment::get_FrameLine(IUnknown** pVal)
{
    return answer_unknown(frame_line_, pVal);
}
HRESULT CProjComment::put_FrameLine(IUnknown* newVal)
{
    // The old line is released before the new one is queried, so null, or an object without
    // IQLine2, leaves the comment with no frame line. The accepted object is held by reference, so
    // later changes to it show in this comment.
    frame_line_ = nullptr;
    if (!newVal) return S_FALSE;
    return newVal->QueryInterface(IID_IQLine2, frame_line_.put_void());
}

HRESULT CProjComment::get_FrameColor(OLE_COLOR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    // Without a frame line the colour reads as 0 with success, and put_FrameColor succeeds without
    // storing anything.
    return frame_line_ ? frame_line_->get_Color(pVal) : S_OK;
}
HRESULT CProjComment::put_FrameColor(OLE_COLOR newVal)
{
    // The frame line keeps its own modified state.
    return frame_line_ ? frame_line_->put_Color(newVal) : S_OK;
}

SCHEDRA_OWN_FONT(CProjComment)

HRESULT CProjComment::get_Layer(IUnknown** pVal)
{
    return answer_unknown(layer_, pVal);
}
HRESULT CProjComment::put_Layer(IUnknown* newVal)
{
    if (!newVal) {
        layer_ = nullptr;
        return S_OK;
    }
    ComPtr<IProjLayer> layer;
    // A refused object leaves the present layer in place.
    if (FAILED(newVal->QueryInterface(IID_IProjLayer, layer.put_void())) || !layer) return E_NOINTERFACE;
    ComPtr<IUnknown> identity;
    // The layer is kept as its IUnknown, the one pointer COM guarantees to be the same for an
    // object whichever interface the caller passed.
    layer->QueryInterface(IID_IUnknown, identity.put_void());
    layer_ = identity;
    dirty_ = true;
    return S_OK;
}

HRESULT CProjComment::get_URL(BSTR* pVal)
{
    if (!pVal) return E_INVALIDARG;
    return answer_text(v_.url, pVal);
}
HRESULT CProjComment::put_URL(BSTR newVal)
{
    v_.url = text_of(newVal);
    return S_OK;
}

HRESULT CProjComment::get_BrowserUnknown(IUnknown** pVal)
{
    return answer_unknown(browser_, pVal);
}
HRESULT CProjComment::put_BrowserUnknown(IUnknown* newVal)
{
    // The old browser object goes first, so a refused one leaves none. Passing null is the normal
    // way to detach it.
    browser_ = nullptr;
    if (!newVal) return S_OK;
    return newVal->QueryInterface(kIidWebView, browser_.put_void());
}

HRESULT CProjComment::SetFormatID(SHORT nRevision)
{
    // Revisions 0 to 3 are accepted; any other value leaves the present one unchanged.
    if (nRevision < 0 || nRevision > kLatestRevision) return E_INVALIDARG;
    revision_ = nRevision;
    return S_OK;
}

HRESULT CProjComment::Clone(IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    return clone_object(controlling_unknown(), ppUnk);
}

// ---- placement ----

HRESULT CProjComment::GetFrameRect(LONG bPrint, LONG* pLeft, LONG* pTop, LONG* pRight, LONG* pBottom)
{
    if (!pLeft || !pTop || !pRight || !pBottom) return E_POINTER;
    *pLeft = *pTop = *pRight = *pBottom = 0;
    const ComPtr<IUnknown> doc = object_document();
    ComPtr<IQSheetDC> sheet;
    // Without a document or sheet the call succeeds with an all-zero rectangle, so the result code
    // alone does not tell whether the comment has a place.
    if (!doc || FAILED(doc->QueryInterface(IID_IQSheetDC, sheet.put_void())) || !sheet) return S_OK;
    // The box spans the whole height of its row.
    sheet->_SHtoLP(0, v_.start_id, 0, pLeft, bPrint);
    // The end column is not part of the box, so its left edge is the box's right edge. With start
    // 3 and end 5 the box covers columns 3 and 4.
    sheet->_SHtoLP(0, v_.end_id, 0, pRight, bPrint);
    sheet->_SHtoLP(1, v_.heading_position, 0, pTop, bPrint);
    sheet->_SHtoLP(1, v_.heading_position + 1, 0, pBottom, bPrint);
    return S_OK;
}

HRESULT CProjComment::Invalidate(LONG_PTR hWnd)
{
    if (!hWnd) return E_INVALIDARG;
    RECT box{};
    const HRESULT hr = GetFrameRect(0, &box.left, &box.top, &box.right, &box.bottom);
    if (FAILED(hr)) return hr;
    // A box from 100 to 200 with a line width of 1 becomes 99 to 201, so the outer half of the
    // frame is repainted too.
    if (frame_line_) {
        // The frame is drawn over the box's edge: its width (0.1 mm units, taken as logical
        // units) is added on every side.
        SHORT width = 0;
        frame_line_->get_Width(&width);
        box.left -= width;
        box.top -= width;
        box.right += width;
        box.bottom += width;
    }
    InvalidateRect(reinterpret_cast<HWND>(hWnd), &box, TRUE);
    return S_OK;
}

HRESULT CProjComment::IsCommentOverlap(IUnknown* pOther)
{
    // What is not a comment cannot overlap one.
    const auto other = own_comment_of(pOther);
    if (!other) return E_NOINTERFACE;
    LONG start = 0, end = 0;
    SHORT row = 0;
    other->get_StartID(&start);
    other->get_EndID(&end);
    other->get_HeadingPosition(&row);
    // Only row and columns are compared. The layers are not looked at, so the answer means
    // something only for comments on the same sheet.
    if (row != v_.heading_position) return S_FALSE;
    // Half-open column spans: boxes that only touch do not overlap.
    const bool apart = v_.start_id >= start ? end <= v_.start_id : v_.end_id <= start;
    // Both answers are success codes, so callers must compare with S_OK and not use SUCCEEDED. For
    // a span of 3 to 6, another of 6 to 8 is apart because 6 <= 6, while one of 5 to 8 overlaps
    // because 6 <= 5 is false.
    return apart ? S_FALSE : S_OK;
}

HRESULT CProjComment::InitFromID(IUnknown* pLayer, LONG nStartID, LONG nEndID, SHORT nHeading)
{
    // The layer comes first because the time scale below is found through it.
    put_Layer(pLayer);
    v_.start_id = nStartID;
    v_.end_id = nEndID;
    v_.heading_position = nHeading;
    v_.left_limit = v_.right_limit = 0;
    ComPtr<IQTimeScale> scale;
    LONG show = 0;
    // Without a time scale the columns and row are still taken and the dates stay as they were.
    if (document_time_scale(object_document().get(), scale, show)) {
        scale->GetTime(v_.start_id, show, &v_.start_date);
        scale->GetTime(v_.end_id, show, &v_.end_date);
    }
    v_.is_vert = 0;
    v_.align = 0;
    v_.is_transparent = 0;
    // This sets the stored flag only; the frame line, the colours and the text are left untouched.
    v_.is_frame = 1;
    return S_OK;
}

// The columns are the authority: a date that no longer falls on its column is moved to it.
HRESULT CProjComment::RecalcDays()
{
    ComPtr<IQTimeScale> scale;
    LONG show = 0;
    // With no time scale there is nothing to compare with, and that counts as success here, while
    // OnUpdatePositionFromTime answers S_FALSE.
    if (!document_time_scale(object_document().get(), scale, show)) return S_OK;
    const auto follow = [&](LONG column, DATE& date) {
        LONG at = 0;
        scale->GetID(date, show, &at);
        // A date that still maps to its column is kept exactly, including any time within the
        // column. If the column is 4 and the date maps to 6, the date is replaced by the time of
        // column 4.
        if (at == column) return;
        scale->GetTime(column, show, &date);
        dirty_ = true;
    };
    // Each end is checked by itself, so one date can move while the other stays.
    follow(v_.start_id, v_.start_date);
    follow(v_.end_id, v_.end_date);
    return S_OK;
}

// The dates are the authority: the columns are taken from them.
HRESULT CProjComment::OnUpdatePositionFromTime()
{
    ComPtr<IQTimeScale> scale;
    LONG show = 0;
    if (!document_time_scale(object_document().get(), scale, show)) return S_FALSE;
    // The dates themselves are not rounded to their columns. Both conversions use the same holiday
    // flag, which affects how columns are counted, so the two ends stay comparable.
    scale->GetID(v_.start_date, show, &v_.start_id);
    scale->GetID(v_.end_date, show, &v_.end_id);
    dirty_ = true;
    return S_OK;
}

// ---- the heading row ----

ComPtr<IUnknown> CProjComment::row_item(HRESULT& hr)
{
    // Success can still come with a null item, so callers check hr first and then the pointer.
    return GetRowItem(object_document().get(), v_.heading_position, hr);
}

HRESULT CProjComment::get_Heading(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    HRESULT hr = S_OK;
    const ComPtr<IUnknown> item = row_item(hr);
    if (FAILED(hr)) return hr;
    ComPtr<IRostel> root;
    const ComPtr<IUnknown> root_unknown = GetItemDocumentRoot(object_document().get());
    // A document without an item root gives success and a null string; the placeholder text below
    // is for a root whose row has no usable item.
    if (!root_unknown || FAILED(root_unknown->QueryInterface(IID_IRostel, root.put_void())) || !root) return S_OK;
    ComPtr<IRostel> rostel;
    if (!item || FAILED(item->QueryInterface(IID_IRostel, rostel.put_void())) || !rostel)
        return answer_text(strings::kHeadingUnavailable, pVal);
    return rostel->get_Name(pVal);
}

HRESULT CProjComment::put_Heading(BSTR newVal)
{
    HRESULT hr = S_OK;
    const ComPtr<IUnknown> item = row_item(hr);
    if (FAILED(hr)) return hr;
    // A row without an item has no name to change.
    ComPtr<IRostel> rostel;
    if (!item || FAILED(item->QueryInterface(IID_IRostel, rostel.put_void())) || !rostel) return E_FAIL;
    // The name belongs to the row's item and not to the comment, so whatever else reads that item
    // sees the new name.
    return rostel->put_Name(newVal);
}

HRESULT CProjComment::get_HeadingObject(IUnknown** pVal)
{
    return AnswerRowItem(object_document().get(), v_.heading_position, pVal);
}

HRESULT CProjComment::put_HeadingObject(IUnknown* newVal)
{
    ComPtr<IRostel> given;
    // The query only proves that the object is a row item; the caller's pointer itself is passed
    // on below.
    if (!newVal || FAILED(newVal->QueryInterface(IID_IRostel, given.put_void())) || !given) return E_NOINTERFACE;
    HRESULT hr = S_OK;
    const ComPtr<IUnknown> item = row_item(hr);
    if (FAILED(hr)) return hr;
    // The content is loaded into the item already at this row, so the comment keeps its row
    // number. S_FALSE from the load is reported as plain success.
    hr = LoadItemFromCopy(item.get(), newVal);
    return hr == S_FALSE ? S_OK : hr;
}

HRESULT CProjComment::get_HeadingPosition(SHORT* pVal)
{
    return answer(v_.heading_position, pVal);
}

HRESULT CProjComment::put_HeadingPosition(SHORT newVal)
{
    HRESULT hr = S_OK;
    // Only the status matters here; the item at the present row is not used.
    row_item(hr);
    if (FAILED(hr)) return hr;
    ComPtr<IRostel> root;
    const ComPtr<IUnknown> root_unknown = GetItemDocumentRoot(object_document().get());
    if (!root_unknown || FAILED(root_unknown->QueryInterface(IID_IRostel, root.put_void())) || !root) return S_FALSE;
    SHORT count = 0;
    root->get_Count(&count);
    // With a count of 5 the valid rows are 0 to 4, and an empty tree refuses every row. InitFromID
    // stores its row without this check.
    if (newVal < 0 || newVal >= count) return E_INVALIDARG;
    v_.heading_position = newVal;
    dirty_ = true;
    return S_OK;
}

// ---- the drawing face ----

HRESULT CProjComment::hit_region(IUnknown* helper, HDC, LONG bPrint, HRGN* region)
{
    if (!helper || !region) return E_INVALIDARG;
    // The helper is only checked for its interface and does no work here.
    ComPtr<IVeltaDrawHelper> draw;
    if (FAILED(helper->QueryInterface(IID_IVeltaDrawHelper, draw.put_void())) || !draw) return E_NOINTERFACE;
    *region = nullptr;
    RECT box{};
    // The region is the bare box, without the line width that Invalidate adds. It is a GDI object
    // that passes to the caller, who has to delete it. Without a sheet the box is all zero and the
    // region is empty.
    GetFrameRect(bPrint, &box.left, &box.top, &box.right, &box.bottom);
    *region = CreateRectRgn(box.left, box.top, box.right, box.bottom);
    return S_OK;
}

}  // namespace schedra
