// The web companion pane's history, lock and built-in pages, without a browser.
#include "web_history.h"

#include <gtest/gtest.h>

namespace veltax {
namespace {

TEST(WebHistory, RecordsChangedAddressesOnlyAndCutsTheForwardPart)
{
    WebHistory h;
    h.Reset(u"velta://start/");
    // The start address typed in capitals is recorded as typed (the first entry compares with
    // no history at all).
    EXPECT_EQ(h.Record(u"VELTA://START/"), u"VELTA://START/");
    EXPECT_EQ(h.index(), 0);
    // Equal to the current entry but for case, "about:blank" and "data:" text: nothing new.
    EXPECT_FALSE(h.Record(u"velta://start/"));
    EXPECT_FALSE(h.Record(u"About:Blank"));
    EXPECT_FALSE(WebNavigationIsRecorded(u"DATA:text/html,x"));
    EXPECT_TRUE(WebNavigationIsRecorded(u"velta://version/"));
    EXPECT_EQ(h.Record(u"velta://version/"), u"velta://version/");
    EXPECT_EQ(h.Record(u"file:///tmp/a.html"), u"file:///tmp/a.html");
    EXPECT_EQ(h.index(), 2);

    // Back to the start page: one lower, and the page reached is not recorded again.
    ASSERT_TRUE(h.BeginStep());
    EXPECT_EQ(h.BackTaken(u"velta://start/"), u"velta://version/");
    ASSERT_TRUE(h.BeginStep() == false);  // one step at a time
    EXPECT_FALSE(h.Record(u"velta://version/"));
    EXPECT_FALSE(h.stepping());
    ASSERT_TRUE(h.BeginStep());
    EXPECT_EQ(h.BackTaken(u"velta://start/"), u"VELTA://START/");
    EXPECT_FALSE(h.Record(u"velta://start/"));
    EXPECT_EQ(h.index(), 0);
    EXPECT_FALSE(h.stepping());
    EXPECT_EQ(h.entries().size(), 3u);

    // A new address from here drops the forward part.
    EXPECT_EQ(h.Record(u"https://example.org/"), u"https://example.org/");
    EXPECT_EQ(h.entries(), (std::vector<std::u16string>{u"VELTA://START/", u"https://example.org/"}));
    ASSERT_TRUE(h.BeginStep());
    EXPECT_FALSE(h.ForwardTaken());  // nothing after the last entry
}

TEST(WebHistory, LockRefusesStepsAndResetReturnsToTheStart)
{
    WebHistory h;
    h.Reset(u"velta://start/");
    h.Record(u"velta://start/");
    h.Record(u"velta://version/");
    h.SetLocked(true);
    EXPECT_FALSE(h.BeginStep());
    EXPECT_FALSE(h.CanGoBack());
    h.SetLocked(false);
    EXPECT_TRUE(h.CanGoBack());
    h.Reset(u"velta://start/");
    EXPECT_EQ(h.index(), -1);
    EXPECT_EQ(h.entries(), std::vector<std::u16string>{u"velta://start/"});
}

TEST(WebBuiltInPages, OnlyTheTwoPagesAreAnswered)
{
    struct Case {
        const char16_t* address;
        const char* contains;  // null: no page
    } const cases[] = {
        {u"velta://start/", "Velta-Xへようこそ"},
        {u"VELTA://Start/?x=1", "velta://version/"},
        {u"velta://version/", "1.2.3.4"},
        {u"velta://versio", nullptr},
        {u"velta://other/", nullptr},
        {u"https://velta/start", nullptr},
        {u"", nullptr},
    };
    for (const Case& c : cases) {
        const auto page = BuiltInWebPage(c.address, u"1.2.3.4 <b>");
        if (!c.contains) {
            EXPECT_FALSE(page) << std::string(c.address, c.address + std::char_traits<char16_t>::length(c.address));
            continue;
        }
        ASSERT_TRUE(page);
        EXPECT_NE(page->find(c.contains), std::string::npos);
        EXPECT_EQ(page->find("<b>"), std::string::npos);  // the version text is escaped
    }
}

}  // namespace
}  // namespace veltax
