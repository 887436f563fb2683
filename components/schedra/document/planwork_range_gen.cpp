// Print ranges made one per month or per week of a period, each widened by the neighbouring
// months or weeks the document's flags ask for, spanning every item row, named after its main
// month or week and carrying that month's or week's dates as its managed dates.
#include <platform/com/runtime.h>
#include <platform/com/variant.h>
#include <platform/ui/service.h>

#include <chronoruler/iqtimescale.h>
#include <cmath>
#include <schedra/iprintrange.h>

#include "planwork.h"
#include "schedra_strings.h"

namespace schedra {

using platform::ComPtr;

// Cuts a period into print ranges by sliding a window of calendar boundaries over it, and builds
// their names from number patterns. Both generators clip the period to the time scale, keep four
// successive month or week starts, and turn the window's two ends into column numbers for
// AddPrintRange. The window then moves on by one month or week, so widened ranges overlap. The
// date helpers pass an invalid date along as NaN, which ends the loops instead of raising an
// error.
std::u16string FormatNumbers(std::u16string_view pattern, std::initializer_list<int> numbers)
{
    std::u16string out;
    auto next = numbers.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // "%0Nd" takes the next number, zero-padded to N digits.
        if (pattern[i] == u'%' && i + 3 < pattern.size() && pattern[i + 1] == u'0' && pattern[i + 3] == u'd' &&
            next != numbers.end()) {
            const int width = pattern[i + 2] - u'0';
            const int value = *next++;
            std::string digits = std::to_string(std::abs(value));
            // A minus sign uses up one place of the width: with "%03d", 7 becomes "007" and -5
            // becomes "-05".
            while (static_cast<int>(digits.size()) < width - (value < 0 ? 1 : 0))
                digits.insert(digits.begin(), '0');
            if (value < 0) out.push_back(u'-');
            for (char c : digits)
                out.push_back(static_cast<char16_t>(c));
            // The loop's own increment skips the fourth character of the placeholder.
            i += 3;
            continue;
        }
        out.push_back(pattern[i]);
    }
    return out;
}

namespace {

// NaN compares false with everything, so test with valid() and not with ==.
constexpr DATE kInvalid = std::numeric_limits<double>::quiet_NaN();

bool valid(DATE d)
{
    return !std::isnan(d);
}

// Dates before 30 December 1899 count their time of day the other way; the linear count runs
// straight through.
double range_to_linear(DATE d)
{
    // For example -1.25 is 6:00 on the day numbered -1; it becomes -1 + 0.25 = -0.75 on the linear
    // count.
    if (d >= 0) return d;
    const double whole = std::ceil(d);
    return whole + (whole - d);
}
DATE range_from_linear(double x)
{
    // Undoes the step above: -0.75 has the floor -1 and the fraction 0.25, which gives -1.25
    // again.
    if (x >= 0) return x;
    const double whole = std::floor(x);
    const double frac = x - whole;
    return frac == 0 ? whole : whole - frac;
}
// Adds on the linear count so that the time of day survives crossing day zero: 0.25 less one day
// is -0.75 linear, hence -1.25.
DATE add_days(DATE d, int days)
{
    return valid(d) ? range_from_linear(range_to_linear(d) + days) : kInvalid;
}

bool split(DATE d, SYSTEMTIME& st)
{
    return valid(d) && VariantTimeToSystemTime(d, &st);
}
DATE make_date(int year, int month, int day)
{
    // Variant dates end with the year 9999, so the month after December 9999 is invalid and stops
    // the monthly loop.
    if (year > 9999) return kInvalid;
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    DATE d = 0;
    return SystemTimeToVariantTime(&st, &d) ? d : kInvalid;
}

// Day 1 of the month after d's, at midnight.
DATE next_month(DATE d)
{
    SYSTEMTIME st{};
    if (!split(d, st)) return kInvalid;
    return st.wMonth == 12 ? make_date(st.wYear + 1, 1, 1) : make_date(st.wYear, st.wMonth + 1, 1);
}
// The 15th of d's month (or of the month before it), at midnight.
DATE fifteenth(DATE d, bool month_before)
{
    SYSTEMTIME st{};
    if (!split(d, st)) return kInvalid;
    int year = st.wYear, month = st.wMonth;
    // January steps back to December of the year before.
    if (month_before && --month == 0) month = 12, --year;
    return make_date(year, month, 15);
}
DATE midnight(DATE d)
{
    SYSTEMTIME st{};
    return split(d, st) ? make_date(st.wYear, st.wMonth, st.wDay) : kInvalid;
}
int weekday(DATE d)  // 0 Sunday
{
    const long day = static_cast<long>(std::floor(range_to_linear(d)));
    // Day 0 gives 13 % 7 = 6, Saturday, and day 1 gives 0, Sunday. The added 7 keeps days before
    // day 0 from giving a negative result.
    return static_cast<int>(((day % 7) + 7 + 6) % 7);  // 30 December 1899 was a Saturday
}
// Always moves forward: a Sunday gives the Sunday a week later, a Wednesday the one four days on.
// The time of day is kept.
DATE next_sunday(DATE d)
{
    return valid(d) ? add_days(d, 7 - weekday(d)) : kInvalid;
}
bool not_later(DATE a, DATE b)
{
    // The allowance is half a second, which absorbs rounding in the fractional days. With NaN on
    // either side the answer is false.
    return range_to_linear(a) <= range_to_linear(b) + 1.0 / 172800;
}

// The window end for a pair of widening flags: one, two or three steps after the start.
int window_steps(LONG prev, LONG next)
{
    // The result is at most 3, the last index of the four boundaries the generators hold.
    return 1 + (prev != 0 ? 1 : 0) + (next != 0 ? 1 : 0);
}

}  // namespace

HRESULT CPlanwork::GenerateMonthlyRange(DATE dtStart, DATE dtEnd, LONG)
{
    if (!time_scale_) return E_FAIL;
    DATE start = dtStart, limit = dtEnd;
    DATE scale_start = 0;
    if (SUCCEEDED(time_scale_->get_StartDate(&scale_start)) && range_to_linear(scale_start) > range_to_linear(start))
        start = scale_start;
    LONG units = 0;
    DATE scale_end = 0;
    // Columns are numbered from 0, so the time at index units is the end boundary just after the
    // last column.
    if (SUCCEEDED(time_scale_->get_Units(&units)) && SUCCEEDED(time_scale_->GetTime(units, 1, &scale_end)) &&
        range_to_linear(scale_end) < range_to_linear(limit))
        limit = scale_end;
    const auto rows = SheetItemRowCount(self());
    const SHORT last_row = rows && *rows > 0 ? static_cast<SHORT>(*rows - 1) : 0;

    SYSTEMTIME st{};
    DATE m[4];
    // A month already begun is skipped: a start on 15 March makes 1 April the first boundary.
    m[0] = split(start, st) && st.wDay == 1 ? start : next_month(start);
    for (int i = 1; i < 4; ++i)
        m[i] = next_month(m[i - 1]);
    const int steps = window_steps(is_prev_month_, is_next_month_);
    int made = 0;
    // The window's closing boundary must itself lie within the limit, so a plain March range is
    // made only if the limit reaches 1 April.
    while (valid(m[steps]) && not_later(m[steps], limit)) {
        // A flag of 2 takes only half of the neighbouring month. With both flags 2 and a window
        // from 1 April to 1 July, the range runs from 15 April to 15 June around May.
        const DATE range_start = is_prev_month_ == 2 ? fifteenth(m[0], false) : m[0];
        const DATE range_end = is_next_month_ == 2 ? fifteenth(m[steps], true) : m[steps];
        LONG first = 0, last = 0;
        time_scale_->GetID(range_start, is_show_holiday_, &first);
        time_scale_->GetID(range_end, is_show_holiday_, &last);
        // An unhalved end is the first day of the following month, so the last column is the one
        // before it; the 15th is itself part of the range.
        if (is_next_month_ != 2) --last;
        const DATE main = is_prev_month_ ? m[1] : m[0];
        SYSTEMTIME ms{};
        split(main, ms);
        const DATE main_start = make_date(ms.wYear, ms.wMonth, 1);
        // One day back from the next month's first day gives the last day for any month length.
        // The managed dates cover the main month alone, however wide the range is.
        const DATE main_end = add_days(next_month(main_start), -1);
        ComPtr<IUnknown> made_range;
        if (const HRESULT hr = AddPrintRange(first, last, 0, last_row, made_range.put()); FAILED(hr)) return hr;
        if (auto range = made_range ? made_range.query<IPrintRange>() : ComPtr<IPrintRange>()) {
            platform::Bstr name(FormatNumbers(strings::kMonthlyRangeName, {ms.wYear, ms.wMonth}));
            range->put_IsSync(0);
            range->put_Name(name.get());
            range->put_ManagedStartDate(main_start);
            range->put_ManagedEndDate(main_end);
        }
        ++made;
        // Moves one month, not one window, so that each following month gets its turn as the main
        // month.
        for (int i = 0; i < 3; ++i)
            m[i] = m[i + 1];
        m[3] = next_month(m[3]);
    }
    if (made == 0) AfxMessageBox(strings::kPeriodTooShort, MB_OK);
    dirty_ = true;
    return S_OK;
}

HRESULT CPlanwork::GenerateWeeklyRange(DATE dtStart, DATE dtEnd, LONG)
{
    if (!time_scale_) return E_FAIL;
    DATE start = dtStart, limit = dtEnd;
    DATE scale_start = 0, scale_end = 0;
    if (SUCCEEDED(time_scale_->get_StartDate(&scale_start)) && range_to_linear(scale_start) > range_to_linear(start))
        start = scale_start;
    if (SUCCEEDED(time_scale_->get_EndDate(&scale_end)) && range_to_linear(scale_end) < range_to_linear(limit)) limit = scale_end;
    const auto rows = SheetItemRowCount(self());
    const SHORT last_row = rows && *rows > 0 ? static_cast<SHORT>(*rows - 1) : 0;

    DATE w[4];
    // Weeks start on Sunday; a start on Wednesday the 3rd moves to Sunday the 7th, and the partial
    // week is skipped.
    w[0] = weekday(start) == 0 ? start : next_sunday(start);
    for (int i = 1; i < 4; ++i)
        w[i] = next_sunday(w[i - 1]);
    const int steps = window_steps(is_prev_week_, is_next_week_);
    int made = 0;
    while (valid(w[steps]) && not_later(w[steps], limit)) {
        LONG first = 0, last = 0;
        time_scale_->GetID(w[0], is_show_holiday_, &first);
        time_scale_->GetID(w[steps], is_show_holiday_, &last);
        // The closing boundary is the Sunday after the window, so the range ends on the column
        // before it.
        --last;
        // The boundaries carry the start's time of day, which the managed dates must not. With a
        // previous week included, the second Sunday is the main one.
        const DATE sunday = midnight(is_prev_week_ ? w[1] : w[0]);
        SYSTEMTIME ss{};
        split(sunday, ss);
        ComPtr<IUnknown> made_range;
        if (const HRESULT hr = AddPrintRange(first, last, 0, last_row, made_range.put()); FAILED(hr)) return hr;
        if (auto range = made_range ? made_range.query<IPrintRange>() : ComPtr<IPrintRange>()) {
            platform::Bstr name(FormatNumbers(strings::kWeeklyRangeName, {ss.wYear, ss.wMonth, ss.wDay}));
            range->put_IsSync(0);
            range->put_Name(name.get());
            range->put_ManagedStartDate(sunday);
            // Sunday plus 6 is the Saturday that closes the main week.
            range->put_ManagedEndDate(add_days(sunday, 6));
        }
        ++made;
        for (int i = 0; i < 3; ++i)
            w[i] = w[i + 1];
        w[3] = next_sunday(w[3]);
    }
    // A period too short for even one window is reported to the user, while the caller still gets
    // S_OK.
    if (made == 0) AfxMessageBox(strings::kPeriodTooShort, MB_OK);
    dirty_ = true;
    return S_OK;
}

}  // namespace schedra
