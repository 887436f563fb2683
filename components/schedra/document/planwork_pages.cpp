// The print pages of a project: how many time columns and row units each printed page holds,
// the page count, and the print metrics of the current page.
#include <chronoruler/iqtimescale.h>
#include <presetta/iqcalset.h>
#include <schedra/iprintrange.h>

#include <algorithm>

#include "page_division.h"
#include "planwork.h"

namespace schedra {

using platform::ComPtr;

namespace {

LONG pages_ceil_div(LONG a, LONG b)
{
    return b <= 0 ? 0 : (a + b - 1) / b;
}

// Page-set modes outside 0..4 are taken as mode 2 (and stored so).
SHORT settle_mode(SHORT& mode)
{
    if (mode < 0 || mode > 4) mode = 2;
    return mode;
}

// The page size or count the page-set mode asks for: returns the count and sets the size where
// the mode fixes it. `columns` is what every column on one page would take; mode 2 asks for
// pages of `mode2_width` columns.
LONG requested_count(SHORT& mode, LONG unit_per_page, LONG asked, LONG columns, LONG mode2_width, LONG& size)
{
    switch (settle_mode(mode)) {
    case 0:
        size = asked;
        return unit_per_page;
    case 1:
        return unit_per_page;
    case 2:
        size = mode2_width;
        return columns;
    default:
        return columns;
    }
}

// Divides the chart width; a count of 0 in the growing modes leaves everything as it was.
void split(SHORT mode, LONG length, LONG& size, LONG& count)
{
    if ((mode == 3 || mode == 4) && count == 0) return;
    LONG rest = 0;
    SplitLengthIntoPages(mode, length, &size, &count, &rest);
}

}  // namespace

void CPlanwork::PrintColumnSpan(LONG& first, LONG& span)
{
    first = 0;
    span = sheet_.screen.pt1.x;
    sheet_.print.pt1.x = sheet_.screen.pt1.x;
    ComPtr<IPrintRange> range = current_range_ ? current_range_.query<IPrintRange>() : ComPtr<IPrintRange>();
    if (!range) return;
    LONG last = 0;
    range->get_StartID(&first);
    range->get_EndID(&last);
    DATE end_date = 0;
    LONG holiday = 0;
    if (!is_show_holiday_ && time_scale_ && SUCCEEDED(range->get_EndDate(&end_date)) &&
        SUCCEEDED(time_scale_->get_IsHolidayDateTime(end_date, &holiday)) && holiday) {
        span = last - first;
        sheet_.print.pt1.x = last;
    } else {
        span = last - first + 1;
        sheet_.print.pt1.x = last + 1;
    }
}

LONG CPlanwork::CalcPrintLayout(const RECT& area)
{
    auto& s = sheet_;
    s.print.pt1.y = s.screen.pt1.y;
    LONG first = 0, span = 0;
    PrintColumnSpan(first, span);
    SIZE cell = GetPrintCellSize();
    if (cell.cx == 0 || cell.cy == 0) cell = {1, 1};
    GetItemFieldUnits(false);
    const LONG units = GetItemFieldUnits(true);
    const LONG r = cell.cy + 2;
    s.raw_item_field_width = units * cell.cx;
    s.print.ptOrg.x = area.left + units * cell.cx;
    s.print.ptOrg.y = GetCalRowCount() * r + area.top;
    print_column_width_ = s.unit_factor * std::max<LONG>(1, AdjustUnitCount(cell.cx));
    LONG minimum = 0;
    get_MinColumnUnitWidth(1, &minimum);
    s.print_row_height = r;
    s.print.szUnit.cy = r;

    LONG count =
        requested_count(page_set_mode_, unit_per_page_, s.print.rad, s.print.pt1.x, minimum, s.print.szUnit.cx);
    split(page_set_mode_, area.right - s.print.ptOrg.x, s.print.szUnit.cx, count);
    unit_per_page_ = static_cast<SHORT>(count);
    s.print.sz0.cy = r > 0 ? (area.bottom - s.print.ptOrg.y) / r + 1 : 0;

    CalcPrintPages(area);
    max_page_ = std::max<LONG>(max_page_, 1);
    current_page_ = static_cast<SHORT>(std::clamp<LONG>(current_page_, 1, max_page_));

    const LONG p = current_page_ - 1;
    s.current_column_page = p % std::max<LONG>(s.pages_across, 1);
    const LONG c = std::max<LONG>(s.print.sz0.cx, 1);
    const LONG n = std::max<LONG>(pages_ceil_div(span, c), 1);
    s.print.pt0.x = (p % n) * c + first;
    s.print.pt0.y = CalcPageTopRow(area, p / n);
    s.print.pt1.y = s.print_rows ? static_cast<LONG>(s.print_rows->size()) - 1 : 0;
    if (!s.items || s.items->empty()) s.print.pt1.y = 0;
    return 1;
}

LONG CPlanwork::CalcPrintPages(const RECT& area)
{
    auto& s = sheet_;
    s.page_row_starts.clear();
    LONG first = 0, span = 0;
    PrintColumnSpan(first, span);
    const LONG width = area.right - s.raw_item_field_width - area.left;
    if (s.print.rad == 0) s.print.rad = 1;

    LONG count =
        requested_count(page_set_mode_, unit_per_page_, s.print.rad, span, print_column_width_, s.print.szUnit.cx);
    split(page_set_mode_, width, s.print.szUnit.cx, count);
    unit_per_page_ = static_cast<SHORT>(count);
    LONG c = count;
    const LONG fallback = count != 0 ? count : 1;

    // Pages hold whole days (hour units) or whole hours (minute units) where the calendar
    // shows them.
    SHORT ts = 0, tu = 0;
    if (time_scale_) {
        time_scale_->get_TimeScale(&ts);
        time_scale_->get_TimeUnit(&tu);
    }
    if (ts == 0) ts = 1;
    const LONG dm = CalendarDisplayMode();
    LONG k = 0;
    if (tu == 1 && dm < 2) k = 24 / ts;
    if (tu == 2 && dm == 5) k = 60 / ts;
    if (tu == 2 && dm == 0) k = 1440 / ts;
    if (k > 0) c = (c / k) * k;
    if (c <= 0) c = fallback > 0 ? fallback : 1;

    s.pages_across = std::max<LONG>(pages_ceil_div(span, c), 1);
    s.print.sz0.cx = c;
    s.print_column_unit_width = width / c;
    if (page_set_mode_ < 4) s.print.ptOrg.x += width - (width / c) * c;

    const LONG height = area.bottom - s.print.ptOrg.y;
    LONG rows_per_page = s.print_row_height > 0 ? height / s.print_row_height : 0;
    if ((page_set_mode_ == 3 || page_set_mode_ == 4) && s.print_rows) {
        LONG total = 0;
        for (const SheetItemRow* row : *s.print_rows)
            total += row->height;
        total = std::max<LONG>(total, 1);
        s.print_row_height = std::max<LONG>(1, height / total);
        rows_per_page = height / s.print_row_height;
    }

    LONG pages_down = 1;
    if (s.print_rows) {
        s.page_row_starts.push_back(0);
        LONG fill = 0, total = 0;
        for (const SheetItemRow* row : *s.print_rows) {
            const LONG h = row->height;
            fill += h;
            total += h;
            if (fill <= rows_per_page) continue;
            if (fill - h == 0) {
                s.page_row_starts.push_back(static_cast<ULONG>(total));  // the row fills its page alone
                fill = 0;
            } else {
                s.page_row_starts.push_back(static_cast<ULONG>(total - h));
                fill = h;
            }
        }
        // A last row that filled its page alone has closed it already: no empty page follows.
        if (s.page_row_starts.size() == 1 || s.page_row_starts.back() != static_cast<ULONG>(total))
            s.page_row_starts.push_back(static_cast<ULONG>(total));
        pages_down = std::max<LONG>(static_cast<LONG>(s.page_row_starts.size()) - 1, 1);
    }
    s.pages_down = pages_down;
    max_page_ = std::max<LONG>(pages_down * s.pages_across, 1);
    return max_page_;
}

LONG CPlanwork::CalcPageTopRow(const RECT& area, LONG page)
{
    auto& s = sheet_;
    const auto& starts = s.page_row_starts;
    if (starts.empty()) return s.print.pt0.y;
    if (page < 0 || page + 1 >= static_cast<LONG>(starts.size())) return 0;
    const LONG first = static_cast<LONG>(starts[page]), next = static_cast<LONG>(starts[page + 1]);
    if (next <= first) return first;
    const LONG units = next - first;
    s.print_row_unit_height = (area.bottom - s.print.ptOrg.y) / units;
    // The pixels the rows leave go to the calendar band.
    const LONG header = area.bottom - s.print_row_unit_height * units;
    const LONG rows = GetCalRowCount();
    if (rows > 0) s.print.szUnit.cy += (header - s.print.ptOrg.y) / rows;
    s.print.ptOrg.y = header;
    return first;
}

}  // namespace schedra
