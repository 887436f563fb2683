#include "view_layout.h"

#include <platform/text/number.h>

#include <algorithm>
#include <cstdint>

namespace arrowpane {

namespace {

// The drawn end of one direction: the clip edge, or the end of the sheet when the sheet ends
// inside the window.
LONG drawn_end(LONG clip_edge, LONG split, LONG unit, LONG count, LONG first)
{
    if (unit > 0 && (clip_edge - split) / unit >= count - first) return split + unit * (count - first);
    return clip_edge;
}

}  // namespace

void ComputeLayout(ViewLayout& l, const SheetFigures* sheet, const RECT& clip, int scroll_bar_height)
{
    if (sheet) {
        l.columns = sheet->columns;
        l.rows = sheet->rows;
        l.item_area_width = sheet->row_header_width;
        l.header_height = sheet->column_header_height;
        l.column_width = sheet->column_width;
        l.row_height = sheet->row_height;
        l.unit_per_page = sheet->unit_per_page;
        l.left_column = sheet->left_column;
        l.right_column = sheet->right_column;
        l.top_row = sheet->top_row;
        l.bottom_row = sheet->bottom_row;
        l.item_field_width = sheet->item_field_width;
        const LONG units = sheet->title_len.value_or(30) + 5;
        l.item_unit = units > 0 ? l.item_area_width / units : 0;
    } else {
        l.item_area_width = 200;
        l.header_height = 2 * scroll_bar_height;
        l.columns = 100;
        l.rows = 10;
        l.column_width = 20;
        l.row_height = 20;
        l.unit_per_page = 100;
        l.left_column = 0;
        l.right_column = 99;
        l.top_row = 0;
        l.item_unit = 200 / 30;
    }
    l.node_radius = static_cast<SHORT>(std::max<LONG>(1, l.row_height / 4));
    l.bar_offset = static_cast<SHORT>(3 * l.node_radius);
    // A sheet without a column width would give MulDiv's -1: the step stays at least one column.
    l.h_page_step = std::max(1, MulDiv(30, 7, l.column_width));
    l.draw_right = drawn_end(clip.right, l.item_area_width, l.column_width, l.columns, l.left_column);
    l.draw_bottom = drawn_end(clip.bottom, l.header_height, l.row_height, l.rows, l.top_row);
}

ScrollFigures HorizontalScroll(const ViewLayout& l)
{
    return {0, static_cast<int>(l.columns), l.columns >= l.h_page_step ? static_cast<int>(l.h_page_step) : 1,
            static_cast<int>(l.left_column)};
}

ScrollFigures VerticalScroll(const ViewLayout& l)
{
    return {0, static_cast<int>(l.rows - 1), l.rows > l.v_page_step ? static_cast<int>(l.v_page_step) : 1,
            static_cast<int>(l.top_row)};
}

std::optional<LONG> ScrolledPosition(int code, int thumb, LONG current, LONG line_step, LONG page_step, LONG last)
{
    switch (code) {
    case 0:  // line up / left
    case 6:  // top / left edge
        return std::max<LONG>(0, current - line_step);
    case 1:  // line down / right
    case 7:  // bottom / right edge: one line step, not the end
        return std::min(last, current + line_step);
    case 2:
        return std::max<LONG>(0, current - page_step);
    case 3:
        return std::min(last, current + page_step);
    case 4:
    case 5:
        return static_cast<LONG>(static_cast<std::uint16_t>(thumb));
    default:
        return std::nullopt;
    }
}

SHORT ZoomedFontSize(SHORT size, int delta)
{
    const int step = delta > 0 ? 2 : -2;
    const int next = size + step;
    // A negative size never turns positive by the wheel, and a positive one never below 5.
    return static_cast<SHORT>(size >= 0 ? std::clamp(next, 5, 72) : std::clamp(next, -10, -1));
}

namespace {

// The start of a box of `size` along one axis: centred on the anchor with both bits, before it
// with the first alone, after it with neither.
LONG placed_start(LONG anchor, LONG size, int code, int before_bit, int centre_bit)
{
    if ((code & before_bit) && (code & centre_bit)) return anchor - size / 2;
    return (code & before_bit) ? anchor - size : anchor;
}

}  // namespace

RECT PlaceTextBox(POINT a, LONG cx, LONG cy, int code)
{
    const LONG left = placed_start(a.x, cx, code, 2, 4);
    const LONG top = placed_start(a.y, cy, code, 8, 16);
    return RECT{left, top, left + cx, top + cy};
}

bool SegmentMeetsRect(POINT a, POINT b, const RECT& r)
{
    if (a.x == b.x) {
        if (a.x < r.left || a.x > r.right) return false;
        return !(a.y < r.top && b.y < r.top) && !(a.y > r.bottom && b.y > r.bottom);
    }
    if (a.y == b.y) {
        if (a.y < r.top || a.y > r.bottom) return false;
        return !(a.x < r.left && b.x < r.left) && !(a.x > r.right && b.x > r.right);
    }
    // The parameter ranges in which the segment lies within the horizontal and the vertical slab.
    const double dx = b.x - a.x, dy = b.y - a.y;
    double tx0 = (r.left - a.x) / dx, tx1 = (r.right - a.x) / dx;
    double ty0 = (r.top - a.y) / dy, ty1 = (r.bottom - a.y) / dy;
    if (tx0 > tx1) std::swap(tx0, tx1);
    if (ty0 > ty1) std::swap(ty0, ty1);
    const double lo = std::max({tx0, ty0, 0.0});
    const double hi = std::min({tx1, ty1, 1.0});
    return lo <= hi;
}

LONG ClampTextPosition(LONG value)
{
    return std::clamp<LONG>(value, -32000, 32000);
}

}  // namespace arrowpane
