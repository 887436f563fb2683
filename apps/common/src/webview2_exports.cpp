// The editors' C face over the browser wrapper: a null test of the handle, then one wrapper
// operation. The wrapper's strings and the ones made here come from the same task allocator,
// so webview2_freeMemory frees either.
#include "webview2_exports.h"

#include <platform/com/memory.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <optional>
#include <string>

using apps_common::CWebView2Control;

namespace {

// The result of the last environment start; "not found" until a creation was tried.
constexpr DWORD webview2_error_not_found = 1168;  // ERROR_NOT_FOUND
// HRESULT_FROM_WIN32 turns 1168 (0x490) into 0x80070490, so webview2_lastError(nullptr) answers
// that value before the first creation. Both creating functions overwrite it, on success as well
// as on failure, so it describes the latest attempt only.
HRESULT g_webview2_last_error = HRESULT_FROM_WIN32(webview2_error_not_found);

// The process-wide current address (none before the first store).
std::optional<std::u16string>& webview2_current_url()
{
    // Built on the first call and kept until the process ends. The setter and the getter both work
    // through this one reference.
    static std::optional<std::u16string> url;
    return url;
}

// The wrapper's own last result, for the implementation the program makes.
HRESULT webview2_wrapper_error(WebView2Wrapper* wrapper)
{
    // The wrapper interface is tried for the concrete control, because lastError is called on that
    // class. For another implementation the cast gives null and the process-wide result stands in.
    if (auto* control = dynamic_cast<CWebView2Control*>(wrapper)) return control->lastError();
    return g_webview2_last_error;
}

}  // namespace

bool webview2_create(LPCWSTR /*browserFolder*/, LPCWSTR userDataFolder, HWND parent,
                     apps_common::WebView2CreatedCallback created, void* context)
{
    // The one browser engine the program loads is used whatever folder is named.
    HRESULT started = E_FAIL;
    // `started` begins as E_FAIL, so a creation that ends without writing a result is still
    // recorded as a failure.
    CWebView2Control* control = CWebView2Control::create(parent, created, context, userDataFolder, &started);
    g_webview2_last_error = started;
    // True says only that a control object was made. The browser may still be starting; how that
    // ends is left to the `created` callback, which receives `context`.
    return control != nullptr;
}

WebView2Wrapper* webview2_createSync(LPCWSTR /*browserFolder*/, LPCWSTR userDataFolder, HWND parent)
{
    HRESULT started = E_FAIL;
    // No callback and no context are passed: this function learns the outcome by reading the
    // control's state itself.
    CWebView2Control* control = CWebView2Control::create(parent, nullptr, nullptr, userDataFolder, &started);
    g_webview2_last_error = started;
    // The caller gets no handle here, but webview2_lastError(nullptr) still tells the reason,
    // since the result was stored just before.
    if (!control) return nullptr;
    // A failing creation gives back the caller's reference; this one keeps the wrapper readable
    // until the wait is over.
    control->AddRef();
    // The browser's completions arrive as events of this thread: a local loop handles them (and
    // any other window's messages) until the wrapper is ready or has failed.
    if (control->state() == CWebView2Control::Creating) {
        // Skipped when the state has already left Creating. While the loop runs, handlers of other
        // windows on this thread can be called, so callers must expect their own code to be
        // entered again before this function returns.
        QEventLoop loop;
        // The state is polled, as no completion callback was given. Every 5 ms the timer looks at
        // it and ends the loop once it is no longer Creating. The lambda may capture by reference
        // because timer and loop both live until exec has returned.
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (control->state() != CWebView2Control::Creating) loop.quit();
        });
        check.start(5);
        loop.exec();
    }
    // Read before Release, since after a failed creation that call may give up the last reference
    // and the control could no longer be asked.
    const bool ready = control->state() == CWebView2Control::Ready;
    control->Release();
    // On success the reference from the creation stays with the caller, who ends it through
    // webview2_destroy. After a failure the pointer must not be used again, so null is returned.
    return ready ? control : nullptr;
}

void webview2_destroy(WebView2Wrapper** wrapper)
{
    // Takes the address of the caller's handle so that it can be set to null afterwards; a second
    // call with the same variable then ends here.
    if (!wrapper || !*wrapper) return;
    (*wrapper)->destroy();
    *wrapper = nullptr;
}

const WebView2Settings* webview2_getSettings(WebView2Wrapper* wrapper)
{
    return wrapper ? wrapper->getSettings() : nullptr;
}

bool webview2_setSettings(WebView2Wrapper* wrapper, const WebView2Settings* settings)
{
    return wrapper && settings && wrapper->setSettings(settings);
}

void* webview2_getUserData(WebView2Wrapper* wrapper)
{
    // A null answer does not tell a null handle from a stored null pointer.
    return wrapper ? wrapper->getUserData() : nullptr;
}

bool webview2_setUserData(WebView2Wrapper* wrapper, void* userData)
{
    if (!wrapper) return false;
    wrapper->setUserData(userData);
    // The wrapper's setter reports nothing, so true means only that there was a handle.
    return true;
}

bool webview2_executeScript(WebView2Wrapper* wrapper, LPCWSTR script, apps_common::WebView2ScriptCallback callback)
{
    // Unlike the two message functions below, which test their text, a null script is handed on to
    // the wrapper.
    return wrapper && wrapper->executeScript(script, callback);
}

LPWSTR webview2_executeScriptSync(WebView2Wrapper* wrapper, LPCWSTR script)
{
    return wrapper ? wrapper->executeScriptSync(script) : nullptr;
}

LPWSTR webview2_getSource(WebView2Wrapper* wrapper)
{
    return wrapper ? wrapper->getSource() : nullptr;
}

bool webview2_goBack(WebView2Wrapper* wrapper) { return wrapper && wrapper->goBack(); }
bool webview2_goForward(WebView2Wrapper* wrapper) { return wrapper && wrapper->goForward(); }
bool webview2_navigate(WebView2Wrapper* wrapper, LPCWSTR uri) { return wrapper && wrapper->navigate(uri); }

bool webview2_navigateToString(WebView2Wrapper* wrapper, LPCWSTR html)
{
    return wrapper && wrapper->navigateToString(html);
}

bool webview2_reload(WebView2Wrapper* wrapper) { return wrapper && wrapper->reload(); }
bool webview2_can_goBack(WebView2Wrapper* wrapper) { return wrapper && wrapper->canGoBack(); }
bool webview2_can_goForward(WebView2Wrapper* wrapper) { return wrapper && wrapper->canGoForward(); }

bool webview2_postWebMessageAsJson(WebView2Wrapper* wrapper, LPCWSTR json)
{
    // Null text is answered with false here and never reaches the wrapper.
    return wrapper && json && wrapper->postWebMessageAsJson(json);
}

bool webview2_postWebMessageAsString(WebView2Wrapper* wrapper, LPCWSTR text)
{
    return wrapper && text && wrapper->postWebMessageAsString(text);
}

bool webview2_setHistoryChangedHandler(WebView2Wrapper* wrapper, apps_common::WebView2HistoryCallback callback)
{
    return wrapper && wrapper->setHistoryChangedHandler(callback);
}

bool webview2_setNavigationStartingHandler(WebView2Wrapper* wrapper,
                                           apps_common::WebView2NavigationStartingCallback callback)
{
    return wrapper && wrapper->setNavigationStartingHandler(callback);
}

bool webview2_setNavigationCompletedHandler(WebView2Wrapper* wrapper,
                                            apps_common::WebView2NavigationCompletedCallback callback)
{
    return wrapper && wrapper->setNavigationCompletedHandler(callback);
}

bool webview2_setDomContentLoadedHandler(WebView2Wrapper* wrapper,
                                         apps_common::WebView2DomContentLoadedCallback callback)
{
    return wrapper && wrapper->setDomContentLoadedHandler(callback);
}

bool webview2_setWindowCloseRequestedHandler(WebView2Wrapper* wrapper, apps_common::WebView2WindowCloseCallback callback)
{
    return wrapper && wrapper->setWindowCloseRequestedHandler(callback);
}

bool webview2_setWebMessageReceivedHandler(WebView2Wrapper* wrapper, apps_common::WebView2WebMessageCallback callback)
{
    return wrapper && wrapper->setWebMessageReceivedHandler(callback);
}

bool webview2_setContentLoadingHandler(WebView2Wrapper* wrapper, apps_common::WebView2ContentLoadingCallback callback)
{
    return wrapper && wrapper->setContentLoadingHandler(callback);
}

HWND webview2_getFrameWindow(WebView2Wrapper* wrapper)
{
    return wrapper ? wrapper->getFrameWindow() : nullptr;
}

void webview2_setCurrentUrl(WebView2Wrapper* /*wrapper*/, LPCWSTR url)
{
    // The copy is complete before the old text is replaced, so even the pointer from
    // webview2_getCurrentUrl may be passed back in. Null clears the address, while an empty string
    // counts as a stored one.
    if (url)
        webview2_current_url() = std::u16string(url);
    else
        webview2_current_url().reset();
}

LPCWSTR webview2_getCurrentUrl()
{
    const auto& url = webview2_current_url();
    // This pointer belongs to the static string and not to the task allocator, so it must not go
    // to webview2_freeMemory. Clearing the address ends its validity too.
    return url ? url->c_str() : nullptr;
}

bool webview2_stop(WebView2Wrapper* wrapper) { return wrapper && wrapper->stop(); }

void webview2_freeMemory(void* memory)
{
    if (memory) CoTaskMemFree(memory);
}

double webview2_zoomFactor(WebView2Wrapper* wrapper, const double* newFactor)
{
    // -1.0 marks a null handle, as 0 or false would in a function that returned another type;
    // `newFactor` is passed on unchanged, null included.
    return wrapper ? wrapper->zoomFactor(newFactor) : -1.0;
}

bool webview2_setVirtualHostNameToFolderMapping(WebView2Wrapper* wrapper, LPCWSTR hostName, LPCWSTR folder,
                                                COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND accessKind)
{
    return wrapper && wrapper->setVirtualHostNameToFolderMapping(hostName, folder, accessKind);
}

HRESULT webview2_lastError(WebView2Wrapper* wrapper)
{
    return wrapper ? webview2_wrapper_error(wrapper) : g_webview2_last_error;
}

LPWSTR webview2_getAvailableBrowserVersionString(LPCWSTR browserFolder)
{
    LPWSTR version = nullptr;
    // Here the folder is used, although the creating functions ignore theirs. On success the
    // string's ownership passes to the caller.
    if (FAILED(GetAvailableCoreWebView2BrowserVersionString(browserFolder, &version))) return nullptr;
    return version;
}
