/*
 * Lays out a small dialog template in code and carries text through it in both directions.
 * OnInitDialog puts mode_name and name into the two edit boxes, so a name set before the dialog is
 * shown is the text it starts with. OnOK copies the name box back into name before it ends the
 * dialog with IDOK.
 */
#include "cal_update_dlg.h"

#include "presetta_strings.h"

namespace presetta {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;

platform::ui::DialogTemplate name_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 186;
    t.cy = 62;
    t.style = WS_POPUP | WS_BORDER;  // no caption bar
    t.controls = {
        control(-1, ControlKind::Static, 7, 9, 60, 8, std::u16string(strings::kTimeGridLabel)),
        control(CCalUpdateDlg::kMode, ControlKind::Edit, 70, 7, 40, 12, {}, ES_READONLY),
        control(-1, ControlKind::Static, 7, 26, 60, 8, std::u16string(strings::kCalendarNameLabel)),
        control(CCalUpdateDlg::kName, ControlKind::Edit, 70, 24, 108, 12, {}, ES_AUTOHSCROLL | WS_TABSTOP),
        control(IDOK, ControlKind::Button, 128, 42, 50, 14, std::u16string(strings::kOk),
                BS_DEFPUSHBUTTON | WS_TABSTOP),
    };
    return t;
}

}  // namespace

CCalUpdateDlg::CCalUpdateDlg(std::u16string mode) : Dialog(name_template()), mode_name(std::move(mode)) {}

BOOL CCalUpdateDlg::OnInitDialog()
{
    SetDlgItemText(kMode, mode_name);
    SetDlgItemText(kName, name);
    return TRUE;
}

void CCalUpdateDlg::OnOK()
{
    // Longer text is cut to its first 259 UTF-16 units. An empty box is accepted and leaves name
    // empty.
    name = GetDlgItemText(kName).substr(0, kNameLimit);
    EndDialog(IDOK);
}

}  // namespace presetta
