#pragma once
// Dates on the continuous day scale. OLE dates before 1899-12-30 count the days backwards but the
// time of day forwards, so they are mapped before two dates are ordered or subtracted.
#include <platform/com/types.h>

#include <cmath>

namespace schedra {

// Half a second in days: dates closer than this count as equal where two dates must differ.
inline constexpr double kHalfSecondDays = 5.787037037037037e-06;

inline double continuous_days(DATE d)
{
    if (d > -kHalfSecondDays) return d;
    return 2 * std::ceil(d) - d;
}

}  // namespace schedra
