// The control host panes (see control_host_panes.h): creation of the hosted control, binding,
// layout, showing, focus, the wheel, closing and the keyboard.
#include "control_host_panes.h"

#include <platform/com/ole_control.h>
#include <platform/com/variant.h>
#include <platform/frame/app.h>
#include <platform/frame/document.h>
#include <platform/ui/control.h>
#include <platform/ui/menu.h>
#include <platform/ui/window.h>

#include <QApplication>
#include <QWidget>

#include <schedra/iplanwork.h>

#include "main_frame.h"
#include "velta_doc.h"
#include "velta_view_panes.h"

namespace veltax {

using platform::ComPtr;

namespace {

constexpr int kHostCategoryLayer = 2;

CMainFrame* host_main_frame()
{
    return dynamic_cast<CMainFrame*>(PaneMainWindow());
}

// The project of the main window's active document; null without a main window, active
// document or project.
IPlanwork* host_active_project()
{
    platform::frame::FrameWindow* main = PaneMainWindow();
    auto* doc = main ? dynamic_cast<CVeltaXDoc*>(main->GetActiveDocument()) : nullptr;
    return doc ? doc->m_pPlanwork.get() : nullptr;
}

// Calls a method of a dual face by name, with no argument or one object; its result is the
// control's own business.
void host_call_by_name(IDispatch* object, const char16_t* name, IUnknown* argument, bool with_argument)
{
    if (!object) return;
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(platform::dispatch_get_id(object, name, &id))) return;
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_UNKNOWN;
    arg.punkVal = argument;
    DISPPARAMS params{};
    if (with_argument) {
        params.rgvarg = &arg;
        params.cArgs = 1;
    }
    VARIANT result;
    VariantInit(&result);
    object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    VariantClear(&result);
}

template <typename Face> void host_release(Face*& face)
{
    if (face) face->Release();
    face = nullptr;
}

}  // namespace

// ---- what the three panes share ----

ControlHostPane::~ControlHostPane() = default;

int ControlHostPane::OnCreate()
{
    if (DockingPane::OnCreate() == -1) return -1;
    // A pane whose control serves only what it shows gets it when it first shows (its library
    // loads then); until then it stands as a pane without a control does.
    if (made_when_shown() && !IsWindowVisible(hwnd())) {
        control_due_ = true;
        return 0;
    }
    make_control();
    return 0;
}

void ControlHostPane::make_control()
{
    control_due_ = false;
    const HWND self = hwnd();
    RECT client{};
    GetClientRect(self, &client);
    constexpr DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL;
    const bool made = SUCCEEDED(m_wndControl.CreateControl(control_class(), control_window_name(), style, client, self,
                                                           kHostedControlId)) &&
                      take_control();
    if (!made) {
        // The pane stands empty: the frame's layout and commands do not depend on its control.
        release_control();
        m_wndControl.DestroyWindow();
        return;
    }
    platform::ui::set_pre_translate(self, [this](MSG* msg) { return PreTranslateMessage(msg) != FALSE; });
    OnSize(client.right - client.left, client.bottom - client.top);
    on_control_made();
}

void ControlHostPane::EnsureControl()
{
    if (control_due_ && IsWindow(hwnd())) make_control();
}

void ControlHostPane::OnShowWindow(bool shown)
{
    if (shown) EnsureControl();
}

void ControlHostPane::OnSize(int, int)
{
    const HWND control = m_wndControl.hwnd();
    if (!IsWindow(hwnd()) || !IsWindow(control)) return;
    RECT client{};
    GetClientRect(hwnd(), &client);
    const RECT r = control_rect(client);
    SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ControlHostPane::OnSetFocus() {}

LRESULT ControlHostPane::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_ERASEBKGND && HostedControl()) return erase_answer();
    if (msg == WM_DESTROY) {
        control_due_ = false;
        release_control();
        m_wndControl.DestroyWindow();
    }
    return ControlPane::WindowProc(msg, wp, lp);
}

// ---- the outline and graph panes ----

ViewControlPane::ViewControlPane() = default;

ViewControlPane::~ViewControlPane() = default;

void ViewControlPane::on_control_made()
{
    AttachDocument();
    // A click into the control gives the focus to the control's own window, never to the pane:
    // the focus coming into the pane from elsewhere counts as the pane's own, so the property
    // pane follows a click into the outline or the graph as it follows the pane's activation.
    focus_watch_ = std::make_unique<QObject>();
    QObject::connect(qApp, &QApplication::focusChanged, focus_watch_.get(), [this](QWidget* before, QWidget* now) {
        QWidget* self = IsWindow(hwnd()) ? hwnd()->widget() : nullptr;
        const auto inside = [self](QWidget* w) { return self && w && (w == self || self->isAncestorOf(w)); };
        if (inside(now) && !inside(before)) show_layer_category();
    });
}

RECT ViewControlPane::control_rect(const RECT& c) const
{
    return RECT{c.left - 1, c.top, c.right + 1, c.bottom};
}

void ViewControlPane::AttachDocument()
{
    if (!HostedControl()) return;
    control_detach();
    IPlanwork* project = host_active_project();
    if (!project) return;
    ComPtr<IUnknown> identity;
    project->QueryInterface(IID_IUnknown, identity.put_void());
    if (identity) control_attach(identity.get());
    if (const HWND control = m_wndControl.hwnd(); IsWindow(control)) InvalidateRect(control, nullptr, TRUE);
}

bool ViewControlPane::HasWindow() const
{
    return IsWindow(hwnd());
}

void ViewControlPane::Attach(platform::frame::Document*, IUnknown*)
{
    AttachDocument();
}

void ViewControlPane::Detach()
{
    if (HostedControl()) control_detach();
}

void ViewControlPane::OnShowWindow(bool shown)
{
    if (!shown) return;
    EnsureControl();
    fit_shown_size();
}

void ViewControlPane::show_layer_category()
{
    CMainFrame* main = host_main_frame();
    if (!main || !host_active_project()) return;
    if (std::unique_ptr<ViewPanes> panes = PanesOf(main); panes && panes->PropertyPaneShown())
        panes->ShowPropertyCategory(kHostCategoryLayer, -1);
}

void ViewControlPane::OnSetFocus()
{
    const HWND control = m_wndControl.hwnd();
    if (!IsWindow(control) || !host_main_frame()) return;
    show_layer_category();
    SetFocus(control);
}

LRESULT ViewControlPane::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_MOUSEWHEEL:
        if (!HostedControl()) break;
        // The wheel scrolls the control's view, never the pane, whether or not the control
        // takes windowless messages.
        forward_wheel(HostedControl(), wp, lp);
        return TRUE;
    case WM_CLOSE:
        if (CMainFrame* main = host_main_frame()) main->RepaintFrame();
        // Closing a docking pane hides it; its window and control stay for the next showing.
        ShowPane(false, false, false);
        return 0;
    case WM_DESTROY:
        // The pane goes with the main frame: laying out a frame that is being torn down would
        // touch its dying windows, so only the control is let go here.
        focus_watch_.reset();
        break;
    default:
        break;
    }
    return ControlHostPane::WindowProc(msg, wp, lp);
}

BOOL ViewControlPane::PreTranslateMessage(MSG* msg)
{
    if (!msg || !HostedControl()) return FALSE;
    ComPtr<IOleInPlaceActiveObject> active;
    HostedControl()->QueryInterface(IID_IOleInPlaceActiveObject, active.put_void());
    if (active && active->TranslateAccelerator(msg) == S_OK) return TRUE;
    // The program's shortcuts work while the control has the focus.
    if (platform::frame::FrameWindow* main = PaneMainWindow();
        main && TranslateAccelerator(hwnd(), main->accelerators(), msg))
        return TRUE;
    return FALSE;
}

// ---- the outline pane ----

COutlineView::~COutlineView()
{
    release_control();
}

bool COutlineView::take_control()
{
    ComPtr<IOutlineView> face = m_wndControl.control<IOutlineView>();
    if (!face) return false;
    m_pOutlineView = face.detach();
    return true;
}

void COutlineView::release_control()
{
    if (m_pOutlineView) m_pOutlineView->Detach();
    host_release(m_pOutlineView);
}

void COutlineView::control_attach(IUnknown* project)
{
    m_pOutlineView->Attach(project);
}

void COutlineView::control_detach()
{
    m_pOutlineView->Detach();
}

// ---- the graph pane ----

CResView::~CResView()
{
    release_control();
}

bool CResView::take_control()
{
    ComPtr<IQGraph> face = m_wndControl.control<IQGraph>();
    if (!face) return false;
    m_pGraph = face.detach();
    return true;
}

void CResView::release_control()
{
    if (m_pGraph) control_detach();
    host_release(m_pGraph);
}

void CResView::control_attach(IUnknown* project)
{
    host_call_by_name(m_pGraph, u"Attach", project, true);
}

void CResView::control_detach()
{
    host_call_by_name(m_pGraph, u"Detach", nullptr, false);
}

// ---- the print settings pane ----

CPrintView::~CPrintView()
{
    release_control();
}

bool CPrintView::take_control()
{
    ComPtr<IVeltaXPrintCtrl> face = m_wndControl.control<IVeltaXPrintCtrl>();
    if (!face) return false;
    m_pPrintCtrl = face.detach();
    return true;
}

void CPrintView::release_control()
{
    host_release(m_pPrintCtrl);
}

void CPrintView::on_control_made()
{
    // The main frame binds a panel only while it exists: one made later takes the open project
    // and the form control now.
    CMainFrame* main = host_main_frame();
    IPlanwork* project = host_active_project();
    if (!main || !project) return;
    ComPtr<IUnknown> identity;
    project->QueryInterface(IID_IUnknown, identity.put_void());
    Attach(identity.get());
    const ComPtr<IUnknown> form = main->m_paneLinks.form ? main->m_paneLinks.form->Control() : ComPtr<IUnknown>();
    SetTablonView(form.get());
    Repaint();
}

RECT CPrintView::control_rect(const RECT& c) const
{
    return RECT{c.left - 1, c.top - 1, c.right + 1, c.bottom + 1};
}

void CPrintView::OnSetFocus()
{
    if (const HWND control = m_wndControl.hwnd(); IsWindow(control)) SetFocus(control);
}

LRESULT CPrintView::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CLOSE:
        ShowPane(false, false, false);
        return 0;
    case WM_DESTROY:
        // The panel lets the project go; the pane holds its reference until it is destroyed.
        if (m_pPrintCtrl) m_pPrintCtrl->Detach();
        m_wndControl.DestroyWindow();
        return ControlPane::WindowProc(msg, wp, lp);
    default:
        break;
    }
    return ControlHostPane::WindowProc(msg, wp, lp);
}

BOOL CPrintView::PreTranslateMessage(MSG* msg)
{
    if (!msg || !m_pPrintCtrl) return FALSE;
    ComPtr<IOleControl> control;
    m_pPrintCtrl->QueryInterface(IID_IOleControl, control.put_void());
    if (!control || control->OnMnemonic(msg) != S_OK) return FALSE;
    ComPtr<IOleInPlaceActiveObject> active;
    m_pPrintCtrl->QueryInterface(IID_IOleInPlaceActiveObject, active.put_void());
    return active && active->TranslateAccelerator(msg) == S_OK;
}

void CPrintView::Reflesh()
{
    if (m_pPrintCtrl) m_pPrintCtrl->Reflesh();
}

bool CPrintView::DoPrint()
{
    // Printing is the panel's use even while the pane has never been shown.
    EnsureControl();
    if (!m_pPrintCtrl) return false;
    m_pPrintCtrl->DoPrint();
    return true;
}

bool CPrintView::HasControl() const
{
    return IsWindow(hwnd()) && m_pPrintCtrl;
}

void CPrintView::Attach(IUnknown* project)
{
    if (m_pPrintCtrl) m_pPrintCtrl->Attach(project);
}

void CPrintView::SetTablonView(IUnknown* form_control)
{
    if (m_pPrintCtrl) m_pPrintCtrl->SetTablonView(form_control);
}

void CPrintView::Detach()
{
    if (m_pPrintCtrl) m_pPrintCtrl->Detach();
}

void CPrintView::Repaint()
{
    if (const HWND control = m_wndControl.hwnd(); IsWindow(control)) InvalidateRect(control, nullptr, TRUE);
}

}  // namespace veltax
