#pragma once
// What the calendar dialogs show of a header row: the preset patterns of each row kind, the
// sample of a pattern, and the clock the samples are rendered for.
#include <platform/com/types.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace presetta {

// The preset patterns of a row kind, the first being the one a newly chosen kind takes; none
// outside 0-13.
std::span<const std::u16string_view> row_presets(int kind);

// A counting row's pattern with its one integer. Patterns come from the user and from stored
// sets, so they go through the checked formatter only; a pattern it does not take whole with
// exactly that integer (a text conversion, a second conversion, "%n", "%*d", a stray "%") is
// refused with nullopt.
std::optional<std::u16string> format_count(std::u16string_view pattern, long long count);

// The sample of a row in the calendar set page: a counting kind counts the day of the month of
// `now`, every other kind (an unknown one too) renders `now` with the date pattern. A refused
// pattern reads "?????".
std::u16string set_row_sample(int kind, std::u16string_view pattern, DATE now);

// The moment samples are rendered for: the current one, unless a test fixed it.
DATE sample_clock();

// Fixes the sample clock for the life of the scope (tests).
class ScopedSampleClock {
public:
    explicit ScopedSampleClock(DATE fixed);
    ~ScopedSampleClock();
    ScopedSampleClock(const ScopedSampleClock&) = delete;
    ScopedSampleClock& operator=(const ScopedSampleClock&) = delete;

private:
    std::optional<DATE> previous_;
};

}  // namespace presetta
