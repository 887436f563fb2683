// The label of a node on a printed sheet: where each text alignment puts it, the leader box of
// a label moved away, the size written back to the leader, and labels kept on the chart.
#include <functional>
#include <optional>
#include <regex>

#include <schedra/iprojleader.h>

#include "net_geometry.h"
#include "print_element_painter.h"
#include "sheet_draw_fixture.h"

namespace schedra_test {
namespace {

class NodeLabelTest : public SheetDrawTest {
protected:
    void SetUp() override
    {
        SheetDrawTest::SetUp();
        draw();  // lays the sheet out and fills the drawing state
        ComPtr<IUnknown> made;
        layer(0)->AddNode(0, 0, 1, made.put());
        node = made.query<IProjNode>();
        ASSERT_TRUE(node);
        node->put_HeadingPosition(1);
        node->put_VertID(1);
        node->put_Style(1);
        node->put_Name(bstr("N1").get());
        place(5);
    }
    void place(LONG column)
    {
        node->put_HorzID(column);
        schedra::CalcNodePoint(node.get(), p.x, p.y, 1, true);
    }
    ComPtr<IProjLeader> leader()
    {
        node->InitLeader();
        return node.query<IProjLeader>();
    }
    // The label's box as drawn, or nothing.
    std::optional<RECT> label()
    {
        const RECT clip{state().rowHeaderWidth, state().columnHeaderHeight, state().chartRight, area.bottom};
        schedra::PrintElementPainter painter(state());
        platform::ClearRecordedCalls(dc);
        painter.PaintNode(dc, node.get(), clip);
        const std::string calls = platform::GetRecordedCalls(dc);
        std::smatch m;
        if (!std::regex_search(calls, m, std::regex(R"(DrawTextW\("N1", \{(-?\d+),(-?\d+),(-?\d+),(-?\d+)\})")))
            return std::nullopt;
        return RECT{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
    }
    LONG radius() { return state().nodeRadius ? state().nodeRadius : state().unit; }

    ComPtr<IProjNode> node;
    POINT p{};
};

TEST_F(NodeLabelTest, EachAlignmentHangsTheLabelOffTheNode)
{
    leader();
    const LONG r = radius();
    struct Case {
        SHORT align;
        // Expected left and top from the node point, the radius and the box size.
        std::function<POINT(LONG w, LONG h)> at;
    };
    const Case cases[] = {
        {0, [&](LONG w, LONG h) { return POINT{p.x - r - w - w / 2, p.y - r - h}; }},
        {4, [&](LONG w, LONG h) { return POINT{p.x + r + w / 2, p.y - h + h / 2}; }},
        {6, [&](LONG w, LONG h) { return POINT{p.x - w / 2, p.y + r + h}; }},  // centred below, down its height
        {8, [&](LONG w, LONG h) { return POINT{p.x - w / 2, p.y - r - h}; }},
    };
    for (const Case& c : cases) {
        node->put_TextAlign(c.align);
        const auto box = label();
        ASSERT_TRUE(box) << c.align;
        const LONG w = box->right - box->left, h = box->bottom - box->top;
        const POINT want = c.at(w, h);
        EXPECT_EQ(want.x, box->left) << c.align;
        EXPECT_EQ(want.y, box->top) << c.align;
    }
}

TEST_F(NodeLabelTest, AMovedLabelLiesInItsLeaderBoxAndTheLeaderLearnsItsSize)
{
    node->put_TextAlign(3);
    const auto plain = label();
    ASSERT_TRUE(plain);
    const LONG w = plain->right - plain->left, h = plain->bottom - plain->top;  // box of a label without leader

    auto l = leader();
    ASSERT_TRUE(l);
    l->put_Offset(100 << 16);  // one row down
    const auto box = label();
    ASSERT_TRUE(box);
    EXPECT_EQ(p.y + state().rowUnitHeight, box->top);
    EXPECT_LE(std::abs((box->left + box->right) / 2 - p.x), 1);
    EXPECT_EQ(w + 1, box->right - box->left);
    EXPECT_EQ(h + 2, box->bottom - box->top);
    LONG size = 0;
    l->get_Size(&size);
    EXPECT_EQ(((h + 2) << 16) | (w + 1), size);
}

TEST_F(NodeLabelTest, ALabelLeftOfTheChartMovesOntoItUnlessRelocationIsOff)
{
    leader();
    node->put_TextAlign(2);  // left of the node
    place(0);
    for (LONG relocate : {1, 0}) {
        doc->put_IsAutoRelocate(relocate);
        const auto box = label();
        ASSERT_TRUE(box);
        EXPECT_EQ(relocate != 0, box->left == state().rowHeaderWidth) << box->left;
        if (!relocate) { EXPECT_LT(box->left, state().rowHeaderWidth); }
    }
}

TEST_F(NodeLabelTest, ANodeWithoutStyleOrNameHasNoLabel)
{
    node->put_Style(0);
    EXPECT_FALSE(label());
    node->put_Style(1);
    node->put_Name(bstr("").get());
    EXPECT_FALSE(label());
}

}  // namespace
}  // namespace schedra_test
