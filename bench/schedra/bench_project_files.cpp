// The project document's files and snapshots on the generated project of 10,000 activities over
// 3 layers (project_gen.h): saving it through the file face into a project file on disk, opening
// that file into a new document (both with the file's size as bytes processed), and one snapshot
// taken and restored through the snapshot face.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include <revertix/revertix.h>

#include "project_gen.h"

namespace {

using platform::ComPtr;
namespace fs = std::filesystem;

// The generated project with the meta form's default print form, made once; and a file of its
// own folder.
struct FilesBench {
    FilesBench()
    {
        if (!schedra_bench::PrepareBenchRuntime()) return;
        project = schedra_bench::GenerateProject();
        if (!project.document() || !schedra_bench::GiveDefaultForm(project.document())) return;
        folder = fs::temp_directory_path() / ("schedra_bench_files_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        ready = true;
    }
    ~FilesBench()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::u16string file(const char* leaf) const { return (folder / leaf).u16string(); }

    schedra_bench::GeneratedProject project;
    fs::path folder;
    bool ready = false;
};

FilesBench* files_bench(benchmark::State& state)
{
    static FilesBench bench;
    if (!bench.ready) {
        state.SkipWithError("the project could not be made: are the component libraries built and registered?");
        return nullptr;
    }
    return &bench;
}

ComPtr<IPersistFile> file_face(IUnknown* doc)
{
    ComPtr<IPersistFile> face;
    doc->QueryInterface(IID_IPersistFile, face.put_void());
    return face;
}

void files_count(benchmark::State& state, const FilesBench& bench, const std::u16string& path)
{
    const auto size = fs::file_size(fs::path(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["file bytes"] = static_cast<double>(size);
    state.counters["activities"] = bench.project.figures().activities;
}

void BM_SaveProjectFile(benchmark::State& state)
{
    auto* bench = files_bench(state);
    if (!bench) return;
    const auto path = bench->file("save.velta");
    auto face = file_face(bench->project.document());
    for (auto _ : state)
        if (face->Save(path.c_str(), FALSE) != S_OK) return state.SkipWithError("the project was not saved");
    files_count(state, *bench, path);
}
BENCHMARK(BM_SaveProjectFile)->Unit(benchmark::kMillisecond);

void BM_OpenProjectFile(benchmark::State& state)
{
    auto* bench = files_bench(state);
    if (!bench) return;
    const auto path = bench->file("open.velta");
    if (file_face(bench->project.document())->Save(path.c_str(), FALSE) != S_OK)
        return state.SkipWithError("the project was not saved");
    for (auto _ : state) {
        state.PauseTiming();
        ComPtr<IPlanwork> doc;
        if (FAILED(CoCreateInstance(CLSID_Planwork, nullptr, CLSCTX_INPROC_SERVER, IID_IPlanwork, doc.put_void())))
            return state.SkipWithError("no document");
        doc->put_ViewMode(1);
        state.ResumeTiming();
        if (FAILED(file_face(doc.get())->Load(path.c_str(), 0))) return state.SkipWithError("the file was not opened");
        state.PauseTiming();
        doc->Init(1);
        doc = nullptr;
        state.ResumeTiming();
    }
    files_count(state, *bench, path);
}
BENCHMARK(BM_OpenProjectFile)->Unit(benchmark::kMillisecond);

// One snapshot of the whole project taken into memory and restored from it.
void BM_SnapshotSaveAndRestore(benchmark::State& state)
{
    auto* bench = files_bench(state);
    if (!bench) return;
    ComPtr<IBackupObject> backup;
    bench->project.document()->QueryInterface(IID_IBackupObject, backup.put_void());
    std::int64_t bytes = 0;
    for (auto _ : state) {
        ComPtr<IStream> stream;
        platform::create_memory_stream(nullptr, 0, stream.put());
        if (backup->bkoSave(stream.get(), 0) != S_OK) return state.SkipWithError("no snapshot");
        STATSTG st{};
        stream->Stat(&st, STATFLAG_NONAME);
        bytes = static_cast<std::int64_t>(st.cbSize.QuadPart);
        LARGE_INTEGER zero{};
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        if (backup->bkoLoad(stream.get()) != S_OK) return state.SkipWithError("the snapshot was not restored");
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["snapshot bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SnapshotSaveAndRestore)->Unit(benchmark::kMillisecond);

}  // namespace
