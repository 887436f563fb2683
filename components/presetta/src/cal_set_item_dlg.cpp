/*
 * Runs the row dialog by keeping `fields` and the controls in step. OnInitDialog fills the
 * controls from `fields`; OnCommand then writes each handled change into `fields` and calls
 * refresh, which decides what is visible, whether OK is enabled and what the sample shows.
 * previous_ holds the pattern from before the latest change, so that refresh can bring it back
 * when a counting kind cannot use the new one. OnOK reads the controls a last time. Since `fields`
 * changes while the dialog is open, its contents mean something to the caller only after OK.
 */
#include "cal_set_item_dlg.h"

#include <common/date_format.h>

#include "cal_row_text.h"
#include "dialog_controls.h"
#include "presetta_strings.h"

namespace presetta {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;
using D = CQCalSetItemDlg;

// Labels that are never addressed share the id -1; the base label has its own because refresh
// shows and hides it.
platform::ui::DialogTemplate item_template()
{
    platform::ui::DialogTemplate t;
    t.caption = std::u16string(strings::kRowDialogCaption);
    t.cx = 230;
    t.cy = 118;
    // The kind and base mode boxes allow only a choice from the list, while the pattern box uses
    // CBS_DROPDOWN so that text can also be typed. The heights of 120 and 80 include the dropped
    // list, not just the closed box.
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    auto text = [](std::u16string_view s) { return std::u16string(s); };
    t.controls = {
        control(-1, ControlKind::Static, 7, 9, 40, 8, text(strings::kRowNumberLabel)),
        control(D::kNumber, ControlKind::Edit, 52, 7, 30, 12, {}, ES_READONLY | ES_RIGHT),
        control(D::kLine, ControlKind::Button, 90, 8, 50, 10, text(strings::kRowLineCheck),
                BS_AUTOCHECKBOX | WS_TABSTOP),
        control(-1, ControlKind::Static, 7, 26, 40, 8, text(strings::kRowKindLabel)),
        control(D::kKind, ControlKind::ComboBox, 52, 24, 100, 120, {}, list),
        control(-1, ControlKind::Static, 7, 43, 40, 8, text(strings::kRowPatternLabel)),
        control(D::kPattern, ControlKind::ComboBox, 52, 41, 100, 120, {}, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP),
        control(-1, ControlKind::Static, 7, 60, 40, 8, text(strings::kRowSampleLabel)),
        control(D::kSample, ControlKind::Edit, 52, 58, 100, 12, {}, ES_READONLY | ES_AUTOHSCROLL),
        control(D::kBaseLabel, ControlKind::Static, 7, 80, 40, 8, text(strings::kBaseModeLabel)),
        control(D::kBaseMode, ControlKind::ComboBox, 52, 78, 80, 80, {}, list),
        control(D::kBaseDate, ControlKind::DateTimePicker, 136, 78, 70, 12, {}, DTS_SHORTDATEFORMAT | WS_TABSTOP),
        control(IDOK, ControlKind::Button, 166, 7, 56, 14, text(strings::kOk), BS_DEFPUSHBUTTON | WS_TABSTOP),
        control(IDCANCEL, ControlKind::Button, 166, 24, 56, 14, text(strings::kCancel), WS_TABSTOP),
    };
    // The line flag is carried through the dialog but not offered.
    for (auto& c : t.controls)
        if (c.id == D::kLine) c.hidden = true;
    return t;
}

}  // namespace

CQCalSetItemDlg::CQCalSetItemDlg(RowFields row) : Dialog(item_template()), fields(std::move(row)) {}

// The kind must be in `fields` before the presets are filled, and the pattern is shown after them
// because filling clears the box. refresh comes last, once the controls it reads and switches are
// set.
BOOL CQCalSetItemDlg::OnInitDialog()
{
    SetDlgItemInt(kNumber, fields.number);
    controls::fill_list(*this, kKind, strings::kRowKindNames, fields.kind);
    CheckDlgButton(kLine, fields.line ? BST_CHECKED : BST_UNCHECKED);
    SendDlgItemMessage(kPattern, CB_LIMITTEXT, kPatternLimit);
    // The box may take the focus before it reports it: it starts with the input method off too.
    controls::close_input_method(GetDlgItem(kPattern));
    fill_presets();
    show_pattern();
    controls::fill_list(*this, kBaseMode, strings::kBaseModeNames, fields.base_mode);
    if (fields.base_mode == kBaseOwnDate && fields.base_date.valid)
        controls::set_picker_date(*this, kBaseDate, fields.base_date.value);
    refresh();
    return TRUE;
}

// CB_RESETCONTENT empties the edit part as well as the list, so callers must show a pattern again
// afterwards.
void CQCalSetItemDlg::fill_presets()
{
    SendDlgItemMessage(kPattern, CB_RESETCONTENT);
    for (const auto preset : row_presets(fields.kind)) {
        // A string_view need not end in a null, which CB_ADDSTRING relies on. The box keeps its
        // own copy, so this one may go at the end of the pass.
        const std::u16string item(preset);
        SendDlgItemMessage(kPattern, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
}

void CQCalSetItemDlg::show_pattern()
{
    SetDlgItemText(kPattern, fields.pattern);
}

void CQCalSetItemDlg::refresh()
{
    EnableDlgItem(IDOK, fields.kind != -1 && !fields.pattern.empty());
    const bool counting = is_counting_kind(fields.kind);
    // The picker needs both conditions: kind 6 with base mode 3 shows it, kind 0 with base mode 3
    // does not. The mode stays in `fields` while hidden and applies again when a counting kind is
    // chosen.
    const bool own_date = counting && fields.base_mode == kBaseOwnDate;
    ShowDlgItem(kBaseLabel, counting);
    ShowDlgItem(kBaseMode, counting);
    ShowDlgItem(kBaseDate, own_date);
    EnableDlgItem(kBaseDate, own_date);
    // Kind -1, none chosen, ends here, before the pattern is used for a date or a count.
    if (!is_row_kind(fields.kind)) {
        SetDlgItemText(kSample, strings::kUnknownKindSample);
        return;
    }
    if (!counting) {
        SetDlgItemText(kSample, common::FormatDate(fields.sample_date, fields.pattern));
        return;
    }
    if (own_date)
        if (const auto date = controls::picker_date(*this, kBaseDate)) fields.base_date = {*date, true};
    if (const auto sample = format_count(fields.pattern, fields.sample_count)) {
        SetDlgItemText(kSample, *sample);
        return;
    }
    // A pattern the counting rows cannot take: the one before it comes back, and the sample
    // keeps showing what it showed for that one.
    if (previous_) {
        fields.pattern = *previous_;
        show_pattern();
        // The button was set above from the refused pattern, so its state is worked out again for
        // the restored one.
        EnableDlgItem(IDOK, fields.kind != -1 && !fields.pattern.empty());
    }
}

// The list position is the kind number, so kRowKindNames must keep the order of the kinds. With
// nothing selected, the kind in `fields` stays.
void CQCalSetItemDlg::read_kind()
{
    const int chosen = controls::selection(*this, kKind);
    if (chosen >= 0) fields.kind = static_cast<SHORT>(chosen);
}

void CQCalSetItemDlg::change_pattern(std::u16string pattern)
{
    read_kind();
    // Saved before the new text overwrites it; refresh may need it straight away.
    previous_ = fields.pattern;
    fields.pattern = std::move(pattern);
    refresh();
}

bool CQCalSetItemDlg::OnCommand(WORD id, WORD code, HWND control)
{
    if (id == kKind && code == CBN_SELCHANGE) {
        const int chosen = controls::selection(*this, kKind);
        if (chosen < 0) return true;
        fields.kind = static_cast<SHORT>(chosen);
        // A new kind brings its own presets, and the first of them replaces the current pattern.
        previous_ = fields.pattern;
        fill_presets();
        // Selecting by message sends no CBN_SELCHANGE, so the pattern is fetched and applied by
        // the lines that follow.
        SendDlgItemMessage(kPattern, CB_SETCURSEL, 0);
        fields.pattern = platform::ui::combo_box_text(GetDlgItem(kPattern), 0);
        show_pattern();
        refresh();
        return true;
    }
    if (id == kPattern && code == CBN_SELCHANGE) {
        const int chosen = controls::selection(*this, kPattern);
        // The text is read from the list by position, because the edit part does not yet hold the
        // new choice when CBN_SELCHANGE arrives.
        if (chosen >= 0) change_pattern(platform::ui::combo_box_text(GetDlgItem(kPattern), chosen));
        return true;
    }
    if (id == kPattern && code == CBN_EDITUPDATE) {
        // CB_LIMITTEXT restricts typing only, so the length is cut here as well.
        change_pattern(GetDlgItemText(kPattern).substr(0, kPatternLimit));
        return true;
    }
    if (id == kPattern && code == CBN_SETFOCUS) {
        controls::close_input_method(control);
        return true;
    }
    if (id == kBaseMode && code == CBN_SELCHANGE) {
        const int chosen = controls::selection(*this, kBaseMode);
        if (chosen < 0) return true;
        // As with the kinds, the list position is the mode number, and position 3 is the row's own
        // date.
        fields.base_mode = static_cast<SHORT>(chosen);
        // The picker starts from the row's own date, or from now when it has none.
        if (fields.base_mode == kBaseOwnDate) {
            if (!fields.base_date.valid) fields.base_date = {sample_clock(), true};
            controls::set_picker_date(*this, kBaseDate, fields.base_date.value);
        }
        refresh();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CQCalSetItemDlg::OnOK()
{
    read_kind();
    fields.pattern = GetDlgItemText(kPattern).substr(0, kPatternLimit);
    fields.line = IsDlgButtonChecked(kLine) == BST_CHECKED ? 1 : 0;
    // The same condition that disables OK in refresh, tested on the values just read: a row
    // without a kind or pattern ends as a cancel, so the caller never gets IDOK with one.
    if (fields.kind == -1 || fields.pattern.empty()) {
        EndDialog(IDCANCEL);
        return;
    }
    // The picker is read only in own-date mode, and when it yields no date the one in `fields`
    // stays.
    if (fields.base_mode == kBaseOwnDate)
        if (const auto date = controls::picker_date(*this, kBaseDate)) fields.base_date = {*date, true};
    EndDialog(IDOK);
}

}  // namespace presetta
