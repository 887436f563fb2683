#pragma once
// A browser without an engine for the editors' tests, benchmarks and fuzz targets: it takes
// every call and answers as a browser showing no page would (a navigation is taken, a step back
// or forward refused, no source); it keeps its user data, its settings and the zoom it is given.
// A stand-in derives from it and overrides the calls it watches. Made by the program (through a
// browser maker), it is deleted when the view destroys its browser; one that a test owns
// overrides destroy and detach. No test framework here.
#include <platform/com/memory.h>

#include <cstring>
#include <string>
#include <string_view>

#include "webview2_control.h"

namespace apps_common_test {

class StandInBrowserBase : public apps_common::WebView2Wrapper {
public:
    void destroy() override { delete this; }
    void detach() override { delete this; }
    apps_common::WebView2Settings* getSettings() override { return &settings_; }
    bool setSettings(const apps_common::WebView2Settings* s) override { return s && (settings_ = *s, true); }
    bool executeScript(LPCWSTR, apps_common::WebView2ScriptCallback) override { return false; }
    LPWSTR executeScriptSync(LPCWSTR) override { return nullptr; }
    LPWSTR getSource() override { return nullptr; }
    bool goBack() override { return false; }
    bool goForward() override { return false; }
    bool navigate(LPCWSTR) override { return true; }
    bool navigateToString(LPCWSTR) override { return true; }
    bool reload() override { return true; }
    bool resize(int, int) override { return true; }
    bool move(int, int, int, int) override { return true; }
    bool canGoBack() override { return false; }
    bool canGoForward() override { return false; }
    bool setHistoryChangedHandler(apps_common::WebView2HistoryCallback) override { return true; }
    bool setNavigationStartingHandler(apps_common::WebView2NavigationStartingCallback) override { return true; }
    bool setNavigationCompletedHandler(apps_common::WebView2NavigationCompletedCallback) override { return true; }
    bool setDomContentLoadedHandler(apps_common::WebView2DomContentLoadedCallback) override { return true; }
    bool setWindowCloseRequestedHandler(apps_common::WebView2WindowCloseCallback) override { return true; }
    bool setWebMessageReceivedHandler(apps_common::WebView2WebMessageCallback) override { return true; }
    bool postWebMessageAsJson(LPCWSTR) override { return true; }
    bool postWebMessageAsString(LPCWSTR) override { return false; }
    bool stop() override { return true; }
    double zoomFactor(const double* value) override
    {
        if (value) zoom_ = *value;
        return zoom_;
    }
    void* getUserData() override { return user_; }
    void setUserData(void* data) override { user_ = data; }
    bool setVirtualHostNameToFolderMapping(LPCWSTR, LPCWSTR, COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND) override
    {
        return false;
    }
    void freeMemory(void* memory) override { CoTaskMemFree(memory); }

    // A text handed out as the browser hands out its own (freed with freeMemory).
    static LPWSTR HandOut(std::u16string_view text)
    {
        auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(char16_t)));
        std::memcpy(out, text.data(), text.size() * sizeof(char16_t));
        out[text.size()] = u'\0';
        return out;
    }

private:
    apps_common::WebView2Settings settings_;
    void* user_ = nullptr;
    double zoom_ = 1.0;
};

}  // namespace apps_common_test
