/*
 * Declares the C entry points with which a caller makes a browser inside a parent window, drives
 * it and takes it down again. A browser comes into being through webview2_create, which reports
 * through a callback, or webview2_createSync, which returns the handle. That WebView2Wrapper
 * pointer is then the first argument of the calls that work on the browser, and webview2_destroy
 * ends its use.
 */
#pragma once
// The program's flat C face over its browser wrapper: any caller that loads the program's
// exports can make a browser in one of its windows and drive it. Every function that takes a
// handle accepts null and then answers false, null or -1 without doing anything. Strings that
// these functions return are freed with webview2_freeMemory.
#include "webview2_control.h"

// C linkage keeps the exported names unmangled, so a caller can look them up by plain name. It
// also rules out overloads, and a changed parameter list still links with old callers. Default
// visibility keeps the symbols exported in a build that hides symbols by default.
#define VELTAX_WEBVIEW2_EXPORT extern "C" __attribute__((visibility("default")))

using WebView2Wrapper = apps_common::WebView2Wrapper;
using WebView2Settings = apps_common::WebView2Settings;

// The bool has no room for the handle, so a caller that needs the browser must pass the callback.
VELTAX_WEBVIEW2_EXPORT bool webview2_create(LPCWSTR browserFolder, LPCWSTR userDataFolder, HWND parent,
                                            apps_common::WebView2CreatedCallback created, void* context);
VELTAX_WEBVIEW2_EXPORT WebView2Wrapper* webview2_createSync(LPCWSTR browserFolder, LPCWSTR userDataFolder,
                                                            HWND parent);
// Takes the address of the caller's handle variable, unlike the other functions, which take the
// handle itself.
VELTAX_WEBVIEW2_EXPORT void webview2_destroy(WebView2Wrapper** wrapper);
// The result is const: to change settings, a caller hands a WebView2Settings of its own to
// webview2_setSettings.
VELTAX_WEBVIEW2_EXPORT const WebView2Settings* webview2_getSettings(WebView2Wrapper* wrapper);
VELTAX_WEBVIEW2_EXPORT bool webview2_setSettings(WebView2Wrapper* wrapper, const WebView2Settings* settings);
VELTAX_WEBVIEW2_EXPORT void* webview2_getUserData(WebView2Wrapper* wrapper);
VELTAX_WEBVIEW2_EXPORT bool webview2_setUserData(WebView2Wrapper* wrapper, void* userData);
VELTAX_WEBVIEW2_EXPORT bool webview2_executeScript(WebView2Wrapper* wrapper, LPCWSTR script,
                                                   apps_common::WebView2ScriptCallback callback);
VELTAX_WEBVIEW2_EXPORT LPWSTR webview2_executeScriptSync(WebView2Wrapper* wrapper, LPCWSTR script);
VELTAX_WEBVIEW2_EXPORT LPWSTR webview2_getSource(WebView2Wrapper* wrapper);
VELTAX_WEBVIEW2_EXPORT bool webview2_goBack(WebView2Wrapper* wrapper);
VELTAX_WEBVIEW2_EXPORT bool webview2_goForward(WebView2Wrapper* wrapper);
VELTAX_WEBVIEW2_EXPORT bool webview2_navigate(WebView2Wrapper* wrapper, LPCWSTR uri);
VELTAX_WEBVIEW2_EXPORT bool webview2_navigateToString(WebView2Wrapper* wrapper, LPCWSTR html);
VELTAX_WEBVIEW2_EXPORT bool webview2_reload(WebView2Wrapper* wrapper);
VELTAX_WEBVIEW2_EXPORT bool webview2_can_goBack(WebView2Wrapper* wrapper);
VELTAX_WEBVIEW2_EXPORT bool webview2_can_goForward(WebView2Wrapper* wrapper);
// The text must be valid JSON, and the page receives the parsed value: {"a":1} arrives as an
// object, while webview2_postWebMessageAsString delivers the same characters as a string.
VELTAX_WEBVIEW2_EXPORT bool webview2_postWebMessageAsJson(WebView2Wrapper* wrapper, LPCWSTR json);
VELTAX_WEBVIEW2_EXPORT bool webview2_postWebMessageAsString(WebView2Wrapper* wrapper, LPCWSTR text);
VELTAX_WEBVIEW2_EXPORT bool webview2_setHistoryChangedHandler(WebView2Wrapper* wrapper,
                                                              apps_common::WebView2HistoryCallback callback);
VELTAX_WEBVIEW2_EXPORT bool webview2_setNavigationStartingHandler(
    WebView2Wrapper* wrapper, apps_common::WebView2NavigationStartingCallback callback);
VELTAX_WEBVIEW2_EXPORT bool webview2_setNavigationCompletedHandler(
    WebView2Wrapper* wrapper, apps_common::WebView2NavigationCompletedCallback callback);
VELTAX_WEBVIEW2_EXPORT bool webview2_setDomContentLoadedHandler(WebView2Wrapper* wrapper,
                                                                apps_common::WebView2DomContentLoadedCallback callback);
VELTAX_WEBVIEW2_EXPORT bool webview2_setWindowCloseRequestedHandler(WebView2Wrapper* wrapper,
                                                                    apps_common::WebView2WindowCloseCallback callback);
VELTAX_WEBVIEW2_EXPORT bool webview2_setWebMessageReceivedHandler(WebView2Wrapper* wrapper,
                                                                  apps_common::WebView2WebMessageCallback callback);
VELTAX_WEBVIEW2_EXPORT bool webview2_stop(WebView2Wrapper* wrapper);
VELTAX_WEBVIEW2_EXPORT void webview2_freeMemory(void* memory);
// The new factor goes by pointer, so a call can also come without one.
VELTAX_WEBVIEW2_EXPORT double webview2_zoomFactor(WebView2Wrapper* wrapper, const double* newFactor);
VELTAX_WEBVIEW2_EXPORT bool webview2_setVirtualHostNameToFolderMapping(
    WebView2Wrapper* wrapper, LPCWSTR hostName, LPCWSTR folder, COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND accessKind);
VELTAX_WEBVIEW2_EXPORT HRESULT webview2_lastError(WebView2Wrapper* wrapper);
// Needs no handle, so it can be asked before a browser exists.
VELTAX_WEBVIEW2_EXPORT LPWSTR webview2_getAvailableBrowserVersionString(LPCWSTR browserFolder);
