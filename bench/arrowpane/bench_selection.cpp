// The view's clipboard work on the generated project (project_gen.h, 10,000 activities over three
// layers): selecting all of the current layer and copying it, and pasting that layer into a view
// of an empty project. The placement with the mouse is stood in for by one merge at a fixed point,
// what one click of the placement does. Beside them, the floors they cannot beat: the layer saved
// into a memory storage, and loaded back from one.
#include <common/memory_storage.h>
#include <platform/com.h>
#include <platform/com/object.h>
#include <platform/storage/ole_persist.h>
#include <platform/ui.h>
#include <platform/ui/control_site.h>
#include <platform/ui/window.h>

#include <benchmark/benchmark.h>

#include <arrowpane/arrowpane.h>
#include <memory>
#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <schedra/iprojlayer.h>
#include <string>

#include "hosted_view.h"
#include "view_edits.h"

namespace {

using platform::ComPtr;

// A project hosted in a view of its own.
using ClipBenchView = arrowpane_bench::HostedView;

struct ClipBench {
    HWND window = nullptr;
    ClipBenchView source;  // the generated project
    ClipBenchView target;  // an empty project
    bool ready = false;
    std::string failure = "the project could not be generated";
};

ClipBench& clip_bench()
{
    static ClipBench bench;
    static bool made = false;
    if (made) return bench;
    made = true;
    bench.source.project = schedra_bench::GenerateProject();
    schedra_bench::ProjectShape empty;
    empty.activities = 0;
    empty.layers = 1;
    empty.comments = 0;
    empty.drag_chain = 0;
    bench.target.project = schedra_bench::GenerateProject(empty);
    if (!bench.source.project.document() || !bench.target.project.document()) return bench;
    bench.target.project.layers().front()->Empty();
    bench.window = platform::ui::create_window(nullptr, RECT{0, 0, 1600, 800}, WS_POPUP | WS_VISIBLE, {});
    bench.failure = "the views could not be hosted";
    if (FAILED(bench.source.host(bench.window, RECT{0, 0, 800, 800})) ||
        FAILED(bench.target.host(bench.window, RECT{800, 0, 1600, 800})))
        return bench;
    // One click of the placement: a copy of the pasted layer merged at a point of the network.
    arrowpane::CProjView* target = bench.target.impl;
    target->edit_handler = [target](arrowpane::ViewEdit e, const arrowpane::ViewEditRequest& r) {
        if (e != arrowpane::ViewEdit::PastePlace) return arrowpane::RunSelectionEdit(*target, e, r);
        auto pasted = ComPtr<IUnknown>(r.object).query<IProjLayer>();
        auto current = target->CurrentLayer();
        if (!pasted || !current) return false;
        ComPtr<IUnknown> nodes, acts, comments, start;
        pasted->get_Nodes(nodes.put());
        pasted->get_Activities(acts.put());
        pasted->get_Comments(comments.put());
        pasted->get_StartNode(start.put());
        const RECT pane = target->NetworkPaneRect();
        return SUCCEEDED(current->OffsetMergeProject(nodes.get(), acts.get(), comments.get(), start.get(), 0,
                                                     pane.left + 40, pane.top + 40, 0));
    };
    bench.ready = true;
    return bench;
}

void BM_SelectAll(benchmark::State& state)
{
    ClipBench& bench = clip_bench();
    if (!bench.ready) return state.SkipWithError(bench.failure.c_str());
    for (auto _ : state)
        bench.source.view->DoSelectAll();
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

void BM_SelectAllAndCopyLayer(benchmark::State& state)
{
    ClipBench& bench = clip_bench();
    if (!bench.ready) return state.SkipWithError(bench.failure.c_str());
    IProjView* view = bench.source.view.get();
    for (auto _ : state) {
        view->DoSelectAll();
        if (view->DoCopy() != S_OK) return state.SkipWithError("the copy failed");
    }
    SHORT acts = 0, nodes = 0, comments = 0;
    view->GetSelectionCountEx(&acts, &nodes, &comments);
    state.counters["activities"] = acts;
    state.counters["nodes"] = nodes;
    state.counters["comments"] = comments;
}
BENCHMARK(BM_SelectAllAndCopyLayer)->Unit(benchmark::kMillisecond);

void BM_PasteIntoEmptyProject(benchmark::State& state)
{
    ClipBench& bench = clip_bench();
    if (!bench.ready) return state.SkipWithError(bench.failure.c_str());
    bench.source.view->DoSelectAll();
    if (bench.source.view->DoCopy() != S_OK) return state.SkipWithError("the copy failed");
    IProjLayer* layer = bench.target.project.layers().front().get();
    for (auto _ : state) {
        if (bench.target.view->DoPaste() != S_OK) return state.SkipWithError("the paste failed");
        state.PauseTiming();
        layer->Empty();
        state.ResumeTiming();
    }
    ComPtr<IUnknown> source_acts;
    bench.source.impl->CurrentLayer()->get_Activities(source_acts.put());
    SHORT acts = 0;
    if (auto list = source_acts.query<IProjActs>()) list->get_Count(&acts);
    state.counters["activities"] = acts;
}
BENCHMARK(BM_PasteIntoEmptyProject)->Unit(benchmark::kMillisecond);

// The floors: the current layer saved as an object into a memory compound file, and a layer
// loaded back from that file.
void BM_SaveLayerToMemory(benchmark::State& state)
{
    ClipBench& bench = clip_bench();
    if (!bench.ready) return state.SkipWithError(bench.failure.c_str());
    auto layer = ComPtr<IUnknown>(bench.source.impl->CurrentLayer()).query<IPersistStorage>();
    for (auto _ : state) {
        common::MemoryStorage made;
        common::CreateMemoryStorage(made);
        OleSave(layer.get(), made.storage.get(), FALSE);
        layer->SaveCompleted(made.storage.get());
        made.storage->Commit(STGC_DEFAULT);
        benchmark::DoNotOptimize(made.storage.get());
    }
}
BENCHMARK(BM_SaveLayerToMemory)->Unit(benchmark::kMillisecond);

void BM_LoadLayerFromMemory(benchmark::State& state)
{
    ClipBench& bench = clip_bench();
    if (!bench.ready) return state.SkipWithError(bench.failure.c_str());
    auto layer = ComPtr<IUnknown>(bench.source.impl->CurrentLayer()).query<IPersistStorage>();
    common::MemoryStorage made;
    common::CreateMemoryStorage(made);
    OleSave(layer.get(), made.storage.get(), FALSE);
    layer->SaveCompleted(made.storage.get());
    made.storage->Commit(STGC_DEFAULT);
    for (auto _ : state) {
        ComPtr<IProjLayer> loaded;
        if (FAILED(OleLoad(made.storage.get(), IID_IProjLayer, nullptr, loaded.put_void())))
            return state.SkipWithError("the layer could not be loaded");
        loaded->Init(1);
    }
}
BENCHMARK(BM_LoadLayerFromMemory)->Unit(benchmark::kMillisecond);

}  // namespace
