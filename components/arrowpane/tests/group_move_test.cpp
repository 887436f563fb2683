// Moving the selection as a group and placing pasted objects: where the objects land, which
// objects join the selection, the undo steps, and what a group that cannot fit does.
#include <platform/ui/input_player.h>
#include <platform/ui/window.h>

#include <QTimer>

#include <chronoruler/iqtimescale.h>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprojact.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>

#include "group_move.h"
#include "view_fixture.h"

namespace arrowpane_test {
namespace {

class GroupMoveTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // A network right of x 200 and below y 40 in columns and rows of 20; twenty item rows.
        view_ = view_on_sheet(network_sheet(40, 20), std::vector<SHORT>(20, 1));
        layer_ = current_layer(doc_.get());
        ASSERT_TRUE(layer_);
        match_document_sheet(doc_.get(), 40);
        auto scale = doc_.query<IQTimeScale>();
        ASSERT_TRUE(scale && SUCCEEDED(scale->CreateFromDays(46113.0, 100, nullptr, nullptr, 0, 1)));
        auto items = doc_.query<IRostelDocument>();
        ComPtr<IUnknown> root;
        items->get_Root(root.put());
        if (!root) items->Init(0), items->get_Root(root.put());
        for (int i = 0; i < 20; ++i) {
            ComPtr<IRostel> item;
            ASSERT_EQ(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void()), S_OK);
            root.query<IRostel>()->Add(item.get());
        }
        v_ = impl(view_.get());
        a_ = node_at(3, 2);
        b_ = node_at(7, 2);
        ComPtr<IUnknown> made;
        ASSERT_EQ(layer_->AddAct(a_.get(), b_.get(), made.put()), S_OK);
        act_ = made.query<IProjAct>();
        steps.clear();
    }
    void TearDown() override
    {
        view_->Detach();
        ViewFixture::TearDown();
    }
    ComPtr<IProjNode> node_at(LONG column, SHORT row)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ(layer_->AddNode(200 + column * 20, 40 + row * 20, 0, made.put()), S_OK);
        auto node = made.query<IProjNode>();
        node->put_HorzID(column);
        node->put_HeadingPosition(row);
        node->put_VertID(0);
        return node;
    }
    static LONG column_of(IProjNode* node)
    {
        LONG c = -1;
        node->get_HorzID(&c);
        return c;
    }
    // Runs the edit while the script plays against its loop.
    bool during(const std::string& script, const std::function<bool()>& edit)
    {
        match_document_sheet(doc_.get(), 40);
        QTimer::singleShot(0, [&] {
            platform::ui::InputPlayer player(v_->control_window());
            EXPECT_TRUE(player.play(script, 5000)) << player.error();
        });
        const bool result = edit();
        platform::ui::pump_messages();
        return result;
    }
    std::string step_log()
    {
        std::string log;
        for (const auto& s : steps)
            log += s + " ";
        steps.clear();
        return log;
    }
    SHORT node_count()
    {
        ComPtr<IUnknown> nodes;
        layer_->get_Nodes(nodes.put());
        SHORT n = 0;
        nodes.query<IProjNodes>()->get_Count(&n);
        return n;
    }

    ComPtr<IProjView> view_;
    arrowpane::CProjView* v_ = nullptr;
    ComPtr<IProjLayer> layer_;
    ComPtr<IProjNode> a_, b_;
    ComPtr<IProjAct> act_;
};

TEST_F(GroupMoveTest, AnActivityMovesWithItsNodesAndTheLastPlacementStays)
{
    struct Case {
        const char* what;
        std::string script;
        LONG a_column;  // the pivot node's column afterwards (the group keeps its shape)
        bool moved;
    };
    // The press on the pivot's place at x 260 (column 3); a press at x 300 is two columns on.
    const Case cases[] = {
        {"one placement", "click left 300,85\nkey escape", 5, true},
        {"two placements, the second kept", "click left 300,85\nclick left 340,85\nkey escape", 7, true},
        {"no placement", "move 320,85\nkey escape", 3, false},
        // Placed where it was picked up: still a placement, kept as a step undo takes back.
        {"a placement on the pressed point", "click left 260,85\nkey escape", 3, true},
        {"away and back", "click left 300,85\nclick left 260,85\nkey escape", 3, true},
    };
    for (const Case& c : cases) {
        // The document lays its own sheet out again on every notice: it gets the view's figures back.
        match_document_sheet(doc_.get(), 40);
        a_->put_HorzID(3), b_->put_HorzID(7);
        v_->ClearSelectionState();
        v_->SelectOne(0, act_.get());
        const bool moved = during(c.script, [&] { return arrowpane::MoveSelection(*v_, POINT{260, 85}); });
        EXPECT_EQ(moved, c.moved) << c.what;
        EXPECT_EQ(column_of(a_.get()), c.a_column) << c.what;
        EXPECT_EQ(column_of(b_.get()), c.a_column + 4) << c.what;
        // The activity's nodes joined the selection.
        EXPECT_EQ(v_->selection().size(), 3u) << c.what;
        // All placements are one step; none is revoked.
        const std::string log = step_log();
        EXPECT_EQ(log.find("revoke") == std::string::npos, c.moved) << c.what << ": " << log;
        EXPECT_NE(log.find("commit"), std::string::npos) << c.what;
        EXPECT_EQ(node_count(), 2) << c.what;  // moved, not copied
    }
}

TEST_F(GroupMoveTest, AMoveOutsideThePaneScrollsTheView)
{
    v_->SelectOne(0, act_.get());
    const LONG left = v_->layout().left_column;
    during("move 795,85\nkey escape", [&] { return arrowpane::MoveSelection(*v_, POINT{260, 85}); });
    EXPECT_GT(v_->layout().left_column, left);
    EXPECT_EQ(column_of(a_.get()), 3);  // nothing placed
}

TEST_F(GroupMoveTest, AGroupTallerThanTheItemRowsIsRefused)
{
    // Three rows apart, with the view's sheet down to two item rows.
    a_->put_HeadingPosition(0);
    b_->put_HeadingPosition(2);
    sheet_->heights = {1, 1};
    v_->SelectOne(0, act_.get());
    // Should the move start after all, Escape ends it.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    HWND hwnd = v_->control_window();
    QObject::connect(&watchdog, &QTimer::timeout, [hwnd] { PostMessage(hwnd, WM_KEYDOWN, VK_ESCAPE, 0); });
    watchdog.start(2000);
    EXPECT_FALSE(arrowpane::MoveSelection(*v_, POINT{260, 85}));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"工程表の範囲を超えています");
    EXPECT_TRUE(ui_->boxes[0].type & MB_ICONERROR);
    EXPECT_EQ(column_of(a_.get()), 3);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(GroupMoveTest, APastePlacementMergesOneCopyPerPressInItsOwnStep)
{
    // The copies reach 77 columns right: placed from column 23 on, they would pass the last day.
    b_->put_HorzID(80);
    v_->SelectOne(0, act_.get());
    ASSERT_TRUE(v_->BuildSelectionLayer(false));
    ComPtr<IProjLayer> pasted = v_->selection_edits().selection_layer;
    pasted->SetPivotNode();
    steps.clear();
    ui_->beeps.clear();
    // Column 5 takes a copy on rows 4 and 7; column 25 is refused; a press right of the view, off
    // the sheet, merges nothing.
    during("click left 300,125\nclick left 300,185\nclick left 705,185\ngrabbed click left 2000,185\nkey escape", [&] {
        arrowpane::ViewEditRequest request{POINT{300, 125}};
        request.object = pasted.get();
        return v_->RunEdit(arrowpane::ViewEdit::PastePlace, request);
    });
    EXPECT_EQ(node_count(), 6);
    const std::string log = step_log();
    std::size_t commits = 0;
    for (std::size_t at = log.find("commit"); at != std::string::npos; at = log.find("commit", at + 1))
        ++commits;
    EXPECT_GE(commits, 2u) << log;
    // The press on the sheet where the copies do not fit is refused with a beep; the one off the
    // sheet is not the placement's at all.
    EXPECT_EQ(ui_->beeps.size(), 1u);
    v_->DiscardSelectionLayer();
}

TEST_F(GroupMoveTest, AGroupBelowTheLastItemRowIsShownMovedUp)
{
    // Rows 1 and 3 of three item rows: shown one row up, its bottom on the last row.
    a_->put_HeadingPosition(1);
    b_->put_HeadingPosition(3);
    sheet_->heights = {1, 1, 1};
    v_->SelectOne(0, act_.get());
    ASSERT_TRUE(v_->BuildSelectionLayer(false));
    v_->selection_edits().selection_layer->SetPivotNode();
    arrowpane::CProjTracker tracker(*v_, layer_.get(), v_->selection_edits().selection_layer.get(),
                                    ComPtr<IQSheetDC>(v_->sheet()));
    ASSERT_TRUE(tracker.PrepareExtent());
    // The outline at the pivot's place starts on row 0 (y 40 + the first unit) and ends on row 2.
    LONG px = 0, py = 0;
    sheet_->SHtoLP(3, 0, 0, 0, &px, &py, 0);
    EXPECT_EQ(py + tracker.m_offset.cy, 60);
    EXPECT_EQ(py + tracker.m_offset.cy + tracker.m_size.cy, 100);
    v_->DiscardSelectionLayer();
}

TEST_F(GroupMoveTest, TheOutlineOfASmallGroupIsGrownByTheNodeRadius)
{
    a_->put_HorzID(3), b_->put_HorzID(3);  // no width at all
    v_->SelectOne(0, act_.get());
    ASSERT_TRUE(v_->BuildSelectionLayer(false));
    arrowpane::CProjTracker tracker(*v_, layer_.get(), v_->selection_edits().selection_layer.get(),
                                    ComPtr<IQSheetDC>(v_->sheet()));
    ASSERT_TRUE(tracker.PrepareExtent());
    ASSERT_EQ(tracker.m_size.cx, 0);
    tracker.m_offset = SIZE{0, 0};
    tracker.m_size = SIZE{0, 40};
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 200);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, 200, 200, WHITENESS);
    tracker.DrawFeedback(dc, POINT{100, 100});
    // The outline's sides stand the radius + 1 left and right of the zero-wide group.
    const LONG grow = v_->layout().node_radius + 1;
    EXPECT_NE(GetPixel(dc, 100 - grow, 120), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 100, 120), RGB(255, 255, 255));
    // Drawn again, it is gone.
    tracker.DrawFeedback(dc, POINT{100, 100});
    EXPECT_EQ(GetPixel(dc, 100 - grow, 120), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    v_->DiscardSelectionLayer();
}

}  // namespace
}  // namespace arrowpane_test
