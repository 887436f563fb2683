// The drag loop the trackers share: its rules for capture, cancel and keys, the auto-scroll at
// the network pane's edges, and the rubber band of the selection on top of it.
#include <platform/ui/input_player.h>
#include <platform/ui/screenshot.h>
#include <platform/ui/window.h>

#include "tracker_fixture.h"

namespace arrowpane_test {
namespace {

using arrowpane::AutoScrollToward;
using arrowpane::DragStep;

class TrackerLoopTest : public TrackerFixture {};

TEST_F(TrackerLoopTest, TheLoopReadsThePointerCancelsOnEscapeOrRightButtonAndDropsOtherKeys)
{
    // The loop runs nested inside the press: the fixture's window procedure calls `on_press`,
    // which returns only when the drag has ended, so `seen` holds the whole drag in order once
    // `play` is back.
    std::vector<std::string> seen;
    on_press = [&](POINT) {
        arrowpane::DragLoopSettings s;
        s.capture = v_->control_window();
        return arrowpane::RunDragLoop(s, [&](const DragStep& d) {
            const char* kind = d.kind == DragStep::Move ? "move " : d.kind == DragStep::End ? "end " : "cancel ";
            seen.push_back(kind + std::to_string(d.pt.x) + "," + std::to_string(d.pt.y));
            return true;
        });
    };
    play("press left 300,100\nmove 310,105\nkey a\nmove 320,110\nrelease left 330,115");
    EXPECT_TRUE(result);
    // The release yields two steps, a move to its point and then the end there, so a handler that
    // follows moves has already seen the final position. The key `a` leaves no entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"move 310,105", "move 320,110", "move 330,115", "end 330,115"}));
    EXPECT_EQ(GetCapture(), nullptr);

    // Both ways to cancel come at the point of the last move, so one expected text serves both.
    // The button is released only afterwards, and that release must add neither an end nor
    // anything after the cancel.
    for (const char* cancel : {"key escape", "click right 320,110"}) {
        seen.clear();
        play(std::string("press left 300,100\nmove 320,110\n") + cancel + "\nrelease left 320,110");
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), "cancel 320,110") << cancel;
        EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](auto& e) { return e.rfind("end", 0) == 0; }), 0);
    }
    // Another window holding the capture refuses the loop.
    HWND other = platform::ui::create_window(nullptr, RECT{0, 0, 10, 10}, WS_POPUP, {});
    // The loop is called directly here, because the fixture's press handler would first release
    // the capture this case depends on. A refusal returns false without a single callback and
    // leaves the capture with its holder.
    SetCapture(other);
    arrowpane::DragLoopSettings s;
    s.capture = v_->control_window();
    bool called = false;
    EXPECT_FALSE(arrowpane::RunDragLoop(s, [&](const DragStep&) { return called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(GetCapture(), other);
    ReleaseCapture();
    DestroyWindow(other);
}

// The zone of an 800 x 400 view: right of 200, below 40, less half a column and half a row.
TEST_F(TrackerLoopTest, AutoScrollStepsByALineTowardThePointerAndRepostsUntilTheLimit)
{
    const RECT zone = arrowpane::AutoScrollZone(*v_);
    EXPECT_EQ(zone.left, 200);
    EXPECT_EQ(zone.top, 40);
    EXPECT_EQ(zone.right, 790);
    EXPECT_EQ(zone.bottom, 390);
    HWND hwnd = v_->control_window();
    const MSG move{hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(795, 100), 0, {}};
    // Counts the waiting mouse moves and removes them, so each case starts with an empty queue.
    const auto reposted = [&] {
        MSG m{};
        int n = 0;
        while (PeekMessage(&m, hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE))
            ++n;
        return n;
    };
    // Drops moves left over from the setup, which would otherwise count towards the first case.
    reposted();
    struct Case {
        POINT pt;
        unsigned axes;
        LONG left, top;        // before
        LONG columns, rows;    // scrolled
    };
    // The limits go into both the view's layout and the sheet, since a scroll has to keep the two
    // in step.
    v_->layout().right_column = grid_->f.right_column = 90;
    v_->layout().bottom_row = grid_->f.bottom_row = 10;
    // A sideways step is up to four columns, cut short at the limit: from 80 it reaches 84, from
    // 88 only 90, and from 2 it goes back to 0. A vertical step is one row. The last two cases lie
    // outside on both axes but may scroll on one only.
    const Case cases[] = {
        {{795, 100}, arrowpane::kScrollBothWays, 80, 5, 4, 0},
        {{795, 100}, arrowpane::kScrollBothWays, 88, 5, 2, 0},    // up to the last left column
        {{795, 100}, arrowpane::kScrollBothWays, 90, 5, 0, 0},    // at it: nothing, nothing posted
        {{150, 100}, arrowpane::kScrollBothWays, 2, 5, -2, 0},    // over the item area: left, not below 0
        {{300, 30}, arrowpane::kScrollBothWays, 8, 1, 0, -1},     // above: one row
        {{300, 30}, arrowpane::kScrollBothWays, 8, 0, 0, 0},      // at row 0
        {{300, 395}, arrowpane::kScrollBothWays, 8, 9, 0, 1},
        {{795, 395}, arrowpane::kScrollBothWays, 8, 3, 4, 1},     // both at once
        {{795, 395}, arrowpane::kScrollSideways, 8, 3, 4, 0},
        {{150, 30}, arrowpane::kScrollUpDown, 8, 3, 0, -1},
    };
    for (const auto& c : cases) {
        v_->layout().left_column = grid_->f.left_column = c.left;
        v_->layout().top_row = grid_->f.top_row = c.top;
        const auto r = AutoScrollToward(*v_, c.pt, zone, c.axes, move);
        // Being outside depends on the pointer alone, so it holds even at a limit where nothing
        // scrolls.
        EXPECT_TRUE(r.outside);
        EXPECT_EQ(r.columns, c.columns) << c.pt.x << "," << c.pt.y << " from " << c.left;
        EXPECT_EQ(r.rows, c.rows) << c.pt.x << "," << c.pt.y << " from " << c.top;
        EXPECT_EQ(v_->layout().left_column, c.left + c.columns);
        EXPECT_EQ(v_->layout().top_row, c.top + c.rows);
        if (c.columns) { EXPECT_EQ(grid_->f.left_column, c.left + c.columns); }
        if (c.rows) { EXPECT_EQ(grid_->f.top_row, c.top + c.rows); }
        // The repeated move is what keeps the scroll going while the pointer rests. At a limit it
        // must stop, or the same move would keep coming back with nothing left to scroll.
        EXPECT_EQ(reposted(), r.scrolled() ? 1 : 0);
    }
    EXPECT_FALSE(AutoScrollToward(*v_, POINT{400, 200}, zone, arrowpane::kScrollBothWays, move).outside);
    EXPECT_EQ(reposted(), 0);
}

class SelectTrackerTest : public TrackerFixture {
protected:
    void band_on_press()
    {
        // Every press starts from an empty rectangle at its own point and a cleared cancel flag,
        // so a second click in the same test inherits nothing from the first.
        on_press = [this](POINT pt) {
            band.m_pView = v_;
            band.m_pSheet = v_->sheet();
            band.m_rect = RECT{pt.x, pt.y, pt.x, pt.y};
            v_->cancelled_drag = false;
            // Both pictures are taken inside the click, directly around the tracking call, so no
            // later repaint can hide remains of the band.
            at_press = network_picture();
            const bool moved = band.TrackSelection(v_->control_window(), pt) != FALSE;
            at_end = network_picture();
            return moved;
        };
    }
    arrowpane::CSelectTracker band;
    QImage at_press, at_end;  // the network pane before and after the loop, inside the click
};

TEST_F(SelectTrackerTest, TheBandSpansFromThePressToTheReleaseAndLeavesNothingDrawn)
{
    band_on_press();
    // The drag runs up and to the left, so the result also shows that the corners are put in
    // order: the press at 360,150 becomes the right and bottom.
    play("drag left 360,150 to 300,100 steps 3");
    EXPECT_TRUE(result);
    EXPECT_EQ(rect_text(band.m_rect), "300,100,360,150");
    EXPECT_FALSE(v_->cancelled_drag);
    EXPECT_EQ(difference(at_end, at_press), "");
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SelectTrackerTest, ACancelOrAStillClickKeepsTheRectangleAndACancelIsTold)
{
    band_on_press();
    play("press left 300,100\nmove 340,130\nkey escape\nrelease left 340,130");
    EXPECT_FALSE(result);
    EXPECT_TRUE(v_->cancelled_drag);
    EXPECT_EQ(rect_text(band.m_rect), "300,100,300,100");
    // A still click also returns false, so only `cancelled_drag` tells it from a cancel.
    play("click left 320,120");
    EXPECT_FALSE(result);
    EXPECT_FALSE(v_->cancelled_drag);
    EXPECT_EQ(rect_text(band.m_rect), "320,120,320,120");
}

TEST_F(SelectTrackerTest, DraggedAboveThePaneTheBandScrollsUpToRowZeroKeepingItsAnchor)
{
    v_->layout().top_row = grid_->f.top_row = 3;
    band_on_press();
    // At y 20 the pointer is above the pane's top of 40. Each step scrolls one row and repeats the
    // move, and the wait gives the steps from row 3 to row 0 time to run before the release.
    play("press left 300,100\nmove 320,120\nmove 320,20\nwait 50\nrelease left 320,20");
    EXPECT_TRUE(result);
    EXPECT_EQ(v_->layout().top_row, 0);
    EXPECT_EQ(grid_->f.top_row, 0);
    // The anchor stays on its sheet spot: three rows lower on the window.
    EXPECT_EQ(rect_text(band.m_rect), "300,20,320,160");
}

}  // namespace
}  // namespace arrowpane_test
