// The paper tables over papers a driver reports: matching, the standard-paper preference, the
// sheet layout of drawings larger than the printer's largest paper, and the table of driver
// papers only.
#include "paper_tables.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace spoolery;

namespace {

constexpr std::uint32_t extent(LONG w, LONG h)
{
    return (static_cast<std::uint32_t>(h) << 16) | static_cast<std::uint32_t>(w);
}

const std::vector<DriverPaper> kA4Printer = {
    {u"A4", 9, {2100, 2970}}, {u"B5 (JIS)", 13, {1820, 2570}}, {u"A5", 11, {1480, 2100}}};

PaperTables load(const std::vector<DriverPaper>& papers, SIZE offset, std::uint32_t max,
                 std::uint32_t min = extent(900, 1270))
{
    PaperTables t;
    t.offset = offset;
    t.LoadPhysPapers(papers, min, max);
    t.BuildLogPaperTable();
    return t;
}

std::vector<std::u16string> names(const PaperTables& t)
{
    std::vector<std::u16string> out;
    for (std::size_t i = 0; i < t.log_count(); ++i)
        out.push_back(t.log(i).name);
    return out;
}

}  // namespace

TEST(PaperTables, AnA4PrinterHoldsA4AndB5AndTilesA3)
{
    PaperTables t = load(kA4Printer, {50, 50}, extent(2100, 2970));
    EXPECT_EQ(t.max_extent().cx, 2105);
    EXPECT_EQ(t.max_extent().cy, 2975);
    EXPECT_EQ(t.min_extent().cx, 895);
    EXPECT_TRUE(t.can_print());
    ASSERT_EQ(t.tiling().size(), 3u);

    // The twenty standard entries, the unused driver paper A5 both ways, then the custom entry.
    const auto n = names(t);
    ASSERT_EQ(n.size(), 23u);
    EXPECT_EQ(n[0], u"A0 縦");
    EXPECT_EQ(n[9], u"A4 横");
    EXPECT_EQ(n[10], u"B1 縦");
    EXPECT_EQ(n[19], u"B5 横");
    EXPECT_EQ(n[20], u"A5 縦");
    EXPECT_EQ(n[21], u"A5 横");
    EXPECT_EQ(n[22], u"任意");

    const LogPaper& a4 = t.log(8);
    EXPECT_TRUE(a4.fits);
    EXPECT_EQ(a4.phys->name, u"A4");
    EXPECT_EQ(a4.orientation, 1);
    const LogPaper& a4l = t.log(9);
    EXPECT_TRUE(a4l.fits);
    EXPECT_EQ(a4l.orientation, 2);
    EXPECT_EQ(a4l.phys->name, u"A4");
    EXPECT_TRUE(t.log(18).fits);
    EXPECT_EQ(t.log(18).phys->name, u"B5 (JIS)");

    // A3 縦 on A4 turned: 1 x 3 sheets (A4 upright needs 2 x 2, B5 4, A5 6), overlapping by the
    // printer offset across and (3 x 2100 - 4200) / 2 down.
    const LogPaper& a3 = t.log(6);
    EXPECT_FALSE(a3.fits);
    ASSERT_NE(a3.phys, nullptr);
    EXPECT_EQ(a3.phys->name, u"A4");
    EXPECT_EQ(a3.orientation, 2);
    EXPECT_EQ(a3.columns, 1);
    EXPECT_EQ(a3.rows, 3);
    EXPECT_EQ(a3.overlap.cx, 50);
    EXPECT_EQ(a3.overlap.cy, 1050);
}

TEST(PaperTables, SizesMatchWithinFourteenTenthsOfAMillimetre)
{
    PaperTables t = load(kA4Printer, {0, 0}, extent(2100, 2970));
    struct Case {
        SIZE size;
        const char16_t* name;
    } cases[] = {{{2114, 2984}, u"A4 縦"}, {{2086, 2956}, u"A4 縦"}, {{2115, 2970}, u"任意"},
                 {{2100, 2955}, u"任意"},  {{2984, 2114}, u"A4 横"}, {{1000, 800}, u"任意"}};
    for (const Case& c : cases) {
        LogPaper* p = t.FindLogPaper(c.size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->name, c.name) << c.size.cx << " x " << c.size.cy;
    }
    // The custom entry takes the size asked for and keeps it.
    LogPaper* custom = t.FindLogPaper({1000, 800});
    EXPECT_EQ(t.index_of(custom), static_cast<int>(t.log_count()) - 1);
    EXPECT_EQ(custom->size.cx, 1000);
    EXPECT_EQ(custom->orientation, 2);
    EXPECT_EQ(custom->phys->name, u"A5");
    EXPECT_EQ(t.FindLogPaper({0, 0}), nullptr);
}

TEST(PaperTables, OfTwoEqualPapersTheFirstStays)
{
    PaperTables t = load({{u"First", 300, {1500, 2000}}, {u"Second", 301, {2000, 1500}}, {u"Third", 302, {1500, 2000}}},
                         {0, 0}, extent(2100, 2970));
    SHORT ori = 0;
    const PhysPaper* p = t.FindPhysPaper({1400, 1900}, ori);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name, u"First");
}

TEST(PaperTables, ADriverPaperWinsOnlyWhenCloserByMoreThan2500)
{
    // Request 1990 x 2390 (area 4,756,100). "Std" (standard identifier) 2500 x 2401 differs by
    // 1,246,400; the driver's own papers by 1,243,900 (2500 less) and 1,242,899 (3501 less).
    const DriverPaper standard{u"Std", 9, {2500, 2401}};
    struct Case {
        DriverPaper driver;
        const char16_t* chosen;
    } cases[] = {{{u"Own", 300, {2000, 3000}}, u"Std"}, {{u"Own", 300, {1999, 3001}}, u"Own"}};
    for (const Case& c : cases) {
        PaperTables t = load({standard, c.driver}, {0, 0}, extent(3000, 4200));
        SHORT ori = 0;
        const PhysPaper* p = t.FindPhysPaper({1990, 2390}, ori);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->name, c.chosen) << c.driver.size.cx;
    }
}

TEST(PaperTables, SmallPapersAreLeftOut)
{
    PaperTables t = load({{u"Tiny", 300, {100, 2000}},
                          {u"Narrow", 301, {150, 150}},
                          {u"Ok", 302, {160, 200}},
                          {u"A4", 9, {2100, 2970}}},
                         {80, 80}, extent(2100, 2970));
    std::vector<std::u16string> phys;
    for (const auto& p : t.phys())
        phys.push_back(p->name);
    EXPECT_EQ(phys, (std::vector<std::u16string>{u"Ok", u"A4"}));
    EXPECT_TRUE(t.can_print());
}

TEST(PaperTables, TheMaximumExtentIsCappedAtA3)
{
    struct Case {
        std::uint32_t driver;
        SIZE max;
    } cases[] = {{extent(3300, 4800), {2975, 4205}}, {extent(2940, 4200), {2975, 4205}},
                 {extent(2939, 4199), {2944, 4204}}, {extent(2100, 2970), {2105, 2975}}};
    for (const Case& c : cases) {
        PaperTables t = load(kA4Printer, {0, 0}, c.driver);
        EXPECT_EQ(t.max_extent().cx, c.max.cx);
        EXPECT_EQ(t.max_extent().cy, c.max.cy);
    }
}

TEST(PaperTables, DriverPapersOnly)
{
    PaperTables t;
    t.set_phys_only(true);
    const std::vector<DriverPaper> papers = {
        {u"A4", 9, {2100, 2970}}, {u"Nearly A4", 300, {2110, 2980}}, {u"Square", 301, {2000, 2000}}};
    t.LoadPhysPapers(papers, extent(900, 1270), extent(2100, 2970));
    t.BuildLogPaperTable();
    EXPECT_EQ(names(t), (std::vector<std::u16string>{u"A4 縦", u"A4 横", u"Square 縦", u"Square 横"}));
    // A size that matches nothing leaves the list as it is.
    LogPaper* custom = t.FindLogPaper({1234, 1500});
    ASSERT_NE(custom, nullptr);
    EXPECT_TRUE(custom->custom);
    EXPECT_EQ(t.index_of(custom), -1);
    EXPECT_EQ(t.log(3).size.cx, 2000);
    EXPECT_EQ(t.FindLogPaper({2000, 2000})->name, u"Square 縦");

    PaperTables empty;
    empty.set_phys_only(true);
    empty.BuildLogPaperTable();
    EXPECT_EQ(empty.log_count(), 0u);
    EXPECT_EQ(empty.FindLogPaper({2100, 2970}), nullptr);
}

TEST(PaperTables, NoPaperTakesSizesOutsideEveryPaper)
{
    PaperTables t = load({{u"A5", 11, {1480, 2100}}}, {0, 0}, extent(2100, 2970));
    SheetLayout layout;
    // Within the extent but larger than A5 either way.
    EXPECT_FALSE(t.MapSizeToPhysPaper({2000, 2500}, layout));
    EXPECT_EQ(layout.name, u"未確定");
    // The landscape walk finds a paper stored turned.
    PaperTables turned = load({{u"Wide", 300, {2970, 2100}}}, {0, 0}, extent(2970, 2970));
    EXPECT_TRUE(turned.MapSizeToPhysPaper({2100, 2970}, layout));
    EXPECT_EQ(layout.name, u"Wide");
    EXPECT_EQ(layout.orientation, 2);
    // Huge sizes end: too many sheets for any tiling paper.
    EXPECT_FALSE(t.MapSizeToPhysPaper({2'000'000'000, 2'000'000'000}, layout));
    // A tiling needs a tiling paper.
    PaperTables none = load({{u"Own", 300, {2100, 2970}}}, {0, 0}, extent(2100, 2970));
    EXPECT_FALSE(none.MapSizeToPhysPaper({8400, 11880}, layout));
}

TEST(PaperTables, AreaDifferenceIsCapped)
{
    EXPECT_EQ(AreaDifference({10, 10}, 20, 10), 100);
    EXPECT_EQ(AreaDifference({20, 10}, 10, 10), 100);
    EXPECT_EQ(AreaDifference({0, 0}, 10000, 10000), kAreaCap);
}
