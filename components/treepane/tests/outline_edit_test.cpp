// Scrolling and editing the outline view over a real project and its real undo engine: the
// scroll messages, the mouse zones, renaming in place, deleting from the context menu and the
// item-area frame, each change one undo step.
#include <platform/ui/input_player.h>
#include <platform/ui/window.h>

#include <QTimer>

#include <common/edit_tracker.h>
#include <penline/ids.h>
#include <presetta/ids.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/ids.h>
#include <stockpage/stockpage.h>

#include "outline_fixture.h"

namespace treepane_test {
namespace {

// Drives the control through real window messages and checks the outcome in the project, its undo
// history and the recorded beeps and menus. SetUp hosts a view on a three-outline project and
// keeps the control, its window and the engine. A test that checks undo calls mark() for a clean
// history and a JSON text, performs one action, then undoes it and compares the JSON. Coordinates
// are built from the live layout: H is where the cells start, W is where the bars start, and each
// outline takes two rows of height r.
class OutlineEditTest : public OutlineFixture {
protected:
    void SetUp() override
    {
        OutlineFixture::SetUp();
        view_ = host();
        ASSERT_TRUE(view_);
        // The attach must come before any test reads the layout, which is worked out from the
        // project.
        ASSERT_EQ(view_->Attach(project(3)), S_OK);
        v_ = impl(view_.get());
        w_ = window_of(view_.get());
        engine_ = doc_.query<IQCmdProc>();
        ASSERT_TRUE(engine_);
    }
    void TearDown() override
    {
        // The engine belongs to the project, so this reference is dropped before the fixture takes
        // the rest down.
        engine_ = nullptr;
        OutlineFixture::TearDown();
    }
    const treepane::OutlineLayout& l() { return v_->layout(); }
    LRESULT send(UINT msg, WPARAM wp, LPARAM lp = 0) { return SendMessage(w_, msg, wp, lp); }
    static LPARAM at(LONG x, LONG y) { return MAKELPARAM(x, y); }
    // The project's JSON, with the history starting from it (the first paint fills in dates the
    // project works out lazily, so the history of the fixture's making is dropped).
    std::string mark()
    {
        // Pending messages, a first paint among them, run before the history is cleared; otherwise
        // their changes would land in the step under test.
        platform::ui::pump_messages();
        engine_->ClearCommands();
        engine_->FullCommit();
        return json();
    }
    bool can_undo()
    {
        LONG can = 0;
        engine_->CanUndo(&can);
        return can != 0;
    }
    // Double-clicks at (x, y) and plays `script` into the editor that opens; answers whether
    // an editor opened.
    bool rename_at(LONG x, LONG y, const std::string& script)
    {
        // The double-click does not return until the editor has closed, so the script has to be
        // played from a timer that fires while it is open.
        bool shown = false;
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            HWND edit = GetDlgItem(w_, common::CEditTracker::kEditId);
            // Playing the script handles messages too, so the timer can fire again meanwhile; the
            // flag keeps the script from being played twice.
            if (!IsWindow(edit) || shown) return;
            shown = true;
            edit_rect_ = RECT{};
            // The rectangle is taken before the script runs, because the script closes the editor.
            GetWindowRect(edit, &edit_rect_);
            platform::ui::InputPlayer player(w_);
            EXPECT_TRUE(player.play(script, 5000)) << player.error();
        });
        watch.start();
        // The editing happens inside this call. When no editor opens, it returns with the flag
        // still false.
        send(WM_LBUTTONDBLCLK, 0, at(x, y));
        watch.stop();
        platform::ui::pump_messages();
        return shown;
    }

    ComPtr<IOutlineView> view_;
    treepane::COutlineView* v_ = nullptr;
    HWND w_ = nullptr;
    ComPtr<IQCmdProc> engine_;
    RECT edit_rect_{};
};

TEST_F(OutlineEditTest, ScrollingDownStopsAtTheLastRowAndShiftsTheCells)
{
    const LONG top = v_->CellOf(0).top;
    send(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(v_->top_row(), 1);
    // A cell is two rows high, so one row of scrolling moves it up by r and leaves its lower half
    // in view.
    EXPECT_EQ(v_->CellOf(0).top, top - l().r);  // the first cell is cut in half
    for (int i = 0; i < 10; ++i)
        send(WM_VSCROLL, SB_LINEDOWN);
    // Three outlines of two rows make six rows, and the top row may go as far as 6, so the
    // remaining line steps have no effect.
    EXPECT_EQ(v_->top_row(), 6);
    send(WM_VSCROLL, SB_PAGEUP);
    // A page is five rows here: from 6 back to 1.
    EXPECT_EQ(v_->top_row(), 1);
    send(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 4));
    EXPECT_EQ(v_->top_row(), 4);
    send(WM_VSCROLL, SB_ENDSCROLL);
    // The end of a scroll carries no movement of its own and must not disturb the tracked
    // position.
    EXPECT_EQ(v_->top_row(), 4);

    struct Turn {
        short delta;
        WPARAM keys;
        LONG row;
    };
    // Brings the view from row 4 back to row 0, which the wheel steps below start from.
    send(WM_VSCROLL, SB_TOP);
    send(WM_VSCROLL, SB_TOP);
    send(WM_VSCROLL, SB_TOP);
    send(WM_VSCROLL, SB_TOP);
    ASSERT_EQ(v_->top_row(), 0);
    // A wheel notch moves one row, and with Shift a page of five: 0 to 1, 1 to 6, 6 to 5, 5 to 0.
    // A negative delta scrolls down.
    for (const Turn& t : {Turn{-120, 0, 1}, Turn{-120, MK_SHIFT, 6}, Turn{120, 0, 5}, Turn{120, MK_SHIFT, 0}}) {
        send(WM_MOUSEWHEEL, MAKEWPARAM(t.keys, static_cast<WORD>(t.delta)));
        EXPECT_EQ(v_->top_row(), t.row) << t.delta << " " << t.keys;
    }
}

TEST_F(OutlineEditTest, AHorizontalScrollWritesTheLeftColumnAndTheOtherViewsHearIt)
{
    // Listens to the project's change notices as another view would.
    auto network = listen();
    auto sheet = doc_.query<IQSheetDC>();
    send(WM_HSCROLL, SB_LINERIGHT);
    LONG left = -1;
    sheet->get_LeftColumn(0, &left);
    // One line step is four columns. The new value must appear both in the sheet and in the
    // control's own layout.
    EXPECT_EQ(left, 4);
    EXPECT_EQ(l().left_column, 4);
    ASSERT_FALSE(network->codes.empty());
    // The notice -3 is the one on which OnChanged redoes its layout, so other outline views follow
    // the scroll.
    EXPECT_EQ(network->codes.back(), -3);
    send(WM_HSCROLL, SB_LINELEFT);
    send(WM_HSCROLL, SB_LINELEFT);
    sheet->get_LeftColumn(0, &left);
    EXPECT_EQ(left, 0);  // not below 0
    const std::size_t heard = network->codes.size();
    send(WM_HSCROLL, SB_ENDSCROLL);
    // Ending the scroll moves nothing, so no further notice may go out.
    EXPECT_EQ(network->codes.size(), heard);
}

TEST_F(OutlineEditTest, ALeftClickInTheBarsOfALockedLayerBeepsOnce)
{
    ComPtr<IUnknown> current;
    doc_->get_CurrentLayer(current.put());
    auto layer = current.query<IProjLayer>();
    ASSERT_TRUE(layer);
    const std::string before = mark();
    send(WM_LBUTTONDOWN, MK_LBUTTON, at(l().W + 30, l().H + 10));
    // The same click on an editable layer is silent, which shows that the beep below comes from
    // the lock.
    EXPECT_TRUE(ui_->beeps.empty());
    layer->put_CanEdit(0);
    send(WM_LBUTTONDOWN, MK_LBUTTON, at(l().W + 30, l().H + 10));
    EXPECT_EQ(ui_->beeps.size(), 1u);
    // The names do not check the layer.
    send(WM_LBUTTONDOWN, MK_LBUTTON, at(30, l().H + 10));
    EXPECT_EQ(ui_->beeps.size(), 1u);
    EXPECT_EQ(json(), before);
    // Neither clicks nor beeps may leave an undo step behind.
    EXPECT_FALSE(can_undo());
}

TEST_F(OutlineEditTest, ScrolledTwoRowsDownADoubleClickRenamesOutlineOneInOneStep)
{
    send(WM_VSCROLL, SB_LINEDOWN);
    send(WM_VSCROLL, SB_LINEDOWN);
    const std::string before = mark();
    // With two rows scrolled away the first visible cell is outline 1: a point half a row below
    // the header lies in row 2, and two rows make one outline.
    ASSERT_TRUE(rename_at(30, l().H + l().r / 2, "type \"基礎\"\nkey return\n"));
    EXPECT_EQ(name_of(0), u"工程 1");
    EXPECT_EQ(name_of(1), u"基礎");
    // The editor stood over the cell, 2 in at the sides and 1 out at the top and bottom.
    POINT tl{edit_rect_.left, edit_rect_.top};
    ScreenToClient(w_, &tl);
    EXPECT_EQ(tl.x, 2);
    EXPECT_EQ(tl.y, l().H - 1);
    ASSERT_TRUE(can_undo());
    engine_->Undo();
    EXPECT_EQ(json(), before);
    // A second step left in the history would mean that the rename was recorded in more than one.
    EXPECT_FALSE(can_undo());
}

TEST_F(OutlineEditTest, EscapeLeavesNameAndHistoryAndTheNextEditIsStillRecorded)
{
    mark();
    // Escape, and a press away from the editor (which has the mouse, so no beep), leave the name.
    const std::string away = "click left " + std::to_string(l().W + 100) + "," + std::to_string(l().H + 50) + "\n";
    for (const std::string& end : {std::string("key escape\n"), away}) {
        ASSERT_TRUE(rename_at(30, l().H + 5, "type \"捨てる\"\n" + end));
        EXPECT_EQ(name_of(0), u"工程 1") << end;
        EXPECT_FALSE(can_undo()) << end;
    }
    EXPECT_TRUE(ui_->beeps.empty());
    const std::string before = mark();
    // Follows the two abandoned edits on purpose: an edit that was given up must not stop the next
    // one from being recorded. Ctrl+Return puts a line break into the name, while Return alone
    // accepts it.
    ASSERT_TRUE(rename_at(30, l().H + 5, "type \"上\"\nkey ctrl+return\ntype \"下\"\nkey return\n"));
    EXPECT_EQ(name_of(0), u"上\n下");
    ASSERT_TRUE(can_undo());
    engine_->Undo();
    EXPECT_EQ(json(), before);
}

TEST_F(OutlineEditTest, ALongNameIsCutTo259Characters)
{
    const std::u16string long_name(300, u'長');
    // Sets the long name through the project, so that the cut is made by the editor and not by
    // this call.
    doc_.query<IProjOutlines>()->put_ItemName(2, platform::Bstr(long_name).get());
    // Outline 2 starts at row 4, after two outlines of two rows. Return accepts the text
    // unchanged, and the 300 characters come back as 259.
    ASSERT_TRUE(rename_at(30, l().H + 4 * l().r + 5, "key return\n"));
    EXPECT_EQ(name_of(2), std::u16string(259, u'長'));
}

TEST_F(OutlineEditTest, TheMenuDeletesTheOutlineUnderThePointInOneStep)
{
    // Without a choice from the menu the command is left to others.
    send(WM_COMMAND, treepane::kCmdDeleteOutline);
    EXPECT_EQ(outline_count(), 3);

    send(WM_VSCROLL, SB_LINEDOWN);
    send(WM_VSCROLL, SB_LINEDOWN);
    const std::string before = mark();
    ui_->menu_choices.push_back(treepane::kCmdDeleteOutline);
    // With two rows scrolled away, a point one row below the header is in row 3, which belongs to
    // outline 1.
    send(WM_RBUTTONDOWN, MK_RBUTTON, at(30, l().H + l().r));
    ASSERT_EQ(ui_->menus.size(), 1u);
    EXPECT_EQ(ui_->menus[0], std::vector<std::u16string>{u"削除(&D)"});
    // The deletion is checked only once pending messages have been handled, since the menu's
    // command may still be waiting.
    platform::ui::pump_messages();
    ASSERT_EQ(outline_count(), 2);
    EXPECT_EQ(name_of(0), u"工程 1");
    EXPECT_EQ(name_of(1), u"工程 3");
    // The indexes after the deleted outline have shifted, so no selection may remain.
    EXPECT_EQ(v_->selected_outline(), -1);
    engine_->Undo();
    EXPECT_EQ(json(), before);

    // A right click outside the names or between cells shows nothing.
    send(WM_RBUTTONDOWN, MK_RBUTTON, at(l().W + 20, l().H + 10));
    // Two pixels above the end of the second row lies the gap between two cells, which belongs to
    // no outline.
    send(WM_RBUTTONDOWN, MK_RBUTTON, at(30, l().H + 2 * l().r - 2));
    EXPECT_EQ(ui_->menus.size(), 1u);
}

TEST_F(OutlineEditTest, DeletingTheLastOutlineLeavesTheOutlineMode)
{
    auto list = doc_.query<IProjOutlines>();
    // Deletes from the end, so that index 1 still means the second outline in the next call.
    list->DeleteByIndex(2);
    list->DeleteByIndex(1);
    doc_->put_ViewMode(2);
    // The preparation is kept out of the history before the menu deletes the one outline left.
    engine_->ClearCommands();
    engine_->FullCommit();
    ui_->menu_choices.push_back(treepane::kCmdDeleteOutline);
    send(WM_RBUTTONDOWN, MK_RBUTTON, at(30, l().H + l().r));
    platform::ui::pump_messages();
    EXPECT_EQ(outline_count(), 0);
    SHORT mode = -1;
    doc_->get_ViewMode(&mode);
    // With no outline left, the view mode set to 2 above must have gone back to 0.
    EXPECT_EQ(mode, 0);
}

TEST_F(OutlineEditTest, TheItemAreaFrameShowsItsPagesAndIsOneStep)
{
    std::vector<std::u16string> captions;
    std::vector<std::vector<CLSID>> shown;
    auto old = treepane::SetOutlineFrameForTests(
        [&](HWND, LPCOLESTR caption, IUnknown* object, std::span<const CLSID> pages) -> HRESULT {
            captions.emplace_back(caption);
            shown.emplace_back(pages.begin(), pages.end());
            // The pages change the item area's text colour.
            if (auto item = ComPtr<IUnknown>(object).query<IProjItem>()) item->put_TextColor(RGB(200, 0, 0));
            return S_OK;
        });
    ComPtr<IUnknown> root;
    doc_.query<IRostelDocument>()->get_Root(root.put());
    ASSERT_TRUE(root);
    const std::string before = mark();
    EXPECT_EQ(send(WM_COMMAND, treepane::kCmdItemAreaFrame), 0);
    ASSERT_TRUE(can_undo());
    engine_->Undo();
    EXPECT_EQ(json(), before);
    // Without an item root the frame is the title's.
    shown_.back()->refuse_items = true;
    send(WM_COMMAND, treepane::kCmdItemAreaFrame);
    // Put back before the first assertion that can leave the test: the replacement refers to local
    // vectors and must not outlive them.
    treepane::SetOutlineFrameForTests(std::move(old));
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0], u"項目域");
    EXPECT_EQ(shown[0], (std::vector<CLSID>{CLSID_HeadingSubProp, CLSID_HeadingDataProp, CLSID_QLine2Prop,
                                            CLSID_QStd64FontProp, CLSID_QStd64ColorProp}));
    // The two frames share four pages and differ in the third: CLSID_QLine2Prop for the item area,
    // CLSID_RostelFieldSetProp for the title.
    EXPECT_EQ(captions[1], u"タイトル");
    EXPECT_EQ(shown[1], (std::vector<CLSID>{CLSID_HeadingSubProp, CLSID_HeadingDataProp, CLSID_RostelFieldSetProp,
                                            CLSID_QStd64FontProp, CLSID_QStd64ColorProp}));
}

}  // namespace
}  // namespace treepane_test
