#include <common/text_convert.h>
#include <platform/com/memory.h>

#include <gtest/gtest.h>

namespace {

using common::BstrToUtf8;
using common::ToUtf8;
using common::Utf8ToBstr;
using platform::Bstr;

std::u16string round_trip(std::string_view utf8)
{
    Bstr b = Bstr::adopt(Utf8ToBstr(utf8));
    return b.str();
}

TEST(TextConvert, WellFormedTextRoundTrips)
{
    const std::pair<std::u16string_view, std::string_view> cases[] = {
        {u"abc", "abc"},
        {u"工程表", "\xE5\xB7\xA5\xE7\xA8\x8B\xE8\xA1\xA8"},
        {u"\u00E9", "\xC3\xA9"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},  // a surrogate pair becomes one four-byte sequence
        {u"\uFFFF", "\xEF\xBF\xBF"},
    };
    for (const auto& [wide, narrow] : cases) {
        EXPECT_EQ(ToUtf8(wide), narrow);
        EXPECT_EQ(round_trip(narrow), wide);
    }
}

TEST(TextConvert, IllFormedInputBecomesReplacementCharacters)
{
    const std::u16string lone_high(1, u'\xD800'), lone_low(1, u'\xDC00');
    EXPECT_EQ(ToUtf8(lone_high), "\xEF\xBF\xBD");
    EXPECT_EQ(ToUtf8(lone_low + u"a"), "\xEF\xBF\xBD"
                                       "a");
    EXPECT_EQ(round_trip("\x80"), u"\uFFFD");                                // a stray continuation byte
    EXPECT_EQ(round_trip("a\xE5\xB7"), u"a\uFFFD");                          // a truncated sequence
    EXPECT_EQ(round_trip("\xC0\xAF"), u"\uFFFD\uFFFD");                      // an overlong form
    EXPECT_EQ(round_trip("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");            // an encoded surrogate
    EXPECT_EQ(round_trip("\xF4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD");  // beyond U+10FFFF
}

TEST(TextConvert, BstrIsWrittenToItsExactLength)
{
    // Built in place with room for every byte, then cut to what the text takes.
    const std::string utf8 = std::string(100, 'a') + "\xE5\xB7\xA5\xE7\xA8\x8B\xF0\x9F\x98\x80\x80";
    Bstr b = Bstr::adopt(Utf8ToBstr(utf8));
    ASSERT_TRUE(b.get());
    EXPECT_EQ(b.view(), std::u16string(100, u'a') + u"工程\U0001F600\uFFFD");
    EXPECT_EQ(SysStringByteLen(b.get()), 2u * (100 + 5));
    EXPECT_EQ(b.get()[b.length()], u'\0');
}

TEST(TextConvert, EmbeddedNullsAreConvertedInFull)
{
    const char16_t with_nul[] = {u'a', 0, u'b'};
    Bstr b = Bstr::adopt(SysAllocStringLen(with_nul, 3));
    EXPECT_EQ(BstrToUtf8(b.get()), std::string("a\0b", 3));
    EXPECT_EQ(round_trip(std::string_view("x\0y", 3)), std::u16string(u"x\0y", 3));
}

TEST(TextConvert, EmptyInputGivesEmptyResults)
{
    EXPECT_EQ(BstrToUtf8(nullptr), "");
    EXPECT_EQ(ToUtf8(nullptr, 0), "");
    BSTR empty = Utf8ToBstr("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);
}

}  // namespace
