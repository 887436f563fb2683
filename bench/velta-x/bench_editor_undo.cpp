// One Ctrl+Z at 10,000 activities over 3 layers (project_gen.h) as the editor takes it: the view's
// spot kept (the current layer's objects), the project's undo engine stepped back, and the view
// brought to the objects the step changed. Beside it, the document's own undo of the same step.
// The step renamed one activity of the current layer, as a planner's edit changes one object.
// Both time the Undo alone; the Redo that sets the next one up runs untimed. A third takes the
// two in turn, for a ratio that holds on a busy machine.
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

// A history of two renames of one activity over a full snapshot, as the benchmarks step through
// it; the name goes back when it goes. Null engine when it could not be made (the benchmark then
// has its error).
struct RenameHistory {
    IPlanwork* doc = nullptr;
    ComPtr<IQCmdProc> engine;
    platform::Bstr original;

    explicit RenameHistory(benchmark::State& state)
    {
        auto* project = undo_project(state);
        if (!project) return;
        doc = project->document();
        ComPtr<IQCmdProc> made;
        doc->QueryInterface(IID_IQCmdProc, made.put_void());
        if (!made) {
            state.SkipWithError("the document has no undo engine");
            return;
        }
        if (const auto act = first_activity(doc); !act || FAILED(act->get_Name(original.put()))) {
            state.SkipWithError("the current layer has no activity to rename");
            return;
        }
        made->ClearCommands();
        made->FullCommit();
        for (const char16_t* name : {u"改名 1", u"改名 2"}) {
            const auto act = first_activity(doc);
            if (!act || FAILED(act->put_Name(platform::Bstr(std::u16string_view(name)).get()))) {
                state.SkipWithError("the rename failed");
                return;
            }
            made->Commit();
        }
        engine = made;
    }
    ~RenameHistory()
    {
        if (!engine) return;
        engine->ClearCommands();
        if (const auto act = first_activity(doc)) act->put_Name(original.get());
    }
};

// The editor's Ctrl+Z: what the view does around the engine's step (no window: the view's
// scrolling itself is left out, the changed objects are still found).
HRESULT editor_undo(IPlanwork* doc, IQCmdProc* engine)
{
    const veltax::ViewSpot spot = veltax::TakeViewSpot(doc);
    const HRESULT hr = engine->Undo();
    veltax::ShowChangedObjects(doc, nullptr, spot);
    veltax::ForgetCurrentNodes(doc);
    return hr;
}

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Times `undo` over the history; the Redo after each runs untimed.
void time_undo(benchmark::State& state, const std::function<HRESULT(IPlanwork*, IQCmdProc*)>& undo)
{
    RenameHistory history(state);
    if (!history.engine) return;
    for (auto _ : state) {
        const auto start = Clock::now();
        const HRESULT hr = undo(history.doc, history.engine.get());
        state.SetIterationTime(seconds_since(start));
        if (hr != S_OK) return state.SkipWithError("the undo failed");
        if (history.engine->Redo() != S_OK) return state.SkipWithError("the redo failed");
    }
}

void BM_EditorUndoStep(benchmark::State& state)
{
    time_undo(state, editor_undo);
}
BENCHMARK(BM_EditorUndoStep)->UseManualTime()->MinWarmUpTime(0.5)->MinTime(2.0)->Unit(benchmark::kMillisecond);

// The editor's Ctrl+Z and the document's undo taken in turn, one of each in every iteration (each
// followed by its untimed Redo), so that the two are measured at the same moments of a busy
// machine rather than seconds apart. The iteration's time is the editor's; the counters give the
// mean of each in milliseconds.
void BM_EditorUndoInTurn(benchmark::State& state)
{
    RenameHistory history(state);
    if (!history.engine) return;
    IQCmdProc* const engine = history.engine.get();
    double editor_seconds = 0, document_seconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        if (editor_undo(history.doc, engine) != S_OK) return state.SkipWithError("the undo failed");
        const double editor = seconds_since(start);
        if (engine->Redo() != S_OK) return state.SkipWithError("the redo failed");
        start = Clock::now();
        if (engine->Undo() != S_OK) return state.SkipWithError("the undo failed");
        document_seconds += seconds_since(start);
        if (engine->Redo() != S_OK) return state.SkipWithError("the redo failed");
        editor_seconds += editor;
        state.SetIterationTime(editor);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["editor_ms"] = editor_seconds / n * 1e3;
    state.counters["document_ms"] = document_seconds / n * 1e3;
    state.counters["editor_over_document"] = document_seconds > 0 ? editor_seconds / document_seconds : 0;
}
BENCHMARK(BM_EditorUndoInTurn)->UseManualTime()->MinWarmUpTime(0.5)->MinTime(2.0)->Unit(benchmark::kMillisecond);

void BM_DocumentUndoStep(benchmark::State& state)
{
    time_undo(state, [](IPlanwork*, IQCmdProc* engine) { return engine->Undo(); });
}
BENCHMARK(BM_DocumentUndoStep)->UseManualTime()->MinWarmUpTime(0.5)->MinTime(2.0)->Unit(benchmark::kMillisecond);

}  // namespace
