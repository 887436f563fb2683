// The left button of the network view: the undo step around each edit, the choice of edit by
// input mode, modifier keys and view mode, and the messages to the host after each pane's click.
#include <platform/gdi/api.h>
#include <platform/ui/window.h>

#include <mutex>
#include <penline/iveltadrawhelper.h>
#include <schedra/iprojact.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojnode.h>
#include <schedra/iqsheetdc.h>
#include <schedra/iqthunderline.h>
#include <thread>

#include "module_state.h"
#include "view_fixture.h"
#include "view_geometry.h"

namespace arrowpane_test {
namespace {

using arrowpane::ViewEdit;
using arrowpane::ViewEditRequest;

// Asks for IUnknown because COM guarantees one identity pointer per object, so pointers to
// different interfaces of it compare equal. The result carries no reference and is good only while
// someone else holds the object. The current-node test also counts on null coming back for null.
IUnknown* click_id(IUnknown* o)
{
    return ComPtr<IUnknown>(o).query<IUnknown>().get();
}

class ViewClicksTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // Only the view's own range of messages is kept; wParam is narrowed to int so that a row
        // of -1 reads back as -1.
        pane_->set_proc([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m >= arrowpane::PVN_NETWORK_CLICK && m <= arrowpane::PVN_SHOW_PROPERTIES) {
                posted.emplace_back(m, static_cast<int>(w));
                return 0;
            }
            return DefWindowProc(h, m, w, l);
        });
        // A network pane right of x 200 and below y 40, in columns and rows of 20.
        view_ = view_on_sheet(network_sheet(40, 20), std::vector<SHORT>(20, 1));
        layer_ = current_layer(doc_.get());
        ASSERT_TRUE(layer_);
        own_sheet();
        v_ = impl(view_.get());
        v_->UpdateLayout();
        // Stands in for the real edits: it records the choice and its request, and its result
        // decides whether the view keeps or cancels the edit.
        v_->edit_handler = [this](ViewEdit e, const ViewEditRequest& r) {
            edits.push_back(e);
            last = r;
            return answer;
        };
        others_ = listen(doc_.get());
        // Setting up the layer and layout may have logged steps; each test starts from an empty
        // list.
        steps.clear();
    }
    // The pinned nodes are released and the view detached first, while the windows, the documents
    // and COM are still there; the base class then takes those down.
    void TearDown() override
    {
        pinned_.clear();
        view_->Detach();
        ViewFixture::TearDown();
    }
    // The header height of 40 must match the figures given to the fake sheet in SetUp, since
    // comment frames come from the document's own sheet while the view lays out by the fake.
    void own_sheet() { match_document_sheet(doc_.get(), 40); }
    ComPtr<IProjNode> node_at(LONG x, LONG y)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ(layer_->AddNode(x, y, 0, made.put()), S_OK);
        auto node = made.query<IProjNode>();
        node->put__dispPoint(0, POINT{x, y});
        pinned_.emplace_back(node, POINT{x, y});
        steps.clear();  // the document's own step of making it
        return node;
    }
    ComPtr<IProjAct> act_between(IProjNode* a, IProjNode* b)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ(layer_->AddAct(a, b, made.put()), S_OK);
        steps.clear();
        return made.query<IProjAct>();
    }
    // Each paint places the nodes again by the document's own sheet, whose figures are not the
    // fake's that the view is given (and a click repaints): every click finds them back where
    // the test put them.
    void click(POINT pt, UINT keys = 0)
    {
        for (const auto& [node, at] : pinned_)
            node->put__dispPoint(0, at);
        // SendMessage returns only after the view has handled the press, and the pump then
        // delivers anything posted meanwhile, so a test can check the lists straight after a
        // click.
        SendMessage(v_->control_window(), WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(pt.x, pt.y));
        platform::ui::pump_messages();
    }
    // Passes through mode 0 so that each mode is entered from the same state. A failed ASSERT
    // leaves only this helper, not the calling test, though it still marks the test as failed.
    void mode(SHORT m)
    {
        view_->put_InputMode(0);
        if (m) { ASSERT_EQ(view_->put_InputMode(m), S_OK); }
    }
    // Leaves the selection, the last request, the answer and the beeps as they are; tests that
    // click twice build on the selection kept here.
    void reset()
    {
        edits.clear();
        steps.clear();
        posted.clear();
        others_->codes.clear();
    }

    ComPtr<IProjLayer> layer_;
    ComPtr<IProjView> view_;
    arrowpane::CProjView* v_ = nullptr;
    ComPtr<RecordingSink> others_;
    std::vector<std::pair<ComPtr<IProjNode>, POINT>> pinned_;  // the nodes made and where they show
    std::vector<ViewEdit> edits;
    ViewEditRequest last;
    bool answer = true;
    std::vector<std::pair<UINT, int>> posted;
};

TEST_F(ViewClicksTest, EachEditIsOneUndoStepAndACancelledOneIsRevoked)
{
    auto node = node_at(300, 90);
    click(POINT{300, 90});
    EXPECT_EQ(edits, std::vector<ViewEdit>{ViewEdit::NodeMove});
    // The guard goes up before the edit and down after it, and the commit closes the step. The
    // code -1 sent to the other views is DISPID_UNKNOWN, which names no single property.
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "-", "commit"}));
    EXPECT_EQ(others_->codes, std::vector<DISPID>{-1});
    EXPECT_EQ(posted, (std::vector<std::pair<UINT, int>>{{arrowpane::PVN_NETWORK_CLICK, 0}}));
    EXPECT_EQ(v_->selection(), std::vector<IUnknown*>{click_id(node.get())});

    reset();
    // A refused edit puts a revoke where the guard would have come down, but the commit still
    // follows.
    answer = false;
    click(POINT{300, 90});
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "revoke", "commit"}));
    EXPECT_EQ(others_->codes, std::vector<DISPID>{-1}) << "the views still follow";
}

TEST_F(ViewClicksTest, TheEditRunsUnderTheViewLock)
{
    node_at(300, 90);
    bool held_elsewhere = false;
    v_->edit_handler = [&](ViewEdit, const ViewEditRequest&) {
        // The lock is tried from a second thread because the thread that holds it can't test it: a
        // recursive mutex would let it in again, and trying a plain one is undefined. The join
        // comes before the return since the thread writes to a local by reference.
        std::thread other([&] {
            std::unique_lock lock(arrowpane::ViewLock(), std::try_to_lock);
            held_elsewhere = !lock.owns_lock();
        });
        other.join();
        return true;
    };
    click(POINT{300, 90});
    EXPECT_TRUE(held_elsewhere);
    std::unique_lock lock(arrowpane::ViewLock(), std::try_to_lock);
    EXPECT_TRUE(lock.owns_lock()) << "left before the host hears of the click";
}

TEST_F(ViewClicksTest, ModifierKeysChooseTheNodeDrag)
{
    auto node = node_at(300, 90);
    struct Case {
        UINT keys;
        ViewEdit edit;
    };
    // Control and Shift each pick their own drag, but together they cancel out and give the plain
    // move.
    const Case cases[] = {{0, ViewEdit::NodeMove},
                          {MK_CONTROL, ViewEdit::NodeInsert},
                          {MK_SHIFT, ViewEdit::NodeSplit},
                          {MK_CONTROL | MK_SHIFT, ViewEdit::NodeMove}};
    for (const Case& c : cases) {
        reset();
        click(POINT{300, 90}, c.keys);
        EXPECT_EQ(edits, std::vector<ViewEdit>{c.edit}) << c.keys;
        EXPECT_EQ(click_id(last.object), click_id(node.get()));
    }
    // Outside mode 0 the node is only selected, in an empty step that is revoked.
    mode(6);
    reset();
    click(POINT{300, 90});
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "revoke", "commit"}));
    EXPECT_EQ(v_->selection(), std::vector<IUnknown*>{click_id(node.get())});
}

TEST_F(ViewClicksTest, CtrlCopiesASelectedCommentAndOnlySelectsAnUnselectedOne)
{
    ComPtr<IUnknown> made;
    ASSERT_EQ(layer_->AddComment(4, 8, 3, made.put()), S_OK);
    RECT frame{};
    ASSERT_EQ(arrowpane::CommentFrame(made.query<IProjComment>().get(), &frame), S_OK);
    const RECT pane = v_->NetworkPaneRect();
    // The tests below click the middle and the left edge of this frame, so it has to lie inside
    // the network pane, with its left edge clear of the pane's border.
    ASSERT_TRUE(frame.left > pane.left + 2 && frame.top >= pane.top && frame.bottom < pane.bottom);
    const POINT body{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    reset();

    click(body, MK_CONTROL);
    EXPECT_TRUE(edits.empty());
    EXPECT_TRUE(steps.empty()) << "selecting alone is no undo step";
    EXPECT_EQ(v_->selection(), std::vector<IUnknown*>{click_id(made.get())});

    reset();
    // The same click again now finds the comment selected, so it copies. The other views get code
    // 1 here, not the -1 of a node move.
    click(body, MK_CONTROL);
    EXPECT_EQ(edits, std::vector<ViewEdit>{ViewEdit::CommentCopy});
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "-", "commit"}));
    EXPECT_EQ(others_->codes, std::vector<DISPID>{1});
    EXPECT_EQ(v_->selection(), std::vector<IUnknown*>{click_id(made.get())});

    reset();
    // The document's sheet lays itself out again on notices, so its figures are restored before
    // the next click; otherwise the frame measured above might no longer be where the comment is.
    own_sheet();
    click(body);
    EXPECT_EQ(edits, std::vector<ViewEdit>{ViewEdit::CommentMove});
    reset();
    own_sheet();
    click(POINT{frame.left, body.y}, MK_SHIFT);
    EXPECT_EQ(edits, std::vector<ViewEdit>{ViewEdit::CommentResize});
    EXPECT_TRUE(v_->selection().empty()) << "Shift toggled it off";
}

TEST_F(ViewClicksTest, OnlyModeTwoKeepsTheCurrentNode)
{
    auto node = node_at(300, 90);
    for (SHORT m : {SHORT(0), SHORT(2), SHORT(6)}) {
        mode(m);
        // Set again on each pass, because the click in mode 0 clears it before mode 2 is tried.
        layer_->put_CurrentNode(node.get());
        // Any edit the click starts is refused, so what is read back is the effect of the click
        // itself.
        answer = false;
        click(POINT{700, 300});
        ComPtr<IUnknown> current;
        layer_->get_CurrentNode(current.put());
        EXPECT_EQ(click_id(current.get()), m == 2 ? click_id(node.get()) : nullptr) << "mode " << m;
    }
}

TEST_F(ViewClicksTest, AnOutlineTakesTwoPicksInOneFullStep)
{
    auto a = node_at(300, 90);
    auto b = node_at(500, 130);
    // Columns narrower than a node: the nodes are picked by their shape.
    sheet_->f.column_width = 6;
    // The view has to lay out again to take up the narrower columns before the first pick.
    v_->UpdateLayout();
    mode(7);
    click(POINT{300, 90});
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(v_->selection(), std::vector<IUnknown*>{click_id(a.get())});
    EXPECT_EQ(v_->outline_nodes().size(), 1u);
    click(POINT{640, 300});
    EXPECT_TRUE(steps.empty()) << "a click beside the nodes does nothing";
    // The second pick completes the pair: one edit runs, both the picks and the selection are
    // dropped, and the step ends in FullCommit, logged as "full", instead of a plain commit.
    click(POINT{500, 130});
    EXPECT_EQ(edits, std::vector<ViewEdit>{ViewEdit::OutlineCreate});
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "-", "full"}));
    EXPECT_TRUE(v_->outline_nodes().empty());
    EXPECT_TRUE(v_->selection().empty());
    EXPECT_EQ(others_->codes, std::vector<DISPID>{-1});
}

TEST_F(ViewClicksTest, TheProgressLineMovesOnlyByItsHandles)
{
    auto a = node_at(300, 90);
    auto b = node_at(500, 90);
    auto act = act_between(a.get(), b.get());
    act->put_Ratio(50);
    auto line = layer_.query<IQThunderLine>();
    ASSERT_EQ(line->InsertAct(act.get()), S_OK);
    a->put__dispPoint(0, POINT{300, 90});
    b->put__dispPoint(0, POINT{500, 90});
    mode(4);
    LONG column = 0;
    line->get_ID(&column);
    // The pane starts at x 200 and columns are 20 wide, so a line in column 5 would stand at x
    // 300.
    const LONG top_x = 200 + column * 20;
    reset();
    // Down the line from the top handle, away from every handle and vertex.
    click(POINT{top_x, 40 + 60});
    // With a ratio of 50 the vertex lies halfway between the ends at 300 and 500, at x 400.
    click(POINT{400, 90});
    ASSERT_EQ(edits, std::vector<ViewEdit>{ViewEdit::ProgressTrack}) << "only the vertex";
    EXPECT_EQ(click_id(last.object), click_id(act.get()));
    LONG c1 = 0, c2 = 0;
    a->get_HorzID(&c1);
    b->get_HorzID(&c2);
    // The request carries the columns of the activity's two nodes as its lower and upper bounds.
    EXPECT_EQ(last.low, c1);
    EXPECT_EQ(last.high, c2);
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "-", "commit"}));
    EXPECT_TRUE(others_->codes.empty()) << "the tracker tells the views itself";
}

TEST_F(ViewClicksTest, ThePainterModeChangesTheTextBeforeTheLine)
{
    auto a = node_at(300, 90);
    auto b = node_at(500, 90);
    auto act = act_between(a.get(), b.get());
    act->put_Name(platform::Bstr(u"Excavation").get());
    layer_->put_TextStyle(1);
    act->put_LineStyle(0);
    // The view's style 2 differs from the activity's 0, so a change of the line shows that it was
    // painted.
    view_->put_LineStyle(2);
    mode(5);
    reset();
    // Somewhere above the line its name is hit.
    HDC dc = GetDC(v_->control_window());
    POINT on_text{};
    RECT r{};
    // Searches upwards from one pixel above the line at y 90 and stops at the first hit; a y still
    // 0 afterwards means the name was never found.
    for (LONG y = 89; y > 40 && !on_text.y; --y)
        if (v_->HitActText(dc, v_->NetworkPaneRect(), POINT{400, y}, &r, nullptr)) on_text = POINT{400, y};
    ReleaseDC(v_->control_window(), dc);
    ASSERT_NE(on_text.y, 0);
    click(on_text);
    SHORT style = -1;
    act->get_LineStyle(&style);
    EXPECT_EQ(style, 0) << "the text is tested first";
    EXPECT_EQ(steps, (std::vector<std::string>{"+", "-", "commit"}));
    click(POINT{400, 90});
    act->get_LineStyle(&style);
    EXPECT_EQ(style, 2);
    // Counted beforehand because reset() doesn't clear the beeps.
    const std::size_t beeps = ui_->beeps.size();
    click(POINT{700, 300});
    EXPECT_EQ(ui_->beeps.size(), beeps + 1) << "nothing to paint";
}

TEST_F(ViewClicksTest, ALayerThatRefusesEditingOnlyBeeps)
{
    node_at(300, 90);
    layer_->put_CanEdit(0);
    reset();
    click(POINT{300, 90});
    EXPECT_EQ(ui_->beeps.size(), 1u);
    EXPECT_TRUE(edits.empty() && steps.empty());
}

TEST_F(ViewClicksTest, TheViewModeLimitsWhatClicksDo)
{
    auto node = node_at(300, 90);
    // The item point is in the 200-wide item area at y 90, the middle of row 2; the header point
    // is above y 40.
    const POINT item{20, 40 + 2 * 20 + 10}, header{300, 25};
    // View mode 2 (kept by the document only while it holds outlines, so no notice comes
    // first): creation, items and header are off; the network still selects and drags.
    doc_->put_ViewMode(2);
    // Tells the view of the new mode directly, without waiting for a notice from the document.
    v_->OnChanged(0);
    for (SHORT m : {SHORT(1), SHORT(2), SHORT(8)})
        EXPECT_EQ(view_->put_InputMode(m), S_FALSE) << "creation modes are refused";
    click(item);
    click(header);
    EXPECT_TRUE(edits.empty());
    EXPECT_TRUE(posted.empty());
    click(POINT{300, 90});
    EXPECT_EQ(edits, std::vector<ViewEdit>{ViewEdit::NodeMove});

    // View mode 1: nothing at all.
    doc_->put_ViewMode(1);
    v_->OnChanged(0);
    reset();
    // One point for each area: network, items, header and the corner where the last two meet.
    for (POINT pt : {POINT{300, 90}, item, header, POINT{10, 10}})
        click(pt);
    EXPECT_TRUE(edits.empty() && steps.empty() && posted.empty());
}

TEST_F(ViewClicksTest, TheHostHearsWhichRowOrHeaderLineWasClicked)
{
    HWND hwnd = v_->control_window();
    // Moves the cursor along with the message, so code that asks for the cursor position sees the
    // same place. SetCursorPos wants screen coordinates, hence the conversion.
    const auto press = [&](POINT pt) {
        POINT screen = pt;
        ClientToScreen(hwnd, &screen);
        SetCursorPos(screen.x, screen.y);
        click(pt);
    };
    press(POINT{20, 40 + 2 * 20 + 10});
    press(POINT{300, 25});
    press(POINT{300, 5});
    answer = false;  // not on the expand button
    press(POINT{10, 10});
    // Row 2 comes from (90 - 40) / 20. The corner belongs to no row and is reported as an item
    // click with -1, even though its edit was refused.
    EXPECT_EQ(posted, (std::vector<std::pair<UINT, int>>{{arrowpane::PVN_ITEM_CLICK, 2},
                                                         {arrowpane::PVN_HEADER_CLICK, 1},
                                                         {arrowpane::PVN_HEADER_CLICK, 0},
                                                         {arrowpane::PVN_ITEM_CLICK, -1}}));
    EXPECT_EQ(edits, (std::vector<ViewEdit>{ViewEdit::ItemClick, ViewEdit::HeaderClick, ViewEdit::HeaderClick,
                                            ViewEdit::ExpandItems}));
}

}  // namespace
}  // namespace arrowpane_test
