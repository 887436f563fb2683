// Objects made by clicks on a real project: node chains with their activities, the in-place name
// box, event nodes with their repetitions and outlines between two picked nodes.
#include <chronoruler/iqtimescale.h>
#include <platform/testing/when_shown.h>

#include <QAbstractButton>
#include <QDialog>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprojoutlines.h>
#include <schedra/not_implemented_faces.h>

#include "net_edits.h"
#include "net_fixture.h"

namespace arrowpane_test {
namespace {

using platform::testing::when_shown;

// Asks the object for its name as an activity and as a node, so one helper serves both. An object
// that is neither, and one that hands back no string, give an empty name; the tests cannot tell
// these from a name that is empty.
std::u16string create_name_of(IUnknown* object)
{
    platform::Bstr name;
    if (auto act = ComPtr<IUnknown>(object).query<IProjAct>()) act->get_Name(name.put());
    if (auto node = ComPtr<IUnknown>(object).query<IProjNode>()) node->get_Name(name.put());
    return name.get() ? std::u16string(name.get()) : std::u16string();
}

// A layer that refuses every connection and records the nodes it is asked to delete.
class CreateRefusingLayer final : public platform::ComObject<CreateRefusingLayer, schedra::ProjLayerNotImpl<schedra::RostelNotImpl<IProjLayer>>> {
public:
    // Holds a reference, as it stands in for the layer's own current node.
    ComPtr<IUnknown> current;
    // Plain pointers without a reference, used only for comparison; the test keeps the nodes alive
    // itself.
    std::vector<std::pair<IUnknown*, LONG>> deleted;
    HRESULT get_CurrentNode(IUnknown** p) override { return current.copy_to(p); }
    HRESULT put_CurrentNode(IUnknown* v) override { return current = ComPtr<IUnknown>(v), S_OK; }
    // Succeeds, so that setting it cannot be what stops a connection; the refusal comes from
    // AddAct.
    HRESULT put_IsWorkDays(LONG) override { return S_OK; }
    // The out pointer is cleared before the failure is returned, as COM expects of a failing call.
    HRESULT AddAct(IUnknown*, IUnknown*, IUnknown** p) override { return *p = nullptr, E_FAIL; }
    // Only records the request and reports success; the node itself stays as it is.
    HRESULT DeleteNode(IUnknown* node, LONG update) override { return deleted.emplace_back(node, update), S_OK; }
    HRESULT GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

// The tests choose a mode, click cells of the view and then read the project: the counts of nodes
// and activities, the current node as current(0), the current activity as current(1), and the
// selection. A click that opens the name box or a dialog does not come back to the test until that
// window is closed. The handler that types and presses keys is therefore registered before the
// click, and the results are read straight after it.
class NetCreateTest : public NetEditsFixture {
protected:
    // Puts the pointer at a client point of the view.
    void pointer_at(POINT pt)
    {
        // SetCursorPos takes screen coordinates, so the client point is converted first. The
        // conversion overwrites pt, which is the method's own copy.
        ClientToScreen(v_->control_window(), &pt);
        SetCursorPos(pt.x, pt.y);
    }
};

// The first click only makes the existing node current. The second, on an empty cell, makes a
// node, joins it to the current one and passes the role of current node on to it, so the chain can
// go on from there.
TEST_F(NetCreateTest, ModeOneChainsNodesAndASecondClickOnTheCurrentNodeEndsTheChain)
{
    auto a = node_at(cell(5, 2));
    mode(1);
    click(cell(5, 2));
    EXPECT_EQ(id_of(current(0).get()), id_of(a.get()));
    EXPECT_EQ(acts(), 0);

    click(cell(15, 4));
    ASSERT_EQ(nodes(), 2);
    ASSERT_EQ(acts(), 1);
    auto b = current(0);
    ASSERT_TRUE(b);
    EXPECT_NE(id_of(b.get()), id_of(a.get()));
    auto act = current(1).query<IProjAct>();
    ASSERT_TRUE(act);
    ComPtr<IUnknown> from, to;
    act->get_StartNode(from.put());
    act->get_EndNode(to.put());
    EXPECT_EQ(id_of(from.get()), id_of(a.get()));
    EXPECT_EQ(id_of(to.get()), id_of(b.get()));
    // What ends up selected is the new activity, not the node that was made with it.
    EXPECT_EQ(v_->selection(), std::vector<IUnknown*>{id_of(act.get())});

    // The cell now holds the current node, so the click clears it and makes neither a node nor an
    // activity.
    click(cell(15, 4));
    EXPECT_FALSE(current(0));
    EXPECT_EQ(nodes(), 2);
    EXPECT_EQ(acts(), 1);
}

TEST_F(NetCreateTest, ANodeAndItsActivityMadeByOneClickAreOneUndoStep)
{
    node_at(cell(5, 2));
    mode(1);
    // Starting the chain on the node that was there changes nothing: it is no step, and the undo
    // goes back to before it.
    const std::string before = project_json();
    click(cell(5, 2));
    click(cell(15, 4));
    ASSERT_EQ(acts(), 1);
    // One undo has to take back the node and the activity together; the node placed by the setup
    // stays.
    EXPECT_TRUE(undone_to(before));
    EXPECT_EQ(nodes(), 1);
    EXPECT_EQ(acts(), 0);
}

TEST_F(NetCreateTest, ARefusedConnectionTakesBackOnlyTheNodeTheClickMade)
{
    auto layer = CreateRefusingLayer::make();
    auto a = node_at(cell(5, 2));
    auto b = node_at(cell(9, 2));
    // The flag tells ConnectNode whether the click made the end node. If it did, the node is
    // deleted again when the connection fails; a node that was there before must survive. In both
    // cases the end node becomes the current one.
    for (const bool made : {true, false}) {
        // Set again on each pass, because the pass before left b as the current node.
        layer->current = ComPtr<IUnknown>(a.get());
        layer->deleted.clear();
        arrowpane::ConnectNode(*v_, layer.get(), b.get(), made);
        EXPECT_EQ(id_of(layer->current.get()), id_of(b.get())) << made;
        if (made)
            EXPECT_EQ(layer->deleted, (std::vector<std::pair<IUnknown*, LONG>>{{b.get(), 1}}));
        else
            EXPECT_TRUE(layer->deleted.empty());
    }
}

TEST_F(NetCreateTest, WithCriticalPathsTheNewActivityOpensItsPagesInsteadOfTheNameBox)
{
    doc_->put_IsCritical(1);
    view_->put_IsActivatePropertyPage(1);
    std::vector<IUnknown*> shown;
    bool box_open = false;
    // Replaces the view's way of opening property pages. It notes which activity was passed and
    // whether the name box, child 103 of the owner, exists at that moment. Looking only after the
    // click could miss a box that had already closed.
    v_->net_edits.show_property = [&](IUnknown* act, HWND owner) {
        shown.push_back(id_of(act));
        box_open = GetDlgItem(owner, 103) != nullptr;
        return S_OK;
    };
    node_at(cell(5, 2));
    mode(1);
    click(cell(5, 2));
    click(cell(15, 4));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], id_of(current(1).get()));
    EXPECT_FALSE(box_open);
}

TEST_F(NetCreateTest, TheNameBoxNamesTheNewActivityOnReturnAndKeepsTheNameOnEscape)
{
    view_->put_IsActivatePropertyPage(1);
    node_at(cell(5, 2));
    // This second node is there for the last click of the test, which ends on an existing node
    // instead of making one.
    node_at(cell(25, 2));
    mode(1);
    click(cell(5, 2));
    struct Case {
        UINT key;
        std::u16string name;
    };
    // The pointer near the left edge: the box, 200 wide and ending at the pointer, starts at 0.
    pointer_at(POINT{150, cell(15, 4).y});
    RECT place{};
    when_name_box([&](HWND box, HWND edit) {
        GetWindowRect(box, &place);
        // Converts only the left and top of the rectangle, which are the one point the cast
        // covers. The right and bottom stay in screen coordinates, so the width must not be
        // computed from it.
        ScreenToClient(v_->control_window(), reinterpret_cast<POINT*>(&place));
        platform::ui::set_window_text(edit, u"掘削");
        press_key(edit, VK_RETURN);
    });
    click(cell(15, 4));
    auto act = current(1);
    ASSERT_TRUE(act);
    EXPECT_EQ(create_name_of(act.get()), u"掘削");
    // Ending at x 150 with a width of 200, the box would start at -50; it is moved to the view's
    // edge instead of being cut off.
    EXPECT_EQ(place.left, 0);
    EXPECT_EQ(place.top, cell(15, 4).y + 2);
    EXPECT_EQ(v_->selection(), std::vector<IUnknown*>{id_of(act.get())});
    EXPECT_FALSE(GetDlgItem(v_->control_window(), 103)) << "the box is gone";
    // There have been two clicks up to here, one to start the chain and one to end the activity.
    EXPECT_GE(std::count(posted.begin(), posted.end(), arrowpane::PVN_NETWORK_CLICK), 2);

    // The next activity of the chain: Escape leaves it unnamed.
    pointer_at(cell(20, 4));
    when_name_box([&](HWND, HWND edit) {
        platform::ui::set_window_text(edit, u"不要");
        press_key(edit, VK_ESCAPE);
    });
    click(cell(25, 2));
    // Escape drops the typed text but not the activity: the chain's second connection stands,
    // without a name.
    ASSERT_EQ(acts(), 2);
    EXPECT_EQ(create_name_of(current(1).get()), u"");
}

TEST_F(NetCreateTest, TheNameBoxOffersTheItemRowsNamesDepthFirstWithIndents)
{
    // Every item row gets the same small tree: 土工 with 掘削 and 床付 below it.
    ComPtr<IUnknown> root_unknown;
    doc_.query<IRostelDocument>()->get_Root(root_unknown.put());
    auto root = root_unknown.query<IRostel>();
    ASSERT_TRUE(root);
    // The lambda returns a value, so it can use only the EXPECT form; ASSERT needs a function that
    // returns void.
    const auto item = [](const char16_t* name) {
        ComPtr<IRostel> made;
        EXPECT_EQ(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, made.put_void()), S_OK);
        made->put_Name(platform::Bstr(name).get());
        return made;
    };
    // With the same tree under each row, the expected list does not depend on which row the
    // click's activity belongs to.
    for (SHORT i = 0; i < kItemRows; ++i) {
        ComPtr<IUnknown> row;
        ASSERT_EQ(root->FindIndex(i, row.put()), S_OK);
        auto group = item(u"土工");
        group->Add(item(u"掘削").get());
        group->Add(item(u"床付").get());
        row.query<IRostel>()->Add(group.get());
    }
    view_->put_IsActivatePropertyPage(1);
    node_at(cell(5, 2));
    mode(1);
    click(cell(5, 2));
    pointer_at(cell(15, 4));
    struct Entry {
        std::u16string text;
        int image, indent;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entries;
    when_name_box([&](HWND box, HWND edit) {
        // The entries are read while the box is open, since its window is gone once the click
        // returns.
        const auto n = SendMessage(box, CB_GETCOUNT);
        for (LRESULT i = 0; i < n; ++i) {
            char16_t text[64]{};
            COMBOBOXEXITEM it{};
            // The mask names the fields to be filled in; text, image and indent are the ones
            // compared below.
            it.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_INDENT;
            it.iItem = i;
            it.pszText = reinterpret_cast<LPWSTR>(text);
            it.cchTextMax = 64;
            SendMessage(box, CBEM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
            entries.push_back({text, it.iImage, it.iIndent});
        }
        // Closes the box so that the click can return; the name does not matter here.
        press_key(edit, VK_ESCAPE);
    });
    click(cell(15, 4));
    // The group comes before its two children, one level down is an indent of 2, and the image is
    // 2 for the entry with children and 1 for those without. The row the tree hangs from is not
    // itself in the list.
    EXPECT_EQ(entries, (std::vector<Entry>{{u"土工", 2, 0}, {u"掘削", 1, 2}, {u"床付", 1, 2}}));
}

TEST_F(NetCreateTest, TheNameBoxEndsOnTheReturnKeyOfItsEditField)
{
    view_->put_IsActivatePropertyPage(1);
    node_at(cell(5, 2));
    mode(1);
    click(cell(5, 2));
    pointer_at(cell(15, 4));
    when_name_box([&](HWND, HWND edit) {
        // Return as the edit field itself receives it.
        platform::ui::set_window_text(edit, u"基礎");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        // Sent straight to the edit field's widget instead of through press_key, so the field's
        // own key handling has to end the box. sendEvent returns after delivery and does not take
        // ownership, so an event on the stack will do.
        QApplication::sendEvent(edit->widget(), &enter);
    });
    click(cell(15, 4));
    EXPECT_EQ(create_name_of(current(1).get()), u"基礎");
}

// Japanese names come from the input method: committed text, and text still composed when
// Return accepts the box, both name the new activity.
TEST_F(NetCreateTest, TheNameBoxTakesInputMethodTextCommittedOrStillComposed)
{
    view_->put_IsActivatePropertyPage(1);
    node_at(cell(5, 2));
    mode(1);
    click(cell(5, 2));
    struct Case {
        QString commit, preedit;
        std::u16string name;
        POINT end;
    };
    // The first case has only committed text. In the second, 躯体 is committed and こうじ is still
    // being composed, and the name must hold both in that order. Its click goes on from the node
    // the first case made.
    const Case cases[] = {
        {QStringLiteral("基礎工事"), QString(), u"基礎工事", cell(15, 4)},
        {QStringLiteral("躯体"), QStringLiteral("こうじ"), u"躯体こうじ", cell(25, 2)},
    };
    for (const Case& c : cases) {
        pointer_at(c.end);
        when_name_box([&](HWND, HWND edit) {
            QInputMethodEvent committed;
            committed.setCommitString(c.commit);
            // The event goes to whatever object has the focus, so the test also depends on the box
            // taking the focus when it opens.
            QApplication::sendEvent(QApplication::focusObject(), &committed);
            if (!c.preedit.isEmpty()) {
                // Carries no commit string, so this text is still in composition when Return
                // arrives.
                QInputMethodEvent composing(c.preedit, {});
                QApplication::sendEvent(QApplication::focusObject(), &composing);
            }
            press_key(edit, VK_RETURN);
        });
        click(c.end);
        EXPECT_EQ(create_name_of(current(1).get()), c.name);
    }
}

TEST_F(NetCreateTest, AnEventNodeIsNamedAndAskedForRepetitionsOnlyOnADayScale)
{
    mode(8);
    struct Case {
        SHORT unit;
        bool asked;
    };
    // Time unit 0 is the day scale, on which the question is asked; unit 1 stands for a scale
    // without it.
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        auto scale = arrowpane::NetTimeScale(*v_);
        ASSERT_TRUE(scale);
        scale->put_TimeUnit(c.unit);
        ui_->boxes.clear();
        // Declines the repetitions, so exactly one node is added in both cases. The second case
        // asks nothing and leaves the answer unused, which is why the answers are cleared at the
        // end of the pass.
        ui_->answers.push_back(IDNO);
        const int before = nodes();
        when_name_box([&](HWND, HWND edit) {
            platform::ui::set_window_text(edit, u"検査");
            press_key(edit, VK_RETURN);
        });
        // Column 10 in the first case and 15 in the second, since a click on the node made before
        // would only beep.
        click(cell(10 + 5 * c.unit, 6));
        ASSERT_EQ(nodes(), before + 1) << c.unit;
        auto node = current(0).query<IProjNode>();
        ASSERT_TRUE(node);
        LONG event = 0;
        node->get_IsEvent(&event);
        EXPECT_EQ(event, 1);
        EXPECT_EQ(create_name_of(node.get()), u"検査");
        EXPECT_EQ(v_->selection(), std::vector<IUnknown*>{id_of(node.get())});
        ASSERT_EQ(ui_->boxes.size(), c.asked ? 1u : 0u) << c.unit;
        if (c.asked) { EXPECT_EQ(ui_->boxes[0].text, u"定期的なイベントを生成しますか"); }
        ui_->answers.clear();
    }
}

// The node exists while its name is being asked for, so Escape has to take it out again. Comparing
// the whole project and the number of undo steps shows that nothing of it stays behind, not even
// an empty step.
TEST_F(NetCreateTest, ACancelledEventNameRemovesTheNodeAndLeavesNoStep)
{
    mode(8);
    const std::string before = project_json();
    const int steps_before = undo_steps();
    when_name_box([&](HWND, HWND edit) { press_key(edit, VK_ESCAPE); });
    click(cell(10, 6));
    EXPECT_EQ(nodes(), 0);
    EXPECT_TRUE(same_project(before));
    EXPECT_EQ(undo_steps(), steps_before);
    // A press on an existing node only beeps.
    node_at(cell(10, 6));
    ui_->beeps.clear();
    // No handler waits for a name box here, as none is expected to open.
    click(cell(10, 6));
    EXPECT_EQ(ui_->beeps.size(), 1u);
    EXPECT_EQ(nodes(), 1);
}

TEST_F(NetCreateTest, RepetitionsAskedForRepeatTheEventUpToTheChosenDay)
{
    mode(8);
    ui_->answers.push_back(IDYES);
    bool dialog = false;
    when_name_box([&](HWND, HWND edit) {
        platform::ui::set_window_text(edit, u"定例");
        // Registered from within the name box's handler, before Return is pressed. Return accepts
        // the name, the queued IDYES answers the question, and only then does the dialog open, all
        // within the same click.
        when_shown([&](QDialog* d) {
            dialog = true;
            // The dialog's buttons are found by their control id as object name, so IDOK is looked
            // up as the text "1". OK is pressed without changing the proposed values.
            if (auto* b = d->findChild<QAbstractButton*>(QString::number(IDOK))) b->click();
        });
        press_key(edit, VK_RETURN);
    });
    click(cell(5, 6));
    EXPECT_TRUE(dialog);
    // More than two means the clicked event and at least two repetitions; the exact number depends
    // on the project's term.
    EXPECT_GT(nodes(), 2) << "the event repeats every two weeks up to the end of the term";
}

TEST_F(NetCreateTest, TheNodeMenuRepeatsTheCurrentNodeOnlyWhenThereIsOne)
{
    int dialogs = 0;
    const auto command = [&] {
        when_shown([&](QDialog* d) {
            ++dialogs;
            if (auto* b = d->findChild<QAbstractButton*>(QString::number(IDOK))) b->click();
        }, std::chrono::milliseconds(300));
        // Sends the menu item's command directly, without opening the menu. SendMessage returns
        // once the command is handled, and pumping afterwards lets posted messages run before the
        // counts are read.
        SendMessage(v_->control_window(), WM_COMMAND, MAKEWPARAM(32780, 0), 0);
        platform::ui::pump_messages();
    };
    // Without a current node the command must show no dialog and make nothing; the same command is
    // then repeated with one.
    command();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(nodes(), 0);
    auto node = node_at(cell(5, 6));
    layer_->put_CurrentNode(node.get());
    command();
    EXPECT_EQ(dialogs, 1);
    EXPECT_GT(nodes(), 2) << "repeated every two weeks up to the end of the term";
}

// The right node is clicked first, and the outline must still run from left to right. The first
// click opens no dialog, so the handler is registered just before the second.
TEST_F(NetCreateTest, AnOutlineStartsAtTheLeftNodeWhicheverIsPickedFirst)
{
    auto left = node_at(cell(5, 2));
    auto right = node_at(cell(20, 6));
    mode(7);
    click(cell(20, 6));
    when_shown([&](QDialog* d) {
        HWND edit = platform::ui::window_from_widget(d->findChild<QWidget*>(QString::number(201)));
        // The field starts with a proposed name, which is checked before it is replaced.
        EXPECT_EQ(platform::ui::window_text(edit), u"新アウトライン名");
        platform::ui::set_window_text(edit, u"一工区");
        if (auto* b = d->findChild<QAbstractButton*>(QString::number(IDOK))) b->click();
    });
    click(cell(5, 2));
    auto outlines = doc_.query<IProjOutlines>();
    SHORT count = 0;
    outlines->get_Count(&count);
    ASSERT_EQ(count, 1);
    ComPtr<IUnknown> start, end;
    outlines->get_ItemStart(0, start.put());
    outlines->get_ItemEnd(0, end.put());
    EXPECT_EQ(id_of(start.get()), id_of(left.get()));
    EXPECT_EQ(id_of(end.get()), id_of(right.get()));
    platform::Bstr name;
    outlines->get_ItemName(0, name.put());
    EXPECT_EQ(std::u16string(name.get()), u"一工区");
    // The picked nodes are forgotten once the outline is made; otherwise the next click in this
    // mode would still count them.
    EXPECT_TRUE(v_->outline_nodes().empty());
}

TEST_F(NetCreateTest, ACancelledOutlineSaysSoAndMakesNone)
{
    node_at(cell(5, 2));
    node_at(cell(20, 6));
    mode(7);
    click(cell(5, 2));
    when_shown([&](QDialog* d) {
        if (auto* b = d->findChild<QAbstractButton*>(QString::number(IDCANCEL))) b->click();
    });
    click(cell(20, 6));
    // Starts at 1, so a call that fails without writing the count cannot pass for an empty list.
    SHORT count = 1;
    doc_.query<IProjOutlines>()->get_Count(&count);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"アウトラインの作成はキャンセルされました");
    EXPECT_EQ(ui_->boxes[0].caption, u"ＶＥＬＴＡ－Ｘ");
    // Cancelling has to forget the two picks as well, just as making the outline does.
    EXPECT_TRUE(v_->outline_nodes().empty());
}

// A project that kept a current node (it is stored with the file) does not lend it to the first
// click of a new chain once a view shows it: the chain starts at the node clicked first.
TEST_F(NetCreateTest, AChainStartsAtTheClickedNodeWhateverNodeTheProjectKeptCurrent)
{
    auto kept = node_at(cell(40, 6));
    layer_->put_CurrentNode(kept.get());
    // Detaching and attaching the same document makes the view take it up anew, while the project
    // still has its current node from before.
    view_->Detach();
    ASSERT_EQ(view_->Attach(&attachable(doc_.get())), S_OK);
    v_->UpdateLayout();
    EXPECT_FALSE(current(0)) << "the view kept the project's current node";

    mode(1);
    click(cell(5, 2));
    // The click made a node but no activity. Had the kept node still been current, this click
    // would already have joined the two.
    EXPECT_EQ(acts(), 0) << "the first click joined the node kept current";
    click(cell(15, 2));
    ASSERT_EQ(acts(), 1);
    ComPtr<IUnknown> from;
    current(1).query<IProjAct>()->get_StartNode(from.put());
    EXPECT_NE(id_of(from.get()), id_of(kept.get()));
}

}  // namespace
}  // namespace arrowpane_test
