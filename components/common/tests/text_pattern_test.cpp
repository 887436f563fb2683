// Text patterns: the first "%s" takes the value, a trailing "%" goes, date codes stay.
#include <common/text_pattern.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct PatternCase {
    const char* what;
    std::u16string value;
    std::u16string pattern;
    std::u16string expected;
};

class TextPattern : public testing::TestWithParam<PatternCase> {};

TEST_P(TextPattern, GivesTheExpectedText)
{
    const PatternCase& c = GetParam();
    std::u16string pattern = c.pattern;
    EXPECT_TRUE(common::FormatTextWithPattern(c.value, pattern));
    EXPECT_EQ(pattern, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextPattern,
                         testing::Values(PatternCase{"prefix", u"工程", u"タイトル：%s", u"タイトル：工程"},
                                         PatternCase{"suffix", u"発注者", u"%s 殿", u"発注者 殿"},
                                         PatternCase{"value_alone", u"値", u"%s", u"値"},
                                         PatternCase{"second_token_stays", u"A", u"%s と %s", u"A と %s"},
                                         PatternCase{"value_ending_in_percent", u"50%", u"%s", u"50"},
                                         PatternCase{"trailing_percent", u"値", u"%s%", u"値"},
                                         PatternCase{"empty_pattern", u"値", u"", u""},
                                         PatternCase{"no_percent", u"値", u"固定の文字", u"固定の文字"},
                                         PatternCase{"value_holding_a_token", u"%s%Y", u"[%s]", u"[%s%Y]"},
                                         PatternCase{"date_code_first", u"値", u"%Y年 %s", u"%Y年 値"},
                                         PatternCase{"date_code_after", u"値", u"%s / %m月", u"値 / %m月"},
                                         PatternCase{"only_date_codes", u"値", u"%Y/%mm/%dd", u"%Y/%mm/%dd"},
                                         PatternCase{"later_code_without_s", u"値", u"%H時%", u"%H時"}),
                         [](const testing::TestParamInfo<PatternCase>& info) { return std::string(info.param.what); });

}  // namespace
