// The project document's JSON on the generated project of 10,000 activities over 3 layers
// (project_gen.h): the whole project written (GetJson) and read back (SetJson), the backup
// snapshot answered (Get "jsonbackup") and restored (Post "jsonbackup"), and one commit of the
// undo engine, which takes such a snapshot. Each reports the size of its text in UTF-8 bytes.
#include <common/json_face.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>

#include <benchmark/benchmark.h>

#include <revertix/revertix.h>

#include <string>

#include "project_gen.h"

namespace {

using platform::ComPtr;

// One project for all of them, made on first use: the readings put back the same project.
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
BENCHMARK(BM_PlanworkGetJson)->Unit(benchmark::kMillisecond);

void BM_PlanworkSetJson(benchmark::State& state)
{
    auto* project = json_project(state);
    if (!project) return;
    const auto face = json_face(*project);
    const platform::Bstr text = whole_text(face.get());
    for (auto _ : state)
        if (FAILED(face->SetJson(text.get()))) return state.SkipWithError("SetJson refused the project's own text");
    report_text(state, text);
}
BENCHMARK(BM_PlanworkSetJson)->Unit(benchmark::kMillisecond);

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
    for (auto _ : state) {
        platform::Bstr status;
        if (FAILED(face->Post(key.get(), text.get(), status.put())))
            return state.SkipWithError("Post refused the project's own backup");
    }
    report_text(state, text);
}
BENCHMARK(BM_PlanworkPostBackup)->Unit(benchmark::kMillisecond);

// One undo step's commit: the engine takes the project's backup snapshot into its history.
void BM_PlanworkUndoCommit(benchmark::State& state)
{
    auto* project = json_project(state);
    if (!project) return;
    ComPtr<IQCmdProc> engine;
    project->document()->QueryInterface(IID_IQCmdProc, engine.put_void());
    if (!engine) return state.SkipWithError("the document has no undo engine");
    for (auto _ : state)
        if (engine->Commit() != S_OK) return state.SkipWithError("the commit recorded nothing");
    engine->ClearCommands();
    report_text(state, backup_text(json_face(*project).get()));
}
BENCHMARK(BM_PlanworkUndoCommit)->Unit(benchmark::kMillisecond);

}  // namespace
