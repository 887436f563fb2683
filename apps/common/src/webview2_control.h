#pragma once
// The editor's one wrapper around an embedded browser: creation into a parent window with a
// navigation remembered until the browser is ready, the settings record, navigation, scripts
// with and without waiting, web messages, the browser's events as plain callbacks, and closing.
//
// Web messages and permission requests are taken only from the editor's own pages: the
// program's scheme and the host currently mapped to a folder. Other pages' messages are dropped
// and their permission requests denied, so that a foreign page cannot speak for the editor.
#include <platform/com/hresult.h>
#include <platform/com/object.h>
#include <platform/com/types.h>
#include <platform/com/unknown.h>
#include <platform/web/webview2.h>

#include <string>
#include <string_view>

namespace apps_common {

// Nine flags, 1 for true, mirroring the browser's settings.
struct WebView2Settings {
    unsigned char IsScriptEnabled = 1;
    unsigned char IsWebMessageEnabled = 0;
    unsigned char AreDefaultScriptDialogsEnabled = 0;
    unsigned char IsStatusBarEnabled = 0;
    unsigned char AreDevToolsEnabled = 0;
    unsigned char AreDefaultContextMenusEnabled = 0;
    unsigned char AreHostObjectsAllowed = 0;
    unsigned char IsZoomControlEnabled = 0;
    unsigned char IsBuiltInErrorPageEnabled = 0;
};

class WebView2Wrapper;
using WebView2CreatedCallback = void (*)(WebView2Wrapper* wrapper, HRESULT hr, void* userData);
using WebView2ScriptCallback = void (*)(WebView2Wrapper* wrapper, LPCWSTR resultJson);
using WebView2HistoryCallback = void (*)(WebView2Wrapper* wrapper, bool canGoBack, bool canGoForward);
// Answers true to let the navigation go on.
using WebView2NavigationStartingCallback = bool (*)(WebView2Wrapper* wrapper, LPCWSTR uri);
using WebView2NavigationCompletedCallback = void (*)(WebView2Wrapper* wrapper, ICoreWebView2* sender,
                                                     ICoreWebView2NavigationCompletedEventArgs* args);
using WebView2DomContentLoadedCallback = void (*)(WebView2Wrapper* wrapper, ICoreWebView2* sender,
                                                  ICoreWebView2DOMContentLoadedEventArgs* args);
using WebView2WebMessageCallback = void (*)(WebView2Wrapper* wrapper, LPCWSTR message);
using WebView2ContentLoadingCallback = HRESULT (*)(WebView2Wrapper* wrapper, ICoreWebView2* sender,
                                                   ICoreWebView2ContentLoadingEventArgs* args);
// Answers true when it handled the request.
using WebView2WindowCloseCallback = bool (*)(WebView2Wrapper* wrapper, ICoreWebView2* sender, IUnknown* args);

// What the program's browser functions and the web companion pane use. Until the browser
// exists the operations answer false, none or -1, except where said.
class WebView2Wrapper {
public:
    virtual ~WebView2Wrapper() = default;
    // Closes the browser and releases the caller's reference.
    virtual void destroy() = 0;
    // As destroy, but the controller is only forgotten (its owner closes it).
    virtual void detach() = 0;
    virtual WebView2Settings* getSettings() = 0;
    virtual bool setSettings(const WebView2Settings* settings) = 0;
    virtual bool executeScript(LPCWSTR script, WebView2ScriptCallback callback) = 0;
    // Waits up to 3000 ms while pumping events; the result is freed with freeMemory.
    virtual LPWSTR executeScriptSync(LPCWSTR script) = 0;
    virtual LPWSTR getSource() = 0;
    virtual bool goBack() = 0;
    virtual bool goForward() = 0;
    // Before the browser exists the address (or text) is remembered and true answered.
    virtual bool navigate(LPCWSTR uri) = 0;
    virtual bool navigateToString(LPCWSTR html) = 0;
    virtual bool reload() = 0;
    virtual bool resize(int width, int height) = 0;
    virtual bool move(int x, int y, int width, int height) = 0;
    virtual bool canGoBack() = 0;
    virtual bool canGoForward() = 0;
    // The window the browser was made in (none before it exists).
    virtual HWND getFrameWindow() { return nullptr; }
    // The setters answer false before the browser exists.
    virtual bool setHistoryChangedHandler(WebView2HistoryCallback callback) = 0;
    virtual bool setNavigationStartingHandler(WebView2NavigationStartingCallback callback) = 0;
    virtual bool setNavigationCompletedHandler(WebView2NavigationCompletedCallback callback) = 0;
    virtual bool setDomContentLoadedHandler(WebView2DomContentLoadedCallback callback) = 0;
    virtual bool setWindowCloseRequestedHandler(WebView2WindowCloseCallback callback) = 0;
    virtual bool setWebMessageReceivedHandler(WebView2WebMessageCallback callback) = 0;
    virtual bool setContentLoadingHandler(WebView2ContentLoadingCallback) { return false; }
    virtual bool postWebMessageAsJson(LPCWSTR json) = 0;
    virtual bool postWebMessageAsString(LPCWSTR text) = 0;
    // True when there is no browser.
    virtual bool stop() = 0;
    // Without a value answers the zoom factor; with one sets it; -1 on failure.
    virtual double zoomFactor(const double* value) = 0;
    virtual void* getUserData() = 0;
    virtual void setUserData(void* userData) = 0;
    virtual bool setVirtualHostNameToFolderMapping(LPCWSTR hostName, LPCWSTR folder,
                                                   COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND accessKind) = 0;
    virtual void freeMemory(void* memory) = 0;
};

class CWebView2Control final
    : public WebView2Wrapper,
      public platform::ComObject<CWebView2Control, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                 ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                 ICoreWebView2NavigationStartingEventHandler, ICoreWebView2NavigationCompletedEventHandler,
                                 ICoreWebView2DOMContentLoadedEventHandler, ICoreWebView2HistoryChangedEventHandler,
                                 ICoreWebView2PermissionRequestedEventHandler,
                                 ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2ContentLoadingEventHandler> {
public:
    enum State { Creating = 1, Ready = 2, Failed = 3 };

    CWebView2Control(HWND parent, WebView2CreatedCallback created, void* userData);
    ~CWebView2Control() override;

    // Makes a wrapper and starts creating its browser (no data kept on disk for an empty
    // folder). The answer holds the caller's reference (released by destroy or detach); the
    // creation callback reports the outcome. None when creation failed at once. `started`
    // receives the result of starting the browser's environment.
    static CWebView2Control* create(HWND parent, WebView2CreatedCallback created, void* userData,
                                    LPCWSTR userDataFolder = nullptr, HRESULT* started = nullptr);

    State state() const { return state_; }
    HRESULT lastError() const { return last_error_; }
    ICoreWebView2Controller* controller() const { return controller_.get(); }
    // Takes the browser's settings from `settings` instead (a stand-in object for checks).
    void overrideSettingsObject(ICoreWebView2Settings* settings) { settings_override_ = platform::ComPtr<ICoreWebView2Settings>(settings); }
    // The interface a completion handler or event registration is given.
    IUnknown* unknown() { return static_cast<ICoreWebView2NavigationStartingEventHandler*>(this); }

    // WebView2Wrapper
    void destroy() override;
    void detach() override;
    WebView2Settings* getSettings() override;
    bool setSettings(const WebView2Settings* settings) override;
    bool executeScript(LPCWSTR script, WebView2ScriptCallback callback) override;
    LPWSTR executeScriptSync(LPCWSTR script) override;
    LPWSTR getSource() override;
    bool goBack() override;
    bool goForward() override;
    bool navigate(LPCWSTR uri) override;
    bool navigateToString(LPCWSTR html) override;
    bool reload() override;
    bool resize(int width, int height) override;
    bool move(int x, int y, int width, int height) override;
    bool canGoBack() override;
    bool canGoForward() override;
    HWND getFrameWindow() override;
    bool setContentLoadingHandler(WebView2ContentLoadingCallback callback) override;
    bool setHistoryChangedHandler(WebView2HistoryCallback callback) override;
    bool setNavigationStartingHandler(WebView2NavigationStartingCallback callback) override;
    bool setNavigationCompletedHandler(WebView2NavigationCompletedCallback callback) override;
    bool setDomContentLoadedHandler(WebView2DomContentLoadedCallback callback) override;
    bool setWindowCloseRequestedHandler(WebView2WindowCloseCallback callback) override;
    bool setWebMessageReceivedHandler(WebView2WebMessageCallback callback) override;
    bool postWebMessageAsJson(LPCWSTR json) override;
    bool postWebMessageAsString(LPCWSTR text) override;
    bool stop() override;
    double zoomFactor(const double* value) override;
    void* getUserData() override { return user_data_; }
    void setUserData(void* userData) override { user_data_ = userData; }
    bool setVirtualHostNameToFolderMapping(LPCWSTR hostName, LPCWSTR folder,
                                           COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND accessKind) override;
    void freeMemory(void* memory) override;

    // Handlers of the browser.
    HRESULT Invoke(HRESULT errorCode, ICoreWebView2Environment* environment) override;
    HRESULT Invoke(HRESULT errorCode, ICoreWebView2Controller* controller) override;
    HRESULT Invoke(ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) override;
    HRESULT Invoke(ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) override;
    HRESULT Invoke(ICoreWebView2* sender, ICoreWebView2DOMContentLoadedEventArgs* args) override;
    HRESULT Invoke(ICoreWebView2* sender, IUnknown* args) override;  // history changed
    HRESULT Invoke(ICoreWebView2* sender, ICoreWebView2PermissionRequestedEventArgs* args) override;
    HRESULT Invoke(ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) override;
    HRESULT Invoke(ICoreWebView2* sender, ICoreWebView2ContentLoadingEventArgs* args) override;

    // The program's own scheme, whose pages may send messages ("velta" unless the program sets
    // its own at start-up, before any browser is made).
    static void SetProgramScheme(std::u16string_view scheme);

    // Whether an origin or address belongs to the editor's own pages.
    bool isBuiltInOrigin(const std::u16string& originOrUri) const;

private:
    // The window-close handler has the history handler's shape, so it is a part of its own
    // that shares this object's reference count.
    class WindowCloseRequested final : public ICoreWebView2WindowCloseRequestedEventHandler {
    public:
        explicit WindowCloseRequested(CWebView2Control& owner) : owner_(owner) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override;
        ULONG AddRef() override { return owner_.AddRef(); }
        ULONG Release() override { return owner_.Release(); }
        HRESULT Invoke(ICoreWebView2* sender, IUnknown* args) override;

    private:
        CWebView2Control& owner_;
    };

    static std::u16string& program_scheme();
    void close_web_view(bool forgetController);
    void fail_creation(HRESULT hr);
    // The callbacks are kept only once the browser exists.
    template <typename F> bool store_when_ready(F& slot, F callback)
    {
        if (!core_) return false;
        slot = callback;
        return true;
    }
    platform::ComPtr<ICoreWebView2Settings> settings_object();
    bool ok(HRESULT hr)
    {
        last_error_ = hr;
        return SUCCEEDED(hr);
    }

    HWND parent_;
    platform::ComPtr<ICoreWebView2_3> core_;
    platform::ComPtr<ICoreWebView2Controller> controller_;
    std::u16string pending_;
    int pending_kind_ = 0;  // 0 an address, 1 document text
    bool has_pending_ = false;
    State state_ = Creating;
    void* user_data_;
    WebView2Settings settings_;
    std::u16string mapped_host_;
    WebView2CreatedCallback created_;
    WebView2HistoryCallback on_history_ = nullptr;
    WebView2NavigationCompletedCallback on_completed_ = nullptr;
    WebView2DomContentLoadedCallback on_dom_loaded_ = nullptr;
    WebView2NavigationStartingCallback on_starting_ = nullptr;
    WebView2WebMessageCallback on_message_ = nullptr;
    WebView2WindowCloseCallback on_close_ = nullptr;
    WebView2ContentLoadingCallback on_content_loading_ = nullptr;
    EventRegistrationToken tokens_[8] = {};
    HRESULT last_error_ = S_OK;
    bool com_initialised_ = false;
    bool sync_waiting_ = false;
    WindowCloseRequested close_part_{*this};
    platform::ComPtr<ICoreWebView2Settings> settings_override_;
};

}  // namespace apps_common

#include "apps_common.h"
