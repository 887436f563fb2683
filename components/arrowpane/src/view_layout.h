#pragma once
// The layout metrics of the network view and the plain rules that compute them: the split
// point, the sheet's metrics as the view sees them, the drawn extents, the scroll steps, the
// scroll positions that the scroll codes lead to and the zoom step of the wheel. They take no
// objects, so that painters, hit tests and trackers agree on them and tests can state them.
#include <platform/com/types.h>
#include <platform/gdi/types.h>

#include <optional>

namespace arrowpane {

// What the view reads of the document's sheet geometry (screen metrics) and item columns.
struct SheetFigures {
    LONG columns = 0;
    LONG rows = 0;
    LONG row_header_width = 0;
    LONG column_header_height = 0;
    LONG column_width = 0;
    LONG row_height = 0;
    LONG unit_per_page = 0;
    LONG left_column = 0;
    LONG right_column = 0;
    LONG top_row = 0;
    LONG bottom_row = 0;
    LONG item_field_width = 0;
    std::optional<LONG> title_len;  // the item columns' total width; none without item columns
};

struct ViewLayout {
    LONG item_area_width = 0;  // x of the split
    LONG header_height = 0;    // y of the split
    LONG columns = 0;
    LONG rows = 0;
    LONG column_width = 0;
    LONG row_height = 0;
    LONG unit_per_page = 0;
    LONG left_column = 0;
    LONG right_column = 0;
    LONG top_row = 0;
    LONG bottom_row = 0;
    LONG item_field_width = 0;
    LONG item_unit = 0;
    LONG draw_right = 0;
    LONG draw_bottom = 0;
    SHORT node_radius = 0;
    SHORT bar_offset = 0;
    LONG h_line_step = 4;
    LONG v_line_step = 1;
    LONG h_page_step = 14;
    LONG v_page_step = 5;
};

// The scroll bar settings of one direction.
struct ScrollFigures {
    int min = 0;
    int max = 0;
    int page = 1;
    int pos = 0;
};

// Recomputes the metrics from the sheet (defaults without one) for the visible clip rectangle;
// `scroll_bar_height` is the system height of a horizontal scroll bar.
void ComputeLayout(ViewLayout& layout, const SheetFigures* sheet, const RECT& clip, int scroll_bar_height);
ScrollFigures HorizontalScroll(const ViewLayout& layout);
ScrollFigures VerticalScroll(const ViewLayout& layout);

// The position a scroll-bar code leads to (SB_LINEUP ... SB_ENDSCROLL); none for end scroll and
// unknown codes. The lower bound is 0, the upper `last`.
std::optional<LONG> ScrolledPosition(int code, int thumb, LONG current, LONG line_step, LONG page_step, LONG last);

// The screen font size after one Ctrl+wheel step: by 2 towards the delta's sign, kept within
// 5..72 for sizes from 0 up and within -10..-1 for negative sizes.
SHORT ZoomedFontSize(SHORT size, int delta);

// The placement code of a text box against its anchor: bits 2 and 4 horizontal, 8 and 16
// vertical (both set: centred; the first alone: left of or above the anchor; neither: right of
// or below it). Answers the box of the given size.
RECT PlaceTextBox(POINT anchor, LONG cx, LONG cy, int code);

// Whether the straight segment from a to b meets the rectangle.
bool SegmentMeetsRect(POINT a, POINT b, const RECT& rect);

// Limits a text position to what the device context takes.
LONG ClampTextPosition(LONG value);

}  // namespace arrowpane
