// Hit testing of the network pane on a small project: the progress line's handles and segments,
// the text tests by text style, the visibility filters of activities, the node radius rule, the
// order among overlapping objects, and the hover codes with their highlight.
#include <platform/gdi/api.h>
#include <platform/ui/window.h>

#include <penline/iveltadrawhelper.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojnode.h>
#include <schedra/iqsheetdc.h>
#include <schedra/iqthunderline.h>

#include "module_state.h"
#include "view_fixture.h"
#include "view_geometry.h"

namespace arrowpane_test {
namespace {

// Asks the view what lies at a given pixel and compares the answer with objects put at known
// points. The set-up hosts a view on a sheet of 20 pixel columns and rows, lays it out and keeps a
// device context; helpers add nodes and activities and write the nodes' display points. Tests then
// call a single hit function with a pane rectangle, or the hover test, which answers with a code
// that depends on the input mode. Objects are compared by their COM identity, since two interface
// pointers to one object need not be equal.
IUnknown* hit_identity(IUnknown* o)
{
    return ComPtr<IUnknown>(o).query<IUnknown>().get();
}

class NetworkHitTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // A network pane from x 200 and y 0 to the window's edges, in columns and rows of 20.
        view_ = view_on_sheet(network_sheet(0, 20), std::vector<SHORT>(20, 1));
        layer_ = current_layer(doc_.get());
        ASSERT_TRUE(layer_);
        match_document_sheet(doc_.get(), 0);
        v_ = impl(view_.get());
        // The tests read the node radius and the pane's bottom from the layout, so it is brought
        // up to date before any of them runs.
        v_->UpdateLayout();
        dc_ = GetDC(v_->control_window());
    }
    // The device context is given back before the view is detached, while its window can still be
    // asked for.
    void TearDown() override
    {
        ReleaseDC(v_->control_window(), dc_);
        view_->Detach();
        ViewFixture::TearDown();
    }
    // The point handed back is read through NodePoint, not copied from x and y, so that tests aim
    // at the place the view's geometry gives the node.
    ComPtr<IProjNode> node_at(LONG x, LONG y, POINT* at = nullptr)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ(layer_->AddNode(x, y, 0, made.put()), S_OK);
        // The node shows where the test puts it, whatever cell the document chose.
        auto node = made.query<IProjNode>();
        node->put__dispPoint(0, POINT{x, y});
        if (at) *at = arrowpane::NodePoint(node.get(), false);
        return node;
    }
    ComPtr<IProjAct> act_between(IProjNode* a, IProjNode* b)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ(layer_->AddAct(a, b, made.put()), S_OK);
        return made.query<IProjAct>();
    }
    // An activity from column 2 to column 12 of the first row, with its end points.
    ComPtr<IProjAct> straight_act(POINT* p1, POINT* p2)
    {
        // With the pane starting at x 200, 250 is the middle of column 2 (200 + 2 * 20 + 10) and
        // 450 the middle of column 12.
        auto a = node_at(250, 50, p1);
        auto b = node_at(450, 50, p2);
        return act_between(a.get(), b.get());
    }
    // Far larger than the window, so that no object is left out for lying off the pane; tests of
    // that rule pass their own rectangle.
    static constexpr RECT kWide{0, 0, 4000, 4000};

    ComPtr<IProjLayer> layer_;
    ComPtr<IProjView> view_;
    arrowpane::CProjView* v_ = nullptr;
    HDC dc_ = nullptr;
};

TEST_F(NetworkHitTest, ProgressHandlesReachFivePixelsAndVerticesThree)
{
    POINT p1{}, p2{};
    auto act = straight_act(&p1, &p2);
    act->put_Ratio(50);
    auto line = layer_.query<IQThunderLine>();
    ASSERT_TRUE(line);
    // The line's ID serves as its column: below it is read back and turned into the x of the top
    // point.
    line->put_ID(4);
    ASSERT_EQ(line->InsertAct(act.get()), S_OK);
    {
        // Taking the activity placed its nodes by the document's own sheet: back where the test
        // put them.
        ComPtr<IUnknown> start, end;
        act->get_StartNode(start.put());
        act->get_EndNode(end.put());
        start.query<IProjNode>()->put__dispPoint(0, p1);
        end.query<IProjNode>()->put__dispPoint(0, p2);
    }
    LONG column = -1;
    line->get_ID(&column);
    POINT top{};
    ASSERT_EQ(sheet_->SHtoLP(column, 0, 0, 0, &top.x, &top.y, 0), S_OK);
    SHORT ratio = 0;
    act->get_Ratio(&ratio);
    ASSERT_EQ(ratio, 50);
    // At a ratio of 50 the vertex is half-way along the activity; from x 250 to 450 that is 350,
    // well right of column 4, which starts at 280.
    const POINT vertex{p1.x + (p2.x - p1.x) / 2, p2.y};
    ASSERT_GT(vertex.x, top.x + 10) << "the vertex lies right of the top point";
    const POINT bottom{top.x, v_->layout().draw_bottom};
    struct Case {
        const char* what;
        POINT pt;
        bool handle;    // HitProgressHandle
        bool line;      // HitProgressLine
        bool with_act;  // the handle test returns the activity
    };
    // The top and bottom points reach 5 pixels each way, so 4 off is a hit and 6 is not. A vertex
    // reaches 3: an offset of 3 and 3 is a hit, while 4 and 6 misses the handle and is also too
    // far from the line.
    const Case cases[] = {
        {"top point", top, true, true, false},
        {"4 from the top point", {top.x + 4, top.y - 4}, true, true, false},
        {"6 left of the top point", {top.x - 6, top.y}, false, false, false},
        {"vertex", vertex, true, true, true},
        {"3 from the vertex", {vertex.x - 3, vertex.y + 3}, true, true, true},
        {"4 below the vertex, off the line", {vertex.x + 4, vertex.y + 6}, false, false, false},
        {"4 below the bottom point", {bottom.x, bottom.y + 4}, true, true, false},
    };
    for (const Case& c : cases) {
        // A fresh pointer for each case, so that an activity found by the last one cannot pass for
        // this one's.
        ComPtr<IUnknown> hit;
        EXPECT_EQ(v_->HitProgressHandle(c.pt, &hit), c.handle) << c.what;
        EXPECT_EQ(hit_identity(hit.get()), c.with_act ? hit_identity(act.get()) : nullptr) << c.what;
        // The line tests the segment into a vertex first: there the line is hit, without the
        // activity.
        EXPECT_EQ(v_->HitProgressLine(c.pt, nullptr), c.line) << c.what;
    }
    ASSERT_TRUE(v_->draw_helper());
    // Just before the vertex on its segment: the line, not a handle, and no activity.
    const POINT before{top.x + (vertex.x - top.x) * 3 / 4, top.y + (vertex.y - top.y) * 3 / 4};
    ComPtr<IUnknown> hit;
    EXPECT_FALSE(v_->HitProgressHandle(before, &hit));
    EXPECT_TRUE(v_->HitProgressLine(before, &hit));
    EXPECT_FALSE(hit);
}

TEST_F(NetworkHitTest, TextTestsFollowTheLayersTextStyle)
{
    POINT p1{}, p2{};
    auto act = straight_act(&p1, &p2);
    act->put_Name(platform::Bstr(u"Foundation").get());
    struct Case {
        SHORT style;
        bool anchor, text;
    };
    const Case cases[] = {{0, false, false}, {1, true, true}, {2, true, true}, {3, true, true}};
    for (const Case& c : cases) {
        layer_->put_TextStyle(c.style);
        POINT anchor{};
        // Style 0 gives no anchor. The && below then keeps the anchor test from being asked about
        // a point that was never filled in.
        const bool has_anchor = v_->GetActivityTextAnchor(act.get(), p1, p2, &anchor, 0, c.style);
        ComPtr<IUnknown> hit;
        EXPECT_EQ(has_anchor && v_->HitActAnchor(dc_, kWide, anchor, &hit), c.anchor) << c.style;
        // Somewhere in the text box the activity's name is hit, and it becomes current.
        bool text_hit = false;
        RECT r{};
        // Where the box lies relative to the anchor depends on the style, so the test looks from
        // 30 pixels above to 30 below in steps of 2 and stops at the first hit, which leaves that
        // hit's box in r.
        for (LONG dy = -30; dy <= 30 && !text_hit; dy += 2)
            text_hit = v_->HitActText(dc_, kWide, POINT{anchor.x, anchor.y + dy}, &r, &hit);
        EXPECT_EQ(text_hit, c.text) << c.style;
        if (text_hit) {
            ComPtr<IUnknown> current;
            layer_->get_CurrentActivity(current.put());
            EXPECT_EQ(hit_identity(current.get()), hit_identity(act.get()));
            // Cleared so that the next style has to make the activity current itself.
            layer_->put_CurrentActivity(nullptr);
            // The handle sits right of the box at its bottom.
            RECT handle{};
            // The point is 5 pixels right of the text box and 5 above its bottom, so it lies
            // outside the text and can only meet the handle.
            EXPECT_TRUE(v_->HitActTextHandle(dc_, kWide, POINT{r.right + 5, r.bottom - 5}, &handle)) << c.style;
        }
        if (c.style == 0) { EXPECT_FALSE(v_->HitActTextHandle(dc_, kWide, anchor, nullptr)); }
    }
}

TEST_F(NetworkHitTest, ZeroLengthAndOffPaneActivitiesAreNeverHit)
{
    ASSERT_TRUE(v_->draw_helper());
    POINT p1{}, p2{};
    auto act = straight_act(&p1, &p2);
    const POINT middle{(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
    // The same point is hit in the wide pane, so the two misses that follow come from the
    // rectangle alone.
    EXPECT_TRUE(v_->HitAct(dc_, kWide, middle, nullptr));
    // The pane begins one pixel past the end node, so the whole activity lies to its left; the
    // next line does the same on the other side of the start node.
    EXPECT_FALSE(v_->HitAct(dc_, RECT{p2.x + 1, 0, 4000, 4000}, middle, nullptr)) << "wholly left of the pane";
    EXPECT_FALSE(v_->HitAct(dc_, RECT{0, 0, p1.x - 1, 4000}, middle, nullptr)) << "wholly right of the pane";
    // An activity whose nodes stand on the same point has no length.
    POINT q{};
    // At x 600 both nodes are well clear of the first activity, which ends at 450, so a hit at q
    // could come only from the activity without length.
    auto a = node_at(600, 50, &q);
    auto b = node_at(600, 50);
    auto still = act_between(a.get(), b.get());
    EXPECT_FALSE(v_->HitAct(dc_, kWide, q, nullptr));
}

TEST_F(NetworkHitTest, NodesAreHitWithinTwiceTheirRadiusOnlyInWideColumns)
{
    ASSERT_TRUE(v_->draw_helper());
    POINT at{};
    auto node = node_at(300, 50, &at);
    const SHORT r = v_->layout().node_radius;
    // The distances below are built on a radius of 5, so the test stops if the layout gives
    // another.
    ASSERT_EQ(r, 5);
    struct Case {
        LONG column_width;
        LONG dx;
        bool hit;
    };
    // Half of 10 is the radius: already wide. Half of 8 is below it: the drawn radius only.
    const Case cases[] = {{10, r + 3, true}, {10, 2 * r + 2, false}, {8, r - 2, true}, {8, r + 3, false}};
    // At width 10 the reach is twice the radius, 10 pixels: 8 off is a hit and 12 is not. At width
    // 8 it is the radius itself, 5: 3 off is a hit, and the 8 that was a hit before is now a miss.
    for (const Case& c : cases) {
        sheet_->f.column_width = c.column_width;
        // The new column width counts only once the layout has been worked out again; the node is
        // then put back at its point, so that the width is all that differs between cases.
        v_->UpdateLayout();
        node->put__dispPoint(0, at);
        ComPtr<IUnknown> hit;
        EXPECT_EQ(v_->HitNode(dc_, kWide, POINT{at.x + c.dx, at.y}, &hit), c.hit) << c.column_width << " " << c.dx;
    }
}

TEST_F(NetworkHitTest, OfOverlappingActivitiesTheEarlierIsReported)
{
    ASSERT_TRUE(v_->draw_helper());
    POINT p1{}, p2{};
    auto a = node_at(250, 50, &p1);
    auto b = node_at(450, 50, &p2);
    auto first = act_between(a.get(), b.get());
    // Joins the same two nodes as the first, so both activities lie on one line and only their
    // order can decide.
    auto second = act_between(a.get(), b.get());
    ASSERT_TRUE(first && second);
    ComPtr<IUnknown> hit;
    ASSERT_TRUE(v_->HitAct(dc_, kWide, POINT{(p1.x + p2.x) / 2, p1.y}, &hit));
    EXPECT_EQ(hit_identity(hit.get()), hit_identity(first.get()));
}

TEST_F(NetworkHitTest, HoverCodesComeInTheirOrderAndByInputMode)
{
    ASSERT_TRUE(v_->draw_helper());
    POINT at{};
    auto node = node_at(300, 70, &at);
    ComPtr<IUnknown> made;
    ASSERT_EQ(layer_->AddComment(4, 8, 1, made.put()), S_OK);
    RECT frame{};
    ASSERT_EQ(arrowpane::CommentFrame(made.query<IProjComment>().get(), &frame), S_OK);
    // The pane starts at 200; the left edge has to lie a little inside it, or the test of that
    // edge would fall at the pane's border.
    ASSERT_GE(frame.left, 202);
    const LONG mid_y = (frame.top + frame.bottom) / 2;

    // A node under the comment's left edge: the comment wins.
    node->put__dispPoint(0, POINT{frame.left, mid_y});
    // The comment's left edge, right edge and body have codes of their own: 19, 20 and 12.
    EXPECT_EQ(v_->HoverHitTest(dc_, POINT{frame.left, mid_y}), 19);
    EXPECT_EQ(v_->HoverHitTest(dc_, POINT{frame.right, mid_y}), 20);
    EXPECT_EQ(v_->HoverHitTest(dc_, POINT{(frame.left + frame.right) / 2, mid_y}), 12);
    node->put__dispPoint(0, at);
    EXPECT_EQ(v_->HoverHitTest(dc_, at), 8);
    // 300 pixels right of and 150 below the node, clear of the node and the comment; -1 stands for
    // nothing hit.
    const POINT empty{at.x + 300, at.y + 150};
    EXPECT_EQ(v_->HoverHitTest(dc_, empty), -1);

    struct Case {
        SHORT mode;
        POINT pt;
        int code;
    };
    // The two points stay the same while the mode changes the answer: the empty one gives 14 in
    // mode 1, 15 in mode 2, 17 in mode 4 and nothing in mode 7.
    const Case cases[] = {{1, at, 22}, {1, empty, 14}, {2, empty, 15}, {3, at, 16},
                          {8, at, 30}, {7, empty, -1}, {7, at, 27},    {4, empty, 17}};
    for (const Case& c : cases) {
        // Going through mode 0 lets each case enter its mode from the same state.
        ASSERT_EQ(view_->put_InputMode(0), S_OK);
        ASSERT_EQ(view_->put_InputMode(c.mode), S_OK);
        EXPECT_EQ(v_->HoverHitTest(dc_, c.pt), c.code) << "mode " << c.mode;
    }
    view_->put_InputMode(0);
    view_->put_InputMode(7);
    // Once the outline holds a node, mode 7 answers differently: 28 instead of 27 on that node,
    // and 29 instead of -1 on empty ground.
    v_->outline_nodes().push_back(hit_identity(node.get()));
    EXPECT_EQ(v_->HoverHitTest(dc_, at), 28);
    EXPECT_EQ(v_->HoverHitTest(dc_, empty), 29);
    view_->put_InputMode(0);
}

TEST_F(NetworkHitTest, TheHighlightFollowsTheObjectAndGoesWhenNothingIsUnderTheMouse)
{
    ASSERT_TRUE(v_->draw_helper());
    POINT at{};
    auto node = node_at(300, 70, &at);
    ASSERT_EQ(v_->HoverHitTest(dc_, at), 8);
    // The region's handle is kept so that the next call can show the highlight was left alone: one
    // pixel further is still the same node, and the handle must be the same.
    HRGN shown = v_->hover_region();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(v_->HoverHitTest(dc_, POINT{at.x + 1, at.y}), 8);
    EXPECT_EQ(v_->hover_region(), shown) << "the same object keeps its highlight";
    EXPECT_EQ(v_->HoverHitTest(dc_, POINT{at.x + 300, at.y + 150}), -1);
    EXPECT_EQ(v_->hover_region(), nullptr);
}

TEST_F(NetworkHitTest, TheMouseOverTheNetworkShowsTheCursorOfItsHoverCode)
{
    ASSERT_TRUE(v_->draw_helper());
    POINT at{};
    node_at(300, 70, &at);
    ComPtr<IUnknown> made;
    ASSERT_EQ(layer_->AddComment(10, 14, 1, made.put()), S_OK);
    RECT frame{};
    ASSERT_EQ(arrowpane::CommentFrame(made.query<IProjComment>().get(), &frame), S_OK);
    // The index into the cursors is not the hover code: a node has code 8 and cursor 8, but a
    // comment's right edge has code 20 and cursor 1.
    const auto& cursors = arrowpane::StartModule().cursors;
    HWND hwnd = v_->control_window();
    struct Case {
        const char* what;
        POINT pt;
        HCURSOR cursor;  // null: the capture is released
    };
    const Case cases[] = {
        {"a node", at, cursors[8]},
        {"a comment's edge", {frame.right, (frame.top + frame.bottom) / 2}, cursors[1]},
        {"nothing", {at.x + 300, at.y + 150}, nullptr},
    };
    for (const Case& c : cases) {
        // Capture and cursor are cleared before each case, so that what is found afterwards was
        // set by this mouse move.
        SetCapture(nullptr);
        SetCursor(nullptr);
        // SendMessage returns only when the move has been handled, so the capture and cursor can
        // be read at once.
        SendMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(c.pt.x, c.pt.y));
        EXPECT_EQ(GetCapture(), c.cursor ? hwnd : nullptr) << c.what;
        // Over empty ground only the capture is checked; nothing is claimed there about the
        // cursor.
        if (c.cursor) { EXPECT_EQ(GetCursor(), c.cursor) << c.what; }
    }
}

}  // namespace
}  // namespace arrowpane_test
