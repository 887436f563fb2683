// The graph drawn over a real project's sheet on the recording context.
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>

#include <regex>
#include <sstream>

#include "test_util.h"

namespace graphel_test {
namespace {

class GraphPaintTest : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        dc_ = platform::CreateRecordingDC(800, 300);
    }
    void TearDown() override
    {
        DeleteDC(dc_);
        ProjectTest::TearDown();
    }
    // A resource graph for "R" over activities giving 5, 5 and 10 in slots 0..2.
    ComPtr<IQGraph> five_five_ten()
    {
        auto a = add_act(layer_.get(), 0, 3, 3);
        set_extension(a.get(), {{"resources", {{{"name", "R"}, {"volume", 5}}}}});
        auto b = add_act(layer_.get(), 2, 3, 1);
        set_extension(b.get(), {{"resources", {{{"name", "R"}, {"volume", 5}}}}});
        auto g = graph();
        g->put_IsReferenceProj(0);
        g->put_ResName(bstr(u"R").get());
        EXPECT_EQ(g->Attach(shown()), S_OK);
        return g;
    }
    // The recorded FillRect rectangles as {left, top, right, bottom}.
    std::vector<std::array<int, 4>> fills()
    {
        std::vector<std::array<int, 4>> out;
        std::istringstream lines(platform::GetRecordedCalls(dc_));
        const std::regex fill(R"(^FillRect\(\{(-?\d+),(-?\d+),(-?\d+),(-?\d+)\})");
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (std::regex_search(line, m, fill))
                out.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])});
        }
        return out;
    }
    void draw(IQGraph* g)
    {
        impl(g)->chart_rect() = RECT{0, 0, 800, 200};
        platform::ClearRecordedCalls(dc_);
        impl(g)->Draw(dc_);
    }
    HDC dc_ = nullptr;
};

TEST_F(GraphPaintTest, HistogramBarsOverTheSheetsColumns)
{
    auto g = five_five_ten();
    ASSERT_EQ(impl(g.get())->max_units(), 10);
    draw(g.get());
    const auto bars = fills();
    ASSERT_GE(bars.size(), 3u);
    // Half the chart's height (100) stands for the maximum: 5 reaches 150 and 10 reaches 100.
    EXPECT_EQ(bars[0][1], 150);
    EXPECT_EQ(bars[1][1], 150);
    EXPECT_EQ(bars[2][1], 100);
    const LONG width = impl(g.get())->column_unit_width();
    EXPECT_EQ(bars[0][0], impl(g.get())->row_header_width());
    EXPECT_EQ(bars[1][0] - bars[0][0], width);
    // The quantity chart gave up the amounts it does not need.
    EXPECT_TRUE(impl(g.get())->layers().back()->Amounts.empty());
    // On screen the labels take the project's screen font size.
    const std::string font = " h=-" + std::to_string(impl(g.get())->screen_font_size()) + " ";
    EXPECT_NE(platform::GetRecordedCalls(dc_).find(font), std::string::npos) << platform::GetRecordedCalls(dc_);
    // The data scale is drawn over the bars, with its labels.
    EXPECT_NE(platform::GetRecordedCalls(dc_).find("DrawTextW(\"10\""), std::string::npos);
}

TEST_F(GraphPaintTest, TheCumulativeLineClimbsToTheTopAndTheTableWritesTotals)
{
    auto g = five_five_ten();
    g->put_DisplayStyle(0);
    draw(g.get());
    const std::string calls = platform::GetRecordedCalls(dc_);
    const LONG x0 = impl(g.get())->row_header_width();
    const LONG w = impl(g.get())->column_unit_width();
    // After slot 2 the total of 20 is reached: the line stands at the top from there on.
    EXPECT_NE(calls.find("LineTo(" + std::to_string(x0 + 3 * w) + ", 0)"), std::string::npos) << calls;
    EXPECT_NE(calls.find("\"100%\""), std::string::npos);  // the percentage scale

    // The table groups by the project's date line, the day row of its print form's calendar:
    // one total a day. Unlinked, by months: April's total.
    g->put_DisplayStyle(2);
    draw(g.get());
    std::string table = platform::GetRecordedCalls(dc_);
    for (const auto& [total, slot] : {std::pair{"5", 0}, std::pair{"5", 1}, std::pair{"10", 2}, std::pair{"0", 3}}) {
        const std::string cell = "DrawTextW(\"" + std::string(total) + "\", {" + std::to_string(x0 + slot * w) + ",";
        EXPECT_NE(table.find(cell), std::string::npos) << cell << "\n" << table;
    }
    EXPECT_EQ(table.find("\"20\""), std::string::npos);
    g->put_IsLinkVelta(0);
    ASSERT_EQ(g->put_DateLine(2), S_OK);
    draw(g.get());
    table = platform::GetRecordedCalls(dc_);
    EXPECT_NE(table.find("\"20\""), std::string::npos) << table;
    EXPECT_EQ(table.find("DrawTextW(\"10\""), std::string::npos) << table;
}

TEST_F(GraphPaintTest, SeparateLayersAreDrawnLastToFirstInTheirOwnColours)
{
    layer_->put_Color(0x0000AA);
    auto a = add_act(layer_.get(), 0, 2, 2);
    set_extension(a.get(), {{"resources", {{{"name", "R"}, {"volume", 2}}}}});
    auto second = add_layer();
    ASSERT_TRUE(second);
    second->put_Color(0x00BB00);
    auto b = add_act(second.get(), 0, 2, 2);
    set_extension(b.get(), {{"resources", {{{"name", "R"}, {"volume", 3}}}}});
    auto g = graph();
    g->put_IsReferenceProj(0);
    g->put_ResName(bstr(u"R").get());
    g->put_IsLayerSep(1);
    ASSERT_EQ(g->Attach(shown()), S_OK);
    draw(g.get());
    const std::string c = platform::GetRecordedCalls(dc_);
    const auto last = c.find("brush solid #00BB00");
    const auto first = c.find("brush solid #0000AA");
    ASSERT_NE(last, std::string::npos) << c;
    ASSERT_NE(first, std::string::npos) << c;
    EXPECT_LT(last, first);
}

TEST_F(GraphPaintTest, NothingIsDrawnForAZeroTotal)
{
    add_act(layer_.get(), 0, 3, 3);
    auto g = graph();
    g->put_IsReferenceProj(0);
    g->put_ResName(bstr(u"nobody").get());
    ASSERT_EQ(g->Attach(shown()), S_OK);
    draw(g.get());
    EXPECT_TRUE(fills().empty());
}

}  // namespace
}  // namespace graphel_test
