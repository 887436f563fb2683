#pragma once
// The editors' flat C face over their browser wrapper: any caller that loads a program's exports
// can make a browser in one of its windows and drive it. Each program names the functions it
// exports in its link list (the schedule editor 31, the item-master editor all 35). Every function that takes a
// handle accepts null and then answers false, null or -1 without doing anything. Strings that
// these functions return are freed with webview2_freeMemory.
#include "webview2_control.h"

#define SUITE_WEBVIEW2_EXPORT extern "C" __attribute__((visibility("default")))

using WebView2Wrapper = apps_common::WebView2Wrapper;
using WebView2Settings = apps_common::WebView2Settings;

SUITE_WEBVIEW2_EXPORT bool webview2_create(LPCWSTR browserFolder, LPCWSTR userDataFolder, HWND parent,
                                            apps_common::WebView2CreatedCallback created, void* context);
SUITE_WEBVIEW2_EXPORT WebView2Wrapper* webview2_createSync(LPCWSTR browserFolder, LPCWSTR userDataFolder,
                                                            HWND parent);
SUITE_WEBVIEW2_EXPORT void webview2_destroy(WebView2Wrapper** wrapper);
SUITE_WEBVIEW2_EXPORT const WebView2Settings* webview2_getSettings(WebView2Wrapper* wrapper);
SUITE_WEBVIEW2_EXPORT bool webview2_setSettings(WebView2Wrapper* wrapper, const WebView2Settings* settings);
SUITE_WEBVIEW2_EXPORT void* webview2_getUserData(WebView2Wrapper* wrapper);
SUITE_WEBVIEW2_EXPORT bool webview2_setUserData(WebView2Wrapper* wrapper, void* userData);
SUITE_WEBVIEW2_EXPORT bool webview2_executeScript(WebView2Wrapper* wrapper, LPCWSTR script,
                                                   apps_common::WebView2ScriptCallback callback);
SUITE_WEBVIEW2_EXPORT LPWSTR webview2_executeScriptSync(WebView2Wrapper* wrapper, LPCWSTR script);
SUITE_WEBVIEW2_EXPORT LPWSTR webview2_getSource(WebView2Wrapper* wrapper);
SUITE_WEBVIEW2_EXPORT bool webview2_goBack(WebView2Wrapper* wrapper);
SUITE_WEBVIEW2_EXPORT bool webview2_goForward(WebView2Wrapper* wrapper);
SUITE_WEBVIEW2_EXPORT bool webview2_navigate(WebView2Wrapper* wrapper, LPCWSTR uri);
SUITE_WEBVIEW2_EXPORT bool webview2_navigateToString(WebView2Wrapper* wrapper, LPCWSTR html);
SUITE_WEBVIEW2_EXPORT bool webview2_reload(WebView2Wrapper* wrapper);
SUITE_WEBVIEW2_EXPORT bool webview2_can_goBack(WebView2Wrapper* wrapper);
SUITE_WEBVIEW2_EXPORT bool webview2_can_goForward(WebView2Wrapper* wrapper);
SUITE_WEBVIEW2_EXPORT bool webview2_postWebMessageAsJson(WebView2Wrapper* wrapper, LPCWSTR json);
SUITE_WEBVIEW2_EXPORT bool webview2_postWebMessageAsString(WebView2Wrapper* wrapper, LPCWSTR text);
SUITE_WEBVIEW2_EXPORT bool webview2_setHistoryChangedHandler(WebView2Wrapper* wrapper,
                                                              apps_common::WebView2HistoryCallback callback);
SUITE_WEBVIEW2_EXPORT bool webview2_setNavigationStartingHandler(
    WebView2Wrapper* wrapper, apps_common::WebView2NavigationStartingCallback callback);
SUITE_WEBVIEW2_EXPORT bool webview2_setNavigationCompletedHandler(
    WebView2Wrapper* wrapper, apps_common::WebView2NavigationCompletedCallback callback);
SUITE_WEBVIEW2_EXPORT bool webview2_setDomContentLoadedHandler(WebView2Wrapper* wrapper,
                                                                apps_common::WebView2DomContentLoadedCallback callback);
SUITE_WEBVIEW2_EXPORT bool webview2_setWindowCloseRequestedHandler(WebView2Wrapper* wrapper,
                                                                    apps_common::WebView2WindowCloseCallback callback);
SUITE_WEBVIEW2_EXPORT bool webview2_setWebMessageReceivedHandler(WebView2Wrapper* wrapper,
                                                                  apps_common::WebView2WebMessageCallback callback);
SUITE_WEBVIEW2_EXPORT bool webview2_setContentLoadingHandler(WebView2Wrapper* wrapper,
                                                             apps_common::WebView2ContentLoadingCallback callback);
// The window the browser was made in; null without a browser.
SUITE_WEBVIEW2_EXPORT HWND webview2_getFrameWindow(WebView2Wrapper* wrapper);
// One current address for the whole process (the handle is not used): the text is copied, so the
// caller may free its own at once. webview2_getCurrentUrl answers the copy (null before the
// first store); it stays valid until the next store.
SUITE_WEBVIEW2_EXPORT void webview2_setCurrentUrl(WebView2Wrapper* wrapper, LPCWSTR url);
SUITE_WEBVIEW2_EXPORT LPCWSTR webview2_getCurrentUrl();
SUITE_WEBVIEW2_EXPORT bool webview2_stop(WebView2Wrapper* wrapper);
SUITE_WEBVIEW2_EXPORT void webview2_freeMemory(void* memory);
SUITE_WEBVIEW2_EXPORT double webview2_zoomFactor(WebView2Wrapper* wrapper, const double* newFactor);
SUITE_WEBVIEW2_EXPORT bool webview2_setVirtualHostNameToFolderMapping(
    WebView2Wrapper* wrapper, LPCWSTR hostName, LPCWSTR folder, COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND accessKind);
SUITE_WEBVIEW2_EXPORT HRESULT webview2_lastError(WebView2Wrapper* wrapper);
SUITE_WEBVIEW2_EXPORT LPWSTR webview2_getAvailableBrowserVersionString(LPCWSTR browserFolder);
