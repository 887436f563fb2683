// The server item's renderings of the generated project (project_gen.h, 10,000 activities over
// three layers): every format it offers written as file data (the project's record, the picture
// when the project's print form draws one, the current layer's CSV text, the term and the
// current layer's compound file), beside the document's own save of the project into its native
// file in the same run. Both report the bytes they wrote; each format is also timed alone. The
// process uses the heap as the editor does (its memory policy, set at its start). Run with
// QT_QPA_PLATFORM=offscreen.
#include <common/first_start.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/frame/app.h>
#include <platform/frame/frame_window.h>
#include <platform/storage/hglobal.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <presetta/ids.h>
#include <presetta/iveltasystem.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "globals.h"
#include "program_start.h"
#include "project_gen.h"
#include "velta_doc.h"
#include "velta_doc_env.h"
#include "velta_srvr_item.h"

namespace {

using platform::ComPtr;
namespace fs = std::filesystem;

struct ItemBench {
    ItemBench()
    {
        apps_common::SetProgramMemoryPolicy();
        if (!schedra_bench::PrepareBenchRuntime()) return;
        // The system object of a program's first start: the shipped defaults.
        if (FAILED(common::PrepareUserDefaults()) ||
            FAILED(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaSystem,
                                    veltax::theSystem.put_void())) ||
            FAILED(veltax::theSystem->LoadDefault(platform::Bstr(u"Software\\QUELLARCorp\\Velta-X").get())))
            return;
        veltax::doc_environment().system = [] { return veltax::theSystem.get(); };
        veltax::doc_environment().starting = [] { return false; };
        // The picture is drawn through a hidden form view below the main window.
        static auto& app = *new platform::frame::Application(u"Velta-X");
        auto* frame = new platform::frame::FrameWindow();
        if (!frame->LoadFrame()) return;
        app.m_pMainWnd = frame;

        folder = fs::temp_directory_path() / ("veltax_bench_item_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        file = folder / "project.veltax";
        project = schedra_bench::GenerateProject();
        // A project always holds its print form, which draws the picture and goes into the
        // native file: the generated project gets the meta form's default one, as a new project does.
        if (!project.document() || !schedra_bench::GiveDefaultForm(project.document())) return;
        doc.TakePlanwork(ComPtr<IPlanwork>(project.document()));
        ready = true;
    }
    ~ItemBench()
    {
        doc.TakePlanwork(nullptr);
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
    schedra_bench::GeneratedProject project;
    veltax::CVeltaXDoc doc;
    fs::path folder, file;
    bool ready = false;
};

ItemBench* item_bench(benchmark::State& state)
{
    static ItemBench bench;
    if (!bench.ready) {
        state.SkipWithError("the project could not be made: are the component libraries built and registered?");
        return nullptr;
    }
    return &bench;
}

std::int64_t stream_size(IStream* stream)
{
    STATSTG st{};
    return SUCCEEDED(stream->Stat(&st, STATFLAG_NONAME)) ? static_cast<std::int64_t>(st.cbSize.QuadPart) : 0;
}

// The format rendered again over what the stream held.
bool render_again(const veltax::CVeltaXSrvrItem& item, UINT format, IStream* stream)
{
    const LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    stream->SetSize(ULARGE_INTEGER{});
    return item.OnRenderFileData(format, stream);
}

// Every offered format rendered as file data, each into a memory stream of its own. The streams
// are emptied and written again on each pass, as the native save writes over its file again:
// both measure the writing, not the growing of fresh memory.
void BM_ItemRenderEveryFormat(benchmark::State& state)
{
    ItemBench* b = item_bench(state);
    if (!b) return;
    const veltax::CVeltaXSrvrItem item(&b->doc);
    const std::vector<UINT> formats = veltax::CVeltaXSrvrItem::OfferedFormats();
    std::vector<ComPtr<IStream>> streams(formats.size());
    for (auto& stream : streams)
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()))) return state.SkipWithError("no stream");
    std::int64_t bytes = 0;
    int rendered = 0;
    for (auto _ : state) {
        bytes = 0;
        rendered = 0;
        for (std::size_t i = 0; i < formats.size(); ++i) {
            if (!render_again(item, formats[i], streams[i].get())) continue;
            ++rendered;
            bytes += stream_size(streams[i].get());
        }
    }
    state.counters["formats"] = rendered;
    state.SetBytesProcessed(state.iterations() * bytes);
    if (rendered != static_cast<int>(formats.size())) state.SkipWithError("a format offered was not rendered");
}
BENCHMARK(BM_ItemRenderEveryFormat)->Unit(benchmark::kMillisecond);

// One offered format alone (the argument is its place in the offered list), to show where the
// render's time goes.
void BM_ItemRenderOneFormat(benchmark::State& state)
{
    ItemBench* b = item_bench(state);
    if (!b) return;
    const veltax::CVeltaXSrvrItem item(&b->doc);
    const std::vector<UINT> formats = veltax::CVeltaXSrvrItem::OfferedFormats();
    const auto at = static_cast<std::size_t>(state.range(0));
    if (at >= formats.size()) return state.SkipWithError("no such format");
    ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()))) return state.SkipWithError("no stream");
    for (auto _ : state) {
        if (!render_again(item, formats[at], stream.get())) return state.SkipWithError("the format was not rendered");
    }
    state.SetBytesProcessed(state.iterations() * stream_size(stream.get()));
}
BENCHMARK(BM_ItemRenderOneFormat)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The document's own save of the project into its native file.
void BM_DocumentNativeSave(benchmark::State& state)
{
    ItemBench* b = item_bench(state);
    if (!b) return;
    const std::u16string path = b->file.u16string();
    // The document saves over its own file, as the save command does.
    b->doc.SetPathName(path, FALSE);
    for (auto _ : state) {
        if (!b->doc.OnSaveDocument(path.c_str())) return state.SkipWithError("the document could not save");
    }
    std::error_code ec;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(b->file, ec)));
}
BENCHMARK(BM_DocumentNativeSave)->Unit(benchmark::kMillisecond);

}  // namespace
