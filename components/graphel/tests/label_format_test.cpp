// The number texts of the graph's labels, the data scale's step and where the label boxes of
// both scales stand, with the anchor a label takes on a metafile context.
#include <gtest/gtest.h>

#include <array>

#include "graph_format.h"

namespace graphel_test {
namespace {

using graphel::FormatNumber;

// Runs the number formatting and label layout helpers over tables of inputs and worked results,
// without making a graph or any COM object. In the table tests a loop calls the helper once per
// row and puts the row's value, alignment or code into the failure message, so a failure names its
// row. Rectangles are compared through edges(), which turns a RECT into an array, because RECT is
// a plain struct without a comparison of its own.
std::array<LONG, 4> edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

struct NumberCase {
    double value;
    int decimals, position, mode;
    const char16_t* prefix;
    const char16_t* text;
    double rounded;
};

TEST(GraphNumberText, FormatsRoundsAndGroups)
{
    // With modes 4 and 5 a next digit above the mode rounds up: 99.94 at position 1 stays 99.9,
    // while 99.95 carries to 100.0. Grouping follows the carry, so 999.96 becomes 1,000.0.
    // Position cuts and decimals only pads: 0.5 at position 0 is 0, shown as 0.00. The prefix
    // stands before the minus sign.
    const NumberCase cases[] = {
        {12.34, 1, 1, 4, u"", u"12.3", 12.3},
        {1234, 0, 0, 0, u"\\", u"\\1,234", 1234},
        {-5, 0, 0, 0, u"", u"-5", -5},
        {-1234.5, 0, 0, 0, u"\\", u"\\-1,234", -1234},
        {99.95, 1, 1, 4, u"", u"100.0", 100},
        {99.94, 1, 1, 4, u"", u"99.9", 99.9},
        {7.99, 0, 0, 0, u"", u"7", 7},                  // whole numbers are truncated
        {1234567, 0, 0, 0, u"", u"1,234,567", 1234567},
        {2.5, 0, 0, 0, u"", u"2", 2},                   // mode 0 never rounds
        {2.5, 0, 0, 4, u"", u"3", 3},                   // 5 is above 4
        {2.4, 0, 0, 4, u"", u"2", 2},
        {2.01, 0, 0, 9, u"", u"2", 2},                  // mode 9 looks at the next digit only
        {2.1, 0, 0, 9, u"", u"3", 3},
        {0.5, 2, 0, 0, u"", u"0.00", 0},
        {999.96, 1, 1, 5, u"", u"1,000.0", 1000},
    };
    for (const auto& c : cases) {
        const auto result = FormatNumber(c.value, c.decimals, c.position, c.mode, u"-", u",", c.prefix, u"");
        EXPECT_EQ(result.text, std::u16string(c.text)) << c.value;
        EXPECT_DOUBLE_EQ(result.value, c.rounded) << c.value;
    }
    EXPECT_EQ(graphel::PercentText(12.34), u"12.3");
    EXPECT_EQ(graphel::WholeNumberText(1234, true), u"\\1,234");
}

TEST(GraphNumberText, BadArgumentsAnswerAnEmptyText)
{
    for (auto [d, r] : {std::pair{5, 0}, std::pair{0, 5}}) {
        const auto result = FormatNumber(1, d, r, 0, u"-", u",", u"", u"");
        EXPECT_TRUE(result.text.empty());
        EXPECT_EQ(result.value, -99999);
    }
    // A mode past 9 is refused with the value 0, not -99999, so the empty text is what all the
    // refusals share.
    const auto result = FormatNumber(1, 0, 0, 10, u"-", u",", u"", u"");
    EXPECT_TRUE(result.text.empty());
    EXPECT_EQ(result.value, 0);
}

TEST(GraphScales, DataStepRoundsToOneSignificantDigit)
{
    EXPECT_EQ(graphel::DataScaleStep(2, 137), 10);   // 13 -> 10
    EXPECT_EQ(graphel::DataScaleStep(2, 1510), 200);  // 151 -> 200
    EXPECT_EQ(graphel::DataScaleStep(2, 1370), 100);  // 137 -> 100
    EXPECT_EQ(graphel::DataScaleStep(4, 20), 5);
    EXPECT_EQ(graphel::DataScaleStep(1, 10), 1);      // a quotient of 0 steps by 1
    EXPECT_EQ(graphel::DataScaleStep(9, 100), 10);    // unknown settings divide by 10
    // Setting 0 answers 0 on both scales, while a small quotient is raised to 1, so a step of 0
    // comes from the setting here and not from small data.
    EXPECT_EQ(graphel::DataScaleStep(0, 100), 0);
    EXPECT_EQ(graphel::PercentScaleStep(4), 25);
    EXPECT_EQ(graphel::PercentScaleStep(0), 0);
}

TEST(GraphScales, LabelBoxesAndPlacementByAlignment)
{
    struct BoxCase {
        int align;
        RECT box;
        UINT code;
    };
    // Axis at x 100, line at y 50, label unit 10 (box 40 wide), label height 14.
    const BoxCase data[] = {
        {0, {55, 34, 95, 48}, 42}, {1, {55, 43, 95, 57}, 38}, {2, {55, 52, 95, 66}, 34},
        {3, {105, 34, 145, 48}, 40}, {4, {105, 43, 145, 57}, 36}, {5, {105, 52, 145, 66}, 32},
        {7, {105, 34, 145, 48}, 40},
    };
    // For alignment 0 the right edge is 100 - 5 = 95 and the left 95 - 40 = 55; the bottom is 50 -
    // 2 = 48 and the top 48 - 14 = 34. Alignment 7 is placed like 3.
    for (const auto& c : data) {
        const auto label = graphel::DataLabelBox(c.align, 100, 50, 10, 14);
        EXPECT_EQ(edges(label.box), edges(c.box)) << c.align;
        EXPECT_EQ(label.code, c.code) << c.align;
    }
    const BoxCase percent[] = {
        {0, {110, 34, 150, 48}, 40}, {1, {110, 43, 150, 57}, 36}, {2, {110, 52, 150, 66}, 32},
        {3, {50, 34, 90, 48}, 42},   {4, {50, 43, 90, 57}, 38},   {5, {50, 52, 90, 66}, 34},
    };
    // The sides are swapped against the data scale, and the gap to the axis is a whole unit: 100 +
    // 10 = 110.
    for (const auto& c : percent) {
        const auto label = graphel::PercentLabelBox(c.align, 100, 50, 10, 14);
        EXPECT_EQ(edges(label.box), edges(c.box)) << c.align;
        EXPECT_EQ(label.code, c.code) << c.align;
    }
}

TEST(GraphScales, MetafileAnchorFollowsThePlacementCode)
{
    const RECT box{10, 20, 50, 40};
    struct AnchorCase {
        UINT code;
        int x, y;
        UINT align;
    };
    // Code 38 centres by hand, as its anchor is still TA_TOP: 20 + (20 - 10) / 2 = 25 for a text
    // height of 10.
    const AnchorCase cases[] = {
        {42, 50, 40, TA_RIGHT | TA_BOTTOM}, {38, 50, 25, TA_RIGHT | TA_TOP}, {32, 10, 20, TA_LEFT | TA_TOP},
        {33 | 8, 30, 40, TA_CENTER | TA_BOTTOM},
    };
    for (const auto& c : cases) {
        const auto anchor = graphel::MetaTextAnchor(box, c.code, 10);
        EXPECT_EQ(anchor.x, c.x) << c.code;
        EXPECT_EQ(anchor.y, c.y) << c.code;
        EXPECT_EQ(anchor.align, c.align) << c.code;
    }
}

}  // namespace
}  // namespace graphel_test
