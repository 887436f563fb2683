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
#include "web_test_support.h"
#include "web_view.h"

namespace {

using platform::ComPtr;
using veltax_test::StandInBrowser;
using veltax_test::StandInWebPane;

struct WebBench {
    schedra_bench::GeneratedProject project;
    StandInBrowser browser;
    StandInWebPane* pane = nullptr;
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
    // The browser keeps only the length of the last reply.
    bench.browser.keep = false;
    bench.pane = new StandInWebPane();
    if (!bench.pane->Start(frame, &bench.browser, 0xE920)) return bench;
    bench.pane->SetProjectHost(veltax_test::StandInHostOf(bench.project.document()));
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
    state.counters["reply_units"] = static_cast<double>(bench.browser.last_units);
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
