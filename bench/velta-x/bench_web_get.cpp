// The web companion page's GET of the generated project (project_gen.h, 10,000 activities over
// three layers): the whole reply the pane posts to the page, beside the floor of the project's own
// Get("all") that the reply is made from. Run with QT_QPA_PLATFORM=offscreen.
#include <common/json_face.h>
#include <platform/com.h>
#include <platform/frame/app.h>
#include <platform/frame/frame_window.h>
#include <platform/ui.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "program_lock.h"
#include "project_gen.h"
#include "web_messages.h"
#include "web_view.h"

namespace {

using apps_common::WebView2Wrapper;
using platform::ComPtr;

// A browser stand-in that takes every post and keeps the size of the last one.
class CountingBrowser final : public WebView2Wrapper {
public:
    size_t last = 0;
    void destroy() override {}
    void detach() override {}
    apps_common::WebView2Settings* getSettings() override { return nullptr; }
    bool setSettings(const apps_common::WebView2Settings*) override { return false; }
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
    bool postWebMessageAsJson(LPCWSTR json) override
    {
        last = std::char_traits<char16_t>::length(json);
        return true;
    }
    bool postWebMessageAsString(LPCWSTR) override { return true; }
    bool stop() override { return true; }
    double zoomFactor(const double*) override { return 1.0; }
    void* getUserData() override { return user_; }
    void setUserData(void* data) override { user_ = data; }
    bool setVirtualHostNameToFolderMapping(LPCWSTR, LPCWSTR, COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND) override
    {
        return false;
    }
    void freeMemory(void*) override {}

private:
    void* user_ = nullptr;
};

class BenchPane final : public veltax::CWebView {
public:
    WebView2Wrapper* made = nullptr;

protected:
    WebView2Wrapper* CreateBrowser() override { return made; }
};

class BenchHost final : public veltax::WebProjectHost {
public:
    explicit BenchHost(IPlanwork* project) : project_(project) {}
    ComPtr<IPlanwork> ActiveProject() override { return project_; }
    void FormViewDetach() override {}
    void FormViewAttach(IUnknown*) override {}
    void PrintPanelRefresh() override {}
    void NetworkViewAttach(IUnknown*) override {}
    bool OpenProject(IUnknown*) override { return false; }

private:
    ComPtr<IPlanwork> project_;
};

struct WebBench {
    schedra_bench::GeneratedProject project;
    CountingBrowser browser;
    BenchPane* pane = nullptr;
    bool ready = false;
    std::string failure = "the project could not be generated";
};

WebBench& web_bench()
{
    static WebBench bench;
    static bool made = false;
    if (made) return bench;
    made = true;
    bench.project = schedra_bench::GenerateProject();
    if (!bench.project.document()) return bench;
    bench.failure = "the pane could not be made";
    static auto& app = *new platform::frame::Application(u"Velta-X");
    auto* frame = new platform::frame::FrameWindow();
    if (!frame->LoadFrame()) return bench;
    app.m_pMainWnd = frame;
    apps_common::g_csGlobal.Initialize();
    bench.pane = new BenchPane();
    bench.pane->made = &bench.browser;
    if (!bench.pane->Create(frame, u"ブラウザ", 0xE920, platform::frame::DOCK_BOTTOM, {300, 200}, true) ||
        !bench.pane->MakeBrowserNow())
        return bench;
    bench.pane->SetProjectHost(std::make_unique<BenchHost>(bench.project.document()));
    bench.pane->OnWebMessage(u"{\"cmd\":\"ReqSLM\",\"class\":\"all\",\"data\":\"\"}");
    bench.failure = "the handshake did not link the page";
    bench.ready = bench.pane->IsLinked();
    // The first reply makes the pane's room for replies of this size, which later replies use:
    // the measure is of a pane that has answered before.
    if (bench.ready) bench.pane->OnWebMessage(u"{\"cmd\":\"GET\",\"class\":\"all\",\"data\":\"\"}");
    return bench;
}

void BM_WebGetReply(benchmark::State& state)
{
    WebBench& bench = web_bench();
    if (!bench.ready) return state.SkipWithError(bench.failure.c_str());
    for (auto _ : state)
        bench.pane->OnWebMessage(u"{\"cmd\":\"GET\",\"class\":\"all\",\"data\":\"\"}");
    state.counters["reply_units"] = static_cast<double>(bench.browser.last);
}
BENCHMARK(BM_WebGetReply)->Unit(benchmark::kMillisecond);

void BM_ProjectGetAll(benchmark::State& state)
{
    WebBench& bench = web_bench();
    if (!bench.ready) return state.SkipWithError(bench.failure.c_str());
    ComPtr<IQJson> face;
    bench.project.document()->QueryInterface(IID_IQJson, face.put_void());
    for (auto _ : state) {
        platform::Bstr text, status;
        face->Get(platform::Bstr(u"all").get(), text.put(), status.put());
        benchmark::DoNotOptimize(text.get());
    }
}
BENCHMARK(BM_ProjectGetAll)->Unit(benchmark::kMillisecond);

}  // namespace
