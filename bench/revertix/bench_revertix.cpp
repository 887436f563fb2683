// Commit and undo of the undo engine on a document whose JSON text is 1 MB and 10 MB, next to
// the time to copy the same bytes. Each history entry is a complete copy of the document's
// text, so a commit costs about one copy in the document (answering the text) and one in the
// engine (keeping it).
#include <common/json_face.h>
#include <platform/com/memory.h>
#include <platform/com/object.h>

#include <benchmark/benchmark.h>

#include <cstring>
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
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine->Undo());
        benchmark::DoNotOptimize(engine->Redo());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 2));  // steps
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * bytes_of(state)));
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

}  // namespace

BENCHMARK(BM_CopyBytes)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Commit)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoRedo)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
