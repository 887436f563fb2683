// The shared part of the panes hosting controls (see control_pane.h).
#include "control_pane.h"

#include <platform/com/ole_control.h>
#include <platform/frame/app.h>
#include <platform/ui/window.h>

#include <algorithm>

namespace apps_common {

using platform::ComPtr;

namespace {

// Below this width or height a shown pane is taken for collapsed and given the shown size.
constexpr int kControlPaneMinShown = 50;
constexpr int kControlPaneShownSize = 100;
// The least size the docking frame lays a pane out with.
constexpr int kControlPaneLayoutWidth = 160;
constexpr int kControlPaneLayoutHeight = 240;

}  // namespace

platform::frame::FrameWindow* PaneMainWindow()
{
    platform::frame::Application* app = platform::frame::Application::current();
    platform::frame::FrameWindow* main = app ? app->m_pMainWnd : nullptr;
    return main && IsWindow(main->hwnd()) ? main : nullptr;
}

// The pointer is handed out without a call to AddRef, whose count is constant: the sink is a
// member of the pane and lives exactly as long as it does, whatever references the document holds
// or releases.
HRESULT ControlPane::XPropertyNotifySink::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPropertyNotifySink) {
        *ppv = static_cast<IPropertyNotifySink*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// An advise that succeeds overwrites the stored document and cookie, so one still in place has to
// be ended with unadvise_sink first; otherwise its cookie is lost and it can no longer be ended
// from here.
HRESULT ControlPane::advise_sink(IUnknown* document)
{
    if (!document) return S_FALSE;
    ComPtr<IConnectionPointContainer> container;
    HRESULT hr = document->QueryInterface(IID_IConnectionPointContainer, container.put_void());
    if (FAILED(hr) || !container) return FAILED(hr) ? hr : E_NOINTERFACE;
    ComPtr<IConnectionPoint> point;
    hr = container->FindConnectionPoint(IID_IPropertyNotifySink, point.put());
    if (FAILED(hr) || !point) return FAILED(hr) ? hr : E_NOINTERFACE;
    DWORD cookie = 0;
    hr = point->Advise(&m_xPropertyNotifySink, &cookie);
    if (SUCCEEDED(hr)) {
        m_dwCookie = cookie;
        m_pDocUnknown = ComPtr<IUnknown>(document);
    }
    return hr;
}

void ControlPane::unadvise_sink()
{
    // The connection point is looked up again from the kept document, as only the document and the
    // cookie are stored; if the lookup fails, the state is still cleared below.
    if (m_pDocUnknown && m_dwCookie != 0) {
        ComPtr<IConnectionPointContainer> container;
        ComPtr<IConnectionPoint> point;
        if (SUCCEEDED(m_pDocUnknown->QueryInterface(IID_IConnectionPointContainer, container.put_void())) &&
            container && SUCCEEDED(container->FindConnectionPoint(IID_IPropertyNotifySink, point.put())) && point)
            point->Unadvise(m_dwCookie);
    }
    m_dwCookie = 0;
    // A closed document is not kept alive by the pane.
    m_pDocUnknown = nullptr;
}

// Width and height are judged apart: a pane of 30 × 400 becomes 100 × 400. When both are at least
// 50 nothing is moved and the frame is not laid out again.
void ControlPane::fit_shown_size()
{
    RECT r{};
    GetWindowRect(hwnd(), &r);
    int cx = r.right - r.left, cy = r.bottom - r.top;
    bool corrected = false;
    if (cx < kControlPaneMinShown) cx = kControlPaneShownSize, corrected = true;
    if (cy < kControlPaneMinShown) cy = kControlPaneShownSize, corrected = true;
    if (!corrected) return;
    SetWindowPos(hwnd(), nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (platform::frame::FrameWindow* f = frame()) f->RecalcLayout();
}

// Each dimension is raised on its own: 100 × 500 gives 160 × 500.
SIZE ControlPane::LayoutSize(int cx, int cy)
{
    return SIZE{std::max(cx, kControlPaneLayoutWidth), std::max(cy, kControlPaneLayoutHeight)};
}

bool ControlPane::forward_wheel(IUnknown* control, WPARAM wp, LPARAM lp)
{
    if (!control) return false;
    ComPtr<IOleInPlaceObjectWindowless> windowless;
    control->QueryInterface(IID_IOleInPlaceObjectWindowless, windowless.put_void());
    // The pointer decides, not the result of QueryInterface: a control without the windowless
    // interface leaves it null, and the caller learns that the message went nowhere.
    if (!windowless) return false;
    LRESULT result = 0;
    windowless->OnWindowMessage(WM_MOUSEWHEEL, wp, lp, &result);
    return true;
}

LRESULT ControlPane::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SIZE: {
        // The pane's own handler gets the real client size, while the base gets the raised one:
        // for 120 × 300 the controls are placed within 120 × 300 and the base works with 160 ×
        // 300.
        OnSize(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        const SIZE layout = LayoutSize(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        return DockingPane::WindowProc(msg, wp, MAKELPARAM(layout.cx, layout.cy));
    }
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        // The empty BeginPaint and EndPaint pair marks the window as painted; without it WM_PAINT
        // would keep coming back.
        if (BeginPaint(hwnd(), &ps)) EndPaint(hwnd(), &ps);
        return 0;
    }
    // Focus and showing go on to the base after the pane's handler, unlike painting and the
    // context menu, which end here.
    case WM_SETFOCUS:
        OnSetFocus();
        break;
    case WM_SHOWWINDOW:
        OnShowWindow(wp != 0);
        break;
    case WM_CONTEXTMENU:
        return 0;
    default:
        break;
    }
    return DockingPane::WindowProc(msg, wp, lp);
}

}  // namespace apps_common
