// The checked formatter: accepted conversions and hostile patterns.
#include <platform/text.h>

#include <gtest/gtest.h>

#include <string>

using namespace std::string_view_literals;

namespace {

struct IntCase {
    const char16_t* pattern;
    long long value;
    const char16_t* expected;
};

TEST(FormatChecked, IntegerConversions)
{
    const IntCase cases[] = {
        {u"%d", 42, u"42"},
        {u"QCalSet%02d", 7, u"QCalSet07"},
        {u"[%5d]", -42, u"[  -42]"},
        {u"[%-5d]", 42, u"[42   ]"},
        {u"%+d % d", 5, u"+5 % d"},
        {u"%5.3d", 7, u"  007"},
        {u"%i", -3, u"-3"},
        {u"%x %X", 255, u"ff %X"},
        {u"%#x", 255, u"0xff"},
        {u"%o", 8, u"10"},
        {u"%u", -1, u"4294967295"},  // 32-bit, as the C runtime reads an int
        {u"%lu", 4294967295LL, u"4294967295"},
        {u"%ld", -7, u"-7"},
        {u"%lld", 1LL << 40, u"1099511627776"},
        {u"%I64d", -(1LL << 40), u"-1099511627776"},
        {u"%hd", 65537, u"1"},
        {u"%#d", 5, u"5"},  // '#' means nothing for d and is dropped
        {u"100%% %d%%", 3, u"100% 3%"},
        {u"年%d月", 12, u"年12月"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::format_checked(c.pattern, c.value), c.expected) << platform::utf16_to_utf8(c.pattern);
}

TEST(FormatChecked, HostilePatternsAreCopiedAsText)
{
    const IntCase cases[] = {
        {u"%n", 1, u"%n"},
        {u"%s", 1, u"%s"},
        {u"%ls%S", 1, u"%ls%S"},
        {u"%p", 1, u"%p"},
        {u"%c", 65, u"%c"},
        {u"%f", 1, u"%f"},
        {u"%d %d", 1, u"1 %d"},
        {u"%*d", 5, u"%*d"},
        {u"%.*d", 5, u"%.*d"},
        {u"%513d", 1, u"%513d"},
        {u"%99999999999d", 1, u"%99999999999d"},
        {u"%.9999d", 1, u"%.9999d"},
        {u"%1$d", 1, u"%1$d"},
        {u"%Ld", 1, u"%Ld"},
        {u"%", 1, u"%"},
        {u"abc%", 1, u"abc%"},
        {u"%-", 1, u"%-"},
        {u"%s%n%d", 9, u"%s%n9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::format_checked(c.pattern, c.value), c.expected) << platform::utf16_to_utf8(c.pattern);
}

TEST(FormatChecked, FloatingPointConversions)
{
    struct Case {
        const char16_t* pattern;
        double value;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"%.2f", 3.14159, u"3.14"},
        {u"%f", 2.0, u"2.000000"},
        {u"%lf", 2.0, u"2.000000"},
        {u"[%10.3f]", -1.5, u"[    -1.500]"},
        {u"%e", 12345.678, u"1.234568e+04"},
        {u"%G", 0.0001, u"0.0001"},
        {u"%d", 2.5, u"%d"},
        {u"%s", 2.5, u"%s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::format_checked(c.pattern, c.value), c.expected) << platform::utf16_to_utf8(c.pattern);
    // The widest result still comes out whole.
    EXPECT_EQ(platform::format_checked(u"%.512f", 1e308).size(), 309u + 1u + 512u);
}

TEST(FormatChecked, TextConversions)
{
    struct Case {
        const char16_t* pattern;
        std::u16string_view value;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"整数値<%s>が取得できません", u"LeaderStyle", u"整数値<LeaderStyle>が取得できません"},
        {u"<%ls>", u"名前", u"<名前>"},
        {u"[%5s]", u"ab", u"[   ab]"},
        {u"[%-5s]", u"ab", u"[ab   ]"},
        {u"%.2s", u"abc", u"ab"},
        {u"[%.1s]", u"\U0001F600", u"[]"},  // a surrogate pair is not cut in half
        {u"%s", u"%d%n", u"%d%n"},          // the argument is never read as a pattern
        {u"%d", u"x", u"%d"},
        {u"%s %s", u"x", u"x %s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::format_checked(c.pattern, c.value), c.expected) << platform::utf16_to_utf8(c.pattern);
}

TEST(FormatChecked, SeveralArgumentsInOrder)
{
    EXPECT_EQ(platform::format_checked(u"バイナリｰ値<%s><size=%lu>が取得できません", {u"Data"sv, 12LL}),
              u"バイナリｰ値<Data><size=12>が取得できません");
    // A conversion of the wrong kind for the next argument stays text and consumes nothing.
    EXPECT_EQ(platform::format_checked(u"%d:%s:%d", {u"a"sv, 3LL}), u"%d:a:3");
    EXPECT_EQ(platform::format_checked(u"%f %d", {}), u"%f %d");
}

TEST(FormatChecked, ReportsWhetherThePatternWasWellFormed)
{
    struct Case {
        const char16_t* pattern;
        bool well_formed;
    };
    const Case cases[] = {
        {u"%dヶ月", true}, {u"第%d週", true}, {u"100%%", true}, {u"no directive", true},
        {u"%d%d", false},  {u"%n", false},    {u"%s", false},   {u"50%", false},
    };
    const platform::FormatArg day[] = {13LL};
    for (const auto& c : cases) {
        bool well_formed = !c.well_formed;
        platform::format_checked(c.pattern, day, &well_formed);
        EXPECT_EQ(well_formed, c.well_formed) << platform::utf16_to_utf8(c.pattern);
    }
}

// A message's placeholders are filled in one pass: what an argument brings, a path holding "%2"
// or "%s" among it, comes out as it went in.
TEST(FillMessage, FillsEachPlaceholderOnceWhateverTheArgumentsHold)
{
    const struct {
        const char16_t* pattern;
        std::initializer_list<std::u16string_view> args;
        const char16_t* expected;
    } cases[] = {
        {u"「%1」は「%2」に", {u"/tmp/100%2/a", u"/x/%1%s"}, u"「/tmp/100%2/a」は「/x/%1%s」に"},
        {u"%2 before %1", {u"one", u"two"}, u"two before one"},
        {u"%s, %s and %s", {u"%s", u"b%%"}, u"%s, b%% and %s"},
        {u"100%% of %1; %3 and %x stay", {u"it"}, u"100% of it; %3 and %x stay"},
        {u"ends with %", {}, u"ends with %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::fill_message(c.pattern, c.args), c.expected) << platform::utf16_to_utf8(c.pattern);
}

}  // namespace
