/*
 * Shows the rows of an IQCalSet in a report list view and edits them through the row dialog.
 * Control events arrive through on_command and on_notify, which pass them to the row edits. An
 * edit changes the set first, then has fill() rebuild the whole list from it and select() restore
 * a selection, so the set is the only store and a list index doubles as a set row index. While the
 * code itself changes the list, filling_ keeps the resulting notifications from counting as user
 * changes.
 */
#include "cal_row_list.h"

#include <common/date_format.h>
#include <platform/com/memory.h>
#include <platform/ui/service.h>

#include <string>

#include "cal_row_text.h"
#include "cal_rows.h"
#include "cal_set_item_dlg.h"
#include "dialog_controls.h"
#include "presetta_strings.h"

namespace presetta {

namespace {

constexpr int kColumnWidths[] = {30, 30, 50, 80, 100};

// Reads one text property of a row through a pointer to the getter. The HRESULT is dropped, so a
// getter that fails without storing anything shows as an empty cell.
std::u16string row_text_of(IQCalSet* set, SHORT row, HRESULT (IQCalSet::*get)(SHORT, BSTR*))
{
    platform::Bstr text;
    (set->*get)(row, text.put());
    return text.str();
}

// The text is taken by value because LVITEMW wants a writable pointer. SendMessage returns only
// after the control has copied the text, so the local buffer lives long enough.
void set_cell(HWND list, int row, int column, std::u16string text)
{
    LVITEMW cell{};
    cell.iSubItem = column;
    cell.pszText = text.data();
    SendMessage(list, LVM_SETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
}

// The row dialog as a new row starts it.
RowFields new_row_fields(SHORT number)
{
    RowFields f;
    f.number = number;
    f.kind = 1;
    // The same pattern as the first preset of kind 1 in row_presets; a change of either has to
    // keep the two in step.
    f.pattern = u"%ggge年";
    f.sample_date = sample_clock();
    f.base_date = {f.sample_date, true};
    return f;
}

}  // namespace

void CalRowList::add_controls(std::vector<platform::ui::ControlSpec>& controls, int x, int y)
{
    using platform::ui::control;
    using platform::ui::ControlKind;
    // Makes an owned string of each label, since the string constants are views.
    auto text = [](std::u16string_view s) { return std::u16string(s); };
    const DWORD kinds = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    controls.insert(controls.end(),
                    {
                        control(kAdd, ControlKind::Button, x + 134, y, 36, 14, text(strings::kAdd), WS_TABSTOP),
                        control(kDelete, ControlKind::Button, x + 172, y, 36, 14, text(strings::kDelete), WS_TABSTOP),
                        control(kEdit, ControlKind::Button, x + 210, y, 36, 14, text(strings::kEdit), WS_TABSTOP),
                        control(kList, ControlKind::ListView, x, y + 17, 250, 96, {},
                                LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP, WS_EX_CLIENTEDGE),
                        control(kUp, ControlKind::Button, x + 254, y + 30, 20, 20, text(strings::kUp), WS_TABSTOP),
                        control(kDown, ControlKind::Button, x + 254, y + 54, 20, 20, text(strings::kDown), WS_TABSTOP),
                        control(-1, ControlKind::Static, x, y + 120, 50, 8, text(strings::kDateLine1Label)),
                        control(kDateLine1, ControlKind::ComboBox, x + 53, y + 118, 62, 120, {}, kinds),
                        control(-1, ControlKind::Static, x, y + 137, 50, 8, text(strings::kDateLine2Label)),
                        control(kDateLine2, ControlKind::ComboBox, x + 53, y + 135, 62, 120, {}, kinds),
                    });
}

// Gives 0 when no set is attached. The loops and range checks below rely on that to stay off a
// null set_.
SHORT CalRowList::count() const
{
    SHORT n = 0;
    if (set_) set_->get_Count(&n);
    return n;
}

void CalRowList::build_columns() const
{
    HWND lv = page_.GetDlgItem(kList);
    // With a mask of 0 the message replaces all extended styles, not just the two named here.
    SendMessage(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // The bound has to match both kColumnWidths and strings::kRowColumns.
    for (int i = 0; i < 5; ++i) {
        std::u16string header(strings::kRowColumns[static_cast<std::size_t>(i)]);
        LVCOLUMNW column{
            LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM, LVCFMT_LEFT, kColumnWidths[i], header.data(), 0, i};
        SendMessage(lv, LVM_INSERTCOLUMN, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
}

void CalRowList::fill()
{
    HWND lv = page_.GetDlgItem(kList);
    // Deleting and inserting items can send LVN_ITEMCHANGED back into on_notify before SendMessage
    // returns; the flag makes those calls answer false.
    filling_ = true;
    SendMessage(lv, LVM_DELETEALLITEMS, 0, 0);
    // Taken once, so all samples of one refill show the same moment.
    const DATE now = sample_clock();
    const SHORT rows = count();
    for (SHORT row = 0; row < rows; ++row) {
        std::u16string number;
        for (const char c : std::to_string(row + 1))
            number += static_cast<char16_t>(c);
        LVITEMW it{};
        it.mask = LVIF_TEXT;
        // Rows go in by ascending index, which keeps list item n on set row n. Column 0 shows the
        // number counted from 1, so row 0 reads "1".
        it.iItem = row;
        it.pszText = number.data();
        SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
        SHORT kind = -1;
        LONG line = 0;
        set_->get_ID(row, &kind);
        set_->get_IsLine(row, &line);
        const std::u16string pattern = row_text_of(set_.get(), row, &IQCalSet::get_Format);
        set_cell(lv, row, 1, std::u16string(line ? strings::kLineMark : strings::kNoLineMark));
        set_cell(lv, row, 2, row_text_of(set_.get(), row, &IQCalSet::get_Name));
        set_cell(lv, row, 3, pattern);
        set_cell(lv, row, 4,
                 samples_ == Samples::count_by_kind ? set_row_sample(kind, pattern, now)
                                                    : common::FormatDate(now, pattern));
    }
    filling_ = false;
    SHORT line1 = -1, line2 = -1;
    if (set_) {
        set_->get_DateLine1(&line1);
        set_->get_DateLine2(&line2);
    }
    controls::fill_list(page_, kDateLine1, strings::kRowKindNames, line1);
    controls::fill_list(page_, kDateLine2, strings::kRowKindNames, line2);
    update_buttons();
}

// The search starts before the first item and gives -1 when nothing is selected. The list is
// single-selection, so the first hit is the only one.
int CalRowList::selected() const
{
    return static_cast<int>(
        SendMessage(page_.GetDlgItem(kList), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void CalRowList::select(int row)
{
    HWND lv = page_.GetDlgItem(kList);
    LVITEMW sel{};
    sel.state = sel.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // The state change notifies on_notify synchronously. It is muted here so that a selection made
    // by code is not reported as the user's, which is why update_buttons() is called directly
    // below.
    filling_ = true;
    SendMessage(lv, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sel));
    filling_ = false;
    SendMessage(lv, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    update_buttons();
}

// Edit depends on the selection and Delete on the row count alone; delete_row() checks the
// selection itself.
void CalRowList::update_buttons() const
{
    page_.EnableDlgItem(kEdit, selected() >= 0);
    // A set keeps at least one row.
    page_.EnableDlgItem(kDelete, count() > 1);
}

std::optional<bool> CalRowList::on_command(WORD id, WORD code)
{
    if (code == BN_CLICKED) {
        switch (id) {
        case kAdd:
            return add_row();
        case kEdit:
            return edit_row();
        case kDelete:
            return delete_row();
        case kUp:
            return move_row(-1);
        case kDown:
            return move_row(1);
        default:
            return std::nullopt;
        }
    }
    if ((id == kDateLine1 || id == kDateLine2) && code == CBN_SELCHANGE) {
        const int kind = controls::selection(page_, id);
        // A missing set or an empty selection still answers false rather than nullopt: the control
        // is ours, but nothing changed.
        if (!set_ || kind < 0) return false;
        const SHORT k = static_cast<SHORT>(kind);
        return SUCCEEDED(id == kDateLine1 ? set_->put_DateLine1(k) : set_->put_DateLine2(k));
    }
    return std::nullopt;
}

std::optional<bool> CalRowList::on_notify(int id, const NMHDR* nm)
{
    if (id != kList || !nm) return std::nullopt;
    if (nm->code == NM_DBLCLK) return edit_row();
    if (nm->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(nm);
        // Only a flip of the selected bit counts. If just the focus moves, old and new state
        // differ in LVIS_FOCUSED alone, the masked XOR is 0 and the answer is false.
        if (filling_ || !(change->uChanged & LVIF_STATE) ||
            ((change->uNewState ^ change->uOldState) & LVIS_SELECTED) == 0)
            return false;
        update_buttons();
        return true;
    }
    return std::nullopt;
}

bool CalRowList::add_row()
{
    if (!set_) return false;
    const SHORT rows = count();
    // The dialog shows numbers counted from 1: with three rows present, the new one is number 4.
    CQCalSetItemDlg dialog(new_row_fields(static_cast<SHORT>(rows + 1)));
    if (dialog.DoModal(page_.hwnd()) != IDOK) return false;
    const RowFields& f = dialog.fields;
    const platform::Bstr pattern(f.pattern);
    if (FAILED(set_->Add(f.kind, pattern.get(), f.line))) return false;
    // The new row is taken to be the last one, so its index is read from the count after Add. Base
    // mode and base date are not arguments of Add and have to be set on that index afterwards.
    const SHORT added = static_cast<SHORT>(count() - 1);
    set_->put_BaseMode(added, f.base_mode);
    if (f.base_mode == kBaseOwnDate) set_->put_BaseDate(added, f.base_date.value);
    fill();
    select(added);
    return true;
}

bool CalRowList::edit_row()
{
    if (!set_) return false;
    const int row = selected();
    if (row < 0) {
        // Without a row the dialog still opens, as for a new row, and its result is dropped.
        CQCalSetItemDlg dialog(new_row_fields(static_cast<SHORT>(count() + 1)));
        dialog.DoModal(page_.hwnd());
        return false;
    }
    const SHORT r = static_cast<SHORT>(row);
    RowFields f;
    f.number = static_cast<SHORT>(row + 1);
    set_->get_ID(r, &f.kind);
    f.pattern = row_text_of(set_.get(), r, &IQCalSet::get_Format);
    set_->get_IsLine(r, &f.line);
    set_->get_BaseMode(r, &f.base_mode);
    // The date is marked valid only if the row uses its own date and the set delivered one.
    if (f.base_mode == kBaseOwnDate && SUCCEEDED(set_->get_BaseDate(r, &f.base_date.value))) f.base_date.valid = true;
    f.sample_date = sample_clock();
    // f is moved into the dialog, so the results below must be read from dialog.fields.
    CQCalSetItemDlg dialog(std::move(f));
    if (dialog.DoModal(page_.hwnd()) != IDOK) return false;
    const RowFields& got = dialog.fields;
    const platform::Bstr pattern(got.pattern);
    set_->put_ID(r, got.kind);
    set_->put_Format(r, pattern.get());
    set_->put_IsLine(r, got.line);
    set_->put_BaseMode(r, got.base_mode);
    if (got.base_mode == kBaseOwnDate) set_->put_BaseDate(r, got.base_date.value);
    fill();
    select(row);
    return true;
}

bool CalRowList::delete_row()
{
    const int row = selected();
    // The count test also covers a missing set, so it has to come before the call through set_.
    if (row < 0 || count() <= 1 || FAILED(set_->Remove(static_cast<SHORT>(row)))) return false;
    fill();
    // The row that moved up into the gap gets selected. After deleting the last row, index row no
    // longer exists and nothing is selected.
    if (row < count()) select(row);
    return true;
}

// delta is -1 for up and 1 for down. Moving the first row up gives to = -1 and is refused, as is
// moving the last row down.
bool CalRowList::move_row(int delta)
{
    const int row = selected();
    const int to = row + delta;
    if (row < 0 || count() < 2 || to < 0 || to >= count()) return false;
    // Compared with S_OK rather than tested by SUCCEEDED, so S_FALSE also counts as not moved.
    if (set_->MoveCalSetItem(static_cast<SHORT>(row), static_cast<SHORT>(to)) != S_OK) return false;
    fill();
    select(to);
    return true;
}

}  // namespace presetta
