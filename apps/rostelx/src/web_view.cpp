// The web companion view (see web_view.h): window, toolbar, browser, history and built-in pages.
#include "web_view.h"

#include <platform/com/memory.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>
#include <platform/version.h>
#include <platform/web/webview2.h>

#include <QApplication>
#include <QComboBox>
#include <QStyle>


#include "about_dlg.h"
#include "rostelx_app.h"
#include "rostelx_doc.h"
#include "rostelx_ids.h"
#include "rostelx_strings.h"
#include "web_pages.h"

namespace rostelx {

namespace {

using apps_common::WebStartsWithNoCase;

constexpr std::u16string_view kStartPrefix = u"rostel://start";
constexpr std::u16string_view kVersionPrefix = u"rostel://version";
constexpr WORD kComboSelChange = 1;  // CBN_SELCHANGE
constexpr int kAddressBoxMinWidth = 120;

constexpr apps_common::WebToolBar::Button kButtons[] = {
    {ID_WEB_BACK, strings::kWebBack},
    {ID_WEB_FORWARD, strings::kWebForward},
    {platform::frame::ID_SEPARATOR, nullptr},
    {ID_WEB_ADDRESS, strings::kWebAddress},
    {ID_WEB_RELOAD, strings::kWebReload},
    {ID_WEB_STOP, strings::kWebStop},
    {platform::frame::ID_SEPARATOR, nullptr},
    {ID_WEB_START, strings::kWebStart},
    {ID_WEB_COMPANY, strings::kWebCompany},
};
// The buttons show the style's standard pictures.
QIcon button_picture(UINT id)
{
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    switch (id) {
    case ID_WEB_BACK: icon = QStyle::SP_ArrowBack; break;
    case ID_WEB_FORWARD: icon = QStyle::SP_ArrowForward; break;
    case ID_WEB_RELOAD: icon = QStyle::SP_BrowserReload; break;
    case ID_WEB_STOP: icon = QStyle::SP_BrowserStop; break;
    case ID_WEB_START: icon = QStyle::SP_DirHomeIcon; break;
    case ID_WEB_COMPANY: icon = QStyle::SP_ComputerIcon; break;
    default: return {};
    }
    return QApplication::style()->standardIcon(icon);
}
// The address box stretches so that the toolbar fills the width.
const apps_common::WebToolBar::Spec kBar{IDR_WEB_TOOLBAR, kButtons, button_picture, QSize(16, 16),
                                        ID_WEB_ADDRESS, strings::kWebAddress, kAddressBoxMinWidth, 12, 1};

CWebView::BrowserMaker g_browser_maker = nullptr;

using apps_common::WebTakeText;

CWebView* view_of(WebView2Wrapper* browser)
{
    return apps_common::WebWindowOf<CWebView>(browser);
}

std::u16string company_site()
{
    CRostelXApp* app = theApp();
    return app ? app->m_pages.CompanySite : std::u16string();
}

// The pages' look: the program's green.
const apps_common::WebPageLook kPageLook{12, "#203040", "#f5f8f4", 18, "#2f6f3f"};

using apps_common::WebEscapeHtml;

// The start page follows the item master: it registers for change notices, asks for the items
// and shows the master's name and item count, asking again on every change (it is marked busy
// until it first shows them, so that a script waiting for the page sees them). A name typed into
// its box renames the current item (a POST of the current item's JSON).
const char* const kStartScript =
    "<p id=\"items\" data-suite-busy=\"1\"></p>"
    "<p><input id=\"name\" size=\"24\"> <button id=\"rename\">名前を変更</button></p>"
    "<script>(function(){"
    "var w=window.chrome&&window.chrome.webview;if(!w)return;"
    "var shown=document.getElementById('items');"
    "function send(cmd,cls,data){w.postMessage(JSON.stringify({cmd:cmd,'class':cls,data:data||''}));}"
    "function count(n){var c=0;(n&&n.children||[]).forEach(function(x){c+=1+count(x);});return c;}"
    "w.addEventListener('message',function(e){var m=e.data;if(!m||typeof m!=='object')return;"
    "if(m.type==='Ack')send('GET','all');"
    "else if(m.type==='Return'&&m['class']==='all'){var r=m.data&&(m.data.root||m.data);"
    "shown.textContent='項目マスター：'+((r&&r.name)||'')+'　項目数：'+count(r);shown.removeAttribute('data-suite-busy');}"
    "else if(m.type==='Return'&&m['class']==='CUR'){var v=document.getElementById('name').value;"
    "m.data.name=v;send('POST','CUR',JSON.stringify(m.data));}"
    "else if(m.type==='Notify'){if(m.msg==='detach'){shown.textContent='';send('ReqSLM','all');}"
    "else send('GET','all');}});"
    "document.getElementById('rename').addEventListener('click',function(){send('GET','CUR');});"
    "send('ReqSLM','all');})();</script>";

}  // namespace

bool IsWebViewAddress(std::u16string_view address)
{
    return WebStartsWithNoCase(address, u"http://") || WebStartsWithNoCase(address, u"https://") ||
           WebStartsWithNoCase(address, u"rostel://");
}

std::optional<std::string> RostelBuiltInPage(std::u16string_view address)
{
    if (WebStartsWithNoCase(address, kStartPrefix)) {
        CRostelXApp* app = theApp();
        const std::u16string service = app ? app->m_pages.ServiceSite : std::u16string();
        std::string page = apps_common::WebPageHead(u"Rostel-Xへようこそ", kPageLook) +
                           "<p>項目マスターの作成と共有を、この画面から始めましょう。</p>";
        if (!service.empty())
            page += "<p><a id=\"service\" href=\"" + WebEscapeHtml(service) + "\">サービスサイト</a></p>";
        page += "<p><a id=\"version\" href=\"rostel://version/\">バージョン情報</a></p>";
        return page + kStartScript + "</body></html>";
    }
    if (WebStartsWithNoCase(address, kVersionPrefix)) {
        const CWebView::VersionInfo info = CWebView::BuildVersionInfo();
        std::string page = apps_common::WebPageHead(u"Rostel-Xのバージョン情報", kPageLook) +
                           "<p>Rostel-X 項目マスターエディター</p><p id=\"v\">バージョン " +
                           WebEscapeHtml(info.version) + "</p><p id=\"d\">" + WebEscapeHtml(info.date) + "</p>";
        if (!info.legal.empty()) page += "<p id=\"legal\">" + WebEscapeHtml(info.legal) + "</p>";
        return page + "<p><a id=\"start\" href=\"rostel://start/\">スタート画面へ</a></p></body></html>";
    }
    return std::nullopt;
}

void InstallRostelScheme()
{
    platform::web::SetWebSchemeHandler(u"rostel", [](const std::u16string& url, std::string& body, std::string& mime) {
        auto page = RostelBuiltInPage(url);
        if (!page) return false;
        body = std::move(*page);
        mime = "text/html";
        return true;
    });
}

std::u16string CWebView::StartPage()
{
    CRostelXApp* app = theApp();
    return app && !app->m_pages.StartPage.empty() ? app->m_pages.StartPage : std::u16string(u"rostel://start/");
}

CWebView::CWebView()
{
    using platform::frame::CommandUI;
    on_command(ID_WEB_BACK, [this] { GoBack(); });
    on_command(ID_WEB_FORWARD, [this] { GoForward(); });
    on_command(ID_WEB_STOP, [this] {
        if (m_pBrowser) webview2_stop(m_pBrowser);
    });
    on_command(ID_WEB_RELOAD, [this] {
        if (m_pBrowser) webview2_reload(m_pBrowser);
    });
    // No object is ever active in place on this system: the reload is all that is left to do.
    on_command(ID_ESCAPE, [this] {
        if (m_pBrowser) webview2_reload(m_pBrowser);
    });
    on_command(ID_WEB_START, [this] { Navigate(StartPage()); });
    on_command(ID_WEB_COMPANY, [this] {
        if (const std::u16string site = company_site(); !site.empty()) Navigate(site);
    });
    on_update(ID_WEB_BACK, [this](CommandUI& ui) {
        ui.Enable(m_history.index() > 0 && m_pBrowser && webview2_can_goBack(m_pBrowser) ? TRUE : FALSE);
    });
    on_update(ID_WEB_FORWARD, [this](CommandUI& ui) {
        ui.Enable(m_pBrowser && webview2_can_goForward(m_pBrowser) ? TRUE : FALSE);
    });
    on_update(ID_WEB_RELOAD, [](CommandUI& ui) { ui.Enable(TRUE); });
    on_update(ID_WEB_STOP, [](CommandUI& ui) { ui.Enable(TRUE); });
    on_update(ID_WEB_START, [](CommandUI& ui) { ui.Enable(TRUE); });
    on_update(ID_WEB_COMPANY, [](CommandUI& ui) { ui.Enable(company_site().empty() ? FALSE : TRUE); });
}

CWebView::~CWebView()
{
    EnableNotify(false);
    webview2_destroy(&m_pBrowser);
}

CRostelXDoc* CWebView::GetDocument() const
{
    return dynamic_cast<CRostelXDoc*>(View::GetDocument());
}

BOOL CWebView::Create(HWND parent, int id)
{
    if (!View::Create(parent, id)) return FALSE;
    return create_toolbar() ? TRUE : TRUE;  // without its toolbar the view still shows the page
}

bool CWebView::create_toolbar()
{
    std::vector<std::u16string> items{u"rostel://start/", u"rostel://version/"};
    if (const std::u16string site = company_site(); !site.empty()) items.push_back(site);
    return m_wndToolBar.Create(hwnd(), this, GetParentFrame(), kBar, items);
}

QComboBox* CWebView::AddressBox() const
{
    return m_wndToolBar.AddressBox();
}

void CWebView::SetBrowserMaker(BrowserMaker maker)
{
    g_browser_maker = maker;
}

WebView2Wrapper* CWebView::CreateBrowser()
{
    if (g_browser_maker) return g_browser_maker(hwnd());
    // Made at once, without a data folder of its own.
    return webview2_createSync(nullptr, nullptr, hwnd());
}

void CWebView::OnInitialUpdate()
{
    // The document window runs every view's initial update again after a JSON import: the
    // browser and its page stay.
    if (browser_tried_) return;
    browser_tried_ = true;
    m_pBrowser = CreateBrowser();
    if (m_pBrowser) {
        webview2_setUserData(m_pBrowser, this);
        webview2_setWebMessageReceivedHandler(m_pBrowser, &CWebView::OnBrowserWebMessage);
        webview2_setNavigationStartingHandler(m_pBrowser, &CWebView::OnNavigationStarting);
        webview2_setHistoryChangedHandler(m_pBrowser, &CWebView::OnHistoryChanged);
        SetZoom(m_nZoom);
    }
    const std::u16string start = StartPage();
    m_history.Reset(start);
    show_address(start);
    Navigate(start);
    layout();
    // Start-up is over once the first document window shows its page.
    if (CRostelXApp* app = theApp(); app && IsWindow(app->SplashWindow()))
        PostMessage(app->SplashWindow(), WM_CLOSE, 0, 0);
}

LRESULT CWebView::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND:
        if (LOWORD(wp) == ID_WEB_ADDRESS && (HIWORD(wp) == 0 || HIWORD(wp) == kComboSelChange)) {
            on_address_command(HIWORD(wp));
            return 0;
        }
        break;
    case WM_SIZE: {
        const LRESULT r = View::WindowProc(msg, wp, lp);
        layout();
        return r;
    }
    case WM_ERASEBKGND:
        if (m_pBrowser) return 1;  // the browser covers the view
        break;
    case WM_DESTROY:
        if (IsWindow(m_wndToolBar.hwnd())) ::DestroyWindow(m_wndToolBar.hwnd());
        EnableNotify(false);
        break;
    default:
        break;
    }
    return View::WindowProc(msg, wp, lp);
}

void CWebView::on_address_command(WORD code)
{
    if (!AddressBox()) {
        AfxMessageBox(strings::kWebNoAddressBox, MB_OK);
        return;
    }
    m_wndToolBar.OnAddressCommand(code, [this](std::u16string_view address) {
        // A typed or chosen address obeys the same rule as a link: what the view does not show is
        // refused with a message, and the box keeps the text so that it can be mended.
        if (!IsWebViewAddress(address)) {
            error_box(strings::kWebAddressRefused, strings::kWebCaption);
            return false;
        }
        return Navigate(address);
    });
}

bool CWebView::Navigate(std::u16string_view address)
{
    if (address.empty() || !m_pBrowser) return false;
    const std::u16string text(address);
    return webview2_navigate(m_pBrowser, text.c_str());
}

std::optional<std::u16string> CWebView::CurrentEntry() const
{
    const int at = m_history.index();
    if (at < 0 || std::size_t(at) >= m_history.entries().size()) return std::nullopt;
    return m_history.entries()[std::size_t(at)];
}

std::u16string CWebView::BrowserSource() const
{
    return m_pBrowser ? WebTakeText(webview2_getSource(m_pBrowser)) : std::u16string();
}

bool CWebView::GoBack()
{
    if (!m_pBrowser || !m_history.BeginStep()) return false;
    if (!webview2_goBack(m_pBrowser)) {
        // A refused step moves nowhere: the next page reached is recorded as usual.
        m_history.EndStep();
        return false;
    }
    if (auto shown = m_history.BackTaken(StartPage())) show_address(*shown);
    return true;
}

bool CWebView::GoForward()
{
    if (!m_pBrowser || !m_history.BeginStep()) return false;
    if (!webview2_goForward(m_pBrowser)) {
        m_history.EndStep();
        return false;
    }
    if (auto shown = m_history.ForwardTaken()) show_address(*shown);
    return true;
}

bool CWebView::PostJson(const std::u16string& text)
{
    return m_pBrowser && webview2_postWebMessageAsJson(m_pBrowser, text.c_str());
}

void CWebView::SetZoom(int percent)
{
    m_nZoom = percent;
    if (!m_pBrowser) return;
    const double factor = percent / 100.0;
    webview2_zoomFactor(m_pBrowser, &factor);
}

void CWebView::record(std::u16string_view address)
{
    if (!apps_common::WebNavigationIsRecorded(address)) return;
    if (auto shown = m_history.Record(address)) show_address(*shown);
}

void CWebView::OnBrowserWebMessage(WebView2Wrapper* browser, LPCWSTR message)
{
    if (CWebView* view = view_of(browser)) view->OnWebMessage(message ? message : u"");
}

bool CWebView::OnNavigationStarting(WebView2Wrapper* browser, LPCWSTR address)
{
    const std::u16string_view text = address ? address : u"";
    CWebView* view = view_of(browser);
    if (WebStartsWithNoCase(text, u"data:")) return true;
    const bool built_in = WebStartsWithNoCase(text, kStartPrefix) || WebStartsWithNoCase(text, kVersionPrefix);
    // The built-in pages are shown only in a view.
    if (!view) return !built_in;
    view->record(text);
    return true;
}

void CWebView::OnHistoryChanged(WebView2Wrapper* browser, bool, bool)
{
    CWebView* view = view_of(browser);
    if (!view || !view->AddressBox()) return;
    // The built-in pages are navigations of the program's scheme: the browser's own address is
    // the page reached, whatever the step.
    view->record(WebTakeText(webview2_getSource(browser)));
    if (IsWindow(view->m_wndToolBar.hwnd())) view->m_wndToolBar.update_command_ui(*view);
}

void CWebView::error_box(const char16_t* text, const char16_t* caption)
{
    ::MessageBox(IsWindow(hwnd()) ? hwnd() : nullptr, text, caption, MB_OK | MB_ICONERROR);
}

}  // namespace rostelx
