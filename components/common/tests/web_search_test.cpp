#include <common/web_search.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(WebSearchTest, ValuesAreEncodedAsUtf8WithOnlyUnreservedCharactersLeft)
{
    struct Case {
        std::u16string_view value;
        std::u16string_view encoded;
    };
    const Case cases[] = {
        {u"abc-XYZ_0.9~", u"abc-XYZ_0.9~"},
        {u"a b&c=d/e?f#g%", u"a%20b%26c%3Dd%2Fe%3Ff%23g%25"},
        {u"工程", u"%E5%B7%A5%E7%A8%8B"},
        {u"\U0001F600", u"%F0%9F%98%80"},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::PercentEncode(c.value), c.encoded);
}

TEST(WebSearchTest, OnlyTheFirstPlaceholderTakesAValue)
{
    std::u16string text = u"q=%NAME%&r=%NAME%";
    common::ReplaceFirstEncoded(text, u"%NAME%", u"a b");
    EXPECT_EQ(text, u"q=a%20b&r=%NAME%");
    common::ReplaceFirstEncoded(text, u"%URL%", u"x");
    EXPECT_EQ(text, u"q=a%20b&r=%NAME%") << "no key, no change";
}

TEST(WebSearchTest, EachAskedPlaceholderAsksInTurnAndAnAnswerIsNotSearchedAgain)
{
    std::u16string text = u"%INP%+%INP%";
    std::vector<std::u16string> answers{u"%INP%", u"2"};
    int asked = 0;
    common::ReplaceEachAsked(text, u"%INP%", [&] { return answers[static_cast<std::size_t>(asked++)]; });
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(text, u"%25INP%25+2");
    // A long answer grows the text without bound.
    std::u16string long_text = u"%INP%";
    common::ReplaceEachAsked(long_text, u"%INP%", [] { return std::u16string(5000, u'x'); });
    EXPECT_EQ(long_text.size(), 5000u);
}

TEST(WebSearchTest, WebAddressesAreHttpAndHttpsInAnyCase)
{
    EXPECT_TRUE(common::IsWebAddress(u"http://a"));
    EXPECT_TRUE(common::IsWebAddress(u"HTTPS://a"));
    EXPECT_FALSE(common::IsWebAddress(u"file:///etc/passwd"));
    EXPECT_FALSE(common::IsWebAddress(u"httpx://a"));
    EXPECT_FALSE(common::IsWebAddress(u"http:"));
    EXPECT_FALSE(common::IsWebAddress(u" http://a"));
}

}  // namespace
