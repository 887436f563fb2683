/*
 * Builds a small modal dialog in memory, fills its list from the host's system fields of one kind,
 * and keeps the user's choice. The list stores the host's field index with each entry, which ties
 * the filling in OnInitDialog to the reading in OnOK. The chosen field, its caption and the host's
 * value are set together just before the dialog ends with IDOK, so the caller reads them after
 * that result.
 */
#include "sysid_sel_dlg.h"

#include <platform/com/com_ptr.h>
#include <platform/ui.h>

#include "draw_prop_strings.h"

namespace tablonstore {

using platform::ui::control;
using platform::ui::ControlKind;
namespace S = prop_strings;

namespace {

platform::ui::DialogTemplate sysid_template()
{
    platform::ui::DialogTemplate t;
    t.caption = S::kSysSelCaption;
    t.cx = 230;
    t.cy = 70;
    t.style = WS_CAPTION;
    t.controls = {
        control(-1, ControlKind::Static, 6, 5, 213, 14, S::kSysSelPrompt),
        control(-1, ControlKind::Static, 6, 32, 50, 8, S::kSysSelKind),
        control(CSysIDSelDlg::kKindName, ControlKind::Edit, 61, 29, 105, 14, {}, ES_AUTOHSCROLL | ES_READONLY),
        control(-1, ControlKind::Static, 6, 51, 50, 8, S::kSystemItem),
        control(CSysIDSelDlg::kFields, ControlKind::ComboBox, 61, 49, 106, 104, {},
                CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        control(IDOK, ControlKind::Button, 173, 29, 50, 14, S::kSysSelOk, BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 173, 49, 50, 14, S::kSysSelCancel, BS_PUSHBUTTON | WS_TABSTOP),
    };
    // Index 2 is the kind name's edit box, counted from the order of the list above; inserting a
    // control before it means changing this index.
    t.controls[2].disabled = true;
    return t;
}

// Null marks a kind the dialog cannot list fields for, and OnInitDialog then disables the list and
// OK.
const char16_t* kind_name(SHORT kind)
{
    switch (kind) {
    case 8:
        return S::kSysTextKind;
    case 9:
        return S::kSysDateKind;
    case 10:
        return S::kSysObjectKind;
    default:
        return nullptr;
    }
}

}  // namespace

CSysIDSelDlg::CSysIDSelDlg(IQSysObj* host, SHORT kind, SHORT chosen)
    : Dialog(sysid_template()), host_(host), kind_(kind), chosen_(chosen)
{}

BOOL CSysIDSelDlg::OnInitDialog()
{
    const char16_t* name = kind_name(kind_);
    // Without a known kind or a host there is nothing to choose, so the user is left with Cancel.
    // A known kind without a host still shows its name.
    if (!name || !host_) {
        SetDlgItemText(kKindName, name ? name : S::kUnknownKind);
        EnableDlgItem(kFields, false);
        EnableDlgItem(IDOK, false);
        return TRUE;
    }
    SetDlgItemText(kKindName, name);
    SendDlgItemMessage(kFields, CB_RESETCONTENT);
    SHORT count = 0;
    if (FAILED(host_->GetSysCount(&count))) count = 0;
    for (SHORT i = 0; i < count; ++i) {
        SHORT kind = 0;
        platform::Bstr caption;
        LONG host_value = 0;
        if (FAILED(host_->GetSysInfo(i, &kind, caption.put(), &host_value)) || kind != kind_) continue;
        const std::u16string text = caption.get() ? std::u16string(caption.get()) : std::u16string();
        const auto at = SendDlgItemMessage(kFields, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // Filtering makes list positions differ from host indexes. If the host's fields have kinds
        // 8, 9, 8 and kind_ is 8, the entries at 0 and 1 carry the host indexes 0 and 2.
        SendDlgItemMessage(kFields, CB_SETITEMDATA, static_cast<WPARAM>(at), i);
    }
    SendDlgItemMessage(kFields, CB_SETCURSEL, static_cast<WPARAM>(-1));
    return TRUE;
}

void CSysIDSelDlg::OnOK()
{
    const auto at = SendDlgItemMessage(kFields, CB_GETCURSEL);
    // With no selection the combo box answers CB_ERR, which is -1; the dialog stays open.
    if (at < 0) {
        MessageBoxW(hwnd(), S::kNothingChosen, S::kSysSelCaption, MB_OK);
        return;
    }
    const auto field = static_cast<SHORT>(SendDlgItemMessage(kFields, CB_GETITEMDATA, static_cast<WPARAM>(at)));
    SHORT kind = 0;
    platform::Bstr caption;
    LONG host_value = 0;
    // The host is asked again, since its fields may have changed while the dialog was open. A
    // field that is gone or now of another kind gets a beep and leaves the earlier results
    // untouched.
    if (!host_ || FAILED(host_->GetSysInfo(field, &kind, caption.put(), &host_value)) || kind != kind_) {
        MessageBeep(0xFFFFFFFF);
        return;
    }
    chosen_ = field;
    caption_ = caption.get() ? std::u16string(caption.get()) : std::u16string();
    host_value_ = host_value;
    EndDialog(IDOK);
}

}  // namespace tablonstore
