// The item views pane: the item tree and list attached to the project's layers (sort mode 1, no
// editing in the read-only view modes), the change sink with its waiting while the pane is
// hidden, the layout, the growth of a too small pane, the wheel, the keyboard, the focus and a
// failed creation. The two item controls are stand-ins registered under their class ids that log
// what the pane asks of them.
#include <platform/com/object.h>
#include <platform/ui/control.h>

#include <rostelpane/ids.h>
#include <rostelpane/iviews.h>

#include <QMainWindow>

#include "acts_view.h"
#include "view_fixture.h"

using namespace veltax_test;
using platform::ComPtr;

namespace {

std::vector<std::string> g_acts_log;
// Serves for comparing addresses only, since no reference keeps the object alive.
IUnknown* g_acts_attached = nullptr;  // what the last Attach received (not held)
std::vector<std::pair<WPARAM, LPARAM>> g_acts_wheel;
HRESULT g_acts_mnemonic = S_OK;
HRESULT g_acts_accelerator = S_OK;
bool g_acts_list_without_face = false;

template <typename I> struct ActsFakeDispatch : I {
    using interface_type = I;
    HRESULT GetTypeInfoCount(UINT* n) override { return n ? (*n = 0, S_OK) : E_POINTER; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

// The members both item controls share, logged under the control's name.
template <typename D, typename I>
class ActsFakeView : public platform::ui::ControlObject<D, ActsFakeDispatch<I>> {
public:
    HRESULT OnDraw(platform::ui::ATL_DRAWINFO&) { return S_OK; }
    // Attaching null gets its own log entry, so it can't pass for a real attach in the compared
    // logs.
    HRESULT STDMETHODCALLTYPE Attach(IUnknown* doc) override
    {
        g_acts_attached = doc;
        return log(doc ? "attach" : "attach null");
    }
    HRESULT STDMETHODCALLTYPE Detach() override { return log("detach"); }
    HRESULT STDMETHODCALLTYPE Init() override { return log("init"); }
    HRESULT STDMETHODCALLTYPE get_AutoActivate(LONG* v) override { return *v = 0, S_OK; }
    HRESULT STDMETHODCALLTYPE put_AutoActivate(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Invalidate() override { return log("invalidate"); }
    HRESULT STDMETHODCALLTYPE AttachDocument(IDispatch*) override { return log("attach document"); }
    HRESULT STDMETHODCALLTYPE get_IsFrame(LONG* v) override { return *v = 0, S_OK; }
    HRESULT STDMETHODCALLTYPE put_IsFrame(LONG) override { return S_OK; }
    // Reading a mode is not logged, writing one is, so a pane that looks at the mode first still
    // gives the expected log.
    HRESULT STDMETHODCALLTYPE get_EditMode(SHORT* v) override { return *v = edit_, S_OK; }
    HRESULT STDMETHODCALLTYPE put_EditMode(SHORT v) override { return edit_ = v, log("edit " + std::to_string(v)); }
    HRESULT STDMETHODCALLTYPE get_SortMode(SHORT* v) override { return *v = sort_, S_OK; }
    HRESULT STDMETHODCALLTYPE put_SortMode(SHORT v) override { return sort_ = v, log("sort " + std::to_string(v)); }

protected:
    // D is the concrete control, whose kName starts the entry. Returning S_OK lets a method log
    // and answer in one expression.
    HRESULT log(const std::string& what)
    {
        g_acts_log.push_back(std::string(D::kName) + " " + what);
        return S_OK;
    }
    SHORT edit_ = 1, sort_ = 0;
};

class ActsFakeTree final : public ActsFakeView<ActsFakeTree, IRostelTreeView> {
public:
    static constexpr const char* kName = "tree";
    // Logged although no test expects it: a pane that attached the tree this way would fail the
    // comparison of whole logs.
    HRESULT STDMETHODCALLTYPE AttachEx(IUnknown*, IUnknown*) override { return log("attach ex"); }
    HRESULT STDMETHODCALLTYPE AttachNode(IDispatch*, IDispatch*) override { return log("attach node"); }
};

class ActsFakeList final : public ActsFakeView<ActsFakeList, IRostelListView> {
public:
    static constexpr const char* kName = "list";
    // Wheel messages are kept with their raw parameters, and other messages are accepted without a
    // trace. The caller may pass no result pointer.
    HRESULT STDMETHODCALLTYPE OnWindowMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override
    {
        if (msg == WM_MOUSEWHEEL) g_acts_wheel.emplace_back(wp, lp);
        if (result) *result = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnMnemonic(MSG*) override { return g_acts_mnemonic; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG*) override { return g_acts_accelerator; }
};

// The flag is read at each creation, not at registration, so a test can set it after SetUp and
// affect just the lists made from then on.
HRESULT acts_make_list(IUnknown* outer, REFIID riid, void** ppv)
{
    // A list class that does not answer the list's interface, for the failed creation.
    if (g_acts_list_without_face) return ActsFakeTree::create_instance(outer, riid, ppv);
    return ActsFakeList::create_instance(outer, riid, ppv);
}

// The whole log of one AttachDocument with a project open: 4 entries for the opening detach and 4
// for each control make 12, and read-only adds one "edit 0" for each control, 14 in all. The order
// counts, because the tests compare complete vectors: sorting comes before attaching, and the tree
// is finished before the list begins.
std::vector<std::string> acts_expected_attach(bool read_only)
{
    // The attach starts with a detach of both.
    std::vector<std::string> out{"tree detach", "tree invalidate", "list detach", "list invalidate"};
    for (const char* name : {"tree", "list"}) {
        for (const char* step : {" detach", " sort 1", " attach", " init"})
            out.push_back(std::string(name) + step);
        if (read_only) out.push_back(std::string(name) + " edit 0");
    }
    return out;
}

// Counts exact entries, so "list attach" does not include "list attach null" or "list attach
// document".
std::size_t acts_count(const std::string& what)
{
    return static_cast<std::size_t>(std::count(g_acts_log.begin(), g_acts_log.end(), what));
}

// GetWindowRect answers in screen coordinates. Converting both corners to the parent's client area
// makes the result independent of where the window stands on the screen.
RECT acts_rect_in(HWND child, HWND parent)
{
    RECT r{};
    GetWindowRect(child, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(parent, &tl);
    ScreenToClient(parent, &br);
    return RECT{tl.x, tl.y, br.x, br.y};
}

}  // namespace

class ActsViewTest : public ViewHostTest {
protected:
    void SetUp() override
    {
        ViewHostTest::SetUp();
        g_acts_log.clear();
        g_acts_wheel.clear();
        g_acts_attached = nullptr;
        g_acts_mnemonic = g_acts_accelerator = S_OK;
        g_acts_list_without_face = false;
        acts_register(CLSID_RostelTreeView, &platform::create_class_instance<ActsFakeTree>);
        acts_register(CLSID_RostelListView, &acts_make_list);
    }
    // The pane was created on the fixture's frame, so it goes before the base class tears down.
    void TearDown() override
    {
        pane_.reset();
        ViewHostTest::TearDown();
        for (DWORD cookie : cookies_)
            CoRevokeClassObject(cookie);
        g_acts_list_without_face = false;
    }
    // COM takes its own reference to the factory, so the local one may end here. The cookie is
    // kept only after a successful registration, so TearDown revokes nothing that was never
    // registered. The 1 is REGCLS_MULTIPLEUSE: one registration serves any number of creations.
    void acts_register(const CLSID& clsid, platform::ClassCreator create)
    {
        auto factory = platform::ClassFactory::make(create);
        DWORD cookie = 0;
        ASSERT_EQ(CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, 1, &cookie), S_OK);
        cookies_.push_back(cookie);
    }
    // The pane on the started program's frame (made at the first use).
    veltax::CActsView& pane()
    {
        // Needs frame_, so start() or open_sample() comes first. With a project open the creation
        // already attaches and writes to the log, which is why tests that compare logs touch
        // pane() before clearing. The check is an EXPECT because ASSERT can't be used in a
        // function that returns a value.
        if (!pane_) {
            pane_ = std::make_unique<veltax::CActsView>();
            EXPECT_TRUE(pane_->Create(frame_, u"items", 0xE951, platform::frame::DOCK_BOTTOM, {}, false));
        }
        return *pane_;
    }
    // COM guarantees one fixed IUnknown pointer per object, whichever interface was asked, so this
    // address can be compared with what Attach received. It is null when there are no layers.
    ComPtr<IUnknown> layers_identity()
    {
        ComPtr<IUnknown> out;
        if (auto l = layers()) l->QueryInterface(IID_IUnknown, out.put_void());
        return out;
    }
    // The main window and the pane shown.
    void show_pane()
    {
        // A window counts as visible only when its parents are, so the main window is shown before
        // the pane.
        frame_->main_window()->showNormal();
        frame_->main_window()->resize(900, 700);
        pane().ShowPane(true);
        platform::ui::pump_messages();
    }

    std::vector<DWORD> cookies_;
    std::unique_ptr<veltax::CActsView> pane_;
};

TEST_F(ActsViewTest, BothControlsAreAttachedToTheLayersSortedAndReadOnlyInTheReadOnlyViewModes)
{
    open_sample();
    ASSERT_NE(project(), nullptr);
    EXPECT_EQ(GetDlgItem(pane().hwnd(), 0xE900), pane().m_wndTreeView.hwnd());
    EXPECT_EQ(GetDlgItem(pane().hwnd(), 0xE901), pane().m_wndListView.hwnd());
    // Mode 0 allows editing and expects 12 entries; modes 1 and 2 expect the 14 that include "edit
    // 0".
    for (SHORT mode : {SHORT(0), SHORT(1), SHORT(2)}) {
        SCOPED_TRACE(mode);
        project()->put_ViewMode(mode);
        // Cleared after the mode change, so that anything the change itself set off stays out of
        // the comparison.
        g_acts_log.clear();
        pane().AttachDocument();
        EXPECT_EQ(g_acts_log, acts_expected_attach(mode > 0));
        EXPECT_EQ(g_acts_attached, layers_identity().get());
        EXPECT_NE(pane().m_dwCookie, 0u);
    }
}

// The frame's item pane, hidden at start, takes the opened project on its first showing (its
// controls only show it), then follows it until it is closed.
TEST_F(ActsViewTest, TheMainFramesItemPaneShowsTheOpenedProjectUntilItIsClosed)
{
    open_sample();
    ASSERT_NE(project(), nullptr);
    veltax::CActsView& framed = frame_->m_wndActsView;
    ASSERT_NE(framed.m_pListView, nullptr);
    ASSERT_FALSE(IsWindowVisible(framed.hwnd()));
    // The controls exist at this point but have not been attached: a hidden pane just notes that
    // it must refresh.
    EXPECT_EQ(acts_count("list attach"), 0u);
    EXPECT_EQ(framed.m_dwCookie, 0u);
    EXPECT_TRUE(framed.m_bRefreshOnShow);

    g_acts_log.clear();
    frame_->main_window()->showNormal();
    framed.ShowPane(true);
    platform::ui::pump_messages();
    EXPECT_EQ(acts_count("tree attach"), 1u);
    EXPECT_EQ(acts_count("list attach"), 1u);
    EXPECT_EQ(g_acts_attached, layers_identity().get());
    EXPECT_NE(framed.m_dwCookie, 0u);

    g_acts_log.clear();
    frame_->OnFileCloseProject();
    EXPECT_EQ(framed.m_dwCookie, 0u);
    EXPECT_EQ(framed.m_pDocUnknown, nullptr);
    // The exact number of detaches during closing is left open; one is enough.
    EXPECT_GE(acts_count("list detach"), 1u);
}

TEST_F(ActsViewTest, WithoutAProjectBothControlsStayDetachedAndNothingIsAdvised)
{
    start();
    veltax::CActsView& items = pane();
    g_acts_log.clear();
    items.AttachDocument();
    // With no layers the attach stops after the opening detach, and there is no object to take a
    // change sink, so the cookie stays 0.
    EXPECT_EQ(g_acts_log, (std::vector<std::string>{"tree detach", "tree invalidate", "list detach", "list invalidate"}));
    EXPECT_EQ(pane().m_dwCookie, 0u);
    EXPECT_EQ(pane().m_pDocUnknown, nullptr);
}

TEST_F(ActsViewTest, ANoticeWhileHiddenWaitsForTheNextShowingWhichReattachesOnce)
{
    open_sample();
    ASSERT_FALSE(IsWindowVisible(pane().hwnd()));
    ASSERT_NE(pane().m_dwCookie, 0u);
    g_acts_log.clear();
    // The notice is accepted with S_OK even though the work is put off; m_bRefreshOnShow carries
    // it to the next showing.
    EXPECT_EQ(pane().m_xPropertyNotifySink.OnChanged(-1), S_OK);
    EXPECT_EQ(acts_count("list attach"), 0u);
    EXPECT_TRUE(pane().m_bRefreshOnShow);

    show_pane();
    ASSERT_TRUE(IsWindowVisible(pane().hwnd()));
    EXPECT_EQ(acts_count("tree attach"), 1u);
    EXPECT_EQ(acts_count("list attach"), 1u);
    EXPECT_FALSE(pane().m_bRefreshOnShow);

    // Visible: every re-attaching notice re-attaches at once.
    for (DISPID id : {-12, -10, -1, 1}) {
        SCOPED_TRACE(id);
        g_acts_log.clear();
        EXPECT_EQ(pane().m_xPropertyNotifySink.OnChanged(id), S_OK);
        EXPECT_EQ(g_acts_log, acts_expected_attach(false));
    }
}

TEST_F(ActsViewTest, TheProjectsClosingDetachesAndOtherNoticesDoNothing)
{
    open_sample();
    // Shown first, because a hidden pane would leave the log empty merely by waiting.
    show_pane();
    g_acts_log.clear();
    // S_FALSE marks a notice the pane does not act on, unlike the S_OK for those it handles.
    EXPECT_EQ(pane().m_xPropertyNotifySink.OnChanged(5), S_FALSE);
    EXPECT_EQ(pane().m_xPropertyNotifySink.OnRequestEdit(1), S_FALSE);
    EXPECT_TRUE(g_acts_log.empty());

    EXPECT_EQ(pane().m_xPropertyNotifySink.OnChanged(-2), S_OK);
    EXPECT_EQ(acts_count("tree detach"), 1u);
    EXPECT_EQ(acts_count("list detach"), 1u);
    EXPECT_EQ(pane().m_dwCookie, 0u);
    // The closed project is no longer held or followed.
    EXPECT_EQ(pane().m_pDocUnknown, nullptr);
}

TEST_F(ActsViewTest, TheTreeIsAtMost201PixelsWideAndTheListTakesTheRestFrom200)
{
    start();
    struct Row {
        int cx;
        LONG list_width;
    };
    // The list gets cx - 200 but never less than 0: 640 gives 440, 201 gives 1, and 150 gives 0
    // instead of -50. The tree keeps its 201 pixels in all four rows, even in a pane of 150, and
    // so overlaps the list's first pixel column.
    for (const Row& row : {Row{150, 0}, Row{200, 0}, Row{201, 1}, Row{640, 440}}) {
        SCOPED_TRACE(row.cx);
        MoveWindow(pane().hwnd(), 0, 0, row.cx, 300, TRUE);
        // Called with the exact numbers, so that window borders, which make the client area
        // smaller than the window, can't shift the result.
        pane().OnSize(row.cx, 300);
        const RECT tree = acts_rect_in(pane().m_wndTreeView.hwnd(), pane().hwnd());
        const RECT list = acts_rect_in(pane().m_wndListView.hwnd(), pane().hwnd());
        EXPECT_EQ(tree.left, 0);
        EXPECT_EQ(tree.right, 201);
        EXPECT_EQ(tree.bottom - tree.top, 300);
        EXPECT_EQ(list.left, 200);
        EXPECT_EQ(list.right - list.left, row.list_width);
        EXPECT_EQ(list.bottom - list.top, 300);
    }
}

TEST_F(ActsViewTest, APaneShownTooLowGrowsTo100AndKeepsItsWidth)
{
    start();
    MoveWindow(pane().hwnd(), 0, 0, 300, 40, TRUE);
    // The handler is called directly, so the growth from 40 to 100 is tested without showing the
    // window.
    pane().OnShowWindow(true);
    RECT r{};
    GetWindowRect(pane().hwnd(), &r);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 100);
}

TEST_F(ActsViewTest, TheWheelGoesToTheList)
{
    start();
    // One wheel notch backwards with Ctrl held: the low word has the key, the high word the
    // distance. The cast keeps the bits of -120 as 0xFF88. Both parameters must reach the list
    // unchanged, with no conversion of the point.
    const WPARAM wp = MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120));
    const LPARAM lp = MAKELPARAM(30, 40);
    SendMessage(pane().hwnd(), WM_MOUSEWHEEL, wp, lp);
    ASSERT_EQ(g_acts_wheel.size(), 1u);
    EXPECT_EQ(g_acts_wheel[0], std::make_pair(wp, lp));
}

TEST_F(ActsViewTest, OnlyKeysTheListTakesAsMnemonicAndAcceleratorAreConsumed)
{
    start();
    struct Row {
        HRESULT mnemonic, accelerator;
        BOOL consumed;
    };
    // A key is consumed only when both answers are S_OK. S_FALSE also passes SUCCEEDED(), so a
    // pane that tested with that macro would fail the last two rows.
    for (const Row& row : {Row{S_OK, S_OK, TRUE}, Row{S_OK, S_FALSE, FALSE}, Row{S_FALSE, S_OK, FALSE}}) {
        g_acts_mnemonic = row.mnemonic;
        g_acts_accelerator = row.accelerator;
        MSG msg{};
        // Addressed to the list's window, as a key is when the list has the focus.
        msg.hwnd = pane().m_wndListView.hwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = 'A';
        EXPECT_EQ(pane().PreTranslateMessage(&msg), row.consumed) << row.mnemonic << " " << row.accelerator;
    }
}

TEST_F(ActsViewTest, TheFocusSwitchesAShownPropertyPaneToTheLayersWhenAProjectIsOpen)
{
    struct Row {
        bool open, property_visible;
        bool switched;
    };
    // Both conditions are needed: a hidden property pane is left alone, and so is a shown one
    // without a project.
    for (const Row& row : {Row{true, true, true}, Row{true, false, false}, Row{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << row.open << row.property_visible);
        if (row.open) {
            open_sample();
        } else {
            start();
        }
        // Cleared after opening, so only a switch caused by the focus message counts.
        log_->categories.clear();
        log_->property_visible = row.property_visible;
        SendMessage(pane().hwnd(), WM_SETFOCUS, 0, 0);
        EXPECT_EQ(!log_->categories.empty(), row.switched);
        if (row.switched) {
            EXPECT_EQ(log_->categories.back(), std::make_pair(2, -1));
        }
        // Each row runs the program afresh: the pane goes while its frame still exists, then the
        // program ends, and no view pointer is carried into the next row.
        pane_.reset();
        finish();
        view_ = nullptr;
    }
}

TEST_F(ActsViewTest, APaneWhoseListLacksItsInterfaceIsNotCreated)
{
    start();
    // Set after start(), so the main frame's own pane already has a proper list and only the pane
    // below meets the faulty class.
    g_acts_list_without_face = true;
    // A local pane, because pane() expects its creation to succeed.
    veltax::CActsView extra;
    EXPECT_FALSE(extra.Create(frame_, u"items", 0xE950, platform::frame::DOCK_BOTTOM));
    // The tree's class works, yet neither its interface nor its window may remain after the list
    // has failed.
    EXPECT_EQ(extra.m_pTreeView, nullptr);
    EXPECT_EQ(extra.m_pListView, nullptr);
    EXPECT_FALSE(IsWindow(extra.m_wndTreeView.hwnd()));
}
