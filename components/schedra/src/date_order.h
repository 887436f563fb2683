#pragma once
// The order of the dates network objects hold: on a continuous day scale (OLE dates before
// 1899-12-30 count days backwards but the time of day forwards), with dates less than half a
// second apart counting as the same moment.
#include <platform/com/types.h>

#include <cmath>

namespace schedra {

inline constexpr double kHalfSecondDays = 5.787037037037037e-06;

inline double ContinuousDays(DATE d)
{
    if (d > -kHalfSecondDays) return d;
    return 2 * std::ceil(d) - d;
}

// True when `a` lies at least half a second after `b`.
inline bool DateLater(DATE a, DATE b)
{
    return ContinuousDays(a) - ContinuousDays(b) >= kHalfSecondDays;
}

}  // namespace schedra
