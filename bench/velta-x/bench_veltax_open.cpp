// Opening the generated project of 10,000 activities over 3 layers (project_gen.h), saved as a
// native .veltax file, through the editor document's open: the in-use check, the file held, the
// archived-storage record read into a new project, and the first undo snapshot. Beside it, the
// floor: reading the file's bytes and loading a new project from the image they hold. Both
// report the file's size as bytes processed. The third shows the share of the open that is the
// undo engine's first snapshot.
#include <common/archived_storage.h>
#include <common/first_start.h>
#include <common/memory_storage.h>
#include <common/stream_io.h>
#include <platform/archive/archive.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <presetta/ids.h>
#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <string>
#include <unistd.h>

#include "project_gen.h"
#include "velta_doc.h"
#include "velta_doc_env.h"

namespace {

using platform::ComPtr;
namespace fs = std::filesystem;

struct OpenBench {
    OpenBench()
    {
        if (!schedra_bench::PrepareBenchRuntime()) return;
        // The system object of a program's first start: the shipped defaults.
        if (FAILED(common::PrepareUserDefaults()) ||
            FAILED(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaSystem,
                                    system.put_void())) ||
            FAILED(system->LoadDefault(platform::Bstr(u"Software\\QUELLARCorp\\Velta-X").get())))
            return;
        veltax::doc_environment().system = [this] { return system.get(); };
        veltax::doc_environment().starting = [] { return false; };

        folder = fs::temp_directory_path() / ("veltax_bench_open_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        file = folder / "project.veltax";
        auto project = schedra_bench::GenerateProject();
        // A saved project always holds its print form, which the reader expects: the generated
        // project gets the meta form's default one, as a new project does.
        if (!project.document() || !schedra_bench::GiveDefaultForm(project.document())) return;
        {
            veltax::CVeltaXDoc doc;
            doc.TakePlanwork(ComPtr<IPlanwork>(project.document()));
            if (!doc.OnSaveDocument(file.u16string().c_str())) return;
            doc.TakePlanwork(nullptr);
        }
        size = static_cast<std::int64_t>(fs::file_size(file));
        ready = true;
    }
    ~OpenBench()
    {
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
    ComPtr<IVeltaSystem> system;
    fs::path folder, file;
    std::int64_t size = 0;
    bool ready = false;
};

OpenBench* open_bench(benchmark::State& state)
{
    static OpenBench bench;
    if (!bench.ready) {
        state.SkipWithError("the project could not be made: are the component libraries built and registered?");
        return nullptr;
    }
    return &bench;
}

void BM_OpenThroughDocument(benchmark::State& state)
{
    OpenBench* b = open_bench(state);
    if (!b) return;
    const std::u16string path = b->file.u16string();
    // The open reports a file it could read only in part with a message, and still opens.
    const std::size_t shown = schedra_bench::MessagesShown();
    for (auto _ : state) {
        auto doc = std::make_unique<veltax::CVeltaXDoc>();
        if (!doc->OnOpenDocument(path.c_str()) || !doc->m_pPlanwork) {
            state.SkipWithError("the document could not open the file");
            return;
        }
        state.PauseTiming();
        doc->OnCloseDocument();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * b->size);
    if (schedra_bench::MessagesShown() != shown) state.SkipWithError("the open showed a message");
}

// The floor: the file's bytes read, the image in its "Contents" record found and a new project
// loaded from it, with nothing else.
void BM_LoadFromFileBytes(benchmark::State& state)
{
    OpenBench* b = open_bench(state);
    if (!b) return;
    for (auto _ : state) {
        std::ifstream in(b->file, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        common::MemoryStorage file;
        ComPtr<IStream> contents;
        ComPtr<IPlanwork> project;
        HRESULT hr = common::OpenMemoryStorage(bytes, STGM_READ | STGM_SHARE_EXCLUSIVE, file);
        if (SUCCEEDED(hr)) hr = common::open_contents(file.storage.get(), contents.put());
        if (SUCCEEDED(hr))
            hr = CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, project.put_void());
        if (SUCCEEDED(hr)) {
            platform::Archive ar(contents.get(), platform::Archive::Mode::load);
            ComPtr<IUnknown> unknown;
            project->QueryInterface(IID_IUnknown, unknown.put_void());
            hr = common::ReadStorageFromArchive(ar, unknown.get());
        }
        if (FAILED(hr)) {
            state.SkipWithError("the project could not be loaded from the bytes");
            return;
        }
        state.PauseTiming();
        project->Init(1);
        project = nullptr;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * b->size);
}

// The part of the open that is the undo engine's: the first snapshot of the opened project (its
// whole JSON text), taken again and again.
void BM_FirstSnapshot(benchmark::State& state)
{
    OpenBench* b = open_bench(state);
    if (!b) return;
    veltax::CVeltaXDoc doc;
    ComPtr<IQCmdProc> engine;
    if (!doc.OnOpenDocument(b->file.u16string().c_str()) || !doc.m_pPlanwork ||
        FAILED(doc.m_pPlanwork->QueryInterface(IID_IQCmdProc, engine.put_void())) || !engine) {
        state.SkipWithError("the document could not open the file");
        return;
    }
    for (auto _ : state)
        engine->FullCommit();
    doc.OnCloseDocument();
}

BENCHMARK(BM_OpenThroughDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFromFileBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSnapshot)->Unit(benchmark::kMillisecond);

}  // namespace
