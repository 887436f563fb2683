// The sub-item pane on a project with three sub-item masters: the list with the current master
// selected and its items in the tree, selecting a row, a reload, deleting the current master and
// going back to the primary item as undo steps, the buttons, the library commands, the hidden
// pane, the change notices, the layout and a failed creation. The item tree is a stand-in
// registered under its class id that logs what the pane asks of it.
#include <platform/com/object.h>
#include <platform/com/runtime.h>
#include <platform/frame/command.h>
#include <platform/ui/control.h>

#include <rostelpane/ids.h>
#include <rostelpane/iviews.h>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/isubitems.h>

#include "doc_undo_step.h"
#include "sub_item_view.h"
#include "view_fixture.h"

using namespace veltax_test;
using platform::ComPtr;

namespace {

// Runs the frame's sub-item pane against a fake item tree and checks three things after each
// action: the project's current master, the rows of the list and the calls logged by the tree.
// SetUp registers a factory under the tree's class id, so the pane gets the fake when it makes its
// contents. The globals carry the log out of the fake and the chosen answers into it; they outlive
// a test, so SetUp resets them. Most tests begin with open_with_masters, which adds the masters,
// shows the pane and only then connects a probe to the project's notices.
std::vector<std::string> g_sub_log;
IUnknown* g_sub_attached = nullptr;  // what the tree's last Attach received (not held)
// When set, the factory hands out an object without IRostelTreeView, which is how a failed tree
// creation is produced.
bool g_sub_tree_without_face = false;
// What the fake returns from OnMnemonic; the next one does the same for TranslateAccelerator.
HRESULT g_sub_mnemonic = S_OK;
HRESULT g_sub_accelerator = S_OK;

// Answers the four IDispatch methods once for both fakes, with no type information and no names,
// so each fake adds only what its own interface needs.
template <typename I> struct SubFakeDispatch : I {
    using interface_type = I;
    HRESULT GetTypeInfoCount(UINT* n) override { return n ? (*n = 0, S_OK) : E_POINTER; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

// Logs just the calls that the tests judge; the others succeed without a trace, so an exact
// comparison of the log is not upset by them. Entries stand in call order.
class SubFakeTree final : public platform::ui::ControlObject<SubFakeTree, SubFakeDispatch<IRostelTreeView>> {
public:
    HRESULT OnDraw(platform::ui::ATL_DRAWINFO&) { return S_OK; }
    HRESULT STDMETHODCALLTYPE Attach(IUnknown* doc) override
    {
        g_sub_attached = doc;
        return log("attach");
    }
    HRESULT STDMETHODCALLTYPE Detach() override { return log("detach"); }
    HRESULT STDMETHODCALLTYPE Init() override { return log("init"); }
    HRESULT STDMETHODCALLTYPE get_AutoActivate(LONG* v) override { return *v = 0, S_OK; }
    HRESULT STDMETHODCALLTYPE put_AutoActivate(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Invalidate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AttachDocument(IDispatch*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_IsFrame(LONG* v) override { return *v = 0, S_OK; }
    HRESULT STDMETHODCALLTYPE put_IsFrame(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_EditMode(SHORT* v) override { return *v = 0, S_OK; }
    // The mode is part of the entry: mode 0 is logged as "edit 0", which the tests count to learn
    // whether the pane has bound to the project again.
    HRESULT STDMETHODCALLTYPE put_EditMode(SHORT v) override { return log("edit " + std::to_string(v)); }
    HRESULT STDMETHODCALLTYPE get_SortMode(SHORT* v) override { return *v = 0, S_OK; }
    HRESULT STDMETHODCALLTYPE put_SortMode(SHORT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AttachEx(IUnknown*, IUnknown*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AttachNode(IDispatch*, IDispatch*) override { return S_OK; }
    // The comma logs the call first and then returns the answer set by the test, not the S_OK of
    // log.
    HRESULT STDMETHODCALLTYPE OnMnemonic(MSG*) override { return log("mnemonic"), g_sub_mnemonic; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG*) override { return log("accelerator"), g_sub_accelerator; }

private:
    static HRESULT log(const std::string& what)
    {
        g_sub_log.push_back(what);
        return S_OK;
    }
};

// An object that is no item tree, for the failed creation.
class SubNotATree final : public platform::ui::ControlObject<SubNotATree, SubFakeDispatch<IDispatch>> {
public:
    HRESULT OnDraw(platform::ui::ATL_DRAWINFO&) { return S_OK; }
};

// The flag is read at each creation, not at registration, so a test can switch to the wrong object
// after SetUp has run.
HRESULT sub_make_tree(IUnknown* outer, REFIID riid, void** ppv)
{
    if (g_sub_tree_without_face) return SubNotATree::create_instance(outer, riid, ppv);
    return SubFakeTree::create_instance(outer, riid, ppv);
}

// A listener of the project beside the pane: the change notices it hears.
class SubProbe final : public platform::ComObject<SubProbe, IPropertyNotifySink> {
public:
    // Kept in order and with repeats, so a test can clear it and count the notices of one action.
    std::vector<DISPID> heard;
    HRESULT STDMETHODCALLTYPE OnChanged(DISPID id) override { return heard.push_back(id), S_OK; }
    HRESULT STDMETHODCALLTYPE OnRequestEdit(DISPID) override { return S_OK; }
};

std::size_t sub_count(const std::vector<DISPID>& heard, DISPID id)
{
    return static_cast<std::size_t>(std::count(heard.begin(), heard.end(), id));
}

class SubItemViewTest : public ViewHostTest {
protected:
    void SetUp() override
    {
        ViewHostTest::SetUp();
        g_sub_log.clear();
        g_sub_attached = nullptr;
        g_sub_tree_without_face = false;
        g_sub_mnemonic = g_sub_accelerator = S_OK;
        auto factory = platform::ClassFactory::make(&sub_make_tree);
        // The registration has to stand before a pane is shown, because the tree is made by class
        // id at that time.
        ASSERT_EQ(CoRegisterClassObject(CLSID_RostelTreeView, factory.get(), CLSCTX_INPROC_SERVER, 1, &cookie_), S_OK);
    }
    void TearDown() override
    {
        // The probe is disconnected and the connection point released before the base class tears
        // down the application that owns the project.
        if (probe_cookie_ && point_) point_->Unadvise(probe_cookie_);
        point_ = nullptr;
        ViewHostTest::TearDown();
        // Revoked after the base teardown, so the factory is there for as long as the frame
        // exists.
        CoRevokeClassObject(cookie_);
        g_sub_tree_without_face = false;
    }
    veltax::CSubItemView& pane() { return frame_->m_wndSubItemView; }
    // Gives an empty pointer when no project is open.
    ComPtr<ISubItems> masters()
    {
        ComPtr<ISubItems> out;
        if (project()) project()->QueryInterface(IID_ISubItems, out.put_void());
        return out;
    }
    // The sample with three sub-item masters 基礎, 躯体 and 仕上, master `current` current, the
    // pane shown and a probe listening to the project.
    void open_with_masters(SHORT current)
    {
        open_sample();
        ASSERT_NE(project(), nullptr);
        // The masters come as one step of their own, as a library's items do.
        veltax::DocUndoStep step(project(), veltax::DocUndoStep::Kind::full);
        for (const char16_t* name : {u"基礎", u"躯体", u"仕上"}) {
            ComPtr<IUnknown> items;
            ASSERT_EQ(
                CoCreateInstance(CLSID_RostelDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, items.put_void()),
                S_OK);
            ComPtr<IRostelDocument> fresh;
            items->QueryInterface(IID_IRostelDocument, fresh.put_void());
            ASSERT_TRUE(fresh);
            // The document is initialised before its root item is asked for and named.
            fresh->Init(0);
            ComPtr<IRostel> rostel;
            items->QueryInterface(IID_IRostel, rostel.put_void());
            ASSERT_TRUE(rostel);
            rostel->put_Name(platform::Bstr(name).get());
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_UNKNOWN;
            v.punkVal = items.detach();
            ASSERT_EQ(masters()->Add(v), S_OK);
        }
        project()->put_SubMasterID(current);
        // The masters and the current index are in this one closed step, so the first Undo in a
        // test takes back the pane's action and not this preparation.
        step.close();
        frame_->main_window()->showNormal();
        frame_->main_window()->resize(1000, 700);
        // Shown only after the masters exist, so the pane's contents are filled from a complete
        // project.
        pane().ShowPane(true);
        platform::ui::pump_messages();
        // The probe joins last and so hears nothing of the preparation.
        probe_ = SubProbe::make();
        ComPtr<IConnectionPointContainer> container;
        project()->QueryInterface(IID_IConnectionPointContainer, container.put_void());
        container->FindConnectionPoint(IID_IPropertyNotifySink, point_.put());
        point_->Advise(static_cast<IPropertyNotifySink*>(probe_.get()), &probe_cookie_);
    }
    SHORT master() const
    {
        // Neither a row index nor the -1 of the primary item, so a failed read cannot pass for a
        // real answer.
        SHORT id = -2;
        project()->get_SubMasterID(&id);
        return id;
    }
    SHORT master_count()
    {
        SHORT n = 0;
        masters()->get_Count(&n);
        return n;
    }
    // Asking one COM object for IUnknown gives the same pointer each time, so the result can be
    // compared by address with what the tree's Attach received.
    ComPtr<IUnknown> master_identity(SHORT i)
    {
        ComPtr<IDispatch> item;
        masters()->Item(i, item.put());
        ComPtr<IUnknown> out;
        if (item) item->QueryInterface(IID_IUnknown, out.put_void());
        return out;
    }
    int rows() const
    {
        return static_cast<int>(SendMessage(frame_->m_wndSubItemView.m_wndList, LVM_GETITEMCOUNT, 0, 0));
    }
    int selected_row() const
    {
        // The search starts behind the given index, so -1 includes row 0; the result is -1 when no
        // row is selected.
        return static_cast<int>(
            SendMessage(frame_->m_wndSubItemView.m_wndList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }
    void select_row(int row)
    {
        LVITEM state{};
        // The mask limits the change to the selected bit. The list reports the change to its
        // parent as it does for a click, so the pane's own selection handler runs.
        state.stateMask = LVIS_SELECTED;
        state.state = LVIS_SELECTED;
        SendMessage(pane().m_wndList, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    }
    platform::frame::CommandUI update_of(UINT id)
    {
        platform::frame::CommandUI ui(id);
        // The update code only lets the pane fill in the button's state; the command itself does
        // not run.
        pane().OnCmdMsg(id, platform::frame::CommandCode::update, &ui);
        return ui;
    }

    DWORD cookie_ = 0;
    ComPtr<SubProbe> probe_;
    ComPtr<IConnectionPoint> point_;
    DWORD probe_cookie_ = 0;
};

TEST_F(SubItemViewTest, TheMastersAreListedWithTheCurrentSelectedAndItsItemsInTheTree)
{
    open_with_masters(1);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(selected_row(), 1);
    EXPECT_EQ(master(), 1);
    EXPECT_TRUE(pane().m_bTreeShown);
    // The tree is given the current master's own object: index 1 is 躯体.
    EXPECT_EQ(g_sub_attached, master_identity(1).get());
    // A nonzero cookie shows that the pane is connected to the project's notices.
    EXPECT_NE(pane().m_dwCookie, 0u);
}

TEST_F(SubItemViewTest, SelectingARowMakesItCurrentAndTellsEveryOtherListener)
{
    open_with_masters(1);
    // Drops the calls made while opening, so the count of "edit 0" below covers the selection
    // alone.
    g_sub_log.clear();
    select_row(2);
    EXPECT_EQ(master(), 2);
    EXPECT_EQ(g_sub_attached, master_identity(2).get());
    // At least one, because the number of notices for a single change is not part of the rule.
    EXPECT_GE(sub_count(probe_->heard, 5), 1u);
    // The pane's own sink did not hear it: no binding again (which ends with the edit mode).
    EXPECT_EQ(std::count(g_sub_log.begin(), g_sub_log.end(), "edit 0"), 0);

    // A reload selects the current row again, through the selection handler.
    probe_->heard.clear();
    pane().ReloadList();
    EXPECT_EQ(selected_row(), 2);
    EXPECT_EQ(master(), 2);
    EXPECT_GE(sub_count(probe_->heard, 5), 1u);
}

TEST_F(SubItemViewTest, DeletingTheCurrentMasterIsOneUndoStepAndThePrimaryItemIsItsOwn)
{
    open_with_masters(1);
    const ComPtr<IUnknown> second = master_identity(1);
    pane().OnDeleteSubItem();
    EXPECT_EQ(master_count(), 2);
    // -1 stands for the primary item: deleting the current master does not move on to a
    // neighbouring one.
    EXPECT_EQ(master(), -1);
    EXPECT_EQ(rows(), 2);
    // One Undo brings back both the master and the selection: the count goes from 2 to 3 and the
    // current index from -1 to 1. With two steps, only one of them would return.
    ASSERT_TRUE(SUCCEEDED(engine()->Undo()));
    EXPECT_EQ(master_count(), 3);
    EXPECT_EQ(master(), 1);

    // Back to the primary item: its own step, heard by the pane itself (it binds again).
    g_sub_log.clear();
    pane().OnPrimaryItem();
    EXPECT_EQ(master(), -1);
    // Unlike the selection of a row, this change reaches the pane's own sink, so a new binding is
    // logged.
    EXPECT_GE(std::count(g_sub_log.begin(), g_sub_log.end(), "edit 0"), 1);
    ASSERT_TRUE(SUCCEEDED(engine()->Undo()));
    EXPECT_EQ(master(), 1);
}

TEST_F(SubItemViewTest, TheButtonsFollowTheProjectAndItsCurrentMaster)
{
    struct Row {
        bool open;
        SHORT current;
        bool add, remove, primary, primary_ticked, reg;
    };
    // With master 1 current everything is enabled and the primary button is not ticked. With -1
    // there is nothing to delete and the primary button is ticked. Without a project all are
    // disabled.
    for (const Row& row : {Row{true, 1, true, true, true, false, true}, Row{true, -1, true, false, true, true, true},
                           Row{false, -1, false, false, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << row.open << " " << row.current);
        if (row.open) {
            open_with_masters(row.current);
        } else {
            start();
            // No project is opened in this case, so the pane is told by hand to look for one and
            // finds none.
            pane().AttachDocument();
        }
        EXPECT_EQ(update_of(veltax::ID_SUBITEM_ADD).enabled(), row.add);
        EXPECT_EQ(update_of(veltax::ID_SUBITEM_DELETE).enabled(), row.remove);
        EXPECT_EQ(update_of(veltax::ID_SUBITEM_PRIMARY).enabled(), row.primary);
        EXPECT_EQ(update_of(veltax::ID_SUBITEM_PRIMARY).check() == 1, row.primary_ticked);
        EXPECT_EQ(update_of(veltax::ID_SUBITEM_REGISTER).enabled(), row.reg);
        // Each pass closes its application, while TearDown runs only once at the end, so the probe
        // is disconnected here. The zero cookie keeps TearDown and the next pass from doing it
        // again.
        if (probe_cookie_) point_->Unadvise(probe_cookie_);
        probe_cookie_ = 0;
        point_ = nullptr;
        finish();
        view_ = nullptr;
    }
}

TEST_F(SubItemViewTest, RegisteringWithoutAProjectSaysSoAndAddingAsksTheItemLibrary)
{
    start();
    pane().AttachDocument();
    pane().OnRegisterLibrary();
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"項目ライブラリを登録できる環境が設定されていません");

    // Adding runs the main frame's item quick library before it returns.
    const std::size_t asked = ui_->boxes.size() + ui_->file_dialogs.size();
    open_sample();
    pane().AttachDocument();
    pane().OnAddSubItem();
    // A message box or a file dialog both count as the library's question. The box from the first
    // half is already in the sum, so the test needs growth and not just a nonzero value.
    EXPECT_GT(ui_->boxes.size() + ui_->file_dialogs.size(), asked);
}

TEST_F(SubItemViewTest, AHiddenPaneLeavesTheTreeAloneUntilItsNextPaint)
{
    open_with_masters(0);
    pane().ShowPane(false);
    platform::ui::pump_messages();
    g_sub_log.clear();
    // A refresh while hidden only marks the tree as not shown; the binding is left to a later
    // paint.
    pane().RefreshItemTree();
    EXPECT_FALSE(pane().m_bTreeShown);
    EXPECT_TRUE(g_sub_log.empty());

    pane().ShowPane(true);
    // Cleared by hand, because showing the pane may already have painted it and set the flag.
    pane().m_bTreeShown = FALSE;
    g_sub_log.clear();
    // A sent message is handled before SendMessage returns, so the result can be checked without
    // pumping.
    SendMessage(pane().hwnd(), WM_PAINT, 0, 0);
    EXPECT_TRUE(pane().m_bTreeShown);
    // The tree lets go of the old items before it receives the new ones, and the exact comparison
    // also rules out further logged calls.
    EXPECT_EQ(g_sub_log, (std::vector<std::string>{"detach", "attach"}));
}

TEST_F(SubItemViewTest, Notice16ReloadsOnlyAVisiblePaneAndTheClosingDetaches)
{
    open_with_masters(0);
    for (bool visible : {false, true}) {
        SCOPED_TRACE(visible);
        pane().ShowPane(visible);
        platform::ui::pump_messages();
        // Emptied behind the pane's back, and only after the showing has settled, so that three
        // rows can come only from a reload caused by the notice.
        SendMessage(pane().m_wndList, LVM_DELETEALLITEMS, 0, 0);
        EXPECT_EQ(pane().m_xPropertyNotifySink.OnChanged(16), S_OK);
        // Pumped before counting, so that a reload carried out by a posted message would be seen
        // too.
        platform::ui::pump_messages();
        EXPECT_EQ(rows(), visible ? 3 : 0);
    }
    // A notice the pane has no use for is answered with S_FALSE and not with an error.
    EXPECT_EQ(pane().m_xPropertyNotifySink.OnChanged(7), S_FALSE);
    g_sub_log.clear();
    // The notice -2 ends the binding: the tree is detached once, the connection is given up and
    // the project pointer is dropped.
    EXPECT_EQ(pane().m_xPropertyNotifySink.OnChanged(-2), S_OK);
    EXPECT_EQ(g_sub_log, (std::vector<std::string>{"detach"}));
    EXPECT_EQ(pane().m_dwCookie, 0u);
    EXPECT_EQ(pane().m_pPlanwork, nullptr);
}

TEST_F(SubItemViewTest, TheListAndTheTreeShareTheHeightBelowTheToolbar)
{
    start();
    veltax::CSubItemView& p = pane();
    p.ShowPane(true);
    platform::ui::pump_messages();
    // A fixed toolbar height and pane size make the numbers below independent of the platform's
    // own metrics.
    p.m_wndToolBar.SetHeight(26);
    MoveWindow(p.hwnd(), 0, 0, 240, 300, TRUE);
    p.AdjustLayout();
    const auto rect_of = [&](HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        // Window rectangles are in screen coordinates; the corner is converted to the pane's and
        // the size is added back.
        POINT tl{r.left, r.top};
        ScreenToClient(p.hwnd(), &tl);
        return RECT{tl.x, tl.y, tl.x + r.right - r.left, tl.y + r.bottom - r.top};
    };
    const RECT list = rect_of(p.m_wndList), tree = rect_of(p.m_wndTreeView.hwnd());
    EXPECT_EQ(list.left, -1);
    // The list starts at 26 - 1 = 25, one pixel over the toolbar, and is 240 + 2 = 242 wide, so
    // its side borders fall outside the pane. The height from 25 to 301 is halved: (301 - 25) / 2
    // = 138. The tree therefore starts at 25 + 138 = 163 and ends at 301, one pixel below the
    // pane.
    EXPECT_EQ(list.top, 25);
    EXPECT_EQ(list.right - list.left, 242);
    EXPECT_EQ(list.bottom - list.top, 138);
    EXPECT_EQ(tree.top, 163);
    EXPECT_EQ(tree.bottom - tree.top, 138);
}

// A pane made shown without its tree is not made; one made hidden meets the missing tree at its
// first showing and stands with its list alone.
TEST_F(SubItemViewTest, APaneWhoseTreeCannotBeMadeIsNotCreatedOrStandsWithoutItsTree)
{
    start();
    // Set after start, so it meets the two panes made below, which belong to this test and not to
    // the frame.
    g_sub_tree_without_face = true;
    veltax::CSubItemView shown;
    // Shown at once, the pane makes its contents during Create, so the missing interface fails the
    // whole creation and leaves no tree window behind.
    EXPECT_FALSE(shown.Create(frame_, u"sub", 0xE970, platform::frame::DOCK_RIGHT, {}, true));
    EXPECT_EQ(shown.m_pTreeView, nullptr);
    EXPECT_FALSE(IsWindow(shown.m_wndTreeView.hwnd()));

    veltax::CSubItemView hidden;
    // Hidden, it puts its contents off, so Create succeeds and the list does not exist yet.
    ASSERT_TRUE(hidden.Create(frame_, u"sub", 0xE971, platform::frame::DOCK_RIGHT, {}, false));
    EXPECT_EQ(hidden.m_wndList, nullptr);
    hidden.ShowPane(true);
    platform::ui::pump_messages();
    EXPECT_TRUE(IsWindow(hidden.hwnd()));
    EXPECT_TRUE(IsWindow(hidden.m_wndList));
    // The object was made but lacks the interface, so neither the pointer nor the window of the
    // tree is kept, while the list stays usable.
    EXPECT_EQ(hidden.m_pTreeView, nullptr);
    EXPECT_FALSE(IsWindow(hidden.m_wndTreeView.hwnd()));
}

// Hidden since the frame was made, the pane holds no list, toolbar or tree; its first showing
// makes them and lists the open project's masters.
TEST_F(SubItemViewTest, AHiddenPaneGetsItsContentsWithTheOpenProjectAtItsFirstShowing)
{
    open_sample();
    veltax::CSubItemView& p = pane();
    // The rest means something only if the pane starts hidden; otherwise its contents would
    // already exist.
    ASSERT_FALSE(p.IsVisible());
    EXPECT_EQ(p.m_wndList, nullptr);
    EXPECT_EQ(p.m_pTreeView, nullptr);
    EXPECT_EQ(p.m_wndToolBar.hwnd(), nullptr);
    p.ShowPane(true);
    platform::ui::pump_messages();
    ASSERT_TRUE(IsWindow(p.m_wndList));
    ASSERT_NE(p.m_pTreeView, nullptr);
    EXPECT_TRUE(IsWindow(p.m_wndToolBar.hwnd()));
    EXPECT_NE(p.m_pPlanwork, nullptr);
    EXPECT_TRUE(p.m_bTreeShown);
}

TEST_F(SubItemViewTest, KeysGoToTheTreesMnemonicsFirstAndOnlyThenToItsAccelerators)
{
    start();
    // The tree exists only once the pane has been shown, and the message below needs its window.
    pane().ShowPane(true);
    platform::ui::pump_messages();
    struct Row {
        HRESULT mnemonic, accelerator;
        BOOL consumed;
        std::vector<std::string> asked;
    };
    // A key is consumed only when both answers are S_OK. In the last row the mnemonic call returns
    // S_FALSE, so the accelerator is not asked although it would have said S_OK, and the key goes
    // on to normal handling.
    const Row rows[] = {{S_OK, S_OK, TRUE, {"mnemonic", "accelerator"}},
                        {S_OK, S_FALSE, FALSE, {"mnemonic", "accelerator"}},
                        {S_FALSE, S_OK, FALSE, {"mnemonic"}}};
    MSG msg{};
    msg.hwnd = pane().m_wndTreeView.hwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = 'A';
    for (const Row& row : rows) {
        g_sub_mnemonic = row.mnemonic;
        g_sub_accelerator = row.accelerator;
        g_sub_log.clear();
        EXPECT_EQ(pane().PreTranslateMessage(&msg), row.consumed);
        EXPECT_EQ(g_sub_log, row.asked);
    }
}

}  // namespace
