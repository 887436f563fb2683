// The rectangle tracker: where its handles sit and what a point hits, what it draws, and the
// drag loop driven by scripted mouse input (moves, resizes held at the minimum size, cancels,
// the point hook and the XOR feedback that leaves nothing behind).
#include <common/rect_tracker.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/ui/input_player.h>
#include <platform/ui/screenshot.h>
#include <platform/ui/window.h>

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using common::CAtlRectTracker;

std::string rect_text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

struct HandleCase {
    RECT rect;
    UINT style;
    UINT mask;
    int size;
};

TEST(RectTrackerHandles, SideHandlesNeedRoomAndInsideHandlesShrinkWithTheRectangle)
{
    const UINT in = CAtlRectTracker::resizeInside, out = CAtlRectTracker::resizeOutside;
    const HandleCase cases[] = {
        {{0, 0, 40, 40}, in, 0xFF, 4},
        {{0, 0, 17, 17}, in, 0xFF, 4},    // 3 x 4 + 5: just room for the side handles
        {{0, 0, 16, 40}, in, 0xAF, 4},    // too narrow for top and bottom handles
        {{0, 0, 40, 16}, in, 0x5F, 4},    // too low for left and right handles
        {{0, 0, 16, 16}, in, 0x0F, 4},    // corners only
        {{40, 40, 24, 0}, in, 0xAF, 4},   // inverted: the absolute sizes count
        {{0, 0, 6, 10}, in, 0x0F, 3},     // inside handles: at most half the smaller side
        {{0, 0, 6, 10}, out, 0x0F, 4},    // outside handles keep their size
        {{0, 0, 1, 30}, out | in, 0xAF, 4},
    };
    for (const auto& c : cases) {
        CAtlRectTracker t(c.rect, c.style);
        EXPECT_EQ(t.GetHandleMask(), c.mask) << rect_text(c.rect);
        EXPECT_EQ(t.GetHandleSize(), c.size) << rect_text(c.rect);
    }
}

TEST(RectTrackerHandles, HitCodesFollowTheHandlesTheFrameAndTheMoveArea)
{
    CAtlRectTracker t(RECT{100, 100, 200, 160}, CAtlRectTracker::resizeInside | CAtlRectTracker::solidLine);
    RECT truth{};
    t.GetTrueRect(&truth);
    EXPECT_EQ(rect_text(truth), "99,99,201,161");
    const struct {
        POINT pt;
        int hit;
    } cases[] = {
        {{100, 100}, 0}, {{199, 100}, 1}, {{199, 159}, 2}, {{101, 158}, 3}, {{150, 101}, 4},
        {{198, 130}, 5}, {{149, 157}, 6}, {{102, 129}, 7}, {{150, 130}, 8}, {{99, 99}, 8},  // on the frame
        {{98, 130}, -1}, {{201, 130}, -1}, {{150, 161}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.HitTestHandles(c.pt), c.hit) << c.pt.x << "," << c.pt.y;

    // Without handles the whole rectangle moves; a hatched border counts as the move area too.
    CAtlRectTracker plain(RECT{100, 100, 200, 160}, CAtlRectTracker::hatchedBorder);
    t.GetTrueRect(&truth);
    EXPECT_EQ(plain.HitTestHandles(POINT{100, 100}), 8);
    EXPECT_EQ(plain.HitTestHandles(POINT{97, 97}), 8);
    EXPECT_EQ(plain.HitTestHandles(POINT{95, 95}), -1);
}

TEST(RectTrackerHandles, AHandleOfAnInvertedRectangleMovesTheEdgeItShowsOn)
{
    CAtlRectTracker t(RECT{200, 160, 100, 100}, CAtlRectTracker::resizeInside);
    EXPECT_EQ(t.HitTestHandles(POINT{100, 100}), 0);
    LONG *px = nullptr, *py = nullptr;
    LONG x = 0, y = 0;
    t.GetModifyPointers(0, &px, &py, &x, &y);
    EXPECT_EQ(px, &t.m_rect.right);
    EXPECT_EQ(py, &t.m_rect.bottom);
    EXPECT_EQ(x, 100);
    // A side handle keeps the other axis, which reports the centre.
    CAtlRectTracker upright(RECT{100, 100, 200, 160}, CAtlRectTracker::resizeInside);
    upright.GetModifyPointers(5, &px, &py, &x, &y);
    EXPECT_EQ(px, &upright.m_rect.right);
    EXPECT_EQ(py, nullptr);
    EXPECT_EQ(y, 130);
    upright.GetModifyPointers(8, &px, &py, &x, &y);
    EXPECT_EQ(px, &upright.m_rect.left);
    EXPECT_EQ(py, &upright.m_rect.top);
}

int count_of(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(RectTrackerDrawing, TheStyleChoosesFrameHatchingAndHandles)
{
    HDC dc = platform::CreateRecordingDC(300, 300);
    CAtlRectTracker t(RECT{50, 50, 150, 120}, CAtlRectTracker::dottedLine | CAtlRectTracker::hatchedBorder |
                                                  CAtlRectTracker::resizeOutside);
    t.Draw(dc);
    const std::string calls = platform::GetRecordedCalls(dc);
    EXPECT_EQ(count_of(calls, "Rectangle(49, 49, 151, 121)"), 1) << calls;
    EXPECT_EQ(count_of(calls, "PatBlt("), 4) << calls;
    EXPECT_EQ(count_of(calls, "FillRect("), 8) << calls;
    // The hatched band above the rectangle runs from the true rectangle's top down to it.
    EXPECT_NE(calls.find("PatBlt(46, 46, 108, 4,"), std::string::npos) << calls;

    platform::ClearRecordedCalls(dc);
    CAtlRectTracker small(RECT{50, 50, 60, 60}, CAtlRectTracker::solidLine | CAtlRectTracker::resizeInside);
    small.Draw(dc);
    const std::string few = platform::GetRecordedCalls(dc);
    EXPECT_EQ(count_of(few, "FillRect("), 4) << few;
    EXPECT_EQ(count_of(few, "PatBlt("), 0) << few;
    DeleteDC(dc);
}

// A window whose left press runs the tracker under test.
class RectTrackerDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_ = platform::ui::create_window(nullptr, RECT{0, 0, 400, 300}, WS_POPUP | WS_VISIBLE,
                                              [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                                                  if (m == WM_LBUTTONDOWN && on_press) {
                                                      result = on_press(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
                                                      return 0;
                                                  }
                                                  return DefWindowProc(h, m, w, l);
                                              });
        QApplication::setActiveWindow(window_->widget());
        SetFocus(window_);
        platform::ui::pump_messages();
    }
    void TearDown() override
    {
        DestroyWindow(window_);
        platform::ui::pump_messages();
    }
    void play(const std::string& script)
    {
        platform::ui::InputPlayer player(window_);
        ASSERT_TRUE(player.play(script, 5000)) << player.error();
        platform::ui::pump_messages();
    }
    void track_with(CAtlRectTracker& t)
    {
        on_press = [this, &t](POINT pt) { return t.Track(window_, pt) != FALSE; };
    }
    QRgb pixel(POINT p) const { return platform::ui::screenshot(window_).pixel(p.x, p.y) & 0xFFFFFFu; }

    HWND window_ = nullptr;
    std::function<bool(POINT)> on_press;
    bool result = false;
};

TEST_F(RectTrackerDrag, TheMoveAreaCarriesTheRectangleWithTheGrabbedSpotUnderThePointer)
{
    CAtlRectTracker t(RECT{100, 100, 200, 160}, CAtlRectTracker::resizeInside);
    track_with(t);
    play("drag left 130,120 to 160,150 steps 3");
    EXPECT_TRUE(result);
    EXPECT_EQ(rect_text(t.m_rect), "130,130,230,190");
}

TEST_F(RectTrackerDrag, AResizeStopsAtTheMinimumSizeAndACancelPutsTheRectangleBack)
{
    CAtlRectTracker t(RECT{100, 100, 200, 160}, CAtlRectTracker::resizeInside);
    track_with(t);
    // The bottom-right corner dragged past the top-left one stops the minimum size from it.
    play("drag left 199,159 to 60,60");
    EXPECT_TRUE(result);
    EXPECT_EQ(rect_text(t.m_rect), "100,100,108,108");

    t.m_rect = RECT{100, 100, 200, 160};
    play("press left 150,130\nmove 170,140\nmove 180,150\nkey escape\nrelease left 180,150");
    EXPECT_FALSE(result);
    EXPECT_EQ(rect_text(t.m_rect), "100,100,200,160");
    play("press left 150,130\nmove 170,140\nclick right 170,140\nrelease left 170,140");
    EXPECT_FALSE(result);
    EXPECT_EQ(rect_text(t.m_rect), "100,100,200,160");
    // A press without movement changes nothing; a press beside the rectangle does not track.
    play("click left 150,130");
    EXPECT_FALSE(result);
    play("click left 20,20");
    EXPECT_FALSE(result);
    EXPECT_EQ(rect_text(t.m_rect), "100,100,200,160");
}

TEST_F(RectTrackerDrag, ACaptureHeldElsewhereRefusesTheDrag)
{
    CAtlRectTracker t(RECT{100, 100, 200, 160}, CAtlRectTracker::resizeInside);
    HWND other = platform::ui::create_window(nullptr, RECT{0, 0, 10, 10}, WS_POPUP, {});
    SetCapture(other);
    EXPECT_FALSE(t.TrackHandle(8, window_, POINT{150, 130}));
    EXPECT_EQ(GetCapture(), other);
    ReleaseCapture();
    DestroyWindow(other);
}

// Snaps the moved corner to a grid of 10 and samples what the last frame left on the window.
class GridTracker : public CAtlRectTracker {
public:
    using CAtlRectTracker::CAtlRectTracker;
    std::function<void()> while_shown;
    int changes = 0;

protected:
    void AdjustPoint(POINT& p) override
    {
        p.x = (p.x + 5) / 10 * 10;
        p.y = (p.y + 5) / 10 * 10;
        if (m_sizeLast.cx > 0 && while_shown) while_shown();
    }
    void OnChangedRect(const RECT&) override { ++changes; }
};

TEST_F(RectTrackerDrag, ThePointHookSnapsAndTheFeedbackIsGoneAfterTheDrag)
{
    GridTracker t(RECT{100, 100, 200, 160}, CAtlRectTracker::resizeInside);
    const POINT corner{100, 100};
    const QRgb before_a = pixel(corner), before_b = pixel(POINT{101, 100});
    bool shown = false;
    t.while_shown = [&] {
        // The frame of the last move is on the window: one of two neighbours is inverted.
        const POINT at{t.m_rectLast.left, t.m_rectLast.top};
        const QRgb a = pixel(at), b = pixel(POINT{at.x + 1, at.y});
        shown = shown || a != before_a || b != before_b;
    };
    track_with(t);
    play("drag left 150,130 to 173,147 steps 3");
    EXPECT_TRUE(result);
    // The top-left corner follows the pointer's offset and lands on the grid.
    EXPECT_EQ(rect_text(t.m_rect), "120,120,220,180");
    EXPECT_GT(t.changes, 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(pixel(POINT{120, 120}), before_a) << "the final frame is erased";
    EXPECT_EQ(pixel(corner), before_a);
    EXPECT_EQ(pixel(POINT{101, 100}), before_b);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
