// The panes of the network view: the layout metrics read from the sheet geometry, the scroll
// bars, the wheel with its zoom, and the separator and row tests of the item area.
#include <platform/gdi/api.h>
#include <platform/ui/controls.h>
#include <platform/ui/monitor.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <functional>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <revertix/revertix.h>
#include <schedra/iplanwork.h>
#include <schedra/iprintrange.h>
#include <schedra/iprojlayer.h>
#include <schedra/iqsheetdc.h>

#include "proj_view.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

// Copies the sheet's metrics into one struct for ComputeLayout. The getters' results are not
// checked, but the title length goes through a local: with a null field set, or a failing
// get_TitleLen, f.title_len keeps the value SheetFigures starts with.
SheetFigures read_sheet_figures(IQSheetDC* sheet, IRostelFieldSet* fields)
{
    SheetFigures f;
    sheet->get_Columns(0, &f.columns);
    sheet->get_Rows(0, &f.rows);
    sheet->get_RowHeaderWidth(0, &f.row_header_width);
    sheet->get_ColumnHeaderHeight(0, &f.column_header_height);
    sheet->get_ColumnUnitWidth(0, &f.column_width);
    sheet->get_RowUnitHeight(0, &f.row_height);
    sheet->get_UnitPerPage(&f.unit_per_page);
    sheet->get_LeftColumn(0, &f.left_column);
    sheet->get_RightColumn(0, &f.right_column);
    sheet->get_TopRow(0, &f.top_row);
    sheet->get_BottomRow(0, &f.bottom_row);
    sheet->get_ItemFieldWidth(0, &f.item_field_width);
    LONG title = 0;
    if (fields && SUCCEEDED(fields->get_TitleLen(&title))) f.title_len = title;
    return f;
}

// Windows stops the thumb at max - (page - 1), not at max: a range of 0 to 99 with a page of 10
// scrolls no further than 90. Range, page and position go in one call so that the position is
// clamped against the new range, not the old one.
void set_scroll_bar(HWND hwnd, int bar, const ScrollFigures& s)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = s.min;
    info.nMax = s.max;
    info.nPage = static_cast<UINT>(s.page);
    info.nPos = s.pos;
    SetScrollInfo(hwnd, bar, &info, TRUE);
}

}  // namespace

// Gives null when the document does not answer IPlanwork, when it has no current layer, or when
// that layer lacks IProjLayer, so callers test the result before use.
ComPtr<IProjLayer> CProjView::CurrentLayer() const
{
    auto plan = document_.query<IPlanwork>();
    if (!plan) return {};
    ComPtr<IUnknown> layer;
    if (FAILED(plan->get_CurrentLayer(layer.put())) || !layer) return {};
    return layer.query<IProjLayer>();
}

// Bit 0 means right of the item area, bit 1 means below the header. With an item area 200 wide and
// a header 40 high, (199, 39) is pane 0, (200, 39) is 1, (199, 40) is 2 and (200, 40) is 3. Points
// outside the window are not turned away.
int CProjView::PaneOf(POINT pt) const
{
    return (pt.x >= layout_.item_area_width ? 1 : 0) + (pt.y >= layout_.header_height ? 2 : 0);
}

// Recomputes layout_, from which the scrolling, the hit tests and the row marking take their
// figures. Without a sheet ComputeLayout gets null figures. The scroll bars are set last because
// they are derived from the layout just made; with no window yet, the layout is still computed and
// only the bars are left out.
void CProjView::UpdateLayout()
{
    if (sheet_) {
        const SheetFigures figures = read_sheet_figures(sheet_.get(), field_set_.get());
        ComputeLayout(layout_, &figures, clip_rect(), GetSystemMetrics(SM_CYHSCROLL));
    } else {
        ComputeLayout(layout_, nullptr, clip_rect(), GetSystemMetrics(SM_CYHSCROLL));
    }
    if (HWND hwnd = control_window(); IsWindow(hwnd)) {
        set_scroll_bar(hwnd, SB_HORZ, HorizontalScroll(layout_));
        set_scroll_bar(hwnd, SB_VERT, VerticalScroll(layout_));
    }
}

// An empty result from ScrolledPosition means there is nothing to do for this code, so neither
// repaint nor notification follows. Otherwise the new column goes both to layout_ and to the
// sheet: the hit tests read the one and sheet conversions such as _SHtoLP go through the other, so
// they must agree.
void CProjView::OnHScroll(int code, int pos)
{
    const auto next = ScrolledPosition(code, pos, layout_.left_column, layout_.h_line_step, layout_.h_page_step,
                                       layout_.right_column);
    if (!next) return;
    layout_.left_column = *next;
    if (sheet_) sheet_->put_LeftColumn(0, *next);
    invalidate(false);
    // The other views of the document follow the horizontal position; this one is not told.
    request_notify(-3, true);
}

// Works as OnHScroll does with rows for columns, but sends no notification of its own.
void CProjView::OnVScroll(int code, int pos)
{
    const auto next =
        ScrolledPosition(code, pos, layout_.top_row, layout_.v_line_step, layout_.v_page_step, layout_.bottom_row);
    if (!next) return;
    layout_.top_row = *next;
    if (sheet_) sheet_->put_TopRow(0, *next);
    invalidate(false);
}

// Control is tested first and so wins over Shift: it zooms, Shift scrolls sideways, and a plain
// wheel scrolls the rows. When scrolling, only the sign of delta counts; each message moves one
// page step however large the delta.
void CProjView::OnMouseWheel(UINT keys, short delta)
{
    if (keys & MK_CONTROL) {
        auto plan = document_.query<IPlanwork>();
        if (!plan) return;
        SHORT size = 0;
        plan->get_ScreenFontSize(&size);
        const SHORT next = ZoomedFontSize(size, delta);
        auto engine = document_.query<IQCmdProc>();
        // The size change is enclosed by SetSemapho(1) and SetSemapho(0), and Commit follows only
        // after the enclosure has ended. A document without IQCmdProc still gets the new size,
        // just without these calls.
        if (engine) engine->SetSemapho(1);
        plan->put_ScreenFontSize(next);
        if (engine) {
            engine->SetSemapho(0);
            engine->Commit();
        }
        plan->RequestNotify(nullptr, -1);
        return;
    }
    if (keys & MK_SHIFT) {
        // Clamped at both ends: with a page step of 10, wheel up from column 3 gives max(0, -7) =
        // 0, and wheel down from 45 with right_column 50 gives min(50, 55) = 50. The explicit LONG
        // is needed because the literal 0 is an int and std::max deduces a single type.
        const LONG left = delta > 0 ? std::max<LONG>(0, layout_.left_column - layout_.h_page_step)
                                    : std::min(layout_.right_column, layout_.left_column + layout_.h_page_step);
        layout_.left_column = left;
        if (sheet_) sheet_->put_LeftColumn(0, left);
        invalidate(false);
        request_notify(-3, true);
        return;
    }
    const LONG top = delta > 0 ? std::max<LONG>(0, layout_.top_row - layout_.v_page_step)
                               : std::min(layout_.bottom_row, layout_.top_row + layout_.v_page_step);
    layout_.top_row = top;
    if (sheet_) sheet_->put_TopRow(0, top);
    invalidate(false);
}

// Adds up the column widths from the left and compares the point with each right edge, within 3
// pixels either way. With an item_unit of 8 the columns start at 40, so a first column of width 10
// ends at 120 and is hit from x 117 to 123; rect then spans 40 to 120. Where two edges are that
// close together, the left one wins.
bool CProjView::HitItemColumnEdge(POINT pt, RECT* rect, ComPtr<IRostelField>* field)
{
    if (!item_expand_ || !sheet_ || !field_set_) return false;
    auto columns = field_set_.query<IEnumVARIANT>();
    if (!columns) return false;
    // The enumerator is queried from the field set itself and not created for this walk, so its
    // position may be left over from an earlier one; Reset makes the sum start at the first
    // column.
    columns->Reset();
    LONG x = 5 * layout_.item_unit;
    for (;;) {
        // The set lends its columns as it holds them: nothing handed out is released.
        VARIANT v;
        VariantInit(&v);
        ULONG fetched = 0;
        if (columns->Next(1, &v, &fetched) != S_OK || fetched != 1) break;
        IUnknown* lent = v.vt == VT_UNKNOWN ? v.punkVal : v.vt == VT_DISPATCH ? v.pdispVal : nullptr;
        ComPtr<IRostelField> column;
        // QueryInterface gives column a reference of its own, which ComPtr releases, while the
        // lent pointer is left alone. An entry that is no field is passed over without moving x.
        if (!lent || FAILED(lent->QueryInterface(IID_IRostelField, column.put_void()))) continue;
        SHORT width = 0;
        column->get_Width(&width);
        const LONG column_width = width * layout_.item_unit;
        x += column_width;
        if (pt.x >= x - 3 && pt.x <= x + 3 && pt.y >= layout_.header_height && pt.y <= layout_.draw_bottom) {
            if (rect) *rect = RECT{x - column_width, layout_.header_height, x, layout_.draw_bottom};
            if (field) *field = column;
            return true;
        }
        // An edge on the right border of the item area reaches 3 pixels beyond it, so a point
        // further out than 4 needs no more columns.
        if (pt.x > layout_.item_area_width + 4) return false;
    }
    return false;
}

// Needs sheet_ to be set; both callers check it. Positions are summed from the top row down,
// because rows differ in height: with a header of 40, top_row 2 and row_height 20 the walk starts
// at y 0, and heights 1, 1 and 3 give 0 to 20, 20 to 40 and 40 to 100. A visitor returns false to
// stop.
void CProjView::walk_item_rows(const std::function<bool(SHORT index, LONG top, LONG bottom)>& visit)
{
    SHORT count = 0;
    sheet_->get_ItemCount(&count);
    LONG y = layout_.header_height - layout_.top_row * layout_.row_height;
    for (SHORT i = 0; i < count; ++i) {
        SHORT height = 0;
        sheet_->get_ItemHeight(i, &height);
        const LONG top = y;
        y += height * layout_.row_height;
        // The visit comes before the test of the bottom, so a row cut off by the lower border is
        // still seen.
        if (!visit(i, top, y) || y > layout_.draw_bottom) return;
    }
}

// A row's edge is its bottom line, within 3 pixels either way, and rect covers that row over the
// full drawing width. The visitor ends the walk at the first match, so hit holds the result of the
// last row visited.
bool CProjView::HitItemEdge(bool columns, POINT pt, RECT* rect)
{
    if (columns) return HitItemColumnEdge(pt, rect, nullptr);
    if (!sheet_) return false;
    bool hit = false;
    walk_item_rows([&](SHORT, LONG top, LONG bottom) {
        hit = pt.x >= 0 && pt.x < layout_.item_area_width && pt.y >= bottom - 3 && pt.y <= bottom + 3;
        if (hit && rect) *rect = RECT{0, top, layout_.draw_right, bottom};
        return !hit;
    });
    return hit;
}

// Leaves 4 pixels free at both ends of a row so that its body never overlaps the edges HitItemEdge
// finds: a row from 40 to 60 has its body at y 44 to 55 and its lower edge at 57 to 63. A row of 8
// pixels or less therefore has no body. Without a hit only index is written, as -1.
bool CProjView::HitItemRow(POINT pt, RECT* rect, ComPtr<IUnknown>* item, LONG* visible, bool* movable, int* index)
{
    if (index) *index = -1;
    if (!sheet_) return false;
    bool hit = false;
    walk_item_rows([&](SHORT i, LONG top, LONG bottom) {
        hit = pt.x >= 0 && pt.x < layout_.item_area_width && pt.y >= top + 4 && pt.y < bottom - 4;
        if (!hit) return true;
        if (rect) *rect = RECT{0, top, layout_.item_area_width, bottom};
        // The object and the visibility are emptied before their getters run, so a getter that
        // fails without writing leaves null or 0 and not the caller's old value.
        if (item) {
            *item = nullptr;
            sheet_->get_ItemObject(i, item->put());
        }
        if (visible) {
            *visible = 0;
            sheet_->get_ItemVisibility(i, visible);
        }
        if (movable) *movable = row_is_movable(i);
        if (index) *index = i;
        return false;
    });
    return hit;
}

// Decides whether a row may be moved, and answers true where the document gives no limit: no
// IPlanwork, no current range, or a range that fails to report its bounds. The bounds of the range
// are inclusive.
bool CProjView::row_is_movable(SHORT row) const
{
    auto plan = document_.query<IPlanwork>();
    if (!plan) return true;
    SHORT header = -1, footer = -1;
    plan->get_PrintHeaderPosition(&header);
    plan->get_PrintFooterPosition(&footer);
    // A negative position means there is no such row. With a header at 0 and a footer at 9, rows 1
    // to 8 pass and are then held against the current range.
    if ((header >= 0 && row <= header) || (footer >= 0 && row >= footer)) return false;
    ComPtr<IUnknown> range_unk;
    if (FAILED(plan->get_CurrentRange(range_unk.put())) || !range_unk) return true;
    auto range = range_unk.query<IPrintRange>();
    SHORT first = 0, last = 0;
    if (range && SUCCEEDED(range->get_HeadingPosition(0, &first)) && SUCCEEDED(range->get_HeadingPosition(1, &last)))
        return row >= first && row <= last;
    return true;
}

// Marks the rows between first and last, given in either order. The marking is an exclusive or, so
// a second call with the same rows over an unchanged picture takes it away again. Selected rows
// are left out only when the span covers more than one row.
void CProjView::InvertItemRows(int first, int last)
{
    // The sheet takes row indexes as SHORT, so the test is made after the narrowing: 40000 becomes
    // -25536 and is refused, as is the -1 HitItemRow leaves when it finds nothing.
    if (static_cast<SHORT>(first) < 0 || static_cast<SHORT>(last) < 0) return;
    HWND hwnd = control_window();
    if (!IsWindow(hwnd)) return;
    HDC dc = GetDC(hwnd);
    if (!dc) return;
    for (int i = std::min(first, last); i <= std::max(first, last); ++i)
        InvertItemRow(dc, i, first != last);
    ReleaseDC(hwnd, dc);
}

// Without a sheet the band is the whole item area below the header, whatever the index.
void CProjView::InvertItemRow(HDC hdc, int index, bool skip_selected)
{
    RECT band{0, layout_.header_height, layout_.item_area_width, layout_.draw_bottom};
    if (sheet_) {
        if (skip_selected) {
            ComPtr<IUnknown> item;
            sheet_->get_ItemObject(static_cast<SHORT>(index), item.put());
            // COM gives one object the same IUnknown pointer however it is reached, so this is the
            // form to compare with the pointers in selected_rows_.
            ComPtr<IUnknown> id;
            if (item) item->QueryInterface(IID_IUnknown, id.put_void());
            if (id && std::find(selected_rows_.begin(), selected_rows_.end(), id.get()) != selected_rows_.end()) return;
        }
        LONG top = 0, bottom = 0;
        // A row ends where the next one begins, hence index + 1. One pixel is left at each end:
        // tops of 40 and 60 give a band from 41 to 59.
        sheet_->_SHtoLP(1, index, 0, &top, 0);
        sheet_->_SHtoLP(1, index + 1, 0, &bottom, 0);
        band.top = std::max(top + 1, layout_.header_height);
        band.bottom = std::min(bottom - 1, layout_.draw_bottom);
    }
    // A row scrolled out of view is clamped to a reversed band: one from 0 to 20 under a header of
    // 40 becomes 40 to 19 and is not drawn.
    if (band.top >= band.bottom) return;
    HGDIOBJ old = SelectObject(hdc, brushes_[kRowMarkBrush].get());
    PatBlt(hdc, band.left, band.top, band.right - band.left, band.bottom - band.top, PATINVERT);
    // The brush belongs to brushes_ and must not stay selected in a DC that the caller releases.
    SelectObject(hdc, old);
}

}  // namespace arrowpane
