// A calendar set of the most rows the stream form holds, saved and read back, beside copying
// the same number of bytes: the floor a stream round trip cannot beat.
#include <common/text_convert.h>
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/storage/hglobal.h>
#include <platform/testing/paths.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "cal_set.h"

namespace {

const bool kSetUp = [] {
    setenv("VELTA_REGISTRY_MACHINE", platform::testing::binary_path("/registry/machine.db").c_str(), 0);
    const auto user = std::filesystem::temp_directory_path() / "bench_presetta_user.db";
    setenv("VELTA_REGISTRY_USER", user.c_str(), 0);
    CoInitialize(nullptr);
    return true;
}();

platform::ComPtr<presetta::CQCalSet> full_set()
{
    auto set = presetta::CQCalSet::make();
    if (!set) return set;
    const platform::Bstr format(u"%mm月%dd日");
    for (std::size_t i = 0; i < presetta::kMaxStreamRows; ++i) {
        set->Add(static_cast<SHORT>(i % 14), format.get(), 1);
        if (i % 3 == 0) set->put_BaseMode(static_cast<SHORT>(i), 3);
    }
    return set;
}

platform::ComPtr<IStream> memory_stream()
{
    platform::ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
    return stream;
}

void rewind(IStream* stream)
{
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
}

void BM_SetStreamRoundTrip(benchmark::State& state)
{
    auto set = full_set();
    auto copy = presetta::CQCalSet::make();
    if (!kSetUp || !set || !copy) {
        state.SkipWithError("the line attribute library is not registered");
        return;
    }
    auto stream = memory_stream();
    for (auto _ : state) {
        rewind(stream.get());
        set->Save(stream.get(), FALSE);
        rewind(stream.get());
        benchmark::DoNotOptimize(copy->Load(stream.get()));
    }
    STATSTG st{};
    stream->Stat(&st, STATFLAG_NONAME);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * st.cbSize.QuadPart));
}
BENCHMARK(BM_SetStreamRoundTrip);

void BM_CopyBytes(benchmark::State& state)
{
    auto set = full_set();
    auto stream = memory_stream();
    if (!set) {
        state.SkipWithError("the line attribute library is not registered");
        return;
    }
    set->Save(stream.get(), FALSE);
    STATSTG st{};
    stream->Stat(&st, STATFLAG_NONAME);
    std::vector<char> from(static_cast<std::size_t>(st.cbSize.QuadPart), 'x'), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * from.size()));
}
BENCHMARK(BM_CopyBytes);

}  // namespace
