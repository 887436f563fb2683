#pragma once
// The arithmetic of the time axis: the linear day value, slot <-> date conversion and the slot
// geometry of each unit. Pure functions, shared by the time scale object and its benchmarks.
#include <platform/com/datetime.h>
#include <platform/com/types.h>

#include <cmath>
#include <cstdint>
#include <optional>

namespace chronoruler {

// Half a second in days: two dates closer than this are the same moment.
inline constexpr double kHalfSecond = 1.0 / 172800.0;
// Differences of dates beyond this many days are treated as no length (the date range of the
// automation date functions).
inline constexpr double kMaxDaySpan = 3615897.0;

inline constexpr LONG kUnitDay = 0;
inline constexpr LONG kUnitHour = 1;
inline constexpr LONG kUnitMinute = 2;

// The longest term in days that any member accepts, and the most slots an axis can have
// (25 days of minute slots per minute of slot length).
inline constexpr LONG kMaxDays = 32000;
inline constexpr LONG kMaxUnits = 36000;

// DATE counts the fraction of a day before 1899-12-30 forwards from a negative day number; the
// linear day value runs on continuously, so dates are differenced and compared through it.
inline double to_linear(DATE v)
{
    return v > -kHalfSecond ? v : 2 * std::ceil(v) - v;
}
inline DATE from_linear(double x)
{
    return x > -kHalfSecond ? x : 2 * std::floor(x) - x;
}

// trunc(x + sign(x) * half): the whole count nearest below |x| + half, with sign.
LONG trunc_half(double x, double half);

// Whether two dates are the same moment, and their order with that tolerance.
bool same_moment(DATE a, DATE b);
bool before(DATE a, DATE b);  // a lies before b and is not the same moment
bool after(DATE a, DATE b);   // a lies after b and is not the same moment

// Whether a slot length goes with a unit (the lengths the TimeScale setter accepts).
bool scale_allowed(LONG unit, LONG scale);
// Whether a unit and slot length make an axis that every conversion can work with: a unit of
// 0 to 2 and at least one slot a day, so that nothing divides by zero. Wider than
// scale_allowed: a day unit keeps whatever length it had when the unit was switched, and a
// project term may ask for lengths such as 5 minutes.
bool axis_usable(LONG unit, LONG scale);
// Whether a term of `days` may be set on such an axis: never negative; beyond kMaxDays only for
// hour and minute slots, whose slot limit cuts the term back (with a message).
bool term_allowed(LONG unit, LONG scale, LONG days);

// The fields of a date after rounding to the nearest second; nullopt when it has none.
struct DateFields {
    int year, month, day, weekday, hour, minute;  // weekday 0 = Sunday
};
std::optional<DateFields> split_date(DATE t);
// A date rounded to the nearest second as split_date rounds it: its whole day number (the day
// of DATE 0, 1899-12-30, is 0) and the second within that day; nullopt where split_date has no
// fields. A walk over many dates works the calendar fields out only when the day changes.
struct DaySecond {
    std::int64_t day;
    int second;
};
inline std::optional<DaySecond> split_day_second(DATE t)
{
    constexpr std::int64_t kLastDay = 2958465;  // 9999-12-31
    if (!platform::date_in_range(t)) return std::nullopt;
    const double whole = std::trunc(t);
    std::int64_t day = static_cast<std::int64_t>(whole);
    // llround of a value from 0 to 86400, spelt out so that a walk over slots does not call it.
    const double x = std::fabs(t - whole) * 86400.0;
    std::int64_t second = static_cast<std::int64_t>(x);
    if (x - static_cast<double>(second) >= 0.5) ++second;
    if (second >= 86400) {
        second -= 86400;
        ++day;  // the next calendar day, whichever side of day zero
    }
    if (day > kLastDay) return std::nullopt;
    return DaySecond{day, static_cast<int>(second)};
}
// The calendar part of the fields (year, month, day, weekday) of a day number.
DateFields day_fields(std::int64_t day);
inline int days_in_month(int year, int month)
{
    constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kDaysIn[month - 1] + (month == 2 && leap ? 1 : 0);
}
// The same fields moved on to the next calendar day.
inline void next_day(DateFields& f)
{
    f.weekday = (f.weekday + 1) % 7;
    if (++f.day <= days_in_month(f.year, f.month)) return;
    f.day = 1;
    if (++f.month <= 12) return;
    f.month = 1;
    ++f.year;
}

// The DATE of y-m-d at 00:00; nullopt for a day that does not exist.
std::optional<DATE> make_date(int year, int month, int day);
// A key naming the calendar day of a date (its whole day number); valid for days made by
// make_date.
std::int64_t day_key(int year, int month, int day);

// The geometry of an axis: unit, slot length and the start on the linear scale.
class Axis {
public:
    Axis(LONG unit, LONG scale, DATE start) : unit_(unit), scale_(scale), start_(to_linear(start)) {}

    // Slots per day; 0 for a unit or length that makes no axis (nothing is divided by it then).
    LONG slots_per_day() const
    {
        switch (unit_) {
        case kUnitDay:
            return 1;
        case kUnitHour:
            return scale_ > 0 && scale_ <= 24 ? 24 / scale_ : 0;
        case kUnitMinute:
            return scale_ > 0 && scale_ <= 60 ? 24 * (60 / scale_) : 0;
        default:
            return 0;
        }
    }
    // The moment slot z begins (z may be negative or past the end).
    DATE slot_to_date(LONG z) const
    {
        // Integer division truncates toward zero, so a negative slot splits into negative days
        // and a negative remainder: the sum below still lands on the right moment.
        LONG days = 0, hours = 0, minutes = 0;
        const LONG per_day = slots_per_day();
        if (unit_ == kUnitDay) {
            days = z;
        } else if (unit_ == kUnitHour && per_day > 0) {
            days = z / per_day;
            hours = scale_ * (z % per_day);
        } else if (unit_ == kUnitMinute && per_day > 0) {
            const LONG per_hour = 60 / scale_;
            days = z / per_day;
            const LONG r = z % per_day;
            hours = r / per_hour;
            minutes = scale_ * (r % per_hour);
        }
        // Summed in this order, dividing (not multiplying by 1/24 or 1/1440, which rounds
        // differently for some values): every caller sees the same bits for the same slot.
        double sum = static_cast<double>(days);
        sum += hours / 24.0;
        sum += minutes / 1440.0;
        sum += start_;
        return from_linear(sum);
    }
    // The slot holding t: whole days truncate toward the start, hours and minutes round to the
    // nearest slot.
    LONG date_to_slot(DATE t) const;
    // The number of slots by which slot numbers move when the start moves to new_start.
    LONG slot_shift(DATE new_start) const;

private:
    LONG unit_;
    LONG scale_;
    double start_;
};

}  // namespace chronoruler
