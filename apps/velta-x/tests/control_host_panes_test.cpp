// The control host panes of the main frame: the outline view, the resource graph and the project
// print panel made by class identifier in their panes, bound to the active project and let go,
// the control's place in the pane, the growth of a pane shown too small, the wheel, the focus,
// closing, the keyboard and a pane whose control is not installed. The three controls are
// stand-ins registered under their class ids that log what the panes ask of them.
#include <platform/com/object.h>
#include <platform/com/variant.h>
#include <platform/frame/status_bar.h>
#include <platform/ui/control.h>
#include <platform/ui/menu.h>

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

#include "control_host_panes.h"
#include "velta_ids.h"
#include "view_fixture.h"

using namespace veltax_test;
using platform::ComPtr;

namespace {

std::vector<std::string> g_host_log;
IUnknown* g_host_attached = nullptr;  // what the last Attach received (not held)
HRESULT g_host_mnemonic = S_OK;
HRESULT g_host_accelerator = S_FALSE;

void host_log(const std::string& what)
{
    g_host_log.push_back(what);
}

template <typename I> struct HostFakeDispatch : I {
    using interface_type = I;
    HRESULT GetTypeInfoCount(UINT* n) override { return n ? (*n = 0, S_OK) : E_POINTER; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

// The keyboard and the wheel as every stand-in answers them, logged under its name.
template <typename D, typename... Faces> class HostFakeControl : public platform::ui::ControlObject<D, Faces...> {
public:
    HRESULT OnDraw(platform::ui::ATL_DRAWINFO&) { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnWindowMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override
    {
        if (msg == WM_MOUSEWHEEL)
            host_log(std::string(D::kName) + " wheel " + std::to_string(wp) + " " + std::to_string(lp));
        if (result) *result = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnMnemonic(MSG*) override
    {
        host_log(std::string(D::kName) + " mnemonic");
        return g_host_mnemonic;
    }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG*) override
    {
        host_log(std::string(D::kName) + " accelerator");
        return g_host_accelerator;
    }
};

class HostFakeOutline final : public HostFakeControl<HostFakeOutline, HostFakeDispatch<IOutlineView>> {
public:
    static constexpr const char* kName = "outline";
    HRESULT STDMETHODCALLTYPE Init() override { return host_log("outline init"), S_OK; }
    HRESULT STDMETHODCALLTYPE Attach(IUnknown* doc) override
    {
        g_host_attached = doc;
        return host_log("outline attach"), S_OK;
    }
    HRESULT STDMETHODCALLTYPE Detach() override { return host_log("outline detach"), S_OK; }
};

// The graph answers its members by name, as the graph library's dual face does; its face is
// answered by the dispatch part, the only part the pane calls.
class HostFakeGraph final : public HostFakeControl<HostFakeGraph, IDispatch> {
public:
    static constexpr const char* kName = "graph";
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IQGraph) return QueryInterface(IID_IDispatch, ppv);
        return HostFakeControl<HostFakeGraph, IDispatch>::query_extra_interface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (count != 1) return DISP_E_UNKNOWNNAME;
        const std::u16string_view name(names[0]);
        if (name == u"Attach") return ids[0] = 27, S_OK;
        if (name == u"Detach") return ids[0] = 28, S_OK;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override
    {
        if (!(flags & DISPATCH_METHOD) || !params) return DISP_E_MEMBERNOTFOUND;
        if (id == 27 && params->cArgs == 1 && params->rgvarg[0].vt == VT_UNKNOWN) {
            g_host_attached = params->rgvarg[0].punkVal;
            return host_log("graph attach"), S_OK;
        }
        if (id == 28 && params->cArgs == 0) return host_log("graph detach"), S_OK;
        return DISP_E_BADPARAMCOUNT;
    }
};

class HostFakePrint final : public HostFakeControl<HostFakePrint, HostFakeDispatch<IVeltaXPrintCtrl>> {
public:
    static constexpr const char* kName = "print";
    HRESULT STDMETHODCALLTYPE Attach(IUnknown* doc) override
    {
        g_host_attached = doc;
        return host_log(doc ? "print attach" : "print attach null"), S_OK;
    }
    HRESULT STDMETHODCALLTYPE Detach() override { return host_log("print detach"), S_OK; }
    HRESULT STDMETHODCALLTYPE SetTablonView(IUnknown* view) override
    {
        return host_log(view ? "print view" : "print view null"), S_OK;
    }
    HRESULT STDMETHODCALLTYPE DoPrint() override { return host_log("print print"), S_OK; }
    HRESULT STDMETHODCALLTYPE Reflesh() override { return host_log("print reflesh"), S_OK; }
};

// An outline control object without the windowless face, for the wheel.
class HostBareOutline final : public platform::ComObject<HostBareOutline, HostFakeDispatch<IOutlineView>> {
public:
    HRESULT STDMETHODCALLTYPE Init() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Attach(IUnknown*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Detach() override { return S_OK; }
};

std::size_t host_count(const std::string& what)
{
    return static_cast<std::size_t>(std::count(g_host_log.begin(), g_host_log.end(), what));
}

RECT host_rect_in(HWND child, HWND parent)
{
    RECT r{};
    GetWindowRect(child, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(parent, &tl);
    ScreenToClient(parent, &br);
    return RECT{tl.x, tl.y, br.x, br.y};
}

bool host_has_focus(HWND window)
{
    QWidget* focus = window->widget()->window()->focusWidget();
    return focus && (focus == window->widget() || window->widget()->isAncestorOf(focus));
}

}  // namespace

class ControlHostPanesTest : public ViewHostTest {
protected:
    void SetUp() override
    {
        ViewHostTest::SetUp();
        g_host_log.clear();
        g_host_attached = nullptr;
        g_host_mnemonic = S_OK;
        g_host_accelerator = S_FALSE;
        host_register(veltax::kOutlineViewClass, &platform::create_class_instance<HostFakeOutline>);
        host_register(veltax::kQGraphClass, &platform::create_class_instance<HostFakeGraph>);
        host_register(veltax::kVeltaXPrintCtrlClass, &platform::create_class_instance<HostFakePrint>);
    }
    void TearDown() override
    {
        ViewHostTest::TearDown();
        for (DWORD cookie : cookies_)
            CoRevokeClassObject(cookie);
    }
    void host_register(const CLSID& clsid, platform::ClassCreator create)
    {
        auto factory = platform::ClassFactory::make(create);
        DWORD cookie = 0;
        ASSERT_EQ(CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, 1, &cookie), S_OK);
        cookies_.push_back(cookie);
    }
    ComPtr<IUnknown> project_identity()
    {
        ComPtr<IUnknown> out;
        if (project()) project()->QueryInterface(IID_IUnknown, out.put_void());
        return out;
    }
    void show(platform::frame::DockingPane& pane)
    {
        frame_->main_window()->showNormal();
        frame_->main_window()->resize(1000, 700);
        pane.ShowPane(true);
        platform::ui::pump_messages();
    }
    // The three panes get their controls as they first show: each shown once.
    void show_hosted()
    {
        for (platform::frame::DockingPane* pane :
             {static_cast<platform::frame::DockingPane*>(&frame_->m_wndOutlineView),
              static_cast<platform::frame::DockingPane*>(&frame_->m_wndResView),
              static_cast<platform::frame::DockingPane*>(&frame_->m_wndPrintView)})
            pane->ShowPane(true);
        platform::ui::pump_messages();
    }
    // The three panes of the frame with their stand-ins' names.
    struct Hosted {
        veltax::ControlHostPane* pane;
        const char* name;
        const char16_t* window_name;
    };
    std::vector<Hosted> hosted()
    {
        return {{&frame_->m_wndOutlineView, "outline", u"OutlineView Control"},
                {&frame_->m_wndResView, "graph", u"QGraph Control"},
                {&frame_->m_wndPrintView, "print", u"PrintControl"}};
    }

    std::vector<DWORD> cookies_;
};

TEST_F(ControlHostPanesTest, EachPaneHoldsItsControlUnderItsIdAndWindowName)
{
    start();
    show_hosted();
    for (const Hosted& h : hosted()) {
        SCOPED_TRACE(h.name);
        ASSERT_NE(h.pane->HostedControl(), nullptr);
        const HWND control = h.pane->m_wndControl.hwnd();
        EXPECT_EQ(GetDlgItem(h.pane->hwnd(), veltax::kHostedControlId), control);
        EXPECT_EQ(veltax::kHostedControlId, 59648u);
        EXPECT_EQ(platform::ui::window_text(control), h.window_name);
    }
    EXPECT_EQ(frame_->m_paneLinks.outline, &frame_->m_wndOutlineView);
    EXPECT_EQ(frame_->m_paneLinks.graph, &frame_->m_wndResView);
    EXPECT_EQ(frame_->m_paneLinks.print, &frame_->m_wndPrintView);
}

TEST_F(ControlHostPanesTest, OutlineAndGraphAreBoundToTheOpenedProjectAndLetGoWhenItCloses)
{
    start();
    show_hosted();
    // Without a project both are only detached; the print panel is not bound by itself.
    EXPECT_GE(host_count("outline detach"), 1u);
    EXPECT_GE(host_count("graph detach"), 1u);
    EXPECT_EQ(host_count("outline attach"), 0u);
    EXPECT_EQ(host_count("graph attach"), 0u);

    g_host_log.clear();
    open_sample();
    ASSERT_NE(project(), nullptr);
    // Each binding detaches before it attaches; the panel gets the project and the form view.
    for (const char* name : {"outline", "graph"}) {
        SCOPED_TRACE(name);
        const auto detach = std::find(g_host_log.begin(), g_host_log.end(), std::string(name) + " detach");
        const auto attach = std::find(g_host_log.begin(), g_host_log.end(), std::string(name) + " attach");
        ASSERT_NE(attach, g_host_log.end());
        EXPECT_LT(detach, attach);
    }
    EXPECT_GE(host_count("print attach"), 1u);
    g_host_log.clear();
    frame_->m_wndResView.AttachDocument();
    EXPECT_EQ(g_host_log, (std::vector<std::string>{"graph detach", "graph attach"}));
    EXPECT_EQ(g_host_attached, project_identity().get());

    g_host_log.clear();
    frame_->OnFileCloseProject();
    EXPECT_GE(host_count("outline detach"), 1u);
    EXPECT_GE(host_count("graph detach"), 1u);
    const auto view_null = std::find(g_host_log.begin(), g_host_log.end(), "print view null");
    const auto print_detach = std::find(g_host_log.begin(), g_host_log.end(), "print detach");
    ASSERT_NE(print_detach, g_host_log.end());
    EXPECT_LT(view_null, print_detach);
}

// The three controls (and their libraries) wait until their panes first show: until then the
// panes stand without them and binding passes them over; shown, each is made and bound to the
// project open then, the others still waiting.
TEST_F(ControlHostPanesTest, HiddenPanesGetTheirControlsBoundToTheOpenProjectWhenFirstShown)
{
    open_sample();
    ASSERT_NE(project(), nullptr);
    EXPECT_FALSE(frame_->m_wndOutlineView.IsVisible());
    EXPECT_FALSE(frame_->m_wndResView.IsVisible());
    EXPECT_EQ(frame_->m_wndOutlineView.HostedControl(), nullptr);
    EXPECT_EQ(frame_->m_wndResView.HostedControl(), nullptr);
    EXPECT_EQ(host_count("outline attach"), 0u);
    EXPECT_EQ(host_count("graph attach"), 0u);
    EXPECT_EQ(frame_->m_wndPrintView.HostedControl(), nullptr);
    EXPECT_EQ(host_count("print attach"), 0u);

    g_host_log.clear();
    show(frame_->m_wndOutlineView);
    ASSERT_NE(frame_->m_wndOutlineView.HostedControl(), nullptr);
    EXPECT_EQ(GetDlgItem(frame_->m_wndOutlineView.hwnd(), veltax::kHostedControlId),
              frame_->m_wndOutlineView.m_wndControl.hwnd());
    EXPECT_EQ(g_host_log, (std::vector<std::string>{"outline detach", "outline attach"}));
    EXPECT_EQ(g_host_attached, project_identity().get());
    EXPECT_EQ(frame_->m_wndResView.HostedControl(), nullptr);

    // Hidden and shown again, the pane keeps its control.
    IUnknown* made = frame_->m_wndOutlineView.HostedControl();
    frame_->m_wndOutlineView.ShowPane(false, false, false);
    show(frame_->m_wndOutlineView);
    EXPECT_EQ(frame_->m_wndOutlineView.HostedControl(), made);

    // The print panel takes the project and the form control as it is made.
    g_host_log.clear();
    show(frame_->m_wndPrintView);
    ASSERT_NE(frame_->m_wndPrintView.HostedControl(), nullptr);
    EXPECT_EQ(g_host_log, (std::vector<std::string>{"print attach", "print view"}));
}

// Printing needs the panel though its pane was never shown: the first print makes it, bound to
// the open project and the form control; a refresh before leaves the missing panel alone.
TEST_F(ControlHostPanesTest, ThePrintCommandsReachThePanelMadeAtTheFirstPrint)
{
    open_sample();
    g_host_log.clear();
    auto panes = veltax::MakeFramePanes(frame_);
    panes->PrintPanelRefresh();
    EXPECT_TRUE(panes->PrintPanelPrint());
    EXPECT_FALSE(frame_->m_wndPrintView.IsVisible());
    EXPECT_EQ(g_host_log, (std::vector<std::string>{"print attach", "print view", "print print"}));
    g_host_log.clear();
    panes->PrintPanelRefresh();
    EXPECT_TRUE(panes->PrintPanelPrint());
    EXPECT_EQ(g_host_log, (std::vector<std::string>{"print reflesh", "print print"}));
}

TEST_F(ControlHostPanesTest, APaneOf100By100IsLaidOutAs160By240WithTheControlOverItsClientArea)
{
    start();
    show_hosted();
    const SIZE layout = veltax::ControlPane::LayoutSize(100, 100);
    EXPECT_EQ(layout.cx, 160);
    EXPECT_EQ(layout.cy, 240);
    const SIZE large = veltax::ControlPane::LayoutSize(400, 300);
    EXPECT_EQ(large.cx, 400);
    EXPECT_EQ(large.cy, 300);
    // Outline and graph: one pixel wider on each side; the print panel also one higher and lower.
    const RECT expected[] = {{-1, 0, 101, 100}, {-1, 0, 101, 100}, {-1, -1, 101, 101}};
    int i = 0;
    for (const Hosted& h : hosted()) {
        SCOPED_TRACE(h.name);
        MoveWindow(h.pane->hwnd(), 0, 0, 100, 100, TRUE);
        SendMessage(h.pane->hwnd(), WM_SIZE, 0, MAKELPARAM(100, 100));
        const RECT r = host_rect_in(h.pane->m_wndControl.hwnd(), h.pane->hwnd());
        EXPECT_EQ(r.left, expected[i].left);
        EXPECT_EQ(r.top, expected[i].top);
        EXPECT_EQ(r.right, expected[i].right);
        EXPECT_EQ(r.bottom, expected[i].bottom);
        ++i;
    }
}

TEST_F(ControlHostPanesTest, AnOutlineOrGraphPaneShownTooSmallGrowsTo100)
{
    start();
    struct Row {
        int cx, cy, want_cx, want_cy;
    };
    for (veltax::ControlHostPane* pane : {static_cast<veltax::ControlHostPane*>(&frame_->m_wndOutlineView),
                                          static_cast<veltax::ControlHostPane*>(&frame_->m_wndResView)})
        for (const Row& row : {Row{300, 20, 300, 100}, Row{30, 200, 100, 200}, Row{300, 200, 300, 200}}) {
            SCOPED_TRACE(testing::Message() << row.cx << "x" << row.cy);
            MoveWindow(pane->hwnd(), 0, 0, row.cx, row.cy, TRUE);
            SendMessage(pane->hwnd(), WM_SHOWWINDOW, TRUE, 0);
            RECT r{};
            GetWindowRect(pane->hwnd(), &r);
            EXPECT_EQ(r.right - r.left, row.want_cx);
            EXPECT_EQ(r.bottom - r.top, row.want_cy);
        }
}

TEST_F(ControlHostPanesTest, TheWheelGoesToTheControlAndIsAlwaysTakenByThePane)
{
    start();
    show_hosted();
    const WPARAM wp = MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120));
    const LPARAM lp = MAKELPARAM(30, 40);
    const std::string args = " " + std::to_string(wp) + " " + std::to_string(lp);
    g_host_log.clear();
    EXPECT_EQ(SendMessage(frame_->m_wndResView.hwnd(), WM_MOUSEWHEEL, wp, lp), TRUE);
    EXPECT_EQ(SendMessage(frame_->m_wndOutlineView.hwnd(), WM_MOUSEWHEEL, wp, lp), TRUE);
    EXPECT_EQ(g_host_log, (std::vector<std::string>{"graph wheel" + args, "outline wheel" + args}));

    // A control without the windowless face: the pane still takes the wheel.
    veltax::COutlineView& outline = frame_->m_wndOutlineView;
    IOutlineView* real = outline.m_pOutlineView;
    ComPtr<IOutlineView> bare;
    ASSERT_EQ(platform::create_class_instance<HostBareOutline>(nullptr, IID_IOutlineView, bare.put_void()), S_OK);
    outline.m_pOutlineView = bare.get();
    g_host_log.clear();
    EXPECT_EQ(SendMessage(outline.hwnd(), WM_MOUSEWHEEL, wp, lp), TRUE);
    EXPECT_TRUE(g_host_log.empty());
    outline.m_pOutlineView = real;
}

TEST_F(ControlHostPanesTest, TheFocusShowsTheLayersOfAShownPropertyPaneAndGoesToTheControl)
{
    open_sample();
    struct Row {
        veltax::ControlHostPane* pane;
        bool property_visible;
        bool switched;
    };
    const Row rows[] = {{&frame_->m_wndOutlineView, true, true},
                        {&frame_->m_wndResView, true, true},
                        {&frame_->m_wndOutlineView, false, false},
                        {&frame_->m_wndPrintView, true, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.pane->GetID() << " " << row.property_visible);
        show(*row.pane);
        log_->property_visible = row.property_visible;
        SetFocus(frame_->m_wndActsView.hwnd());
        log_->categories.clear();
        SendMessage(row.pane->hwnd(), WM_SETFOCUS, 0, 0);
        EXPECT_EQ(!log_->categories.empty(), row.switched);
        if (row.switched) {
            EXPECT_EQ(log_->categories.back(), std::make_pair(2, -1));
        }
        EXPECT_TRUE(host_has_focus(row.pane->m_wndControl.hwnd()));
    }
}

TEST_F(ControlHostPanesTest, TheFocusComingIntoTheOutlineOrGraphControlCountsAsThePanes)
{
    open_sample();
    frame_->main_window()->showNormal();
    QApplication::setActiveWindow(frame_->main_window());
    for (veltax::ViewControlPane* pane : {static_cast<veltax::ViewControlPane*>(&frame_->m_wndOutlineView),
                                          static_cast<veltax::ViewControlPane*>(&frame_->m_wndResView)}) {
        SCOPED_TRACE(pane->GetID());
        show(*pane);
        SetFocus(frame_->m_wndActsView.hwnd());
        platform::ui::pump_messages();
        log_->categories.clear();
        // As a click into the control does: the control's own window takes the focus.
        HWND inner = nullptr;
        ComPtr<IOleWindow> window;
        pane->HostedControl()->QueryInterface(IID_IOleWindow, window.put_void());
        ASSERT_TRUE(window && SUCCEEDED(window->GetWindow(&inner)) && IsWindow(inner));
        SetFocus(inner);
        platform::ui::pump_messages();
        ASSERT_EQ(log_->categories.size(), 1u);
        EXPECT_EQ(log_->categories.back(), std::make_pair(2, -1));
    }
}

TEST_F(ControlHostPanesTest, ClosingTheOutlineOrGraphPaneLaysTheFrameOutAgainClosingThePrintPanelDoesNot)
{
    start();
    QWidget* status_pane = frame_->m_wndStatusBar.element(veltax::ID_STATUSBAR_PANE1);
    ASSERT_NE(status_pane, nullptr);
    struct Row {
        platform::frame::DockingPane* pane;
        bool laid_out;
    };
    for (const Row& row : {Row{&frame_->m_wndOutlineView, true}, Row{&frame_->m_wndResView, true},
                           Row{&frame_->m_wndPrintView, false}}) {
        show(*row.pane);
        frame_->LayoutStatusBar();
        const QRect laid = status_pane->geometry();
        // The status bar's static pane out of place: only laying the frame out puts it back.
        status_pane->setGeometry(laid.x(), laid.y(), 7, laid.height());
        SendMessage(row.pane->hwnd(), WM_CLOSE, 0, 0);
        EXPECT_EQ(status_pane->geometry() == laid, row.laid_out);
        // The pane is hidden, its window and control kept for the next showing.
        EXPECT_FALSE(row.pane->IsVisible());
        EXPECT_TRUE(IsWindow(row.pane->hwnd()));
    }
}

TEST_F(ControlHostPanesTest, KeysGoToTheControlThenTheFramesShortcutsOrToTheMnemonicThenTheAccelerator)
{
    start();
    show_hosted();
    // A shortcut of the frame for the test: F12 toggles the caption bar.
    const ACCEL f9{FVIRTKEY, VK_F12, static_cast<WORD>(veltax::ID_VIEW_CAPTION_BAR)};
    frame_->LoadAccelTable(CreateAcceleratorTable(&f9, 1));
    veltax::COutlineView& outline = frame_->m_wndOutlineView;
    MSG msg{};
    msg.hwnd = outline.m_wndControl.hwnd();
    msg.message = WM_KEYDOWN;

    struct OutlineRow {
        HRESULT accelerator;
        WPARAM key;
        BOOL consumed;
        bool caption_toggled;
    };
    for (const OutlineRow& row : {OutlineRow{S_OK, VK_F12, TRUE, false}, OutlineRow{S_FALSE, VK_F12, TRUE, true},
                                  OutlineRow{S_FALSE, 'A', FALSE, false}}) {
        SCOPED_TRACE(testing::Message() << row.accelerator << " " << row.key);
        g_host_accelerator = row.accelerator;
        msg.wParam = row.key;
        const bool caption = frame_->m_wndCaptionBar.IsVisible();
        EXPECT_EQ(outline.PreTranslateMessage(&msg), row.consumed);
        EXPECT_EQ(frame_->m_wndCaptionBar.IsVisible() != caption, row.caption_toggled);
    }

    // The print panel: its mnemonics first; only a taken mnemonic is offered as an accelerator,
    // and only what both take is consumed.
    veltax::CPrintView& print = frame_->m_wndPrintView;
    msg.hwnd = print.m_wndControl.hwnd();
    msg.wParam = VK_F12;
    struct PrintRow {
        HRESULT mnemonic, accelerator;
        BOOL consumed;
        std::vector<std::string> asked;
    };
    const PrintRow rows[] = {{S_OK, S_OK, TRUE, {"print mnemonic", "print accelerator"}},
                             {S_OK, S_FALSE, FALSE, {"print mnemonic", "print accelerator"}},
                             {S_FALSE, S_OK, FALSE, {"print mnemonic"}}};
    for (const PrintRow& row : rows) {
        g_host_mnemonic = row.mnemonic;
        g_host_accelerator = row.accelerator;
        g_host_log.clear();
        const bool caption = frame_->m_wndCaptionBar.IsVisible();
        EXPECT_EQ(print.PreTranslateMessage(&msg), row.consumed);
        EXPECT_EQ(g_host_log, row.asked);
        // The frame's shortcuts are not the panel's.
        EXPECT_EQ(frame_->m_wndCaptionBar.IsVisible(), caption);
    }
}

TEST_F(ControlHostPanesTest, APaneWhoseControlIsNotInstalledStandsEmpty)
{
    start();
    for (DWORD cookie : cookies_)
        CoRevokeClassObject(cookie);
    cookies_.clear();
    // (The controls are installed with the suite: an object that is no control stands in for
    // the print panel, as a library that cannot make it would.)
    host_register(veltax::kVeltaXPrintCtrlClass, &platform::create_class_instance<HostBareOutline>);
    veltax::CPrintView print;
    EXPECT_TRUE(print.Create(frame_, u"print", 0xE962, platform::frame::DOCK_RIGHT, {}, false));
    for (veltax::ControlHostPane* pane : {static_cast<veltax::ControlHostPane*>(&print)}) {
        EXPECT_TRUE(IsWindow(pane->hwnd()));
        EXPECT_EQ(pane->HostedControl(), nullptr);
        EXPECT_EQ(pane->m_wndControl.hwnd(), nullptr);
        EXPECT_EQ(GetDlgItem(pane->hwnd(), veltax::kHostedControlId), nullptr);
    }
    // Binding, the wheel and the panel's commands pass over the empty panes.
    g_host_log.clear();
    print.Detach();
    EXPECT_FALSE(print.HasControl());
    EXPECT_FALSE(print.DoPrint());
    print.Reflesh();
    EXPECT_TRUE(g_host_log.empty());
}

TEST_F(ControlHostPanesTest, TheInstalledGraphIsHeldBoundToTheOpenedProjectAndLetGoWhenItCloses)
{
    // The graph library's own control, as the program makes it.
    CoRevokeClassObject(cookies_[1]);
    cookies_.erase(cookies_.begin() + 1);
    start();
    veltax::CResView& pane = frame_->m_wndResView;
    show(pane);
    ASSERT_NE(pane.m_pGraph, nullptr);
    ComPtr<IUnknown> document;
    EXPECT_EQ(pane.m_pGraph->get_Document(document.put()), S_FALSE);

    open_sample();
    ASSERT_NE(project(), nullptr);
    ASSERT_EQ(pane.m_pGraph->get_Document(document.put()), S_OK);
    EXPECT_EQ(document.get(), project_identity().get());
    document.reset();
    SHORT layers = 0;
    EXPECT_EQ(pane.m_pGraph->get_MaxLayer(&layers), S_OK);
    EXPECT_GT(layers, 0);
    // Its page list, as the property pane and the form editor ask for it.
    CAUUID pages{};
    ASSERT_EQ(ComPtr<IQGraph>(pane.m_pGraph).query<ISpecifyPropertyPages>()->GetPages(&pages), S_OK);
    EXPECT_EQ(pages.cElems, 7u);
    CoTaskMemFree(pages.pElems);

    frame_->OnFileCloseProject();
    EXPECT_EQ(pane.m_pGraph->get_Document(document.put()), S_FALSE);
}
