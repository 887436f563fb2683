// The row kinds of the calendar band: where each kind begins a new cell, the running numbers of
// the cumulative kinds, and the text of a closed cell.
#include "cal_band_row.h"

#include <common/date_format.h>
#include <platform/text/format.h>

#include <cmath>

namespace schedra {

namespace {

// Dates are counted in days, and a day has 86400 seconds, so half a second is 1/172800. It absorbs
// the rounding of dates held as fractions.
constexpr double kHalfSecond = 1.0 / 172800.0;
constexpr UINT kCentreFlags = 0x25;  // DT_CENTER | DT_VCENTER | DT_SINGLELINE
constexpr UINT kLeftFlags = 0x24;    // DT_LEFT | DT_VCENTER | DT_SINGLELINE
constexpr UINT kRightFlags = 0x26;   // DT_RIGHT | DT_VCENTER | DT_SINGLELINE

// Whether date a has reached date b (a later moment, or the same one).
bool reached(const platform::DateTime& a, const platform::DateTime& b)
{
    // A moment up to half a second short of b still counts as having reached it. An invalid date
    // on either side gives false, so an unset mark or base is not reached.
    return a.valid() && b.valid() && a.value() > b.value() - kHalfSecond;
}

int weekday(const platform::DateTime& d)
{
    return d.GetDayOfWeek();  // Sunday 1 to Saturday 7
}

// The month must be 1 to 12, as it indexes the table directly. By the century rule 2000 has a 29
// February and 1900 has not.
int days_in_month(int year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return kDays[month - 1];
}

LONG whole_days(const platform::DateTime& from, const platform::DateTime& to)
{
    // Both times are cut to midnight first, so clock times do not matter: from the 3rd at 18:00 to
    // the 5th at 06:00 is 2. Adding 0.5 before the floor rounds to the nearest day, and the result
    // is negative when to is earlier.
    return static_cast<LONG>(std::floor(CalDays(to).value() - CalDays(from).value() + 0.5));
}

// The cyclic range of weekdays strictly after y and before t.
bool between_weeks(int y, int b, int t)
{
    // Without a wrap, from Tuesday (3) to Friday (6), Thursday (5) lies between.
    if (y < t) return y < b && b < t;
    // Here the range runs over the week's end: from Friday (6) to Monday (2) both Saturday (7) and
    // Sunday (1) lie between. Equal weekdays give an empty range.
    if (t < y) return b > y || b < t;
    return false;
}

}  // namespace

// One set shared by all rows and handed out by reference, so a change shows in every CellText call
// that follows.
CalTextColors& CalBandColors()
{
    static CalTextColors colors;
    return colors;
}

// Cuts a date to midnight. An invalid date comes back as it is, so its status is kept for the
// caller's test.
platform::DateTime CalDays(const platform::DateTime& d)
{
    if (!d.valid()) return d;
    return platform::DateTime(d.GetYear(), d.GetMonth(), d.GetDay(), 0, 0, 0);
}

// Compares moments, not calendar days; callers that mean days pass both sides through CalDays
// first. Two null dates are equal, while a null and a valid one are not.
bool CalSameDate(const platform::DateTime& a, const platform::DateTime& b)
{
    using S = platform::DateTime::Status;
    if (a.GetStatus() == S::null && b.GetStatus() == S::null) return true;
    if (!a.valid() || !b.valid()) return false;
    return std::fabs(a.value() - b.value()) < kHalfSecond;
}

// The wanted day is passed in separately from the date, so shortening it in one month does not
// carry over. With day 31, 31 January leads to 28 February in a common year, and from there to 31
// March. December rolls into January of the next year.
platform::DateTime CalNextMonthMark(const platform::DateTime& from, int day)
{
    if (!from.valid()) return from;
    int year = from.GetYear();
    int month = from.GetMonth() + 1;
    if (month > 12) month = 1, ++year;
    const int last = days_in_month(year, month);
    return platform::DateTime(year, month, day < 1 ? 1 : (day > last ? last : day), 0, 0, 0);
}

// Signed number of working days between base and start, 0 on the base day or without a scale or
// valid dates.
LONG CalBandRow::working_days_from_base(const platform::DateTime& start) const
{
    const platform::DateTime b = CalDays(base);
    const platform::DateTime s = CalDays(start);
    if (!scale || !b.valid() || !s.valid()) return 0;
    if (CalSameDate(b, s)) return 0;
    LONG holidays = 0;
    if (s.value() < b.value()) {
        scale->GetHolidays(s.value(), b.value(), &holidays);
        // Before the base the result is negative: 7 days with 2 holidays give 2 - 7 = -5.
        return holidays - whole_days(s, b);
    }
    // The range is stretched by a day to take in the start day itself, and the 1 is taken off
    // again at the end. From the 3rd to the 10th with 2 holidays this gives 8 - 2 - 1 = 5.
    const double after = s.value() + 1;
    scale->GetHolidays(b.value(), after, &holidays);
    return whole_days(b, platform::DateTime(after)) - holidays - 1;
}

// Sets up the running state for the first column of the band, and has to come before Take and
// Test. What interval means depends on the kind: the last weekday seen, the base's day of the
// month, the base's weekday, or the number of days per cell.
void CalBandRow::Reset(const platform::DateTime& start, LONG start_x, LONG top, LONG row_height, LONG font_height,
                       const CalBaseSet& set, LONG left_column)
{
    x = cell_start_x = start_x;
    y = top;
    height = row_height;
    text_height = font_height;
    current_column = left_column;
    cell_start = current = next_mark = last_change = start;
    base = base_mode == 3 ? own_base : set.base;
    limit = set.limit;
    end_column = set.end_column;
    boundary = done = base_reached = false;
    toggle_ = false;
    count = 0;
    interval = 0;
    step = 1;

    switch (kind) {
    case kCalWeek:
        interval = weekday(start);
        break;
    case kCalCumMonth: {
        base = CalDays(base);
        interval = base.valid() ? base.GetDay() : 1;
        cell_start = base;
        next_mark = CalNextMonthMark(base, interval);
        // Replay the columns before the band so that a scrolled band keeps its numbers.
        if (scale) {
            // Each earlier column goes through Test as if it were drawn. With a base of 1 January
            // and a band that begins in mid-March, the marks of 1 February and 1 March are passed
            // and count arrives at 2.
            for (LONG c = 0; c <= left_column; ++c) {
                DATE d = 0;
                if (FAILED(scale->GetTime(c, show_holiday ? 1 : 0, &d))) break;
                current = platform::DateTime(d);
                current_column = c;
                if (Test()) cell_start = current;
            }
        }
        // The replay may have set done and has moved the cell start, so the state is put back to
        // the first visible column. count and next_mark keep what the replay worked out.
        done = false;
        current_column = left_column;
        current = cell_start = last_change = start;
        break;
    }
    case kCalCumWeek:
        base = CalDays(base);
        interval = base.valid() ? weekday(base) : 1;
        if (!base.valid())
            count = 0;
        else if (CalDays(start).value() < base.value())
            count = -1;
        else
            count = whole_days(base, start) / 7;
        break;
    case kCalCumDay:
        base = CalDays(base);
        // On a day scale a cell closes at every tenth day; on finer scales one closes each day.
        interval = time_unit == 0 ? 10 : 1;
        if (!base.valid())
            count = 0;
        else if (show_holiday)
            count = CalDays(start).value() < base.value() ? -1 : whole_days(base, start);
        else
            count = working_days_from_base(start);
        break;
    case kCalCumWorkDay:
        base = CalDays(base);
        interval = 1;
        count = base.valid() ? working_days_from_base(start) : 0;
        break;
    default:
        break;
    }
}

// Stores the column that Test will judge next. The open cell's start is left alone, since Test
// compares against it.
void CalBandRow::Take(const platform::DateTime& date, LONG new_x, LONG column)
{
    current = date;
    x = new_x;
    current_column = column;
}

bool CalBandRow::day_changed() const
{
    // The day number is a quick first check. The full comparison catches the same day number in
    // another month.
    return current.GetDay() != last_change.GetDay() || !CalSameDate(CalDays(current), CalDays(last_change));
}

bool CalBandRow::at_end() const
{
    // Compared as unsigned, so a negative end_column becomes a huge value and no ordinary column
    // lies past it.
    if (static_cast<unsigned long>(current_column) > static_cast<unsigned long>(end_column)) return true;
    // With holidays hidden, the end column itself may already be the end, because the dates near
    // the end may have no column of their own.
    if (show_holiday || current_column != end_column || !scale) return false;
    if (kind == kCalCumMonth || kind == kCalCumWeek) {
        LONG id = -1;
        scale->GetID(CalDays(current).value() - 1, 0, &id);
        // The row is at its end when the day before the current one falls in this same column.
        return id == current_column;
    }
    LONG holiday = 0;
    if (limit.valid()) scale->get_IsHolidayDateTime(limit.value(), &holiday);
    return holiday != 0;
}

// Marks the row done when it has reached its end; outside the first column of a cell that also
// ends the open cell.
bool CalBandRow::become_done(bool first_column)
{
    if (done || !at_end()) return false;
    done = true;
    // For cumulative days on an hour or minute scale the row becomes done, but the open cell is
    // not ended by it.
    if (kind == kCalCumDay && time_unit != 0) return false;
    return !first_column;
}

bool CalBandRow::Test()
{
    boundary = test_kind();
    return boundary;
}

// The cumulative kinds are sent off before the common first-column step because they adjust their
// numbers even there. The simple kinds just note the date and report no boundary in a cell's first
// column.
bool CalBandRow::test_kind()
{
    if (kind < 0 || kind > kCalMinute) return false;
    const bool first_column = CalSameDate(current, cell_start);
    switch (kind) {
    case kCalCumMonth:
        return test_cum_month(first_column);
    case kCalCumWeek:
        return test_cum_week(first_column);
    case kCalCumDay:
        return test_cum_day(first_column);
    case kCalCumWorkDay:
        return test_cum_work_day(first_column);
    case kCalWeek: {
        const int t = weekday(current);
        // A weekday lower than the previous column's means the week has wrapped, as from Saturday
        // (7) to Sunday (1). This also holds with hidden days, as from Friday (6) to Monday (2).
        const bool begins = t < interval;
        interval = t;
        if (day_changed()) last_change = current;
        return begins;
    }
    case kCalMinute:
        return !first_column;
    default:
        break;
    }
    if (first_column) {
        last_change = current;
        return false;
    }
    switch (kind) {
    case kCalFiscalYear:
    case kCalYear:
    case kCalTenDays:
    case kCalEveryOther: {
        if (!day_changed()) return false;
        bool begins = false;
        if (kind == kCalFiscalYear) {
            begins = last_change.GetMonth() == 3 && current.GetMonth() == 4;
        } else if (kind == kCalYear) {
            // With holidays shown, 1 January has a column of its own and can be tested directly.
            // With holidays hidden it may be missing, so the step from December to January of the
            // next year is looked for.
            begins = show_holiday ? (current.GetMonth() == 1 && current.GetDay() == 1)
                                  : (last_change.GetMonth() == 12 && current.GetMonth() == 1 &&
                                     current.GetYear() == last_change.GetYear() + 1);
        } else if (kind == kCalTenDays) {
            // Days 1 to 10 form block 0, 11 to 20 block 1 and the rest block 2. Day 31 would give
            // 30 / 10 = 3 and is held in block 2, so that it does not open a cell of its own.
            const auto block = [](int day) { return day > 30 ? 2 : (day - 1) / 10; };
            begins = block(current.GetDay()) != block(last_change.GetDay());
        } else {
            // Reset clears the toggle, so the first change of day passes and the second begins a
            // cell, which makes cells of two days.
            begins = toggle_;
            toggle_ = !toggle_;
        }
        last_change = current;
        return begins;
    }
    case kCalMonth: {
        const int lm = last_change.GetMonth(), cm = current.GetMonth();
        const bool begins = (cm == lm + 1 && current.GetYear() == last_change.GetYear()) ||
                            (lm == 12 && cm == 1 && current.GetYear() == last_change.GetYear() + 1);
        if (begins) last_change = current;
        return begins;
    }
    case kCalDay:
    case kCalWeekday:
        return current.GetDay() != cell_start.GetDay();
    case kCalHour:
        return current.GetHour() != cell_start.GetHour();
    default:
        return false;
    }
}

// count is -1 until the base is reached, then counts the months completed. A cell ends at the
// base, at each monthly mark, or at the end of the row.
bool CalBandRow::test_cum_month(bool first_column)
{
    if (first_column) {
        last_change = current;
        if (base.valid() && !reached(current, base)) count = -1;
        return false;
    }
    if (done) return false;
    bool ended = false;
    if (count < 0 && reached(current, base)) {
        ended = true;
        // With the step of 1 that Reset sets, this gives 0, and CellText writes no number for the
        // stretch before the base.
        count = -1 + step;
    } else if (count >= 0 && reached(current, next_mark)) {
        ended = true;
        // The next mark follows from the previous mark and not from the current date, so a late
        // column does not shift later months.
        next_mark = CalNextMonthMark(next_mark, interval);
        count += step;
    } else if (at_end()) {
        done = true;
        count += step;
        return true;
    }
    if (ended && current_column >= end_column) done = true;
    return ended;
}

bool CalBandRow::test_cum_week(bool first_column)
{
    if (first_column) {
        last_change = current;
        if (count < 0 && reached(current, base)) count = 0;
        return false;
    }
    if (done) return false;
    bool ended = false;
    if (day_changed()) {
        // Both weekdays are read before last_change moves on, as y must be that of the previous
        // column's day.
        const int y = weekday(last_change), t = weekday(current), b = interval;
        last_change = current;
        if (count < 0) {
            if (reached(current, base)) count = 0, ended = true;
        } else if (t == b) {
            ended = true;
            count += step;
        } else if (between_weeks(y, b, t) || (t == y && b != 7)) {
            ended = true;
            count += step;
        }
    }
    if (become_done(false)) ended = true;
    return ended;
}

bool CalBandRow::test_cum_day(bool first_column)
{
    if (first_column) {
        last_change = current;
        if (count < 0 && reached(current, base)) count = 0, base_reached = true;
        return false;
    }
    if (done) {
        // A finished row still counts its columns but ends no more cells.
        count += step;
        return false;
    }
    bool ended = false;
    if (count < 0) {
        if (!base_reached && reached(current, base)) {
            base_reached = true;
            count = 0;
            ended = true;
        }
    } else if (time_unit == 0) {
        if (current.GetDay() != cell_start.GetDay()) {
            count += step;
            // With a base of 1 January, the 2nd makes the count 1 and the 11th makes it 10, which
            // closes the cell of the 1st to the 10th with the number 10.
            ended = count > 0 && count % interval == 0;
        }
    } else if (current.GetHour() == 0 && (time_unit == 1 || current.GetMinute() == 0)) {
        count += step;
        ended = true;
    }
    if (become_done(false)) ended = true;
    return ended;
}

bool CalBandRow::test_cum_work_day(bool first_column)
{
    if (time_unit != 0) return false;
    LONG holiday = 0;
    // Asked only while holidays are shown, since a holiday column must then be passed over in the
    // count.
    if (scale && show_holiday) scale->get_IsHoliday(current_column, &holiday);
    if (first_column) {
        last_change = current;
        if (base.valid() && !reached(current, base) && holiday) count -= 1;
        return false;
    }
    if (done) return false;
    const bool on_base = CalSameDate(CalDays(current), base);
    bool ended = false;
    bool counted = true;
    if (show_holiday) {
        if (!holiday) count += step;
        counted = !holiday;
        ended = on_base;
    } else {
        count += step;
        // A row that starts two working days early goes from -2 through -1 to 0, where the cell
        // before the base ends. From 1 on, each counted day ends a cell.
        ended = count == 0;
    }
    if (counted && count >= 1) ended = true;
    if (become_done(false)) ended = true;
    return ended;
}

// Closes the cell still open at the right edge. Test adds to the number when a boundary is found,
// so the last cell needs its number adjusted here.
void CalBandRow::Close(LONG new_x)
{
    x = new_x;
    const bool within_end = static_cast<unsigned long>(current_column) <= static_cast<unsigned long>(end_column);
    switch (kind) {
    case kCalCumMonth:
        // The running month has not reached its mark and so has not been counted yet: in the third
        // month count is still 2 and becomes 3.
        if (next_mark.valid() && current.valid() && CalDays(next_mark).value() > CalDays(current).value())
            count += step;
        break;
    case kCalCumWeek: {
        const int y = weekday(last_change), t = weekday(current), b = interval;
        if (show_holiday) {
            if (t != b) count += step;
        } else if (within_end) {
            // passed tells whether the base weekday lies after y and up to and including t, over
            // the week's end if need be. If it was passed, the week is already in the count.
            bool passed;
            if (b == 7)
                passed = t == 7 || (t < y && y != 7);
            else
                passed = y < t ? (y < b && b <= t) : (t < y ? (b > y || b <= t) : false);
            if (!passed) count += step;
        }
        break;
    }
    case kCalCumDay:
    case kCalCumWorkDay:
        if (within_end) count -= step;
        break;
    default:
        break;
    }
    done = true;
}

std::u16string CalBandRow::number_text(LONG value) const
{
    bool well_formed = false;
    const platform::FormatArg arg = static_cast<long long>(value);
    std::u16string text = platform::format_checked(format, std::span<const platform::FormatArg>(&arg, 1), &well_formed);
    // An empty or malformed format falls back to plain digits, so a bad format string does not
    // lose the number.
    if (format.empty() || !well_formed) {
        const std::string digits = std::to_string(value);
        return std::u16string(digits.begin(), digits.end());
    }
    return text;
}

// Fills in box, alignment, colour and text of the cell from cell_start_x to x. On false, out may
// already be partly written, so the caller must go by the return value. For two of the kinds it
// also moves count, so it should run once per cell.
bool CalBandRow::CellText(CalCellText& out)
{
    if (height == 0 || kind < 0 || kind > kCalMinute) return false;
    const CalTextColors& colors = CalBandColors();
    out.rect = RECT{cell_start_x, y, x, y + height};
    out.format = kCentreFlags;
    out.align = 5;
    out.color = colors.normal;
    const auto by_weekday = [&] {
        const int wd = weekday(cell_start);
        out.color = wd == 1 ? colors.sunday : wd == 7 ? colors.saturday : colors.normal;
    };
    // A cell is closed from the column after it, so one column past the end is still allowed: with
    // end_column 20, column 21 shows its number and 22 does not.
    const bool numbers_shown = static_cast<unsigned long>(current_column) <= static_cast<unsigned long>(end_column) + 1;
    switch (kind) {
    case kCalCumMonth:
    case kCalCumWeek:
    case kCalCumDay:
    case kCalCumWorkDay: {
        if (kind == kCalCumWorkDay && time_unit != 0) return false;
        if (kind == kCalCumWeek || kind == kCalCumWorkDay) {
            // Two cells in a row must not carry the same number: if the last was 3 and count is 3
            // again, this one becomes 4, and counting goes on from there.
            if (count == last_number) ++count;
            last_number = count;
        }
        // Cells before the base have a count of 0 or less and stay empty.
        if (count <= 0 || !numbers_shown) return false;
        if (kind == kCalCumDay || kind == kCalCumWorkDay) {
            out.rect.right -= 2;
            out.format = kRightFlags;
            out.align = 6;
        }
        out.text = number_text(count);
        return true;
    }
    case kCalWeek:
    case kCalEveryOther:
        out.rect.left += 2;
        out.format = kLeftFlags;
        out.align = 4;
        by_weekday();
        break;
    case kCalDay:
    case kCalWeekday:
        by_weekday();
        break;
    default:
        break;
    }
    out.text = common::FormatDateTrimmed(cell_start, format);
    return true;
}

}  // namespace schedra
