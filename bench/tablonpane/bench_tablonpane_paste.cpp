// The form view's paste of its own format: 500 objects copied once, then pasted into the form
// (the group read back from its compound file, its members added, selected and recorded as one
// action). Its floor is BM_CloneObjectsThroughStreams, the same 500 objects cloned one by one
// through their property streams: a paste cannot cost much more than making the copies.
// BM_UndoPasteObjects undoes that paste in one step (the 500 objects deselected and taken out of
// the form again): measured against the paste itself, it cannot grow faster than the paste does.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/ui/data_transfer.h>

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <tablonstore/ids.h>
#include <vector>

#include "bench_form.h"
#include "draw_object.h"
#include "tablon_document.h"
#include "tablon_view.h"

namespace {

using platform::ComPtr;

constexpr int kObjects = 500;

// The form of 500 boxes and ellipses (each also held here) in a view of its own; the view's
// copies go through the object's class, registered here.
struct Setup {
    ComPtr<ITablonDocument> form;
    ComPtr<ITablonView> view;
    std::vector<ComPtr<IQDrawObj>> objects;
    DWORD cookie = 0;

    Setup()
    {
        CoInitialize(nullptr);
        static auto factory = platform::ClassFactory::make(&platform::create_class_instance<tablonstore::CQDrawObj>);
        CoRegisterClassObject(CLSID_QDrawObj, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        static const SHORT kinds[] = {6, 4};
        form = bench_form::MakeGridForm(2970, 2100, kObjects, {25, 110, 100, {10, 10, 100, 90}}, kinds,
                                        [this](IQDrawObj* draw, int) { objects.emplace_back(draw); });
        tablonpane::CTablonView::make()->QueryInterface(IID_ITablonView, view.put_void());
        view->Attach(form.get());
    }
    ~Setup()
    {
        view->Detach();
        CoRevokeClassObject(cookie);
    }
};

SHORT elements(const Setup& s)
{
    SHORT count = 0;
    s.form->GetElemCount(&count);
    return count;
}

// The copy made and one paste tried untimed: a paste that reports success but adds nothing (the
// clipboard empty or in another format) would time nothing. Null when both did what they should.
const char* copy_and_check_paste(Setup& s)
{
    s.view->SelectAll();
    if (FAILED(s.view->DoCopy())) return "the copy failed";
    if (FAILED(s.view->DoPaste())) return "the paste failed";
    if (elements(s) != 2 * kObjects) return "the paste did not add the 500 copied objects";
    if (FAILED(s.view->Undo()) || elements(s) != kObjects) return "the undo did not take the pasted objects out";
    s.view->ClearCommands();
    return nullptr;
}

void BM_PasteObjects(benchmark::State& state)
{
    Setup s;
    if (const char* failed = copy_and_check_paste(s)) return state.SkipWithError(failed);
    for (auto _ : state) {
        if (FAILED(s.view->DoPaste())) return state.SkipWithError("the paste failed");
        state.PauseTiming();
        s.view->Undo();
        s.view->ClearCommands();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PasteObjects)->Unit(benchmark::kMillisecond);

void BM_UndoPasteObjects(benchmark::State& state)
{
    Setup s;
    if (const char* failed = copy_and_check_paste(s)) return state.SkipWithError(failed);
    for (auto _ : state) {
        state.PauseTiming();
        if (FAILED(s.view->DoPaste())) return state.SkipWithError("the paste failed");
        state.ResumeTiming();
        if (FAILED(s.view->Undo())) return state.SkipWithError("the undo failed");
        state.PauseTiming();
        s.view->ClearCommands();
        state.ResumeTiming();
    }
    if (elements(s) != kObjects) state.SkipWithError("the undo left pasted objects in the form");
}
BENCHMARK(BM_UndoPasteObjects)->Unit(benchmark::kMillisecond);

void BM_CloneObjectsThroughStreams(benchmark::State& state)
{
    Setup s;
    for (auto _ : state) {
        std::vector<ComPtr<IUnknown>> copies;
        copies.reserve(kObjects);
        for (const auto& o : s.objects) {
            ComPtr<IUnknown> copy;
            if (FAILED(o->Clone(copy.put()))) return state.SkipWithError("an object could not be cloned");
            copies.push_back(std::move(copy));
        }
        benchmark::DoNotOptimize(copies.data());
        state.PauseTiming();
        copies.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloneObjectsThroughStreams)->Unit(benchmark::kMillisecond);

}  // namespace

// The clipboard needs the application object; no display is used.
int main(int argc, char** argv)
{
    return bench_form::RunBenchmarks<QGuiApplication>(argc, argv);
}
