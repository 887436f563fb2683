/*
 * Works out how many time units fit on a printed page and how wide each becomes, words the result,
 * and rescales the paper when the units leave much of it empty. The functions keep no state: the
 * count and width from unit_count can be handed on to unit_count_text and adapt_paper. Widths and
 * counts are whole numbers, so a remainder of the page may stay unused.
 */
#include "page_division.h"

#include <platform/text/number.h>

#include <algorithm>
#include <string>

#include "pressdesk_strings.h"

namespace pressdesk {

namespace {

// Fills the first %d only, so a format with two takes two calls in order. Without a %d the digits
// are appended.
std::u16string with_number(std::u16string_view format, int value)
{
    const std::string digits = std::to_string(value);
    std::u16string out;
    const std::size_t at = format.find(u"%d");
    out.append(format.substr(0, at));
    out.append(digits.begin(), digits.end());
    if (at != std::u16string_view::npos) out.append(format.substr(at + 2));
    return out;
}

}  // namespace

UnitCount unit_count(int mode, int available, int unit_width, int units_per_page, int total_units, int min_unit_width)
{
    UnitCount c;
    switch (mode) {
    case kByWidth:
        c.width = unit_width;
        c.per_page = unit_width < 1 ? 0 : available / unit_width;
        break;
    case kByCount:
        c.per_page = units_per_page < 1 ? 0 : units_per_page;
        c.width = c.per_page > 0 ? available / c.per_page : 0;
        break;
    case kOnePage:
        // Without units there is nothing to divide.
        if (total_units < 1) {
            c.width = unit_width;
            c.per_page = 0;
            break;
        }
        c.width = available / total_units;
        c.per_page = total_units;
        // With 700 available and 1000 units the width comes to 0; it is raised to 1 and the page
        // takes 700 units, not all.
        if (c.width < 1) {
            c.width = 1;
            c.per_page = available;
        }
        break;
    default:
        c.width = min_unit_width;
        c.per_page = total_units;
        if (c.width >= 1) {
            // With 1000 available, a minimum of 30 and 20 units, m is min(33, 20) = 20 and the
            // width grows to 50.
            const int m = std::min(available / c.width, total_units);
            if (m > 0) {
                c.per_page = m;
                c.width = available / m;
            }
        }
        break;
    }
    return c;
}

std::u16string unit_name(int time_unit, int time_scale)
{
    switch (time_unit) {
    case 0:
        return text::kUnitDay;
    case 1:
        return with_number(text::kUnitHours, time_scale);
    case 2:
        return with_number(text::kUnitMinutes, time_scale);
    default:
        return {};
    }
}

std::u16string unit_count_text(int per_page, int total_units, std::u16string_view unit)
{
    std::u16string out = with_number(text::kUnitCountFormat, std::min(total_units, per_page));
    out = with_number(out, total_units);
    const std::size_t at = out.find(u"%s");
    if (at != std::u16string::npos) out.replace(at, 2, unit);
    return out;
}

AdaptedPaper adapt_paper(int per_page, int unit_width, int item_field, int available, int paper_width, int paper_height)
{
    AdaptedPaper p{unit_width, paper_width, paper_height, false};
    const int room = available + item_field;
    // No width at all: nothing to scale by.
    if (room == 0) return p;
    const double used = static_cast<double>(per_page) * unit_width + item_field;
    // Example: 10 units of 50 plus a field of 100 use 600 of 1000. The width becomes 51, need is
    // 640, and both paper sides shrink to 64 percent.
    if (used * 1.1 < room) {
        p.unit_width = unit_width + 1;
        const int need = static_cast<int>((static_cast<double>(per_page) * p.unit_width + item_field) * 1.05);
        p.width = MulDiv(paper_width, need, room);
        p.height = MulDiv(paper_height, need, room);
    }
    if (p.width > kMaxPaper) {
        p.width = kMaxPaper;
        p.cut = true;
    }
    if (p.height > kMaxPaper) {
        p.height = kMaxPaper;
        p.cut = true;
    }
    return p;
}

}  // namespace pressdesk
