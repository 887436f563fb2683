// The page division's arithmetic: unit width and units per page for each page mode, the count
// text with its time unit, and the paper adapted to a one-page print.
#include <gtest/gtest.h>

#include "page_division.h"

using namespace pressdesk;

namespace {

TEST(PageDivision, UnitWidthAndUnitsPerPageForEachPageMode)
{
    struct Case {
        const char* what;
        int mode, available, width, per_page, total, min_width;
        int want_width, want_per_page;
    };
    const Case cases[] = {
        {"by width", kByWidth, 1000, 100, 0, 25, 30, 100, 10},
        {"by width, no width", kByWidth, 1000, 0, 7, 25, 30, 0, 0},
        {"by count", kByCount, 1000, 0, 10, 25, 30, 100, 10},
        {"by count, none", kByCount, 1000, 55, 0, 25, 30, 0, 0},
        {"font size, all fit", kByFontSize, 1000, 0, 0, 25, 30, 40, 25},
        {"font size, some fit", kByFontSize, 1000, 0, 0, 100, 30, 30, 33},
        {"font size, no smallest width", kByFontSize, 1000, 0, 0, 25, 0, 0, 25},
        {"another mode is by font size", 7, 1000, 0, 0, 100, 30, 30, 33},
        {"one page", kOnePage, 1000, 0, 0, 25, 30, 40, 25},
        {"one page, narrower than the units", kOnePage, 20, 0, 0, 25, 30, 1, 20},
        {"one page without units keeps the width", kOnePage, 1000, 55, 9, 0, 30, 55, 0},
    };
    for (const Case& c : cases) {
        const UnitCount got = unit_count(c.mode, c.available, c.width, c.per_page, c.total, c.min_width);
        EXPECT_EQ(got.width, c.want_width) << c.what;
        EXPECT_EQ(got.per_page, c.want_per_page) << c.what;
    }
}

TEST(PageDivision, CountTextNamesTheTimeUnit)
{
    EXPECT_EQ(unit_count_text(10, 25, unit_name(0, 1)), u"10 / 25 (単位=日)");
    EXPECT_EQ(unit_count_text(10, 25, unit_name(1, 2)), u"10 / 25 (単位=2時間)");
    EXPECT_EQ(unit_count_text(10, 25, unit_name(2, 30)), u"10 / 25 (単位=30分)");
    EXPECT_EQ(unit_count_text(10, 25, unit_name(5, 1)), u"10 / 25 (単位=)");
    // A page never prints more units than there are.
    EXPECT_EQ(unit_count_text(40, 25, unit_name(0, 1)), u"25 / 25 (単位=日)");
    EXPECT_EQ(unit_count_text(0, 0, unit_name(0, 1)), u"0 / 0 (単位=日)");
}

TEST(PageDivision, AdaptedPaper)
{
    // Units filling the width: the paper stays.
    AdaptedPaper p = adapt_paper(25, 40, 200, 1000, 2970, 2100);
    EXPECT_EQ(p.unit_width, 40);
    EXPECT_EQ(p.width, 2970);
    EXPECT_EQ(p.height, 2100);
    EXPECT_FALSE(p.cut);
    // Units using little of it: the unit grows by one and the paper scales to (25 * 31 + 200) * 1.05
    // over 1200, both sides rounded.
    p = adapt_paper(25, 30, 200, 1000, 2970, 2100);
    EXPECT_EQ(p.unit_width, 31);
    EXPECT_EQ(p.width, 2532);   // 2970 * 1023 / 1200
    EXPECT_EQ(p.height, 1790);  // 2100 * 1023 / 1200
    // Neither side above 32000.
    p = adapt_paper(25, 40, 200, 1000, 40000, 20000);
    EXPECT_EQ(p.width, kMaxPaper);
    EXPECT_EQ(p.height, 20000);
    EXPECT_TRUE(p.cut);
    p = adapt_paper(25, 40, 200, 1000, 2100, 50000);
    EXPECT_EQ(p.height, kMaxPaper);
    EXPECT_TRUE(p.cut);
    // No width at all and no item field: nothing to scale by, nothing changes.
    p = adapt_paper(0, 0, 0, 0, 2970, 2100);
    EXPECT_EQ(p.width, 2970);
    EXPECT_EQ(p.height, 2100);
    EXPECT_EQ(p.unit_width, 0);
}

}  // namespace
