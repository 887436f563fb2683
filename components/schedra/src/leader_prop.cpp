/*
 * Runs a property page that edits a leader's label frame, line kind and alignment, and can put a
 * moved label back. On opening, read_leader copies the values of the first object that is a leader
 * into members. The controls then change these members alone, and the owner-drawn lists and sample
 * are painted from them. The leader itself is written only in OnApply, so leaving without applying
 * changes nothing. Both the pictures and the writing depend on the draw helper made in the
 * constructor.
 */
#include "leader_prop.h"

#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/ui/controls.h>

#include <penline/ids.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnode.h>

#include "schedra_strings.h"

namespace schedra {

// Named, so that nothing here meets the helpers of the files built beside it.
namespace leader_page {

using platform::ComPtr;
using platform::GdiOwner;
using platform::GdiSelection;
using platform::ui::control;
using platform::ui::ControlKind;
using K = CLeaderProp;
namespace s = strings;

constexpr int kLabel = -1;

platform::ui::DialogTemplate leader_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.style = WS_CHILD;
    // Without LBS_HASSTRINGS, an owner-drawn list keeps the LPARAM of LB_ADDSTRING as item data,
    // which OnDrawItem reads back as the value to draw. Adding LBS_SORT would break the match
    // between index and value that OnCommand relies on.
    const DWORD list = LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN | LBS_NOTIFY | WS_TABSTOP;
    // These are not automatic radio buttons: a click leaves the marks alone until OnCommand calls
    // CheckRadioButton.
    const DWORD radio = BS_RADIOBUTTON | WS_TABSTOP;
    auto sample =
        control(K::kSample, ControlKind::Button, 145, 116, 133, 62, std::u16string(s::kLeaderSample), BS_OWNERDRAW);
    sample.disabled = true;
    t.controls = {
        control(kLabel, ControlKind::Static, 7, 7, 60, 8, std::u16string(s::kLeaderFrameLabel), SS_LEFT),
        control(K::kFrameList, ControlKind::ListBox, 7, 18, 271, 36, {}, list, WS_EX_CLIENTEDGE),
        control(kLabel, ControlKind::Static, 7, 60, 60, 8, std::u16string(s::kLeaderKindLabel), SS_LEFT),
        control(K::kKindList, ControlKind::ListBox, 7, 71, 271, 36, {}, list, WS_EX_CLIENTEDGE),
        control(kLabel, ControlKind::GroupBox, 7, 114, 130, 28, std::u16string(s::kLeaderAlignGroup)),
        control(K::kLeft, ControlKind::Button, 14, 126, 36, 10, std::u16string(s::kLeaderLeft), radio | WS_GROUP),
        control(K::kCentre, ControlKind::Button, 54, 126, 36, 10, std::u16string(s::kLeaderCentre), radio),
        control(K::kRight, ControlKind::Button, 94, 126, 36, 10, std::u16string(s::kLeaderRight), radio),
        control(K::kReset, ControlKind::Button, 7, 150, 50, 14, std::u16string(s::kLeaderReset), WS_TABSTOP),
        sample,
    };
    return t;
}

// Moves each side inwards by the given amount; a negative amount grows the rectangle. {10, 10, 50,
// 30} becomes {12, 12, 48, 28} with 2 and {8, 8, 52, 32} with -2.
RECT shrunk(RECT r, int by)
{
    return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// Draws with the pen currently selected in the DC; LineTo leaves out the end point itself.
void line(HDC dc, int x1, int y1, int x2, int y2)
{
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

}  // namespace leader_page

CLeaderProp::CLeaderProp()
    : NetPropPage(leader_page::leader_template(), std::u16string(strings::kLeaderPageTitle),
                  std::u16string(strings::kLeaderPageTitle))
{
    // Without a draw helper the page still starts from its stated values; its pictures stay empty.
    CoCreateInstance(CLSID_VeltaDrawHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaDrawHelper, helper_.put_void());
}

CLeaderProp::~CLeaderProp() = default;

// Takes the first object that answers as a leader and ignores later ones, so with several leaders
// the page shows and writes just that one. box_ stays null if neither the leader nor the layer
// below supplies a rectangle.
void CLeaderProp::read_leader()
{
    for (const auto& object : objects()) {
        if (auto leader = object.query<IProjLeader>()) {
            leader_ = leader;
            box_ = object.query<IQRect2>();
            break;
        }
    }
    // A node's label takes its fill and frame from the node's layer.
    if (!box_ && !objects().empty()) {
        if (auto node = objects().front().query<IProjNode>()) {
            platform::ComPtr<IUnknown> layer_unknown;
            node->get_Layer(layer_unknown.put());
            if (auto layer = layer_unknown ? layer_unknown.query<IProjLayer>() : platform::ComPtr<IProjLayer>()) {
                platform::ComPtr<IUnknown> attribute;
                layer->get_DrawAttribute(0, attribute.put());
                if (attribute) box_ = attribute.query<IQRect2>();
            }
        }
    }
    // With no leader the members keep their initial values, the sample stays empty and OnApply
    // writes nothing.
    if (!leader_) return;
    LONG offset = 0;
    leader_->get_Offset(&offset);
    // Any nonzero offset, negative ones included, counts as a moved label and enables the reset
    // button.
    offset_set_ = offset != 0;
    leader_->get_FrameStyle(&frame_style_);
    leader_->get_Style(&kind_);
    leader_->get_Align(&align_);
}

BOOL CLeaderProp::OnInitDialog()
{
    begin_initialising();
    read_leader();
    const auto fill_list = [&](int id, int count, SHORT selected) {
        HWND list = GetDlgItem(id);
        RECT client{};
        GetClientRect(list, &client);
        // Dividing the width by the count puts all the items side by side: 400 pixels and 4 items
        // give columns of 100. The division rounds down, so the columns together never exceed the
        // list.
        SendMessage(list, LB_SETCOLUMNWIDTH, static_cast<WPARAM>((client.right - client.left) / count), 0);
        for (int i = 0; i < count; ++i)
            SendMessage(list, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
        // The stored value doubles as the index. A value outside the list selects nothing and
        // stays in its member until the user picks an item.
        SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    };
    fill_list(kFrameList, kFrameStyles, frame_style_);
    fill_list(kKindList, kKinds, kind_);
    // Needs the ids of the three buttons to be consecutive, in the order 0, 1, 2 of the alignment;
    // OnCommand reverses the same sum. Another value leaves all three unmarked and is written back
    // unchanged unless a button is clicked.
    if (align_ >= 0 && align_ <= 2) CheckRadioButton(kLeft, kRight, kLeft + align_);
    EnableDlgItem(kSample, false);
    repaint_sample();
    EnableDlgItem(kReset, offset_set_);
    end_initialising();
    return TRUE;
}

// UpdateWindow paints at once, through OnDrawItem and draw_sample, so the members must hold their
// new values before this is called.
void CLeaderProp::repaint_sample()
{
    if (HWND sample = GetDlgItem(kSample)) {
        InvalidateRect(sample, nullptr, TRUE);
        UpdateWindow(sample);
    }
}

bool CLeaderProp::OnCommand(WORD id, WORD code, HWND control)
{
    switch (id) {
    case kLeft:
    case kCentre:
    case kRight:
        if (code != BN_CLICKED) return false;
        align_ = static_cast<SHORT>(id - kLeft);
        CheckRadioButton(kLeft, kRight, id);
        break;
    case kKindList:
    case kFrameList: {
        if (code != LBN_SELCHANGE) return false;
        const auto at = static_cast<SHORT>(SendDlgItemMessage(id, LB_GETCURSEL));
        (id == kKindList ? kind_ : frame_style_) = at;
        break;
    }
    case kReset:
        if (code != BN_CLICKED) return false;
        // Once a reset has been requested offset_set_ is false, so a further click is accepted
        // without effect.
        if (!offset_set_ || !leader_) return true;
        // The request is just noted here; the offset is cleared in OnApply. The sample is not
        // given the offset, so this branch returns without repainting it.
        reset_requested_ = true;
        offset_set_ = false;
        mark_dirty();
        EnableDlgItem(kReset, false);
        return true;
    default:
        return NetPropPage::OnCommand(id, code, control);
    }
    // While the page is being filled, a notification may update a member but must not mark the
    // page as changed.
    if (initialising()) return true;
    repaint_sample();
    mark_dirty();
    return true;
}

bool CLeaderProp::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    if (msg == WM_CTLCOLORLISTBOX) {
        const HWND list = reinterpret_cast<HWND>(lp);
        if (list && (list == GetDlgItem(kFrameList) || list == GetDlgItem(kKindList))) {
            // The answer to this message is the brush for the list's background. A stock brush
            // needs no deleting, so a new one is not leaked at each paint.
            result = reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
            return true;
        }
    }
    return NetPropPage::OnMessage(msg, wp, lp, result);
}

bool CLeaderProp::OnMeasureItem(int id, MEASUREITEMSTRUCT* mis)
{
    if ((id != kFrameList && id != kKindList) || !mis) return NetPropPage::OnMeasureItem(id, mis);
    // One row of items, as high as the list.
    HWND list = GetDlgItem(id);
    if (!list) return false;
    RECT client{};
    GetClientRect(list, &client);
    // A multi-column list fills a column downwards before it starts the next, so items as tall as
    // the client area leave one in each column.
    mis->itemHeight = static_cast<UINT>(client.bottom - client.top);
    return true;
}

// Kind 0 is an arrow, 1 a plain line and 2 a dotted one, all at mid-height; other values draw
// nothing. helper_ is used unchecked, so callers must test it first, as OnDrawItem does.
void CLeaderProp::draw_kind(HDC dc, RECT inner, int kind)
{
    const int y = (inner.top + inner.bottom) / 2;
    switch (kind) {
    case 0: {
        platform::GdiSelection pen(dc, GetStockObject(BLACK_PEN));
        helper_->DrawArrow(dc, POINT{inner.left, y}, POINT{inner.right, y}, 0, 0, 0);
        break;
    }
    case 1:
        leader_page::line(dc, inner.left, y, inner.right, y);
        break;
    case 2: {
        // PS_DOT takes effect only at width 1. The pen's owner is declared before the selection,
        // so the selection ends first and the pen is no longer in the DC when it is deleted.
        platform::GdiOwner<HPEN> dotted(CreatePen(PS_DOT, 1, RGB(0, 0, 0)));
        platform::GdiSelection pen(dc, dotted.get());
        leader_page::line(dc, inner.left, y, inner.right, y);
        break;
    }
    default:
        break;
    }
}

void CLeaderProp::draw_frame_style(HDC dc, RECT inner, int style)
{
    const std::u16string text(strings::kLeaderSampleText);
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    const int cx = (inner.left + inner.right) / 2, cy = (inner.top + inner.bottom) / 2;
    // The right and bottom edges are counted from the left and top to keep the full text size when
    // it is odd: a width of 25 centred on 50 runs from 38 to 63, where 50 + 12 would lose a pixel.
    RECT box{cx - size.cx / 2, cy - size.cy / 2, cx - size.cx / 2 + size.cx, cy - size.cy / 2 + size.cy};
    box = leader_page::shrunk(box, -2);
    // Style 1 underlines the text, 2 underlines it twice, 3 boxes it and 4 boxes it doubly; any
    // other value leaves the text bare.
    switch (style) {
    case 1:
        leader_page::line(dc, box.left, box.bottom, box.right, box.bottom);
        break;
    case 2:
        leader_page::line(dc, box.left, box.bottom, box.right, box.bottom);
        leader_page::line(dc, box.left, box.bottom + 2, box.right, box.bottom + 2);
        break;
    case 3: {
        platform::GdiSelection white(dc, GetStockObject(WHITE_BRUSH));
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
        break;
    }
    case 4: {
        platform::GdiSelection white(dc, GetStockObject(WHITE_BRUSH));
        // The outer box goes first because Rectangle also fills its inside and would otherwise
        // cover the inner one.
        const RECT outer = leader_page::shrunk(box, -2);
        Rectangle(dc, outer.left, outer.top, outer.right, outer.bottom);
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
        break;
    }
    default:
        break;
    }
    // The text comes after the frame, since the white fill of styles 3 and 4 would hide it.
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CLeaderProp::draw_sample(DRAWITEMSTRUCT* dis)
{
    if (!helper_ || !leader_) return;
    // The helper may move the rectangles it is handed: each call gets its own copy.
    const RECT frame = leader_page::shrunk(dis->rcItem, 2);
    RECT framed = frame;
    helper_->DrawFrame(dis->hDC, &framed);
    RECT inner = leader_page::shrunk(frame, 10);
    SetBkMode(dis->hDC, TRANSPARENT);
    // The rectangle has to be handed over before the drawing call below; null is passed when
    // read_leader found none.
    helper_->put_SelectedQRect2(box_ ? static_cast<IUnknown*>(box_.get()) : nullptr);
    // The members are passed, not the leader's stored values, so the sample shows choices that are
    // not yet applied.
    helper_->DrawShapeSample2Ex(dis->hDC, &inner, 0, 2, 7, frame_style_, kind_, align_);
}

bool CLeaderProp::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    if (!dis || (id != kFrameList && id != kKindList && id != kSample)) return NetPropPage::OnDrawItem(id, dis);
    if (id == kSample) {
        draw_sample(dis);
        return true;
    }
    // An empty list that has the focus asks for item -1, whose item data means nothing.
    if (!helper_ || static_cast<int>(dis->itemID) < 0) return true;
    const int value = static_cast<int>(dis->itemData);
    // The helper may move the rectangles it is handed: each call gets its own copy.
    const RECT frame = leader_page::shrunk(dis->rcItem, 2);
    RECT framed = frame;
    helper_->DrawFrame(dis->hDC, &framed);
    // The picture sits 7 pixels inside the item, 2 for the frame and 5 more: an 80 by 60 item
    // leaves 66 by 46.
    const RECT inner = leader_page::shrunk(frame, 5);
    if (id == kKindList)
        draw_kind(dis->hDC, inner, value);
    else
        draw_frame_style(dis->hDC, inner, value);
    RECT circled = frame;
    if (dis->itemState & ODS_SELECTED) helper_->DrawSelectedCircle(dis->hDC, &circled);
    return true;
}

HRESULT CLeaderProp::OnApply()
{
    // A page that could not make its draw helper showed nothing of what it holds: it writes nothing.
    if (!helper_) return S_OK;
    // All three values are written together, changed or not; without a leader there is nothing to
    // write and the page still reports success.
    if (IProjLeader* leader = leader_.get()) {
        leader->put_FrameStyle(frame_style_);
        leader->put_Style(kind_);
        leader->put_Align(align_);
        // A reset stays asked for: a later Apply from this page puts the label back again.
        if (reset_requested_) leader->put_Offset(0);
    }
    return S_OK;
}

}  // namespace schedra
