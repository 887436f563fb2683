// The form view control's two kinds of history step.
//
// BM_ProjectFormCommit: the control attached to a project document (2,000 activities) whose print
// form holds 500 boxes; one action (a grid spacing change, which the control commits through the
// project's undo engine as one whole-document snapshot). Its floor is BM_ProjectJsonBackup, the
// project's own Get "jsonbackup" of the same document: the snapshot cannot cost much more than
// writing the document out once.
//
// Both report the page faults and the system time of an iteration (the whole process, any worker
// of the engine included): the kernel's share of a multi-megabyte text written into memory not
// touched before, which the real time alone does not tell apart from the writing.
//
// BM_OwnHistoryMove: the control attached to a plain 500-object form, keeping its own history;
// one step of a moved object (the object's state saved before the move). Its floor is
// BM_SaveObjectTwice, two SavePropertyStream calls of that object into memory.
#include <common/json_face.h>
#include <common/stream_io.h>
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/storage/hglobal.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <revertix/revertix.h>
#include <schedra/schedra.h>
#include <sys/resource.h>
#include <tablonpreset/tablonpreset.h>

#include "draw_object.h"
#include "project_gen.h"
#include "tablon_document.h"
#include "tablon_view.h"
#include "tablonpane_strings.h"

namespace {

using platform::ComPtr;

constexpr int kObjects = 500;

// Page faults and system time of the whole process (every thread included) over a run, reported
// per iteration.
class KernelShare {
public:
    KernelShare() : start_(usage()) {}
    void report(benchmark::State& state) const
    {
        const rusage end = usage();
        const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        state.counters["faults"] = benchmark::Counter(static_cast<double>(end.ru_minflt - start_.ru_minflt),
                                                      benchmark::Counter::kAvgIterations);
        state.counters["sys_ms"] = benchmark::Counter(1e3 * (seconds(end.ru_stime) - seconds(start_.ru_stime)),
                                                      benchmark::Counter::kAvgIterations);
    }

private:
    static rusage usage()
    {
        rusage now{};
        getrusage(RUSAGE_SELF, &now);
        return now;
    }
    rusage start_;
};

ComPtr<tablonstore::CTablonDocument> make_form(std::vector<ComPtr<IQDrawObj>>* kept = nullptr)
{
    auto doc = tablonstore::CTablonDocument::make();
    if (!doc) std::abort();
    auto* face = static_cast<ITablonDocument*>(doc.get());
    face->put_PaperWidth(2970);
    face->put_PaperHeight(2100);
    for (int i = 0; i < kObjects; ++i) {
        auto obj = tablonstore::CQDrawObj::make();
        ComPtr<IQDrawObj> draw(static_cast<IQDrawObj*>(obj.get()));
        const LONG x = (i % 25) * 110, y = (i / 25) * 100;
        draw->put_Type(tablonstore::kKindRect);
        draw->put_WithEdit(1);
        RECT at{x + 10, y + 10, x + 100, y + 90};
        draw->SetPosition(&at);
        draw->AddRef();
        face->Add(draw.get());
        if (kept) kept->push_back(draw);
    }
    return doc;
}

ComPtr<ITablonImpl> make_settings()
{
    ComPtr<ITablonImpl> settings;
    if (FAILED(CoCreateInstance(CLSID_TablonImpl, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonImpl, settings.put_void())))
        std::abort();
    return settings;
}

// The project with its 500-object form and a control attached to it, made once.
struct ProjectWithForm {
    schedra_bench::GeneratedProject project;
    ComPtr<tablonpane::CTablonView> view = tablonpane::CTablonView::make();

    ProjectWithForm()
    {
        schedra_bench::ProjectShape shape;
        shape.activities = 2000;
        shape.comments = 60;
        project = schedra_bench::GenerateProject(shape);
        IPlanwork* doc = project.document();
        if (!doc) std::abort();
        auto form = make_form();
        if (FAILED(doc->put_Form(static_cast<ITablonDocument*>(form.get())))) std::abort();
        view->ViewInit(0);
        if (FAILED(view->AttachAttr(make_settings().get()))) std::abort();
        ComPtr<IUnknown> unknown;
        doc->QueryInterface(IID_IUnknown, unknown.put_void());
        if (FAILED(view->Attach(unknown.get()))) std::abort();
        LONG can = 1;
        // Attached to the project, the control keeps no steps of its own: the engine commits.
        view->get_CanUndo(&can);
        if (can) std::abort();
    }
};

ProjectWithForm& project_with_form()
{
    static auto* made = new ProjectWithForm();
    return *made;
}

void BM_ProjectFormCommit(benchmark::State& state)
{
    auto& p = project_with_form();
    ComPtr<IQCmdProc> engine;
    if (FAILED(p.project.document()->QueryInterface(IID_IQCmdProc, engine.put_void())) || !engine) std::abort();
    LONG spacing = 50;
    // Once untimed: the change must reach the engine as a step, else nothing but the setter is timed.
    engine->ClearCommands();
    for (int i = 0; i < 2; ++i) {
        spacing = spacing == 50 ? 60 : 50;
        if (FAILED(p.view->put_GridWidth(spacing))) return state.SkipWithError("the grid spacing was refused");
    }
    LONG can_undo = 0;
    engine->CanUndo(&can_undo);
    if (!can_undo) return state.SkipWithError("the form action committed no step to the project's engine");
    const KernelShare kernel;
    for (auto _ : state) {
        spacing = spacing == 50 ? 60 : 50;
        if (FAILED(p.view->put_GridWidth(spacing))) return state.SkipWithError("the grid spacing was refused");
    }
    kernel.report(state);
    // Keep the engine's history from growing without bound between runs.
    engine->ClearCommands();
}
BENCHMARK(BM_ProjectFormCommit)->Unit(benchmark::kMillisecond);

void BM_ProjectJsonBackup(benchmark::State& state)
{
    auto& p = project_with_form();
    ComPtr<IQJson> json;
    if (FAILED(p.project.document()->QueryInterface(IID_IQJson, json.put_void())) || !json) std::abort();
    const KernelShare kernel;
    for (auto _ : state) {
        platform::Bstr text, status;
        if (FAILED(json->Get(platform::Bstr(u"jsonbackup").get(), text.put(), status.put())))
            return state.SkipWithError("Get \"jsonbackup\" failed");
        benchmark::DoNotOptimize(text.get());
    }
    kernel.report(state);
}
BENCHMARK(BM_ProjectJsonBackup)->Unit(benchmark::kMillisecond);

// The engine's commit alone, with no change made: the floor of any action committed on the project.
void BM_ProjectEngineCommit(benchmark::State& state)
{
    auto& p = project_with_form();
    ComPtr<IQCmdProc> engine;
    if (FAILED(p.project.document()->QueryInterface(IID_IQCmdProc, engine.put_void())) || !engine) std::abort();
    for (auto _ : state)
        engine->FullCommit();
    engine->ClearCommands();
}
BENCHMARK(BM_ProjectEngineCommit)->Unit(benchmark::kMillisecond);

// What the engine's whole-document snapshot reads: the project's Get "all" (the commit then packs
// it), for telling the engine's share of a commit from the control's.
void BM_ProjectGetAll(benchmark::State& state)
{
    auto& p = project_with_form();
    ComPtr<IQJson> json;
    if (FAILED(p.project.document()->QueryInterface(IID_IQJson, json.put_void())) || !json) std::abort();
    for (auto _ : state) {
        platform::Bstr text, status;
        if (FAILED(json->Get(platform::Bstr(u"all").get(), text.put(), status.put())))
            return state.SkipWithError("Get \"all\" failed");
        benchmark::DoNotOptimize(text.get());
    }
}
BENCHMARK(BM_ProjectGetAll)->Unit(benchmark::kMillisecond);

// A plain form with the control keeping its own history.
struct PlainForm {
    std::vector<ComPtr<IQDrawObj>> objects;
    ComPtr<tablonstore::CTablonDocument> form = make_form(&objects);
    ComPtr<tablonpane::CTablonView> view = tablonpane::CTablonView::make();

    PlainForm()
    {
        if (FAILED(view->Attach(static_cast<ITablonDocument*>(form.get())))) std::abort();
    }
};

PlainForm& plain_form()
{
    static auto* made = new PlainForm();
    return *made;
}

void BM_OwnHistoryMove(benchmark::State& state)
{
    auto& f = plain_form();
    IQDrawObj* moved = f.objects[kObjects / 2].get();
    auto& history = f.view->command_history();
    LONG dx = 10;
    for (auto _ : state) {
        history.Nest(true);
        history.Add(std::make_unique<tablonpane::CCommandDrawObj>(tablonpane::strings::kMoveStep, tablonpane::kChanged,
                                                                  moved, f.view.get()));
        RECT at{};
        moved->GetPosition(&at);
        at.left += dx;
        at.right += dx;
        moved->MoveTo(&at);
        history.Nest(false);
        history.Commit();
        dx = -dx;
    }
    LONG can_undo = 0;
    f.view->get_CanUndo(&can_undo);
    if (!can_undo) state.SkipWithError("the moves left no step in the control's history");
}
BENCHMARK(BM_OwnHistoryMove)->Unit(benchmark::kMicrosecond);

void BM_SaveObjectTwice(benchmark::State& state)
{
    auto& f = plain_form();
    IQDrawObj* moved = f.objects[kObjects / 2].get();
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            ComPtr<IStream> stm;
            if (FAILED(platform::create_memory_stream(nullptr, 0, stm.put())) ||
                FAILED(moved->SavePropertyStream(stm.get(), 0)))
                return state.SkipWithError("the object could not save its properties");
            benchmark::DoNotOptimize(stm.get());
        }
    }
}
BENCHMARK(BM_SaveObjectTwice)->Unit(benchmark::kMicrosecond);

}  // namespace
