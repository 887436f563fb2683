// The date picker (see date_dialog.h).
#include "date_dialog.h"

#include <platform/ui/monitor.h>
#include <platform/ui/window.h>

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

}  // namespace

CQDateDlg::CQDateDlg() : Dialog(date_template()) {}

BOOL CQDateDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    SYSTEMTIME st{};
    if (m_date.GetAsSystemTime(st)) SendDlgItemMessage(kCalendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st));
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
