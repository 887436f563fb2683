/*
 * Supplies the preset patterns per row kind and renders samples. set_row_sample sends counting
 * kinds through format_count and all others through the date formatter. Callers take the moment to
 * render from sample_clock(), which a ScopedSampleClock can pin.
 */
#include "cal_row_text.h"

#include <common/date_format.h>
#include <platform/com/datetime.h>
#include <platform/text/format.h>

#include <array>

#include "cal_rows.h"
#include "presetta_strings.h"

namespace presetta {

namespace {

using Pattern = std::u16string_view;
constexpr Pattern kFiscal[] = {u"%gggc", u"%ggc", u"%gc", u"%gy"};
constexpr Pattern kYear[] = {u"%ggge年", u"%gge年", u"%ge年", u"%Y年", u"%Y"};
constexpr Pattern kMonth[] = {u"%mm月", u"%m月", u"%Y年%mm月", u"%Y年%m月", u"%ggge年%mm月", u"%ggge年%m月"};
// Each pattern holds exactly one integer conversion, the form format_count accepts.
constexpr Pattern kMonthCount[] = {u"%dヶ月", u"%d"};
constexpr Pattern kThird[] = {u"%ggd", u"%gd"};
constexpr Pattern kWeek[] = {u"%d", u"%dd", u"%dd日", u"第%W週"};
constexpr Pattern kWeekCount[] = {u"第%d週", u"%d週", u"%d"};
constexpr Pattern kDay[] = {u"%dd", u"%dd日", u"%d", u"%mm月%dd日", u"%m月%d日", u"%mm/%dd", u"%m/%d"};
constexpr Pattern kDayCount[] = {u"%d", u"%d日"};
constexpr Pattern kWeekday[] = {u"%aa", u"%A", u"%a", u"%AA"};
constexpr Pattern kHour[] = {u"%H時", u"%H:00", u"%H"};
constexpr Pattern kMinute[] = {u"%M分", u"%M", u"%H:%M", u"%H時%M分"};

// Indexed by row kind; every-other-day rows offer the day presets.
constexpr std::array<std::span<const Pattern>, kRowKindCount> kPresets = {
    kFiscal, kYear, kMonth,    kMonthCount, kThird,   kWeek, kWeekCount,
    kDay,    kDay,  kDayCount, kDayCount,   kWeekday, kHour, kMinute,
};

// Empty means the real clock is used.
std::optional<DATE> fixed_clock;

}  // namespace

std::span<const std::u16string_view> row_presets(int kind)
{
    // Checked before the cast, which would turn a negative kind into a huge index.
    if (!is_row_kind(kind)) return {};
    return kPresets[static_cast<std::size_t>(kind)];
}

std::optional<std::u16string> format_count(std::u16string_view pattern, long long count)
{
    bool well_formed = false;
    const platform::FormatArg args[] = {count};
    std::u16string text = platform::format_checked(pattern, args, &well_formed);
    // The formatter returns text either way; only the flag tells whether to use it. "%d日" with 17
    // gives "17日".
    if (!well_formed) return std::nullopt;
    return text;
}

std::u16string set_row_sample(int kind, std::u16string_view pattern, DATE now)
{
    if (!is_counting_kind(kind)) return common::FormatDate(now, pattern);
    const auto parts = common::SplitDate(now);
    // A date that cannot be split is counted as 0.
    const auto text = format_count(pattern, parts ? parts->day : 0);
    return text ? *text : std::u16string(strings::kFailedSample);
}

DATE sample_clock()
{
    return fixed_clock ? *fixed_clock : platform::DateTime::now().value();
}

// previous_ is saved before the body overwrites the clock, so scopes can nest.
ScopedSampleClock::ScopedSampleClock(DATE fixed) : previous_(fixed_clock)
{
    fixed_clock = fixed;
}

ScopedSampleClock::~ScopedSampleClock()
{
    // Restores the outer scope's time, or the real clock if there was none; scopes must therefore
    // end in reverse order.
    fixed_clock = previous_;
}

}  // namespace presetta
