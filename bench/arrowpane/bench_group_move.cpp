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
#include <schedra/iqsheetdc.h>
#include <string>
#include <tuple>
#include <vector>

#include "group_move.h"
#include "hosted_view.h"

namespace {

using platform::ComPtr;

struct GroupMoveBench : arrowpane_bench::HostedView {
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
    bench.window = platform::ui::create_window(nullptr, RECT{0, 0, 1600, 1000}, WS_POPUP | WS_VISIBLE, {});
    bench.failure = "the view could not be hosted";
    if (FAILED(bench.host(bench.window, RECT{0, 0, 1600, 1000}))) return bench;
    auto layer = bench.impl->CurrentLayer();
    ComPtr<IUnknown> acts_unk;
    if (layer) layer->get_Activities(acts_unk.put());
    auto acts = acts_unk.query<IProjActs>();
    bench.failure = "the current layer has too few activities";
    if (!acts) return bench;
    SHORT count = 0;
    acts->get_Count(&count);
    for (SHORT i = 0; i < count && bench.moved.size() < 1000; ++i) {
        ComPtr<IDispatch> item;
        acts->Item(i, item.put());
        if (auto act = item.query<IProjAct>()) bench.moved.push_back(act);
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

// The group's pivot: the node that comes first by column, row and sub-line, as the move's own
// layer picks it.
ComPtr<IProjNode> group_pivot(const GroupMoveBench& bench)
{
    ComPtr<IProjNode> best;
    LONG best_column = 0, best_sub = 0;
    SHORT best_row = 0;
    for (const auto& act : bench.moved) {
        for (int end = 0; end < 2; ++end) {
            ComPtr<IUnknown> unk;
            if (end == 0)
                act->get_StartNode(unk.put());
            else
                act->get_EndNode(unk.put());
            auto node = unk.query<IProjNode>();
            if (!node) continue;
            LONG column = 0, sub = 0;
            SHORT row = 0;
            node->get_HorzID(&column);
            node->get_HeadingPosition(&row);
            node->get_VertID(&sub);
            if (!best || std::tie(column, row, sub) < std::tie(best_column, best_row, best_sub)) {
                best = node;
                best_column = column, best_row = row, best_sub = sub;
            }
        }
    }
    return best;
}

// The pivot is pressed four columns to the right of where it stands, then four to the left, so
// that the project stays as it was over the runs.
void BM_GroupMoveOnePlacement(benchmark::State& state)
{
    GroupMoveBench& bench = group_move_bench();
    if (!bench.ready) return state.SkipWithError(bench.failure.c_str());
    HWND hwnd = bench.impl->control_window();
    IQSheetDC* sheet = bench.impl->sheet();
    bool there = false;
    int placed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        select_group(bench);
        auto pivot = group_pivot(bench);
        LONG column = 0, sub = 0;
        SHORT row = 0;
        pivot->get_HorzID(&column);
        pivot->get_HeadingPosition(&row);
        pivot->get_VertID(&sub);
        POINT start{}, to{};
        sheet->SHtoLP(column, 0, row, sub, &start.x, &start.y, 0);
        sheet->SHtoLP(column + (there ? -4 : 4), 0, row, sub, &to.x, &to.y, 0);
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
