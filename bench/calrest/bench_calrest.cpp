// Holiday masters and libraries: how fast a time scale's per-day question is answered, and
// what a library of n masters costs to store and read back in its stream, file and JSON forms.
#include <common/text_convert.h>
#include <platform/storage/storage.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "master_lib.h"
#include "master_records.h"
#include "moved_holidays.h"
#include "wm_doc.h"
#include "year_master.h"

using calrest::CYMaster;
using calrest::CYMasterLib;
using platform::ComPtr;

namespace {

// The first yearly master reads the registry: keep the benchmark away from the user's own
// settings.
const bool kPrivateRegistry = [] {
    const auto dir = std::filesystem::temp_directory_path() / "bench_calrest";
    std::filesystem::create_directories(dir);
    setenv("VELTA_REGISTRY_USER", (dir / "user.db").c_str(), 0);
    setenv("VELTA_REGISTRY_MACHINE", (dir / "machine.db").c_str(), 0);
    return true;
}();

ComPtr<CYMasterLib> library_of(int n)
{
    auto lib = CYMasterLib::make();
    for (int i = 0; i < n; ++i) {
        auto m = CYMaster::make();
        m->put_IsHoliday(static_cast<SHORT>(1 + i % 31), static_cast<SHORT>(1 + i % 12), 1);
        IUnknown* unk = nullptr;
        m->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk));
        const std::u16string name = u"年間休日名(" + common::Utf8ToU16(std::to_string(i)) + u")";
        lib->Add(platform::Bstr(name).get(), unk);
    }
    return lib;
}

// Every day of a year asked of one master, as a time scale does when it builds its tables.
void BM_YearMasterIsHoliday(benchmark::State& state)
{
    auto m = CYMaster::make();
    m->put_IsHoliday(1, 1, 1);
    IYMaster* face = m.get();
    for (auto _ : state) {
        LONG total = 0;
        for (SHORT month = 1; month <= 12; ++month)
            for (SHORT day = 1; day <= 31; ++day) {
                LONG v = 0;
                face->get_IsHoliday(day, month, &v);
                total += v;
            }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_YearMasterIsHoliday);

void BM_NewYearMaster(benchmark::State& state)
{
    calrest::LoadMovedHolidays();  // the shipped list, about 540 dated holidays
    for (auto _ : state)
        benchmark::DoNotOptimize(CYMaster::make());
}
BENCHMARK(BM_NewYearMaster);

// One yearly master (with the shipped moved holidays, about 540 entries) through its stream
// form and through its JSON form, and the floor of any JSON form: parsing and writing its text.
ComPtr<CYMaster> shipped_master()
{
    calrest::LoadMovedHolidays();
    auto m = CYMaster::make();
    m->put_IsHoliday(3, 5, 1);
    return m;
}

void BM_YearMasterStreamRoundTrip(benchmark::State& state)
{
    auto m = shipped_master();
    for (auto _ : state) {
        ComPtr<IStream> stream;
        platform::create_memory_stream(nullptr, 0, stream.put());
        m->Save(stream.get(), FALSE);
        LARGE_INTEGER zero{};
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        auto back = CYMaster::make();
        benchmark::DoNotOptimize(back->Load(stream.get()));
    }
    state.counters["entries"] = static_cast<double>(m->moved().size());
}
BENCHMARK(BM_YearMasterStreamRoundTrip);

void BM_YearMasterJsonRoundTrip(benchmark::State& state)
{
    auto m = shipped_master();
    for (auto _ : state) {
        platform::Bstr text;
        m->GetJson(text.put());
        auto back = CYMaster::make();
        benchmark::DoNotOptimize(back->SetJson(text.get()));
    }
}
BENCHMARK(BM_YearMasterJsonRoundTrip);

void BM_YearMasterJsonTextFloor(benchmark::State& state)
{
    const std::string text = shipped_master()->json_value().dump();
    for (auto _ : state)
        benchmark::DoNotOptimize(common::Json::parse(text).dump());
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_YearMasterJsonTextFloor);

void BM_LibraryStreamRoundTrip(benchmark::State& state)
{
    auto lib = library_of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ComPtr<IStream> stream;
        platform::create_memory_stream(nullptr, 0, stream.put());
        lib->Save(stream.get(), TRUE);
        LARGE_INTEGER zero{};
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        auto back = CYMasterLib::make();
        benchmark::DoNotOptimize(back->Load(stream.get()));
    }
}
BENCHMARK(BM_LibraryStreamRoundTrip)->Arg(1)->Arg(32)->Arg(512);

void BM_LibraryFileArchiveRoundTrip(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<std::shared_ptr<calrest::CYearObj>> records;
    for (int i = 0; i < n; ++i) {
        auto r = std::make_shared<calrest::CYearObj>();
        r->name = u"国民の休日";
        r->set_flag(1 + i % 31, 1 + i % 12, 1);
        records.push_back(r);
    }
    std::vector<const platform::Serializable*> list;
    for (const auto& r : records)
        list.push_back(r.get());
    for (auto _ : state) {
        const auto bytes = calrest::write_record_archive(list);
        benchmark::DoNotOptimize(calrest::read_record_archive(bytes, calrest::CYearObj::class_info()));
    }
}
BENCHMARK(BM_LibraryFileArchiveRoundTrip)->Arg(1)->Arg(32)->Arg(512);

void BM_LibraryJsonRoundTrip(benchmark::State& state)
{
    auto lib = library_of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        platform::Bstr text;
        lib->GetJson(text.put());
        auto back = CYMasterLib::make();
        benchmark::DoNotOptimize(back->SetJson(text.get()));
    }
}
BENCHMARK(BM_LibraryJsonRoundTrip)->Arg(1)->Arg(32);

}  // namespace
