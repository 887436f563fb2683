// The trackers of network objects on a real project: nodes written live and put back on a
// cancel, activities moved between heading rows, comment spans, moves and edges, and the new
// activity's rubber band and tooltip.
#include <chronoruler/iqtimescale.h>
#include <common/date_format.h>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprojcomment.h>
#include <schedra/iqthunderline.h>
#include <schedra/not_implemented_faces.h>
#include <schedra/iqsheetdc.h>

#include "tracker_fixture.h"
#include "view_edits.h"

namespace arrowpane_test {
namespace {

// The document face the trackers write through: it records the change notices (in place of
// the document, whose other views would lay the nodes out again on each) and answers the
// holiday setting and the current layer of the real document.
class TrackerPlan final : public platform::ComObject<TrackerPlan, schedra::PlanworkNotImpl<IPlanwork>> {
public:
    // Notice codes in the order they arrive. The tests clear the list where they need to count one
    // drag alone.
    std::vector<LONG> codes;
    int marks = 0;
    HRESULT RequestNotify(IUnknown*, LONG code) override { return codes.push_back(code), S_OK; }
    HRESULT InitMark() override { return ++marks, S_OK; }
    HRESULT get_IsShowHoliday(LONG* p) override { return *p = 1, S_OK; }
    HRESULT get_CurrentLayer(IUnknown** p) override { return layer.copy_to(p); }
    ComPtr<IUnknown> layer;
    // A count of 0 tells a caller that there is no type information, in line with the refusals of
    // the other IDispatch methods.
    HRESULT GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

// The tests write pointer positions as pixels on a grid of 20 by 20 cells starting at 200,40. The
// comments on cell and on the scripts convert between the two.
class ObjectTrackerTest : public TrackerFixture {
protected:
    void SetUp() override
    {
        TrackerFixture::SetUp();
        match_document_sheet(doc_.get(), 40);
        // A term of 150 days and 20 item rows, so that nodes take the columns and rows they are
        // moved to.
        auto scale = ComPtr<IUnknown>(doc_).query<IQTimeScale>();
        ASSERT_TRUE(scale);
        scale->put_StartDate(45383.0);  // 2024-04-01
        ASSERT_EQ(scale->put_Days(150), S_OK);
        doc_->put_IsShowHoliday(1);
        auto items = ComPtr<IUnknown>(doc_).query<IRostelDocument>();
        ASSERT_TRUE(items);
        ComPtr<IUnknown> root;
        items->get_Root(root.put());
        // A document that already has a root keeps it; Init runs only when there is none, and the
        // root is then fetched again.
        if (!root) {
            items->Init(0);
            items->get_Root(root.put());
        }
        ASSERT_TRUE(root);
        for (int i = 0; i < 20; ++i) {
            ComPtr<IRostel> item;
            ASSERT_EQ(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void()), S_OK);
            root.query<IRostel>()->Add(item.get());
        }
        plan_ = TrackerPlan::make();
        // The current layer has to be set before a tracker asks for it, since get_CurrentLayer
        // hands out just this member.
        plan_->layer = layer_.query<IUnknown>();
        // From here on the most recent forward leads to the recording plan, so the notices of a
        // drag land in codes.
        forwards_.back()->plan = ComPtr<IUnknown>(static_cast<IPlanwork*>(plan_.get()));
    }
    // A node of the layer placed at the sheet cell.
    ComPtr<IProjNode> node_at(LONG column, SHORT row)
    {
        ComPtr<IUnknown> made;
        // The point 400,100 is only a starting place; the column and row are set explicitly below.
        // EXPECT is used since a fatal assertion cannot stand in a function that returns a value.
        EXPECT_EQ(layer_->AddNode(400, 100, 0, made.put()), S_OK);
        auto node = made.query<IProjNode>();
        EXPECT_EQ(node->put_HorzID(column), S_OK);
        EXPECT_EQ(node->put_HeadingPosition(row), S_OK);
        node->put_VertID(0);
        // The date is derived from the column just set, so this call must follow put_HorzID. The
        // check after it confirms that the column survived the update.
        node->OnUpdateTimeFromPosition();
        EXPECT_EQ(place_of(node.get()).column, column);
        return node;
    }
    // The top left corner of a cell while nothing is scrolled: column 10, row 3 gives 200 + 10 *
    // 20 = 400 and 40 + 3 * 20 = 100.
    POINT cell(LONG column, LONG row) const { return POINT{200 + column * 20, 40 + row * 20}; }
    struct Place {
        LONG column;
        SHORT row;
        DATE date;
    };
    static Place place_of(IProjNode* node)
    {
        Place p{};
        node->get_HorzID(&p.column);
        node->get_HeadingPosition(&p.row);
        node->get_Date(&p.date);
        return p;
    }
    // Only notices with code 1 count as repaints; other codes stay in the list but are passed over
    // here.
    int live_repaints() const { return static_cast<int>(std::count(plan_->codes.begin(), plan_->codes.end(), 1)); }

    ComPtr<TrackerPlan> plan_;
};

struct NodeDrag {
    const char* what;
    const char* script;
    // What Track is expected to return: true only when the drag ends in a new place.
    bool moved;
    LONG column;
    SHORT row;
    bool written;  // repaint notices during the drag
};

TEST_F(ObjectTrackerTest, TheNodeFollowsThePointerLiveAndACancelOrAStillClickLeavesItWhereItWas)
{
    auto node = node_at(10, 3);
    const Place before = place_of(node.get());
    // The first drag covers 40 pixels each way, two columns and two rows, so 10,3 becomes 12,5. In
    // the offset case the press lies 18 pixels off the node's corner: the node's point goes from
    // 400,100 to 430,130, which is cell 11,4, whereas the pointer itself ends in cell 12,5. Both
    // cancelled drags expect repaint notices, because the node is written live and then put back.
    const NodeDrag cases[] = {
        {"moved", "drag left 402,102 to 442,142 steps 3", true, 12, 5, true},
        {"same cell", "drag left 402,102 to 410,110 steps 3", false, 10, 3, false},
        {"still click", "click left 402,102", false, 10, 3, false},
        {"escape", "press left 402,102\nmove 442,142\nkey escape\nrelease left 442,142", false, 10, 3, true},
        {"right button", "press left 402,102\nmove 482,82\nclick right 482,82\nrelease left 482,82", false, 10, 3, true},
        // The pointer lies beside the node's point: the node keeps that offset (where the
        // desktop cannot put the pointer on the node).
        {"offset", "drag left 418,118 to 448,148 steps 2", true, 11, 4, true},
    };
    for (const auto& c : cases) {
        // One node serves all cases, so it goes back to its start before each. The codes are
        // cleared after that, so notices caused by the reset are not counted as the drag's.
        node->put_HorzID(10);
        node->put_HeadingPosition(3);
        node->OnUpdateTimeFromPosition();
        plan_->codes.clear();
        // The tracker lives outside the callback because its tooltip text is read after the script
        // has played. The callback refers to it, so it is set anew in each turn.
        arrowpane::CNodeTracker t;
        on_press = [&](POINT) {
            t.m_pSheet = v_->sheet();
            t.m_pView = v_;
            t.m_pNode = node;
            return t.Track(v_->control_window(), cell(10, 3)) != FALSE;
        };
        play(c.script);
        const Place after = place_of(node.get());
        EXPECT_EQ(result, c.moved) << c.what;
        EXPECT_EQ(after.column, c.column) << c.what;
        EXPECT_EQ(after.row, c.row) << c.what;
        EXPECT_EQ(live_repaints() > 0, c.written) << c.what;
        // A real move changes the date with the column, so the old date is expected only where the
        // node stayed.
        if (!c.moved) { EXPECT_EQ(after.date, before.date) << c.what; }
        // Even the click without movement leaves a tooltip text behind.
        EXPECT_FALSE(t.m_tip.empty()) << c.what;
    }
}

TEST_F(ObjectTrackerTest, TheTimeDragMovesOnlyTheColumnAndScrollsOnlySideways)
{
    auto node = node_at(10, 3);
    // The grid and the view's layout each hold a top row and must agree. With 2 rows scrolled
    // away, the node's row 3 appears as the pane's row 1, which is why the drag starts from
    // cell(10, 1).
    grid_->f.top_row = v_->layout().top_row = 2;
    on_press = [&](POINT) {
        arrowpane::CNodeTracker t;
        t.m_pSheet = v_->sheet();
        t.m_pView = v_;
        t.m_pNode = node;
        return t.TrackTime(v_->control_window(), cell(10, 1)) != FALSE;
    };
    // The pointer goes 60 pixels right and 40 down. The three columns count, 10 to 13; the two
    // rows are ignored.
    play("drag left 402,62 to 462,102 steps 3");
    EXPECT_TRUE(result);
    EXPECT_EQ(place_of(node.get()).column, 13);
    EXPECT_EQ(place_of(node.get()).row, 3);
    // Above the pane it does not scroll up; beyond the right edge it scrolls sideways.
    play("press left 402,62\nmove 402,20\nwait 30\nmove 795,62\nwait 30\nrelease left 795,62");
    // The pointer was held at y 20, above the first row at 40, and the top row could have gone
    // down from 2.
    EXPECT_EQ(v_->layout().top_row, 2);
    EXPECT_GT(v_->layout().left_column, 0);
}

TEST_F(ObjectTrackerTest, TheHeadingRowTrackerMovesTheActivityOrItsMovableNodeAndACancelPutsItBack)
{
    auto a = node_at(10, 3);
    auto b = node_at(14, 3);
    ComPtr<IUnknown> made;
    ASSERT_EQ(layer_->AddAct(a.get(), b.get(), made.put()), S_OK);
    auto act = made.query<IProjAct>();
    // An arc keeps its own heading row; the other shapes take their movable node's.
    ASSERT_EQ(act->put_Shape(3), S_OK);
    // The activity starts in the same row as its nodes, so a later difference shows which of them
    // was moved.
    act->put_HeadingPosition(3);
    act->put_HeadingPositionY(0);
    const auto run = [&](IProjNode* movable, const std::string& script) {
        // The callback is still stored after run has returned, so the parameter is captured by
        // value; the other names belong to the test and live long enough.
        on_press = [&, movable](POINT) {
            arrowpane::CSTDTracker t;
            t.m_pSheet = v_->sheet();
            t.m_pView = v_;
            t.m_pAct = act;
            // With a null node the tracker writes the activity's own heading row; with a node it
            // moves that node instead.
            t.m_pMovable = ComPtr<IProjNode>(movable);
            return t.Track(v_->control_window(), cell(12, 3)) != FALSE;
        };
        play(script);
    };
    // From y 102 to 142 is 40 pixels, two rows, so the activity goes from row 3 to row 5.
    run(nullptr, "drag left 442,102 to 442,142 steps 2");
    EXPECT_TRUE(result);
    SHORT row = 0;
    act->get_HeadingPosition(&row);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(place_of(b.get()).row, 3) << "the nodes stay";

    // The pointer reaches two rows further down before escape, so row 7 would show if the start
    // were not restored.
    run(nullptr, "press left 442,142\nmove 442,182\nkey escape\nrelease left 442,182");
    EXPECT_FALSE(result);
    act->get_HeadingPosition(&row);
    EXPECT_EQ(row, 5) << "back where the cancelled drag started";

    // Now node b is the one that moves: 20 pixels up take it from row 3 to row 2.
    run(b.get(), "drag left 442,102 to 442,82 steps 2");
    EXPECT_TRUE(result);
    EXPECT_EQ(place_of(b.get()).row, 2);
    EXPECT_EQ(place_of(b.get()).column, 14) << "up and down only";
}

TEST_F(ObjectTrackerTest, ACommentSpanRunsAlongItsRowAndEscapeLeavesItEmpty)
{
    // One tracker serves all three drags, and its rectangle is read after each, so it is declared
    // outside the callback.
    arrowpane::CCommentTracker t;
    on_press = [&](POINT pt) {
        t.m_pSheet = v_->sheet();
        t.m_pView = v_;
        t.m_nRow = 2;
        return t.TrackSpan(0, v_->control_window(), pt) != FALSE;
    };
    // Row 2 covers y 80 to 100, and the span lies one pixel inside it, 81 to 99. The pointer ends
    // at y 130, yet the span stays in its row; sideways it takes the pointer's exact x without
    // snapping to columns.
    play("drag left 305,90 to 365,130 steps 3");
    EXPECT_TRUE(result);
    EXPECT_EQ(rect_text(t.m_rect), "305,81,365,99");
    play("drag left 365,90 to 305,90 steps 3");
    EXPECT_EQ(rect_text(t.m_rect), "305,81,365,99") << "normalised";
    play("press left 305,90\nmove 345,90\nkey escape\nrelease left 345,90");
    EXPECT_FALSE(result);
    // Left and right are both the press position, a span of no width.
    EXPECT_EQ(rect_text(t.m_rect), "305,81,305,99");
}

TEST_F(ObjectTrackerTest, ACommentMovesWithItsGrabOffsetAndItsEdgesFollowThePointer)
{
    ComPtr<IUnknown> made;
    ASSERT_EQ(layer_->AddComment(5, 9, 2, made.put()), S_OK);
    RECT frame{};
    ASSERT_EQ(made.query<IProjComment>()->GetFrameRect(0, &frame.left, &frame.top, &frame.right, &frame.bottom), S_OK);
    // The grab point is the middle of the frame, so a tracker that put a corner under the pointer
    // would give a different rectangle.
    const POINT grab{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    arrowpane::CCommentTracker t;
    int edge = 0;
    bool move = true;
    // The callback reads move and edge by reference, so changing them between two scripts switches
    // what the next press starts.
    on_press = [&](POINT pt) {
        t.m_pSheet = v_->sheet();
        t.m_pView = v_;
        return (move ? t.TrackMove(v_->control_window(), pt, made.get())
                     : t.TrackEdge(0, v_->control_window(), pt, 0, made.get(), edge)) != FALSE;
    };
    const auto at = [](POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
    play("drag left " + at(grab) + " to " + at(POINT{grab.x + 40, grab.y + 20}) + " steps 3");
    EXPECT_TRUE(result);
    // The rectangle keeps its size and shifts by the pointer's travel, 40 right and 20 down.
    EXPECT_EQ(rect_text(t.m_rect), rect_text(RECT{frame.left + 40, frame.top + 20, frame.right + 40, frame.bottom + 20}));
    play("press " + std::string("left ") + at(grab) + "\nmove " + at(POINT{grab.x + 40, grab.y}) +
         "\nkey escape\nrelease left " + at(POINT{grab.x + 40, grab.y}));
    EXPECT_FALSE(result);
    EXPECT_EQ(rect_text(t.m_rect), rect_text(frame));

    move = false;
    edge = 1;
    const POINT right_edge{frame.right, grab.y};
    // The expected extent is built from the original frame although a move was completed earlier:
    // the tracker reports its result in m_rect, and the comment itself still stands where it was.
    play("drag left " + at(right_edge) + " to " + at(POINT{frame.right + 60, grab.y}) + " steps 3");
    EXPECT_TRUE(result);
    EXPECT_EQ(rect_text(t.m_rect), rect_text(RECT{frame.left, frame.top, frame.right + 60, frame.bottom}));
    edge = 0;
    const POINT left_edge{frame.left, grab.y};
    play("drag left " + at(left_edge) + " to " + at(POINT{frame.left - 40, grab.y}) + " steps 3");
    EXPECT_TRUE(result);
    // With edge 0 only the left side is looked at, which follows the pointer 40 pixels outwards.
    EXPECT_EQ(t.m_rect.left, frame.left - 40);
    edge = 1;
    play("press left " + at(right_edge) + "\nmove " + at(POINT{frame.right + 60, grab.y}) +
         "\nkey escape\nrelease left " + at(POINT{frame.right + 60, grab.y}));
    EXPECT_FALSE(result);
    EXPECT_EQ(rect_text(t.m_rect), rect_text(frame)) << "the start extent";
    // Only the left and the right edge can be dragged.
    arrowpane::CCommentTracker other;
    other.m_pSheet = v_->sheet();
    other.m_pView = v_;
    // Edge 0 is the left and edge 1 the right; 2 is refused with FALSE.
    EXPECT_FALSE(other.TrackEdge(0, v_->control_window(), grab, 0, made.get(), 2));
}

// Counts the arrows the tracker actually drew.
class CountingActTracker : public arrowpane::CActTracker {
public:
    // The base class decides and draws. Its result is passed on unchanged, so the counting does
    // not alter the tracking.
    bool DrawFeedback(POINT point, HWND other, HDC hdc) override
    {
        const bool drawn = CActTracker::DrawFeedback(point, other, hdc);
        drawn_ += drawn ? 1 : 0;
        return drawn;
    }
    // The count runs on over all drags of one tracker, so the drag that must draw nothing has to
    // come first.
    int drawn_ = 0;
};

TEST_F(ObjectTrackerTest, TheNewActivityShowsNoArrowNearItsNodeAndFollowsTheScrolledNode)
{
    CountingActTracker t;
    on_press = [&](POINT) {
        t.m_pSheet = v_->sheet();
        t.m_pView = v_;
        t.m_nActStyle = 0;
        return t.Track(0, v_->control_window(), cell(10, 3), v_->control_window()) != FALSE;
    };
    // Node radius 5: within 2 x 5 + 2 pixels no arrow is drawn.
    ASSERT_EQ(v_->layout().node_radius, 5);
    // The pointer ends 12 pixels away on both axes, exactly the limit of 2 x 5 + 2. The straight
    // distance is about 17, so the limit applies to each axis and not to the diagonal.
    play("drag left 400,100 to 412,88 steps 3");
    EXPECT_TRUE(result);
    EXPECT_EQ(t.drawn_, 0);
    play("drag left 400,100 to 460,100 steps 3");
    EXPECT_GT(t.drawn_, 0);
    EXPECT_EQ(t.m_ptCurrent.x, 460);
    // Beyond the right edge the view scrolls and the anchor stays on its node's cell.
    play("press left 400,100\nmove 460,100\nmove 795,100\nwait 30\nrelease left 795,100");
    // The amount of scrolling depends on timing, so it is read from the layout and the anchor is
    // worked out from it. If 3 columns were scrolled away, the anchor would be at 200 + 7 * 20 =
    // 340.
    const LONG scrolled = v_->layout().left_column;
    EXPECT_GT(scrolled, 0);
    EXPECT_EQ(t.m_ptAnchor.x, 200 + (10 - scrolled) * 20);
    EXPECT_EQ(t.m_ptAnchor.y, 100);
}

TEST_F(ObjectTrackerTest, TheActivityTooltipCountsWorkingTimeAndSitsOnTheSideThePointerWent)
{
    auto scale = ComPtr<IUnknown>(doc_).query<IQTimeScale>();
    ASSERT_TRUE(scale);
    arrowpane::CActTracker t;
    on_press = [&](POINT) {
        t.m_pSheet = v_->sheet();
        t.m_pView = v_;
        return t.Track(0, v_->control_window(), cell(10, 3), v_->control_window()) != FALSE;
    };
    // The x position 505 lies in column (505 - 200) / 20 = 15, so the activity runs from column 10
    // to column 15.
    play("drag left 400,100 to 505,100 steps 2");
    DATE start = 0, end = 0;
    LONG days = 0;
    // The expected count comes from the time scale itself, so it holds whatever days the calendar
    // leaves free.
    scale->GetTime(10, 0, &start);
    scale->GetTime(15, 0, &end);
    scale->GetWorkDays(start, end, &days);
    // Day units show the end column's date less one day.
    const std::u16string shown = u"稼動[" + u16(std::to_string(days)) + u"日]：" +
                                 common::FormatDateTrimmed(end - 1, common::DateStatus::Valid, u"%Y年%m月%d日");
    EXPECT_EQ(t.m_tip, shown);
    POINT anchor_screen{400, 100};
    // The tooltip position is in screen coordinates, so the anchor is converted in place before
    // the two are compared.
    ClientToScreen(v_->control_window(), &anchor_screen);
    EXPECT_GT(t.m_ptTip.x, anchor_screen.x);
    EXPECT_GT(t.m_ptTip.y, anchor_screen.y);
    // The pointer now ends left of and above the anchor, and the tooltip has to change sides on
    // both axes.
    play("drag left 400,100 to 305,60 steps 2");
    EXPECT_LT(t.m_ptTip.x, anchor_screen.x);
    EXPECT_LT(t.m_ptTip.y, anchor_screen.y);
    // A time scale of 2 doubles the count; hour units name hours.
    ASSERT_EQ(scale->put_TimeUnit(1), S_OK);
    ASSERT_EQ(scale->put_TimeScale(2), S_OK);
    // The new unit changes the times that the columns stand for, so start, end and count are all
    // fetched again.
    scale->GetTime(10, 0, &start);
    scale->GetTime(15, 0, &end);
    scale->GetWorkDays(start, end, &days);
    play("drag left 400,100 to 505,100 steps 2");
    // Unlike the day text, this one shows the end time itself, with nothing taken off.
    EXPECT_EQ(t.m_tip, u"稼動[" + u16(std::to_string(2 * days)) + u"時間]：" +
                           common::FormatDateTrimmed(end, common::DateStatus::Valid, u"%Y年%m月%d日 %H:%M"));
}

// The progress drag as the view runs it: an activity's ratio between its nodes' columns, or the
// line's own column.
TEST_F(ObjectTrackerTest, TheProgressRatioFollowsThePointerWithinItsColumnsAndACancelRestoresIt)
{
    auto a = node_at(10, 3);
    auto b = node_at(20, 3);
    ComPtr<IUnknown> made;
    ASSERT_EQ(layer_->AddAct(a.get(), b.get(), made.put()), S_OK);
    auto act = made.query<IProjAct>();
    LONG first = 0, last = 0;
    act->get_StartID(&first);
    act->get_EndID(&last);
    // The request below gives 10 and 20 as its limits, so the activity must really span these
    // columns.
    ASSERT_EQ(first, 10);
    ASSERT_EQ(last, 20);
    act->put_Ratio(0);
    on_press = [&](POINT pt) {
        // Passing the activity as the object makes the drag write its ratio; low and high are the
        // columns between which the pointer counts.
        arrowpane::ViewEditRequest request{pt, 0, made.get()};
        request.low = 10;
        request.high = 20;
        return arrowpane::RunTrackerEdit(*v_, arrowpane::ViewEdit::ProgressTrack, request);
    };
    const auto ratio = [&] {
        SHORT r = -1;
        act->get_Ratio(&r);
        return r;
    };
    // The cases build on one another, each starting from the ratio the last one left. The nodes
    // stand at x 400 and 600, so x 500 gives 100 / 200 = 50 percent and x 450 gives 25, without
    // snapping to a column. The drags that leave the range use one step, since a stop on the way
    // inside it would already have written another ratio.
    const struct {
        const char* script;
        SHORT ratio;
    } cases[] = {
        {"drag left 400,100 to 500,100 steps 2", 50},
        {"drag left 500,100 to 600,100 steps 2", 100},  // the end node's column
        {"drag left 600,100 to 450,100 steps 1", 25},
        {"drag left 450,100 to 650,100 steps 1", 25},   // beyond the columns: kept
        {"drag left 450,100 to 380,100 steps 1", 25},
        {"press left 450,100\nmove 550,100\nkey escape\nrelease left 550,100", 25},
    };
    for (const auto& c : cases) {
        play(c.script);
        EXPECT_EQ(ratio(), c.ratio) << c.script;
    }
}

// Returns -1 when the line gives no column, a value that none of the expected columns equals.
LONG thunder_line_id(IQThunderLine* line)
{
    LONG v = -1;
    line->get_ID(&v);
    return v;
}

TEST_F(ObjectTrackerTest, TheProgressLineTakesThePointersColumnAndACancelRestoresIt)
{
    auto line = layer_.query<IQThunderLine>();
    ASSERT_TRUE(line);
    line->put_Today(45383.0 + 12);  // inside the term
    line->put_ID(12);
    ASSERT_EQ(thunder_line_id(line.get()), 12);
    on_press = [&](POINT pt) {
        // No object is named here, so the drag moves the progress line itself; the limits are
        // columns 0 to 99.
        arrowpane::ViewEditRequest request{pt};
        request.low = 0;
        request.high = 99;
        return arrowpane::RunTrackerEdit(*v_, arrowpane::ViewEdit::ProgressTrack, request);
    };
    const auto id = [&] { return thunder_line_id(line.get()); };
    // The drag starts on column 12 at x 440 and ends at x 505, inside column 15.
    play("drag left 440,100 to 505,100 steps 2");
    EXPECT_TRUE(result);
    EXPECT_EQ(id(), 15);
    // The right click cancels while the pointer is at x 585, in column 19, so the line has to come
    // back to 15.
    play("press left 505,100\nmove 585,120\nclick right 585,120\nrelease left 585,120");
    EXPECT_FALSE(result);
    EXPECT_EQ(id(), 15);
    // The codes were not cleared between the two drags, so this only shows that notices were sent
    // at some point.
    EXPECT_FALSE(plan_->codes.empty());
}

}  // namespace
}  // namespace arrowpane_test
