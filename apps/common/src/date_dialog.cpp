// The date picker (see date_dialog.h).
#include "date_dialog.h"

#include <platform/ui/monitor.h>
#include <platform/ui/window.h>

#include <QWidget>

#include <algorithm>

namespace apps_common {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;

constexpr char16_t kDateOk[] = u"OK";
constexpr char16_t kDateCancel[] = u"キャンセル";

platform::ui::DialogTemplate date_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 136;
    t.cy = 112;
    t.controls = {
        control(CQDateDlg::kCalendar, ControlKind::MonthCalendar, 0, 0, 136, 92, {}, WS_TABSTOP),
        control(IDOK, ControlKind::Button, 14, 95, 50, 14, kDateOk, BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 72, 95, 50, 14, kDateCancel, WS_TABSTOP),
    };
    return t;
}

// A window's rectangle in its dialog's client coordinates.
RECT rect_in(HWND dialog, HWND child)
{
    RECT r{};
    GetWindowRect(child, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ScreenToClient(dialog, &corners[0]);
    ScreenToClient(dialog, &corners[1]);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// The calendar takes the size it asks for in the font in use (seven day columns, six weeks, the
// month bar): the template's size, in dialog units, leaves too little room in a wider font and
// cuts off the last column. The buttons move down and the dialog grows by what the calendar grew.
void fit_calendar(HWND dialog)
{
    HWND calendar = GetDlgItem(dialog, CQDateDlg::kCalendar);
    if (!calendar || !calendar->widget()) return;
    const QSize hint = calendar->widget()->sizeHint();
    const RECT at = rect_in(dialog, calendar);
    const int grow_x = std::max(0, hint.width() - static_cast<int>(at.right - at.left));
    const int grow_y = std::max(0, hint.height() - static_cast<int>(at.bottom - at.top));
    if (grow_x == 0 && grow_y == 0) return;
    MoveWindow(calendar, at.left, at.top, at.right - at.left + grow_x, at.bottom - at.top + grow_y, TRUE);
    for (const int button : {IDOK, IDCANCEL}) {
        HWND w = GetDlgItem(dialog, button);
        if (!w) continue;
        const RECT b = rect_in(dialog, w);
        MoveWindow(w, b.left + grow_x / 2, b.top + grow_y, b.right - b.left, b.bottom - b.top, TRUE);
    }
    RECT outer{};
    GetWindowRect(dialog, &outer);
    SetWindowPos(dialog, nullptr, 0, 0, outer.right - outer.left + grow_x, outer.bottom - outer.top + grow_y,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

CQDateDlg::CQDateDlg() : Dialog(date_template()) {}

BOOL CQDateDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    SYSTEMTIME st{};
    if (m_date.GetAsSystemTime(st)) SendDlgItemMessage(kCalendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st));
    fit_calendar(hwnd());
    // Only the place changes: the size, the window order and the activation stay. All of the
    // picker stays on the screen, whatever the place asked for.
    RECT r{};
    GetWindowRect(hwnd(), &r);
    const POINT place =
        platform::ui::PopupPlaceOnScreen(POINT{m_x, m_y}, SIZE{r.right - r.left, r.bottom - r.top}, m_anchor_height);
    SetWindowPos(hwnd(), nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

void CQDateDlg::OnOK()
{
    SYSTEMTIME st{};
    if (SendDlgItemMessage(kCalendar, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&st))) m_date = platform::DateTime(st);
    Dialog::OnOK();
}

}  // namespace apps_common
