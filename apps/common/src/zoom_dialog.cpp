// The zoom dialog (see zoom_dialog.h).
#include "zoom_dialog.h"

#include <platform/ui/window.h>

#include <string>

namespace apps_common {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;

platform::ui::DialogTemplate zoom_template()
{
    // Sizes and places are in dialog units. The reset button reaches furthest right, to 155 + 50 =
    // 205 of 217, and the lower buttons end at 46 + 14 = 60 of 67. The labels with id -1 are never
    // addressed later.
    platform::ui::DialogTemplate t;
    t.cx = 217;
    t.cy = 67;
    t.controls = {
        control(IDOK, ControlKind::Button, 50, 46, 50, 14, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 116, 46, 50, 14, u"キャンセル", WS_TABSTOP),
        control(OpticalZoomDlg::kSlider, ControlKind::TrackBar, 7, 19, 140, 20, {}, WS_TABSTOP),
        control(OpticalZoomDlg::kReset, ControlKind::Button, 155, 19, 50, 14, u"100%", WS_TABSTOP),
        control(OpticalZoomDlg::kValue, ControlKind::Static, 65, 7, 20, 8, u"100%"),
        control(-1, ControlKind::Static, 7, 12, 16, 8, u"10%"),
        control(-1, ControlKind::Static, 130, 12, 20, 8, u"200%"),
    };
    return t;
}

std::u16string percent(int value)
{
    // Decimal digits are plain ASCII, so each char widens to the same UTF-16 unit: 75 becomes
    // "75%".
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end()) + u'%';
}

}  // namespace

OpticalZoomDlg::OpticalZoomDlg() : Dialog(zoom_template()) {}

BOOL OpticalZoomDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    // Only the place changes: the size, the window order and the activation stay.
    SetWindowPos(hwnd(), nullptr, m_rcPane.left, m_rcPane.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The range must come before the position: a track bar starts with 0 to 100 and would cut a
    // zoom of 150 down to 100. No redraw is asked for here because the next message does it.
    SendDlgItemMessage(kSlider, TBM_SETRANGE, FALSE, MAKELPARAM(kMinZoom, kMaxZoom));
    SendDlgItemMessage(kSlider, TBM_SETPOS, TRUE, m_nZoom);
    show_zoom();
    return TRUE;
}

bool OpticalZoomDlg::OnCommand(WORD id, WORD code, HWND control)
{
    if (id == kReset) {
        m_nZoom = 100;
        // Moving the slider by message does not arrive as a user's scroll, so the text is
        // refreshed by hand below.
        SendDlgItemMessage(kSlider, TBM_SETPOS, TRUE, m_nZoom);
        show_zoom();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void OpticalZoomDlg::OnScroll(UINT msg, WORD code, int pos, HWND control)
{
    Dialog::OnScroll(msg, code, pos, control);
    if (msg != WM_HSCROLL || control != GetDlgItem(kSlider)) return;
    // The position is asked from the slider because `pos` carries it only for thumb codes, not for
    // arrow keys or page steps. m_nZoom follows every move, so after Cancel it may differ from
    // what the caller gave.
    m_nZoom = static_cast<int>(SendDlgItemMessage(kSlider, TBM_GETPOS));
    show_zoom();
}

void OpticalZoomDlg::show_zoom()
{
    // Shows the member, not the slider's position, so m_nZoom has to be set before each call.
    SetDlgItemText(kValue, percent(m_nZoom));
}

}  // namespace apps_common
