// The time scale on the main road of every project: how long a rebuild of the working-slot
// tables of an axis of about 32 000 slots takes (every edit of a holiday or of the term runs
// one), and what one million slot <-> date conversions cost, raw and through the tables.
#include <platform/com/datetime.h>
#include <platform/com/runtime.h>
#include <platform/testing/paths.h>

#include <benchmark/benchmark.h>

#include <calrest/calrest.h>
#include <cstdlib>
#include <filesystem>

#include "time_scale.h"

using chronoruler::CQTimeScale;
using platform::ComPtr;

namespace {

// The masters' classes are registered in the build tree; the user part stays private.
const bool kRegistry = [] {
    const auto dir = std::filesystem::temp_directory_path() / "bench_chronoruler";
    std::filesystem::create_directories(dir);
    setenv("VELTA_REGISTRY_USER", (dir / "user.db").c_str(), 0);
    setenv("VELTA_REGISTRY_MACHINE", platform::testing::binary_path("/registry/machine.db").c_str(), 0);
    CoInitialize(nullptr);
    return true;
}();

DATE date(int y, int m, int d)
{
    return platform::DateTime(y, m, d, 0, 0, 0).value();
}

struct Masters {
    ComPtr<IWMaster> week;
    ComPtr<IYMaster> year;
};

Masters make_masters()
{
    Masters m;
    CoCreateInstance(CLSID_WMaster, nullptr, CLSCTX_INPROC_SERVER, IID_IWMaster, m.week.put_void());
    CoCreateInstance(CLSID_YMaster, nullptr, CLSCTX_INPROC_SERVER, IID_IYMaster, m.year.put_void());
    if (m.week) {
        m.week->put_IsHoliday(0, -1, 1);
        m.week->put_IsHoliday(6, -1, 1);
    }
    if (m.year)
        for (auto [mo, d] : {std::pair{1, 1}, {2, 11}, {4, 29}, {5, 3}, {5, 5}, {11, 3}, {11, 23}})
            m.year->put_IsHoliday(static_cast<SHORT>(d), static_cast<SHORT>(mo), 1);
    return m;
}

// A full-length axis: 32 000 days, 1343 days of hours (32 232 slots) or 333 days of quarter
// hours (31 968 slots), with weekly and yearly masters, moved holidays and a few overrides.
ComPtr<CQTimeScale> full_axis(SHORT unit, SHORT scale, LONG days, benchmark::State& state)
{
    const Masters m = make_masters();
    if (!m.week || !m.year) {
        state.SkipWithError("the holiday masters are not registered (build the calrest target first)");
        return {};
    }
    auto ts = CQTimeScale::make();
    ts->put_IsHappy(1);
    ts->CreateFromDays(date(2000, 1, 3), days, m.year.get(), m.week.get(), unit, scale);
    for (LONG s = 5; s < 30000; s += 997)
        ts->put_IsHoliday(s, s % 2);
    return ts;
}

// The axis the benchmark's arguments name: unit, slot length, days.
ComPtr<CQTimeScale> axis_of_args(benchmark::State& state)
{
    return full_axis(static_cast<SHORT>(state.range(0)), static_cast<SHORT>(state.range(1)),
                     static_cast<LONG>(state.range(2)), state);
}

void BM_RebuildTables(benchmark::State& state)
{
    auto ts = axis_of_args(state);
    if (!ts) return;
    for (auto _ : state) {
        ts->RebuildSlotTables();
        benchmark::DoNotOptimize(ts->xref_table().data());
    }
    state.SetItemsProcessed(state.iterations() * (ts->state().units + 1));
    state.counters["slots"] = ts->state().units;
}
BENCHMARK(BM_RebuildTables)->Args({0, 1, 32000})->Args({1, 1, 1343})->Args({2, 15, 333})->Unit(benchmark::kMillisecond);

// The reference for the rebuild: the plain holiday test asked of every slot, as the tables were
// once built (each slot's date split into fields and every master asked afresh).
void BM_SlotTestEverySlot(benchmark::State& state)
{
    auto ts = axis_of_args(state);
    if (!ts) return;
    const LONG units = ts->state().units;
    for (auto _ : state) {
        LONG working = 0;
        for (LONG a = 0; a <= units; ++a)
            working += ts->IsHolidaySlot(a) ? 0 : 1;
        benchmark::DoNotOptimize(working);
    }
    state.SetItemsProcessed(state.iterations() * (units + 1));
}
BENCHMARK(BM_SlotTestEverySlot)->Args({0, 1, 32000})->Args({1, 1, 1343})->Args({2, 15, 333})->Unit(benchmark::kMillisecond);

// A term change: the start moves, overrides shift, moved holidays and tables are rebuilt.
void BM_ChangeStartDate(benchmark::State& state)
{
    auto ts = full_axis(0, 1, 32000, state);
    if (!ts) return;
    bool flip = false;
    for (auto _ : state) {
        ts->put_StartDate(flip ? date(2000, 1, 3) : date(2000, 1, 4));
        flip = !flip;
    }
}
BENCHMARK(BM_ChangeStartDate)->Unit(benchmark::kMillisecond);

constexpr int kConversions = 1'000'000;

void BM_SlotToDate(benchmark::State& state)
{
    auto ts = full_axis(static_cast<SHORT>(state.range(0)), static_cast<SHORT>(state.range(1)), 300, state);
    if (!ts) return;
    const LONG units = ts->state().units;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kConversions; ++i) {
            DATE t = 0;
            ts->GetTime(i % units, 1, &t);
            sum += t;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kConversions);
}
BENCHMARK(BM_SlotToDate)->Args({0, 1})->Args({1, 1})->Args({2, 15})->Unit(benchmark::kMillisecond);

void BM_DateToSlot(benchmark::State& state)
{
    auto ts = full_axis(static_cast<SHORT>(state.range(0)), static_cast<SHORT>(state.range(1)), 300, state);
    if (!ts) return;
    const DATE start = date(2000, 1, 3);
    for (auto _ : state) {
        long long sum = 0;
        for (int i = 0; i < kConversions; ++i) {
            LONG id = 0;
            ts->GetID(start + (i % 300000) * 0.001, 1, &id);
            sum += id;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kConversions);
}
BENCHMARK(BM_DateToSlot)->Args({0, 1})->Args({1, 1})->Args({2, 15})->Unit(benchmark::kMillisecond);

// Working-slot numbering: date -> working slot -> date through both tables.
void BM_WorkingSlotRoundTrip(benchmark::State& state)
{
    auto ts = full_axis(1, 1, 1343, state);
    if (!ts) return;
    const DATE start = date(2000, 1, 3);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kConversions; ++i) {
            LONG id = 0;
            DATE t = 0;
            ts->GetID(start + (i % 1300000) * 0.001, 0, &id);
            ts->GetTime(id, 0, &t);
            sum += t;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kConversions);
}
BENCHMARK(BM_WorkingSlotRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace
