#include "web_view.h"

#include <algorithm>
#include <string>

#include <platform/com/memory.h>
#include <platform/frame/view.h>
#include <platform/ui/input_player.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>
#include <platform/version.h>
#include <platform/web/webview2.h>

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolBar>

#include "about_dlg.h"
#include "globals.h"
#include "main_frame_images.h"
#include "velta_app.h"
#include "velta_ids.h"
#include "velta_strings.h"
#include "web_messages.h"

namespace veltax {

namespace {

using apps_common::WebTakeText;

CWebView* web_pane_of(WebView2Wrapper* browser)
{
    return apps_common::WebWindowOf<CWebView>(browser);
}

const std::u16string& web_start_address()
{
    static const std::u16string fallback(u"velta://start/");
    return g_webAddresses.StartPage.empty() ? fallback : g_webAddresses.StartPage;
}

// The pane's own message: make the browser (posted when the pane is first shown, so that the
// browser's start does not run inside the showing).
constexpr UINT kWebMakeBrowser = WM_APP + 0x391;
constexpr WORD kWebComboSelChange = 1;  // CBN_SELCHANGE
// How often the pane asks whether the start page has drawn the project's line, and for how long.
constexpr int kProjectLinePollMs = 20;
constexpr int kProjectLineLimitMs = 10000;
// The toolbar's buttons in order (0 is a separator) with their labels, and their pictures.
constexpr apps_common::WebToolBar::Button kWebButtons[] = {
    {ID_WEB_BACK, strings::kWebBack},
    {ID_WEB_FORWARD, strings::kWebForward},
    {platform::frame::ID_SEPARATOR, nullptr},
    {ID_WEB_ADDRESS, strings::kWebAddress},
    {ID_WEB_RELOAD, strings::kWebReload},
    {ID_WEB_STOP, strings::kWebStop},
    {platform::frame::ID_SEPARATOR, nullptr},
    {ID_WEB_COMPANY, strings::kWebCompany},
    {ID_WEB_START, strings::kWebStart},
};
QIcon web_button_picture(UINT id)
{
    switch (id) {
    case ID_WEB_BACK: return SuiteIcon(u"web-back");
    case ID_WEB_FORWARD: return SuiteIcon(u"web-forward");
    case ID_WEB_RELOAD: return SuiteIcon(u"refresh");
    case ID_WEB_STOP: return SuiteIcon(u"web-stop");
    case ID_WEB_COMPANY: return SuiteIcon(u"web-site");
    case ID_WEB_START: return SuiteIcon(u"help-start");
    default: return {};
    }
}
// The address box takes the width the buttons leave: the items after it and two buttons' room
// stay to its right.
constexpr int kWebAddressBoxMinWidth = 120;
const apps_common::WebToolBar::Spec kWebBar{IDR_WEB_TOOLBAR, kWebButtons, web_button_picture, QSize(),
                                           ID_WEB_ADDRESS, strings::kWebAddress, kWebAddressBoxMinWidth, 10, 2};

}  // namespace

CWebView::CWebView()
{
    using platform::frame::CommandUI;
    // The toolbar's commands come to the pane. The lock stops the steps and both start buttons;
    // reload and stop always work.
    on_command(ID_WEB_BACK, [this] { GoBack(); });
    on_command(ID_WEB_FORWARD, [this] { GoForward(); });
    on_command(ID_WEB_RELOAD, [this] { on_reload_button(); });
    on_command(ID_WEB_STOP, [this] {
        if (m_pBrowser) webview2_stop(m_pBrowser);
    });
    on_command(ID_WEB_COMPANY, [this] {
        if (!m_history.locked() && !g_webAddresses.CompanySite.empty()) Navigate(g_webAddresses.CompanySite);
    });
    on_command(ID_WEB_START, [this] { Navigate(web_start_address()); });
    on_update(ID_WEB_BACK, [this](CommandUI& ui) {
        ui.Enable(m_history.CanGoBack() && m_pBrowser && webview2_can_goBack(m_pBrowser) ? TRUE : FALSE);
    });
    on_update(ID_WEB_FORWARD, [this](CommandUI& ui) {
        ui.Enable(!m_history.locked() && m_pBrowser && webview2_can_goForward(m_pBrowser) ? TRUE : FALSE);
    });
    on_update(ID_WEB_RELOAD, [](CommandUI& ui) { ui.Enable(TRUE); });
    on_update(ID_WEB_STOP, [](CommandUI& ui) { ui.Enable(TRUE); });
    // Without a company address there is nowhere for its button to go.
    on_update(ID_WEB_COMPANY, [this](CommandUI& ui) {
        ui.Enable(!m_history.locked() && !g_webAddresses.CompanySite.empty() ? TRUE : FALSE);
    });
    on_update(ID_WEB_START, [this](CommandUI& ui) { ui.Enable(m_history.locked() ? FALSE : TRUE); });
}

CWebView::~CWebView()
{
    DetachDocument();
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
    if (QWidget* client = hwnd()->widget()) client->setMinimumSize(kMinWidth, kMinHeight);
    // A pane hidden at start makes its toolbar when it first shows (or is first asked for it):
    // until then the address it shows is only kept.
    if (IsWindowVisible(hwnd())) {
        if (!create_toolbar()) return -1;
    } else {
        m_bToolBarDue = true;
    }
    m_history.Reset(web_start_address());
    m_history.SetLocked(false);
    show_address(web_start_address());
    m_strPending = web_start_address();
    // The splash has shown start-up until the main frame stands; it goes with the next messages.
    if (CVeltaXApp* app = theApp(); app && IsWindow(app->m_hSplash)) PostMessage(app->m_hSplash, WM_CLOSE, 0, 0);
    return 0;
}

bool CWebView::create_toolbar()
{
    // The address box offers the two built-in pages, and the maker's page when the profile names one.
    std::vector<std::u16string> items{std::u16string(kWebStartPrefix) + u"/", std::u16string(kWebVersionPrefix) + u"/"};
    if (!g_webAddresses.MakerSite.empty()) items.push_back(g_webAddresses.MakerSite);
    return m_wndToolBar.Create(hwnd(), this, frame(), kWebBar, items);
}

bool CWebView::EnsureToolBar()
{
    if (!m_bToolBarDue) return IsWindow(m_wndToolBar.hwnd());
    if (!IsWindow(hwnd())) return false;
    m_bToolBarDue = false;
    if (!create_toolbar()) return false;
    // Made while the pane shows, the bar shows at once (it would have come up with the pane).
    if (QToolBar* bar = m_wndToolBar.bar(); bar && bar->parentWidget() && bar->parentWidget()->isVisible()) bar->show();
    // The box shows the address kept meanwhile, as it would have when it was selected then: the
    // selection is no choice of the user's.
    if (QComboBox* box = m_wndToolBar.AddressBox(); box && !m_wndToolBar.shown().empty()) {
        const QSignalBlocker quiet(box);
        const std::u16string shown = m_wndToolBar.shown();
        show_address(shown);
    }
    // Made after start, the buttons take the commands' state now, not at the next idle.
    m_wndToolBar.update_command_ui(*this);
    layout();
    return true;
}

platform::frame::ToolBar& CWebView::toolbar()
{
    EnsureToolBar();
    return m_wndToolBar;
}

QComboBox* CWebView::AddressBox()
{
    EnsureToolBar();
    return m_wndToolBar.AddressBox();
}

WebView2Wrapper* CWebView::CreateBrowser()
{
    return webview2_createSync(nullptr, nullptr, hwnd());
}

bool CWebView::MakeBrowserNow()
{
    if (m_pBrowser) return true;
    if (m_bBrowserTried || !IsWindow(hwnd())) return false;
    // The browser goes under the toolbar.
    EnsureToolBar();
    m_bBrowserTried = true;
    m_pBrowser = CreateBrowser();
    if (!m_pBrowser) return false;
    webview2_setUserData(m_pBrowser, this);
    webview2_setWebMessageReceivedHandler(m_pBrowser, &CWebView::OnBrowserWebMessage);
    webview2_setNavigationStartingHandler(m_pBrowser, &CWebView::OnBrowserNavigationStarting);
    webview2_setHistoryChangedHandler(m_pBrowser, &CWebView::OnBrowserHistoryChanged);
    layout();
    // The page asked for before the browser came (the start page unless another came first).
    const std::u16string first = m_strPending.empty() ? web_start_address() : m_strPending;
    m_strPending.clear();
    if (!m_history.locked()) webview2_navigate(m_pBrowser, first.c_str());
    return true;
}

LRESULT CWebView::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case kWebMakeBrowser:
        m_bMakePosted = false;
        MakeBrowserNow();
        set_making_browser(false);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wp) == ID_WEB_ADDRESS && (HIWORD(wp) == 0 || HIWORD(wp) == kWebComboSelChange)) {
            on_address_command(HIWORD(wp), reinterpret_cast<HWND>(lp));
            return 0;
        }
        break;
    case WM_SETFOCUS:
        if (m_bRefocus) {
            give_focus_back();
            return 0;
        }
        break;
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
        if (wp != 0) EnsureToolBar();
        // Shown for the first time: the browser is made with the next messages.
        if (wp != 0 && !m_pBrowser && !m_bBrowserTried && !m_bMakePosted) {
            m_bMakePosted = true;
            set_making_browser(true);
            PostMessage(hwnd(), kWebMakeBrowser, 0, 0);
        }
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
        if (IsWindow(m_wndToolBar.hwnd())) ::DestroyWindow(m_wndToolBar.hwnd());
        m_history.SetLocked(false);
        AttachDocument(0);
        break;
    default:
        break;
    }
    return DockingPane::WindowProc(msg, wp, lp);
}

void CWebView::set_making_browser(bool making)
{
    m_bMakingBrowser = making;
    show_busy();
}

void CWebView::show_busy()
{
    // Input scripts wait while the pane is busy; the browser is busy with its page after the
    // browser is made, the pane again until the start page has drawn the project's line.
    // (A pane shown as it is created has no window yet.)
    if (HWND self = hwnd(); self && self->widget()) {
        self->widget()->setObjectName(QStringLiteral("web-pane"));
        self->widget()->setProperty(platform::ui::kBusyProperty, m_bMakingBrowser || m_bAwaitLine);
    }
}

void CWebView::await_project_line(bool await)
{
    ++m_nLineSerial;
    m_bAwaitLine = await;
    show_busy();
    if (!await) return;
    // A page that never answers (its handshake refused, a script error) does not keep the pane
    // busy for good.
    HWND self = hwnd();
    if (!self || !self->widget()) return;
    QTimer::singleShot(kProjectLineLimitMs, self->widget(),
                       [this, alive = std::weak_ptr<const bool>(m_pAlive), serial = m_nLineSerial] {
                           if (alive.expired()) return;
                           if (serial == m_nLineSerial && m_bAwaitLine) await_project_line(false);
                       });
}

void CWebView::poll_project_line()
{
    if (!m_bAwaitLine || m_bPollingLine || !m_pBrowser) return;
    m_bPollingLine = true;
    m_nPolledSerial = m_nLineSerial;
    std::u16string script = u"(function(){var p=document.getElementById('project');"
                            u"return !!p&&Number(p.getAttribute('data-drawn')||0)>=";
    for (const char c : std::to_string(m_nLinesDue))
        script += static_cast<char16_t>(c);
    script += u";})()";
    if (webview2_executeScript(m_pBrowser, script.c_str(), &CWebView::OnProjectLineAnswer))
        return;
    OnProjectLineAnswer(m_pBrowser, nullptr);  // asked again after the pause below
}

void CWebView::OnProjectLineAnswer(WebView2Wrapper* browser, LPCWSTR result)
{
    CWebView* pane = web_pane_of(browser);
    if (!pane) return;
    pane->m_bPollingLine = false;
    if (!pane->m_bAwaitLine) return;
    // An answer to a poll of an earlier wait (a page since left, fewer answers due) says nothing
    // of this one: the page is asked again.
    if (result && std::u16string_view(result) == u"true" && pane->m_nPolledSerial == pane->m_nLineSerial)
        return pane->await_project_line(false);
    HWND self = pane->hwnd();
    if (!self || !self->widget()) return;
    QTimer::singleShot(kProjectLinePollMs, self->widget(),
                       [pane, alive = std::weak_ptr<const bool>(pane->m_pAlive), serial = pane->m_nLineSerial] {
                           if (alive.expired()) return;
                           if (serial == pane->m_nLineSerial) pane->poll_project_line();
                       });
}

void CWebView::on_address_command(WORD code, HWND from)
{
    QComboBox* box = AddressBox();
    if (!box || (from && platform::ui::window_from_widget(box) != from)) {
        AfxMessageBox(strings::kWebNoAddressBox, MB_OK);
        return;
    }
    m_wndToolBar.OnAddressCommand(code, [this](std::u16string_view address) { return Navigate(address); });
}

void CWebView::on_reload_button()
{
    // The button reloads even while the pane is locked, and the keyboard goes back to the
    // view the user works in rather than staying in the pane.
    if (m_pBrowser) webview2_reload(m_pBrowser);
    m_bRefocus = true;
    if (QWidget* focus = QApplication::focusWidget(); focus && dock_widget() && dock_widget()->isAncestorOf(focus))
        give_focus_back();
}

void CWebView::give_focus_back()
{
    m_bRefocus = false;
    platform::frame::FrameWindow* main = frame();
    platform::frame::View* view = main ? main->GetActiveView() : nullptr;
    if (view && IsWindow(view->hwnd())) SetFocus(view->hwnd());
    else if (main && IsWindow(main->hwnd())) SetFocus(main->hwnd());
    // A value being edited in the property pane keeps the user there.
    if (m_pPropertyPane) m_pPropertyPane->TakeFocusBack();
}

bool CWebView::Navigate(std::u16string_view address)
{
    if (address.data() == nullptr || m_history.locked()) return false;
    if (!m_pBrowser) {
        // The browser's start failed: nothing here can show the page.
        if (m_bBrowserTried) return false;
        m_strPending = address;
        return true;
    }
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
    return m_pBrowser ? WebTakeText(webview2_getSource(m_pBrowser)) : std::u16string();
}

std::u16string CWebView::CurrentTitle() const
{
    auto* control = dynamic_cast<apps_common::CWebView2Control*>(m_pBrowser);
    if (!control || !control->controller()) return {};
    platform::ComPtr<ICoreWebView2> core;
    if (FAILED(control->controller()->get_CoreWebView2(core.put())) || !core) return {};
    LPWSTR title = nullptr;
    if (FAILED(core->get_DocumentTitle(&title))) return {};
    return WebTakeText(title);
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
    // "data:" text is shown but never kept, whether it starts a navigation or a history change.
    if (!WebNavigationIsRecorded(address)) return;
    if (auto shown = m_history.Record(address)) show_address(*shown);
}

void CWebView::OnBrowserWebMessage(WebView2Wrapper* browser, LPCWSTR message)
{
    if (CWebView* pane = web_pane_of(browser)) pane->OnWebMessage(message ? message : u"");
}

bool CWebView::OnBrowserNavigationStarting(WebView2Wrapper* browser, LPCWSTR address)
{
    const std::u16string_view text = address ? address : u"";
    CWebView* pane = web_pane_of(browser);
    // Every page starts unlinked: the project is told to a page only after its own handshake.
    // (Unlinking here, before the new page runs, keeps a handshake the page makes while it
    // loads.)
    if (pane) {
        pane->AttachDocument(0);
        pane->m_bStartPage = WebStartsWithNoCase(text, kWebStartPrefix);
        pane->m_nLinesDue = 1;
        pane->await_project_line(pane->m_bStartPage && pane->project_host().ActiveProject() != nullptr);
    }
    if (!WebNavigationIsRecorded(text)) return true;
    // The built-in pages are shown only in a pane.
    if (IsBuiltInWebPage(text) && !pane) return false;
    if (pane) pane->record(text);
    return true;
}

void CWebView::OnBrowserHistoryChanged(WebView2Wrapper* browser, bool, bool)
{
    CWebView* pane = web_pane_of(browser);
    if (!pane) return;
    pane->record(WebTakeText(webview2_getSource(browser)));
    // Back and forward follow the browser's history at once, not only at the next idle time.
    if (IsWindow(pane->m_wndToolBar.hwnd())) pane->m_wndToolBar.update_command_ui(*pane);
}

}  // namespace veltax
