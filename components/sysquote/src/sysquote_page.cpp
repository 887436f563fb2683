/*
 * Shows the entries of a system strings table in a list view and carries the user's changes back.
 * OnInitDialog picks the table and an optional host out of the page's objects, and fill_list makes
 * one row per entry with the entry's raw pointer in the row's lParam, from which later steps find
 * the entry again. Adding, deleting and editing change the table right away and then mark the page
 * dirty. Rows own no reference, so a pointer in a row is good only while the table keeps that
 * entry, and the list has to follow each change to the table.
 */
#include "sysquote_page.h"

#include <platform/com/enum.h>
#include <platform/com/memory.h>
#include <platform/com/variant.h>
#include <platform/ui/service.h>

#include <algorithm>
#include <string>

#include "ext_item_dialog.h"
#include "host_values.h"
#include "item_record.h"
#include "sysquote_item.h"
#include "sysquote_strings.h"

namespace sysquote {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;

// Positions are dialog units. The three buttons are 30 wide and 2 apart, and the last ends at 251
// + 30 = 281, the same right edge as the list at 3 + 278.
platform::ui::DialogTemplate page_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.style = WS_CHILD;
    t.controls = {
        control(CQSysquoteProp::kList, ControlKind::ListView, 3, 22, 278, 159, {},
                LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP, WS_EX_CLIENTEDGE),
        control(CQSysquoteProp::kAdd, ControlKind::Button, 187, 5, 30, 14, std::u16string(strings::kAdd), WS_TABSTOP),
        control(CQSysquoteProp::kDelete, ControlKind::Button, 219, 5, 30, 14, std::u16string(strings::kDelete),
                WS_TABSTOP),
        control(CQSysquoteProp::kEdit, ControlKind::Button, 251, 5, 30, 14, std::u16string(strings::kEdit), WS_TABSTOP),
        control(-1, ControlKind::Static, 3, 3, 182, 17, std::u16string(strings::kPageHint)),
    };
    return t;
}

struct Column {
    std::u16string_view header;
    int width;
    int format;
};
// The order here fixes the subitem numbers that fill_list writes to: 0 check box, 1 ID, 2 name, 3
// format, 4 data.
constexpr Column kColumns[] = {
    {strings::kColumnCheck, 20, LVCFMT_CENTER}, {strings::kColumnId, 40, LVCFMT_RIGHT},
    {strings::kColumnName, 80, LVCFMT_LEFT},    {strings::kColumnFormat, 150, LVCFMT_LEFT},
    {strings::kColumnData, 150, LVCFMT_LEFT},
};

// Taking the getter as a member pointer lets one helper serve name, format and data; Bstr frees
// the string the getter allocated.
std::u16string page_text_of(ISysquoteItem* item, HRESULT (ISysquoteItem::*get)(BSTR*))
{
    platform::Bstr text;
    (item->*get)(text.put());
    return text.str();
}

// The text is taken by value because LVITEMW wants a writable pointer. It only has to live until
// SendMessage returns.
void set_cell(HWND list, int row, int column, std::u16string text)
{
    LVITEMW cell{};
    cell.iSubItem = column;
    cell.pszText = text.data();
    SendMessage(list, LVM_SETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
}

}  // namespace

CQSysquoteProp::CQSysquoteProp()
    : PropertyPageImpl(page_template(), std::u16string(strings::kPageTitle), std::u16string(strings::kPageDocString))
{}

BOOL CQSysquoteProp::OnInitDialog()
{
    HWND lv = list();
    // A zero mask in wParam makes the list view apply the whole style word given in lParam.
    SendMessage(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
    int index = 0;
    for (const Column& c : kColumns) {
        std::u16string header(c.header);
        LVCOLUMNW column{LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM, c.format, c.width, header.data(), 0, index};
        SendMessage(lv, LVM_INSERTCOLUMN, static_cast<WPARAM>(index++), reinterpret_cast<LPARAM>(&column));
    }
    // Pointers from an earlier activation are dropped first, since the page may now have been
    // given other objects.
    table_.reset();
    host_.reset();
    // One object may answer both interfaces. The walk ends at the first host, so the table has to
    // be that same object or come before it, as in {table, host}.
    for (const auto& object : objects()) {
        if (!object) continue;
        if (auto table = object.query<IQSysquote>()) table_ = table;
        if (auto host = object.query<IQSysObj>()) {
            host_ = host;
            break;
        }
    }
    fill_list();
    update_buttons();
    // Building the list can raise change notifications, and a freshly opened page must not count
    // as edited.
    if (IsDirty()) SetDirty(false);
    return TRUE;
}

void CQSysquoteProp::OnDestroy()
{
    // The references go before the base class tears the page down.
    table_.reset();
    host_.reset();
    PropertyPageImpl::OnDestroy();
}

// Rebuilds the rows from the table's current contents, which also drops the selection; callers
// that need one select the row again afterwards. Without a table or an enumerator the list is left
// alone.
void CQSysquoteProp::fill_list()
{
    if (!table_) return;
    auto entries = table_.query<IEnumVARIANT>();
    if (!entries) return;
    HWND lv = list();
    // Inserting rows and setting their check boxes sends LVN_ITEMCHANGED just as a click does. The
    // flag keeps OnNotify from marking the page dirty for it.
    filling_ = true;
    SendMessage(lv, LVM_DELETEALLITEMS, 0, 0);
    // The enumerator is an interface of the table itself, so its position may be left over from an
    // earlier walk.
    entries->Reset();
    int row = 0;
    for (;;) {
        VARIANT v;
        VariantInit(&v);
        ULONG fetched = 0;
        // The enumerator hands out the table's own pointers without a reference.
        if (entries->Next(1, &v, &fetched) != S_OK || fetched != 1) break;
        // The variant is not cleared at the end of the loop, because that would release a
        // reference this code never received.
        IUnknown* object = v.punkVal;
        platform::ComPtr<ISysquoteItem> item;
        // An object that is not an entry is skipped before the row number advances, so the rows
        // stay without gaps.
        if (!object || FAILED(object->QueryInterface(item.put())) || !item) continue;

        std::u16string empty;
        LVITEMW it{};
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.iItem = row;
        it.pszText = empty.data();
        // The pointer is kept exactly as the enumerator gave it, since delete_entry passes it back
        // to Remove.
        it.lParam = reinterpret_cast<LPARAM>(object);
        SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));

        SHORT id = 0, sys_id = 0;
        LONG visible = 0;
        item->get_ID(&id);
        item->get_SysID(&sys_id);
        item->get_Visible(&visible);
        // The mark only rises, so refilling after a deletion does not lower it. With IDs 1 to 18
        // in the table the next new entry gets 19.
        highest_id_ = std::max(highest_id_, id);
        std::u16string number;
        // Decimal digits are ASCII, so widening each char gives the right UTF-16 unit.
        for (const char c : std::to_string(id))
            number += static_cast<char16_t>(c);
        set_cell(lv, row, 1, number);
        set_cell(lv, row, 2, page_text_of(item.get(), &ISysquoteItem::get_Name));
        set_cell(lv, row, 3, page_text_of(item.get(), &ISysquoteItem::get_Format));
        // A value from the host takes the place of the stored data in this cell only; the entry
        // itself is not changed.
        const auto supplied = host_supplied_value(host_.get(), sys_id, nullptr);
        set_cell(lv, row, 4, supplied ? *supplied : page_text_of(item.get(), &ISysquoteItem::get_Data));

        LVITEMW check{};
        check.stateMask = LVIS_STATEIMAGEMASK;
        // With check boxes on, state image 1 is the empty box and 2 the ticked one.
        check.state = INDEXTOSTATEIMAGEMASK(visible ? 2 : 1);
        SendMessage(lv, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&check));
        ++row;
    }
    filling_ = false;
}

int CQSysquoteProp::selected_row() const
{
    // Starting at -1 includes row 0 in the search. The result is -1 when nothing is selected.
    return static_cast<int>(SendMessage(list(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// A negative row, a failed lookup or an empty lParam yields a null pointer, so callers can pass
// selected_row() straight in. The result holds its own reference and outlives the row.
platform::ComPtr<ISysquoteItem> CQSysquoteProp::entry_of(int row) const
{
    LVITEMW it{};
    it.mask = LVIF_PARAM;
    it.iItem = row;
    platform::ComPtr<ISysquoteItem> item;
    if (row < 0 || !SendMessage(list(), LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)) || !it.lParam) return item;
    reinterpret_cast<IUnknown*>(it.lParam)->QueryInterface(item.put());
    return item;
}

bool CQSysquoteProp::row_checked(int row) const
{
    const auto state = SendMessage(list(), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK);
    // The state image number sits in bits 12 to 15: a ticked row has 0x2000, which shifts down to
    // 2, and an empty box has 0x1000, which gives 1.
    return ((static_cast<UINT>(state) & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

void CQSysquoteProp::select_row(int row)
{
    LVITEMW sel{};
    sel.state = sel.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessage(list(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sel));
    SendMessage(list(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void CQSysquoteProp::update_buttons()
{
    const int row = selected_row();
    SHORT sys_id = 0;
    const auto item = entry_of(row);
    // A SysID of zero or more marks a reserved word: 3 is reserved, -8 may be deleted. No entry,
    // or one whose SysID cannot be read, also counts as reserved, which keeps Delete disabled.
    const bool reserved = !item || FAILED(item->get_SysID(&sys_id)) || sys_id >= 0;
    EnableDlgItem(kDelete, row >= 0 && !reserved);
    EnableDlgItem(kEdit, row >= 0);
}

void CQSysquoteProp::changed()
{
    SetDirty(true);
}

bool CQSysquoteProp::OnCommand(WORD id, WORD code, HWND control)
{
    if (code == BN_CLICKED) {
        switch (id) {
        case kAdd:
            add_entry();
            return true;
        case kDelete:
            delete_entry();
            return true;
        case kEdit:
            edit_entry();
            return true;
        default:
            break;
        }
    }
    return PropertyPageImpl::OnCommand(id, code, control);
}

bool CQSysquoteProp::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (id != kList || !nm) return PropertyPageImpl::OnNotify(id, nm, result);
    if (nm->code == NM_DBLCLK) {
        edit_entry();
        return true;
    }
    if (nm->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(nm);
        // Moving the selection also arrives as a state change, but without state image bits, so
        // only a check box change makes the page dirty.
        if (!filling_ && (change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_STATEIMAGEMASK)) changed();
        update_buttons();
        return true;
    }
    return PropertyPageImpl::OnNotify(id, nm, result);
}

void CQSysquoteProp::add_entry()
{
    // Taken before the table grows, the count is the index of the row to come: 18 rows fill 0 to
    // 17, and the new entry lands in row 18.
    const int rows = static_cast<int>(SendMessage(list(), LVM_GETITEMCOUNT, 0, 0));
    platform::ComPtr<ISysquoteItem> item;
    // The number is used up whether or not the entry is kept.
    const SHORT id = ++highest_id_;
    if (SUCCEEDED(CSysquoteItem::create_instance(nullptr, IID_ISysquoteItem, item.put_void()))) {
        // These defaults are set before the dialog opens, so it starts from a complete entry and
        // pressing OK at once is enough to add one.
        const platform::Bstr name(strings::kNewItemName), format(u"%s"), data(strings::kNewItemData);
        item->put_Name(name.get());
        item->put_ID(id);
        item->put_Format(format.get());
        item->put_SysID(kExtensionSysId);
        item->put_Visible(1);
        item->put_Data(data.get());
        CQExtItemDlg dialog(item.get(), host_.get());
        if (dialog.DoModal(hwnd()) == IDOK && table_) {
            // Add is given the object's IUnknown with a reference of its own, separate from the
            // one item drops at the end of the block.
            IUnknown* handed = nullptr;
            item->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&handed));
            // The table takes over that reference.
            if (FAILED(table_->Add(handed)) && handed) handed->Release();
            fill_list();
            select_row(rows);
        }
    }
    update_buttons();
    // This runs after Cancel as well, because the number has been consumed either way.
    changed();
}

void CQSysquoteProp::delete_entry()
{
    const int row = selected_row();
    if (row < 0) return;
    const auto item = entry_of(row);
    SHORT sys_id = 0;
    // The button is disabled for reserved words, but a WM_COMMAND can still arrive without it, so
    // the rule is checked again here.
    if (!item || FAILED(item->get_SysID(&sys_id)) || sys_id >= 0) {
        AfxMessageBox(strings::kReservedNotDeletable, MB_OK);
        return;
    }
    LVITEMW it{};
    it.mask = LVIF_PARAM;
    it.iItem = row;
    SendMessage(list(), LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
    auto* object = reinterpret_cast<IUnknown*>(it.lParam);
    // A successful Remove alone is not taken as proof that the entry was in the table. Only a
    // lower count shows that the table gave up its reference, and releasing without that would
    // drop one too many. The item pointer keeps the entry alive meanwhile.
    SHORT before = 0, after = 0;
    if (table_ && object && SUCCEEDED(table_->get_Count(&before)) && SUCCEEDED(table_->Remove(object)) &&
        SUCCEEDED(table_->get_Count(&after)) && after < before)
        object->Release();  // the reference the table handed back
    SendMessage(list(), LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
    update_buttons();
    changed();
}

void CQSysquoteProp::edit_entry()
{
    const int row = selected_row();
    if (row < 0) return;
    const auto item = entry_of(row);
    if (!item) return;
    // The box may differ from the stored value until Apply, so it is written first and the dialog
    // starts from what the row shows.
    item->put_Visible(row_checked(row) ? 1 : 0);
    CQExtItemDlg dialog(item.get(), host_.get());
    if (dialog.DoModal(hwnd()) != IDOK) return;
    // The edit may have changed several cells, so the rows are rebuilt, and the selection lost by
    // that is set again.
    fill_list();
    select_row(row);
    changed();
}

HRESULT CQSysquoteProp::OnApply()
{
    if (table_) {
        const int rows = static_cast<int>(SendMessage(list(), LVM_GETITEMCOUNT, 0, 0));
        // Each row's box is written whether or not it changed. Rows whose entry cannot be resolved
        // are passed over.
        for (int row = 0; row < rows; ++row)
            if (const auto item = entry_of(row)) item->put_Visible(row_checked(row) ? 1 : 0);
    }
    return S_OK;
}

}  // namespace sysquote
