// The commands on single network objects: the file's standard font, inserting and splitting an
// activity, the critical attributes, the reset of embedded objects, and the double click.
#include <platform/ui/window.h>

#include <penline/ids.h>
#include <penline/iqrect2.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojnode.h>
#include <schedra/iqsheetdc.h>
#include <schedra/iqthunderline.h>
#include <stockpage/stockpage.h>

#include "arrowpane_strings.h"
#include "commands_fakes.h"
#include "view_geometry.h"

namespace arrowpane_test {
namespace {

using Steps = std::vector<std::string>;

class ObjectCommandsTest : public NetworkCommandsFixture {
protected:
    // SendMessage returns only after the window procedure has handled the command, so the results
    // can be read on the next line. The high word of WPARAM is 0, as for a menu choice.
    void command(UINT id) { SendMessage(v_->control_window(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    SHORT activity_count()
    {
        ComPtr<IUnknown> acts;
        layer_->get_Activities(acts.put());
        // A layer that does not answer IProjActs gives -1, which cannot be taken for an empty
        // layer's count of 0.
        SHORT n = -1;
        if (auto list = acts.query<IProjActs>()) list->get_Count(&n);
        return n;
    }
};

TEST_F(ObjectCommandsTest, TheStandardFontCommandsTakeTheObjectsOwnFontAway)
{
    auto node = node_at(300, 50);
    auto act = act_between(node.get(), node_at(500, 50).get());
    node->put_TextFont(own_font().get());
    act->put_TextFont(own_font().get());
    layer_->put_CurrentNode(node.get());
    layer_->put_CurrentActivity(act.get());
    // The setup above may record steps of its own, so the list is emptied just before the
    // commands.
    steps.clear();
    // Both commands run before either object is read, so the test does not say which id serves the
    // node and which the activity.
    command(207);
    command(206);
    ComPtr<IFontDisp> left;
    node->get_TextFont(left.put());
    EXPECT_FALSE(left);
    act->get_TextFont(left.put());
    EXPECT_FALSE(left);
    // The whole list is compared: two separate brackets of raise, lower and commit, one for each
    // command, with nothing nested and nothing revoked.
    EXPECT_EQ(steps, (Steps{"+", "-", "commit", "+", "-", "commit"}));
}

TEST_F(ObjectCommandsTest, InsertingOrSplittingAnActivityHandsTheNewNodeToTheNodeDrag)
{
    std::vector<IUnknown*> dragged;
    auto act = act_between(node_at(300, 50).get(), node_at(500, 50).get());
    // Without a current activity the commands only beep.
    layer_->put_CurrentActivity(nullptr);
    ui_->beeps.clear();
    // The command reports itself handled even though it finds nothing to work on; the single beep
    // is the only trace.
    EXPECT_TRUE(v_->OnActInsertOrSplit(32829));
    EXPECT_EQ(ui_->beeps.size(), 1u);
    // The node drag is another part's edit: it is recorded here.
    v_->edit_handler = [&](arrowpane::ViewEdit e, const arrowpane::ViewEditRequest& r) {
        // Returning true reports the recorded drag as carried out, so the commands below run on to
        // their commit.
        if (e == arrowpane::ViewEdit::NodeMove) dragged.push_back(r.object);
        return true;
    };
    // Only the difference counts, so activities already in the layer do not disturb the check.
    const SHORT before = activity_count();
    layer_->put_CurrentActivity(act.get());
    steps.clear();
    v_->OnActInsertOrSplit(32829);
    EXPECT_EQ(activity_count(), before + 1) << "an activity after the current one";
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_TRUE(ComPtr<IUnknown>(dragged[0]).query<IProjNode>()) << "the new node is dragged";
    ComPtr<IUnknown> current;
    layer_->get_CurrentActivity(current.put());
    // This is also what the split below relies on: it works on the activity that the insert left
    // current.
    EXPECT_TRUE(current) << "an insert keeps the current activity";
    v_->OnActInsertOrSplit(32826);
    EXPECT_EQ(dragged.size(), 2u);
    layer_->get_CurrentActivity(current.put());
    EXPECT_FALSE(current) << "a split lets the current activity go";
    // Each command is one step around the layer's own: raised first, committed last.
    ASSERT_GE(steps.size(), 3u);
    // The steps were not cleared between the two commands, so the front entry belongs to the
    // insert and the last two to the split. What the layer records in between is left open.
    EXPECT_EQ(steps.front(), "+");
    EXPECT_EQ(Steps(steps.end() - 2, steps.end()), (Steps{"-", "commit"}));
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "revoke"), 0);
}

TEST_F(ObjectCommandsTest, CriticalAttributesAreEditedOnACopyAndAChangeReachesEveryCriticalActivity)
{
    auto a = node_at(300, 50), b = node_at(400, 50), c = node_at(500, 50);
    // Two critical activities share node b. Only the first becomes current, so a change seen on
    // the second must have been passed on.
    auto first = act_between(a.get(), b.get());
    auto second = act_between(b.get(), c.get());
    first->put_IsCritical(1);
    second->put_IsCritical(1);
    layer_->put_CurrentActivity(first.get());
    // The view is attached to this wrapper so that posted snapshots can be counted. It is a local
    // object, which is why the view is detached again before the test ends.
    SnapshotDocument shown(&attachable(doc_.get()));
    view_->Detach();
    ASSERT_EQ(view_->Attach(&shown), S_OK);
    const auto line_color = [](IProjAct* act) {
        ComPtr<IUnknown> box;
        act->get_DrawAttribute(0, box.put());
        OLE_COLOR color = 0;
        if (auto r = box.query<IQRect2>()) r->get_LineColor(&color);
        return color;
    };
    // Holding this reference keeps the original alive, so the identity check inside the frame
    // cannot be misled by a reused address.
    ComPtr<IUnknown> original;
    first->get_DrawAttribute(0, original.put());
    ASSERT_TRUE(original);
    const OLE_COLOR before = line_color(first.get());
    // The new colour must differ from the old one, or the checks below would pass without an edit.
    // If the line is already 0x0000FF, 0x00FF00 is taken instead.
    const OLE_COLOR edited = before == 0x0000FF ? 0x00FF00 : 0x0000FF;
    {
        ScopedFrame frame(S_OK);
        // This runs while the frame is open and plays the user's part. The frame is given an
        // activity, and the box has to be fetched from that one.
        frame.during = [&](IUnknown* object) {
            ComPtr<IUnknown> box;
            ComPtr<IUnknown>(object).query<IProjAct>()->get_DrawAttribute(0, box.put());
            EXPECT_FALSE(platform::same_object(box.get(), original.get())) << "the pages edit a copy";
            box.query<IQRect2>()->put_LineColor(edited);
        };
        steps.clear();
        command(32776);
        ASSERT_EQ(frame.calls.size(), 1u);
        EXPECT_EQ(frame.calls[0].caption, arrowpane::strings::kCriticalCaption);
        EXPECT_EQ(frame.calls[0].pages, (std::vector<CLSID>{CLSID_QRect2Prop, CLSID_QStd64ColorProp}));
        EXPECT_EQ(frame.calls[0].colors, u"[{\"alias\":\"クリティカル\",\"key\":\"LineColor\"}]");
        EXPECT_EQ(frame.calls[0].fonts, u"");
        EXPECT_EQ(line_color(second.get()), edited) << "the layer hands the change to its critical activities";
        EXPECT_EQ(steps, (Steps{"+", "-", "commit"}));
        EXPECT_TRUE(shown.json->posted.empty());
    }
    {
        // S_FALSE plays the cancelled frame. No edit callback is set, so the rollback is expected
        // even though nothing was changed.
        ScopedFrame frame(S_FALSE);
        auto other = listen(doc_.get());
        steps.clear();
        command(32776);
        // A revoke takes the place of the lowering step, and the commit still closes the bracket.
        EXPECT_EQ(steps, (Steps{"+", "revoke", "commit"}));
        EXPECT_EQ(shown.json->posted.size(), 1u) << "the snapshot goes back";
        EXPECT_EQ(other->codes, std::vector<DISPID>{-12});
    }
    view_->Detach();
}

TEST_F(ObjectCommandsTest, ADoubleClickEditsACommentAndALockedLayerOnlyBeeps)
{
    ComPtr<IUnknown> made;
    ASSERT_EQ(layer_->AddComment(4, 8, 1, made.put()), S_OK);
    RECT frame{};
    arrowpane::CommentFrame(made.query<IProjComment>().get(), &frame);
    // The point comes from the computed frame, so it stays inside the comment whatever the column
    // widths are.
    const POINT inside{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    std::vector<arrowpane::ViewEdit> edits;
    v_->edit_handler = [&](arrowpane::ViewEdit e, const arrowpane::ViewEditRequest&) {
        edits.push_back(e);
        return true;
    };
    v_->OnNetworkDoubleClick(inside);
    EXPECT_EQ(edits, std::vector<arrowpane::ViewEdit>{arrowpane::ViewEdit::CommentEdit});
    layer_->put_CanEdit(0);
    ui_->beeps.clear();
    v_->OnNetworkDoubleClick(inside);
    v_->OnNetworkContextMenu(inside);
    // One beep for the double click and one for the context menu; the edit count stays at the one
    // from before the lock.
    EXPECT_EQ(ui_->beeps.size(), 2u);
    EXPECT_EQ(edits.size(), 1u);
    EXPECT_TRUE(ui_->menus.empty());
}

TEST_F(ObjectCommandsTest, InProgressLineModeOnlyTheLineAnswersBothButtons)
{
    auto act = act_between(node_at(250, 50).get(), node_at(450, 50).get());
    auto line = layer_.query<IQThunderLine>();
    ASSERT_TRUE(line);
    line->put_ID(4);
    ASSERT_EQ(line->InsertAct(act.get()), S_OK);
    // The column is read back from the line instead of assuming the 4 set above, so the point
    // below lies on the line wherever it now stands.
    LONG column = -1;
    line->get_ID(&column);
    POINT top{};
    ASSERT_EQ(sheet_->SHtoLP(column, 0, 0, 0, &top.x, &top.y, 0), S_OK);
    // The rest of the test needs a point that hits the line, so this is made sure of first.
    ASSERT_TRUE(v_->HitProgressLine(top, nullptr));
    std::vector<std::pair<arrowpane::ViewEdit, UINT>> edits;
    v_->edit_handler = [&](arrowpane::ViewEdit e, const arrowpane::ViewEditRequest& r) {
        edits.emplace_back(e, r.command);
        return true;
    };
    view_->put_InputMode(4);
    v_->OnNetworkDoubleClick(POINT{top.x + 200, 300});
    EXPECT_TRUE(edits.empty()) << "off the line nothing opens";
    v_->OnNetworkDoubleClick(top);
    EXPECT_EQ(edits, (std::vector<std::pair<arrowpane::ViewEdit, UINT>>{{arrowpane::ViewEdit::Command, 32768}}));
    v_->OnNetworkContextMenu(top);
    ASSERT_EQ(ui_->menus.size(), 1u);
    ASSERT_EQ(ui_->menus[0].size(), 1u);
    EXPECT_TRUE(ui_->menus[0][0].starts_with(u"プロパティ")) << "the progress line's popup";
    // Starting from -1 keeps a failed read from passing for mode 4 or mode 0.
    SHORT mode = -1;
    view_->get_InputMode(&mode);
    EXPECT_EQ(mode, 4);
    v_->OnNetworkContextMenu(POINT{top.x + 200, 300});
    view_->get_InputMode(&mode);
    EXPECT_EQ(mode, 0) << "beside the line the mode ends";
    // The count is still the one popup from before, so the click that ends the mode opens no menu.
    EXPECT_EQ(ui_->menus.size(), 1u);
}

}  // namespace
}  // namespace arrowpane_test
