#pragma once
// CWebView: row 1 of each document window's inner splitter: the web companion page in the
// program's embedded browser, with a navigation toolbar (back, forward, the address box, reload,
// stop, the start page and the maker's site) and a history of its own. The program's two
// built-in pages (rostel://start/ and rostel://version/) come from its "rostel" scheme. Pages of
// that scheme exchange JSON messages with the view: GET reads the item document's JSON, POST
// changes it as one undo step, ReqSLM answers the program's information and registers the page
// for change notices ("update", "update_with_calset", "detach").
#include <platform/com/com_ptr.h>
#include <platform/com/connection.h>
#include <platform/frame/view.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <rostelstore/irosteldocument.h>

#include "web_request.h"
#include "web_toolbar.h"
#include "web_visit_history.h"
#include "webview2_exports.h"

class QComboBox;

namespace rostelx {

class CRostelXDoc;

class CWebView : public platform::frame::View {
public:
    CWebView();
    ~CWebView() override;

    BOOL Create(HWND parent, int id) override;
    // Makes the browser (once), resets the history to the start page and shows it, and closes
    // the splash when it is still up.
    void OnInitialUpdate() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    CRostelXDoc* GetDocument() const;

    // The browser's navigation; false without an address or a browser.
    bool Navigate(std::u16string_view address);
    // One step in the browser's history; false when the browser refuses.
    bool GoBack();
    bool GoForward();
    // Posts the text to the page as a JSON message; false without a text or a browser.
    bool PostJson(const std::u16string& text);

    // ---- the page's messages (web_messages.cpp) ----
    // One request of a page of the program's scheme (the JSON text it posted as a string).
    void OnWebMessage(std::u16string_view text);
    // Registers the page for change notices on the document's item document, or ends that.
    void EnableNotify(bool enable);
    // Posts a change notice ("update", "update_with_calset", "detach") while registered.
    void SendNotify(std::string_view kind);
    // A change notice of the item document (the view's sink).
    HRESULT OnChanged(LONG code);
    using VersionInfo = apps_common::WebVersionInfo;
    static VersionInfo BuildVersionInfo() { return apps_common::ProgramVersionInfo(); }
    // The date as the version answer shows it; empty for a zero time.
    static std::u16string FormatVersionDate(long long secondsSinceEpoch)
    {
        return apps_common::FormatVersionDate(secondsSinceEpoch);
    }

    bool IsRegistered() const { return registered_; }
    IUnknown* RegisteredDocument() const { return held_doc_.get(); }
    DWORD Cookie() const { return cookie_; }

    // The browser's events (the view is the browser's user data).
    static void OnBrowserWebMessage(WebView2Wrapper* browser, LPCWSTR message);
    static bool OnNavigationStarting(WebView2Wrapper* browser, LPCWSTR address);
    static void OnHistoryChanged(WebView2Wrapper* browser, bool canGoBack, bool canGoForward);

    WebView2Wrapper* browser() const { return m_pBrowser; }
    QComboBox* AddressBox() const;
    // The history's current entry (none before the view recorded a page).
    std::optional<std::u16string> CurrentEntry() const;
    // The address the browser shows now (empty without a browser).
    std::u16string BrowserSource() const;
    const std::u16string& ShownAddress() const { return m_wndToolBar.shown(); }
    platform::frame::ToolBar& toolbar() { return m_wndToolBar; }
    // The zoom of the page in percent, applied to the browser.
    void SetZoom(int percent);

    apps_common::WebHistory m_history;
    int m_nZoom = 100;

    // The program's start page address (the profile's, "rostel://start/" by default).
    static std::u16string StartPage();
    // Makes every later view's browser with `maker` instead of the program's browser (null: the
    // program's again). Tests record the page's side of the talk with it.
    using BrowserMaker = WebView2Wrapper* (*)(HWND parent);
    static void SetBrowserMaker(BrowserMaker maker);

protected:
    // Makes the browser in the view's window (null when it cannot be made).
    virtual WebView2Wrapper* CreateBrowser();

private:
    // The change sink advised on the item document while the page is registered; the view owns
    // it, so the document's references do not count.
    class Sink final : public IRostelNotifySink {
    public:
        explicit Sink(CWebView& view) : view_(view) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override
        {
            if (!ppv) return E_POINTER;
            if (riid == IID_IUnknown || riid == IID_IRostelNotifySink) {
                *ppv = static_cast<IRostelNotifySink*>(this);
                return S_OK;
            }
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
        HRESULT OnChanged(LONG code, IUnknown*) override { return view_.OnChanged(code); }

    private:
        CWebView& view_;
    };
    void record(std::u16string_view address);
    void show_address(std::u16string_view address) { m_wndToolBar.ShowAddress(address); }
    void layout() { m_wndToolBar.Layout(hwnd(), m_pBrowser); }
    bool create_toolbar();
    void on_address_command(WORD code);
    void error_box(const char16_t* text, const char16_t* caption);
    // The item document when the view's document holds one.
    platform::ComPtr<IRostelDocument> item_document() const;
    void handle_request(const std::string& cmd, const std::string& cls, const std::string& data);

    apps_common::WebToolBar m_wndToolBar;
    WebView2Wrapper* m_pBrowser = nullptr;
    bool browser_tried_ = false;
    std::unique_ptr<Sink> sink_;
    platform::ComPtr<IUnknown> held_doc_;
    platform::ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
    bool registered_ = false;
    std::u16string reply_;  // the last GET answer's text (its room serves the next)
};

// Whether the web view shows an address: web pages (http, https) and the program's own
// (rostel://). A file, a program's scheme or anything else is never opened there.
bool IsWebViewAddress(std::u16string_view address);

// The program's built-in pages for an address of its scheme (UTF-8 HTML); none for any other.
std::optional<std::string> RostelBuiltInPage(std::u16string_view address);
// Serves the built-in pages through the program's scheme for every browser of the process.
void InstallRostelScheme();

}  // namespace rostelx
