// The periodic-event, column-width, row-count and outline-name dialogs, and the centring helper
// the view's dialogs share.
#include <platform/com/variant.h>
#include <platform/ui/monitor.h>

#include <algorithm>
#include <schedra/iplanwork.h>
#include <schedra/iqsheetdc.h>

#include "arrowpane_strings.h"
#include "dialogs_view.h"

namespace arrowpane {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;
using platform::ui::DialogTemplate;

constexpr DWORD kPush = WS_TABSTOP;
constexpr DWORD kDefaultPush = BS_DEFPUSHBUTTON | WS_TABSTOP;

DialogTemplate dialog_frame(const char16_t* caption, int cx, int cy)
{
    DialogTemplate t;
    t.caption = caption;
    t.cx = cx;
    t.cy = cy;
    t.style = WS_POPUP | WS_CAPTION;
    return t;
}

// OK and Cancel at the lower right of a dialog cx wide and cy high.
void add_ok_cancel(DialogTemplate& t)
{
    // The offsets leave a margin of 7 units at the right and the bottom. In a 230 by 164 dialog
    // Cancel starts at 173, 143 and ends at 223, 157, with OK 55 units to its left.
    t.controls.push_back(control(IDOK, ControlKind::Button, t.cx - 112, t.cy - 21, 50, 14, strings::kOk, kDefaultPush));
    t.controls.push_back(
        control(IDCANCEL, ControlKind::Button, t.cx - 57, t.cy - 21, 50, 14, strings::kCancel, kPush));
}

DialogTemplate events_template()
{
    // The four interval buttons must keep consecutive ids in this order, because OnCommand stores
    // the distance from kWeekly as the interval: weekly 0, fortnightly 1, ten days 2, monthly 3.
    // The WS_GROUP on the check box ends their group.
    auto t = dialog_frame(strings::kEventsCaption, 230, 164);
    t.controls = {
        control(-1, ControlKind::Static, 7, 9, 56, 8, strings::kEventName),
        control(CMultiEventDlg::kName, ControlKind::Edit, 66, 7, 156, 12, {}, ES_AUTOHSCROLL | ES_READONLY),
        control(-1, ControlKind::Static, 7, 26, 56, 8, strings::kEventDate),
        control(CMultiEventDlg::kEventDate, ControlKind::DateTimePicker, 66, 24, 156, 13, {}, DTS_RIGHTALIGN),
        control(-1, ControlKind::GroupBox, 7, 42, 216, 42, strings::kRepeatInterval),
        control(CMultiEventDlg::kWeekly, ControlKind::Button, 15, 54, 96, 10, strings::kWeekly,
                BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP),
        control(CMultiEventDlg::kWeekly + 1, ControlKind::Button, 117, 54, 96, 10, strings::kFortnightly,
                BS_AUTORADIOBUTTON),
        control(CMultiEventDlg::kWeekly + 2, ControlKind::Button, 15, 68, 96, 10, strings::kTenDays,
                BS_AUTORADIOBUTTON),
        control(CMultiEventDlg::kWeekly + 3, ControlKind::Button, 117, 68, 96, 10, strings::kMonthly,
                BS_AUTORADIOBUTTON),
        control(-1, ControlKind::GroupBox, 7, 88, 216, 46, strings::kRepeatPeriod),
        control(CMultiEventDlg::kToTheEnd, ControlKind::Button, 15, 100, 80, 10, strings::kToTheEnd,
                BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP),
        control(CMultiEventDlg::kEndDate, ControlKind::DateTimePicker, 15, 114, 200, 13, {},
                DTS_RIGHTALIGN | WS_TABSTOP),
    };
    // The buttons are appended last, since assigning the control list would discard them.
    add_ok_cancel(t);
    return t;
}

DialogTemplate width_template()
{
    auto t = dialog_frame(strings::kWidthCaption, 186, 62);
    t.controls = {control(CFieldLenDlg::kTrack, ControlKind::TrackBar, 7, 7, 172, 20, {}, TBS_AUTOTICKS | WS_TABSTOP)};
    add_ok_cancel(t);
    return t;
}

DialogTemplate rows_template()
{
    // The edit field is not limited to digits, so a minus sign or other text can reach OnOK.
    auto t = dialog_frame(strings::kRowsCaption, 160, 56);
    t.controls = {
        control(-1, ControlKind::Static, 7, 11, 56, 8, strings::kRowsPrompt),
        control(CMultiRecSet::kCount, ControlKind::Edit, 66, 9, 50, 12, {}, ES_AUTOHSCROLL | WS_TABSTOP),
        control(-1, ControlKind::Static, 120, 11, 20, 8, strings::kRowsUnit),
    };
    add_ok_cancel(t);
    return t;
}

DialogTemplate outline_template()
{
    auto t = dialog_frame(strings::kOutlineCaption, 200, 56);
    t.controls = {
        control(-1, ControlKind::Static, 7, 11, 30, 8, strings::kOutlineNameLabel),
        control(COutlineName::kName, ControlKind::Edit, 40, 9, 152, 12, {}, ES_AUTOHSCROLL | WS_TABSTOP),
    };
    add_ok_cancel(t);
    return t;
}

// A date as the picker takes it; false for a date the platform cannot convert.
bool events_to_system_time(DATE date, SYSTEMTIME& st)
{
    return VariantTimeToSystemTime(date, &st) != 0;
}

void events_show_date(HWND picker, DATE date, bool valid)
{
    SYSTEMTIME st{};
    if (valid && events_to_system_time(date, st))
        SendMessage(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
    else
        SendMessage(picker, DTM_SETSYSTEMTIME, GDT_NONE, 0);
}

}  // namespace

// Centres over the owner, or over the primary screen when there is none. With an owner 800 wide
// starting at 100, a dialog 300 wide goes to 100 + (800 - 300) / 2 = 350. Size, stacking order and
// activation stay as they are.
void CenterDialog(HWND dialog)
{
    RECT own{}, area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (!GetWindowRect(dialog, &own)) return;
    if (HWND owner = GetParent(dialog)) GetWindowRect(owner, &area);
    const int cx = own.right - own.left, cy = own.bottom - own.top;
    SetWindowPos(dialog, nullptr, area.left + (area.right - area.left - cx) / 2,
                 area.top + (area.bottom - area.top - cy) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- periodic events ----

CMultiEventDlg::CMultiEventDlg() : Dialog(events_template()) {}

// Loads the fields the caller set beforehand into the controls. The event date is shown for
// reference only and cannot be edited.
BOOL CMultiEventDlg::OnInitDialog()
{
    for (int id : {kEventDate, kEndDate})
        SendDlgItemMessage(id, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(strings::kEventDateFormat));
    events_show_date(GetDlgItem(kEventDate), event_date, event_date_valid);
    EnableDlgItem(kEventDate, false);
    show_end_date();
    SetDlgItemText(kName, name);
    // An interval outside 0 to 3 would point past the four buttons, so it falls back to weekly.
    if (interval < 0 || interval > 3) interval = 0;
    CheckRadioButton(kWeekly, kWeekly + 3, kWeekly + interval);
    CheckDlgButton(kToTheEnd, to_the_end ? BST_CHECKED : BST_UNCHECKED);
    EnableDlgItem(kEndDate, !to_the_end);
    // Date changes count as the user's only from here on. show_end_date puts back whatever flag it
    // found, so the flag has to be cleared explicitly.
    updating_ = false;
    return TRUE;
}

// While the picker is set from code, updating_ makes OnNotify pass over change notices. The
// earlier value is restored rather than cleared, so that a call from inside OnNotify does not lift
// the guard its caller still needs.
void CMultiEventDlg::show_end_date()
{
    const bool guarded = updating_;
    updating_ = true;
    events_show_date(GetDlgItem(kEndDate), end_date, end_date_valid);
    updating_ = guarded;
}

bool CMultiEventDlg::OnCommand(WORD id, WORD code, HWND control)
{
    if (id >= kWeekly && id <= kWeekly + 3) {
        interval = static_cast<SHORT>(id - kWeekly);
        return true;
    }
    if (id == kToTheEnd) {
        to_the_end = IsDlgButtonChecked(kToTheEnd) == BST_CHECKED ? 1 : 0;
        // Ticking the box takes over the limit together with its validity. Unticking keeps that
        // date and merely unlocks the picker as a starting point.
        if (to_the_end) {
            end_date = end_limit;
            end_date_valid = end_limit_valid;
            show_end_date();
        }
        EnableDlgItem(kEndDate, !to_the_end);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

bool CMultiEventDlg::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (id != kEndDate || !nm || nm->code != DTN_DATETIMECHANGE || updating_)
        return Dialog::OnNotify(id, nm, result);
    auto* change = reinterpret_cast<NMDATETIMECHANGE*>(nm);
    SYSTEMTIME picked = change->st;
    DATE date = 0;
    SYSTEMTIME back{};
    // A picked time the conversion does not give back unchanged is no date.
    end_date_valid = change->dwFlags == GDT_VALID && SystemTimeToVariantTime(&picked, &date) &&
                     VariantTimeToSystemTime(date, &back) && back.wYear == picked.wYear &&
                     back.wMonth == picked.wMonth && back.wDay == picked.wDay && back.wHour == picked.wHour &&
                     back.wMinute == picked.wMinute && back.wSecond == picked.wSecond;
    // An invalid date is stored as 0, which is itself a convertible date, so readers must check
    // end_date_valid first.
    end_date = end_date_valid ? date : 0;
    updating_ = true;
    // The date is first raised to the event date and then lowered to the limit, so the limit wins
    // if the two conflict: with the event on day 10 and the limit on day 5, a pick of day 7
    // becomes 10 and then 5. A bound that is not valid is not applied.
    if (event_date_valid && end_date_valid && end_date < event_date) {
        end_date = event_date;
        show_end_date();
    }
    if (end_limit_valid && end_date_valid && end_date > end_limit) {
        end_date = end_limit;
        show_end_date();
    }
    updating_ = false;
    result = 0;
    return true;
}

// ---- the calendar column width ----

CFieldLenDlg::CFieldLenDlg() : Dialog(width_template()) {}

BOOL CFieldLenDlg::OnInitDialog()
{
    // The width in force on opening is kept so that Cancel can put it back.
    if (sheet) sheet->get_ColumnUnitWidth(0, &starting);
    // The track runs from the minimum to six times it, so a minimum of 20 gives 20 to 120. Both
    // ends are packed into 16 bits each. The range goes in before the position, which the control
    // would otherwise clamp to its old range.
    SendDlgItemMessage(kTrack, TBM_SETRANGE, TRUE, MAKELPARAM(minimum, minimum * 6));
    SendDlgItemMessage(kTrack, TBM_SETPOS, TRUE, width);
    return TRUE;
}

// Writes the width straight to the sheet and notifies the document, so the effect shows while the
// dialog is still open. Both objects are needed; without either nothing changes.
void CFieldLenDlg::apply(LONG value)
{
    if (!sheet || !document) return;
    sheet->put_ColumnUnitWidth(0, value);
    document->RequestNotify(nullptr, -1);
}

void CFieldLenDlg::OnScroll(UINT msg, WORD code, int pos, HWND control)
{
    if (msg != WM_HSCROLL || control != GetDlgItem(kTrack)) return;
    const auto position = [&] { return static_cast<LONG>(SendDlgItemMessage(kTrack, TBM_GETPOS)); };
    switch (code) {
    case TB_LINEUP:
    case TB_PAGEUP:
        // For key and page moves the control has already moved its thumb, and the message carries
        // no position, so it is read back and held within the range.
        width = static_cast<SHORT>(std::max(position(), minimum));
        break;
    case TB_LINEDOWN:
    case TB_PAGEDOWN:
        width = static_cast<SHORT>(std::min(position(), minimum * 6));
        break;
    case TB_THUMBPOSITION:
    case TB_THUMBTRACK:
        // Only the two thumb codes carry the position in the message itself.
        width = static_cast<SHORT>(pos);
        break;
    case TB_TOP:
    case TB_BOTTOM:
    // This notice follows moves that have already been applied.
    case TB_ENDTRACK:
        return;
    default:
        break;
    }
    apply(width);
}

// The widths tried were written as the thumb moved, so cancelling has to write the opening width
// back before the dialog closes.
void CFieldLenDlg::OnCancel()
{
    apply(starting);
    EndDialog(IDCANCEL);
}

// ---- the number of rows ----

CMultiRecSet::CMultiRecSet() : Dialog(rows_template()) {}

BOOL CMultiRecSet::OnInitDialog()
{
    SetDlgItemInt(kCount, count, true);
    CenterDialog(hwnd());
    return TRUE;
}

// The read is signed, so zero or a negative count also ends with IDOK and is left to the caller to
// judge.
void CMultiRecSet::OnOK()
{
    count = GetDlgItemInt(kCount, nullptr, true);  // text that is no number reads as 0
    EndDialog(IDOK);
}

// ---- the outline name ----

COutlineName::COutlineName() : Dialog(outline_template()) {}

BOOL COutlineName::OnInitDialog()
{
    SetDlgItemText(kName, name);
    return TRUE;
}

// The caller's name is replaced only here, on OK, and an emptied field gives an empty name.
void COutlineName::OnOK()
{
    name = GetDlgItem(kName) ? GetDlgItemText(kName) : std::u16string();
    EndDialog(IDOK);
}

}  // namespace arrowpane
