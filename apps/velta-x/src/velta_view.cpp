// The network view host (see velta_view.h): creation, attachment, layout, window and private
// messages, layer tabs, Undo and Redo, host-object requests and the undo-history switch. The
// command map's editing, printing and style commands are in view_commands.cpp.
#include "velta_view.h"

#include <platform/com/memory.h>
#include <platform/com/ole_control.h>
#include <platform/frame/app.h>
#include <platform/frame/tab_strip.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <arrowpane/ids.h>
#include <common/saved_place.h>
#include <arrowpane/iprojview.h>
#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <rostelstore/irostel.h>

#include "doc_undo_step.h"
#include "globals.h"
#include "main_frame.h"
#include "undo_view_spot.h"
#include "velta_app.h"
#include "velta_doc.h"
#include "velta_view_panes.h"
#include "velta_ids.h"
#include "velta_strings.h"
#include "velta_view_strings.h"

namespace veltax {

using platform::ComPtr;

BOOL RefreshPending = FALSE;

namespace {

constexpr char16_t kSystemSection[] = u"System";
constexpr SHORT kProgressLineMode = 4;
constexpr int kCategoryLayer = 2;
constexpr int kCategoryActivity = 3;
constexpr int kCategoryItem = 4;
constexpr int kCategoryCalendar = 5;
// What the undo-history switch turns the history on with.
constexpr SHORT kHistoryDefault = 26;

// Host objects a hosted control may ask for.
constexpr UINT kHostProject = 39000;
constexpr UINT kHostApplication = 39001;
constexpr UINT kHostBrowser = 39002;
constexpr UINT kHostNothing = 39003;
constexpr UINT kHostShellHelper = 39005;

// The framework's context-help requests; the view offers no help.
constexpr UINT kCommandHelp = 0x0365;
constexpr UINT kHelpHitTest = 0x0366;

CMainFrame* current_main_frame()
{
    platform::frame::Application* app = platform::frame::Application::current();
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}

SHORT profile_short(std::u16string_view entry, int default_value)
{
    platform::frame::Application* app = platform::frame::Application::current();
    const UINT value = app ? app->GetProfileInt(kSystemSection, entry, default_value) : default_value;
    return static_cast<SHORT>(value & 0xFFFF);
}

// The identity of an object (for comparing layers).
ComPtr<IUnknown> identity_of(IUnknown* object)
{
    ComPtr<IUnknown> out;
    if (object) object->QueryInterface(IID_IUnknown, out.put_void());
    return out;
}

}  // namespace

ComPtr<IUnknown> GetWebBrowserUnknown()
{
    CMainFrame* frame = current_main_frame();
    if (!frame) return {};
    std::unique_ptr<ViewPanes> panes = PanesOf(frame);
    return panes ? panes->WebBrowser() : ComPtr<IUnknown>();
}

CVeltaXView::CVeltaXView()
{
    register_commands();
}

CVeltaXView::~CVeltaXView()
{
    if (m_pProjView) {
        m_pProjView->DetachBrowser();
        m_pProjView->DetachShellmate();
        m_pProjView->Release();
        m_pProjView = nullptr;
    }
}

CVeltaXDoc* CVeltaXView::document() const
{
    return dynamic_cast<CVeltaXDoc*>(GetDocument());
}

IPlanwork* CVeltaXView::project() const
{
    CVeltaXDoc* doc = document();
    return doc ? doc->m_pPlanwork.get() : nullptr;
}

CMainFrame* CVeltaXView::main_frame() const
{
    return current_main_frame();
}

ViewPanes* CVeltaXView::panes()
{
    CMainFrame* frame = main_frame();
    if (!frame) return nullptr;
    if (!panes_) panes_ = PanesOf(frame);
    return panes_.get();
}

// ---- creation ----

BOOL CVeltaXView::Create(HWND parent, int id)
{
    if (!View::Create(parent, id)) return FALSE;
    const HWND self = hwnd();

    // The activity toolbar: the input modes, commands to the view.
    if (m_wndActToolBar.Create(self, self, this, GetParentFrame(), kActToolBarId)) {
        const std::pair<UINT, const char16_t*> buttons[] = {
            {ID_INPUT_SELECT, view_text::kToolSelect},          {ID_INPUT_SELECT + 1, view_text::kToolSingle},
            {ID_INPUT_SELECT + 2, view_text::kToolMulti},       {ID_INPUT_SELECT + 3, view_text::kToolComment},
            {ID_INPUT_SELECT + 4, view_text::kToolThunder},     {ID_INPUT_SELECT + 7, view_text::kToolOutline},
            {ID_INPUT_SELECT + 8, view_text::kToolMilestone},
        };
        std::vector<UINT> ids;
        for (const auto& b : buttons)
            ids.push_back(b.first);
        m_wndActToolBar.LoadToolBar(ids);
        for (const auto& [button, text] : buttons) {
            m_wndActToolBar.SetButtonText(button, text);
            m_wndActToolBar.SetButtonTooltip(button, text);
        }
    }

    RECT client{};
    GetClientRect(self, &client);
    const HRESULT made =
        m_wndProjView.CreateControl(CLSID_ProjView, u"ProjView", WS_CHILD | WS_VISIBLE | 0x200, client, self, kProjViewId);
    if (SUCCEEDED(made))
        m_wndTabPage = platform::ui::create_window(self, RECT{0, 0, 0, 0}, WS_CHILD, {}, static_cast<int>(kTabPageId));
    if (m_wndTabPage) ShowWindow(m_wndTabPage, SW_HIDE);
    if (FAILED(made) || !m_wndTabPage) {
        m_wndProjView.DestroyWindow();
        ::DestroyWindow(self);
        return FALSE;
    }
    if (!m_wndLayerTab.Create(self, kLayerTabId)) return FALSE;
    // The strip lies under the control and the toolbar: only its tab area shows.
    SetWindowPos(m_wndLayerTab.hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_wndLayerTab.on_active_tab_click = [this] {
        if (ViewPanes* p = panes(); p && p->PropertyPaneShown()) p->ShowPropertyCategory(kCategoryLayer, -1);
    };

    ComPtr<IProjView> view = m_wndProjView.control<IProjView>();
    if (!view) {
        m_wndProjView.DestroyWindow();
        ::DestroyWindow(self);
        return FALSE;
    }
    m_pProjView = view.detach();

    const SHORT input_mode = profile_short(u"InputMode", 0);
    const SHORT line_shape = profile_short(u"LineShape", 0);
    const SHORT line_style = profile_short(u"LineStyle", 0);
    const SHORT activate = profile_short(u"IsActivatePropertyPage", 1);
    m_pProjView->put_InputMode(input_mode > 2 ? 0 : input_mode);
    m_pProjView->put_LineShape(line_shape > 6 ? 0 : line_shape);
    m_pProjView->put_LineStyle(line_style > 6 ? 0 : line_style);
    m_pProjView->put_IsActivatePropertyPage(activate);
    RECT r{};
    GetClientRect(self, &r);
    OnSize(r.right - r.left, r.bottom - r.top);
    return TRUE;
}

// ---- attachment ----

void CVeltaXView::OnInitialUpdate()
{
    m_pSelection = nullptr;
    View::OnInitialUpdate();
    IPlanwork* proj = project();
    ViewPanes* p = panes();
    // The control hands the program's line settings on to the project as its drawing defaults;
    // setting up the view is no edit, so a project that was unmodified stays so.
    CVeltaXDoc* doc = document();
    const bool was_unmodified = proj && doc && !doc->IsModified();

    // The project's own defaults when it has them, else the program's.
    ComPtr<IUnknown> system;
    if (proj) {
        ComPtr<IVeltaSystem> own;
        if (SUCCEEDED(proj->QueryInterface(IID_IVeltaSystem, own.put_void())) && own)
            system = identity_of(own.get());
        else if (theSystem)
            system = identity_of(theSystem.get());
    }

    if (proj && m_pProjView) {
        m_pProjView->Attach(identity_of(proj).get());
        if (main_frame()) {
            m_pProjView->AttachBrowser(GetWebBrowserUnknown().get());
            m_pProjView->AttachShellmate(p ? p->ShellHelper().get() : nullptr);
        }
        m_pProjView->SetSystemUnknown(system.get());
        ComPtr<IVeltaSystem> defaults;
        if (system) system->QueryInterface(IID_IVeltaSystem, defaults.put_void());
        LONG combo = 0;
        if (defaults) defaults->get_IsItemCombo(&combo);
        m_pProjView->put_IsItemCombo(combo);
        const CVeltaXApp* app = theApp();
        const int shape = app ? app->m_nLineShapeCmd - static_cast<int>(ID_LINE_SHAPE_FIRST) : 0;
        const int style = app ? app->m_nLineStyleCmd - static_cast<int>(ID_LINE_STYLE_FIRST) : 0;
        m_pProjView->put_LineShape(static_cast<SHORT>(shape >= 1 && shape <= 6 ? shape : 0));
        m_pProjView->put_LineStyle(static_cast<SHORT>(style >= 1 && style <= 5 ? style : 0));
    } else if (m_pProjView) {
        m_pProjView->Detach();
        m_pProjView->DetachBrowser();
        m_pProjView->DetachShellmate();
        m_pProjView->Reflesh();
    }

    if (p) {
        if (proj)
            p->FormViewSetSystem(system.get());
        else
            p->FormViewInit(1);
    }
    UpdateLayerTabs();
    // The control painted the empty start before a project came (a new project is made after
    // it): its own window is drawn again for what it shows now.
    if (m_pProjView) {
        ComPtr<IOleWindow> window;
        HWND control = nullptr;
        if (SUCCEEDED(m_pProjView->QueryInterface(IID_IOleWindow, window.put_void())) && window &&
            SUCCEEDED(window->GetWindow(&control)) && IsWindow(control))
            InvalidateRect(control, nullptr, TRUE);
    }
    if (was_unmodified) doc->SetModifiedFlag(FALSE);
}

void CVeltaXView::OnUpdate(platform::frame::View*, LPARAM, void*)
{
    if (IsWindow(m_wndProjView.hwnd())) {
        InvalidateRect(m_wndProjView.hwnd(), nullptr, TRUE);
        UpdateLayerTabs();
    } else if (IsWindow(hwnd())) {
        InvalidateRect(hwnd(), nullptr, TRUE);
    }
}

void CVeltaXView::detach_control()
{
    if (!m_pProjView) return;
    m_pProjView->Detach();
    m_pProjView->DetachBrowser();
    m_pProjView->DetachShellmate();
}

// ---- layout and window messages ----

void CVeltaXView::OnSize(int cx, int cy)
{
    if (!IsWindow(m_wndProjView.hwnd())) return;
    int tab_area = 0;
    if (IsWindow(m_wndLayerTab.hwnd())) {
        MoveWindow(m_wndLayerTab.hwnd(), 0, 0, cx, cy, TRUE);
        m_wndLayerTab.place_bar();
        tab_area = m_wndLayerTab.GetTabAreaHeight();
    }
    int top = 0;
    if (IsWindow(m_wndActToolBar.hwnd())) {
        top = m_wndActToolBar.CalcFixedHeight();
        MoveWindow(m_wndActToolBar.hwnd(), 0, 0, cx, top, TRUE);
    }
    MoveWindow(m_wndProjView.hwnd(), 0, top, cx, std::max(0, cy - top - tab_area), TRUE);
}

LRESULT CVeltaXView::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == platform::frame::AFX_WM_CHANGE_ACTIVE_TAB) return OnChangeActiveTab();
    if (msg == platform::frame::AFX_WM_ON_RENAME_TAB)
        return OnRenameTab(static_cast<int>(wp), lp ? std::u16string_view(reinterpret_cast<LPCWSTR>(lp)) : u"");
    if (msg >= PVN_NETWORK_CLICK && msg <= PVN_SHOW_HEADER_PROPERTIES) return OnControlMessage(msg, wp);
    switch (msg) {
    case WM_SIZE:
        OnSize(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        return 0;
    case WM_SETMESSAGESTRING:
        // The network view's input mode and the prompts of its loops, in the status pane.
        if (CMainFrame* frame = main_frame())
            frame->m_wndStatusBar.SetPaneText(
                ID_STATUSBAR_PANE1, lp && *reinterpret_cast<LPCWSTR>(lp) ? std::u16string_view(reinterpret_cast<LPCWSTR>(lp))
                                                                           : strings::kStatusPane);
        return 0;
    case WM_SETFOCUS:
        if (ViewPanes* p = panes()) p->RedrawFrame();
        if (IsWindow(m_wndProjView.hwnd())) SetFocus(m_wndProjView.hwnd());
        return 0;
    case WM_PAINT: {
        // The children paint themselves.
        PAINTSTRUCT ps{};
        if (BeginPaint(hwnd(), &ps)) EndPaint(hwnd(), &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        if (m_pProjView) return 0;
        break;
    case WM_MOUSEWHEEL:
        // The wheel with Ctrl zooms the network: a view setting of the main frame's zoom, not an
        // edit of the project.
        if (m_pProjView && (LOWORD(wp) & MK_CONTROL)) {
            if (CMainFrame* frame = main_frame()) frame->StepNetworkZoom(static_cast<short>(HIWORD(wp)));
            return TRUE;
        }
        if (m_pProjView) {
            ComPtr<IOleInPlaceObjectWindowless> windowless;
            m_pProjView->QueryInterface(IID_IOleInPlaceObjectWindowless, windowless.put_void());
            if (windowless) {
                POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
                LRESULT result = 0;
                windowless->OnWindowMessage(
                    WM_MOUSEWHEEL,
                    MAKEWPARAM(LOWORD(wp), HIWORD(wp)),
                    MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)), &result);
            }
            return TRUE;
        }
        break;
    case WM_KEYDOWN:
        if (wp == VK_DELETE && m_pProjView) m_pProjView->DoSelectedDelete();
        break;
    case WM_RBUTTONUP: {
        POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(hwnd(), &pt);
        OnContextMenu(pt);
        return 0;
    }
    case WM_CONTEXTMENU:
        // The view's own right button was taken as WM_RBUTTONUP already.
        if (reinterpret_cast<HWND>(wp) != hwnd()) OnContextMenu(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return 0;
    case WM_NOTIFY: {
        if (wp >= platform::ui::kHostObjectFirst && wp <= platform::ui::kHostObjectLast &&
            OnHostObjectRequest(wp, lp))
            return 0;
        const auto* header = reinterpret_cast<const NMHDR*>(lp);
        // The control navigated through the web companion's browser: the pane shows it.
        if (header && header->idFrom == kProjViewId && header->code == PVN_HYPERLINK_NAVIGATED) {
            if (ViewPanes* p = panes()) p->ShowWebPane();
            return 0;
        }
        break;
    }
    case WM_DESTROY:
        if (IsWindow(m_wndActToolBar.hwnd())) ::DestroyWindow(m_wndActToolBar.hwnd());
        m_wndLayerTab.RemoveAllTabs();
        if (IsWindow(m_wndLayerTab.hwnd())) ::DestroyWindow(m_wndLayerTab.hwnd());
        detach_control();
        m_wndProjView.DestroyWindow();
        break;
    case kCommandHelp:
    case kHelpHitTest:
        return 0;
    default:
        break;
    }
    return View::WindowProc(msg, wp, lp);
}

BOOL CVeltaXView::PreTranslateMessage(MSG* msg)
{
    // A key pressed in the print-form pane is the pane's: its control's keys, then the program's
    // shortcuts with the pane receiving the command (Ctrl+A selects the form's elements there).
    if (CMainFrame* frame = main_frame(); frame && msg->message == WM_KEYDOWN && msg->hwnd) {
        const HWND form_pane = frame->m_wndFormView.hwnd();
        if (IsWindow(form_pane) && (msg->hwnd == form_pane || IsChild(form_pane, msg->hwnd)))
            return frame->m_wndFormView.PreTranslateMessage(msg);
    }
    BOOL consumed = FALSE;
    if (m_pProjView && msg->message != WM_RBUTTONDOWN) {
        ComPtr<IOleControl> control;
        ComPtr<IOleInPlaceActiveObject> active;
        m_pProjView->QueryInterface(IID_IOleControl, control.put_void());
        m_pProjView->QueryInterface(IID_IOleInPlaceActiveObject, active.put_void());
        if (control && control->OnMnemonic(msg) == S_OK && active && active->TranslateAccelerator(msg) == S_OK)
            consumed = TRUE;
    }
    if (msg->message == WM_RBUTTONDOWN && IsWindow(m_wndLayerTab.hwnd())) {
        POINT pt = msg->pt;
        ScreenToClient(m_wndLayerTab.hwnd(), &pt);
        const int tab = m_wndLayerTab.GetTabFromPoint(pt);
        if (tab >= 0 && m_nTabSyncGuard == 0) {
            m_nTabSyncGuard = 1;
            IPlanwork* proj = project();
            ComPtr<IProjLayers> layers;
            SHORT count = 0;
            if (proj && SUCCEEDED(proj->QueryInterface(IID_IProjLayers, layers.put_void())) && layers &&
                SUCCEEDED(layers->get_Count(&count)) && tab < count) {
                ComPtr<IDispatch> item;
                if (SUCCEEDED(layers->Item(static_cast<SHORT>(tab), item.put())) && item) {
                    proj->put_CurrentLayer(identity_of(item.get()).get());
                    m_wndLayerTab.SetActiveTab(tab);
                }
            }
            --m_nTabSyncGuard;
        }
    }
    return consumed ? TRUE : View::PreTranslateMessage(msg);
}

void CVeltaXView::OnContextMenu(POINT screen)
{
    IPlanwork* proj = project();
    if (!proj || !IsWindow(m_wndLayerTab.hwnd())) return;
    leave_progress_line_mode();
    POINT pt = screen;
    ScreenToClient(m_wndLayerTab.hwnd(), &pt);
    const int tab = m_wndLayerTab.GetTabFromPoint(pt);
    // Only the layers' tabs have the menu; the last tab adds a layer.
    if (tab < 0 || tab >= m_wndLayerTab.GetTabsNum() - 1) return;
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, ID_LAYER_MENU_NEW, view_text::kLayerMenuNew);
    AppendMenu(menu, MF_STRING, ID_LAYER_MENU_COPY, view_text::kLayerMenuCopy);
    AppendMenu(menu, MF_STRING, ID_LAYER_MENU_DELETE, view_text::kLayerMenuDelete);
    AppendMenu(menu, MF_STRING, ID_LAYER_MENU_ALIGN, view_text::kLayerMenuAlign);
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, ID_LAYER_MENU_PROPERTY, view_text::kLayerMenuProperty);
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd(), nullptr);
    DestroyMenu(menu);
}

// ---- helpers ----

void CVeltaXView::in_undo_step(const std::function<void()>& change)
{
    DocUndoStep step(project());
    change();
}

void CVeltaXView::leave_progress_line_mode()
{
    if (!m_pProjView) return;
    SHORT mode = 0;
    if (SUCCEEDED(m_pProjView->get_InputMode(&mode)) && mode == kProgressLineMode) {
        m_pProjView->put_InputMode(0);
        m_pProjView->Reflesh();
    }
}

void CVeltaXView::switch_property_pane(int category, int index)
{
    if (ViewPanes* p = panes(); p && p->PropertyPaneShown()) p->ShowPropertyCategory(category, index);
}

void CVeltaXView::show_property_pane_then(int category, int index)
{
    ViewPanes* p = panes();
    if (!p) return;
    p->ShowPropertyPane();
    if (p->PropertyPaneEnabled()) p->ShowPropertyCategory(category, index);
}

void CVeltaXView::request_refresh()
{
    CMainFrame* frame = main_frame();
    if (!frame) return;
    RefreshPending = TRUE;
    PostMessage(frame->hwnd(), WM_USER, 0, 0);
}

short CVeltaXView::view_mode() const
{
    SHORT mode = 0;
    if (IPlanwork* proj = project()) proj->get_ViewMode(&mode);
    return mode;
}

bool CVeltaXView::has_selection() const
{
    LONG exists = 0;
    return m_pProjView && SUCCEEDED(m_pProjView->get_IsExistSelection(&exists)) && exists != 0;
}

// ---- layer tabs ----

void CVeltaXView::UpdateLayerTabs()
{
    if (updating_tabs_ > 0 || !IsWindow(hwnd()) || !IsWindow(m_wndLayerTab.hwnd())) return;
    ++updating_tabs_;
    CVeltaXDoc* doc = document();
    if (!doc || !doc->m_pPlanwork) {
        m_wndLayerTab.SetRedraw(false);
        m_wndLayerTab.RemoveAllTabs();
        m_wndLayerTab.SetRedraw(true);
        InvalidateRect(m_wndLayerTab.hwnd(), nullptr, TRUE);
    } else if (m_wndLayerTab.FillFromDocument(doc->m_pPlanwork.get())) {
        doc->SetupCurrentLayer();
    }
    --updating_tabs_;
}

LRESULT CVeltaXView::OnChangeActiveTab()
{
    if (m_nTabSyncGuard > 0) return -1;
    IPlanwork* proj = project();
    ComPtr<IProjLayers> layers;
    if (!m_pProjView || !proj || FAILED(proj->QueryInterface(IID_IProjLayers, layers.put_void())) || !layers) return 0;
    m_pProjView->ResetSelection();
    const int index = m_wndLayerTab.GetActiveTab();
    SHORT count = 0;
    layers->get_Count(&count);
    if (index == count) {
        CVeltaXDoc* doc = document();
        in_undo_step([doc] {
            if (doc) doc->OnCmdMsg(ID_LAYER_NEW_CURRENT, platform::frame::CommandCode::command, nullptr);
        });
        UpdateLayerTabs();
    } else {
        ComPtr<IDispatch> item;
        ComPtr<IProjLayer> layer;
        if (index < 0 || FAILED(layers->Item(static_cast<SHORT>(index), item.put())) || !item ||
            FAILED(item->QueryInterface(IID_IProjLayer, layer.put_void())) || !layer)
            return 0;
        LONG shown = 0;
        layer->get_IsShow(&shown);
        if (shown == 0) {
            if (AfxMessageBox(view_text::kHiddenLayerQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES) {
                ComPtr<IUnknown> current;
                proj->get_CurrentLayer(current.put());
                SHORT at = -1;
                if (current) layers->FindIndex(current.get(), &at);
                ++m_nTabSyncGuard;
                m_wndLayerTab.SetActiveTab(at);
                --m_nTabSyncGuard;
                return 1;
            }
            in_undo_step([&] {
                layer->put_IsShow(1);
                proj->put_CurrentLayer(identity_of(item.get()).get());
            });
        } else {
            in_undo_step([&] { proj->put_CurrentLayer(identity_of(item.get()).get()); });
        }
        proj->RequestNotify(nullptr, -1);
    }
    if (main_frame()) {
        leave_progress_line_mode();
        switch_property_pane(kCategoryLayer, -1);
    }
    return 0;
}

LRESULT CVeltaXView::OnRenameTab(int index, std::u16string_view label)
{
    if (m_nTabSyncGuard > 0) return -1;
    IPlanwork* proj = project();
    ComPtr<IProjLayers> layers;
    if (!m_pProjView || !proj || FAILED(proj->QueryInterface(IID_IProjLayers, layers.put_void())) || !layers) return 0;
    SHORT count = 0;
    layers->get_Count(&count);
    if (index == count) {
        m_wndLayerTab.SetTabLabel(index, kNewLayerTabLabel);
        return 0;
    }
    ComPtr<IDispatch> item;
    ComPtr<IRostel> layer;
    if (index < 0 || index > count || FAILED(layers->Item(static_cast<SHORT>(index), item.put())) || !item ||
        FAILED(item->QueryInterface(IID_IRostel, layer.put_void())) || !layer)
        return 0;
    leave_progress_line_mode();
    // The new name is one undo step of its own, so that undoing a later edit keeps it.
    const platform::Bstr name(label);
    in_undo_step([&] { layer->put_Name(name.get()); });
    proj->RequestNotify(nullptr, -1);
    return 0;
}

// ---- the control's private messages ----

LRESULT CVeltaXView::OnControlMessage(UINT msg, WPARAM wp)
{
    if (!main_frame()) return 0;
    const int low = static_cast<int>(LOWORD(wp));
    switch (msg) {
    case PVN_NETWORK_CLICK:
        switch_property_pane(has_selection() ? kCategoryActivity : kCategoryLayer, -1);
        if (wp != 0) request_refresh();
        break;
    case PVN_ITEM_CLICK:
        switch_property_pane(kCategoryItem, low);
        break;
    case PVN_HEADER_CLICK:
        switch_property_pane(kCategoryCalendar, low);
        break;
    case PVN_SHOW_PROPERTIES:
        show_property_pane_then(has_selection() ? kCategoryActivity : kCategoryLayer, -1);
        if (wp != 0) request_refresh();
        break;
    case PVN_SHOW_ITEM_PROPERTIES:
        show_property_pane_then(kCategoryItem, low);
        break;
    case PVN_SHOW_HEADER_PROPERTIES:
        show_property_pane_then(kCategoryCalendar, low);
        break;
    default:
        break;
    }
    return 0;
}

// ---- Undo and Redo ----

void CVeltaXView::undo_or_redo(bool undo)
{
    if (RefreshPending || m_nTabSyncGuard >= 1) return;
    IPlanwork* proj = project();
    ComPtr<IQCmdProc> engine;
    if (proj) proj->QueryInterface(IID_IQCmdProc, engine.put_void());
    // Ctrl+Z and Ctrl+Y reach here even while their commands are disabled: with no step to take
    // the project stays as it is, where it was marked changed and closing asked to save it. (A
    // locked view mode does not stop them: the step below runs in view mode 0.)
    if (!has_step(engine.get(), undo)) return;
    RefreshPending = TRUE;
    bool back_at_saved = false;
    if (engine) {
        // The history notes where the project stands if it is unchanged since its save, before
        // anything below touches it (the guard opened and closed again records nothing).
        engine->SetSemapho(1);
        engine->SetSemapho(0);
        ViewPanes* p = panes();
        if (m_pProjView) m_pProjView->ResetSelection();
        if (p) p->FormViewDetach();
        SHORT mode = 0;
        proj->get_ViewMode(&mode);
        proj->put_ViewMode(0);
        {
            GlobalOperation operation;
            if (operation.entered()) {
                const ViewSpot spot = TakeViewSpot(proj);
                // Either step changes the project from what it is now, and the project takes a
                // snapshot back as it stood, changed or not: it is marked changed first, and the
                // history marks it unchanged when the step comes back to its saved state.
                if (CVeltaXDoc* doc = document()) doc->SetModifiedFlag(TRUE);
                if (undo) {
                    engine->Undo();
                    m_pSelection = nullptr;
                } else {
                    engine->Redo();
                }
                // Unchanged now: the step came back to the state the project was saved in.
                back_at_saved = common::DocumentClean(identity_of(proj).get());
                // The snapshot's scroll position is that of an older moment: the view stays
                // where the planner looks, unless what the step changed lies elsewhere.
                ShowChangedObjects(proj, m_wndProjView.hwnd(), spot);
                ForgetCurrentNodes(proj);
            }
            proj->put_ViewMode(mode);
            if (main_frame()) {
                if (p) p->FormViewAttach(identity_of(proj).get());
                proj->NotifyChanged();
                if (p) p->PrintPanelRefresh();
                UpdateLayerTabs();
                // The step took the selection away: a property pane that showed it shows what a
                // click beside every object shows, where it kept an empty selection category.
                if (p && p->PropertyPaneShown() && p->PropertyCategory() == kCategoryActivity)
                    p->ShowPropertyCategory(kCategoryLayer, -1);
            }
        }
    }
    // Setting the view up again above wrote to the project: one that the step brought back to
    // its saved state is unchanged all the same.
    if (back_at_saved)
        if (CVeltaXDoc* doc = document()) doc->SetModifiedFlag(FALSE);
    RefreshPending = FALSE;
}

bool CVeltaXView::has_step(IQCmdProc* engine, bool undo)
{
    LONG can = 0;
    if (!engine) return false;
    if (undo)
        engine->CanUndo(&can);
    else
        engine->CanRedo(&can);
    return can != 0;
}

// ---- the undo-history switch ----

void CVeltaXView::OnToggleUndoHistory()
{
    ComPtr<IQCmdProc> engine;
    if (IPlanwork* proj = project()) proj->QueryInterface(IID_IQCmdProc, engine.put_void());
    if (!engine) return;
    SHORT limit = kHistoryDefault;
    if (FAILED(engine->get_UndoMax(&limit))) limit = kHistoryDefault;
    if (limit == 0) {
        engine->put_UndoMax(kHistoryDefault);
        AfxMessageBox(view_text::kHistoryOn, MB_OK | MB_ICONINFORMATION);
    } else if (AfxMessageBox(view_text::kHistoryClearQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        engine->put_UndoMax(0);
    }
}

// ---- host objects ----

bool CVeltaXView::OnHostObjectRequest(WPARAM id, LPARAM request)
{
    IPlanwork* proj = project();
    switch (id) {
    case kHostProject: {
        ComPtr<IDispatch> dispatch;
        if (proj) proj->QueryInterface(IID_IDispatch, dispatch.put_void());
        platform::ui::AnswerHostObject(request, dispatch.get());
        return true;
    }
    case kHostBrowser:
        platform::ui::AnswerHostObject(request, proj ? GetWebBrowserUnknown().get() : nullptr);
        return true;
    case kHostShellHelper: {
        ComPtr<IUnknown> helper;
        if (ViewPanes* p = panes()) helper = p->ShellHelper();
        // The helper's automation face when it has one, else the helper itself.
        ComPtr<IDispatch> dispatch;
        if (helper) helper->QueryInterface(IID_IDispatch, dispatch.put_void());
        platform::ui::AnswerHostObject(request, dispatch ? static_cast<IUnknown*>(dispatch.get()) : helper.get());
        return true;
    }
    case kHostApplication:  // the program offers no automation object
    case kHostNothing:
        platform::ui::AnswerHostObject(request, nullptr);
        return true;
    default:  // 39004, 39006: taken, the slot left as it is
        return true;
    }
}

}  // namespace veltax
