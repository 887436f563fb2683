// A 50,000-item master (50 headings of 1,000 items): its stream save and load, its JSON round
// trip, and one undoable add on it, beside the plain copy of the same bytes and the JSON text
// alone, the floors those operations cannot beat. An undoable add records the whole document's
// JSON text, so it costs about one GetJson.
#include <common/text_convert.h>
#include <platform/com/runtime.h>
#include <platform/storage/storage.h>
#include <platform/testing/paths.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "item_records.h"
#include "rostel.h"
#include "rostel_document.h"

namespace {

using platform::ComPtr;

constexpr int kHeadings = 50;
constexpr int kItemsPerHeading = 1000;

// The registry store of the build tree names the undo engine.
const bool g_registry_set = [] {
    setenv("VELTA_REGISTRY_MACHINE", platform::testing::binary_path("/registry/machine.db").c_str(), 0);
    setenv("VELTA_REGISTRY_USER", "/tmp/bench_rostelstore_user.db", 0);
    CoInitialize(nullptr);
    return true;
}();

ComPtr<IRostelDocument> make_master()
{
    ComPtr<IRostelDocument> doc;
    if (FAILED(rostelstore::CRostelDocument::create_instance(nullptr, IID_IRostelDocument, doc.put_void())) ||
        FAILED(doc->Init(0)))
        std::abort();
    ComPtr<IUnknown> root_unk;
    doc->get_Root(root_unk.put());
    ComPtr<IRostel> root = root_unk.query<IRostel>();
    for (int h = 0; h < kHeadings; ++h) {
        ComPtr<IRostel> heading;
        rostelstore::CRostel::create(heading);
        for (int i = 0; i < kItemsPerHeading; ++i) {
            ComPtr<IRostel> item;
            rostelstore::CRostel::create(item);
            const platform::Bstr url(u"https://example.org/items/" + common::Utf8ToU16(std::to_string(i)));
            item->put_URL(url.get());
            heading->Add(item.get());
        }
        root->Add(heading.get());
    }
    return doc;
}

std::vector<std::uint8_t> saved(IUnknown* object)
{
    std::vector<std::uint8_t> bytes;
    rostelstore::SavedBytes(object, bytes);
    return bytes;
}

void BM_CopyBytes(benchmark::State& state)
{
    static const std::vector<std::uint8_t> source = saved(make_master().get());
    std::vector<std::uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

void BM_Save(benchmark::State& state)
{
    ComPtr<IRostelDocument> doc = make_master();
    ComPtr<IPersistStreamInit> persist = doc.query<IPersistStreamInit>();
    std::size_t size = 0;
    for (auto _ : state) {
        ComPtr<IStream> out;
        platform::create_memory_stream(nullptr, 0, out.put());
        benchmark::DoNotOptimize(persist->Save(out.get(), FALSE));
        STATSTG st{};
        out->Stat(&st, STATFLAG_NONAME);
        size = static_cast<std::size_t>(st.cbSize.QuadPart);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    doc->Init(1);
}

void BM_Load(benchmark::State& state)
{
    ComPtr<IRostelDocument> source = make_master();
    const std::vector<std::uint8_t> bytes = saved(source.get());
    source->Init(1);
    ComPtr<IRostelDocument> doc;
    rostelstore::CRostelDocument::create_instance(nullptr, IID_IRostelDocument, doc.put_void());
    ComPtr<IPersistStreamInit> persist = doc.query<IPersistStreamInit>();
    for (auto _ : state) {
        ComPtr<IStream> in;
        platform::create_memory_stream(bytes.data(), bytes.size(), in.put());
        if (persist->Load(in.get()) != S_OK) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    doc->Init(1);
}

void BM_GetJson(benchmark::State& state)
{
    ComPtr<IRostelDocument> doc = make_master();
    ComPtr<IQJson> json = doc.query<IQJson>();
    for (auto _ : state) {
        platform::Bstr text;
        benchmark::DoNotOptimize(json->GetJson(text.put()));
    }
    doc->Init(1);
}

void BM_JsonRoundTrip(benchmark::State& state)
{
    ComPtr<IRostelDocument> doc = make_master();
    ComPtr<IQJson> json = doc.query<IQJson>();
    for (auto _ : state) {
        platform::Bstr text;
        json->GetJson(text.put());
        if (json->SetJson(text.get()) != S_OK) state.SkipWithError("SetJson failed");
    }
    doc->Init(1);
}

void BM_UndoableAdd(benchmark::State& state)
{
    ComPtr<IRostelDocument> doc = make_master();
    for (auto _ : state) {
        if (doc->Add(nullptr, FALSE) != S_OK) state.SkipWithError("Add failed");
    }
    doc->Init(1);
}

BENCHMARK(BM_CopyBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoableAdd)->Unit(benchmark::kMillisecond);

}  // namespace
