#pragma once
// The arithmetic of the time axis: the linear day value, slot <-> date conversion and the slot
// geometry of each unit. Pure functions, shared by the time scale object and its benchmarks.
#include <platform/com/types.h>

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
double to_linear(DATE v);
DATE from_linear(double x);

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
    LONG slots_per_day() const;
    // The moment slot z begins (z may be negative or past the end).
    DATE slot_to_date(LONG z) const;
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
