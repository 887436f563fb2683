/*
 * Runs the property page on which a comment's text, alignment, ends, dates and address are edited.
 * The page works on its own members: OnInitDialog fills them from the first object through
 * read_comment and shows them, OnCommand and OnNotify change them as the controls report, and
 * OnApply writes them back. The comment text is the exception, being taken from its box only on
 * apply. Filling the controls can raise the same notices as the user's edits, so until
 * end_initialising is called the handlers store nothing and leave the page unmarked.
 */
#include "comment_prop.h"

#include <platform/com/memory.h>
#include <platform/com/variant.h>
#include <platform/ui/controls.h>

#include "net_geometry.h"
#include "schedra_strings.h"

namespace schedra {

// Named, so that nothing here meets the helpers of the files built beside it.
namespace comment_page {

using platform::ui::control;
using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using K = CCommentProp;
namespace s = strings;

// Shared by the labels and group boxes, which no code here addresses by id.
constexpr int kLabel = -1;

// Hides a control but keeps it in the template, so that code which checks or reads it by id still
// works.
ControlSpec hidden(ControlSpec spec, bool disabled)
{
    spec.hidden = true;
    spec.disabled = disabled;
    return spec;
}

platform::ui::DialogTemplate comment_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.style = WS_CHILD;
    // These are not automatic radio buttons: a click only sends BN_CLICKED, and the mark moves
    // when the handler calls CheckRadioButton. WS_GROUP on the first button of each set keeps the
    // arrow keys within that set.
    const DWORD radio = BS_RADIOBUTTON | WS_TABSTOP;
    t.controls = {
        control(kLabel, ControlKind::Static, 7, 5, 271, 18, std::u16string(s::kCommentPageHelp), SS_LEFT),
        control(K::kText, ControlKind::Edit, 7, 26, 150, 118, {},
                ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE),
        control(kLabel, ControlKind::GroupBox, 164, 24, 114, 26, std::u16string(s::kCommentRowGroup)),
        control(K::kRowLeft, ControlKind::Button, 170, 35, 34, 10, std::u16string(s::kAlignLeft), radio | WS_GROUP),
        control(K::kRowCentre, ControlKind::Button, 206, 35, 34, 10, std::u16string(s::kAlignMiddle), radio),
        control(K::kRowRight, ControlKind::Button, 242, 35, 34, 10, std::u16string(s::kAlignRight), radio),
        hidden(control(K::kRowEven, ControlKind::Button, 242, 35, 34, 10, std::u16string(s::kAlignEven), radio), true),
        control(kLabel, ControlKind::GroupBox, 164, 54, 114, 26, std::u16string(s::kCommentColumnGroup)),
        control(K::kColumnTop, ControlKind::Button, 170, 65, 34, 10, std::u16string(s::kAlignTop), radio | WS_GROUP),
        control(K::kColumnMiddle, ControlKind::Button, 206, 65, 34, 10, std::u16string(s::kAlignMiddle), radio),
        control(K::kColumnBottom, ControlKind::Button, 242, 65, 34, 10, std::u16string(s::kAlignBottom), radio),
        hidden(control(K::kColumnEven, ControlKind::Button, 242, 65, 34, 10, std::u16string(s::kAlignEven), radio),
               true),
        control(K::kFilled, ControlKind::Button, 166, 86, 60, 10, std::u16string(s::kCommentFilled),
                BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP),
        hidden(control(K::kFramed, ControlKind::Button, 228, 86, 40, 10, std::u16string(s::kCommentFramed),
                       BS_AUTOCHECKBOX | WS_TABSTOP),
               false),
        hidden(control(K::kVertical, ControlKind::Button, 228, 86, 40, 10, std::u16string(s::kCommentVertical),
                       BS_AUTOCHECKBOX | WS_TABSTOP),
               true),
        control(kLabel, ControlKind::Static, 164, 102, 54, 8, std::u16string(s::kLeftEndLabel), SS_LEFT),
        control(K::kLeftEnd, ControlKind::ListBox, 164, 112, 54, 32, {}, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP,
                WS_EX_CLIENTEDGE),
        control(kLabel, ControlKind::Static, 224, 102, 54, 8, std::u16string(s::kRightEndLabel), SS_LEFT),
        control(K::kRightEnd, ControlKind::ListBox, 224, 112, 54, 32, {}, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP,
                WS_EX_CLIENTEDGE),
        control(kLabel, ControlKind::Static, 7, 152, 12, 8, std::u16string(s::kFromLabel), SS_LEFT),
        control(K::kStart, ControlKind::DateTimePicker, 20, 150, 118, 12, {}, DTS_LONGDATEFORMAT),
        control(kLabel, ControlKind::Static, 145, 152, 12, 8, std::u16string(s::kToLabel), SS_LEFT),
        control(K::kEnd, ControlKind::DateTimePicker, 158, 150, 120, 12, {}, DTS_LONGDATEFORMAT),
        control(kLabel, ControlKind::Static, 7, 170, 24, 8, std::u16string(s::kUrlLabel), SS_LEFT),
        control(K::kUrl, ControlKind::Edit, 32, 168, 204, 12, {}, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE),
        control(K::kCurrent, ControlKind::Button, 240, 167, 38, 14, std::u16string(s::kCurrentAddress), WS_TABSTOP),
    };
    // The dates are shown only.
    for (auto& c : t.controls)
        if (c.id == K::kStart || c.id == K::kEnd) c.disabled = true;
    return t;
}

// Takes the getter as a member pointer, so that Text and URL share one path; the Bstr frees the
// string the getter allocated.
std::u16string bstr_text(IProjComment* comment, HRESULT (IProjComment::*get)(BSTR*))
{
    platform::Bstr text;
    (comment->*get)(text.put());
    return text.str();
}

}  // namespace comment_page

CCommentProp::CCommentProp()
    : NetPropPage(comment_page::comment_template(), std::u16string(strings::kCommentPageTitle),
                  std::u16string(strings::kCommentPageTitle))
{}

void CCommentProp::read_comment()
{
    // Initialising starts even when there is no comment, since OnInitDialog goes on to fill the
    // controls and calls end_initialising in either case.
    comment_ = first_object<IProjComment>();
    begin_initialising();
    if (!comment_) return;
    IProjComment* c = comment_.get();
    c->get_IsFrame(&frame_);
    // The frame is always drawn: whatever the comment holds, the page writes it back as set.
    frame_ = 1;
    c->get_IsTransparent(&transparent_);
    c->get_IsVert(&vertical_);
    SHORT align = 0;
    c->get_Align(&align);
    // Held unsigned, so that the mask and shift that take the column out of the high byte never
    // meet a sign.
    align_ = static_cast<WORD>(align);
    c->get_LeftLimit(&left_end_);
    c->get_RightLimit(&right_end_);
    c->get_StartDate(&start_.value);
    start_.valid = true;
    c->get_EndDate(&end_.value);
    end_.valid = true;
    text_ = comment_page::bstr_text(c, &IProjComment::get_Text);
    url_ = comment_page::bstr_text(c, &IProjComment::get_URL);
    browser_ = BrowserLinkOf(c);
}

// An invalid date, or one that VariantTimeToSystemTime cannot convert, leaves the picker showing
// what it had.
void CCommentProp::show_date(int id, const PageDate& date)
{
    SYSTEMTIME st{};
    if (date.valid && VariantTimeToSystemTime(date.value, &st))
        SendDlgItemMessage(id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

void CCommentProp::show_dates()
{
    // The unit picks the format of both pickers: 0 the day format, 1 and 2 the time format. Any
    // other unit keeps the long date format of the template, and without a comment 0 is assumed.
    const SHORT unit = comment_ ? GetTimeUnitOfComment(comment_.get()) : 0;
    const std::u16string_view format = unit == 0                ? strings::kDayPickerFormat
                                       : unit == 1 || unit == 2 ? strings::kTimePickerFormat
                                                                : std::u16string_view();
    if (!format.empty()) {
        const std::u16string text(format);
        for (int id : {kStart, kEnd})
            SendDlgItemMessage(id, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    show_date(kStart, start_);
    show_date(kEnd, end_);
}

// Gives the edit style for a row part: 1 centres and 2 sets right. Other values add nothing, as
// left alignment is the absence of both bits.
DWORD CCommentProp::row_style(WORD row_part)
{
    return row_part == 1 ? ES_CENTER : row_part == 2 ? ES_RIGHT : 0;
}

void CCommentProp::show_row_part()
{
    // Rows 0 to 3 and columns 0x000 to 0x300 have a button each; any other value checks none.
    const WORD row = align_ & 0xFF;
    // The low byte is the row and the high byte the column: 0x0102 checks kRowLeft + 2 and
    // kColumnTop + 1. This needs the ids of each set to be consecutive. Row 3 and column 0x300
    // check the hidden even buttons, so no visible button of that set is marked.
    if (row <= 3) CheckRadioButton(kRowLeft, kRowEven, kRowLeft + row);
    if (const DWORD style = row_style(row)) {
        HWND box = GetDlgItem(kText);
        SetWindowLongPtr(box, GWL_STYLE, GetWindowLongPtr(box, GWL_STYLE) | style);
    }
    // Values without a button are kept as they are: an align of -1 is held as 0xFFFF, splits into
    // 0xFF and 0xFF00, and is written back as -1 as long as no button is picked.
    row_part_ = row;
    column_part_ = align_ & 0xFF00;
    if (column_part_ <= 0x300) CheckRadioButton(kColumnTop, kColumnEven, kColumnTop + (column_part_ >> 8));
}

BOOL CCommentProp::OnInitDialog()
{
    read_comment();
    show_dates();
    // The limit holds back typing only, not text set by code, which is why OnApply cuts the text
    // as well.
    SendDlgItemMessage(kText, EM_LIMITTEXT, kTextLimit);
    show_row_part();
    for (int list : {kLeftEnd, kRightEnd}) {
        // The position of an entry is also the value stored for that end, so reordering kEndShapes
        // would change what existing comments show.
        for (std::u16string_view shape : strings::kEndShapes) {
            const std::u16string text(shape);
            SendDlgItemMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
    }
    // A value outside the list selects nothing.
    SendDlgItemMessage(kLeftEnd, LB_SETCURSEL, static_cast<WPARAM>(left_end_ >= 0 && left_end_ <= 2 ? left_end_ : -1));
    // The member itself keeps an out-of-range value, and OnApply writes it back unless an entry is
    // chosen.
    SendDlgItemMessage(kRightEnd, LB_SETCURSEL,
                       static_cast<WPARAM>(right_end_ >= 0 && right_end_ <= 2 ? right_end_ : -1));
    // The box shows the opposite of what is stored: checked means transparent_ is 0.
    CheckDlgButton(kFilled, transparent_ ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(kFramed, frame_ ? BST_CHECKED : BST_UNCHECKED);
    // Without a browser there is no address to fetch, so the button stays disabled.
    EnableDlgItem(kCurrent, browser_ != nullptr);
    SetDlgItemText(kText, text_);
    SetDlgItemText(kUrl, url_);
    end_initialising();
    return TRUE;
}

void CCommentProp::set_row_part(WORD row_part, int button)
{
    HWND box = GetDlgItem(kText);
    // The old part's bit is removed while row_part_ still names the old part. Going from centre
    // (1) to right (2) takes ES_CENTER out and puts ES_RIGHT in; without the removal both bits
    // would be set.
    DWORD style = static_cast<DWORD>(GetWindowLongPtr(box, GWL_STYLE)) & ~row_style(row_part_);
    row_part_ = row_part;
    style |= row_style(row_part);
    SetWindowLongPtr(box, GWL_STYLE, style);
    // Changing the style does not repaint the box, so it is redrawn here at once.
    InvalidateRect(box, nullptr, TRUE);
    UpdateWindow(box);
    CheckRadioButton(kRowLeft, kRowEven, button);
}

// Answers true for what it has dealt with. A case that breaks out of the switch goes on to mark
// the page dirty, while one that returns does not, so focus changes and notices of no interest do
// not count as edits.
bool CCommentProp::OnCommand(WORD id, WORD code, HWND control)
{
    // The input method follows the focus whatever the page is doing.
    if (code == EN_SETFOCUS && (id == kText || id == kUrl)) {
        if (id == kText)
            OpenIme(GetDlgItem(kText));
        else
            CloseIme(GetDlgItem(kUrl));
        return true;
    }
    const bool clicked = code == BN_CLICKED;
    switch (id) {
    case kText:
        // The text itself is read when the page applies.
        if (code != EN_CHANGE) return false;
        break;
    case kRowLeft:
    case kRowCentre:
    case kRowRight:
    case kRowEven:
        if (!clicked) return false;
        if (!initialising()) set_row_part(static_cast<WORD>(id - kRowLeft), id);
        break;
    case kColumnTop:
    case kColumnMiddle:
    case kColumnBottom:
    case kColumnEven:
        if (!clicked) return false;
        if (!initialising()) {
            column_part_ = static_cast<WORD>((id - kColumnTop) << 8);
            CheckRadioButton(kColumnTop, kColumnEven, id);
        }
        break;
    case kFilled:
        if (!clicked) return false;
        if (!initialising()) transparent_ = IsDlgButtonChecked(kFilled) == BST_CHECKED ? 0 : 1;
        break;
    case kFramed:
        if (!clicked) return false;
        if (!initialising()) frame_ = IsDlgButtonChecked(kFramed) == BST_CHECKED ? 1 : 0;
        break;
    case kVertical:
        if (!clicked) return false;
        if (!initialising()) vertical_ = IsDlgButtonChecked(kVertical) == BST_CHECKED ? 1 : 0;
        break;
    case kLeftEnd:
    case kRightEnd: {
        if (code != LBN_SELCHANGE) return false;
        if (!initialising()) {
            const auto at = static_cast<SHORT>(SendDlgItemMessage(id, LB_GETCURSEL));
            (id == kLeftEnd ? left_end_ : right_end_) = at;
        }
        break;
    }
    case kUrl:
        if (code != EN_UPDATE) return false;
        // Unlike the comment text, the address is stored at each EN_UPDATE, already cut to
        // kTextLimit, so OnApply need not read its box again.
        if (!initialising()) url_ = GetDlgItemText(kUrl).substr(0, kTextLimit);
        break;
    case kCurrent:
        // The URL box's own notice records the address and marks the page dirty.
        if (clicked && !initialising()) SetDlgItemText(kUrl, CurrentBrowserAddress(browser_.get()));
        return true;
    default:
        return NetPropPage::OnCommand(id, code, control);
    }
    // Clicking the button already chosen gets here too and marks the page dirty.
    if (!initialising()) mark_dirty();
    return true;
}

bool CCommentProp::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (!nm || (id != kStart && id != kEnd) || nm->code != DTN_DATETIMECHANGE)
        return NetPropPage::OnNotify(id, nm, result);
    if (initialising()) return true;
    const auto* change = reinterpret_cast<const NMDATETIMECHANGE*>(nm);
    SYSTEMTIME st = change->st;
    PageDate& date = id == kStart ? start_ : end_;
    // With GDT_NONE the conversion is skipped: the date turns invalid, but its value stays the
    // last one.
    date.valid = change->dwFlags == GDT_VALID && SystemTimeToVariantTime(&st, &date.value);
    mark_dirty();
    return true;
}

HRESULT CCommentProp::OnApply()
{
    text_ = GetDlgItemText(kText).substr(0, kTextLimit);
    // With no comment there is nothing to write to, and the page still reports success.
    if (IProjComment* c = comment_.get()) {
        // The setters decide what they take; the page writes what it holds.
        align_ = static_cast<WORD>(row_part_ | column_part_);
        c->put_IsFrame(frame_);
        c->put_IsTransparent(transparent_);
        c->put_IsVert(vertical_);
        c->put_Align(static_cast<SHORT>(align_));
        c->put_LeftLimit(left_end_);
        c->put_RightLimit(right_end_);
        c->put_StartDate(start_.value);
        c->put_EndDate(end_.value);
        platform::Bstr text(text_), url(url_);
        c->put_Text(text.get());
        c->put_URL(url.get());
    }
    HWND box = GetDlgItem(kText);
    InvalidateRect(box, nullptr, TRUE);
    UpdateWindow(box);
    return S_OK;
}

}  // namespace schedra
