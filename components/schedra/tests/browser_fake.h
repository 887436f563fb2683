#pragma once
// A browser as the host attaches it to the network objects: it shows a scripted address (or
// cannot tell one); nothing else of it is used by the pages.
#include <platform/com/memory.h>
#include <platform/com/object.h>
#include <platform/web/webview2.h>

#include <algorithm>
#include <string>

namespace schedra_test {

class ScriptedBrowser final : public platform::ComObject<ScriptedBrowser, ICoreWebView2_3> {
public:
    std::u16string source = u"about:blank";
    HRESULT answer = S_OK;  // a failure: the browser cannot tell its address

    HRESULT get_Source(LPWSTR* uri) override
    {
        *uri = nullptr;
        if (FAILED(answer)) return answer;
        *uri = static_cast<LPWSTR>(CoTaskMemAlloc((source.size() + 1) * sizeof(char16_t)));
        std::copy(source.c_str(), source.c_str() + source.size() + 1, *uri);
        return S_OK;
    }
    HRESULT Navigate(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT Resume() override { return E_NOTIMPL; }
    HRESULT get_Settings(ICoreWebView2Settings**) override { return E_NOTIMPL; }
    HRESULT NavigateToString(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler*, EventRegistrationToken*) override
    {
        return E_NOTIMPL;
    }
    HRESULT remove_NavigationStarting(EventRegistrationToken) override { return E_NOTIMPL; }
    HRESULT add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*, EventRegistrationToken*) override
    {
        return E_NOTIMPL;
    }
    HRESULT remove_NavigationCompleted(EventRegistrationToken) override { return E_NOTIMPL; }
    HRESULT add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler*, EventRegistrationToken*) override
    {
        return E_NOTIMPL;
    }
    HRESULT remove_DOMContentLoaded(EventRegistrationToken) override { return E_NOTIMPL; }
    HRESULT add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler*, EventRegistrationToken*) override
    {
        return E_NOTIMPL;
    }
    HRESULT remove_HistoryChanged(EventRegistrationToken) override { return E_NOTIMPL; }
    HRESULT add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler*, EventRegistrationToken*) override
    {
        return E_NOTIMPL;
    }
    HRESULT remove_WebMessageReceived(EventRegistrationToken) override { return E_NOTIMPL; }
    HRESULT add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler*, EventRegistrationToken*) override
    {
        return E_NOTIMPL;
    }
    HRESULT remove_PermissionRequested(EventRegistrationToken) override { return E_NOTIMPL; }
    HRESULT add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler*, EventRegistrationToken*) override
    {
        return E_NOTIMPL;
    }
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
    HRESULT get_IsSuspended(BOOL*) override { return E_NOTIMPL; }
    HRESULT SetVirtualHostNameToFolderMapping(LPCWSTR, LPCWSTR, COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND) override
    {
        return E_NOTIMPL;
    }
    HRESULT ClearVirtualHostNameToFolderMapping(LPCWSTR) override { return E_NOTIMPL; }
};

}  // namespace schedra_test
