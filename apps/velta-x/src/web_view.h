#pragma once
// CWebView: the docking pane that hosts the program's browser for the web companion page. It
// keeps its own history of addresses beside the browser's, a lock that holds the page in place
// while the page works on the project, and answers the program's two built-in pages (the start
// and the version page) through the program's own scheme.
#include <platform/frame/docking.h>

#include <string>
#include <string_view>

#include "pane_attach.h"
#include "web_history.h"
#include "webview2_exports.h"

namespace veltax {

class CWebView : public platform::frame::DockingPane, public WebPaneLink {
public:
    ~CWebView() override;

    int OnCreate() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    // Lets the browser go to the address; false without an address or a browser, or while locked.
    bool Navigate(std::u16string_view address) override;
    // One step in the browser's history; false when refused (locked, a step running, none).
    bool GoBack();
    bool GoForward();
    // False while locked or without a browser.
    bool Reload();
    // The page's messages (as strings); the message protocol handles them.
    virtual void OnWebMessage(std::u16string_view /*message*/) {}
    // Posts to the page; a post while one runs is refused.
    bool PostWebMessageAsJson(LPCWSTR json);
    bool PostWebMessageAsString(LPCWSTR text);

    // ---- as the main frame's binding sees the pane ----
    bool HasWindow() const override;
    void Attach(platform::frame::Document*, IUnknown*) override {}
    void Detach() override {}
    void ClearState() override {}
    std::u16string CurrentAddress() const override;
    std::u16string CurrentTitle() const override;

    // The browser's events (the pane is the browser's user data).
    static void OnBrowserWebMessage(WebView2Wrapper* browser, LPCWSTR message);
    static bool OnBrowserNavigationStarting(WebView2Wrapper* browser, LPCWSTR address);
    static void OnBrowserHistoryChanged(WebView2Wrapper* browser, bool canGoBack, bool canGoForward);

    WebView2Wrapper* browser() const { return m_pBrowser; }
    // The browser as the network view hands it to objects (none without a browser).
    platform::ComPtr<IUnknown> BrowserUnknown() const;
    // The address the pane last showed in its address box.
    const std::u16string& ShownAddress() const { return m_strShown; }
    void SetLocked(bool locked) { m_history.SetLocked(locked); }
    bool IsLocked() const { return m_history.locked(); }

    WebHistory m_history;

private:
    void record(std::u16string_view address);
    void show_address(std::u16string_view address) { m_strShown = address; }
    void layout();

    WebView2Wrapper* m_pBrowser = nullptr;
    std::u16string m_strShown;
    bool m_bPosting = false;
};

}  // namespace veltax
