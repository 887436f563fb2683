/*
 * Converts between sheet positions and logical pixels and keeps the tables this rests on.
 * BuildRowStarts and BuildPrintRowStarts sum the row heights into start tables; SheetToLogical
 * looks rows up there, and LogicalToSheet searches them the other way. The tables are not
 * refreshed by the conversions, so they must be rebuilt after the rows or their heights change.
 * For print, the print map first turns an item row into a print row.
 */
#include "sheet_state.h"

#include <algorithm>
#include <cstdint>

namespace schedra {

namespace {

constexpr LONG kInitialExtent = 28672;

void reset_metrics(SheetMetrics& m)
{
    m.pt0 = {0, 0};
    m.pt1 = {kInitialExtent, kInitialExtent};
    m.ptOrg = {0, 0};
    m.sz0 = {kInitialExtent, kInitialExtent};
    m.szUnit = {1, 1};
}

// Entry i is the total height of the rows before row i; the last entry is the total.
template <typename RowRange> std::vector<LONG> row_starts_over(const RowRange& rows, bool& rise)
{
    // Heights 2, 1 and 3 give 0, 2, 3, 6. An empty list gives an empty table, without even the
    // leading 0.
    std::vector<LONG> starts;
    rise = true;
    if (rows.empty()) return starts;
    starts.reserve(rows.size() + 1);
    LONG total = 0;
    starts.push_back(0);
    for (const auto& row : rows) {
        total += row->height;
        rise = rise && row->height >= 0;
        starts.push_back(total);
    }
    return starts;
}

// The pair of the print map that names the item row, or null.
const std::pair<LONG, LONG>* find_pair(const SheetState& s, LONG item_row)
{
    const auto& map = s.print_map;
    // The map is built in row order, so a row's pair normally sits at its own index.
    if (item_row >= 0 && item_row < static_cast<LONG>(map.size()) && map[item_row].first == item_row)
        return &map[item_row];
    for (const auto& pair : map)
        if (pair.first == item_row) return &pair;
    return nullptr;
}

// One direction's scale: a position p lies at pixel (p - first) * unit + origin, where first is
// the scrolled-to column or row unit.
struct Axis {
    LONG unit, origin, first;
};

Axis axis_of(const SheetState& s, SHORT direction, bool print)
{
    const bool vertical = direction != 0;
    if (!print)
        return vertical ? Axis{s.screen.szUnit.cy, s.screen.ptOrg.y, s.screen.pt0.y}
                        : Axis{s.screen.szUnit.cx, s.screen.ptOrg.x, s.screen.pt0.x};
    return vertical ? Axis{s.print_row_unit_height, s.print.ptOrg.y, s.print.pt0.y}
                    : Axis{s.print_column_unit_width, s.print.ptOrg.x, s.print.pt0.x};
}

std::optional<LONG> at_start(const std::vector<LONG>& table, LONG index, const Axis& a, LONG offset)
{
    // The index one past the last row is valid and gives the bottom edge of the rows, since the
    // table has one entry more than there are rows.
    if (index < 0 || index >= static_cast<LONG>(table.size())) return std::nullopt;
    return (table[index] - a.first + offset) * a.unit + a.origin;
}

// Walks rows of the given heights (their starts in `table`) for the row holding z.
template <typename RowRange>
SheetPosition walk_rows(const RowRange& rows, const std::vector<LONG>& table, bool rise, const Axis& a, LONG z,
                        bool online)
{
    SheetPosition out;
    const LONG n = static_cast<LONG>(rows.size());
    if (n == 0) return out;
    out.written = true;
    const LONG tolerance = a.unit >= 3 ? 3 : 1;
    const LONG half = a.unit / 2;
    // The pixel at which row unit 0 starts, which lies before the origin once the sheet is
    // scrolled.
    const LONG base = a.origin - a.first * a.unit;
    auto answer = [&](LONG i, LONG end) {
        const LONG h = rows[i]->height;
        out.segment = i;
        // Counts back from the row's end, rounded to the nearest line. With unit 10, a row of
        // height 3 ending at 70 and z 47, (70 - 47 + 5) / 10 is 2, so the offset is 1.
        out.offset = h - (end - z + half) / a.unit;
        if (online) {
            out.offset = std::max<LONG>(out.offset, 0);
        } else {
            // The order matters for a row of height 1: the offset is first raised to 1, then
            // lowered to 0. Taller rows end up between 1 and h - 1.
            if (out.offset < 1) out.offset = 1;
            if (out.offset >= h) out.offset = h - 1;
        }
        out.in_range = true;
        return out;
    };
    // Halving needs a rising table that matches the row count; otherwise the rows are summed one
    // by one below, under the same rules.
    const bool table_fits = rise && static_cast<LONG>(table.size()) == n + 1;
    if (table_fits) {
        // Row ends rise with the rows, so the first row that holds z is found by halving. Without
        // the on-line rule a point just past a row's end goes on to the next row.
        const LONG reach = online ? tolerance : 0;
        // The search starts at the second entry because entry i + 1 is the end of row i. With a
        // row ending at 40 and unit 10, z 42 still belongs to that row when online, and to the
        // next one otherwise.
        const auto it = std::partition_point(table.begin() + 1, table.end(),
                                             [&](LONG start) { return base + start * a.unit + reach < z; });
        if (it != table.end()) {
            const LONG i = static_cast<LONG>(it - table.begin()) - 1;
            return answer(i, base + *it * a.unit);
        }
        // Below the last row the segment is the row count and the offset counts lines past the
        // end; in_range stays false.
        const LONG end = base + table.back() * a.unit;
        out.segment = n;
        out.offset = (z - end + half) / a.unit;
        return out;
    }
    LONG end = base;
    for (LONG i = 0; i < n; ++i) {
        end += rows[i]->height * a.unit;
        if (z > end + tolerance) continue;
        if (online || z <= end) return answer(i, end);
    }
    out.segment = n;
    out.offset = (z - end + half) / a.unit;
    out.in_range = false;
    return out;
}

}  // namespace

void SheetState::Reset()
{
    reset_metrics(screen);
    reset_metrics(print);
    print.rad = 1;
    print_row_height = 1;
    page_column_width = 1;
    raw_item_field_width = 1;
    print_column_unit_width = 1;
    print_row_unit_height = 1;
    // The print rows borrow pointers into the items, so the two lists have to go together.
    items.reset();
    print_rows.reset();
    print_map.clear();
    row_starts.clear();
    print_row_starts.clear();
    row_starts_rise = print_row_starts_rise = true;
}

void SheetState::BuildRowStarts()
{
    row_starts = items ? row_starts_over(*items, row_starts_rise) : std::vector<LONG>{};
}

void SheetState::BuildPrintRowStarts()
{
    print_row_starts = print_rows ? row_starts_over(*print_rows, print_row_starts_rise) : std::vector<LONG>{};
}

// A result of -1 means the row does not print, while 0 may mean either the first print row or a
// row the map does not name.
LONG PrintRowOf(const SheetState& s, LONG item_row)
{
    const auto* pair = find_pair(s, item_row);
    return pair ? pair->second : 0;
}

std::optional<LONG> SheetToLogical(const SheetState& s, SHORT direction, LONG segment, LONG offset, bool print)
{
    const Axis a = axis_of(s, direction, print);
    // Columns have equal width, so no table is needed and the offset is ignored.
    if (direction == 0) return (segment - a.first) * a.unit + a.origin;
    if (!print) {
        if (!s.items) return (segment - a.first) * a.unit + a.origin;
        if (s.items->empty()) return a.origin;
        // A negative row is taken as row 0, whereas one beyond the table's end gives nullopt.
        return at_start(s.row_starts, segment < 0 ? 0 : segment, a, offset);
    }
    LONG p = PrintRowOf(s, segment);
    if (!s.print_rows) return (p - a.first) * a.unit + a.origin;
    if (s.print_rows->empty()) return a.origin;
    if (p != -1) return at_start(s.print_row_starts, p, a, offset);
    // A row that does not print collapses onto the top of the next row that does.
    const LONG pairs = static_cast<LONG>(s.print_map.size());
    // Starts as the bottom edge of the print rows, the answer when no later row prints. With pairs
    // (0,0), (1,-1), (2,1), item row 1 lands on the start of print row 1.
    LONG taken = static_cast<LONG>(s.print_rows->size());
    for (LONG k = segment + 1; k < pairs; ++k) {
        const auto* pair = find_pair(s, k);
        if (!pair) {
            taken = 0;
            break;
        }
        if (pair->second != -1) {
            taken = pair->second;
            break;
        }
    }
    return at_start(s.print_row_starts, taken, a, 0);
}

SheetPosition LogicalToSheet(const SheetState& s, SHORT direction, LONG z, bool online, bool print, bool month_mode)
{
    const Axis a = axis_of(s, direction, print);
    // Guards the divisions below; the returned position has written false, so callers can tell it
    // from column 0.
    if (a.unit <= 0) return {};
    if (direction == 0 && !month_mode) z += s.screen.rad;
    const bool has_list = direction != 0 && (print ? s.print_rows.has_value() : s.items != nullptr);
    if (!has_list) {
        SheetPosition out;
        // With origin 50, unit 10 and first 4, pixel 73 gives (73 - 50) / 10 + 4 = 6. Results
        // below 0 are clamped to 0.
        out.segment = std::max<LONG>((z - a.origin) / a.unit + a.first, 0);
        out.in_range = out.written = true;
        return out;
    }
    if (print) return walk_rows(*s.print_rows, s.print_row_starts, s.print_row_starts_rise, a, z, online);
    return walk_rows(*s.items, s.row_starts, s.row_starts_rise, a, z, online);
}

}  // namespace schedra
