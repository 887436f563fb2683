// System strings: what a table of n entries costs to store and read back in its stream and JSON
// forms, each next to its floor (copying the same bytes, parsing the same JSON text), and the
// text pattern of a sample next to a plain find-and-replace.
#include <common/json_helpers.h>
#include <common/testing/mem_stream.h>
#include <common/text_convert.h>
#include <common/text_pattern.h>
#include <platform/storage/storage.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "q_sysquote.h"
#include "sysquote_item.h"

using platform::ComPtr;

namespace {

ComPtr<sysquote::CQSysquote> table_of(int n)
{
    auto table = sysquote::CQSysquote::make();
    for (int i = 0; i < n; ++i) {
        auto item = sysquote::CSysquoteItem::make();
        const std::u16string number = common::Utf8ToU16(std::to_string(i));
        item->put_ID(static_cast<SHORT>(i + 1));
        item->put_Name(platform::Bstr(u"拡張項目" + number).get());
        item->put_Format(platform::Bstr(u"項目：%s").get());
        item->put_SysID(-8);
        item->put_Data(platform::Bstr(u"データの値" + number).get());
        table->Add(static_cast<ISysquoteItem*>(item.detach()));
    }
    return table;
}

// Saved into a memory stream and read back from it.
void BM_StreamSaveLoad(benchmark::State& state)
{
    auto table = table_of(static_cast<int>(state.range(0)));
    auto copy = sysquote::CQSysquote::make();
    for (auto _ : state) {
        ComPtr<IStream> s;
        platform::create_memory_stream(nullptr, 0, s.put());
        table->Save(s.get(), FALSE);
        LARGE_INTEGER start{};
        s->Seek(start, STREAM_SEEK_SET, nullptr);
        benchmark::DoNotOptimize(copy->Load(s.get()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StreamSaveLoad)->Arg(18)->Arg(1000);

// The floor: the same bytes written into and read out of memory streams.
void BM_StreamCopyBytes(benchmark::State& state)
{
    auto table = table_of(static_cast<int>(state.range(0)));
    auto image = common::testing::stream_of();
    table->Save(image.get(), FALSE);
    const auto& bytes = image->data();
    std::vector<std::uint8_t> back(bytes.size());
    for (auto _ : state) {
        ComPtr<IStream> s;
        platform::create_memory_stream(nullptr, 0, s.put());
        ULONG n = 0;
        s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &n);
        LARGE_INTEGER start{};
        s->Seek(start, STREAM_SEEK_SET, nullptr);
        benchmark::DoNotOptimize(s->Read(back.data(), static_cast<ULONG>(back.size()), &n));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StreamCopyBytes)->Arg(18)->Arg(1000);

void BM_JsonGetSet(benchmark::State& state)
{
    auto table = table_of(static_cast<int>(state.range(0)));
    auto copy = sysquote::CQSysquote::make();
    for (auto _ : state) {
        platform::Bstr text;
        table->GetJson(text.put());
        benchmark::DoNotOptimize(copy->SetJson(text.get()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JsonGetSet)->Arg(18)->Arg(1000);

// The floor: the same JSON text dumped from and parsed into a value, with its UTF-16 round trip.
void BM_JsonParseDump(benchmark::State& state)
{
    auto table = table_of(static_cast<int>(state.range(0)));
    const common::Json value = table->json_value();
    for (auto _ : state) {
        platform::Bstr text = platform::Bstr::adopt(common::Utf8ToBstr(value.dump()));
        benchmark::DoNotOptimize(common::Json::parse(common::BstrToUtf8(text.get())));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_JsonParseDump)->Arg(18)->Arg(1000);

void BM_TextPattern(benchmark::State& state)
{
    for (auto _ : state) {
        std::u16string pattern = u"代表取締役 %s 様";
        common::FormatTextWithPattern(u"山田太郎", pattern);
        benchmark::DoNotOptimize(pattern);
    }
}
BENCHMARK(BM_TextPattern);

// The floor: the first "%s" found and replaced directly.
void BM_TextReplace(benchmark::State& state)
{
    for (auto _ : state) {
        std::u16string pattern = u"代表取締役 %s 様";
        if (const auto at = pattern.find(u"%s"); at != std::u16string::npos) pattern.replace(at, 2, u"山田太郎");
        benchmark::DoNotOptimize(pattern);
    }
}
BENCHMARK(BM_TextReplace);

}  // namespace
