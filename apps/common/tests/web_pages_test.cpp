// What the editors' web companion views read from their pages, and the pieces of their built-in
// pages.
#include <gtest/gtest.h>

#include "web_pages.h"
#include "web_request.h"

namespace {

TEST(WebRequestTest, ReadsOnlyAnObjectOfThreeStrings)
{
    struct Case {
        const char16_t* text;
        bool read;
    };
    const Case cases[] = {
        {uR"({"cmd":"GET","class":"all","data":""})", true},
        {uR"({"data":"x","class":"CUR","cmd":"POST","extra":1})", true},
        {uR"({"cmd":"GET","class":"all"})", false},           // a member missing
        {uR"({"cmd":"GET","class":"all","data":5})", false},  // not a string
        {uR"(["GET","all",""])", false},                      // not an object
        {uR"({"cmd":"GET","class":"all","data":"")", false},  // cut short
        {u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        EXPECT_EQ(apps_common::ReadWebRequest(c.text).has_value(), c.read);
    }
    const auto request = apps_common::ReadWebRequest(uR"({"cmd":"POST","class":"CUR","data":"名前"})");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->cmd, "POST");
    EXPECT_EQ(request->cls, "CUR");
    EXPECT_EQ(request->data, "名前");
}

TEST(WebRequestTest, VersionDateIsEmptyForNoTime)
{
    EXPECT_EQ(apps_common::FormatVersionDate(0), u"");
    EXPECT_EQ(apps_common::ProgramVersionInfo().legal, u"");
}

TEST(WebPagesTest, EscapesTextAndTakesTheTitleAsItStands)
{
    EXPECT_EQ(apps_common::WebEscapeHtml(u"<a href=\"x\">&</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
    // A title that looks like a placeholder is not filled in with the look's values.
    const std::string head = apps_common::WebPageHead(u"進捗 %2 と %6", {12, "#203040", "#f5f8f4", 18, "#2f6f3f"});
    EXPECT_NE(head.find("<title>進捗 %2 と %6</title>"), std::string::npos);
    EXPECT_NE(head.find("<h1>進捗 %2 と %6</h1>"), std::string::npos);
    EXPECT_NE(head.find("margin:12px;color:#203040;background:#f5f8f4"), std::string::npos);
    EXPECT_NE(head.find("border-bottom:2px solid #2f6f3f"), std::string::npos);
}

}  // namespace
