/*
 * Builds the layouts of the two range dialogs in code and carries their values between public
 * members and controls. Each constructor hands its template to the base dialog. OnInitDialog then
 * loads the members into the controls, so a caller's starting values must be set before the dialog
 * is shown. OnOK reads the controls back before passing on to the base class.
 */
#include "range_gen_dlg.h"

#include <platform/ui/controls.h>

#include <string>

namespace schedra {

namespace range_gen {

using platform::ui::control;
using platform::ui::ControlKind;

// Shared by the static texts, which are never looked up by id.
constexpr int kLabel = -1;

platform::ui::DialogTemplate month_template()
{
    platform::ui::DialogTemplate t;
    t.caption = u"印刷範囲の月間生成";
    t.cx = 147;
    t.cy = 95;
    t.style = WS_POPUP | WS_CAPTION;
    // CBS_DROPDOWNLIST allows no typed text, and without CBS_SORT the entries stay in the order
    // added, so an entry's index can serve as the stored value.
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    t.controls = {
        control(kLabel, ControlKind::Static, 7, 9, 56, 8, u"対象月より前：", SS_LEFT),
        control(CMonthGenDlg::kBefore, ControlKind::ComboBox, 66, 7, 74, 60, {}, list),
        control(kLabel, ControlKind::Static, 7, 27, 56, 8, u"対象月より後：", SS_LEFT),
        control(CMonthGenDlg::kAfter, ControlKind::ComboBox, 66, 25, 74, 60, {}, list),
        control(kLabel, ControlKind::Static, 7, 44, 133, 24,
                u"生成したい月間印刷範囲の前後もその範囲に含めたい場合にその期間を選択します。", SS_LEFT),
        control(IDOK, ControlKind::Button, 36, 74, 50, 14, u"生成", BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 90, 74, 50, 14, u"キャンセル", WS_TABSTOP),
    };
    return t;
}

platform::ui::DialogTemplate week_template()
{
    platform::ui::DialogTemplate t;
    t.caption = u"印刷範囲の週間生成";
    t.cx = 146;
    t.cy = 95;
    t.style = WS_POPUP | WS_CAPTION;
    // BS_AUTOCHECKBOX boxes toggle themselves, so no click handler is needed.
    const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
    t.controls = {
        control(CWeekGenDlg::kPrevWeek, ControlKind::Button, 14, 9, 60, 10, u"前週", check),
        control(CWeekGenDlg::kNextWeek, ControlKind::Button, 14, 25, 60, 10, u"翌週", check),
        control(kLabel, ControlKind::Static, 7, 44, 132, 24,
                u"生成したい週間印刷範囲の前週や翌週もその範囲に含めたい場合にチェックします。", SS_LEFT),
        control(IDOK, ControlKind::Button, 35, 74, 50, 14, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 89, 74, 50, 14, u"キャンセル", WS_TABSTOP),
    };
    return t;
}

void add_choices(HWND box, std::initializer_list<const char16_t*> texts)
{
    for (const char16_t* text : texts)
        SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

}  // namespace range_gen

CMonthGenDlg::CMonthGenDlg() : Dialog(range_gen::month_template()) {}

BOOL CMonthGenDlg::OnInitDialog()
{
    // The entries must exist before CB_SETCURSEL can select one. Their order is the meaning of the
    // values: months_before = 2 selects the third entry, "前15日".
    range_gen::add_choices(GetDlgItem(kBefore), {u"なし", u"前月", u"前15日"});
    range_gen::add_choices(GetDlgItem(kAfter), {u"なし", u"翌月", u"翌15日"});
    SendDlgItemMessage(kBefore, CB_SETCURSEL, static_cast<WPARAM>(months_before));
    SendDlgItemMessage(kAfter, CB_SETCURSEL, static_cast<WPARAM>(months_after));
    return TRUE;
}

void CMonthGenDlg::OnOK()
{
    // The index is stored unchanged; with nothing selected it is CB_ERR, -1.
    months_before = static_cast<SHORT>(SendDlgItemMessage(kBefore, CB_GETCURSEL));
    months_after = static_cast<SHORT>(SendDlgItemMessage(kAfter, CB_GETCURSEL));
    Dialog::OnOK();
}

CWeekGenDlg::CWeekGenDlg() : Dialog(range_gen::week_template()) {}

BOOL CWeekGenDlg::OnInitDialog()
{
    // Any nonzero value shows as checked, but OnOK writes back only 0 or 1.
    CheckDlgButton(kPrevWeek, prev_week ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kNextWeek, next_week ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CWeekGenDlg::OnOK()
{
    prev_week = IsDlgButtonChecked(kPrevWeek) == BST_CHECKED ? 1 : 0;
    next_week = IsDlgButtonChecked(kNextWeek) == BST_CHECKED ? 1 : 0;
    Dialog::OnOK();
}

}  // namespace schedra
