// The document window's item views (see rostelx_views.h).
#include "rostelx_views.h"

#include <platform/com/object.h>
#include <platform/com/ole_control.h>
#include <platform/frame/app.h>
#include <platform/frame/mdi.h>
#include <platform/ui/window.h>

#include <cstring>
#include <rostelpane/ids.h>
#include <rostelstore/iwebview.h>

#include "main_frame.h"
#include "rostelx_doc.h"
#include "rostelx_ids.h"
#include "web_view.h"

namespace rostelx {

using platform::ComPtr;

namespace {

// The browser of the active document window's web view as the item controls reach it: a link
// followed or a search run from the tree or the list shows in that view, as the program's own
// favourites do. It looks the view up at every call, so a window closed meanwhile is never
// reached through it.
class ActiveBrowser final : public platform::ComObject<ActiveBrowser, IRostelWebView> {
public:
    // The caller owns the returned text and frees it with CoTaskMemFree. The result is set to null
    // before anything can fail, so a failed call leaves no stray pointer behind.
    HRESULT get_Source(LPOLESTR* uri) override
    {
        if (!uri) return E_POINTER;
        *uri = nullptr;
        CMainFrame* main = MainFrame();
        CWebView* view = main ? main->ActiveWebView() : nullptr;
        if (!view || !view->browser()) return E_FAIL;
        const std::u16string source = view->BrowserSource();
        *uri = static_cast<LPOLESTR>(CoTaskMemAlloc((source.size() + 1) * sizeof(char16_t)));
        if (!*uri) return E_OUTOFMEMORY;
        // The count takes in the terminating zero, as the allocation does: an address of 5
        // characters copies 6 units, 12 bytes.
        std::memcpy(*uri, source.c_str(), (source.size() + 1) * sizeof(char16_t));
        return S_OK;
    }
    HRESULT Navigate(LPCOLESTR uri) override
    {
        CMainFrame* main = MainFrame();
        // The tests run left to right, so a null address or a missing main frame fails before any
        // navigation is tried.
        return uri && main && main->NavigateActiveWebView(uri) ? S_OK : E_FAIL;
    }
};

}  // namespace

// Runs after ~CItemViewOf has let the control go. The control hooks are pure virtual at this
// level, so destroy_control() must not be called from here; only the hosting window is left to
// deal with.
CItemControlView::~CItemControlView()
{
    m_wndControl.DestroyWindow();
}

CRostelXDoc* CItemControlView::GetDocument() const
{
    // The qualified name matters: a plain GetDocument() would call this function again without
    // end. The result is null when there is no document or it is of another class.
    return dynamic_cast<CRostelXDoc*>(View::GetDocument());
}

BOOL CItemControlView::Create(HWND parent, int id)
{
    if (!View::Create(parent, id)) return FALSE;
    RECT client{};
    GetClientRect(hwnd(), &client);
    constexpr DWORD style = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL;
    if (FAILED(m_wndControl.CreateControl(clsid_, u"", style, client, hwnd(), 0xE900))) {
        // Takes down the control's window before the view's own. The WM_DESTROY this causes
        // reaches destroy_control() while control_ is still null, so no Detach is tried.
        m_wndControl.DestroyWindow();
        ::DestroyWindow(hwnd());
        return FALSE;
    }
    return TRUE;
}

BOOL CRostelXView::Create(HWND parent, int id)
{
    if (!CItemControlView::Create(parent, id)) return FALSE;
    // Until this line control_ is null and the hooks of CItemViewOf do nothing. A control that
    // lacks the tree interface counts as a failed creation, and both windows are taken down again.
    control_ = m_wndControl.control<IRostelTreeView>();
    if (control_) return TRUE;
    m_wndControl.DestroyWindow();
    ::DestroyWindow(hwnd());
    return FALSE;
}

BOOL CRostelListView::Create(HWND parent, int id)
{
    if (!CItemControlView::Create(parent, id)) return FALSE;
    control_ = m_wndControl.control<IRostelListView>();
    if (control_) return TRUE;
    m_wndControl.DestroyWindow();
    ::DestroyWindow(hwnd());
    return FALSE;
}

// The base keeps only a reference to the class id, so it must be a constant that outlives the
// view, not a temporary.
CRostelXView::CRostelXView() : CItemViewOf(CLSID_RostelTreeView) {}
CRostelListView::CRostelListView() : CItemViewOf(CLSID_RostelListView) {}

void CItemControlView::destroy_control()
{
    // Detach needs the interface pointer, so it comes before the release, and the window goes
    // last. This can run twice, at WM_DESTROY and again in the destructor; the second time
    // has_control() is false and Detach is skipped.
    if (has_control()) detach_control();
    release_control();
    m_wndControl.DestroyWindow();
}

void CItemControlView::OnInitialUpdate()
{
    CRostelXDoc* doc = GetDocument();
    ComPtr<IUnknown> items;
    if (doc && doc->m_pItemDocument) doc->m_pItemDocument->QueryInterface(IID_IUnknown, items.put_void());
    // Called even without a document, then with null. Attaching comes before Init, so the control
    // already has its items when it sets itself up.
    attach_control(items.get());
    init_control();
    if (IsWindow(m_wndControl.hwnd())) {
        invalidate_control();
        UpdateWindow(m_wndControl.hwnd());
    }
}

void CItemControlView::OnUpdate(platform::frame::View*, LPARAM hint, void*)
{
    if (hint == 1) {
        detach_control();
        return;
    }
    // A visible control redraws itself; when it is hidden or gone, the view's own window is marked
    // for repainting instead.
    if (IsWindow(m_wndControl.hwnd()) && IsWindowVisible(m_wndControl.hwnd()))
        invalidate_control();
    else if (IsWindow(hwnd()))
        InvalidateRect(hwnd(), nullptr, TRUE);
}

BOOL CItemControlView::AnswerHostObject(UINT id, LPARAM request)
{
    switch (id) {
    case kHostItemDocument: {
        // The item document of the active document window, not necessarily this view's.
        ComPtr<IDispatch> dispatch;
        if (CRostelXDoc* active = ActiveDocument(); active && active->m_pItemDocument)
            active->m_pItemDocument->QueryInterface(IID_IDispatch, dispatch.put_void());
        platform::ui::AnswerHostObject(request, dispatch.get());
        return TRUE;
    }
    case kHostShellHelper: {
        ComPtr<IDispatch> dispatch;
        if (CMainFrame* main = MainFrame(); main && main->m_pShelHelper)
            main->m_pShelHelper->QueryInterface(IID_IDispatch, dispatch.put_void());
        platform::ui::AnswerHostObject(request, dispatch.get());
        return TRUE;
    }
    case kHostBrowser: {
        // Without a browser in the active window (none could be made) the controls open web
        // pages on the desktop.
        ComPtr<IRostelWebView> browser;
        CMainFrame* main = MainFrame();
        CWebView* web = main ? main->ActiveWebView() : nullptr;
        // The object holds no window of its own, so one handed out earlier follows the user to
        // whichever document window is active at the time of a call.
        if (GetDocument() && web && web->browser()) browser = ActiveBrowser::make();
        platform::ui::AnswerHostObject(request, browser.get());
        return TRUE;
    }
    // The program is no automation object here.
    case kHostApplication:
    case kHostNothing: platform::ui::AnswerHostObject(request, nullptr); return TRUE;
    // Claimed but left unanswered: TRUE keeps the request from the framework, and nothing is
    // written to it.
    case kHostInPlace:
    case kHostReserved: return TRUE;
    default: return FALSE;
    }
}

LRESULT CItemControlView::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SIZE:
        // WM_SIZE can arrive while the view is being created, before there is a control, hence the
        // test. The low word is the width and the high word the height: 0x01E00280 gives 640 by
        // 480.
        if (IsWindow(m_wndControl.hwnd())) MoveWindow(m_wndControl.hwnd(), 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, since the control covers the whole client area;
        // erasing beneath it would only flicker.
        if (has_control()) return 1;
        break;
    case WM_SETFOCUS:
        if (IsWindow(m_wndControl.hwnd())) SetFocus(m_wndControl.hwnd());
        return 0;
    case WM_NOTIFY:
        // The requests arrive as notifications with the id, 39000 to 39006, in wp and the request
        // in lp. An id that is not answered goes on to the base class.
        if (wp >= kHostItemDocument && wp <= kHostReserved && AnswerHostObject(static_cast<UINT>(wp), lp)) return 0;
        break;
    case WM_DESTROY: destroy_control(); break;
    default: break;
    }
    return View::WindowProc(msg, wp, lp);
}

BOOL CItemControlView::PreTranslateMessage(MSG* msg)
{
    IUnknown* unknown = control();
    if (!msg || !unknown) return View::PreTranslateMessage(msg);
    ComPtr<IOleControl> control;
    unknown->QueryInterface(IID_IOleControl, control.put_void());
    if (control) {
        if (FAILED(control->OnMnemonic(msg))) return TRUE;
        ComPtr<IOleInPlaceActiveObject> active;
        unknown->QueryInterface(IID_IOleInPlaceActiveObject, active.put_void());
        // Only S_OK means the key was used. S_FALSE is a success code too, so a SUCCEEDED test
        // here would swallow keys the control left alone.
        if (active && active->TranslateAccelerator(msg) == S_OK) return TRUE;
    }
    return View::PreTranslateMessage(msg);
}

}  // namespace rostelx
