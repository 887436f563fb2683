#pragma once
// The dates the tests build their networks and calendars on.
#include <platform/com/types.h>

namespace schedra_test {

// 2024-04-01, column 0 of the fake documents' time scales.
inline constexpr DATE kDay0 = 45383.0;
// 2024-01-01, a Monday.
inline constexpr DATE kJan1 = 45292.0;

}  // namespace schedra_test
