#pragma once
// Identifiers of named calendars: display mode number × 10 + 1 to 9, each naming the registry
// key of its calendar's rows.
#include <platform/com/types.h>

#include <algorithm>
#include <optional>
#include <span>

namespace presetta {

// The lowest identifier of the mode that none of the mode's listed calendars uses. Counting on
// from the number of listed calendars would hand out an identifier still in use once one in the
// middle was removed, and both calendars would then share one key. nullopt when all nine are
// taken.
inline std::optional<SHORT> free_calendar_id(int mode_number, std::span<const SHORT> used)
{
    for (int n = 1; n <= 9; ++n) {
        const auto id = static_cast<SHORT>(mode_number * 10 + n);
        if (std::find(used.begin(), used.end(), id) == used.end()) return id;
    }
    return std::nullopt;
}

}  // namespace presetta
