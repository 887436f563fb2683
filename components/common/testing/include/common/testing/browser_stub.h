#pragma once
// Every member of the browser's face, answering E_NOTIMPL: a test's stand-in browser derives from
// it and writes only the members the code under test reaches (where it is sent, its address).
#include <platform/web/webview2.h>

namespace common::testing {

// clang-format off
struct BrowserStub : ICoreWebView2_3 {
    using interface_type = ICoreWebView2_3;
    HRESULT get_Settings(ICoreWebView2Settings**) override { return E_NOTIMPL; }
    HRESULT get_Source(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT Navigate(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT NavigateToString(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler*, EventRegistrationToken*) override { return E_NOTIMPL; }
    HRESULT remove_NavigationStarting(EventRegistrationToken) override { return E_NOTIMPL; }
    HRESULT add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*, EventRegistrationToken*) override { return E_NOTIMPL; }
    HRESULT remove_NavigationCompleted(EventRegistrationToken) override { return E_NOTIMPL; }
    HRESULT add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler*, EventRegistrationToken*) override { return E_NOTIMPL; }
    HRESULT remove_DOMContentLoaded(EventRegistrationToken) override { return E_NOTIMPL; }
    HRESULT add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler*, EventRegistrationToken*) override { return E_NOTIMPL; }
    HRESULT remove_HistoryChanged(EventRegistrationToken) override { return E_NOTIMPL; }
    HRESULT add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler*, EventRegistrationToken*) override { return E_NOTIMPL; }
    HRESULT remove_WebMessageReceived(EventRegistrationToken) override { return E_NOTIMPL; }
    HRESULT add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler*, EventRegistrationToken*) override { return E_NOTIMPL; }
    HRESULT remove_PermissionRequested(EventRegistrationToken) override { return E_NOTIMPL; }
    HRESULT add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler*, EventRegistrationToken*) override { return E_NOTIMPL; }
    HRESULT remove_WindowCloseRequested(EventRegistrationToken) override { return E_NOTIMPL; }
    HRESULT ExecuteScript(LPCWSTR, ICoreWebView2ExecuteScriptCompletedHandler*) override { return E_NOTIMPL; }
    HRESULT PostWebMessageAsJson(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT PostWebMessageAsString(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT get_CanGoBack(BOOL*) override { return E_NOTIMPL; }
    HRESULT get_CanGoForward(BOOL*) override { return E_NOTIMPL; }
    HRESULT GoBack() override { return E_NOTIMPL; }
    HRESULT GoForward() override { return E_NOTIMPL; }
    HRESULT Reload() override { return E_NOTIMPL; }
    HRESULT Stop() override { return E_NOTIMPL; }
    HRESULT get_DocumentTitle(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT TrySuspend(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Resume() override { return E_NOTIMPL; }
    HRESULT get_IsSuspended(BOOL*) override { return E_NOTIMPL; }
    HRESULT SetVirtualHostNameToFolderMapping(LPCWSTR, LPCWSTR, COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND) override { return E_NOTIMPL; }
    HRESULT ClearVirtualHostNameToFolderMapping(LPCWSTR) override { return E_NOTIMPL; }
};
// clang-format on

}  // namespace common::testing
