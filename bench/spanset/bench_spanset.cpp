// The term page after an edit, at the slot limit: one recalculation in working-day mode with
// moved holidays on, over 32 000 days of day slots and over 22 days of one-minute slots
// (31 680 slots). Beside it, BM_MakeTimeScale: making the same term's time scale once, the
// floor a recalculation cannot go below (it makes one and walks it a few times).
#include <platform/com/datetime.h>
#include <platform/com/runtime.h>
#include <platform/testing/paths.h>
#include <platform/ui/service.h>

#include <benchmark/benchmark.h>

#include <calrest/calrest.h>
#include <chronoruler/chronoruler.h>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "proj_template.h"
#include "term_calc.h"

using platform::ComPtr;
using spanset::CProjTemplate;
using spanset::TermCalculator;

namespace {

// The classes are registered in the build tree; the user part stays private, and message
// boxes are recorded, never shown.
const bool kRegistry = [] {
    const auto dir = std::filesystem::temp_directory_path() / "bench_spanset";
    std::filesystem::create_directories(dir);
    setenv("VELTA_REGISTRY_USER", (dir / "user.db").c_str(), 0);
    setenv("VELTA_REGISTRY_MACHINE", platform::testing::binary_path("/registry/machine.db").c_str(), 0);
    CoInitialize(nullptr);
    return true;
}();
platform::ui::ScopedUiService kUi(std::make_shared<platform::ui::RecordingUiService>());

// A new project's template over `days` days from 2000-01-03 in the given slots, with a weekly
// master of weekends and a yearly master of the national days.
ComPtr<CProjTemplate> make_template(LONG days, SHORT unit, SHORT size)
{
    auto t = CProjTemplate::make();
    const DATE start = platform::DateTime(2000, 1, 3, 0, 0, 0).value();
    t->put_StartDate(start);
    t->put_EndDate(start + (days - 1));
    t->put_TimeUnit(unit);
    t->put_TimeScale(size);
    t->put_IsHappy(1);
    ComPtr<IWMasterLib> weeks;
    ComPtr<IYMasterLib> years;
    ComPtr<IWMaster> week;
    ComPtr<IYMaster> year;
    CoCreateInstance(CLSID_WMasterLib, nullptr, CLSCTX_INPROC_SERVER, IID_IWMasterLib, weeks.put_void());
    CoCreateInstance(CLSID_YMasterLib, nullptr, CLSCTX_INPROC_SERVER, IID_IYMasterLib, years.put_void());
    CoCreateInstance(CLSID_WMaster, nullptr, CLSCTX_INPROC_SERVER, IID_IWMaster, week.put_void());
    CoCreateInstance(CLSID_YMaster, nullptr, CLSCTX_INPROC_SERVER, IID_IYMaster, year.put_void());
    if (!weeks || !years || !week || !year) return {};
    week->put_IsHoliday(0, -1, 1);
    week->put_IsHoliday(6, -1, 1);
    for (auto [m, d] : {std::pair{1, 1}, {2, 11}, {4, 29}, {5, 3}, {5, 5}, {11, 3}, {11, 23}})
        year->put_IsHoliday(static_cast<SHORT>(d), static_cast<SHORT>(m), 1);
    weeks->Add(platform::Bstr(u"週休二日").get(), week.detach());
    years->Add(platform::Bstr(u"祝日").get(), year.detach());
    t->SetWeekMasterLib(weeks.get());
    t->SetYearMasterLib(years.get());
    return t;
}

// The page opened over the term in working-day mode with moved holidays on; each iteration
// enters the working-day count it shows and recalculates.
void recalculate(benchmark::State& state, LONG days, SHORT unit, SHORT size)
{
    auto t = make_template(days, unit, size);
    if (!t) {
        state.SkipWithError("the holiday classes are not registered");
        return;
    }
    TermCalculator calc;
    IUnknown* objects[] = {t->controlling_unknown()};
    calc.load(objects);
    calc.start();
    calc.set_mode(0);
    calc.happy_changed(true);
    const LONG work_days = calc.fields().work_days;
    for (auto _ : state) {
        calc.work_days_typed(work_days);
        calc.calculate();
        benchmark::DoNotOptimize(calc.fields().end);
    }
    state.counters["days"] = static_cast<double>(calc.fields().days);
    state.counters["slots"] = static_cast<double>(calc.fields().days * calc.slots_per_day());
}

void BM_RecalculateDaySlots(benchmark::State& state)
{
    recalculate(state, 32000, 0, 1);
}
BENCHMARK(BM_RecalculateDaySlots)->Unit(benchmark::kMillisecond);

void BM_RecalculateMinuteSlots(benchmark::State& state)
{
    recalculate(state, 22, 2, 1);
}
BENCHMARK(BM_RecalculateMinuteSlots)->Unit(benchmark::kMillisecond);

// The reference: the template makes the 32 000-day time scale once.
void BM_MakeTimeScale(benchmark::State& state)
{
    auto t = make_template(32000, 0, 1);
    if (!t) {
        state.SkipWithError("the holiday classes are not registered");
        return;
    }
    for (auto _ : state) {
        ComPtr<IUnknown> scale;
        if (FAILED(t->CreateQTimeScale(scale.put()))) state.SkipWithError("no time scale");
        benchmark::DoNotOptimize(scale.get());
    }
}
BENCHMARK(BM_MakeTimeScale)->Unit(benchmark::kMillisecond);

}  // namespace
