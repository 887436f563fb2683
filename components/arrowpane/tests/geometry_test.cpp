// The geometry that painting, hit tests and trackers share: text anchors and boxes of nodes,
// leaders and activities, the comment and node-cell hit tests, and the selection list.
#include <platform/gdi/api.h>
#include <platform/ui/window.h>

#include <penline/iveltadrawhelper.h>
#include <schedra/iprojact.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojleader.h>
#include <schedra/iprojnode.h>

#include "view_fixture.h"
#include "view_geometry.h"
#include "view_layout.h"

namespace arrowpane_test {
namespace {

using arrowpane::PlaceTextBox;

// A failed creation is only recorded by EXPECT_EQ and the test runs on, so the returned pointer
// can be null. A caller that must stop there needs its own ASSERT_TRUE before the first use.
template <typename I> ComPtr<I> make_object(const CLSID& clsid)
{
    ComPtr<I> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<I>(), object.put_void()), S_OK);
    return object;
}

bool same_rect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class GeometryTest : public ViewFixture {
protected:
    // The network starts at x 200 and y 40, right of the row header and below the column header,
    // so with the default width column 3 begins at 200 + 3 * 50 = 350.
    arrowpane::SheetFigures figures(LONG column_width = 50, LONG row_height = 25)
    {
        arrowpane::SheetFigures f;
        f.columns = 100;
        f.rows = 40;
        f.row_header_width = 200;
        f.column_header_height = 40;
        f.column_width = column_width;
        f.row_height = row_height;
        // The last column and row are zero-based and inclusive: 100 columns end at 99 and 40 rows
        // at 39. They have to change together with the counts above.
        f.right_column = 99;
        f.bottom_row = 39;
        f.title_len = 30;
        return f;
    }
};

TEST(TextPlacement, TheCodePlacesTheBoxAgainstItsAnchor)
{
    const POINT a{100, 50};
    struct Case {
        int code;
        RECT box;  // a box of 20 by 10
    };
    // Code 0 hangs the box right of and below the anchor, 2 ends it at the anchor's x, and 6
    // centres it across. Adding 8 to any of these puts its bottom on the anchor. Code 30 centres
    // both ways: left 100 - 20 / 2 = 90, top 50 - 10 / 2 = 45.
    const Case cases[] = {
        {0, {100, 50, 120, 60}}, {2, {80, 50, 100, 60}},  {6, {90, 50, 110, 60}},  {8, {100, 40, 120, 50}},
        {10, {80, 40, 100, 50}}, {14, {90, 40, 110, 50}}, {30, {90, 45, 110, 55}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(same_rect(PlaceTextBox(a, 20, 10, c.code), c.box)) << "code " << c.code;
}

TEST_F(GeometryTest, NodeTextAnchorsAndPlacesFollowTheTextAlignment)
{
    auto node = make_object<IProjNode>(CLSID_ProjNode);
    ASSERT_TRUE(node);
    struct Case {
        SHORT align;
        POINT anchor;  // from (100, 50) with a radius of 5
        int code;
        POINT moved;  // where a 20 by 10 box at (0, 0) goes
    };
    // The moves fit a box first placed with code 14, centred above the anchor. For alignment 0
    // that box is 85 to 105 across; moved by -10 it ends at the anchor's 95, just where code 10
    // puts it. Alignments 2, 3 and 4 also go down by half the height, 5 pixels, which centres the
    // text on the node's line; the code alone would leave it above that line.
    const Case cases[] = {
        {0, {95, 45}, 10, {-10, 0}}, {1, {105, 45}, 8, {10, 0}},  {2, {95, 50}, 10, {-10, 5}},
        {3, {100, 50}, 14, {0, 5}},  {4, {105, 50}, 8, {10, 5}},  {5, {95, 55}, 2, {-10, 10}},
        {6, {100, 55}, 6, {0, 10}},  {7, {105, 55}, 0, {10, 10}}, {8, {100, 45}, 14, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "TextAlign " << c.align);
        ASSERT_EQ(node->put_TextAlign(c.align), S_OK);
        POINT p{100, 50};
        int code = -1;
        arrowpane::GetNodeTextAnchor(node.get(), p, code, 5);
        EXPECT_EQ(p.x, c.anchor.x);
        EXPECT_EQ(p.y, c.anchor.y);
        EXPECT_EQ(code, c.code);
        // With the box at the origin, its left and top after the call are the shift itself. The
        // width check then shows that the box is moved and not stretched.
        RECT box{0, 0, 20, 10};
        arrowpane::OffsetNodeTextRect(node.get(), box);
        EXPECT_EQ(box.left, c.moved.x);
        EXPECT_EQ(box.top, c.moved.y);
        EXPECT_EQ(box.right - box.left, 20);
    }
    // Aligned below (6) with a radius of 5: placed centred above its anchor and then moved, the
    // text's top lies 5 pixels below the node's centre.
    node->put_TextAlign(6);
    // The anchor becomes (100, 55). Code 14 puts the 12 high box at 43 to 55, and the move for
    // alignment 6 takes it down by its full height, so the top ends at 43 + 12 = 55.
    POINT p{100, 50};
    int code = 0;
    arrowpane::GetNodeTextAnchor(node.get(), p, code, 5);
    RECT box = PlaceTextBox(p, 30, 12, 14);
    arrowpane::OffsetNodeTextRect(node.get(), box);
    EXPECT_EQ(box.top, 55);
}

TEST_F(GeometryTest, TextBoxesMeasureTheTextAcrossOrDown)
{
    auto view = make_view();
    // The expected sizes come from measuring the text on this same device context, not from fixed
    // pixels, so they follow whatever font is selected in it.
    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    const std::u16string text = u"工程A";
    SIZE ext{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &ext);
    ASSERT_GT(ext.cx, 0);
    // Horizontal text is 4 pixels wider than measured, and the box then grows by one pixel on each
    // side, hence + 4 + 2 across but only + 2 down. The bottom, placed on the anchor's y of 50,
    // becomes 51.
    const RECT across = impl(view.get())->GetTextRect(dc, POINT{100, 50}, text, 14, false);
    EXPECT_EQ(across.right - across.left, ext.cx + 4 + 2);
    EXPECT_EQ(across.bottom - across.top, ext.cy + 2);
    EXPECT_EQ(across.bottom, 51) << "centred above the anchor, grown by one";
    // For text running down, the measured width and height change places and the extra 4 pixels
    // are not added. Code 0 starts the box at the anchor, and growing it by one gives 99 and 49.
    const RECT down = impl(view.get())->GetTextRect(dc, POINT{100, 50}, text, 0, true);
    EXPECT_EQ(down.right - down.left, ext.cy + 2);
    EXPECT_EQ(down.bottom - down.top, ext.cx + 2);
    EXPECT_EQ(down.left, 99);
    EXPECT_EQ(down.top, 49);

    auto act = make_object<IProjAct>(CLSID_ProjAct);
    platform::Bstr name(text);
    act->put_Name(name.get());
    // The activity's text box is centred on the point without the extra 4 pixels. The half width
    // is an integer division, so the expected left side has to divide in the same way: an extent
    // of 31 gives 100 - 15 - 1 = 84.
    const RECT at = arrowpane::GetActivityTextRectAt(dc, act.get(), POINT{100, 50});
    EXPECT_EQ(at.right - at.left, ext.cx + 2);
    EXPECT_EQ(at.left, 100 - ext.cx / 2 - 1);
    ReleaseDC(nullptr, dc);
}

TEST_F(GeometryTest, LeaderBoxesSitAtTheirOffsetInUnitsOfTheSheet)
{
    auto view = view_on_sheet(figures(50, 25));
    arrowpane::CProjView* v = impl(view.get());
    auto leader = make_object<IProjLeader>(CLSID_ProjLeader);
    ASSERT_TRUE(leader);
    // The width goes in the low word and the height in the high word. The offset below is packed
    // in the same order, across and then down.
    const LONG size = MAKELONG(40, 12);  // 40 wide, 12 high
    ASSERT_EQ(leader->put_Size(size), S_OK);
    const POINT anchor{300, 200};
    struct Case {
        const char* what;
        short dx, dy;
        RECT box;
    };
    // Offsets are percentages of a column's width across and of a row's height down, and the box
    // stays centred on the shifted x. 16% of 50 is 8, so the centre moves from 300 to 308 and the
    // left side to 288. An upward offset of 4 pixels ends the box at 200 - 4 + 1 = 197, its top 12
    // higher at 185.
    const Case cases[] = {
        // Below the anchor: its top 16% of a row of 25 (4 pixels) down.
        {"16% down", 0, 16, {280, 204, 320, 216}},
        // On the anchor's line: 16% of a column of 50 right, ending one pixel below the anchor.
        {"16% right", 16, 0, {288, 189, 328, 201}},
        {"16% up", 0, -16, {280, 185, 320, 197}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The casts keep the bits of a negative offset: -16 travels as 0xFFF0 in the high word and
        // leaves the horizontal offset in the low word untouched.
        ASSERT_EQ(leader->put_Offset(MAKELONG(static_cast<WORD>(c.dx), static_cast<WORD>(c.dy))), S_OK);
        const RECT box = v->GetLeaderTextRect(leader.get(), anchor);
        EXPECT_TRUE(same_rect(box, c.box)) << box.left << "," << box.top << "," << box.right << "," << box.bottom;
    }
    // A whole column further right would be 31990 + 50 = 32040. The x is held at 32000 before the
    // box is centred on it, so the left side is 32000 - 20, while the right side may still pass
    // the limit.
    leader->put_Offset(MAKELONG(100, 0));
    EXPECT_EQ(v->GetLeaderTextRect(leader.get(), POINT{31990, 0}).left, 32000 - 20) << "kept within text positions";
    const RECT none = v->GetLeaderTextRect(nullptr, anchor);
    EXPECT_EQ(none.left, 300) << "without a leader: an empty box at the anchor";
    EXPECT_EQ(none.right - none.left, 0);
    EXPECT_EQ(none.bottom - none.top, 0);
    view->Detach();
}

TEST_F(GeometryTest, ActivityTextAnchorsFollowTheShapeAndTheBarStyle)
{
    auto view = view_on_sheet(figures(50, 20), {1, 1, 1, 1, 1});  // node radius 5
    arrowpane::CProjView* v = impl(view.get());
    auto act = make_object<IProjAct>(CLSID_ProjAct);
    ASSERT_TRUE(act);
    act->put_BarHeight1(100);
    // Text style 1 puts the anchor one pixel above the line and 3 one pixel below. Bar styles 2
    // and 3 replace that pixel with the bar step of 3 * 5 + 1 = 16, so 60 becomes 44 or 76. A
    // sloped shape 0 ignores the bar: midway 70, less 1, is 69. Shapes 1 and 2 take the plain
    // midpoint, 5 measures from the second point's y and 6 from the first's.
    struct Case {
        SHORT shape, act_style, text_style;
        POINT p1, p2;
        POINT anchor;
    };
    // The bar step: 3 radii at 100% plus one.
    const Case cases[] = {
        {0, 0, 1, {100, 60}, {200, 60}, {150, 59}}, {0, 0, 3, {100, 60}, {200, 60}, {150, 61}},
        {0, 2, 1, {100, 60}, {200, 60}, {150, 44}}, {0, 3, 3, {100, 60}, {200, 60}, {150, 76}},
        {0, 2, 1, {100, 60}, {200, 80}, {150, 69}}, {1, 2, 1, {100, 60}, {200, 80}, {150, 70}},
        {2, 0, 3, {100, 60}, {200, 80}, {150, 70}}, {5, 0, 1, {100, 60}, {200, 80}, {150, 79}},
        {5, 2, 3, {100, 60}, {200, 80}, {150, 96}}, {6, 0, 1, {100, 60}, {200, 80}, {150, 59}},
        {6, 3, 1, {100, 60}, {200, 80}, {150, 44}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "shape " << c.shape << " style " << c.act_style << "/" << c.text_style);
        ASSERT_EQ(act->put_Shape(c.shape), S_OK);
        POINT out{-1, -1};
        EXPECT_TRUE(v->GetActivityTextAnchor(act.get(), c.p1, c.p2, &out, c.act_style, c.text_style));
        EXPECT_EQ(out.x, c.anchor.x);
        EXPECT_EQ(out.y, c.anchor.y);
    }
    // A heading arc takes its row's y: row 3 of the fake sheet lies at 40 + 3 * 20.
    ASSERT_EQ(act->put_Shape(3), S_OK);
    act->put_HeadingPosition(3);
    act->put_HeadingPositionY(0);
    SHORT heading = 0;
    LONG offset = 0;
    // The row and offset are read back, so the expected y follows what the activity actually
    // holds. With 3 and 0 it is 40 + 60 + 0 - 1 = 99.
    act->get_HeadingPosition(&heading);
    act->get_HeadingPositionY(&offset);
    POINT out{};
    EXPECT_TRUE(v->GetActivityTextAnchor(act.get(), POINT{100, 60}, POINT{200, 80}, &out, 0, 1));
    EXPECT_EQ(out.y, 40 + heading * 20 + offset - 1);
    // Both points have x 100, so there is no stretch between them to centre a text on, and the
    // call reports false.
    EXPECT_FALSE(v->GetActivityTextAnchor(act.get(), POINT{100, 60}, POINT{100, 90}, &out, 0, 1))
        << "nodes in the same column";
    view->Detach();
}

// The comment and node hit tests on a real document's current layer.
class HitTestOnLayer : public GeometryTest {
protected:
    // The sheet gets its sizes before the view attaches, and UpdateLayout runs last so that the
    // view's layout matches them before a test asks for a hit. A test that changes the sizes later
    // has to call it again.
    void SetUp() override
    {
        GeometryTest::SetUp();
        doc_ = new_document();
        layer_ = current_layer(doc_.get());
        ASSERT_TRUE(layer_);
        sheet_dc_ = ComPtr<IUnknown>(doc_.get()).query<IQSheetDC>();
        sheet_dc_->put_Columns(0, 100);
        sheet_dc_->put_Rows(0, 10);
        sheet_dc_->put_ColumnUnitWidth(0, 20);
        sheet_dc_->put_RowUnitHeight(0, 20);
        sheet_dc_->put_RowHeaderWidth(0, 200);
        sheet_dc_->put_ColumnHeaderHeight(0, 40);
        view_ = host();
        ASSERT_EQ(view_->Attach(&attachable(doc_.get())), S_OK);
        v_ = impl(view_.get());
        v_->UpdateLayout();
    }
    void TearDown() override
    {
        view_->Detach();
        GeometryTest::TearDown();
    }
    // The frame is read back from the comment after it is made. Tests choose their points relative
    // to that frame, so they do not depend on where the layer places it.
    ComPtr<IProjComment> add_comment(LONG first, LONG last, RECT* frame)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ(layer_->AddComment(first, last, 0, made.put()), S_OK);
        auto comment = made.query<IProjComment>();
        EXPECT_EQ(arrowpane::CommentFrame(comment.get(), frame), S_OK);
        return comment;
    }
    // The point handed back is where the node is displayed, which need not be the x and y passed
    // in.
    ComPtr<IProjNode> add_node(LONG x, LONG y, POINT* at)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ(layer_->AddNode(x, y, 0, made.put()), S_OK);
        auto node = made.query<IProjNode>();
        *at = arrowpane::NodePoint(node.get(), true);
        return node;
    }
    static const RECT kPane;

    ComPtr<IProjLayer> layer_;
    ComPtr<IQSheetDC> sheet_dc_;
    ComPtr<IProjView> view_;
    // Borrowed from view_, which holds the reference; it must not be used once view_ is released.
    arrowpane::CProjView* v_ = nullptr;
};
const RECT HitTestOnLayer::kPane{0, 0, 4000, 4000};

TEST_F(HitTestOnLayer, CommentPartsAreTheEdgeBandsAndTheBody)
{
    RECT f{};
    auto comment = add_comment(2, 5, &f);
    // The frame must be more than 8 pixels wide. In a narrower one the bands at the two edges
    // could meet, and the point at left + 3 would no longer be sure to fall on the body.
    ASSERT_LT(f.left + 4, f.right - 4);
    const int y = (f.top + f.bottom) / 2;
    struct Case {
        POINT pt;
        int part;
    };
    // Part 0 is the left edge, 1 the right edge, 2 the body and -1 a miss. The bands reach 2
    // pixels into the frame, so left + 2 is still the edge and left + 3 the body; 3 pixels outside
    // is a miss. The bottom line itself no longer belongs to the comment.
    const Case cases[] = {
        {{f.left - 1, y}, 0},  {{f.left + 2, y}, 0},   {{f.right - 2, y}, 1},
        {{f.right + 2, y}, 1}, {{f.left + 3, y}, 2},   {{(f.left + f.right) / 2, y}, 2},
        {{f.left - 3, y}, -1}, {{f.right + 3, y}, -1}, {{f.left + 5, f.bottom}, -1},
    };
    for (const Case& c : cases) {
        // No case expects 7, so a call that left the part unwritten would show up, also on a miss,
        // where -1 must be stored.
        int part = 7;
        ComPtr<IUnknown> hit;
        EXPECT_EQ(v_->HitTestComment(kPane, c.pt, &part, &hit), c.part >= 0) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(part, c.part) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(static_cast<bool>(hit), c.part >= 0);
    }
    int part = 7;
    // The point lies on the comment, but the pane does not reach the comment, so there is no hit.
    // The object pointer may be null when the caller wants just the part.
    const RECT elsewhere{0, 0, 10, 10};
    EXPECT_FALSE(v_->HitTestComment(elsewhere, POINT{f.left + 5, y}, &part, nullptr)) << "outside the pane";
    EXPECT_EQ(part, -1);
}

TEST_F(HitTestOnLayer, SelectingInARectangleTakesNodesThenActivitiesThenComments)
{
    POINT a{}, b{};
    auto n1 = add_node(250, 60, &a);
    auto n2 = add_node(400, 60, &b);
    ComPtr<IUnknown> act;
    ASSERT_EQ(layer_->AddAct(n1.get(), n2.get(), act.put()), S_OK);
    RECT f{};
    auto comment = add_comment(20, 22, &f);
    // COM promises one fixed pointer per object only for IUnknown, so objects are compared through
    // it. The result carries no reference; the smart pointers in the test keep the objects alive.
    const auto id = [](IUnknown* o) { return ComPtr<IUnknown>(o).query<IUnknown>().get(); };
    const auto counts = [&] {
        SHORT acts = -1, nodes = -1, comments = -1;
        view_->GetSelectionCountEx(&acts, &nodes, &comments);
        return std::tuple{acts, nodes, comments};
    };
    const RECT all{-4000, -4000, 4000, 4000};
    const RECT nowhere{3000, 3000, 3010, 3010};
    // The selection list holds nodes first, then activities, then comments. The counts below come
    // in another order: activities, nodes, comments.
    const std::vector<IUnknown*> everything{id(n1.get()), id(n2.get()), id(act.get()), id(comment.get())};

    v_->SelectInRect(0, layer_.get(), all);
    EXPECT_EQ(v_->selection(), everything);
    EXPECT_EQ(counts(), (std::tuple<SHORT, SHORT, SHORT>{1, 2, 1}));
    v_->SelectInRect(MK_SHIFT, layer_.get(), all);
    EXPECT_EQ(v_->selection(), everything) << "nothing is taken twice";

    // Starting from the comment alone shows that objects are appended and the list is not sorted
    // again: after the Shift selection the comment is still in front, with the nodes and the
    // activity behind it.
    v_->SelectOne(0, comment.get());
    v_->SelectInRect(MK_CONTROL, layer_.get(), nowhere);
    EXPECT_EQ(v_->selection(), std::vector<IUnknown*>{id(comment.get())}) << "with a key the selection only grows";
    v_->SelectInRect(MK_SHIFT, layer_.get(), all);
    EXPECT_EQ(v_->selection().size(), 4u);
    EXPECT_EQ(v_->selection().front(), id(comment.get()));
    v_->SelectInRect(0, layer_.get(), nowhere);
    EXPECT_TRUE(v_->selection().empty()) << "without a key the old selection goes";
    EXPECT_EQ(counts(), (std::tuple<SHORT, SHORT, SHORT>{0, 0, 0}));
}

// The node-cell test against a sheet of 20-pixel columns right of 200 and rows of 40 (two
// units of 20) below 40.
TEST_F(GeometryTest, NodesAreHitByCellInWideColumnsAndByShapeInNarrowOnes)
{
    auto view = view_on_sheet(figures(20, 20));
    arrowpane::CProjView* v = impl(view.get());
    auto layer = current_layer(doc_.get());
    ComPtr<IUnknown> made;
    ASSERT_EQ(layer->AddNode(300, 60, 0, made.put()), S_OK);
    auto node = made.query<IProjNode>();
    // The layer chooses the cell when the node is added, so column, row and slot are read back and
    // the sheet and the points are built around them.
    LONG column = 0, slot = 0;
    SHORT row = 0;
    node->get_HorzID(&column);
    node->get_HeadingPosition(&row);
    node->get_VertID(&slot);
    ASSERT_GE(row, 0);
    ASSERT_GE(slot, 0);
    // Each row gets slot + 1 units, just enough to contain the node's own unit, and row + 2
    // entries make sure that the node's row exists with one more after it.
    sheet_->heights.assign(row + 2, static_cast<SHORT>(slot + 1));
    // The node shows in the middle of its cell.
    LONG row_top = 0;
    sheet_->_SHtoLP(1, row, 0, &row_top, 0);
    // Half a unit is added both ways to reach the middle of the 20 by 20 cell. A node in column 5
    // shows at x 200 + 100 + 10 = 310.
    const POINT at{200 + column * 20 + 10, row_top + slot * 20 + 10};
    node->put__dispPoint(0, at);
    const RECT pane{0, 0, 4000, 4000};
    HDC dc = GetDC(v->control_window());
    struct Case {
        int dx, dy;
        bool hit;
    };
    // Around the middle, offsets -10 to 9 are the 20 pixels of the cell. The left and top sides
    // belong to it, while the right and bottom sides, at 10, belong to the next cell.
    const Case cases[] = {{0, 0, true},    {9, 9, true},   {-10, -10, true}, {10, 0, false},
                          {-11, 0, false}, {0, 10, false}, {0, -11, false}};
    for (const Case& c : cases) {
        ComPtr<IUnknown> hit;
        EXPECT_EQ(v->HitTestNodeCell(dc, pane, POINT{at.x + c.dx, at.y + c.dy}, &hit), c.hit) << c.dx << "," << c.dy;
        if (c.hit) {
            EXPECT_EQ(hit.get(), ComPtr<IUnknown>(node.get()).query<IUnknown>().get());
        }
    }
    EXPECT_FALSE(v->HitTestNodeCell(dc, RECT{at.x + 20, at.y + 20, at.x + 100, at.y + 100}, at, nullptr))
        << "a node outside the pane";

    // Columns of 6 pixels are narrower than a node (radius 5): the node's shape decides.
    sheet_->f.column_width = 6;
    // The view works from its stored layout, so the new column width counts only after this call.
    // The node's display point was set by hand above and is still the one aimed at.
    v->UpdateLayout();
    // The shape comes from the draw helper; where none could be created, these three checks are
    // skipped and the test can still pass.
    if (v->draw_helper()) {
        EXPECT_TRUE(v->HitTestNodeCell(dc, pane, at, nullptr));
        EXPECT_TRUE(v->HitTestNodeCell(dc, pane, POINT{at.x + 3, at.y}, nullptr)) << "another column, inside the node";
        EXPECT_FALSE(v->HitTestNodeCell(dc, pane, POINT{at.x + 4 * v->layout().node_radius, at.y}, nullptr));
    }
    ReleaseDC(v->control_window(), dc);
    view->Detach();
}

TEST_F(GeometryTest, WithoutACurrentLayerNothingIsHit)
{
    auto doc = new_document();  // no layer yet
    auto view = make_view();
    ASSERT_EQ(view->Attach(&attachable(doc.get())), S_OK);
    // The part starts at a value other than -1, which shows that it is reset even when there is no
    // layer to search.
    int part = 7;
    EXPECT_FALSE(impl(view.get())->HitTestComment(RECT{0, 0, 4000, 4000}, POINT{10, 10}, &part, nullptr));
    EXPECT_EQ(part, -1);
    EXPECT_FALSE(impl(view.get())->HitTestNodeCell(nullptr, RECT{0, 0, 4000, 4000}, POINT{10, 10}, nullptr));
    view->Detach();
}

TEST_F(HitTestOnLayer, SelectingOneObjectReplacesOrTogglesWithAKey)
{
    POINT a{}, b{};
    auto n1 = add_node(250, 60, &a);
    auto n2 = add_node(400, 60, &b);
    const auto id = [](IUnknown* o) { return ComPtr<IUnknown>(o).query<IUnknown>().get(); };
    v_->SelectOne(0, n1.get());
    v_->SelectOne(MK_CONTROL, n2.get());
    EXPECT_EQ(v_->selection(), (std::vector<IUnknown*>{id(n1.get()), id(n2.get())}));
    // Ctrl toggles: the first node is taken out and the second keeps its place. The count read
    // below must follow the list.
    v_->SelectOne(MK_CONTROL, n1.get());
    EXPECT_EQ(v_->selection(), std::vector<IUnknown*>{id(n2.get())}) << "Ctrl on a selected object removes it";
    SHORT acts = -1, nodes = -1, comments = -1;
    view_->GetSelectionCountEx(&acts, &nodes, &comments);
    EXPECT_EQ(nodes, 1);
    // An empty target leaves the selection alone while a key is held, but clears it without one,
    // as the last call of this test shows.
    v_->SelectOne(MK_SHIFT, nullptr);
    EXPECT_EQ(v_->selection().size(), 1u) << "nothing with a key keeps the selection";
    v_->SelectOne(0, n1.get());
    EXPECT_EQ(v_->selection(), std::vector<IUnknown*>{id(n1.get())});
    v_->SelectOne(0, nullptr);
    EXPECT_TRUE(v_->selection().empty());
}

TEST_F(HitTestOnLayer, RegionsOfNodesAndActivitiesComeFromTheDrawHelper)
{
    ASSERT_TRUE(v_->draw_helper()) << "the element drawing library is not registered in the build's registry store";
    POINT a{}, b{};
    auto n1 = add_node(250, 60, &a);
    auto n2 = add_node(400, 60, &b);
    // Both nodes are put on one line at y 100, replacing the points that add_node returned. The
    // activity between them is then level, and its midpoint (325, 100) has to lie in its region.
    a = POINT{250, 100};
    b = POINT{400, 100};
    n1->put__dispPoint(0, a);
    n2->put__dispPoint(0, b);
    HDC dc = GetDC(v_->control_window());
    SHORT radius = 0;
    // The radius is set to a known 5 first, because the region below is made at twice the size
    // through the same shared helper. A radius left scaled would carry over into whatever is drawn
    // next.
    v_->draw_helper()->put_NodeRadius(5);
    platform::GdiOwner<HRGN> node_region(v_->CreateNodeRegion(dc, n1.get(), 2.0));
    ASSERT_TRUE(node_region);
    EXPECT_TRUE(PtInRegion(node_region.get(), a.x, a.y));
    v_->draw_helper()->get_NodeRadius(&radius);
    EXPECT_EQ(radius, 5) << "the radius is restored after a scaled region";
    ComPtr<IUnknown> made;
    ASSERT_EQ(layer_->AddAct(n1.get(), n2.get(), made.put()), S_OK);
    platform::GdiOwner<HRGN> act_region(v_->CreateActivityRegion(dc, made.query<IProjAct>().get(), 3));
    ASSERT_TRUE(act_region);
    EXPECT_TRUE(PtInRegion(act_region.get(), (a.x + b.x) / 2, (a.y + b.y) / 2));
    // A null activity gives a null region, so there is no handle to free here. The two regions
    // above are deleted by their owners.
    EXPECT_EQ(v_->CreateActivityRegion(dc, nullptr, 3), nullptr);
    ReleaseDC(v_->control_window(), dc);
}

TEST(SegmentRules, ASegmentMeetsARectangleWhereItsSlabsOverlap)
{
    const RECT r{10, 10, 20, 20};
    struct Case {
        POINT a, b;
        bool meets;
    };
    // The segment meets the rectangle when its stretch within x 10 to 20 and its stretch within y
    // 10 to 20 share a part. From (0, 0) to (30, 30) both run from one third to two thirds, so it
    // meets; to (5, 5) it ends before either begins. A segment wholly inside, (12, 12) to (14,
    // 14), counts although it crosses no side.
    const Case cases[] = {
        {{15, 0}, {15, 30}, true},  {{15, 0}, {15, 5}, false},  {{25, 0}, {25, 30}, false}, {{0, 15}, {30, 15}, true},
        {{0, 25}, {30, 25}, false}, {{0, 0}, {30, 30}, true},   {{0, 30}, {30, 0}, true},   {{0, 0}, {5, 5}, false},
        {{21, 0}, {30, 15}, false}, {{12, 12}, {14, 14}, true}, {{0, 12}, {8, 30}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(arrowpane::SegmentMeetsRect(c.a, c.b, r), c.meets)
            << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y;
}

}  // namespace
}  // namespace arrowpane_test
