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

#include "draw_object.h"
#include "tablon_document.h"
#include "tablon_view.h"

namespace {

using platform::ComPtr;

constexpr int kObjects = 500;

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
        tablonstore::CTablonDocument::make()->QueryInterface(IID_ITablonDocument, form.put_void());
        form->put_PaperWidth(2970);
        form->put_PaperHeight(2100);
        for (int i = 0; i < kObjects; ++i) {
            ComPtr<IQDrawObj> draw;
            tablonstore::CQDrawObj::make()->QueryInterface(IID_IQDrawObj, draw.put_void());
            const LONG x = (i % 25) * 110, y = (i / 25) * 100;
            draw->put_Type(i % 2 ? 4 : 6);
            RECT at{x + 10, y + 10, x + 100, y + 90};
            draw->SetPosition(&at);
            draw->AddRef();
            form->Add(draw.get());
            objects.push_back(draw);
        }
        tablonpane::CTablonView::make()->QueryInterface(IID_ITablonView, view.put_void());
        view->Attach(form.get());
    }
    ~Setup()
    {
        view->Detach();
        CoRevokeClassObject(cookie);
    }
};

void BM_PasteObjects(benchmark::State& state)
{
    Setup s;
    s.view->SelectAll();
    if (FAILED(s.view->DoCopy())) std::abort();
    for (auto _ : state) {
        if (FAILED(s.view->DoPaste())) std::abort();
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
    s.view->SelectAll();
    if (FAILED(s.view->DoCopy())) std::abort();
    for (auto _ : state) {
        state.PauseTiming();
        if (FAILED(s.view->DoPaste())) std::abort();
        state.ResumeTiming();
        if (FAILED(s.view->Undo())) std::abort();
        state.PauseTiming();
        s.view->ClearCommands();
        state.ResumeTiming();
    }
    SHORT left = 0;
    s.form->GetElemCount(&left);
    if (left != kObjects) std::abort();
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
            if (FAILED(o->Clone(copy.put()))) std::abort();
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
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
