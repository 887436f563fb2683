// The item views pane (see acts_view.h): creation of the two item controls, attachment to the
// project's layers, the change sink, layout, showing, focus, the wheel and the keyboard.
#include "acts_view.h"

#include <platform/com/ole_control.h>
#include <platform/frame/app.h>
#include <platform/ui/control.h>
#include <platform/ui/window.h>

#include <rostelpane/ids.h>
#include <rostelpane/iviews.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayers.h>

#include <algorithm>

#include "main_frame.h"
#include "velta_doc.h"
#include "velta_view_panes.h"

namespace veltax {

using platform::ComPtr;

namespace {

constexpr int kActsTreeWidth = 201;
constexpr int kActsListLeft = 200;
constexpr int kActsCategoryLayer = 2;

// The project of the main window's active document; null without a main window, active
// document or project.
IPlanwork* acts_active_project()
{
    platform::frame::FrameWindow* main = PaneMainWindow();
    auto* doc = main ? dynamic_cast<CVeltaXDoc*>(main->GetActiveDocument()) : nullptr;
    return doc ? doc->m_pPlanwork.get() : nullptr;
}

CMainFrame* acts_main_frame()
{
    return dynamic_cast<CMainFrame*>(PaneMainWindow());
}

// Detach, sort mode 1, attach to the layers, initialise, no editing in the read-only view modes.
template <typename View> void acts_attach_control(View* view, HWND window, IUnknown* layers, SHORT view_mode)
{
    if (!view) return;
    view->Detach();
    view->put_SortMode(1);
    view->Attach(layers);
    view->Init();
    if (view_mode > 0) view->put_EditMode(0);
    if (IsWindow(window)) InvalidateRect(window, nullptr, TRUE);
}

}  // namespace

HRESULT CActsView::OnDocumentChanged(DISPID dispid)
{
    switch (dispid) {
    case -12:
    case -10:
    case -1:
    case 1:
        // A full re-attach is the refresh; a hidden pane waits for its next showing.
        if (IsWindow(hwnd()) && IsWindowVisible(hwnd()))
            AttachDocument();
        else
            m_bRefreshOnShow = true;
        return S_OK;
    case -2:
        DetachDocument();
        return S_OK;
    default:
        return S_FALSE;
    }
}

CActsView::CActsView() = default;

CActsView::~CActsView()
{
    unadvise_sink();
    release_controls();
}

void CActsView::release_controls()
{
    if (m_pListView) {
        m_pListView->Detach();
        m_pListView->Release();
        m_pListView = nullptr;
    }
    if (m_pTreeView) {
        m_pTreeView->Detach();
        m_pTreeView->Release();
        m_pTreeView = nullptr;
    }
}

// ---- creation ----

int CActsView::OnCreate()
{
    if (DockingPane::OnCreate() == -1) return -1;
    const HWND self = hwnd();
    RECT client{};
    GetClientRect(self, &client);
    constexpr DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_VSCROLL;
    bool made = SUCCEEDED(m_wndTreeView.CreateControl(CLSID_RostelTreeView, u"", style, client, self, kActsTreeId)) &&
                SUCCEEDED(m_wndListView.CreateControl(CLSID_RostelListView, u"", style, client, self, kActsListId));
    if (made) {
        ComPtr<IRostelTreeView> tree = m_wndTreeView.control<IRostelTreeView>();
        ComPtr<IRostelListView> list = m_wndListView.control<IRostelListView>();
        made = tree && list;
        if (made) {
            m_pTreeView = tree.detach();
            m_pListView = list.detach();
        }
    }
    if (!made) {
        m_wndListView.DestroyWindow();
        m_wndTreeView.DestroyWindow();
        ::DestroyWindow(self);
        return -1;
    }
    platform::ui::set_pre_translate(self, [this](MSG* msg) { return PreTranslateMessage(msg) != FALSE; });
    OnSize(client.right - client.left, client.bottom - client.top);
    AttachDocument();
    return 0;
}

// ---- attachment ----

void CActsView::AttachDocument()
{
    if (!PaneMainWindow()) return;
    DetachDocument();
    IPlanwork* project = acts_active_project();
    if (!project) return;
    ComPtr<IUnknown> doc;
    project->QueryInterface(IID_IUnknown, doc.put_void());
    SHORT view_mode = 0;
    project->get_ViewMode(&view_mode);
    ComPtr<IProjLayers> layers;
    project->QueryInterface(IID_IProjLayers, layers.put_void());
    ComPtr<IUnknown> layers_unknown;
    if (layers) layers->QueryInterface(IID_IUnknown, layers_unknown.put_void());

    acts_attach_control(m_pTreeView, m_wndTreeView.hwnd(), layers_unknown.get(), view_mode);
    acts_attach_control(m_pListView, m_wndListView.hwnd(), layers_unknown.get(), view_mode);

    // An advise left from before goes first; the controls stay attached.
    unadvise_sink();
    // The project is held even where it takes no sink, until the next attachment or detachment.
    m_pDocUnknown = doc;
    advise_sink(doc.get());
}

void CActsView::DetachDocument()
{
    unadvise_sink();
    if (m_pTreeView) {
        m_pTreeView->Detach();
        m_pTreeView->Invalidate();
    }
    if (m_pListView) {
        m_pListView->Detach();
        m_pListView->Invalidate();
    }
}

void CActsView::RefreshView()
{
    const HWND list = m_wndListView.hwnd();
    if (IsWindow(list) && IsWindowVisible(list) && PaneMainWindow()) InvalidateRect(list, nullptr, TRUE);
}

// ---- layout, showing, focus ----

void CActsView::OnSize(int cx, int cy)
{
    // The tree keeps its width and the list starts under its right edge; in a pane of 200
    // pixels or less the tree alone is visible.
    if (IsWindow(m_wndTreeView.hwnd())) MoveWindow(m_wndTreeView.hwnd(), 0, 0, kActsTreeWidth, std::max(0, cy), TRUE);
    if (IsWindow(m_wndListView.hwnd()))
        MoveWindow(m_wndListView.hwnd(), kActsListLeft, 0, std::max(0, cx - kActsListLeft), std::max(0, cy), TRUE);
}

void CActsView::OnShowWindow(bool shown)
{
    if (!shown) return;
    if (m_bRefreshOnShow) {
        AttachDocument();
        m_bRefreshOnShow = false;
    }
    fit_shown_size();
}

void CActsView::OnSetFocus()
{
    CMainFrame* main = acts_main_frame();
    if (!main || !acts_active_project()) return;
    if (std::unique_ptr<ViewPanes> panes = PanesOf(main); panes && panes->PropertyPaneShown())
        panes->ShowPropertyCategory(kActsCategoryLayer, -1);
}

// ---- messages ----

LRESULT CActsView::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_ERASEBKGND:
        if (m_pTreeView || m_pListView) return 1;
        break;
    case WM_MOUSEWHEEL:
        if (forward_wheel(m_pListView, wp, lp)) return 0;
        break;
    case WM_CLOSE:
        if (CMainFrame* main = acts_main_frame()) main->RepaintFrame();
        break;
    case WM_DESTROY:
        // The pane goes with the main frame: laying out a frame that is being torn down would
        // touch its dying windows, so only the controls are let go here.
        unadvise_sink();
        release_controls();
        m_wndListView.DestroyWindow();
        m_wndTreeView.DestroyWindow();
        break;
    default:
        break;
    }
    return ControlPane::WindowProc(msg, wp, lp);
}

BOOL CActsView::PreTranslateMessage(MSG* msg)
{
    if (!msg || !m_pListView) return FALSE;
    ComPtr<IOleControl> control;
    ComPtr<IOleInPlaceActiveObject> active;
    m_pListView->QueryInterface(IID_IOleControl, control.put_void());
    m_pListView->QueryInterface(IID_IOleInPlaceActiveObject, active.put_void());
    // Only what both the list's mnemonics and its accelerators take is consumed.
    return control && control->OnMnemonic(msg) == S_OK && active && active->TranslateAccelerator(msg) == S_OK;
}

}  // namespace veltax
