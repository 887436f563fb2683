// Locale-aware and ordinal comparison.
#include <platform/text.h>

#include <gtest/gtest.h>

namespace {

TEST(CompareString, FlagsAndCounts)
{
    struct Case {
        const char* name;
        DWORD flags;
        const char16_t* a;
        int na;
        const char16_t* b;
        int nb;
        int expected;
    };
    const Case cases[] = {
        {"order", 0, u"a", -1, u"b", -1, CSTR_LESS_THAN},
        {"equal", 0, u"<未設定>", -1, u"<未設定>", -1, CSTR_EQUAL},
        {"case matters without the flag", 0, u"abc", -1, u"ABC", -1, CSTR_LESS_THAN},
        {"case ignored", NORM_IGNORECASE, u"abc", -1, u"ABC", -1, CSTR_EQUAL},
        {"full-width case ignored", NORM_IGNORECASE, u"ａｂ", -1, u"ＡＢ", -1, CSTR_EQUAL},
        {"ignoring case keeps width", NORM_IGNORECASE, u"A", -1, u"Ａ", -1, CSTR_LESS_THAN},
        {"width ignored", NORM_IGNOREWIDTH, u"ABC", -1, u"ＡＢＣ", -1, CSTR_EQUAL},
        {"half-width katakana with sound mark", NORM_IGNOREWIDTH, u"ｶﾞｽ", -1, u"ガス", -1, CSTR_EQUAL},
        {"kana type matters without the flag", 0, u"あ", -1, u"ア", -1, CSTR_LESS_THAN},
        {"kana type ignored", NORM_IGNOREKANATYPE, u"あいう", -1, u"アイウ", -1, CSTR_EQUAL},
        {"accents ignored", NORM_IGNORENONSPACE, u"café", -1, u"cafe", -1, CSTR_EQUAL},
        {"sound marks are not accents", NORM_IGNORENONSPACE, u"か", -1, u"が", -1, CSTR_LESS_THAN},
        {"symbols ignored", NORM_IGNORESYMBOLS, u"a-b c", -1, u"abc", -1, CSTR_EQUAL},
        {"counted prefix", 0, u"abcdef", 3, u"abc", -1, CSTR_EQUAL},
        {"empty before text", 0, u"", -1, u"a", -1, CSTR_LESS_THAN},
        {"kana order", 0, u"か", -1, u"あ", -1, CSTR_GREATER_THAN},
        {"null text", 0, nullptr, -1, u"a", -1, 0},
        {"bad count", 0, u"a", -2, u"a", -1, 0},
        {"unknown flag", 0x40000000, u"a", -1, u"a", -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareString(LOCALE_USER_DEFAULT, c.flags, c.a, c.na, c.b, c.nb), c.expected) << c.name;
}

TEST(Lstrcmp, SignsAndNulls)
{
    EXPECT_LT(lstrcmp(u"a", u"b"), 0);
    EXPECT_GT(lstrcmp(u"b", u"a"), 0);
    EXPECT_NE(lstrcmp(u"Velta", u"VELTA"), 0);
    EXPECT_EQ(lstrcmpi(u"Velta", u"VELTA"), 0);
    EXPECT_EQ(lstrcmp(nullptr, nullptr), 0);
    EXPECT_LT(lstrcmp(nullptr, u""), 0);
    EXPECT_EQ(lstrlen(u"日本"), 2);
    EXPECT_EQ(lstrlen(nullptr), 0);
}

TEST(OrdinalIgnoreCase, FoldsCaseOnly)
{
    EXPECT_EQ(platform::compare_ordinal_ignore_case(u"pm:dataRoot", u"PM:DATAROOT"), 0);
    EXPECT_EQ(platform::compare_ordinal_ignore_case(u"Ａｂｃ", u"ａＢＣ"), 0);
    EXPECT_LT(platform::compare_ordinal_ignore_case(u"abc", u"ABCD"), 0);
    EXPECT_GT(platform::compare_ordinal_ignore_case(u"b", u"A"), 0);
    EXPECT_NE(platform::compare_ordinal_ignore_case(u"あ", u"ア"), 0);
    EXPECT_TRUE(platform::equals_ignore_case(u"About:Blank", u"about:blank"));
    EXPECT_EQ(platform::fold_case(u"ÀBＣ\U00010400"), u"àbｃ\U00010428");
    EXPECT_EQ(platform::to_upper(u"json"), u"JSON");
    EXPECT_EQ(platform::to_lower(u".JSON"), u".json");
}

TEST(Collate, UsesTheJapaneseLocale)
{
    EXPECT_LT(platform::collate(u"あ", u"い"), 0);
    EXPECT_EQ(platform::collate(u"名前", u"名前"), 0);
    EXPECT_EQ(platform::collate(u"Name", u"NAME", true), 0);
    EXPECT_NE(platform::collate(u"Name", u"NAME"), 0);
}

}  // namespace
