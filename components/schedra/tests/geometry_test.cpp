// Node and activity points on the fake sheet: x = column * 25 + 1000, y = row * 100 + sub-line * 10.
#include "fake_network.h"
#include "net_geometry.h"

namespace schedra_test {
namespace {

using schedra::CalcActDrawGeometry;
using schedra::CalcActLinePoints;
using schedra::CalcNodePoint;

class GeometryTest : public NetworkTest {};

TEST_F(GeometryTest, NodePointsComeFromTheSheetAndAreCached)
{
    auto* node = layer->add_node(4, 2, 3);
    LONG x = 0, y = 0;
    ASSERT_EQ(CalcNodePoint(node, x, y, 0, true), S_OK);
    EXPECT_EQ(x, 4 * 25 + 1000);
    EXPECT_EQ(y, 2 * 100 + 30);
    ASSERT_EQ(CalcNodePoint(node, x, y, 1, true), S_OK);
    EXPECT_EQ(x, 2 * (4 * 25 + 1000));

    // Without recalculation the cache answers, whatever the sheet says now.
    doc->unit_width = 50;
    ASSERT_EQ(CalcNodePoint(node, x, y, 0, false), S_OK);
    EXPECT_EQ(x, 1100);

    // A failing sheet leaves the cache as it was.
    doc->sheet_result = E_UNEXPECTED;
    EXPECT_EQ(CalcNodePoint(node, x, y, 0, true), E_UNEXPECTED);
    POINT cached{};
    node->get__dispPoint(0, &cached);
    EXPECT_EQ(cached.x, 1100);
}

TEST_F(GeometryTest, AnEventNodeSitsHalfAColumnRightUntilAnActivityReachesIt)
{
    auto* plain = layer->add_node(4, 1, 1);
    auto* event = layer->add_node(4, 1, 1);
    event->put_IsEvent(1);
    LONG xp = 0, xe = 0, y = 0;
    CalcNodePoint(plain, xp, y, 0, true);
    CalcNodePoint(event, xe, y, 0, true);
    EXPECT_EQ(xe - xp, 12);  // unit width 25, halved

    layer->add_act(plain, event);
    CalcNodePoint(event, xe, y, 0, true);
    EXPECT_EQ(xe, xp);
}

TEST_F(GeometryTest, ARowPastTheSheetMovesToTheLastRowInColumnOne)
{
    doc->add_items(10);
    auto* node = layer->add_node(7, 5, 1);
    doc->item_count = 5;  // the node's row is now one past the last
    LONG x = 0, y = 0;
    ASSERT_EQ(CalcNodePoint(node, x, y, 0, true), S_OK);
    EXPECT_EQ(x, 1 * 25 + 1000);
    EXPECT_EQ(y, 4 * 100 + 10);
    SHORT row = 0;
    node->get_HeadingPosition(&row);
    EXPECT_EQ(row, 4);
}

TEST_F(GeometryTest, MissingDocumentOrSheet)
{
    auto* node = layer->add_node(1, 1, 1);
    LONG x = 0, y = 0;
    layer->document = nullptr;
    EXPECT_EQ(CalcNodePoint(node, x, y, 0, true), E_FAIL);
    layer->document = ComPtr<IUnknown>(schedra_test::TestMember::make()->controlling_unknown());
    EXPECT_EQ(CalcNodePoint(node, x, y, 0, true), E_NOINTERFACE);
}

TEST_F(GeometryTest, LineAnchorByShape)
{
    auto* a = layer->add_node(0, 1, 1);  // (1000, 110)
    auto* b = layer->add_node(4, 3, 2);  // (1100, 320)
    auto* act = layer->add_act(a, b);
    struct Case {
        SHORT shape;
        LONG y;
    } cases[] = {{0, 215}, {2, 215}, {5, 320}, {6, 110}, {3, 2 * 100 + 40}};
    for (const Case& c : cases) {
        if (c.shape == 3) {
            act->put_Shape(0);
            act->put_Shape(3);  // keeps the movable node's row
            act->put_HeadingPosition(2);
            act->put_HeadingPositionY(4);
        } else {
            act->put_Shape(c.shape);
        }
        LONG x = 0, y = 0;
        ASSERT_EQ(CalcActLinePoints(act, x, y, 0), S_OK) << c.shape;
        EXPECT_EQ(x, 1050) << c.shape;
        EXPECT_EQ(y, c.y) << c.shape;
    }
}

TEST_F(GeometryTest, DrawGeometryAgainstTheClipRectangle)
{
    auto* a = layer->add_node(0, 1, 1);
    auto* b = layer->add_node(4, 1, 1);
    auto* act = layer->add_act(a, b);
    act->put_Shape(1);
    for (auto* n : {a, b}) {
        LONG x = 0, y = 0;
        CalcNodePoint(n, x, y, 1, true);  // print points: (2000, 220) and (2200, 220)
    }
    LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0, draw = 7;

    // Wholly right of the rectangle, both ends on its right edge or beyond.
    RECT left_of{0, 0, 2000, 1000};
    EXPECT_EQ(CalcActDrawGeometry(act, x1, y1, x2, y2, &left_of, draw), S_FALSE);
    EXPECT_EQ(draw, 0);

    // From far left into the rectangle: the start is pulled to 100 left of its edge. A level
    // line draws when its end node shows.
    RECT inside{2100, 0, 3000, 1000};
    EXPECT_EQ(CalcActDrawGeometry(act, x1, y1, x2, y2, &inside, draw), S_FALSE);
    EXPECT_EQ(x1, 2000);
    EXPECT_EQ(draw, 1);
    RECT narrow{2100, 0, 2150, 1000};
    CalcActDrawGeometry(act, x1, y1, x2, y2, &narrow, draw);
    EXPECT_EQ(x1, 2000);
    EXPECT_EQ(x2, 2250);
    RECT from_far{2500, 0, 3000, 1000};
    a->put__dispPoint(1, POINT{100, 220});
    b->put__dispPoint(1, POINT{2600, 220});
    CalcActDrawGeometry(act, x1, y1, x2, y2, &from_far, draw);
    EXPECT_EQ(x1, 2400);

    doc->hidden_rows = {1};
    CalcActDrawGeometry(act, x1, y1, x2, y2, &from_far, draw);
    EXPECT_EQ(draw, 0);

    EXPECT_EQ(CalcActDrawGeometry(act, x1, y1, x2, y2, nullptr, draw), S_FALSE);
    EXPECT_EQ(draw, 0);
}

}  // namespace
}  // namespace schedra_test
