// The group move on the generated project (project_gen.h, 10,000 activities over three layers):
// 1,000 activities of the current layer selected (their nodes join them) and moved as a group
// with one placement, which makes one undo step with the document's snapshot. The press and the
// Escape that ends the move are posted before the move starts, so the tracker's own loop takes
// them. Beside it, the floor it cannot beat: the same objects offset in a layer of their own,
// without the view, the outline or the undo step.
#include <platform/com.h>
#include <platform/com/object.h>
#include <platform/ui.h>
#include <platform/ui/control_site.h>
#include <platform/ui/window.h>

#include <benchmark/benchmark.h>

#include <arrowpane/arrowpane.h>
#include <memory>
#include <rostelstore/irostel.h>
#include <schedra/ids.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>
#include <string>
#include <vector>

#include "group_move.h"
#include "proj_view.h"
#include "project_gen.h"
#include "view_bench_document.h"

namespace {

using platform::ComPtr;

struct GroupMoveBench {
    schedra_bench::GeneratedProject project;
    std::unique_ptr<arrowpane_bench::ViewBenchDocument> shown;
    std::unique_ptr<platform::ui::ControlWindow> site;
    ComPtr<IProjView> view;
    arrowpane::CProjView* impl = nullptr;
    HWND window = nullptr;
    std::vector<ComPtr<IProjAct>> moved;  // the activities of the group
    bool ready = false;
    std::string failure = "the project could not be generated";
};

GroupMoveBench& group_move_bench()
{
    static GroupMoveBench bench;
    static bool made = false;
    if (made) return bench;
    made = true;
    bench.project = schedra_bench::GenerateProject();
    if (!bench.project.document()) return bench;
    static DWORD cookie = 0;
    auto factory = platform::ClassFactory::make(&platform::create_class_instance<arrowpane::CProjView>);
    CoRegisterClassObject(CLSID_ProjView, factory.get(), CLSCTX_INPROC_SERVER, 1, &cookie);
    bench.window = platform::ui::create_window(nullptr, RECT{0, 0, 1600, 1000}, WS_POPUP | WS_VISIBLE, {});
    bench.shown = arrowpane_bench::MakeViewBenchDocument(bench.project.document());
    bench.site = std::make_unique<platform::ui::ControlWindow>();
    bench.failure = "the view could not be hosted";
    if (FAILED(bench.site->CreateControl(CLSID_ProjView, u"View", WS_CHILD | WS_VISIBLE, RECT{0, 0, 1600, 1000},
                                         bench.window, 0xE900)))
        return bench;
    platform::ui::pump_messages();
    bench.view = bench.site->control<IProjView>();
    if (!bench.view || FAILED(bench.view->Attach(bench.shown.get()))) return bench;
    bench.impl = arrowpane::CProjView::internal(bench.view.get());
    auto layer = bench.impl->CurrentLayer();
    ComPtr<IUnknown> acts_unk;
    if (layer) layer->get_Activities(acts_unk.put());
    auto acts = acts_unk.query<IEnumVARIANT>();
    bench.failure = "the current layer has too few activities";
    if (!acts) return bench;
    acts->Reset();
    for (;;) {
        VARIANT v;
        VariantInit(&v);
        ULONG fetched = 0;
        if (acts->Next(1, &v, &fetched) != S_OK || fetched != 1 || bench.moved.size() == 1000) break;
        IUnknown* unk = v.vt == VT_DISPATCH ? v.pdispVal : v.vt == VT_UNKNOWN ? v.punkVal : nullptr;
        if (auto act = ComPtr<IUnknown>(unk).query<IProjAct>()) bench.moved.push_back(act);
        VariantClear(&v);
    }
    bench.ready = bench.moved.size() == 1000;
    return bench;
}

void select_group(GroupMoveBench& bench)
{
    bench.impl->ClearSelectionState();
    for (const auto& act : bench.moved)
        bench.impl->SelectOne(MK_CONTROL, act.get());
}

// The place of the group's pivot: its start node's point, then four columns to the right and
// back, so that the project stays as it was over the runs.
void BM_GroupMoveOnePlacement(benchmark::State& state)
{
    GroupMoveBench& bench = group_move_bench();
    if (!bench.ready) return state.SkipWithError(bench.failure.c_str());
    HWND hwnd = bench.impl->control_window();
    const RECT pane = bench.impl->NetworkPaneRect();
    const LONG column = bench.impl->layout().column_width;
    const POINT start{pane.left + 20 * column, pane.top + 40};
    bool there = false;
    int placed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        select_group(bench);
        const POINT to{start.x + (there ? -4 : 4) * column, start.y};
        PostMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        PostMessage(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
        state.ResumeTiming();
        if (arrowpane::MoveSelection(*bench.impl, start)) ++placed;
        there = !there;
    }
    state.counters["activities"] = static_cast<double>(bench.moved.size());
    state.counters["placed"] = placed;
    SHORT acts = 0, nodes = 0, comments = 0;
    bench.view->GetSelectionCountEx(&acts, &nodes, &comments);
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_GroupMoveOnePlacement)->Unit(benchmark::kMillisecond);

// The floor: the group's objects offset by a layer of their own, nothing else.
void BM_OffsetGroupAlone(benchmark::State& state)
{
    GroupMoveBench& bench = group_move_bench();
    if (!bench.ready) return state.SkipWithError(bench.failure.c_str());
    select_group(bench);
    ComPtr<IProjLayer> group;
    CoCreateInstance(CLSID_ProjLayer, nullptr, CLSCTX_INPROC_SERVER, IID_IProjLayer, group.put_void());
    if (!group) return state.SkipWithError("no layer");
    if (auto item = group.query<IRostel>()) item->put_Document(bench.project.document());
    group->Init(0);
    ComPtr<IUnknown> nodes, acts, comments, pivot;
    group->get_Nodes(nodes.put());
    group->get_Activities(acts.put());
    group->get_Comments(comments.put());
    for (IUnknown* object : bench.impl->selection()) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_UNKNOWN;
        v.punkVal = object;
        if (ComPtr<IUnknown>(object).query<IProjAct>())
            acts.query<IProjActs>()->Add(v);
        else if (ComPtr<IUnknown>(object).query<IProjNode>())
            nodes.query<IProjNodes>()->Add(v);
    }
    group->SetPivotNode();
    group->get_StartNode(pivot.put());
    const RECT pane = bench.impl->NetworkPaneRect();
    const LONG column = bench.impl->layout().column_width;
    bool there = false;
    for (auto _ : state) {
        const LONG x = pane.left + (there ? 20 : 24) * column;
        group->OffsetNode(pivot.get(), nodes.get(), acts.get(), comments.get(), x, pane.top + 40, 0);
        there = !there;
    }
    acts.query<IProjActs>()->RemoveAll(0);
    nodes.query<IProjNodes>()->RemoveAll(0);
    group->Init(1);
    if (auto item = group.query<IRostel>()) item->put_Document(nullptr);
}
BENCHMARK(BM_OffsetGroupAlone)->Unit(benchmark::kMillisecond);

}  // namespace
