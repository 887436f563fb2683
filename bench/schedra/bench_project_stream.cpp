// The project stream of the generated project of 10,000 activities over 3 layers
// (project_gen.h), in memory: one save of the whole project, and one load of that stream into a
// new document (with the repairs and conversions of loading, and the copy a load keeps of the
// document it replaces). Each reports the stream's size and the throughput.
//
// The generated project is given the meta form's default print form, as a new project has it.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/storage/stream.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "project_gen.h"

namespace {

using platform::ComPtr;

struct StreamProject {
    schedra_bench::GeneratedProject project;
    std::vector<std::uint8_t> bytes;  // the project as Save writes it
};

ComPtr<IPersistStreamInit> stream_face(IPlanwork* doc)
{
    ComPtr<IPersistStreamInit> face;
    doc->QueryInterface(IID_IPersistStreamInit, face.put_void());
    return face;
}

std::vector<std::uint8_t> stream_bytes(IStream* s)
{
    STATSTG st{};
    s->Stat(&st, STATFLAG_NONAME);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(st.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    if (!out.empty()) s->Read(out.data(), static_cast<ULONG>(out.size()), &got);
    out.resize(got);
    return out;
}

StreamProject* stream_project(benchmark::State& state)
{
    static std::unique_ptr<StreamProject> made;
    if (!made) {
        made = std::make_unique<StreamProject>();
        made->project = schedra_bench::GenerateProject();
        IPlanwork* doc = made->project.document();
        if (doc && schedra_bench::GiveDefaultForm(doc)) {
            ComPtr<IStream> out;
            platform::create_memory_stream(nullptr, 0, out.put());
            if (out && stream_face(doc)->Save(out.get(), FALSE) == S_OK) made->bytes = stream_bytes(out.get());
        }
    }
    if (!made->project.document() || made->bytes.empty()) {
        state.SkipWithError(
            "the project could not be made or saved: are the component libraries built and registered?");
        return nullptr;
    }
    return made.get();
}

void stream_counters(benchmark::State& state, const StreamProject& p)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(p.bytes.size()));
    state.counters["bytes"] = static_cast<double>(p.bytes.size());
    state.counters["activities"] = p.project.figures().activities;
}

void BM_ProjectStreamSave(benchmark::State& state)
{
    auto* p = stream_project(state);
    if (!p) return;
    auto face = stream_face(p->project.document());
    for (auto _ : state) {
        ComPtr<IStream> out;
        platform::create_memory_stream(nullptr, 0, out.put());
        if (face->Save(out.get(), FALSE) != S_OK) return state.SkipWithError("the save failed");
        benchmark::DoNotOptimize(out.get());
    }
    stream_counters(state, *p);
}
BENCHMARK(BM_ProjectStreamSave)->Unit(benchmark::kMillisecond);

void BM_ProjectStreamLoad(benchmark::State& state)
{
    auto* p = stream_project(state);
    if (!p) return;
    for (auto _ : state) {
        state.PauseTiming();
        ComPtr<IPlanwork> doc;
        CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, doc.put_void());
        if (!doc) return state.SkipWithError("no document");
        doc->put_ViewMode(1);
        doc->Init(0);
        ComPtr<IStream> in;
        platform::create_memory_stream(p->bytes.data(), static_cast<ULONG>(p->bytes.size()), in.put());
        state.ResumeTiming();
        if (stream_face(doc.get())->Load(in.get()) != S_OK) return state.SkipWithError("the load failed");
        state.PauseTiming();
        doc->Init(1);
        doc = nullptr;
        state.ResumeTiming();
    }
    stream_counters(state, *p);
}
BENCHMARK(BM_ProjectStreamLoad)->Unit(benchmark::kMillisecond);

// A load over a document that already holds the project: the document keeps a copy of what it
// held, to put it back should the stream be refused.
void BM_ProjectStreamReload(benchmark::State& state)
{
    auto* p = stream_project(state);
    if (!p) return;
    ComPtr<IPlanwork> doc;
    CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, doc.put_void());
    if (!doc) return state.SkipWithError("no document");
    doc->put_ViewMode(1);
    doc->Init(0);
    auto face = stream_face(doc.get());
    for (auto _ : state) {
        ComPtr<IStream> in;
        platform::create_memory_stream(p->bytes.data(), static_cast<ULONG>(p->bytes.size()), in.put());
        if (face->Load(in.get()) != S_OK) return state.SkipWithError("the load failed");
    }
    doc->Init(1);
    stream_counters(state, *p);
}
BENCHMARK(BM_ProjectStreamReload)->Unit(benchmark::kMillisecond);

}  // namespace
