#include "web_view.h"

#include <platform/com/memory.h>
#include <platform/ui/window.h>
#include <platform/version.h>
#include <platform/web/webview2.h>

#include <QDockWidget>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "about_dlg.h"
#include "globals.h"
#include "velta_app.h"

namespace veltax {

namespace {

std::u16string web_take(LPWSTR text)
{
    std::u16string out = text ? std::u16string(text) : std::u16string();
    webview2_freeMemory(text);
    return out;
}

CWebView* web_pane_of(WebView2Wrapper* browser)
{
    return browser ? static_cast<CWebView*>(webview2_getUserData(browser)) : nullptr;
}

const std::u16string& web_start_address()
{
    static const std::u16string fallback(u"velta://start/");
    return g_webAddresses.StartPage.empty() ? fallback : g_webAddresses.StartPage;
}

}  // namespace

CWebView::~CWebView()
{
    webview2_destroy(&m_pBrowser);
}

int CWebView::OnCreate()
{
    if (DockingPane::OnCreate() == -1) return -1;
    // The built-in pages come from the program's own scheme, so they carry its origin.
    const platform::ModuleVersion& version = platform::module_version();
    const std::u16string version_text =
        apps_common::AboutVersionText(version.has_block ? version.file_version : nullptr);
    platform::web::SetWebSchemeHandler(u"velta", [version_text](const std::u16string& url, std::string& body,
                                                                 std::string& mime) {
        auto page = BuiltInWebPage(url, version_text);
        if (!page) return false;
        body = std::move(*page);
        mime = "text/html";
        return true;
    });
    m_pBrowser = webview2_createSync(nullptr, nullptr, hwnd());
    if (m_pBrowser) {
        webview2_setUserData(m_pBrowser, this);
        webview2_setWebMessageReceivedHandler(m_pBrowser, &CWebView::OnBrowserWebMessage);
        webview2_setNavigationStartingHandler(m_pBrowser, &CWebView::OnBrowserNavigationStarting);
        webview2_setHistoryChangedHandler(m_pBrowser, &CWebView::OnBrowserHistoryChanged);
        // Every view activation sends the pane to its start page: that must not take the
        // keyboard from the view the user works in.
        if (QDockWidget* dock = dock_widget())
            for (QWebEngineView* view : dock->findChildren<QWebEngineView*>())
                view->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
        layout();
    }
    m_history.Reset(web_start_address());
    show_address(web_start_address());
    Navigate(web_start_address());
    // The splash has shown start-up until the main frame stands; it goes with the next messages.
    if (CVeltaXApp* app = theApp(); app && IsWindow(app->m_hSplash)) PostMessage(app->m_hSplash, WM_CLOSE, 0, 0);
    return 0;
}

LRESULT CWebView::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SIZE: {
        const LRESULT r = DockingPane::WindowProc(msg, wp, lp);
        layout();
        return r;
    }
    case WM_ERASEBKGND:
        if (m_pBrowser) return 1;  // the browser covers the pane
        break;
    case WM_SHOWWINDOW: {
        const LRESULT r = DockingPane::WindowProc(msg, wp, lp);
        // Closing the pane ends a lock and takes the pane back to the start page.
        if (wp == 0 && lp == 0 && !IsVisible()) {
            m_history.SetLocked(false);
            Navigate(web_start_address());
        }
        return r;
    }
    case WM_CONTEXTMENU:
        return 0;
    case WM_DESTROY:
        m_history.SetLocked(false);
        break;
    default:
        break;
    }
    return DockingPane::WindowProc(msg, wp, lp);
}

void CWebView::layout()
{
    if (!m_pBrowser || !hwnd()) return;
    RECT client{};
    GetClientRect(hwnd(), &client);
    m_pBrowser->move(0, 0, client.right - client.left, client.bottom - client.top);
}

bool CWebView::Navigate(std::u16string_view address)
{
    if (!m_pBrowser || m_history.locked()) return false;
    const std::u16string text(address);
    return webview2_navigate(m_pBrowser, text.c_str());
}

bool CWebView::GoBack()
{
    if (!m_history.BeginStep()) return false;
    if (!m_pBrowser || !webview2_goBack(m_pBrowser)) return false;  // the next recording ends the step
    if (auto shown = m_history.BackTaken(web_start_address())) show_address(*shown);
    return true;
}

bool CWebView::GoForward()
{
    if (!m_history.BeginStep()) return false;
    if (!m_pBrowser || !webview2_goForward(m_pBrowser)) return false;
    if (auto shown = m_history.ForwardTaken()) show_address(*shown);
    return true;
}

bool CWebView::Reload()
{
    return m_pBrowser && !m_history.locked() && webview2_reload(m_pBrowser);
}

bool CWebView::PostWebMessageAsJson(LPCWSTR json)
{
    if (!json || m_bPosting || !m_pBrowser) return false;
    m_bPosting = true;
    const bool posted = webview2_postWebMessageAsJson(m_pBrowser, json);
    m_bPosting = false;
    return posted;
}

bool CWebView::PostWebMessageAsString(LPCWSTR text)
{
    return text && m_pBrowser && webview2_postWebMessageAsString(m_pBrowser, text);
}

bool CWebView::HasWindow() const { return hwnd() != nullptr; }

std::u16string CWebView::CurrentAddress() const
{
    return m_pBrowser ? web_take(webview2_getSource(m_pBrowser)) : std::u16string();
}

std::u16string CWebView::CurrentTitle() const
{
    auto* control = dynamic_cast<apps_common::CWebView2Control*>(m_pBrowser);
    if (!control || !control->controller()) return {};
    platform::ComPtr<ICoreWebView2> core;
    if (FAILED(control->controller()->get_CoreWebView2(core.put())) || !core) return {};
    LPWSTR title = nullptr;
    if (FAILED(core->get_DocumentTitle(&title))) return {};
    return web_take(title);
}

platform::ComPtr<IUnknown> CWebView::BrowserUnknown() const
{
    auto* control = dynamic_cast<apps_common::CWebView2Control*>(m_pBrowser);
    if (!control || !control->controller()) return {};
    platform::ComPtr<ICoreWebView2> core;
    if (FAILED(control->controller()->get_CoreWebView2(core.put())) || !core) return {};
    return core.query<IUnknown>();
}

void CWebView::record(std::u16string_view address)
{
    if (auto shown = m_history.Record(address)) show_address(*shown);
}

void CWebView::OnBrowserWebMessage(WebView2Wrapper* browser, LPCWSTR message)
{
    if (CWebView* pane = web_pane_of(browser)) pane->OnWebMessage(message ? message : u"");
}

bool CWebView::OnBrowserNavigationStarting(WebView2Wrapper* browser, LPCWSTR address)
{
    const std::u16string_view text = address ? address : u"";
    if (!WebNavigationIsRecorded(text)) return true;
    CWebView* pane = web_pane_of(browser);
    // The built-in pages are shown only in a pane.
    if (IsBuiltInWebPage(text) && !pane) return false;
    if (pane) pane->record(text);
    return true;
}

void CWebView::OnBrowserHistoryChanged(WebView2Wrapper* browser, bool, bool)
{
    CWebView* pane = web_pane_of(browser);
    if (!pane) return;
    pane->record(web_take(webview2_getSource(browser)));
}

}  // namespace veltax
