// The chart elements on the recording context: scale lines and labels, limit lines, bars with
// their limit colours, the cumulative line and the table's group totals.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "graph_draw.h"

namespace graphel_test {
namespace {

using graphel::ChartColumns;
using graphel::ChartFrame;
using graphel::ChartKind;
using graphel::ChartStyle;

// Returns the recorded calls of one function in drawing order. The opening bracket is part of the
// match, so asking for "SetText" would not also return "SetTextAlign".
std::vector<std::string> calls_named(HDC dc, const std::string& name)
{
    std::vector<std::string> out;
    std::istringstream lines(platform::GetRecordedCalls(dc));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + "(", 0) == 0) out.push_back(line);
    return out;
}

// Each test draws on its own recording context, and the expected strings are the recorded calls
// with their exact coordinates. A change in rounding or in the fixture's frame therefore shows up
// in many of them.
class ChartDrawTest : public ::testing::Test {
protected:
    void SetUp() override { dc_ = platform::CreateRecordingDC(400, 300); }
    void TearDown() override { DeleteDC(dc_); }
    // Chart from y 20 to 220 (half height 100), columns 10 wide from x 50 to 350.
    static ChartFrame frame()
    {
        ChartFrame f;
        f.top = 20;
        f.bottom = 220;
        f.half = 100;
        f.x0 = 50;
        f.xe = 350;
        f.width = 10;
        f.label_unit = 10;
        f.label_height = 14;
        return f;
    }
    HDC dc_ = nullptr;
};

// Steps of 10 from 0 to 140 make 15 labels and 15 lines. Heights are value / maximum × 100 with
// the fraction cut: 130 / 137 gives 94, so its line is at 220 - 94 = 126 and the label ends two
// above it, at 124.
TEST_F(ChartDrawTest, DataScaleLinesUpToTheFirstStepAboveTheMaximum)
{
    graphel::DrawDataScale(dc_, frame(), 137, 2, 0);
    const auto labels = calls_named(dc_, "DrawTextW");
    ASSERT_EQ(labels.size(), 15u);
    EXPECT_EQ(labels.front(), "DrawTextW(\"0\", {5,204,45,218}, 42)");
    EXPECT_EQ(labels[13], "DrawTextW(\"130\", {5,110,45,124}, 42)");
    // 140 stands at 102 % of the half height.
    EXPECT_EQ(labels.back(), "DrawTextW(\"140\", {5,102,45,116}, 42)");
    const auto lines = calls_named(dc_, "LineTo");
    ASSERT_EQ(lines.size(), 15u);
    // 140 / 137 gives 102, so the line lies at 220 - 102 = 118, two below its label's lower edge.
    EXPECT_EQ(lines.back(), "LineTo(350, 118)");
}

// Percentages use the full height of 200, unlike the data scale: 25 % is 50 up from 220, at 170,
// and the text is anchored two above, at 168. It stands 10 to the right of the chart's end, at
// 360.
TEST_F(ChartDrawTest, PercentScaleOnAMetafileWritesAtTheAnchor)
{
    auto f = frame();
    f.meta = true;
    graphel::DrawPercentScale(dc_, f, 4, 0);
    const auto texts = calls_named(dc_, "ExtTextOutW");
    const std::vector<std::string> expected = {
        "ExtTextOutW(360, 218, 0, null, \"0%\")",   "ExtTextOutW(360, 168, 0, null, \"25%\")",
        "ExtTextOutW(360, 118, 0, null, \"50%\")",  "ExtTextOutW(360, 68, 0, null, \"75%\")",
        "ExtTextOutW(360, 18, 0, null, \"100%\")",
    };
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(calls_named(dc_, "SetTextAlign").front(), "SetTextAlign(8)");  // left, bottom
    // On a metafile the text is placed by a point, so no rectangle call may appear.
    EXPECT_TRUE(calls_named(dc_, "DrawTextW").empty());
}

// A limit of 5 with maximum 10 lies at half of 100, so at 220 - 50 = 170. A limit above the
// maximum and a limit of 0 draw nothing, which leaves one line from three calls.
TEST_F(ChartDrawTest, LimitLinesOnlyWithinTheMaximum)
{
    graphel::DrawLimitLine(dc_, frame(), 5, 10, 0x0000FF);
    graphel::DrawLimitLine(dc_, frame(), 11, 10, 0x0000FF);
    graphel::DrawLimitLine(dc_, frame(), 0, 10, 0x0000FF);
    EXPECT_EQ(calls_named(dc_, "LineTo"), std::vector<std::string>{"LineTo(350, 170)"});
    EXPECT_EQ(calls_named(dc_, "SelectObject").front(), "SelectObject(pen style=0x0 width=1 color=#0000FF)");
}

// With maximum 10, the value 5 is 50 high and its bar starts at 170; the value 10 starts at 120.
// The upper limit 8 lies at 220 - 80 = 140, which is where the last bar is split into two fills.
TEST_F(ChartDrawTest, HistogramBarsFollowTheirValuesAndTheLimits)
{
    struct Case {
        bool lower, upper;
        std::vector<std::string> fills;
    };
    const Case cases[] = {
        {false, false,
         {"FillRect({50,170,60,220}, brush solid #112233)", "FillRect({60,170,70,220}, brush solid #112233)",
          "FillRect({70,120,80,220}, brush solid #112233)"}},
        // Below the lower limit (6) in the lower colour.
        {true, false,
         {"FillRect({50,170,60,220}, brush solid #00FFFF)", "FillRect({60,170,70,220}, brush solid #00FFFF)",
          "FillRect({70,120,80,220}, brush solid #112233)"}},
        // Above the upper limit (8): the part over its line in the upper colour.
        {false, true,
         {"FillRect({50,170,60,220}, brush solid #112233)", "FillRect({60,170,70,220}, brush solid #112233)",
          "FillRect({70,120,80,140}, brush solid #0000FF)", "FillRect({70,140,80,220}, brush solid #112233)"}},
    };
    for (const auto& c : cases) {
        // The cases share one context, so earlier fills must go before the next list is compared.
        platform::ClearRecordedCalls(dc_);
        ChartStyle style;
        style.color = 0x112233;
        style.lower_color = 0x00FFFF;
        style.upper_color = 0x0000FF;
        style.show_lower = c.lower;
        style.show_upper = c.upper;
        style.lower_value = 6;
        style.upper_value = 8;
        graphel::DrawQuantityChart(dc_, frame(), ChartKind::Histogram, {5, 5, 10}, 0, 20, 10,
                                   ChartColumns{0, 2, true, nullptr}, style);
        EXPECT_EQ(calls_named(dc_, "FillRect"), c.fills);
    }
    // The right column is left out unless it is the sheet's last; a zero maximum draws nothing.
    platform::ClearRecordedCalls(dc_);
    graphel::DrawQuantityChart(dc_, frame(), ChartKind::Histogram, {5, 5, 10}, 0, 20, 10,
                               ChartColumns{0, 2, false, nullptr}, ChartStyle{});
    // Column 2 is the right column here, so only the bars of columns 0 and 1 remain.
    EXPECT_EQ(calls_named(dc_, "FillRect").size(), 2u);
    platform::ClearRecordedCalls(dc_);
    graphel::DrawQuantityChart(dc_, frame(), ChartKind::Histogram, {5, 5, 10}, 0, 20, 0,
                               ChartColumns{0, 2, true, nullptr}, ChartStyle{});
    EXPECT_TRUE(calls_named(dc_, "FillRect").empty());
}

// At a column's left edge the line shows the sum of the slots before it, as a share of the total
// over the full height of 200. With total 10, x 60 stands for 2, or 20 %, at 220 - 40 = 180; x 70
// for 5 at 120; x 80 for 10 at 20. The empty slots after that keep it at 20.
TEST_F(ChartDrawTest, CumulativeLineBendsAtTheTotalAndStaysFlat)
{
    ChartStyle style;
    style.show_value = true;
    ChartColumns columns{0, 5, true, [](long) { return true; }};
    graphel::DrawQuantityChart(dc_, frame(), ChartKind::Cumulative, {2, 3, 5, 0, 0, 0}, 0, 10, 10, columns, style);
    const std::vector<std::string> lines = {"LineTo(60, 180)", "LineTo(70, 120)", "LineTo(80, 20)", "LineTo(90, 20)",
                                            "LineTo(100, 20)"};
    EXPECT_EQ(calls_named(dc_, "LineTo"), lines);
    // 20 % and 50 % are written; 100 % is not.
    const std::vector<std::string> texts = {"ExtTextOutW(60, 180, 0, null, \"20.0%\")",
                                            "ExtTextOutW(70, 120, 0, null, \"50.0%\")"};
    EXPECT_EQ(calls_named(dc_, "ExtTextOutW"), texts);
}

// Three of six units lie before the column at 80, so the height is 50 %, at y 120. Only x is
// pulled back to 75; the height is still the one for the full three slots. Without a boundary
// callback there are no bends on the way, hence a single line.
TEST_F(ChartDrawTest, CumulativeLineIsCutAtTheChartsEnd)
{
    auto f = frame();
    f.xe = 75;
    ChartColumns columns{0, 5, true, nullptr};
    graphel::DrawQuantityChart(dc_, f, ChartKind::Cumulative, {1, 1, 1, 1, 1, 1}, 0, 6, 6, columns, ChartStyle{});
    // Columns at 50, 60, 70; the next (80) passes the end and is drawn at 75, where the walk stops.
    EXPECT_EQ(calls_named(dc_, "LineTo"), std::vector<std::string>{"LineTo(75, 120)"});
}

// The boundary at column 3 closes the group of slots 0 to 2, 1 + 2 + 3 = 6, over x 50 to 80. The
// last column, 5, closes the next with 4 + 5 = 9 and is itself not added.
TEST_F(ChartDrawTest, TableWritesGroupTotalsAtTheBoundaries)
{
    ChartColumns columns{0, 5, true, [](long col) { return col == 3; }};
    graphel::DrawQuantityChart(dc_, frame(), ChartKind::Table, {1, 2, 3, 4, 5, 6}, 0, 21, 6, columns, ChartStyle{});
    const std::vector<std::string> texts = {"DrawTextW(\"6\", {50,20,80,120}, 41)",
                                            "DrawTextW(\"9\", {80,20,100,120}, 41)"};
    EXPECT_EQ(calls_named(dc_, "DrawTextW"), texts);
    platform::ClearRecordedCalls(dc_);
    // No boundary callback makes one group up to the last column: 1000 + 234 + 0, written with a
    // thousands separator.
    graphel::DrawAmountChart(dc_, frame(), ChartKind::Table, {1000, 234, 0, 0}, 0, 1234, 1000,
                             ChartColumns{0, 3, true, nullptr}, ChartStyle{});
    // The money prefix is drawn as the yen sign, which the fonts here draw in its place.
    EXPECT_EQ(calls_named(dc_, "DrawTextW"), std::vector<std::string>{"DrawTextW(\"\u00A51,234\", {50,20,80,120}, 41)"});
}

// Gains are in hundredths of a percent, so 2500 is 25 %, or 50 of the full height of 200. A gain
// shows from the next slot on: the one in slot 0 puts x 60 at 170, and the one in slot 2 puts x 80
// at 120.
TEST_F(ChartDrawTest, ProgressLineBendsAtItsPointsAndEndsPastTheChart)
{
    auto f = frame();
    f.xe = 85;
    // 25 % gained in slot 0, 25 % more in slot 2; points at slots 1, 3 and 5.
    const std::vector<double> gains{2500, 0, 2500, 0, 0, 0, 0, 0};
    // The callback makes the odd slots the line's points. Slot 7 would be one too but is never
    // reached.
    graphel::DrawProgressChart(dc_, f, gains, 0, ChartColumns{0, 7, true, nullptr},
                               [](long col) { return col % 2 == 1; }, nullptr, true);
    // The point at slot 5 (x 100) is past the end: drawn, and the walk stops there.
    const std::vector<std::string> lines = {"LineTo(60, 170)", "LineTo(80, 120)", "LineTo(100, 120)"};
    EXPECT_EQ(calls_named(dc_, "LineTo"), lines);
    const std::vector<std::string> texts = {"ExtTextOutW(60, 170, 0, null, \"25.0%\")",
                                            "ExtTextOutW(80, 120, 0, null, \"50.0%\")",
                                            "ExtTextOutW(100, 120, 0, null, \"50.0%\")"};
    EXPECT_EQ(calls_named(dc_, "ExtTextOutW"), texts);
}

}  // namespace
}  // namespace graphel_test
