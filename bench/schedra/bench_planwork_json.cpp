// The project document's JSON on the generated project of 10,000 activities over 3 layers
// (project_gen.h): the whole project written (GetJson) and read back (SetJson), the backup
// snapshot answered (Get "jsonbackup") and restored (Post "jsonbackup"), and one commit of the
// undo engine, which takes such a snapshot. Each reports the size of its text in UTF-8 bytes.
// SetJson and GetJson are also taken in turn in one benchmark, for a ratio of the two that holds
// on a busy machine.
// Then one step of Undo and of Redo (a step that renamed one activity), each held to the commit
// of a step, and the heap a history of 26 steps holds.
#include <common/json_face.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <malloc.h>
#include <revertix/revertix.h>
#include <string>
#include <thread>

#include "project_gen.h"

namespace {

using platform::ComPtr;

// One project for all of them, made on first use: the readings put back the same project. The
// slow ones warm up first: a first reading into a fresh heap pays page faults later ones do not.
schedra_bench::GeneratedProject* json_project(benchmark::State& state)
{
    static schedra_bench::GeneratedProject project = schedra_bench::GenerateProject();
    if (!project.document()) {
        state.SkipWithError("the project could not be made: are the component libraries built and registered?");
        return nullptr;
    }
    return &project;
}

ComPtr<IQJson> json_face(const schedra_bench::GeneratedProject& project)
{
    ComPtr<IQJson> face;
    project.document()->QueryInterface(IID_IQJson, face.put_void());
    return face;
}

platform::Bstr key_of(const char16_t* key)
{
    return platform::Bstr(std::u16string_view(key));
}

void report_text(benchmark::State& state, const platform::Bstr& text)
{
    const std::size_t bytes = common::BstrToUtf8(text.get()).size();
    state.counters["text_bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

platform::Bstr whole_text(IQJson* face)
{
    platform::Bstr text;
    face->GetJson(text.put());
    return text;
}

platform::Bstr backup_text(IQJson* face)
{
    platform::Bstr text, status;
    face->Get(key_of(u"jsonbackup").get(), text.put(), status.put());
    return text;
}

// Once untimed: the project's own text read back must give the same project, else the figure is
// that of a reading that lost or changed part of it. False (the benchmark skipped) when not.
bool read_back_alike(benchmark::State& state, IQJson* face, const platform::Bstr& text)
{
    if (FAILED(face->SetJson(text.get()))) {
        state.SkipWithError("SetJson refused the project's own text");
        return false;
    }
    if (whole_text(face).view() != text.view()) {
        state.SkipWithError("the project read back by SetJson differs from the text it read");
        return false;
    }
    return true;
}

void BM_PlanworkGetJson(benchmark::State& state)
{
    auto* project = json_project(state);
    if (!project) return;
    const auto face = json_face(*project);
    platform::Bstr text;
    for (auto _ : state) {
        text = platform::Bstr();
        if (FAILED(face->GetJson(text.put()))) return state.SkipWithError("GetJson failed");
    }
    report_text(state, text);
}
BENCHMARK(BM_PlanworkGetJson)->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);

void BM_PlanworkSetJson(benchmark::State& state)
{
    auto* project = json_project(state);
    if (!project) return;
    const auto face = json_face(*project);
    const platform::Bstr text = whole_text(face.get());
    if (!read_back_alike(state, face.get(), text)) return;
    for (auto _ : state)
        if (FAILED(face->SetJson(text.get()))) return state.SkipWithError("SetJson refused the project's own text");
    report_text(state, text);
}
BENCHMARK(BM_PlanworkSetJson)->MinWarmUpTime(0.5)->MinTime(3.0)->Unit(benchmark::kMillisecond);

// SetJson and GetJson taken in turn, one of each in every iteration, each timed alone: the two
// measured at the same moments of a busy machine, so that their ratio does not follow the load
// between one benchmark and the next. The iteration's time is the SetJson's; the counters give the
// mean of each in milliseconds.
void BM_PlanworkSetGetInTurn(benchmark::State& state)
{
    auto* project = json_project(state);
    if (!project) return;
    const auto face = json_face(*project);
    const platform::Bstr text = whole_text(face.get());
    if (!read_back_alike(state, face.get(), text)) return;
    using Clock = std::chrono::steady_clock;
    double get_seconds = 0, set_seconds = 0;
    for (auto _ : state) {
        platform::Bstr written;
        const auto start = Clock::now();
        if (FAILED(face->GetJson(written.put()))) return state.SkipWithError("GetJson failed");
        const auto between = Clock::now();
        if (FAILED(face->SetJson(text.get()))) return state.SkipWithError("SetJson refused the project's own text");
        const auto end = Clock::now();
        get_seconds += std::chrono::duration<double>(between - start).count();
        set_seconds += std::chrono::duration<double>(end - between).count();
        state.SetIterationTime(std::chrono::duration<double>(end - between).count());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["get_ms"] = get_seconds / n * 1e3;
    state.counters["set_ms"] = set_seconds / n * 1e3;
    state.counters["set_over_get"] = get_seconds > 0 ? set_seconds / get_seconds : 0;
}
BENCHMARK(BM_PlanworkSetGetInTurn)->UseManualTime()->MinWarmUpTime(0.5)->MinTime(3.0)->Unit(benchmark::kMillisecond);

void BM_PlanworkGetBackup(benchmark::State& state)
{
    auto* project = json_project(state);
    if (!project) return;
    const auto face = json_face(*project);
    const platform::Bstr key = key_of(u"jsonbackup");
    platform::Bstr text;
    for (auto _ : state) {
        text = platform::Bstr();
        platform::Bstr status;
        if (FAILED(face->Get(key.get(), text.put(), status.put()))) return state.SkipWithError("Get failed");
    }
    report_text(state, text);
}
BENCHMARK(BM_PlanworkGetBackup)->Unit(benchmark::kMillisecond);

void BM_PlanworkPostBackup(benchmark::State& state)
{
    auto* project = json_project(state);
    if (!project) return;
    const auto face = json_face(*project);
    const platform::Bstr key = key_of(u"jsonbackup");
    const platform::Bstr text = backup_text(face.get());
    {
        platform::Bstr status;
        if (FAILED(face->Post(key.get(), text.get(), status.put())))
            return state.SkipWithError("Post refused the project's own backup");
        if (backup_text(face.get()).view() != text.view())
            return state.SkipWithError("the project restored from its backup differs from the backup");
    }
    for (auto _ : state) {
        platform::Bstr status;
        if (FAILED(face->Post(key.get(), text.get(), status.put())))
            return state.SkipWithError("Post refused the project's own backup");
    }
    report_text(state, text);
}
BENCHMARK(BM_PlanworkPostBackup)->MinWarmUpTime(0.5)->MinTime(3.0)->Unit(benchmark::kMillisecond);

// One undo step's commit: the engine takes the project's backup snapshot into its history.
void BM_PlanworkUndoCommit(benchmark::State& state)
{
    auto* project = json_project(state);
    if (!project) return;
    ComPtr<IQCmdProc> engine;
    project->document()->QueryInterface(IID_IQCmdProc, engine.put_void());
    if (!engine) return state.SkipWithError("the document has no undo engine");
    // The engine answers S_OK also when it recorded nothing: a first commit untimed, so that
    // every timed one leaves a step that can be undone.
    engine->ClearCommands();
    engine->Commit();
    for (auto _ : state)
        if (engine->Commit() != S_OK) return state.SkipWithError("the commit failed");
    LONG can_undo = 0;
    engine->CanUndo(&can_undo);
    engine->ClearCommands();
    if (!can_undo) return state.SkipWithError("the commits recorded no step");
    report_text(state, backup_text(json_face(*project).get()));
}
BENCHMARK(BM_PlanworkUndoCommit)->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);

ComPtr<IQCmdProc> undo_engine(const schedra_bench::GeneratedProject& project)
{
    ComPtr<IQCmdProc> engine;
    project.document()->QueryInterface(IID_IQCmdProc, engine.put_void());
    return engine;
}

// The first activity of the first layer, as the list holds it now (a step taken back may have
// made the layer anew).
ComPtr<IProjAct> first_activity(const schedra_bench::GeneratedProject& project)
{
    const auto layers = schedra_bench::ProjectLayers(project.document());
    ComPtr<IUnknown> list;
    ComPtr<IProjActs> acts;
    ComPtr<IDispatch> item;
    ComPtr<IProjAct> act;
    if (layers.empty() || FAILED(layers[0]->get_Activities(list.put())) || !list ||
        FAILED(list->QueryInterface(IID_IProjActs, acts.put_void())) || !acts || FAILED(acts->Item(0, item.put())) ||
        !item || FAILED(item->QueryInterface(IID_IProjAct, act.put_void())))
        return nullptr;
    return act;
}

bool rename_first_activity(const schedra_bench::GeneratedProject& project, const platform::Bstr& name)
{
    const auto act = first_activity(project);
    return act && SUCCEEDED(act->put_Name(name.get()));
}

// One step taken back (arg 0: Undo) or forward again (arg 1: Redo), timed alone; the other
// direction runs untimed between the steps. The history holds a full snapshot and two steps,
// each the rename of one activity, as a planner's edit changes one object of one layer.
void BM_PlanworkUndoStep(benchmark::State& state)
{
    auto* project = json_project(state);
    if (!project) return;
    const auto engine = undo_engine(*project);
    if (!engine) return state.SkipWithError("the document has no undo engine");
    platform::Bstr original;
    if (const auto act = first_activity(*project); !act || FAILED(act->get_Name(original.put())))
        return state.SkipWithError("the project has no activity to rename");
    engine->ClearCommands();
    engine->FullCommit();
    for (const char16_t* name : {u"改名 1", u"改名 2"}) {
        if (!rename_first_activity(*project, key_of(name))) return state.SkipWithError("the rename failed");
        engine->Commit();
    }
    const bool redo = state.range(0) != 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        if (redo && engine->Undo() != S_OK) return state.SkipWithError("Undo failed");
        const auto start = Clock::now();
        const HRESULT hr = redo ? engine->Redo() : engine->Undo();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (hr != S_OK) return state.SkipWithError("the step failed");
        if (!redo && engine->Redo() != S_OK) return state.SkipWithError("Redo failed");
    }
    engine->ClearCommands();
    // The other benchmarks read the project as it was made.
    rename_first_activity(*project, original);
    state.SetLabel(redo ? "redo" : "undo");
}
BENCHMARK(BM_PlanworkUndoStep)
    ->ArgName("redo")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->MinWarmUpTime(0.5)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

// The heap a history of 26 steps holds (the engine's default bound), taken by 26 commits.
void BM_PlanworkHistory(benchmark::State& state)
{
    auto* project = json_project(state);
    if (!project) return;
    const auto engine = undo_engine(*project);
    if (!engine) return state.SkipWithError("the document has no undo engine");
    const auto in_use = [] {
        const struct mallinfo2 m = mallinfo2();
        return static_cast<double>(m.uordblks + m.hblkhd);
    };
    double held = 0, before = 0;
    for (auto _ : state) {
        engine->ClearCommands();
        before = in_use();
        for (int i = 0; i < 26; ++i)
            if (engine->Commit() != S_OK) return state.SkipWithError("the commit failed");
        held = in_use() - before;
    }
    LONG can_undo = 0;
    engine->CanUndo(&can_undo);
    if (!can_undo) return state.SkipWithError("the commits recorded no step");
    // Right after the commits the last few texts may still wait whole for their packing on
    // workers, and the figure above holds them. Once the workers are done the history holds its
    // packed entries alone: reported beside it, taken when the heap has stopped changing.
    double settled = in_use();
    for (int quiet = 0, polls = 0; quiet < 5 && polls < 500; ++polls) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const double now = in_use();
        quiet = now == settled ? quiet + 1 : 0;
        settled = now;
    }
    state.counters["history_settled_MB"] = (settled - before) / (1 << 20);
    engine->ClearCommands();
    state.counters["history_bytes"] = held;
    state.counters["history_MB"] = held / (1 << 20);
}
BENCHMARK(BM_PlanworkHistory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
