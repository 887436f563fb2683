#pragma once
// CWebView: the docking pane that hosts the program's browser for the web companion page, with
// its toolbar (back, forward, the address box, reload, stop and the two start buttons). It keeps
// its own history of addresses beside the browser's, a lock that holds the page in place while
// the page works on the project, and answers the program's two built-in pages (the start and the
// version page) through the program's own scheme.
//
// The browser engine is heavy to start: the pane makes its browser when it is first shown, not
// with the main window, and its toolbar then too. Until then a navigation is remembered
// and shown by the browser when it comes.
#include <platform/com/com_ptr.h>
#include <platform/com/connection.h>
#include <platform/com/memory.h>
#include <platform/frame/docking.h>

#include <memory>
#include <string>
#include <string_view>

class QComboBox;
struct IPlanwork;
struct IQJson;

#include "pane_attach.h"
#include "web_history.h"
#include "web_request.h"
#include "web_toolbar.h"
#include "webview2_exports.h"

namespace veltax {

class WebProjectHost;

class CWebView : public platform::frame::DockingPane, public WebPaneLink {
public:
    // The pane is never smaller than this: its toolbar and a usable part of a page.
    static constexpr int kMinWidth = 160;
    static constexpr int kMinHeight = 240;

    CWebView();
    ~CWebView() override;

    int OnCreate() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    // Lets the browser go to the address; false without an address, while locked or when the
    // browser could not be made. Before the browser is made the address waits for it.
    bool Navigate(std::u16string_view address) override;
    // One step in the browser's history; false when refused (locked, a step running, none).
    bool GoBack();
    bool GoForward();
    // False while locked or without a browser.
    bool Reload();
    // The property pane that takes the keyboard back after the reload button when a value was
    // edited there last (null: the active view always takes it).
    void SetPropertyPane(PropertyPaneLink* pane) { m_pPropertyPane = pane; }
    // ---- the page's message protocol (web_messages.cpp) ----
    // One request of the page (the JSON text it posted as a string): the handshake, GET, POST,
    // LOCK and UNLOCK. Replies and change notices go back with PostWebMessageAsJson.
    virtual void OnWebMessage(std::u16string_view message);
    // Answers a GET of an accepted class (the whole project under "all") and of "pdf" (the same
    // with the PDF print as Base64 text); nothing while the page has not made its handshake.
    void ReplyGet(IPlanwork* project);
    void ReplyGetPdf(IPlanwork* project);
    // The classes a GET is answered for (exact, case-sensitive).
    static bool IsGetClassValid(std::string_view name);
    // Links (non-zero) the page to the active project, advising the pane's change sink on it,
    // or unlinks it (0).
    void AttachDocument(int link);
    // Ends the change-notice connection; the link flag stays.
    void DetachDocument();
    // Posts a change notice ("update", "update_with_calset", "detach") while linked. While a
    // POST runs, its changes are told once when it ends (see handle_request).
    void SendNotify(std::string_view event);
    using VersionInfo = apps_common::WebVersionInfo;
    static VersionInfo BuildVersionInfo() { return apps_common::ProgramVersionInfo(); }
    // Where the protocol finds the active project and the panes around it; the main frame's
    // answers unless a test installs its own.
    void SetProjectHost(std::unique_ptr<WebProjectHost> host);
    bool IsLinked() const { return m_bLinked != 0; }
    IUnknown* HeldDocument() const { return m_pHeldDoc.get(); }
    DWORD SinkCookie() const { return m_dwCookie; }

    // The change sink advised on the linked project; its references belong to the pane.
    class XPropertyNotifySink final : public IPropertyNotifySink {
    public:
        explicit XPropertyNotifySink(CWebView& pane) : pane_(pane) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override;
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
        HRESULT OnChanged(DISPID dispid) override;
        HRESULT OnRequestEdit(DISPID) override { return S_FALSE; }

    private:
        CWebView& pane_;
    };
    XPropertyNotifySink m_xPropertyNotifySink{*this};
    // Posts to the page; a post while one runs is refused.
    bool PostWebMessageAsJson(LPCWSTR json);
    bool PostWebMessageAsString(LPCWSTR text);

    // ---- as the main frame's binding sees the pane ----
    bool HasWindow() const override;
    void Attach(platform::frame::Document*, IUnknown*) override {}
    void Detach() override {}
    // The project closes: a linked page is told ("detach") and unlinked.
    void ClearState() override;
    std::u16string CurrentAddress() const override;
    std::u16string CurrentTitle() const override;

    // The browser's events (the pane is the browser's user data).
    static void OnBrowserWebMessage(WebView2Wrapper* browser, LPCWSTR message);
    static bool OnBrowserNavigationStarting(WebView2Wrapper* browser, LPCWSTR address);
    static void OnBrowserHistoryChanged(WebView2Wrapper* browser, bool canGoBack, bool canGoForward);

    WebView2Wrapper* browser() const { return m_pBrowser; }
    // Makes the browser now when it is not made yet (once: a failed start is not retried);
    // false without a browser.
    bool MakeBrowserNow();
    // The browser as the network view hands it to objects: none until the pane has made it.
    // (Making it here would start the engine inside a menu or a page that asks for it.)
    platform::ComPtr<IUnknown> BrowserUnknown() const;
    // The address the browser shows first (the start address unless a navigation came earlier).
    const std::u16string& PendingAddress() const { return m_strPending; }
    // The toolbar, made now when the pane waits for its first showing to make it.
    platform::frame::ToolBar& toolbar();
    // The address box of the toolbar, made now like the toolbar (none before the pane's window
    // is made).
    QComboBox* AddressBox();
    // Makes the toolbar of a pane that waits for its first showing; false without a toolbar.
    bool EnsureToolBar();
    bool ToolBarDue() const { return m_bToolBarDue; }
    // The address the pane last showed in its address box.
    const std::u16string& ShownAddress() const { return m_wndToolBar.shown(); }
    void SetLocked(bool locked) { m_history.SetLocked(locked); }
    bool IsLocked() const { return m_history.locked(); }

    WebHistory m_history;

protected:
    // Makes the browser with the pane's window as its parent (null when it did not start).
    virtual WebView2Wrapper* CreateBrowser();

private:
    WebProjectHost& project_host();
    // The request's steps, run inside its one whole operation.
    void handle_request(const apps_common::WebRequest& request);
    void reply_get(IPlanwork* project, bool pdf);
    // The whole "Return" reply of a GET into m_strReply; false, with Get's status, when the
    // project's Get failed.
    bool write_get_reply(IQJson* face, platform::Bstr& status);
    void handle_post(IPlanwork* project, const std::string& cls, const std::string& data);
    void web_error_box(const char16_t* text);
    bool send_reply(const std::string& text);
    void repaint_after_post();
    void record(std::u16string_view address);
    void show_address(std::u16string_view address) { m_wndToolBar.ShowAddress(address); }
    void layout() { m_wndToolBar.Layout(hwnd(), m_pBrowser); }
    bool create_toolbar();
    void on_address_command(WORD code, HWND box);
    // Marks the pane busy while its browser is being made.
    void set_making_browser(bool making);
    // The start page shows the project's line only after its handshake and the project's reply,
    // after the page itself has loaded: the pane stays busy from the start page's navigation
    // until the page reports that line drawn (or the page gives no answer for a while).
    void await_project_line(bool await);
    void poll_project_line();
    static void OnProjectLineAnswer(WebView2Wrapper* browser, LPCWSTR result);
    void show_busy();
    void on_reload_button();
    void give_focus_back();

    apps_common::WebToolBar m_wndToolBar;
    WebView2Wrapper* m_pBrowser = nullptr;
    std::u16string m_strPending;
    bool m_bPosting = false;
    bool m_bBrowserTried = false;
    bool m_bMakePosted = false;
    bool m_bRefocus = false;
    PropertyPaneLink* m_pPropertyPane = nullptr;
    bool m_bMakingBrowser = false;
    bool m_bAwaitLine = false;     // the start page's project line is not drawn yet
    bool m_bPollingLine = false;   // a poll of the page's project line is under way
    unsigned m_nLineSerial = 0;    // one for each wait for the project line
    unsigned m_nPolledSerial = 0;  // the wait the poll under way asks for
    bool m_bStartPage = false;     // the page shown (or being loaded) is the start page
    unsigned m_nLinesDue = 0;      // the start page's answers to see drawn: its first, one a notice
    // Expires with the pane: a timer set on the pane's window may fire after the pane is gone
    // (the window outlives it while the program winds down).
    std::shared_ptr<const bool> m_pAlive = std::make_shared<const bool>(true);
    // Set while a pane hidden at start waits for its first showing to make its toolbar.
    bool m_bToolBarDue = false;
    int m_bLinked = 0;
    platform::ComPtr<IUnknown> m_pHeldDoc;
    DWORD m_dwCookie = 0;
    std::unique_ptr<WebProjectHost> m_pHost;
    const char16_t* m_pBox = nullptr;  // the message box a request ends with
    bool m_bHoldNotices = false;       // a POST runs: its change notices wait for its end
    std::string m_strHeldNotice;       // the notice a running POST has raised (empty: none)
    std::u16string m_strReply;         // the last GET reply's text (its room serves the next)
};

}  // namespace veltax
