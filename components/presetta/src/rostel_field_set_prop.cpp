/*
 * Lets the user add, remove and edit the columns of a field set in an owner-drawn list, working on
 * copies until the page is applied. load_working clones the set's columns into working_ and pairs
 * each clone with its source in origins_; the buttons change only working_, and fill_rows then
 * rebuilds the list from it. OnApply compares the two to find removed and new columns, reports
 * these to the project item or else the document when there is one, and rebuilds the set from
 * fresh clones. List rows hold bare pointers into working_, so each change to that list must be
 * followed by fill_rows before the rows are drawn again.
 */
#include "rostel_field_set_prop.h"

#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/storage/font.h>
#include <platform/text/format.h>

#include <algorithm>
#include <cmath>
#include <penline/iqline2.h>
#include <presetta/irostelfield.h>

#include "presetta_strings.h"
#include "rostel_field.h"

namespace presetta {

namespace {

using platform::ComPtr;
using platform::ui::control;
using platform::ui::ControlKind;
using FieldSetPage = CRostelFieldSetProp;

// Positions and sizes are in dialog units. The list is owner-drawn with a fixed row height, so its
// rows depend on OnMeasureItem and OnDrawItem.
platform::ui::DialogTemplate rostel_field_set_prop_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.style = WS_CHILD;
    auto text = [](std::u16string_view s) { return std::u16string(s); };
    t.controls = {
        control(-1, ControlKind::Static, 3, 3, 183, 17, text(strings::kFieldSetPageHint)),
        control(FieldSetPage::kAdd, ControlKind::Button, 188, 5, 30, 14, text(strings::kAdd), WS_TABSTOP),
        control(FieldSetPage::kRemove, ControlKind::Button, 220, 5, 30, 14, text(strings::kDelete), WS_TABSTOP),
        control(FieldSetPage::kEdit, ControlKind::Button, 252, 5, 30, 14, text(strings::kEdit), WS_TABSTOP),
        control(FieldSetPage::kList, ControlKind::ListView, 3, 23, 279, 159, {},
                LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | WS_TABSTOP, WS_EX_CLIENTEDGE),
    };
    return t;
}

// Starting widths in pixels for the row number, line sample, column width and font.
constexpr int kFieldColumnWidths[4] = {40, 100, 50, 250};

// Null when the entry is no column or its Clone yields nothing; callers skip such an entry.
ComPtr<IUnknown> clone_of(IUnknown* column)
{
    ComPtr<IUnknown> copy;
    if (auto field = ComPtr<IUnknown>(column).query<IRostelField>()) field->Clone(copy.put());
    return copy;
}

void draw_cell_text(HDC dc, std::u16string text, RECT cell, UINT align)
{
    cell.left += 4;
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &cell, align | DT_VCENTER | DT_SINGLELINE);
}

// "ＭＳ Ｐ明朝 24pt"; empty when the column has no font.
std::u16string font_text(IRostelField* field)
{
    ComPtr<IUnknown> unk;
    if (FAILED(field->get_Font(unk.put())) || !unk) return std::u16string(strings::kNoFont);
    auto font = unk.query<IFont>();
    if (!font) return std::u16string(strings::kNoFont);
    platform::Bstr name;
    CY size{};
    font->get_Name(name.put());
    font->get_Size(&size);
    // CY counts in ten-thousandths: 240000 is 24 points. Halves round away from zero, so 10.5
    // points shows as 11.
    const auto points = static_cast<long long>(std::llround(static_cast<double>(size.int64) / 10000.0));
    const std::u16string face = name.str();
    return platform::format_checked(strings::kFontPattern, {std::u16string_view(face), points});
}

}  // namespace

CRostelFieldSetProp::CRostelFieldSetProp()
    : PropertyPageImpl(rostel_field_set_prop_template(), std::u16string(strings::kFieldSetCaption),
                       std::u16string(strings::kFieldSetCaption))
{}

BOOL CRostelFieldSetProp::OnInitDialog()
{
    set_.reset();
    item_.reset();
    document_.reset();
    // Each object may bring the item object and the document; the set ends the search.
    for (const auto& object : objects()) {
        if (!object) continue;
        if (auto item = object.query<IProjItem>()) item_ = item;
        if (auto document = object.query<IPlanwork>()) document_ = document;
        if ((set_ = object.query<IRostelFieldSet>())) break;
    }
    HWND list = GetDlgItem(kList);
    SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (int i = 0; i < 4; ++i) {
        // The header structure takes a writable pointer, so the text is copied into a local string
        // that lives through the call.
        std::u16string header(strings::kFieldSetColumns[static_cast<std::size_t>(i)]);
        LVCOLUMNW column{LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM,
                         LVCFMT_CENTER,
                         kFieldColumnWidths[i],
                         header.data(),
                         0,
                         i};
        SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
    load_working();
    fill_rows();
    update_buttons();
    if (IsDirty()) SetDirty(false);
    return TRUE;
}

void CRostelFieldSetProp::OnDestroy()
{
    working_.clear();
    origins_.clear();
    set_.reset();
    item_.reset();
    document_.reset();
    PropertyPageImpl::OnDestroy();
}

// Each showing reads the set again, so the page follows changes made to it meanwhile. Edits that
// were not applied are replaced by the set's state, and the page starts clean.
HRESULT CRostelFieldSetProp::Show(UINT cmd)
{
    const HRESULT hr = page_show(cmd);
    if (SUCCEEDED(hr) && cmd != SW_HIDE && hwnd()) {
        load_working();
        fill_rows();
        update_buttons();
        if (IsDirty()) SetDirty(false);
    }
    return hr;
}

void CRostelFieldSetProp::load_working()
{
    working_.clear();
    origins_.clear();
    // Tracks the largest column number so that add_column can go one above it; with columns 0, 1,
    // 2 the next new one gets 3.
    highest_ = 0;
    SHORT count = 0;
    if (!set_ || FAILED(set_->get_Count(&count))) return;
    for (SHORT i = 0; i < count; ++i) {
        IUnknown* source = nullptr;  // lent by the set
        if (FAILED(set_->get_Item(i, &source)) || !source) continue;
        auto copy = clone_of(source);
        if (!copy) continue;
        SHORT index = 0;
        if (auto field = copy.query<IRostelField>(); field && SUCCEEDED(field->get_Index(&index)))
            highest_ = std::max(highest_, index);
        working_.push_back(copy);
        // The pair holds its own reference to the lent source, which keeps the object alive for
        // OnApply even after the set lets it go.
        origins_.emplace_back(copy, ComPtr<IUnknown>(source));
    }
}

void CRostelFieldSetProp::fill_rows()
{
    HWND list = GetDlgItem(kList);
    // Clearing the rows also clears the selection, so callers that want to keep it select the row
    // again.
    SendMessage(list, LVM_DELETEALLITEMS, 0, 0);
    for (std::size_t row = 0; row < working_.size(); ++row) {
        LVITEMW it{};
        it.mask = LVIF_PARAM;
        it.iItem = static_cast<int>(row);
        // The row carries the pointer without a reference; working_ keeps the object alive, and
        // draw_row gets it back as itemData.
        it.lParam = reinterpret_cast<LPARAM>(working_[row].get());
        SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    }
}

int CRostelFieldSetProp::selected_row() const
{
    // The search starts before the first row and gives -1 when nothing is selected.
    return static_cast<int>(SendDlgItemMessage(kList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void CRostelFieldSetProp::select_row(int row)
{
    LVITEMW sel{};
    sel.state = sel.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendDlgItemMessage(kList, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sel));
    SendDlgItemMessage(kList, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void CRostelFieldSetProp::update_buttons()
{
    const int row = selected_row();
    // The same conditions as in remove_column: the first row and a last remaining column cannot be
    // removed.
    EnableDlgItem(kRemove, row > 0 && working_.size() > 1);
    EnableDlgItem(kEdit, row >= 0);
}

void CRostelFieldSetProp::add_column()
{
    ComPtr<IRostelField> column;
    if (FAILED(CRostelField::create_instance(nullptr, IID_IRostelField, column.put_void())) || !column) return;
    // A provisional number, unique within the page; Renumber in OnApply replaces it with the
    // column's place.
    column->Renumber(static_cast<SHORT>(highest_ + 1));
    ++highest_;
    // The new column goes below the selected row, or to the end without a selection: with row 1 of
    // three selected, it becomes row 2.
    const int row = selected_row();
    const auto at = row >= 0 && static_cast<std::size_t>(row) < working_.size() ? static_cast<std::size_t>(row) + 1
                                                                                : working_.size();
    working_.insert(working_.begin() + static_cast<std::ptrdiff_t>(at), ComPtr<IUnknown>(column.get()));
    fill_rows();
    select_row(static_cast<int>(at));
    SetDirty(true);
    update_buttons();
}

void CRostelFieldSetProp::remove_column()
{
    const int row = selected_row();
    // The first column holds the items themselves: the documents never give it up.
    if (working_.size() <= 1 || row <= 0 || static_cast<std::size_t>(row) >= working_.size()) return;
    // The pair in origins_ stays behind, which is how OnApply learns that this column was removed.
    working_.erase(working_.begin() + row);
    fill_rows();
    SetDirty(true);
    update_buttons();
}

void CRostelFieldSetProp::edit_column()
{
    const int row = selected_row();
    if (row < 0 || static_cast<std::size_t>(row) >= working_.size()) return;
    auto field = working_[static_cast<std::size_t>(row)].query<IRostelField>();
    // The column's own dialog changes the working copy, not the set. Any result but S_OK leaves
    // the page as it was, without marking it changed.
    if (!field || field->ShowProperty(hwnd(), static_cast<SHORT>(row)) != S_OK) return;
    fill_rows();
    select_row(row);
    SetDirty(true);
}

bool CRostelFieldSetProp::OnCommand(WORD id, WORD code, HWND control)
{
    if (code == BN_CLICKED) {
        switch (id) {
        case kAdd:
            add_column();
            return true;
        case kRemove:
            remove_column();
            return true;
        case kEdit:
            edit_column();
            return true;
        default:
            break;
        }
    }
    return PropertyPageImpl::OnCommand(id, code, control);
}

bool CRostelFieldSetProp::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (id != kList || !nm) return PropertyPageImpl::OnNotify(id, nm, result);
    // Selection changes arrive here whether they come from the user or from select_row, which
    // keeps the buttons in step.
    if (nm->code == LVN_ITEMCHANGED) {
        update_buttons();
        return true;
    }
    if (nm->code == NM_DBLCLK) {
        edit_column();
        return true;
    }
    return PropertyPageImpl::OnNotify(id, nm, result);
}

bool CRostelFieldSetProp::OnMeasureItem(int id, MEASUREITEMSTRUCT* mis)
{
    if (id != kList || !mis) return false;
    mis->itemHeight = kRowHeight;
    return true;
}

bool CRostelFieldSetProp::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    if (id != kList || !dis || dis->CtlType != ODT_LISTVIEW) return false;
    draw_row(*dis);
    return true;
}

void CRostelFieldSetProp::draw_row(const DRAWITEMSTRUCT& dis)
{
    HDC dc = dis.hDC;
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    RECT row = dis.rcItem;
    row.left += 1;
    row.top += 1;
    row.right -= 1;
    row.bottom -= 1;
    FillRect(dc, &row, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);

    // Each cell spans its list column.
    RECT cells[4];
    // The cells are laid out from the list's current column widths, since the user can drag the
    // headers. With the starting widths they begin 0, 40, 140 and 190 pixels from the row's left
    // edge.
    int left = dis.rcItem.left;
    for (int i = 0; i < 4; ++i) {
        const auto width = static_cast<int>(SendDlgItemMessage(kList, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i)));
        cells[i] = RECT{left, dis.rcItem.top, left + width, dis.rcItem.bottom};
        left += width;
    }
    draw_cell_text(dc, platform::format_checked(u"%d", static_cast<int>(dis.itemID) + 1), cells[0], DT_RIGHT);

    auto* column = reinterpret_cast<IUnknown*>(dis.itemData);
    auto field = column ? ComPtr<IUnknown>(column).query<IRostelField>() : ComPtr<IRostelField>();
    auto line = field ? field.query<IQLine2>() : ComPtr<IQLine2>();
    // An entry that lacks either interface shows only its row number.
    if (field && line) {
        RECT cell = cells[1];
        cell.left += 2;
        cell.top += 2;
        cell.right -= 2;
        cell.bottom -= 2;
        // The sample gets the plain window background even in a selected row, so the pen is seen
        // against the same colour everywhere.
        FillRect(dc, &cell, GetSysColorBrush(COLOR_WINDOW));
        SHORT line_width = 0;
        line->get_Width(&line_width);
        LONG_PTR pen = 0;
        if (SUCCEEDED(line->CreatePenEx(&pen)) && pen) {
            // The pen belongs to this code and must be deleted. It is declared before the
            // selection, so on leaving the block the selection is undone first and the pen is no
            // longer in use when it goes.
            platform::GdiOwner<HPEN> owned(reinterpret_cast<HPEN>(pen));
            platform::GdiSelection selected(dc, owned.get());
            const int y = (cell.top + cell.bottom) / 2;
            // Both ends are drawn in by the line's width plus one, so a thick pen has room within
            // the cell.
            MoveToEx(dc, cell.left + line_width + 1, y, nullptr);
            LineTo(dc, cell.right - line_width - 1, y);
        }
        SHORT width = 0;
        field->get_Width(&width);
        draw_cell_text(dc, platform::format_checked(u"%d", static_cast<int>(width)), cells[2], DT_RIGHT);
        draw_cell_text(dc, font_text(field.get()), cells[3], DT_LEFT);
    }
    if (dis.itemState & ODS_FOCUS) DrawFocusRect(dc, &dis.rcItem);
}

HRESULT CRostelFieldSetProp::OnApply()
{
    if (!set_) return S_OK;
    // What remains in the map after the working list is matched was removed in the page.
    std::vector<bool> is_new;
    // Matching uses up entries of a copy, so origins_ itself stays whole until load_working
    // rebuilds it.
    auto left = origins_;
    for (const auto& column : working_) {
        const auto found = std::find_if(left.begin(), left.end(), [&](const auto& p) { return p.first == column; });
        // Kept for every working column, including ones whose clone later fails, so that is_new[i]
        // always speaks of working_[i].
        is_new.push_back(found == left.end());
        if (found != left.end()) left.erase(found);
    }
    // Removed columns are reported before RemoveAll, while the set may still hold them. The item
    // is preferred to the document; with neither, emptying the set is enough.
    for (const auto& [copy, source] : left) {
        if (item_)
            item_->RemoveItemField(source.get());
        else if (document_)
            document_->RemoveItemField(source.get());
    }
    set_->RemoveAll();
    // The index of the column last put into the set, -1 before the first. For A, new N, B: A is
    // added at 0, N is inserted after 0, and B is added at 2. A new column at the very front is
    // simply added, having nothing to follow.
    SHORT counter = -1;
    for (std::size_t i = 0; i < working_.size(); ++i) {
        auto clone = clone_of(working_[i].get());
        if (!clone) continue;
        // Every way in takes over the clone's reference.
        IUnknown* handed = clone.detach();
        if (is_new[i] && counter != -1) {
            if (item_)
                item_->InsertAfterItemFieldString(counter, handed);
            else if (document_)
                document_->InsertAfterItemFieldString(counter, handed);
            else
                set_->Insert(counter, handed);
        } else {
            set_->Add(handed);
        }
        ++counter;
    }
    set_->Renumber();
    // The set now holds new objects, so copies and sources are paired again. Without this, a
    // second apply would take the columns just added for new ones once more.
    load_working();
    fill_rows();
    update_buttons();
    return S_OK;
}

}  // namespace presetta
