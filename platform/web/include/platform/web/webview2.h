#pragma once
// The embedded browser: environment, controller and browser faces over QtWebEngine.
//
// Creation completes through the handlers from the event loop, never inside the call; so do
// navigation, script and message events. Pages get window.chrome.webview.postMessage(...) and
// its "message" event; every message reaches the program with the origin of the page that sent
// it, so that the program can accept requests from its built-in origins only.
//
// The identifier of ICoreWebView2_3 is the one the suite's components ask for; the other faces
// carry identifiers of this layer's own.
#include <platform/com/hresult.h>
#include <platform/com/types.h>
#include <platform/com/unknown.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform::ui {
class Window;
}
using HWND = platform::ui::Window*;

struct EventRegistrationToken {
    LONGLONG value;
};

enum COREWEBVIEW2_PERMISSION_KIND {
    COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION = 0,
    COREWEBVIEW2_PERMISSION_KIND_MICROPHONE = 1,
    COREWEBVIEW2_PERMISSION_KIND_CAMERA = 2,
    COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION = 3,
    COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS = 4,
    COREWEBVIEW2_PERMISSION_KIND_OTHER_SENSORS = 5,
    COREWEBVIEW2_PERMISSION_KIND_CLIPBOARD_READ = 6,
};
enum COREWEBVIEW2_PERMISSION_STATE {
    COREWEBVIEW2_PERMISSION_STATE_DEFAULT = 0,
    COREWEBVIEW2_PERMISSION_STATE_ALLOW = 1,
    COREWEBVIEW2_PERMISSION_STATE_DENY = 2,
};
enum COREWEBVIEW2_WEB_ERROR_STATUS {
    COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN = 0,
    COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED = 9,
    COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED = 14,
    COREWEBVIEW2_WEB_ERROR_STATUS_UNEXPECTED_ERROR = 16,
};
enum COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND {
    COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_DENY = 0,
    COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_ALLOW = 1,
    COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_DENY_CORS = 2,
};

struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2EnvironmentOptions;  // accepted and not read

// ---- completion handlers ----
PLATFORM_INTERFACE(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, IUnknown,
                   "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A01")
{
    virtual HRESULT Invoke(HRESULT errorCode, ICoreWebView2Environment * createdEnvironment) = 0;
};
PLATFORM_INTERFACE(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, IUnknown,
                   "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A02")
{
    virtual HRESULT Invoke(HRESULT errorCode, ICoreWebView2Controller * createdController) = 0;
};
PLATFORM_INTERFACE(ICoreWebView2ExecuteScriptCompletedHandler, IUnknown, "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A03")
{
    virtual HRESULT Invoke(HRESULT errorCode, LPCWSTR resultObjectAsJson) = 0;
};

// ---- event arguments ----
PLATFORM_INTERFACE(ICoreWebView2NavigationStartingEventArgs, IUnknown, "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A10")
{
    virtual HRESULT get_Uri(LPWSTR * uri) = 0;  // CoTaskMemFree
    virtual HRESULT get_IsUserInitiated(BOOL * value) = 0;
    virtual HRESULT get_IsRedirected(BOOL * value) = 0;
    virtual HRESULT get_Cancel(BOOL * cancel) = 0;
    virtual HRESULT put_Cancel(BOOL cancel) = 0;
    virtual HRESULT get_NavigationId(ULONGLONG * id) = 0;
};
PLATFORM_INTERFACE(ICoreWebView2NavigationCompletedEventArgs, IUnknown, "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A11")
{
    virtual HRESULT get_IsSuccess(BOOL * value) = 0;
    virtual HRESULT get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS * status) = 0;
    virtual HRESULT get_NavigationId(ULONGLONG * id) = 0;
};
PLATFORM_INTERFACE(ICoreWebView2DOMContentLoadedEventArgs, IUnknown, "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A12")
{
    virtual HRESULT get_NavigationId(ULONGLONG * id) = 0;
};
PLATFORM_INTERFACE(ICoreWebView2WebMessageReceivedEventArgs, IUnknown, "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A13")
{
    // The origin of the page that posted the message ("velta://start", "null" for a page made
    // from a string).
    virtual HRESULT get_Source(LPWSTR * source) = 0;
    virtual HRESULT get_WebMessageAsJson(LPWSTR * json) = 0;
    // E_INVALIDARG when the page posted something other than a string.
    virtual HRESULT TryGetWebMessageAsString(LPWSTR * text) = 0;
};
PLATFORM_INTERFACE(ICoreWebView2PermissionRequestedEventArgs, IUnknown, "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A14")
{
    virtual HRESULT get_Uri(LPWSTR * uri) = 0;
    virtual HRESULT get_PermissionKind(COREWEBVIEW2_PERMISSION_KIND * kind) = 0;
    virtual HRESULT get_IsUserInitiated(BOOL * value) = 0;
    virtual HRESULT get_State(COREWEBVIEW2_PERMISSION_STATE * state) = 0;
    virtual HRESULT put_State(COREWEBVIEW2_PERMISSION_STATE state) = 0;
};

PLATFORM_INTERFACE(ICoreWebView2ContentLoadingEventArgs, IUnknown, "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A15")
{
    virtual HRESULT get_IsErrorPage(BOOL * value) = 0;
    virtual HRESULT get_NavigationId(ULONGLONG * id) = 0;
};

// ---- event handlers ----
#define PLATFORM_WEBVIEW_HANDLER(Name, Args, iid)                         \
    PLATFORM_INTERFACE(Name, IUnknown, iid)                               \
    {                                                                     \
        virtual HRESULT Invoke(ICoreWebView2 * sender, Args * args) = 0;  \
    }
PLATFORM_WEBVIEW_HANDLER(ICoreWebView2NavigationStartingEventHandler, ICoreWebView2NavigationStartingEventArgs,
                         "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A20");
PLATFORM_WEBVIEW_HANDLER(ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2NavigationCompletedEventArgs,
                         "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A21");
PLATFORM_WEBVIEW_HANDLER(ICoreWebView2DOMContentLoadedEventHandler, ICoreWebView2DOMContentLoadedEventArgs,
                         "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A22");
PLATFORM_WEBVIEW_HANDLER(ICoreWebView2HistoryChangedEventHandler, IUnknown, "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A23");
PLATFORM_WEBVIEW_HANDLER(ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2WebMessageReceivedEventArgs,
                         "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A24");
PLATFORM_WEBVIEW_HANDLER(ICoreWebView2PermissionRequestedEventHandler, ICoreWebView2PermissionRequestedEventArgs,
                         "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A25");
PLATFORM_WEBVIEW_HANDLER(ICoreWebView2WindowCloseRequestedEventHandler, IUnknown,
                         "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A26");
PLATFORM_WEBVIEW_HANDLER(ICoreWebView2ContentLoadingEventHandler, ICoreWebView2ContentLoadingEventArgs,
                         "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A27");
#undef PLATFORM_WEBVIEW_HANDLER

// ---- the browser ----
PLATFORM_INTERFACE(ICoreWebView2Settings, IUnknown, "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A30")
{
    virtual HRESULT get_IsScriptEnabled(BOOL * v) = 0;
    virtual HRESULT put_IsScriptEnabled(BOOL v) = 0;
    virtual HRESULT get_IsWebMessageEnabled(BOOL * v) = 0;
    virtual HRESULT put_IsWebMessageEnabled(BOOL v) = 0;
    virtual HRESULT get_AreDefaultScriptDialogsEnabled(BOOL * v) = 0;
    virtual HRESULT put_AreDefaultScriptDialogsEnabled(BOOL v) = 0;
    virtual HRESULT get_IsStatusBarEnabled(BOOL * v) = 0;
    virtual HRESULT put_IsStatusBarEnabled(BOOL v) = 0;
    virtual HRESULT get_AreDevToolsEnabled(BOOL * v) = 0;
    virtual HRESULT put_AreDevToolsEnabled(BOOL v) = 0;
    virtual HRESULT get_AreDefaultContextMenusEnabled(BOOL * v) = 0;
    virtual HRESULT put_AreDefaultContextMenusEnabled(BOOL v) = 0;
    virtual HRESULT get_AreHostObjectsAllowed(BOOL * v) = 0;
    virtual HRESULT put_AreHostObjectsAllowed(BOOL v) = 0;
    virtual HRESULT get_IsZoomControlEnabled(BOOL * v) = 0;
    virtual HRESULT put_IsZoomControlEnabled(BOOL v) = 0;
    virtual HRESULT get_IsBuiltInErrorPageEnabled(BOOL * v) = 0;
    virtual HRESULT put_IsBuiltInErrorPageEnabled(BOOL v) = 0;
};

PLATFORM_INTERFACE(ICoreWebView2, IUnknown, "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A40")
{
    virtual HRESULT get_Settings(ICoreWebView2Settings * *settings) = 0;
    virtual HRESULT get_Source(LPWSTR * uri) = 0;  // CoTaskMemFree
    virtual HRESULT Navigate(LPCWSTR uri) = 0;
    virtual HRESULT NavigateToString(LPCWSTR htmlContent) = 0;
    virtual HRESULT add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler * handler,
                                           EventRegistrationToken * token) = 0;
    virtual HRESULT remove_NavigationStarting(EventRegistrationToken token) = 0;
    virtual HRESULT add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler * handler,
                                            EventRegistrationToken * token) = 0;
    virtual HRESULT remove_NavigationCompleted(EventRegistrationToken token) = 0;
    virtual HRESULT add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler * handler,
                                         EventRegistrationToken * token) = 0;
    virtual HRESULT remove_DOMContentLoaded(EventRegistrationToken token) = 0;
    virtual HRESULT add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler * handler,
                                       EventRegistrationToken * token) = 0;
    virtual HRESULT remove_HistoryChanged(EventRegistrationToken token) = 0;
    virtual HRESULT add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler * handler,
                                           EventRegistrationToken * token) = 0;
    virtual HRESULT remove_WebMessageReceived(EventRegistrationToken token) = 0;
    virtual HRESULT add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler * handler,
                                            EventRegistrationToken * token) = 0;
    virtual HRESULT remove_PermissionRequested(EventRegistrationToken token) = 0;
    virtual HRESULT add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler * handler,
                                             EventRegistrationToken * token) = 0;
    virtual HRESULT remove_WindowCloseRequested(EventRegistrationToken token) = 0;
    // Runs the script in the page; the handler gets the result as JSON text, or
    // DISP_E_EXCEPTION and "null" when the script threw.
    virtual HRESULT ExecuteScript(LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler * handler) = 0;
    virtual HRESULT PostWebMessageAsJson(LPCWSTR webMessageAsJson) = 0;
    virtual HRESULT PostWebMessageAsString(LPCWSTR webMessageAsString) = 0;
    virtual HRESULT get_CanGoBack(BOOL * value) = 0;
    virtual HRESULT get_CanGoForward(BOOL * value) = 0;
    virtual HRESULT GoBack() = 0;
    virtual HRESULT GoForward() = 0;
    virtual HRESULT Reload() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT get_DocumentTitle(LPWSTR * title) = 0;
};

PLATFORM_INTERFACE(ICoreWebView2_3, ICoreWebView2, "A0D6DF20-3B92-416D-AA0C-437A9C727857")
{
    virtual HRESULT TrySuspend(IUnknown * handler) = 0;  // E_NOTIMPL: pages are never suspended
    virtual HRESULT Resume() = 0;
    virtual HRESULT get_IsSuspended(BOOL * value) = 0;
    // Serves the files of `folderPath` to navigations to https://<hostName>/... (the page then
    // shows under the layer's folder scheme, and Source and message origins read https again);
    // nothing outside the folder is served.
    virtual HRESULT SetVirtualHostNameToFolderMapping(LPCWSTR hostName, LPCWSTR folderPath,
                                                      COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND accessKind) = 0;
    virtual HRESULT ClearVirtualHostNameToFolderMapping(LPCWSTR hostName) = 0;
};

// The content-loading event of the browser (raised when an accepted navigation of the main frame
// starts loading its content, before the DOM content is loaded), asked of the browser by
// QueryInterface.
PLATFORM_INTERFACE(ICoreWebView2ContentLoadingSource, IUnknown, "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A42")
{
    virtual HRESULT add_ContentLoading(ICoreWebView2ContentLoadingEventHandler * handler,
                                       EventRegistrationToken * token) = 0;
    virtual HRESULT remove_ContentLoading(EventRegistrationToken token) = 0;
};

PLATFORM_INTERFACE(ICoreWebView2Controller, IUnknown, "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A50")
{
    virtual HRESULT get_IsVisible(BOOL * visible) = 0;
    virtual HRESULT put_IsVisible(BOOL visible) = 0;
    virtual HRESULT get_Bounds(RECT * bounds) = 0;
    virtual HRESULT put_Bounds(RECT bounds) = 0;
    virtual HRESULT get_ZoomFactor(double* factor) = 0;
    virtual HRESULT put_ZoomFactor(double factor) = 0;
    virtual HRESULT get_ParentWindow(HWND * parent) = 0;
    // Destroys the web view and drops every handler the browser holds; the browser's calls then
    // answer E_UNEXPECTED.
    virtual HRESULT Close() = 0;
    virtual HRESULT get_CoreWebView2(ICoreWebView2 * *coreWebView2) = 0;
};

PLATFORM_INTERFACE(ICoreWebView2Environment, IUnknown, "8E6A3C10-5B2F-4C1D-9A7E-0F3B2D4C5A60")
{
    // Makes the web view a child of `parentWindow`, filling its client area.
    virtual HRESULT CreateCoreWebView2Controller(HWND parentWindow,
                                                 ICoreWebView2CreateCoreWebView2ControllerCompletedHandler * handler) = 0;
    virtual HRESULT get_BrowserVersionString(LPWSTR * versionInfo) = 0;
};

// The engine's version ("<QtWebEngine> (Chromium <version>)"), CoTaskMemFree; a failure when the
// engine cannot run in this process (no application object).
HRESULT GetAvailableCoreWebView2BrowserVersionString(LPCWSTR browserExecutableFolder, LPWSTR* versionInfo);
// `userDataFolder` null or empty: nothing is kept on disk.
HRESULT CreateCoreWebView2EnvironmentWithOptions(LPCWSTR browserExecutableFolder, LPCWSTR userDataFolder,
                                                 ICoreWebView2EnvironmentOptions* environmentOptions,
                                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

namespace platform::web {

// Declares the program's schemes ("velta", "rostel") to the engine. Runs at start-up, before any
// page is made: the engine hears of them as it loads; the pages of a scheme have the origin
// scheme://host.
void RegisterWebSchemes(std::initializer_list<std::u16string_view> schemes);

// Answers the resource at `url` (the whole address): its bytes and MIME type; false for not found.
using WebSchemeHandler = std::function<bool(const std::u16string& url, std::string& body, std::string& mime)>;
// Sets (or, with an empty function, removes) the handler of a registered scheme for every browser.
void SetWebSchemeHandler(std::u16string_view scheme, WebSchemeHandler handler);

// The engine's library is loaded on first use: the first environment made or version asked for.
// Whether it can run in this process (an application object exists and its library is
// installed beside this layer), answered without loading it: the version of the engine the
// build was made with, or empty.
std::u16string InstalledWebEngineVersion();
// Whether the engine's library has been loaded into this process.
bool WebEngineLoaded();

}  // namespace platform::web
