// The project document's sheet geometry face: the screen and print sizes of the sheet, the
// conversions between sheet positions and logical pixels, and the item rows.
#include <chronoruler/iqtimescale.h>
#include <penline/iqline2.h>
#include <platform/com/color.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfieldset.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprintrange.h>
#include <schedra/iprojlayers.h>

#include <algorithm>

#include "item_helpers.h"
#include "planwork.h"
#include "proj_leader.h"
#include "sheet_rows.h"

namespace schedra {

using platform::ComPtr;

namespace {

// The value is worked out by the caller before the null check here, so an argument expression must
// be fit to evaluate even when the out pointer is null.
template <typename T> HRESULT answer(T* out, T value)
{
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

}  // namespace

// ---- sizes ----

// A unit size goes to the print value, or to the screen value and the size shared with the
// leader labels.
void CPlanwork::set_unit_size(LONG print, LONG value, LONG& print_value, LONG& screen_value, LONG& shared)
{
    // The references bind to the caller's own fields, so one routine serves widths and heights. A
    // print size leaves the screen and shared values alone, while a screen size must change both
    // together or the two would disagree.
    if (print) {
        print_value = value;
    } else {
        screen_value = value;
        shared = value;
    }
    dirty_ = true;
}

HRESULT CPlanwork::get_ColumnHeaderHeight(LONG bPrint, LONG* pVal)
{
    return answer(pVal, (bPrint ? sheet_.print : sheet_.screen).ptOrg.y);
}
HRESULT CPlanwork::put_ColumnHeaderHeight(LONG, LONG)
{
    // The value is dropped and the call succeeds: put_UnitPerPage works out the print header
    // height from the calendar rows.
    return S_OK;
}
HRESULT CPlanwork::get_RowHeaderWidth(LONG bPrint, LONG* pVal)
{
    return answer(pVal, (bPrint ? sheet_.print : sheet_.screen).ptOrg.x);
}
HRESULT CPlanwork::put_RowHeaderWidth(LONG bPrint, LONG newVal)
{
    // A print width is accepted but ignored, because put_UnitPerPage derives the print origin from
    // the item field and the form area.
    if (!bPrint) sheet_.screen.ptOrg.x = newVal;
    return S_OK;
}
HRESULT CPlanwork::get_ColumnUnitWidth(LONG bPrint, LONG* pVal)
{
    // The print width has a field of its own and is not read from print.szUnit.cx; on screen the
    // unit size itself is the answer.
    return answer(pVal, bPrint ? sheet_.print_column_unit_width : sheet_.screen.szUnit.cx);
}
HRESULT CPlanwork::put_ColumnUnitWidth(LONG bPrint, LONG newVal)
{
    set_unit_size(bPrint, newVal, sheet_.print_column_unit_width, sheet_.screen.szUnit.cx, CurrentScreenUnitWidth);
    return S_OK;
}
HRESULT CPlanwork::get_RowUnitHeight(LONG bPrint, LONG* pVal)
{
    return answer(pVal, bPrint ? sheet_.print_row_unit_height : sheet_.screen.szUnit.cy);
}
HRESULT CPlanwork::put_RowUnitHeight(LONG bPrint, LONG newVal)
{
    set_unit_size(bPrint, newVal, sheet_.print_row_unit_height, sheet_.screen.szUnit.cy, CurrentScreenUnitHeight);
    return S_OK;
}
HRESULT CPlanwork::get_CalUnitHeight(LONG bPrint, LONG* pVal)
{
    // On screen this is the same field as the row unit height, so setting either one changes both.
    // In print the two are separate: szUnit.cy here, print_row_unit_height there.
    return answer(pVal, (bPrint ? sheet_.print : sheet_.screen).szUnit.cy);
}
HRESULT CPlanwork::put_CalUnitHeight(LONG bPrint, LONG newVal)
{
    (bPrint ? sheet_.print : sheet_.screen).szUnit.cy = newVal;
    dirty_ = true;
    return S_OK;
}
HRESULT CPlanwork::get_Columns(LONG, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    if (!time_scale_) return E_FAIL;
    // The count is asked of the time scale on each call and depends on whether holidays are shown,
    // so it can differ from the column total held in the sheet metrics.
    return time_scale_->GetTimeCount(is_show_holiday_, pVal);
}
HRESULT CPlanwork::put_Columns(LONG, LONG)
{
    return S_OK;
}
HRESULT CPlanwork::get_Rows(LONG bPrint, LONG* pVal)
{
    // The print total is copied from the screen total in put_UnitPerPage, so it follows a change
    // in the rows only after that call.
    return answer(pVal, (bPrint ? sheet_.print : sheet_.screen).pt1.y);
}
HRESULT CPlanwork::put_Rows(LONG, LONG)
{
    return S_OK;
}
HRESULT CPlanwork::get_LeftColumn(LONG bPrint, LONG* pVal)
{
    return answer(pVal, (bPrint ? sheet_.print : sheet_.screen).pt0.x);
}
HRESULT CPlanwork::put_LeftColumn(LONG bPrint, LONG newVal)
{
    // The limit is the screen's column total for print as well, and it is inclusive: with 30
    // columns, 30 is accepted and 31 refused.
    if (newVal < 0 || newVal > sheet_.screen.pt1.x) return E_INVALIDARG;
    // Scrolling is viewing: the position is kept (and written with the next save) but marks no change.
    (bPrint ? sheet_.print : sheet_.screen).pt0.x = newVal;
    return S_OK;
}
HRESULT CPlanwork::get_TopRow(LONG bPrint, LONG* pVal)
{
    return answer(pVal, (bPrint ? sheet_.print : sheet_.screen).pt0.y);
}
HRESULT CPlanwork::put_TopRow(LONG bPrint, LONG newVal)
{
    if (newVal < 0 || newVal > sheet_.screen.pt1.y) return E_INVALIDARG;
    (bPrint ? sheet_.print : sheet_.screen).pt0.y = newVal;
    return S_OK;
}
// The sheet has no current cell: these are kept for the interface's sake.
HRESULT CPlanwork::get_CurrentColumn(LONG*)
{
    return S_OK;
}
HRESULT CPlanwork::put_CurrentColumn(LONG)
{
    return S_OK;
}
HRESULT CPlanwork::get_CurrentRow(LONG*)
{
    return S_OK;
}
HRESULT CPlanwork::put_CurrentRow(LONG)
{
    return S_OK;
}
HRESULT CPlanwork::get_UnitPerPage(LONG* pVal)
{
    return answer(pVal, static_cast<LONG>(unit_per_page_));
}

// Lays out the printed sheet: first the row and column totals, then the item field width and the
// print origin, and last the units that fit in what is left. The order matters, as each step uses
// the one before. With a form from 10 to 810, 20 field units and a cell 10 wide, the field is 200,
// the origin 210 and 600 remains; asking for 100 units a page gives a rad of 6.
HRESULT CPlanwork::put_UnitPerPage(LONG newVal)
{
    const RECT form = GetFormAreaRect();
    sheet_.print.pt1.y = sheet_.screen.pt1.y;
    LONG columns = sheet_.screen.pt1.x;
    if (ComPtr<IPrintRange> range = current_range_ ? current_range_.query<IPrintRange>() : ComPtr<IPrintRange>()) {
        LONG end = 0;
        range->get_EndID(&end);
        // EndID is the last column of the range, counted from zero, so an end of 9 means 10
        // columns.
        columns = end + 1;
        DATE end_date = 0;
        LONG holiday = 0;
        // With holidays hidden, a range that ends on a holiday loses its last column: an end of 9
        // then gives 9 columns instead of 10. If either query fails, the full count stands.
        if (!is_show_holiday_ && time_scale_ && SUCCEEDED(range->get_EndDate(&end_date)) &&
            SUCCEEDED(time_scale_->get_IsHolidayDateTime(end_date, &holiday)) && holiday)
            columns = end;
    }
    sheet_.print.pt1.x = columns;
    SIZE cell = GetPrintCellSize();
    // If either side of the cell is zero, both are replaced by 1, so the products below do not
    // collapse to nothing.
    if (cell.cx == 0 || cell.cy == 0) cell = {1, 1};
    GetItemFieldUnits(false);
    const LONG units = GetItemFieldUnits(true);
    sheet_.raw_item_field_width = units * cell.cx;
    sheet_.print.ptOrg.x = sheet_.raw_item_field_width + form.left;
    // Each calendar row takes two units more than the cell height: 3 rows of a 12-high cell with a
    // form top of 20 put the origin at 3 * 14 + 20 = 62.
    sheet_.print.ptOrg.y = GetCalRowCount() * (cell.cy + 2) + form.top;
    // An item field wider than the form would give a negative width, so the remainder stops at
    // zero.
    const LONG available = std::max<LONG>(form.right - sheet_.raw_item_field_width - form.left, 0);
    unit_per_page_ = static_cast<SHORT>(std::min(newVal, available));
    // The test for a positive count prevents a division by zero, and the division drops any
    // remainder: 650 over 100 is 6. In other page set modes rad keeps its value.
    if (page_set_mode_ == 0) sheet_.print.rad = unit_per_page_ > 0 ? available / unit_per_page_ : 1;
    dirty_ = true;
    return S_OK;
}

HRESULT CPlanwork::get_IsSkip(LONG nID, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    // The answer is preset to zero, so without a time scale an ID counts as not skipped.
    if (time_scale_) time_scale_->get_IsHoliday(nID, pVal);
    return S_OK;
}
HRESULT CPlanwork::put_IsSkip(LONG, LONG)
{
    return S_OK;
}
HRESULT CPlanwork::get_ItemFieldWidth(LONG bPrint, LONG* pVal)
{
    // The print origin includes the form's left edge, which is taken off again here to leave the
    // field alone. On screen the origin is the field width itself.
    return answer(pVal, bPrint ? sheet_.print.ptOrg.x - GetFormAreaRect().left : sheet_.screen.ptOrg.x);
}
HRESULT CPlanwork::get_RightColumn(LONG bPrint, LONG* pVal)
{
    const SheetMetrics& m = bPrint ? sheet_.print : sheet_.screen;
    const LONG span = bPrint ? unit_per_page_ : m.pt1.x;
    // In print, a first column of 10 with 20 units a page gives 31, or the column total if that is
    // smaller. On screen the span is the whole total, so the result is the total for any left
    // column put_LeftColumn accepts.
    return answer(pVal, std::min(m.pt1.x, m.pt0.x + span + 1));
}
HRESULT CPlanwork::put_RightColumn(LONG, LONG)
{
    return S_OK;
}
HRESULT CPlanwork::get_BottomRow(LONG bPrint, LONG* pVal)
{
    // This is the row total, whatever the top row is.
    return get_Rows(bPrint, pVal);
}
HRESULT CPlanwork::put_BottomRow(LONG, LONG)
{
    return S_OK;
}
HRESULT CPlanwork::get_SheetWidth(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = sheet_.screen.szUnit.cx * sheet_.screen.pt1.x;
    dirty_ = true;
    return S_OK;
}
HRESULT CPlanwork::get_SheetHeight(LONG* pVal)
{
    return answer(pVal, sheet_.screen.szUnit.cy * sheet_.screen.pt1.y);
}
HRESULT CPlanwork::get_MaxPage(SHORT* pVal)
{
    return answer(pVal, static_cast<SHORT>(max_page_));
}
HRESULT CPlanwork::get_CurrentPage(SHORT* pVal)
{
    return answer(pVal, current_page_);
}
HRESULT CPlanwork::put_CurrentPage(SHORT newVal)
{
    // Pages count from 1, and a refused number leaves the current page as it was. While max_page_
    // is zero, no page can be set.
    if (newVal < 1 || newVal > max_page_) return E_INVALIDARG;
    current_page_ = newVal;
    dirty_ = true;
    return S_OK;
}
HRESULT CPlanwork::get_MinColumnUnitWidth(LONG bPrint, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    const LONG mode = CalendarDisplayMode();
    if (!bPrint) return *pVal = GetScaledUnitFactor(mode), S_OK;
    // At least one unit is counted however narrow the print cell: a factor of 7 with an adjusted
    // count of 0 gives 7. A zero factor gives zero.
    const LONG factor = GetTimeUnitFactor(mode);
    *pVal = factor == 0 ? 0 : factor * std::max<LONG>(AdjustUnitCount(GetPrintCellSize().cx), 1);
    return S_OK;
}
HRESULT CPlanwork::get_rawItemFieldWidth(LONG* pVal)
{
    return answer(pVal, sheet_.raw_item_field_width);
}

// ---- conversions ----

HRESULT CPlanwork::_SHtoLP(SHORT nDir, LONG nSeg, LONG nOff, LONG* pnPos, LONG bPrint)
{
    if (!pnPos) return E_POINTER;
    // Direction 0 runs along the columns and 1 along the rows, as SHtoLP uses them. A position
    // that cannot be converted leaves the output untouched.
    const auto pos = SheetToLogical(sheet_, nDir, nSeg, nOff, bPrint != 0);
    if (!pos) return E_INVALIDARG;
    *pnPos = *pos;
    return S_OK;
}

HRESULT CPlanwork::SHtoLP(LONG xKid, LONG nHID, LONG yKid, LONG nVID, LONG* px, LONG* py, LONG bPrint)
{
    if (!px || !py) return E_POINTER;
    const auto x = SheetToLogical(sheet_, 0, xKid, nHID, bPrint != 0);
    const auto y = SheetToLogical(sheet_, 1, yKid, nVID, bPrint != 0);
    // Both directions are converted before either output is written, so a failure in one leaves
    // both as they were.
    if (!x || !y) return E_INVALIDARG;
    *px = *x;
    *py = *y;
    return S_OK;
}

HRESULT CPlanwork::_LPtoSH(SHORT nDir, LONG nz, LONG* pseg, LONG* pz, LONG bOnline, LONG bPrint)
{
    if (!pseg || !pz) return E_POINTER;
    // The calendar mode matters only along the columns; modes 3 and 4 set a flag for
    // LogicalToSheet that rows do not use.
    const LONG mode = nDir == 0 ? CalendarDisplayMode() : 0;
    const SheetPosition at = LogicalToSheet(sheet_, nDir, nz, bOnline != 0, bPrint != 0, mode == 3 || mode == 4);
    // Whether a position was written and whether it was in range are separate answers: the outputs
    // can be filled although the call returns E_FAIL.
    if (at.written) *pseg = at.segment, *pz = at.offset;
    return at.in_range ? S_OK : E_FAIL;
}

HRESULT CPlanwork::LPtoSH(LONG x, LONG y, LONG* pxKid, LONG* pHID, LONG* pyKid, LONG* pVID, LONG bPrint)
{
    if (!pxKid || !pHID || !pyKid || !pVID) return E_POINTER;
    const LONG mode = CalendarDisplayMode();
    const SheetPosition h = LogicalToSheet(sheet_, 0, x, false, bPrint != 0, mode == 3 || mode == 4);
    // The offset inside the column is dropped and reported as 0; _LPtoSH with direction 0 gives
    // it. Each axis is written on its own, so after E_FAIL one may hold new values and the other
    // old ones.
    if (h.written) *pxKid = h.segment, *pHID = 0;
    const SheetPosition v = LogicalToSheet(sheet_, 1, y, false, bPrint != 0, false);
    if (v.written) *pyKid = v.segment, *pVID = v.offset;
    return h.in_range && v.in_range ? S_OK : E_FAIL;
}

// ---- item rows ----

namespace {

// The row at the index, or the failure the item-row operations answer for it.
HRESULT row_at(const SheetState& sheet, SHORT index, SheetItemRow*& row)
{
    row = nullptr;
    // A sheet without items answers E_FAIL and a bad index E_INVALIDARG. On success the row is not
    // null and still belongs to the sheet.
    if (!sheet.items) return E_FAIL;
    row = sheet.row(index);
    return row ? S_OK : E_INVALIDARG;
}

HRESULT unknown_of(IUnknown* object, IUnknown** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // A missing object is a success with a null result. Otherwise the caller receives a reference
    // that it must release.
    return object ? object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out)) : S_OK;
}

}  // namespace

HRESULT CPlanwork::get_ItemHeight(SHORT nIndex, SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    SheetItemRow* row = nullptr;
    if (const HRESULT hr = row_at(sheet_, nIndex, row); FAILED(hr)) return hr;
    *pVal = row->height;
    return S_OK;
}

HRESULT CPlanwork::put_ItemHeight(SHORT nIndex, SHORT newVal)
{
    SheetItemRow* row = nullptr;
    if (const HRESULT hr = row_at(sheet_, nIndex, row); FAILED(hr)) return hr;
    SHORT minimum = 0;
    if (layers_ && SUCCEEDED(layers_->GetMinSize(nIndex, &minimum))) newVal = std::max(newVal, minimum);
    // The cap comes after the layers' minimum and so wins over it: a minimum of 12 raises 5 to 12,
    // but a minimum of 60 still ends at 50.
    row->height = std::min<SHORT>(newVal, 50);
    // Row starts follow from the heights, so the screen and print tables must both be rebuilt
    // after a height changes.
    sheet_.BuildRowStarts();
    sheet_.BuildPrintRowStarts();
    dirty_ = true;
    return S_OK;
}

HRESULT CPlanwork::get_ItemObject(SHORT nIndex, IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    SheetItemRow* row = nullptr;
    if (const HRESULT hr = row_at(sheet_, nIndex, row); FAILED(hr)) return hr;
    return unknown_of(row->item.get(), pVal);
}

HRESULT CPlanwork::get_ItemFont(SHORT nIndex, IFontDisp** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    SheetItemRow* row = nullptr;
    if (const HRESULT hr = row_at(sheet_, nIndex, row); FAILED(hr)) return hr;
    *pVal = row->font.get();
    // The row keeps its own reference, so the caller needs one of its own to release. A row
    // without a font gives null and success.
    if (*pVal) (*pVal)->AddRef();
    return S_OK;
}

HRESULT CPlanwork::put_ItemFont(SHORT nIndex, IFontDisp* newVal)
{
    SheetItemRow* row = nullptr;
    if (const HRESULT hr = row_at(sheet_, nIndex, row); FAILED(hr)) return hr;
    // The old font goes first, so passing null, or an object that is not a font, leaves the row
    // without one of its own.
    row->font = nullptr;
    ComPtr<IFont> font;
    if (!newVal || FAILED(newVal->QueryInterface(IID_IFont, font.put_void())) || !font) return S_OK;
    ComPtr<IFont> copy;
    // The row holds a clone, so later changes to the caller's font do not reach it.
    if (SUCCEEDED(font->Clone(copy.put())) && copy) copy->QueryInterface(IID_IFontDisp, row->font.put_void());
    dirty_ = true;
    return S_OK;
}

HRESULT CPlanwork::get_ItemFontColor(SHORT nIndex, OLE_COLOR* pVal)
{
    if (!pVal) return E_POINTER;
    SheetItemRow* row = nullptr;
    if (const HRESULT hr = row_at(sheet_, nIndex, row); FAILED(hr)) return hr;
    if (row->font) return *pVal = row->font_color, S_OK;
    // A row without a font of its own shows the document's item colour; the failure says so.
    OLE_COLOR color = GetSysColor(COLOR_WINDOWTEXT);
    // The cast selects the document's one-argument get_ItemFontColor rather than this row version.
    // The system text colour set above stands if that call writes nothing.
    static_cast<IPlanwork*>(this)->get_ItemFontColor(&color);
    *pVal = color;
    return E_FAIL;
}

HRESULT CPlanwork::put_ItemFontColor(SHORT nIndex, OLE_COLOR newVal)
{
    SheetItemRow* row = nullptr;
    if (const HRESULT hr = row_at(sheet_, nIndex, row); FAILED(hr)) return hr;
    // A row colour counts only together with a row font, so without one the new colour is ignored
    // and the call still succeeds.
    if (!row->font) return S_OK;
    row->font_color = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CPlanwork::get_ItemLine(SHORT nIndex, IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    SheetItemRow* row = nullptr;
    if (const HRESULT hr = row_at(sheet_, nIndex, row); FAILED(hr)) return hr;
    return unknown_of(row->line.get(), pVal);
}

HRESULT CPlanwork::put_ItemLine(SHORT nIndex, IUnknown* newVal)
{
    SheetItemRow* row = nullptr;
    if (const HRESULT hr = row_at(sheet_, nIndex, row); FAILED(hr)) return hr;
    // Null does not clear the line; the row keeps the one it has.
    if (!newVal) return S_OK;
    ComPtr<IQLine2> line;
    if (FAILED(newVal->QueryInterface(IID_IQLine2, line.put_void())) || !line) return E_NOINTERFACE;
    dirty_ = true;
    ComPtr<IUnknown> identity;
    const HRESULT hr = newVal->QueryInterface(IID_IUnknown, identity.put_void());
    // IQLine2 is only a test of what the object supports. The row keeps the caller's object itself
    // through its IUnknown, not a copy as put_ItemFont does.
    row->line = identity;
    return hr;
}

HRESULT CPlanwork::get_ItemText(SHORT nIndex, SHORT nSubIndex, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    SheetItemRow* row = nullptr;
    if (const HRESULT hr = row_at(sheet_, nIndex, row); FAILED(hr)) return hr;
    std::u16string text;
    // Index 0 is the item's name and the row's texts start at 1, so index 2 reads texts[1]. An
    // index outside that range gives an empty string and success.
    if (nSubIndex == 0)
        text = GetItemName(row->item.get());
    else if (nSubIndex > 0 && nSubIndex <= static_cast<SHORT>(row->texts.size()))
        text = row->texts[nSubIndex - 1];
    *pVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    // Even an empty text gets a string of its own, so null here means the allocation failed. The
    // caller frees the string.
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CPlanwork::put_ItemText(SHORT nIndex, SHORT nSubIndex, BSTR newVal)
{
    SheetItemRow* row = nullptr;
    if (const HRESULT hr = row_at(sheet_, nIndex, row); FAILED(hr)) return hr;
    // A null BSTR counts as empty text. Taking the length from the BSTR keeps any null characters
    // inside it.
    const std::u16string_view text(newVal ? newVal : u"", newVal ? SysStringLen(newVal) : 0);
    if (nSubIndex == 0)
        SetItemName(row->item.get(), text);
    else if (nSubIndex > 0 && nSubIndex <= static_cast<SHORT>(row->texts.size()))
        row->texts[nSubIndex - 1] = std::u16string(text);
    dirty_ = true;
    return S_OK;
}

HRESULT CPlanwork::get_SubItemCount(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    if (field_set_) field_set_->get_Count(pVal);
    return S_OK;
}

HRESULT CPlanwork::get_ItemCount(SHORT* pVal)
{
    return answer(pVal, sheet_.row_count());
}

// Returns the position among the root item's children, or -1. COM promises a stable pointer only
// for IUnknown, so both sides are brought to that interface before they are compared.
SHORT CPlanwork::FindItemIndex(IUnknown* pUnk)
{
    ComPtr<IUnknown> root;
    if (!items_ || FAILED(items_->get_Root(root.put())) || !root) return -1;
    ComPtr<IEnumVARIANT> children = root.query<IEnumVARIANT>();
    if (!children) return -1;
    ComPtr<IUnknown> wanted;
    if (pUnk) pUnk->QueryInterface(IID_IUnknown, wanted.put_void());
    // The enumerator may stand anywhere, and the index is right only when counting starts at the
    // first child.
    children->Reset();
    for (SHORT at = 0;; ++at) {
        bool at_end = false;
        const ComPtr<IUnknown> identity = NextEnumeratedMember(children.get(), at_end);
        if (at_end) return -1;
        // Members without an identity are passed over but still counted, which keeps the index in
        // step. The null test also stops a null pUnk from matching one of them.
        if (identity && identity.get() == wanted.get()) return at;
    }
}

HRESULT CPlanwork::AdjustHeight(SHORT nKID, LONG y)
{
    if (!sheet_.items) return S_OK;
    SheetItemRow* row = sheet_.row(nKID);
    if (!row) return E_INVALIDARG;
    // The row only grows, just enough for y to fall inside it: a height of 20 becomes 21 for y =
    // 20 and stays for y = 19.
    if (row->height <= y) {
        row->height = static_cast<SHORT>(y + 1);
        sheet_.BuildRowStarts();
        sheet_.BuildPrintRowStarts();
    }
    return S_OK;
}

bool CPlanwork::RowInHeaderOrFooter(LONG index) const
{
    const LONG rows = sheet_.row_count();
    // A position of -1 means there is no such block, and both bounds are inclusive. With 10 rows,
    // a header position of 1 and a footer position of 8, rows 0, 1, 8 and 9 qualify.
    return (print_header_position_ != -1 && index >= 0 && index <= print_header_position_) ||
           (print_footer_position_ != -1 && index >= print_footer_position_ && index < rows);
}

bool CPlanwork::CurrentRangeRows(SHORT& first, SHORT& last) const
{
    ComPtr<IPrintRange> range = current_range_ ? current_range_.query<IPrintRange>() : ComPtr<IPrintRange>();
    // False means there is no print range, so callers apply no limit. A heading position that
    // cannot be read stays 0.
    if (!range) return false;
    first = 0, last = 0;
    range->get_HeadingPosition(0, &first);
    range->get_HeadingPosition(1, &last);
    return true;
}

HRESULT CPlanwork::get_ItemVisibility(SHORT nIndex, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    // The order decides: header and footer rows show whatever the range or their hidden flag says,
    // and rows outside the range are then refused before the flag is read. With a range of 3 to 6,
    // row 7 answers 0 even if it is not hidden.
    if (RowInHeaderOrFooter(nIndex)) return *pVal = 1, S_OK;
    SHORT first = 0, last = 0;
    if (CurrentRangeRows(first, last) && (nIndex < first || nIndex > last)) return *pVal = 0, S_OK;
    SheetItemRow* row = nullptr;
    if (const HRESULT hr = row_at(sheet_, nIndex, row); FAILED(hr)) return hr;
    *pVal = row->hidden ? 0 : 1;
    return S_OK;
}

HRESULT CPlanwork::put_ItemVisibility(SHORT nIndex, LONG newVal)
{
    SheetItemRow* row = nullptr;
    if (const HRESULT hr = row_at(sheet_, nIndex, row); FAILED(hr)) return hr;
    // The flag is the reverse of the argument, and header or footer rows are stored as shown
    // whatever was asked.
    row->hidden = RowInHeaderOrFooter(nIndex) ? 0 : (newVal == 0);
    return S_OK;
}

}  // namespace schedra
