// The element painters' shared rules: text and leader boxes, the fixed-node mark, the duration
// figures, the comment text flags and the progress line's points.
#include <platform/gdi/api.h>

#include <gtest/gtest.h>

#include <vector>

#include "element_geometry.h"

namespace schedra_test {
namespace {

using namespace schedra;

std::vector<LONG> edges(const RECT& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

TEST(ElementGeometry, TextBoxesArePlacedByTheirFlags)
{
    struct Case {
        UINT flags;
        bool vertical;
        std::vector<LONG> box;
    };
    // Text 20 x 10 at (100, 50): horizontal boxes are 24 x 10, vertical ones 10 x 24.
    const Case cases[] = {
        {14, false, {88, 40, 112, 50}},  // centred, bottom at the anchor
        {6, false, {88, 50, 112, 60}},   // centred, top at the anchor
        {10, false, {76, 40, 100, 50}},  // right, bottom
        {0, false, {100, 50, 124, 60}},  // left, top
        {30, false, {88, 45, 112, 55}},  // centred both ways
        {14, true, {95, 26, 105, 50}},   // vertical text
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.box, edges(PlaceTextBox(POINT{100, 50}, SIZE{20, 10}, c.flags, c.vertical))) << c.flags;
}

TEST(ElementGeometry, LeaderBoxesHangBelowOrStandAboveTheirPoint)
{
    // dx 50 % of a column of 20, dy 100 % of a row of 30: top centre at (110, 80).
    const LONG below = (100 << 16) | 50;
    EXPECT_EQ((std::vector<LONG>{100, 80, 120, 90}), edges(LeaderBox(below, POINT{100, 50}, SIZE{20, 10}, 20, 30)));
    // dy -100 %: the box lies above (20, 9 units up from the point at y 20).
    const LONG above = static_cast<LONG>((static_cast<ULONG>(static_cast<USHORT>(-100)) << 16) | 0);
    EXPECT_EQ((std::vector<LONG>{90, 11, 110, 21}), edges(LeaderBox(above, POINT{100, 50}, SIZE{20, 10}, 20, 30)));
    EXPECT_EQ(-100, LeaderDy(above));
    EXPECT_EQ(0, LeaderDx(above));
}

TEST(ElementGeometry, TheFixedNodeMarkHasThirteenPointsAroundTheNode)
{
    const NodeMark mark = FixedNodeMark(POINT{100, 100}, 3, 0);  // c = 8, q = 4
    const std::vector<LONG> xs = [&] {
        std::vector<LONG> v;
        for (const POINT& p : mark.points)
            v.push_back(p.x);
        return v;
    }();
    const std::vector<LONG> ys = [&] {
        std::vector<LONG> v;
        for (const POINT& p : mark.points)
            v.push_back(p.y);
        return v;
    }();
    EXPECT_EQ((std::vector<LONG>{92, 92, 96, 100, 104, 108, 108, 108, 104, 100, 96, 92, 92}), xs);
    EXPECT_EQ((std::vector<LONG>{100, 96, 92, 92, 92, 96, 100, 104, 108, 108, 108, 104, 100}), ys);
    EXPECT_EQ(PT_MOVETO, mark.types[0]);
    EXPECT_EQ(PT_BEZIERTO, mark.types[1]);
    EXPECT_TRUE(mark.types[12] & PT_CLOSEFIGURE);
    // Styles 4 and 5 lift the mark by c + r, 6 and 7 lower it.
    EXPECT_EQ(89, FixedNodeMark(POINT{100, 100}, 3, 4).points[0].y);
    EXPECT_EQ(111, FixedNodeMark(POINT{100, 100}, 3, 7).points[0].y);
}

TEST(ElementGeometry, DurationFiguresFollowTheDateFormat)
{
    const std::pair<SHORT, const char16_t*> cases[] = {
        {0, u"5/4/6"}, {1, u"5/4"}, {2, u"5/6"}, {3, u"4/6"}, {4, u"5"}, {5, u"4"}, {6, u"6"}, {7, u""},
    };
    for (const auto& [format, text] : cases)
        EXPECT_EQ(std::u16string(text), DurationFigures(format, 5, 4, 6)) << format;
}

TEST(ElementGeometry, BarHeight25IsDrawnAs10)
{
    EXPECT_EQ(10, EffectiveBarHeight(25));
    EXPECT_EQ(50, EffectiveBarHeight(50));
}

TEST(ElementGeometry, CommentTextFlags)
{
    EXPECT_EQ(DT_WORDBREAK | DT_CENTER | DT_BOTTOM, CommentTextFlags(0x201));
    EXPECT_EQ(DT_WORDBREAK | DT_RIGHT | DT_VCENTER, CommentTextFlags(0x102));
    EXPECT_EQ(DT_WORDBREAK, CommentTextFlags(0));
}

TEST(ElementGeometry, TheProgressLineBendsByItsRatioAndShape)
{
    const POINT s{100, 200}, e{200, 300};
    struct Case {
        SHORT shape;
        LONG ratio;
        std::optional<std::vector<LONG>> point;
    };
    // Row height 50: the bend at 50 % is 60 % of it, 30 units.
    const Case cases[] = {
        {0, 50, std::vector<LONG>{150, 250}}, {1, 50, std::vector<LONG>{150, 220}},
        {2, 50, std::vector<LONG>{150, 280}}, {1, 25, std::vector<LONG>{125, 210}},
        {3, 50, std::vector<LONG>{150, 77}},  {5, 10, std::vector<LONG>{110, 300}},
        {6, 10, std::vector<LONG>{110, 200}}, {7, 50, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto p = ProgressPoint(c.shape, s, e, c.ratio, 50, 77);
        if (!c.point) {
            EXPECT_FALSE(p) << c.shape;
            continue;
        }
        ASSERT_TRUE(p) << c.shape;
        EXPECT_EQ(*c.point, (std::vector<LONG>{p->x, p->y})) << c.shape << " " << c.ratio;
    }
}

}  // namespace
}  // namespace schedra_test
