// Commit and undo of the undo engine on a document whose JSON text is 1 MB and 10 MB, next to
// the time to copy the same bytes. A commit costs about one copy in the document (answering the
// text) and one comparison in the engine (with the text held whole). BM_UndoRedo steps between a
// whole-document snapshot and a backup one, whose entries keep their whole texts packed;
// BM_UndoRedoOneChange between two backups that differ in one unit, which the engine rebuilds
// from each other with one copy.
//
// Then the commit of a schedule of 1,000 and 10,000 activities whose document answers its JSON
// the way the components do (dump, then UTF-8 to a BSTR), next to the bare dump of the same
// JSON: the conversion and the engine should add little to the dump.
#include <common/json_face.h>
#include <common/text_convert.h>
#include <platform/com/memory.h>
#include <platform/com/object.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <malloc.h>
#include <string>

#include "cmd_proc.h"

namespace {

class BigDocument final : public platform::ComObject<BigDocument, IQJson> {
public:
    explicit BigDocument(std::size_t bytes) : text_(bytes / sizeof(char16_t), u'x')
    {
        text_.front() = u'{';
        text_.back() = u'}';
    }
    void change(char16_t unit) { text_[text_.size() / 2] = unit; }
    HRESULT GetJson(BSTR* json) override { return Get(nullptr, json, nullptr); }
    HRESULT SetJson(BSTR json) override { return Post(nullptr, json, nullptr); }
    HRESULT Get(BSTR, BSTR* json, BSTR*) override
    {
        *json = platform::bstr_from(text_);
        return *json ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT Post(BSTR, BSTR json, BSTR*) override
    {
        // A real document parses the text; here it only takes it in.
        text_.assign(platform::bstr_view(json));
        return S_OK;
    }

private:
    std::u16string text_;
};

std::size_t bytes_of(const benchmark::State& state)
{
    return static_cast<std::size_t>(state.range(0)) << 20;
}

// Undo and Redo of the engine's last step in turn, each counted as a step of the document's size.
template <class Engine>
void undo_redo_rounds(benchmark::State& state, Engine& engine)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.Undo());
        benchmark::DoNotOptimize(engine.Redo());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 2));  // steps
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * bytes_of(state)));
}

void BM_Commit(benchmark::State& state)
{
    auto doc = BigDocument::make(bytes_of(state));
    auto engine = revertix::CQCmdProc::make();
    engine->put_Document(static_cast<IQJson*>(doc.get()));
    engine->FullCommit();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine->Commit());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes_of(state)));
}

void BM_UndoRedo(benchmark::State& state)
{
    auto doc = BigDocument::make(bytes_of(state));
    auto engine = revertix::CQCmdProc::make();
    engine->put_Document(static_cast<IQJson*>(doc.get()));
    engine->FullCommit();
    engine->Commit();
    undo_redo_rounds(state, *engine);
}

void BM_UndoRedoOneChange(benchmark::State& state)
{
    auto doc = BigDocument::make(bytes_of(state));
    auto engine = revertix::CQCmdProc::make();
    engine->put_Document(static_cast<IQJson*>(doc.get()));
    engine->Commit();
    doc->change(u'y');
    engine->Commit();
    undo_redo_rounds(state, *engine);
}

// The floor: copying the same bytes once.
void BM_CopyBytes(benchmark::State& state)
{
    const std::u16string source(bytes_of(state) / sizeof(char16_t), u'x');
    for (auto _ : state) {
        platform::Bstr copy(source);
        benchmark::DoNotOptimize(copy.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes_of(state)));
}

// The dump and the commit would otherwise pay page faults that depend on the heap's history
// (the commit reuses the blocks of the entries it drops; a lone dump hands its memory back to
// the system and faults it in again): keep freed memory in the process for every benchmark.
const bool kHeapKept = [] {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

// A schedule of `count` activities shaped like the editor's: names and calendars in Japanese,
// the rest numbers, codes and dates.
nlohmann::json schedule(int count)
{
    nlohmann::json activities = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        activities.push_back({
            {"id", i},
            {"code", "A-" + std::to_string(100000 + i)},
            {"name", "基礎工事 第" + std::to_string(i % 40 + 1) + "工区 配筋"},
            {"calendar", "標準カレンダー"},
            {"start", "2026-04-01T08:00:00"},
            {"finish", "2026-04-12T17:00:00"},
            {"duration", 5 + i % 17},
            {"float", i % 3},
            {"predecessors", i > 0 ? nlohmann::json::array({i - 1}) : nlohmann::json::array()},
            {"node", {{"x", 120 * (i % 50)}, {"y", 80 * (i / 50)}}},
            {"pen", {{"color", 0x0000FF}, {"width", 2}, {"style", 0}}},
            {"critical", i % 5 == 0},
        });
    }
    return {{"version", 1}, {"title", "新築工事 全体工程表"}, {"activities", std::move(activities)}};
}

class ScheduleDocument final : public platform::ComObject<ScheduleDocument, IQJson> {
public:
    explicit ScheduleDocument(int activities) : json_(schedule(activities)) {}
    HRESULT GetJson(BSTR* json) override { return Get(nullptr, json, nullptr); }
    HRESULT SetJson(BSTR json) override { return Post(nullptr, json, nullptr); }
    HRESULT Get(BSTR, BSTR* json, BSTR*) override
    {
        *json = common::Utf8ToBstr(json_.dump());
        return *json ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT Post(BSTR, BSTR, BSTR*) override { return S_OK; }
    const nlohmann::json& json() const { return json_; }

private:
    nlohmann::json json_;
};

// The reference: the document's JSON dumped to UTF-8 and nothing more.
void BM_ScheduleDump(benchmark::State& state)
{
    const auto doc = ScheduleDocument::make(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = doc->json().dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
}

void BM_ScheduleCommit(benchmark::State& state)
{
    auto doc = ScheduleDocument::make(static_cast<int>(state.range(0)));
    auto engine = revertix::CQCmdProc::make();
    engine->put_Document(static_cast<IQJson*>(doc.get()));
    engine->FullCommit();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine->Commit());
    // What one history entry holds: heap growth per commit over ten commits of a fresh engine,
    // against the text's own size (one copy is 1.0).
    auto fresh = revertix::CQCmdProc::make();
    fresh->put_Document(static_cast<IQJson*>(doc.get()));
    const auto in_use = [] {
        const struct mallinfo2 m = mallinfo2();
        return static_cast<double>(m.uordblks + m.hblkhd);
    };
    const double before = in_use();
    for (int i = 0; i < 10; ++i)
        fresh->Commit();
    const double per_entry = (in_use() - before) / static_cast<double>(fresh->history_size());
    state.counters["copies_per_entry"] = per_entry / (2.0 * static_cast<double>(fresh->json_at(0).size()));
}

}  // namespace

BENCHMARK(BM_ScheduleDump)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScheduleCommit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyBytes)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Commit)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoRedo)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoRedoOneChange)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
