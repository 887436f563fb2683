#pragma once
// The sheet of a project: the grid of time columns and item rows that every view, painter and
// network object measures itself against. Two sets of metrics describe it, one for the screen
// and one for the printed page; the item rows, the rows that print and the row start tables
// complete it. The conversions between sheet positions (column, or item row plus sub-line) and
// logical pixels live here, free of COM, so that they can be tested and measured on their own.
#include <platform/com/com_ptr.h>
#include <platform/com/types.h>
#include <platform/gdi/types.h>
#include <platform/storage/font.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace schedra {

// One form of the sheet, eleven signed values in their stored order.
struct SheetMetrics {
    POINT pt0{};    // x LeftColumn (first visible column), y TopRow (first visible row unit)
    POINT pt1{};    // x Columns, y Rows (the total of the row heights)
    POINT ptOrg{};  // x RowHeaderWidth (where column LeftColumn starts), y ColumnHeaderHeight
    SIZE sz0{};     // screen: kept only; print: columns per page, row units per page
    SIZE szUnit{};  // screen: pixels per column and per row unit; print: page column width, CalUnitHeight
    LONG rad = 0;   // screen: bias added to x before it becomes a column; print: the asked column width
};

// One row of the item field.
struct SheetItemRow {
    SHORT height = 1;                   // in row units
    platform::ComPtr<IUnknown> item;    // the item (IRostel) the row shows
    platform::ComPtr<IUnknown> line;    // the row's separator line (IQLine2)
    std::vector<std::u16string> texts;  // sub-texts 1..n; sub-text 0 is the item's name
    platform::ComPtr<IFontDisp> font;   // the row's own font
    OLE_COLOR font_color = 0;           // meaningful only while the row has its own font
    LONG hidden = 0;                    // left out of print
    LONG format = 1;
    platform::ComPtr<IUnknown> reference;
    LONG reset_flag = 1;  // 1 for a new row: reading prepares its line and empties its texts
    LONG copy_flags = 0;  // bit 0: a copy takes over the font and font colour
};

using SheetRowList = std::vector<std::unique_ptr<SheetItemRow>>;

// A conversion's answer: the segment and offset, and whether the point was inside the rows.
struct SheetPosition {
    LONG segment = 0;
    LONG offset = 0;
    bool in_range = false;
    bool written = false;  // false when nothing was written (an empty row list)
};

struct SheetState {
    SheetState() { Reset(); }
    SheetMetrics screen, print;
    LONG print_row_height = 1;  // one row unit before a page stretches its rows
    LONG page_column_width = 1;
    LONG raw_item_field_width = 1;
    std::unique_ptr<SheetRowList> items;                   // absent until the layout makes it
    std::optional<std::vector<SheetItemRow*>> print_rows;  // the item rows that print, borrowed
    std::vector<std::pair<LONG, LONG>> print_map;          // (item row, print row or -1), then (rows, print rows)
    LONG print_column_unit_width = 1, print_row_unit_height = 1;
    std::vector<LONG> row_starts, print_row_starts;
    // Whether the table rises with the rows (no row of negative height), so that a row can be
    // found by halving it.
    bool row_starts_rise = true, print_row_starts_rise = true;

    // The page grid of the print layout.
    std::vector<ULONG> page_row_starts;
    LONG pages_across = 1, pages_down = 1, current_column_page = 0;
    LONG unit_factor = 3;  // time columns per cell width
    LONG screen_header_units = 0, print_header_units = 0;

    // Initial values of both sets; the row lists go.
    void Reset();
    // Row start tables over the item rows and over the print rows.
    void BuildRowStarts();
    void BuildPrintRowStarts();
    SHORT row_count() const { return items ? static_cast<SHORT>(items->size()) : 0; }
    SheetItemRow* row(LONG index) const
    {
        return items && index >= 0 && index < static_cast<LONG>(items->size()) ? (*items)[index].get() : nullptr;
    }
};

// The print row of an item row through the print map: the first pair naming it, else 0.
LONG PrintRowOf(const SheetState& s, LONG item_row);

// Sheet position to logical pixel in one direction (0 horizontal, any other vertical); nullopt
// when the row index lies outside the row start table.
std::optional<LONG> SheetToLogical(const SheetState& s, SHORT direction, LONG segment, LONG offset, bool print);

// Logical pixel to sheet position in one direction. `month_mode` says the calendar shows a
// month display, where x takes no bias; `online` lets a point just below a row's end belong to
// it on its bottom line. Nothing is written for a unit size of 0 or less.
SheetPosition LogicalToSheet(const SheetState& s, SHORT direction, LONG z, bool online, bool print, bool month_mode);

}  // namespace schedra
