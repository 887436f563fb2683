// The form trackers bound to a view on an A4 landscape form: where handles sit, the grid snap
// and the paper's edges, the Shift rules, cancelling, and the three line kinds tracked as two
// end points. Drags are scripted mouse input on a window the size of the control's.
#include <platform/gdi/api.h>

#include <cstdlib>

#include "tablon_tracker.h"
#include "view_fixture.h"

using tablon_test::rect_text;
using tablonpane::CDrawTracker;
using tablonpane::CFormTracker;

namespace {

class TrackerTest : public tablon_test::ViewFixture {
protected:
    // A tracker bound to the view without the grid, tracking `rect` (pixels) of `kind`.
    void bind(CDrawTracker& t, RECT rect, LONG kind, bool grid = false)
    {
        view_->put_Grid(grid ? 1 : 0);
        t.Bind(impl_);
        ASSERT_TRUE(t.bound());
        t.m_rect = rect;
        t.kind = kind;
    }
    void track_with(CDrawTracker& t)
    {
        press_window();
        on_press = [&t, this](POINT p) { return t.Track(press_window_, p) != FALSE; };
    }
};

TEST_F(TrackerTest, HandlesSitOutsideWithResizeOutsideAndStraddleWithout)
{
    CFormTracker small(RECT{100, 100, 110, 110}, CFormTracker::resizeOutside);
    EXPECT_EQ(small.GetHandleMask(), 0x0Fu);  // 10 - 3 x 4 < 5: corners only
    RECT h{};
    small.GetHandleRect(0, &h);
    EXPECT_EQ(rect_text(h), "97,97,101,101");  // reaching out by the handle size less one
    CFormTracker inside(RECT{100, 100, 200, 160}, CFormTracker::resizeInside);
    inside.GetHandleRect(0, &h);
    EXPECT_EQ(rect_text(h), "98,98,102,102");  // centred on the corner
    inside.GetHandleRect(5, &h);
    EXPECT_EQ(rect_text(h), "198,128,202,132");
    // An inverted rectangle's handle codes map onto the handles they show on.
    CFormTracker inverted(RECT{200, 100, 100, 160}, CFormTracker::resizeInside);
    EXPECT_EQ(inverted.NormalizeHit(0), 1);
    EXPECT_EQ(inverted.NormalizeHit(5), 7);
}

TEST_F(TrackerTest, PointsSnapToTheGridAndStayOnThePaper)
{
    form_->put_PaperHeight(2100);
    struct Case {
        LONG paper_width;
        LONG x;
        LONG snapped;
    };
    const Case cases[] = {
        {2970, 2080, 2100},  // to the nearest multiple of 50
        {2100, 2130, 2100},  // clamped to the paper first
        {2130, 2130, 2100},  // rounds to 2150, past the paper: one grid step back
        {2970, -40, 0},
        {2970, 24, 0},
    };
    for (const Case& c : cases) {
        view_->put_PaperWidth(c.paper_width);
        CDrawTracker t;
        bind(t, RECT{}, 4, true);
        POINT p{c.x, 1000};
        t.SnapOnPaper(p);
        EXPECT_EQ(p.x, c.snapped) << c.paper_width << " " << c.x;
        EXPECT_EQ(p.y, 1000);
        // Ctrl's drag: snapping off, the point is only kept on the paper.
        t.snap = FALSE;
        p = POINT{2080, 2200};
        t.SnapOnPaper(p);
        EXPECT_EQ(p.x, 2080);
        EXPECT_EQ(p.y, 2100);
    }
}

TEST_F(TrackerTest, AMovedRectangleStopsAtThePaperEdgesWithItsSizeKept)
{
    const POINT origin = device(POINT{0, 0}), far = device(POINT{2970, 2100});
    CDrawTracker t;
    bind(t, RECT{400, 200, 500, 260}, 4);
    track_with(t);
    play("drag left 450,230 to 990,230 steps 5", press_window_);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(t.m_rect.right, far.x);
    EXPECT_NEAR(t.m_rect.right - t.m_rect.left, 100, 1);

    t.m_rect = RECT{400, 200, 500, 260};
    play("drag left 450,230 to 5,230 steps 5", press_window_);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(t.m_rect.left, origin.x);
    EXPECT_NEAR(t.m_rect.right - t.m_rect.left, 100, 1);
}

TEST_F(TrackerTest, EscapeAndTheRightButtonPutTheRectangleBack)
{
    CDrawTracker t;
    bind(t, RECT{400, 200, 500, 260}, 4);
    track_with(t);
    play("press left 450,230\nmove 470,240\nmove 480,250\nkey escape\nrelease left 480,250", press_window_);
    EXPECT_FALSE(pressed);
    EXPECT_EQ(rect_text(t.m_rect), "400,200,500,260");
    // A line too.
    CDrawTracker line;
    bind(line, RECT{100, 100, 300, 200}, 3);
    track_with(line);
    play("press left 200,150\nmove 220,170\nclick right 220,170\nrelease left 220,170", press_window_);
    EXPECT_FALSE(pressed);
    EXPECT_EQ(rect_text(line.m_rect), "100,100,300,200");
}

TEST_F(TrackerTest, ShiftKeepsACornerDragInProportionAndLeavesSideHandlesAlone)
{
    CDrawTracker t;
    bind(t, RECT{300, 100, 500, 200}, 4);
    track_with(t);
    // 200 x 100: the bottom-right corner dragged to a height of 160 gives a width of 320.
    play("hold shift\ndrag left 501,201 to 531,261 steps 3\nfree", press_window_);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(rect_text(t.m_rect), "300,100,620,260");
    // The right side handle drags as without Shift.
    t.m_rect = RECT{300, 100, 500, 200};
    play("hold shift\ndrag left 501,150 to 541,170 steps 3\nfree", press_window_);
    EXPECT_EQ(rect_text(t.m_rect), "300,100,540,200");
}

TEST_F(TrackerTest, LineHitCodesNameTheEndsAndTheBody)
{
    struct Case {
        RECT line;
        POINT at;
        int hit;
    };
    const Case cases[] = {
        {{100, 100, 300, 100}, {100, 100}, 7}, {{100, 100, 300, 100}, {300, 102}, 5},
        {{100, 100, 300, 100}, {200, 100}, 8}, {{100, 100, 300, 100}, {200, 110}, -1},
        {{100, 100, 100, 300}, {101, 100}, 4}, {{100, 100, 100, 300}, {100, 300}, 6},
        {{100, 100, 100, 300}, {100, 200}, 8}, {{100, 100, 100, 300}, {90, 200}, -1},
        {{100, 100, 300, 200}, {100, 100}, 0}, {{100, 100, 300, 200}, {299, 199}, 2},
        {{100, 100, 300, 200}, {200, 150}, 8}, {{100, 100, 300, 200}, {200, 100}, -1},
        {{300, 200, 100, 100}, {300, 200}, 0},  // the start is where the line was drawn from
    };
    for (const Case& c : cases) {
        CDrawTracker t;
        bind(t, c.line, 3);
        EXPECT_EQ(t.HitTestLine(c.at), c.hit) << rect_text(c.line) << " at " << at(c.at);
    }
}

TEST_F(TrackerTest, LinesTrackTheirEndsAndStayHorizontalOrVertical)
{
    CDrawTracker h;
    bind(h, RECT{300, 100, 500, 100}, 1);
    track_with(h);
    play("drag left 500,100 to 530,140 steps 3", press_window_);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(h.m_rect.top, h.m_rect.bottom);  // both ends went down
    EXPECT_NEAR(h.m_rect.top, 140, 1);
    EXPECT_NEAR(h.m_rect.right, 530, 1);
    EXPECT_EQ(h.m_rect.left, 300);

    CDrawTracker v;
    bind(v, RECT{300, 100, 300, 300}, 2);
    track_with(v);
    play("drag left 300,200 to 350,220 steps 3", press_window_);  // the body moves both ends
    EXPECT_TRUE(pressed);
    EXPECT_EQ(v.m_rect.left, v.m_rect.right);
    EXPECT_NEAR(v.m_rect.left, 350, 1);
    EXPECT_NEAR(v.m_rect.bottom - v.m_rect.top, 200, 1);

    // Shift holds the dragged end of a free line to the axis of its larger movement.
    CDrawTracker f;
    bind(f, RECT{300, 100, 500, 200}, 3);
    track_with(f);
    play("hold shift\ndrag left 500,200 to 540,210 steps 3\nfree", press_window_);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(f.m_rect.left, 300);
    EXPECT_EQ(f.m_rect.top, 100);
    EXPECT_NEAR(f.m_rect.right, 540, 1);
    EXPECT_NEAR(f.m_rect.bottom, 200, 1);
}

TEST_F(TrackerTest, AnUnboundTrackerTracksAndConvertsNothing)
{
    CDrawTracker t;
    t.m_rect = RECT{100, 100, 200, 200};
    EXPECT_FALSE(t.bound());
    EXPECT_FALSE(t.Track(window(), POINT{150, 150}));
    EXPECT_FALSE(t.TrackRubberBand(window(), POINT{150, 150}));
    t.ToPaper();
    EXPECT_EQ(rect_text(t.m_rect), "100,100,200,200");
    RECT r{1005, 994, 4, 14};
    CDrawTracker::RoundToMillimetre(r);
    EXPECT_EQ(rect_text(r), "1010,990,0,10");
}

}  // namespace
