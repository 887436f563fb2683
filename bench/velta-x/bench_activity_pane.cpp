// The property pane's activity category built with every activity of the generated project's
// current layer selected (project_gen.h, 10,000 activities over three layers) in a hosted network
// view control. Beside it, the floor: the same selection reads made directly on the control (the
// counts and the common values the category asks for). Run with QT_QPA_PLATFORM=offscreen.
#include <platform/com.h>
#include <platform/frame/app.h>
#include <platform/frame/frame_window.h>
#include <platform/ui.h>
#include <platform/ui/window.h>

#include <benchmark/benchmark.h>

#include <QApplication>

#include <arrowpane/arrowpane.h>
#include <memory>
#include <string>

#include "hosted_view.h"
#include "property_pane.h"

namespace {

using platform::ComPtr;

// What the two benchmarks below share, filled in once by pane_bench() and then only read. While
// ready is false, failure names the stage at which the setup stopped, and each benchmark skips
// itself with that text.
struct PaneBench {
    HWND window = nullptr;
    arrowpane_bench::HostedView view;
    platform::frame::FrameWindow* frame = nullptr;
    veltax::CPropertiesWnd* pane = nullptr;
    SHORT selected = 0;
    bool ready = false;
    std::string failure = "the project could not be generated";
};

// Builds the shared setup on the first call and returns the same object afterwards. The made flag
// is set before any work is done, so a setup that stops half way is not tried again: the second
// benchmark gets the same unready object and the same failure text.
PaneBench& pane_bench()
{
    static PaneBench bench;
    static bool made = false;
    if (made) return bench;
    made = true;
    bench.view.project = schedra_bench::GenerateProject();
    if (!bench.view.project.document()) return bench;
    bench.window = platform::ui::create_window(nullptr, RECT{0, 0, 800, 800}, WS_POPUP | WS_VISIBLE, {});
    // Set before the step it describes, so that the early return below leaves the right text
    // behind.
    bench.failure = "the view could not be hosted";
    if (FAILED(bench.view.host(bench.window, RECT{0, 0, 800, 800}))) return bench;
    bench.view.view->DoSelectAll();
    SHORT nodes = 0, comments = 0;
    bench.view.view->GetSelectionCountEx(&bench.selected, &nodes, &comments);
    bench.failure = "the pane could not be made";
    // Held by reference to a heap object, so the application's destructor does not run when the
    // program's statics are destroyed.
    static auto& app = *new platform::frame::Application(u"Velta-X");
    bench.frame = new platform::frame::FrameWindow();
    if (!bench.frame->LoadFrame()) return bench;
    app.m_pMainWnd = bench.frame;
    bench.pane = new veltax::CPropertiesWnd();
    bench.pane->ResetExpandState();
    if (!bench.pane->Create(bench.frame, u"プロパティ", 32762, platform::frame::DOCK_RIGHT, {300, 800}, true))
        return bench;
    IProjView* control = bench.view.view.get();
    // The lambda copies a bare pointer and takes no reference: it is good only as long as
    // bench.view keeps the control.
    bench.pane->m_fnActiveControl = [control] { return control; };
    bench.pane->m_fnFontNameOptions = nullptr;
    ComPtr<IUnknown> unknown;
    bench.view.project.document()->QueryInterface(IID_IUnknown, unknown.put_void());
    bench.pane->Attach(nullptr, unknown.get());
    // RebuildPropertyList takes no argument, so the category is chosen here, once for every
    // iteration.
    bench.pane->m_nCategory = 3;
    // A selection of 0 or 1 leaves the bench unready, since common values need at least two
    // activities to compare.
    bench.ready = bench.selected > 1;
    bench.failure = "nothing was selected";
    return bench;
}

void BM_FillActivityCategory(benchmark::State& state)
{
    PaneBench& bench = pane_bench();
    if (!bench.ready) return state.SkipWithError(bench.failure.c_str());
    for (auto _ : state)
        bench.pane->RebuildPropertyList();
    state.counters["selected"] = bench.selected;
}
BENCHMARK(BM_FillActivityCategory)->Unit(benchmark::kMillisecond);

// The reads the category makes of the control for several activities, without the pane.
void BM_SelectedReads(benchmark::State& state)
{
    // The same bench as the pane's benchmark, so both times are for one selection. Whichever runs
    // first pays for the setup, before its timed loop starts.
    PaneBench& bench = pane_bench();
    if (!bench.ready) return state.SkipWithError(bench.failure.c_str());
    IProjView* v = bench.view.view.get();
    for (auto _ : state) {
        SHORT a = 0, n = 0, c = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
        LONG l1 = 0, l2 = 0, l3 = 0, need = 0;
        OLE_COLOR c1 = 0, c2 = 0;
        // Declared inside the loop, so each pass hands the control empty strings.
        platform::Bstr face, url;
        v->GetSelectionCountEx(&a, &n, &c);
        v->GetSelectedFontAttr(face.put(), &s1, &l1);
        v->get_IsSelectedFontBold(&l1);
        v->get_IsSelectedFontItalic(&l1);
        v->get_IsSelectedFontUnderline(&l1);
        v->get_IsSelectedFontStrikethrough(&l1);
        v->GetSelectedFontColor(&c1, &l1);
        v->GetSelectedURL(url.put());
        v->GetSelectedActStyle(&s1, &s2, &s3, &s4);
        v->GetSelectedActNeed(&need);
        v->GetSelectedNetAttr(&s1, &s2, &s3, &c1, &l1);
        v->GetSelectedBarAttr(&s1, &s2, &c1, &l1, &c2, &l2);
        v->GetSelectedBarStyle(&s1, &s2, &s3, &l1);
        // The outputs share variables with the earlier calls, because the values are dropped and
        // only the calls' cost matters.
        v->GetSelectedBarShadow(&s1, &l1, &s2, &l2, &s3, &l3, &c1);
        benchmark::DoNotOptimize(need);
    }
    state.counters["selected"] = bench.selected;
}
BENCHMARK(BM_SelectedReads)->Unit(benchmark::kMillisecond);

}  // namespace
