#include "time_axis.h"

#include <platform/com/variant.h>

#include <cmath>
#include <limits>

namespace chronoruler {

namespace {

// A double as a LONG, saturating instead of overflowing (NaN gives 0).
LONG to_long(double x)
{
    if (std::isnan(x)) return 0;
    if (x >= static_cast<double>(std::numeric_limits<LONG>::max())) return std::numeric_limits<LONG>::max();
    if (x <= static_cast<double>(std::numeric_limits<LONG>::min())) return std::numeric_limits<LONG>::min();
    return static_cast<LONG>(x);
}

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// 1899-12-30, day zero of DATE, counted from 1970-01-01.
constexpr std::int64_t kDateEpoch = -25569;

}  // namespace

LONG trunc_half(double x, double half)
{
    return to_long(std::trunc(x + (x >= 0 ? half : -half)));
}

bool same_moment(DATE a, DATE b)
{
    return std::fabs(to_linear(a) - to_linear(b)) < kHalfSecond;
}

bool before(DATE a, DATE b)
{
    return to_linear(a) < to_linear(b) && !same_moment(a, b);
}

bool after(DATE a, DATE b)
{
    return to_linear(a) > to_linear(b) && !same_moment(a, b);
}

bool scale_allowed(LONG unit, LONG scale)
{
    switch (unit) {
    case kUnitDay:
        return scale == 1;
    case kUnitHour:
        return scale == 1 || scale == 2 || scale == 3 || scale == 4 || scale == 6 || scale == 8 || scale == 12;
    case kUnitMinute:
        return scale == 1 || scale == 2 || scale == 3 || scale == 4 || scale == 6 || scale == 10 || scale == 12 ||
               scale == 15 || scale == 20 || scale == 30;
    default:
        return false;
    }
}

bool axis_usable(LONG unit, LONG scale)
{
    if (unit == kUnitDay) return scale >= 1;
    return (unit == kUnitHour || unit == kUnitMinute) && Axis(unit, scale, 0).slots_per_day() > 0;
}

bool term_allowed(LONG unit, LONG scale, LONG days)
{
    if (days < 0) return false;
    if (days <= kMaxDays) return true;
    return unit != kUnitDay && axis_usable(unit, scale);
}

std::optional<DateFields> split_date(DATE t)
{
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(t, &st)) return std::nullopt;
    return DateFields{st.wYear, st.wMonth, st.wDay, st.wDayOfWeek, st.wHour, st.wMinute};
}

DateFields day_fields(std::int64_t day)
{
    // A whole day number is exact as a DATE, at 00:00 of that day.
    auto f = split_date(static_cast<DATE>(day));
    return f ? *f : DateFields{0, 0, 0, 0, 0, 0};
}

std::optional<DATE> make_date(int year, int month, int day)
{
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1) return std::nullopt;
    if (day > days_in_month(year, month)) return std::nullopt;
    return static_cast<DATE>(day_key(year, month, day));
}

std::int64_t day_key(int year, int month, int day)
{
    return days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kDateEpoch;
}

LONG Axis::date_to_slot(DATE t) const
{
    const double delta = to_linear(t) - start_;
    switch (unit_) {
    case kUnitDay: {
        const LONG n = trunc_half(delta, kHalfSecond);
        return scale_ > 0 ? n / scale_ : n;
    }
    case kUnitHour:
    case kUnitMinute: {
        if (slots_per_day() == 0) return 0;
        const LONG n = unit_ == kUnitHour ? trunc_half(delta * 24, 1.0 / 7200) : trunc_half(delta * 1440, 1.0 / 120);
        return to_long(std::floor(static_cast<double>(n) / scale_ + 0.5));
    }
    default:
        return 0;
    }
}

LONG Axis::slot_shift(DATE new_start) const
{
    const double delta = start_ - to_linear(new_start);
    LONG n = 0;
    switch (unit_) {
    case kUnitDay:
        n = trunc_half(delta, kHalfSecond);
        break;
    case kUnitHour:
        n = trunc_half(delta * 24, 1.0 / 7200);
        break;
    case kUnitMinute:
        n = trunc_half(delta * 1440, 1.0 / 120);
        break;
    default:
        return 0;
    }
    return scale_ > 0 ? n / scale_ : n;
}

}  // namespace chronoruler
