/*
 * Asks the user for a text of several lines in a modal box. The text given to the constructor
 * fills the edit box, and OK stores the edited text back.
 */
#include "text_input_dlg.h"

#include <platform/ui/controls.h>

#include "net_prop_page.h"
#include "schedra_strings.h"

namespace schedra {

namespace text_input {

using platform::ui::control;
using platform::ui::ControlKind;
namespace s = strings;

platform::ui::DialogTemplate dialog_template()
{
    platform::ui::DialogTemplate t;
    t.caption = std::u16string(s::kTextInputCaption);
    t.cx = 186;
    t.cy = 95;
    t.style = WS_POPUP | WS_CAPTION;
    // ES_WANTRETURN makes Enter start a new line in the box instead of pressing the default OK
    // button.
    t.controls = {
        control(CTextInputDlg::kText, ControlKind::Edit, 7, 26, 172, 44, {},
                ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP | WS_BORDER),
        control(IDOK, ControlKind::Button, 75, 74, 50, 14, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 129, 74, 50, 14, std::u16string(s::kTextInputCancel), WS_TABSTOP),
        control(-1, ControlKind::Static, 7, 7, 172, 16, std::u16string(s::kTextInputHelp), SS_LEFT),
    };
    return t;
}

}  // namespace text_input

CTextInputDlg::CTextInputDlg(std::u16string text) : Dialog(text_input::dialog_template()), text_(std::move(text)) {}

BOOL CTextInputDlg::OnInitDialog()
{
    SetDlgItemText(kText, text_);
    // The dialog gives the focus to its first control, the text box.
    return TRUE;
}

void CTextInputDlg::OnOK()
{
    // Read before the base class ends the dialog. A longer text is cut to kMaxText UTF-16 units;
    // cancelling does not come here, so text_ keeps its value.
    text_ = GetDlgItemText(kText).substr(0, kMaxText);
    Dialog::OnOK();
}

bool CTextInputDlg::OnCommand(WORD id, WORD code, HWND control)
{
    // The input method is opened whenever the text box gains the focus.
    if (id == kText && code == EN_SETFOCUS) {
        CImeControl::OpenIme(control);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

}  // namespace schedra
