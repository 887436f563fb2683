// The rectangle trackers of the item area and the header (rows snapped onto item rows, header
// lines kept inside the header, the item-area width in whole character units) and the
// middle-button pan of each pane.
#include <schedra/iqsheetdc.h>

#include "tracker_fixture.h"

namespace arrowpane_test {
namespace {

// The adjustment hooks, callable from the tests.
template <typename T> struct ExposedRows : T {
    using T::T;
    using T::AdjustRect;
};

class RowTrackerTest : public TrackerFixture {
protected:
    void SetUp() override
    {
        TrackerFixture::SetUp();
        for (int i = 0; i < 20; ++i)
            grid_->items.push_back(ComPtr<IUnknown>(static_cast<IPropertyNotifySink*>(RecordingSink::make().get())));
    }
};

// Item rows of 20 pixels below a header of 40: row 3 spans 100..120, its band 104..116.
TEST_F(RowTrackerTest, AMovedRowSnapsToTheNearerItemRowAndGoesBackBelowTheLast)
{
    struct Case {
        LONG top;         // proposed band top
        LONG accepted;    // the band top taken (-1: back to the last accepted band)
        int drop;         // the drop item's index, -1 for none
    };
    const Case cases[] = {
        {129, 124, 4},   // 9 below row 4's top, 11 above row 5's
        {131, 144, 5},
        {36, 44, 0},     // into the header: the first row
        {470, -1, -1},   // below the last row
    };
    for (const auto& c : cases) {
        ExposedRows<arrowpane::CMatTracker> t(RECT{4, 104, 500, 116}, 0);
        t.m_pView = v_;
        t.m_bResize = 0;
        t.m_bHorz = 0;
        RECT r{30, c.top, 526, c.top + 12};
        t.AdjustRect(8, r);
        const LONG top = c.accepted < 0 ? 104 : c.accepted;
        EXPECT_EQ(rect_text(r), rect_text(RECT{4, top, 500, top + 12})) << c.top;
        EXPECT_EQ(t.m_pDropItem.get(), c.drop < 0 ? nullptr : grid_->items[c.drop].get()) << c.top;
    }
}

TEST_F(RowTrackerTest, ResizedRowsSnapTheirBottomAndKeepTheMinimumWhileColumnsStayPut)
{
    ExposedRows<arrowpane::CMatTracker> rows(RECT{4, 104, 500, 116}, 0);
    rows.m_pView = v_;
    rows.m_bHorz = 0;
    RECT r{4, 104, 500, 127};
    rows.AdjustRect(6, r);
    EXPECT_EQ(r.bottom, 120);
    r.bottom = 106;
    rows.AdjustRect(6, r);
    EXPECT_EQ(r.bottom, 104 + rows.m_sizeMin.cy);
    EXPECT_EQ(rect_text(rows.m_rectAccepted), rect_text(r));

    ExposedRows<arrowpane::CMatTracker> columns(RECT{200, 44, 240, 380}, 0);
    columns.m_pView = v_;
    RECT c{200, 44, 263, 380};
    columns.AdjustRect(5, c);
    EXPECT_EQ(rect_text(c), "200,44,240,380");

    // The press picks the edge within 3 pixels of it, else the move area (columns) or the
    // bottom (rows).
    EXPECT_EQ(columns.HitTestHandles(POINT{198, 100}), 7);
    EXPECT_EQ(columns.HitTestHandles(POINT{243, 100}), 5);
    EXPECT_EQ(columns.HitTestHandles(POINT{220, 100}), 8);
    EXPECT_EQ(rows.HitTestHandles(POINT{100, 117}), 6);
    EXPECT_EQ(rows.HitTestHandles(POINT{100, 102}), 4);
    EXPECT_EQ(rows.HitTestHandles(POINT{100, 110}), 6);
}

TEST_F(RowTrackerTest, AHeaderLineLandsOnALineOfTheHeaderOrGoesBack)
{
    const struct {
        LONG top;
        LONG placed;  // -1: back
        SHORT target;
    } cases[] = {{15, 0, 0}, {35, 20, 1}, {45, -1, -1}};
    for (const auto& c : cases) {
        ExposedRows<arrowpane::CMatTracker> t(RECT{200, 0, 700, 20}, 0);
        t.m_pView = v_;
        t.m_bResize = 0;
        t.m_bHorz = 0;
        t.m_bCalRow = 1;
        RECT r{230, c.top, 730, c.top + 20};
        t.AdjustRect(8, r);
        const LONG top = c.placed < 0 ? 0 : c.placed;
        EXPECT_EQ(rect_text(r), rect_text(RECT{200, top, 700, top + 20})) << c.top;
        EXPECT_EQ(t.m_nCalTarget, c.target) << c.top;
    }
}

TEST_F(RowTrackerTest, TheItemAreaWidthAlwaysDragsItsRightEdgeInWholeUnits)
{
    // 200 pixels for 30 + 5 character units: 5 pixels a unit.
    ASSERT_EQ(v_->layout().item_unit, 5);
    arrowpane::CMatTrackerEx t(RECT{0, 44, 150, 380}, 0);
    t.m_pView = v_;
    t.m_sizeMin = SIZE{20, 20};
    EXPECT_EQ(t.HitTestHandles(POINT{75, 200}), 5);
    EXPECT_EQ(t.HitTestHandles(POINT{0, 44}), 5);
    on_press = [&](POINT pt) { return t.Track(v_->control_window(), pt) != FALSE; };
    play("drag left 75,200 to 148,200 steps 3");  // the right edge by 73: 223, nearest 225
    EXPECT_TRUE(result);
    EXPECT_EQ(rect_text(t.m_rect), "0,44,225,380");
    play("drag left 75,200 to -160,200 steps 3");
    EXPECT_EQ(t.m_rect.right, 20) << "at least the minimum width";
}

TEST_F(RowTrackerTest, ADraggedRowBandDropsOnTheNearerRowOrNowhereBelowTheLast)
{
    const struct {
        const char* script;
        bool moved;
        const char* band;
        int drop;
    } cases[] = {
        {"drag left 100,110 to 100,139 steps 3", true, "4,144,500,156", 5},
        {"drag left 100,110 to 100,480 steps 1", false, "4,104,500,116", -1},
    };
    for (const auto& c : cases) {
        arrowpane::CMatTracker t(RECT{4, 104, 500, 116}, 0);
        t.m_pView = v_;
        t.m_bResize = 0;
        t.m_bHorz = 0;
        on_press = [&](POINT pt) { return t.Track(v_->control_window(), pt) != FALSE; };
        play(c.script);
        EXPECT_EQ(result, c.moved) << c.script;
        EXPECT_EQ(rect_text(t.m_rect), c.band) << c.script;
        EXPECT_EQ(t.m_pDropItem.get(), c.drop < 0 ? nullptr : grid_->items[c.drop].get()) << c.script;
    }
}

class MiddlePanTrackerTest : public TrackerFixture {};

TEST_F(MiddlePanTrackerTest, TheHeaderPansAcrossTheItemAreaUpAndDownAndTheNetworkBothWays)
{
    const struct {
        const char* where;
        POINT from, to;
        LONG left, top;
        bool told;  // the other views follow the time axis
    } cases[] = {
        {"network", {400, 200}, {360, 160}, 12, 7, true},
        {"header", {400, 20}, {360, 5}, 12, 5, true},
        {"item area", {100, 200}, {60, 160}, 10, 7, false},
    };
    auto others = listen(doc_.get());
    for (const auto& c : cases) {
        v_->layout().left_column = grid_->f.left_column = 10;
        v_->layout().top_row = grid_->f.top_row = 5;
        others->codes.clear();
        const auto at = [](POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
        play("press middle " + at(c.from) + "\nmove " + at(c.to) + "\nrelease middle " + at(c.to));
        EXPECT_EQ(v_->layout().left_column, c.left) << c.where;
        EXPECT_EQ(grid_->f.left_column, c.left) << c.where;
        EXPECT_EQ(v_->layout().top_row, c.top) << c.where;
        EXPECT_EQ(std::count(others->codes.begin(), others->codes.end(), -3) > 0, c.told) << c.where;
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

}  // namespace
}  // namespace arrowpane_test
