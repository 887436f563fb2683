// One Ctrl+Z at 10,000 activities over 3 layers (project_gen.h) as the editor takes it: the view's
// spot kept (the current layer's objects), the project's undo engine stepped back, and the view
// brought to the objects the step changed. Beside it, the document's own undo of the same step.
// The step renamed one activity of the current layer, as a planner's edit changes one object.
// Both time the Undo alone; the Redo that sets the next one up runs untimed.
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <revertix/revertix.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojlayer.h>
#include <string>

#include "project_gen.h"
#include "undo_view_spot.h"

namespace {

using platform::ComPtr;

schedra_bench::GeneratedProject* undo_project(benchmark::State& state)
{
    static schedra_bench::GeneratedProject project = schedra_bench::GenerateProject();
    if (!project.document()) {
        state.SkipWithError("the project could not be made: are the component libraries built and registered?");
        return nullptr;
    }
    return &project;
}

// The first activity of the current layer, as the layer holds it now.
ComPtr<IProjAct> first_activity(IPlanwork* project)
{
    ComPtr<IUnknown> layer_unknown, list;
    ComPtr<IProjLayer> layer;
    ComPtr<IProjActs> acts;
    ComPtr<IDispatch> item;
    ComPtr<IProjAct> act;
    if (FAILED(project->get_CurrentLayer(layer_unknown.put())) || !layer_unknown ||
        FAILED(layer_unknown->QueryInterface(IID_IProjLayer, layer.put_void())) || !layer ||
        FAILED(layer->get_Activities(list.put())) || !list ||
        FAILED(list->QueryInterface(IID_IProjActs, acts.put_void())) || !acts || FAILED(acts->Item(0, item.put())) ||
        !item || FAILED(item->QueryInterface(IID_IProjAct, act.put_void())))
        return nullptr;
    return act;
}

// Times `undo` over a history of two renames of one activity; the name goes back afterwards.
void time_undo(benchmark::State& state, const std::function<HRESULT(IPlanwork*, IQCmdProc*)>& undo)
{
    auto* project = undo_project(state);
    if (!project) return;
    IPlanwork* doc = project->document();
    ComPtr<IQCmdProc> engine;
    doc->QueryInterface(IID_IQCmdProc, engine.put_void());
    if (!engine) return state.SkipWithError("the document has no undo engine");
    platform::Bstr original;
    if (const auto act = first_activity(doc); !act || FAILED(act->get_Name(original.put())))
        return state.SkipWithError("the current layer has no activity to rename");
    engine->ClearCommands();
    engine->FullCommit();
    for (const char16_t* name : {u"改名 1", u"改名 2"}) {
        const auto act = first_activity(doc);
        if (!act || FAILED(act->put_Name(platform::Bstr(std::u16string_view(name)).get())))
            return state.SkipWithError("the rename failed");
        engine->Commit();
    }
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto start = Clock::now();
        const HRESULT hr = undo(doc, engine.get());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (hr != S_OK) return state.SkipWithError("the undo failed");
        if (engine->Redo() != S_OK) return state.SkipWithError("the redo failed");
    }
    engine->ClearCommands();
    if (const auto act = first_activity(doc)) act->put_Name(original.get());
}

// The editor's Ctrl+Z: what the view does around the engine's step (no window: the view's
// scrolling itself is left out, the changed objects are still found).
void BM_EditorUndoStep(benchmark::State& state)
{
    time_undo(state, [](IPlanwork* doc, IQCmdProc* engine) {
        const veltax::ViewSpot spot = veltax::TakeViewSpot(doc);
        const HRESULT hr = engine->Undo();
        veltax::ShowChangedObjects(doc, nullptr, spot);
        veltax::ForgetCurrentNodes(doc);
        return hr;
    });
}
BENCHMARK(BM_EditorUndoStep)->UseManualTime()->MinWarmUpTime(0.5)->MinTime(2.0)->Unit(benchmark::kMillisecond);

void BM_DocumentUndoStep(benchmark::State& state)
{
    time_undo(state, [](IPlanwork*, IQCmdProc* engine) { return engine->Undo(); });
}
BENCHMARK(BM_DocumentUndoStep)->UseManualTime()->MinWarmUpTime(0.5)->MinTime(2.0)->Unit(benchmark::kMillisecond);

}  // namespace
