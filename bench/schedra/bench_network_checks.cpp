// The network checks and schedule computations on the generated project of 10,000 activities
// over 3 layers (project_gen.h): the loop check from a layer's start node (beside clearing the
// marks of the whole document, which it does first and cannot beat), the merge check of a node
// dragging a chain of fixed successors (and of the node alone), the progress line's reschedule,
// and the term optimisation with and without recomputing the dates.
//
// Then the term optimisation with its critical path over every layer on three shapes of network
// (braided: the generated project; one chain of 5,000 activities; 10,000 activities over 20
// layers), each beside the floor it is held to: a plain forward and backward pass (earliest and
// latest dates) over the same graph, held in arrays; and both again on each shape twice as
// large. The same computation cold, from every node in the first column, with and without an
// edit of the links before it.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>

#include <QString>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "project_gen.h"

namespace {

// One project for each benchmark, made on first use: the optimisation moves nodes, which must not
// change what another benchmark measures.
schedra_bench::GeneratedProject* checks_project(const std::string& purpose, benchmark::State& state)
{
    static std::map<std::string, std::unique_ptr<schedra_bench::GeneratedProject>> projects;
    auto& slot = projects[purpose];
    if (!slot) slot = std::make_unique<schedra_bench::GeneratedProject>(schedra_bench::GenerateProject());
    if (!slot->document()) {
        state.SkipWithError("the project could not be made: are the component libraries built and registered?");
        return nullptr;
    }
    return slot.get();
}

// Ends the benchmark with the first message the run showed: the computations report some
// failures (a critical path that could not be found) only there, and still answer S_OK.
void no_message_since(benchmark::State& state, std::size_t shown)
{
    if (schedra_bench::MessagesShown() == shown) return;
    const std::u16string text = schedra_bench::MessageText(shown);
    state.SkipWithError(("the run showed a message: " + QString::fromStdU16String(text).toStdString()).c_str());
}

void checks_count(benchmark::State& state, const schedra_bench::GeneratedProject& project)
{
    state.counters["activities"] = project.figures().activities;
    state.counters["nodes"] = project.figures().nodes;
}

void BM_LoopCheck(benchmark::State& state)
{
    auto* project = checks_project("loop", state);
    if (!project) return;
    const std::size_t shown = schedra_bench::MessagesShown();
    IPlanwork* doc = project->document();
    IProjNode* start = project->start_node(0);
    for (auto _ : state)
        if (doc->LoopCheck(start) != S_FALSE) return state.SkipWithError("a loop where there is none");
    checks_count(state, *project);
    no_message_since(state, shown);
}
BENCHMARK(BM_LoopCheck)->Unit(benchmark::kMillisecond);

void BM_InitMark(benchmark::State& state)
{
    auto* project = checks_project("loop", state);
    if (!project) return;
    const std::size_t shown = schedra_bench::MessagesShown();
    for (auto _ : state)
        project->document()->InitMark();
    checks_count(state, *project);
    no_message_since(state, shown);
}
BENCHMARK(BM_InitMark)->Unit(benchmark::kMillisecond);

// Arg 1: the node drags its chain of fixed successors; 0: the node alone. Nothing lands on
// another node, so nothing merges and every run checks the same network.
void BM_CheckNode(benchmark::State& state)
{
    auto* project = checks_project("merge", state);
    if (!project) return;
    const std::size_t shown = schedra_bench::MessagesShown();
    IPlanwork* doc = project->document();
    IProjNode* dragged = project->drag_node(0);
    const LONG drag = static_cast<LONG>(state.range(0));
    for (auto _ : state)
        if (doc->CheckNode(dragged, drag) != S_OK) return state.SkipWithError("CheckNode failed");
    checks_count(state, *project);
    no_message_since(state, shown);
}
BENCHMARK(BM_CheckNode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The progress line of the first layer (a third of the activities) rebuilt from its date.
void BM_Reschedule(benchmark::State& state)
{
    auto* project = checks_project("progress", state);
    if (!project) return;
    const std::size_t shown = schedra_bench::MessagesShown();
    IProjLayer* layer = project->layers().front().get();
    const DATE date = project->progress_date();
    for (auto _ : state)
        if (layer->Reschedule(date, 1) != S_OK) return state.SkipWithError("Reschedule failed");
    checks_count(state, *project);
    no_message_since(state, shown);
}
BENCHMARK(BM_Reschedule)->Unit(benchmark::kMillisecond);

// Arg 1: the dates recomputed from the start node, then the critical term; 0: the critical term
// alone. The first run settles the network; later runs recompute the same dates.
void BM_OptimizeTerm(benchmark::State& state)
{
    auto* project = checks_project("optimize", state);
    if (!project) return;
    const std::size_t shown = schedra_bench::MessagesShown();
    IProjLayer* layer = project->layers().front().get();
    const LONG calc = static_cast<LONG>(state.range(0));
    for (auto _ : state) {
        platform::Bstr message;
        if (layer->OptimizeTerm(calc, message.put()) != S_OK) return state.SkipWithError("OptimizeTerm refused");
    }
    checks_count(state, *project);
    no_message_since(state, shown);
}
BENCHMARK(BM_OptimizeTerm)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A change notice with the critical path shown on the generated project's first layer. Arg 0:
// an activity renamed before each notice, which changes nothing the dates and critical path
// depend on, so the notice does not compute them again; 1: an activity's work changed, so it
// does.
void BM_CriticalNotice(benchmark::State& state)
{
    auto* project = checks_project(state.range(0) ? "notice work" : "notice name", state);
    if (!project) return;
    const std::size_t shown = schedra_bench::MessagesShown();
    IPlanwork* doc = project->document();
    IProjLayer* layer = project->layers().front().get();
    doc->put_CurrentLayer(layer);
    doc->put_IsCritical(1);
    doc->NotifyChanged();
    platform::ComPtr<IUnknown> list;
    layer->get_Activities(list.put());
    platform::ComPtr<IProjActs> acts;
    if (list) list->QueryInterface(IID_IProjActs, acts.put_void());
    platform::ComPtr<IDispatch> item;
    platform::ComPtr<IProjAct> act;
    if (acts && acts->Item(0, item.put()) == S_OK && item) item->QueryInterface(IID_IProjAct, act.put_void());
    if (!act) return state.SkipWithError("no activity");
    const platform::Bstr names[] = {platform::Bstr(std::u16string_view(u"基礎")),
                                    platform::Bstr(std::u16string_view(u"躯体"))};
    LONG work = 0;
    act->get_Work(&work);
    int turn = 0;
    for (auto _ : state) {
        ++turn;
        if (state.range(0))
            act->put_Work(work + (turn & 1));
        else
            act->put_Name(names[turn & 1].get());
        doc->NotifyChanged();
    }
    checks_count(state, *project);
    no_message_since(state, shown);
}
BENCHMARK(BM_CriticalNotice)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- the shapes, and the plain passes beside them ----

// `times`: the shape at that many times its activities (and columns for the chain), to show the
// computation grows in step with the network.
schedra_bench::ProjectShape network_shape(int kind, int times = 1)
{
    schedra_bench::ProjectShape shape;
    shape.activities = 10000 * times;
    if (kind == 1) {  // one chain of half the activities, a column each
        shape.layers = 1;
        shape.days = 5200 * times;
        shape.network = schedra_bench::NetworkKind::Chain;
    } else if (kind == 2) {  // many layers
        shape.layers = 20 * times;
    }
    return shape;
}

const char* const kShapeNames[] = {"braided", "chain", "layers"};

schedra_bench::GeneratedProject* shaped_project(int kind, benchmark::State& state, int times = 1)
{
    static std::map<std::pair<int, int>, std::unique_ptr<schedra_bench::GeneratedProject>> projects;
    auto& slot = projects[{kind, times}];
    if (!slot)
        slot = std::make_unique<schedra_bench::GeneratedProject>(
            schedra_bench::GenerateProject(network_shape(kind, times)));
    if (!slot->document()) {
        state.SkipWithError("the project could not be made: are the component libraries built and registered?");
        return nullptr;
    }
    state.SetLabel(kShapeNames[kind]);
    return slot.get();
}

// Every layer's dates from its start node and its critical path, with the critical-path switch
// on (the marks of the critical activities are set too).
void optimize_shape(benchmark::State& state, int times)
{
    auto* project = shaped_project(static_cast<int>(state.range(0)), state, times);
    if (!project) return;
    const std::size_t shown = schedra_bench::MessagesShown();
    project->document()->put_IsCritical(1);
    for (auto _ : state)
        for (const auto& layer : project->layers()) {
            platform::Bstr message;
            if (layer->OptimizeTerm(1, message.put()) != S_OK) return state.SkipWithError("OptimizeTerm refused");
        }
    checks_count(state, *project);
    no_message_since(state, shown);
}
void BM_OptimizeShape(benchmark::State& state)
{
    optimize_shape(state, 1);
}
BENCHMARK(BM_OptimizeShape)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
// The same shapes twice as large (a layer holds at most 32,767 nodes, which the chain at four
// times would pass): the time grows about twice.
void BM_OptimizeShapeLarge(benchmark::State& state)
{
    optimize_shape(state, 2);
}
BENCHMARK(BM_OptimizeShapeLarge)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The shape's nodes, every layer's, for setting their columns before a cold computation.
std::vector<platform::ComPtr<IProjNode>> shape_nodes(const schedra_bench::GeneratedProject& project)
{
    std::vector<platform::ComPtr<IProjNode>> out;
    for (const auto& layer : project.layers()) {
        platform::ComPtr<IUnknown> list;
        layer->get_Nodes(list.put());
        platform::ComPtr<IProjNodes> nodes;
        if (list) list->QueryInterface(IID_IProjNodes, nodes.put_void());
        if (!nodes) continue;
        SHORT count = 0;
        nodes->get_Count(&count);
        for (SHORT i = 0; i < count; ++i) {
            platform::ComPtr<IDispatch> item;
            platform::ComPtr<IProjNode> node;
            if (FAILED(nodes->Item(i, item.put())) || !item) continue;
            item->QueryInterface(IID_IProjNode, node.put_void());
            if (node) out.push_back(std::move(node));
        }
    }
    return out;
}

// The same computation cold: each run starts from every node in the first column (a network
// drawn but never scheduled), so the optimisation moves every node, every date changes and every
// activity's days are counted afresh. Putting the columns back is left out of the time.
// `Before::kLinkEdit`: before each run an edit of the links as drawing makes them, the end of the
// first layer's first activity taken off and put back (the network the same again), so the
// computation takes the edit in. `Before::kListsAttached`: every layer's list of nodes given its
// layer again, after which nothing of the last computation is kept: the first computation after
// the project is opened.
enum class Before { kNothing, kLinkEdit, kListsAttached };
void optimize_cold(benchmark::State& state, Before before)
{
    const bool relinked = before == Before::kLinkEdit;
    auto* project = shaped_project(static_cast<int>(state.range(0)), state);
    if (!project) return;
    const std::size_t shown = schedra_bench::MessagesShown();
    const std::vector<platform::ComPtr<IProjNode>> nodes = shape_nodes(*project);
    if (nodes.empty()) return state.SkipWithError("no nodes");
    platform::ComPtr<IProjAct> edited;
    platform::ComPtr<IUnknown> edited_end;
    if (relinked) {
        platform::ComPtr<IUnknown> list;
        project->layers().front()->get_Activities(list.put());
        platform::ComPtr<IProjActs> acts;
        if (list) list->QueryInterface(IID_IProjActs, acts.put_void());
        platform::ComPtr<IDispatch> item;
        if (acts && acts->Item(0, item.put()) == S_OK && item) item->QueryInterface(IID_IProjAct, edited.put_void());
        if (!edited || FAILED(edited->get_EndNode(edited_end.put())) || !edited_end)
            return state.SkipWithError("no activity with an end to edit");
    }
    project->document()->put_IsCritical(1);
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& node : nodes)
            if (FAILED(node->put_HorzID(0))) return state.SkipWithError("a node refused the first column");
        if (relinked && (FAILED(edited->put_EndNode(nullptr)) || FAILED(edited->put_EndNode(edited_end.get()))))
            return state.SkipWithError("the activity's end could not be edited");
        if (before == Before::kListsAttached)
            for (const auto& layer : project->layers()) {
                platform::ComPtr<IUnknown> list;
                layer->get_Nodes(list.put());
                platform::ComPtr<IProjNodes> nodes_list;
                if (list) list->QueryInterface(IID_IProjNodes, nodes_list.put_void());
                if (!nodes_list || FAILED(nodes_list->put_Layer(layer.get())))
                    return state.SkipWithError("a list of nodes refused its layer");
            }
        state.ResumeTiming();
        for (const auto& layer : project->layers()) {
            platform::Bstr message;
            if (layer->OptimizeTerm(1, message.put()) != S_OK) return state.SkipWithError("OptimizeTerm refused");
        }
    }
    checks_count(state, *project);
    no_message_since(state, shown);
}
void BM_OptimizeShapeCold(benchmark::State& state)
{
    optimize_cold(state, Before::kNothing);
}
BENCHMARK(BM_OptimizeShapeCold)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
void BM_OptimizeShapeColdRelinked(benchmark::State& state)
{
    optimize_cold(state, Before::kLinkEdit);
}
BENCHMARK(BM_OptimizeShapeColdRelinked)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
void BM_OptimizeShapeColdOpened(benchmark::State& state)
{
    optimize_cold(state, Before::kListsAttached);
}
BENCHMARK(BM_OptimizeShapeColdOpened)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The same graphs as arrays: each activity's start and end node and its days.
struct PlainGraph {
    std::vector<int> from, to, days;
    int nodes = 0;
};

PlainGraph plain_graph(const schedra_bench::GeneratedProject& project)
{
    PlainGraph g;
    for (const auto& layer : project.layers()) {
        platform::ComPtr<IUnknown> list;
        layer->get_Activities(list.put());
        platform::ComPtr<IProjActs> acts;
        if (list) list->QueryInterface(IID_IProjActs, acts.put_void());
        if (!acts) continue;
        std::unordered_map<IUnknown*, int> index;
        auto node_index = [&](IUnknown* unk) {
            platform::ComPtr<IUnknown> id;
            unk->QueryInterface(IID_IUnknown, id.put_void());
            const auto [it, added] = index.emplace(id.get(), g.nodes);
            if (added) ++g.nodes;
            return it->second;
        };
        SHORT count = 0;
        acts->get_Count(&count);
        for (SHORT i = 0; i < count; ++i) {
            platform::ComPtr<IDispatch> item;
            platform::ComPtr<IProjAct> act;
            if (FAILED(acts->Item(i, item.put())) || !item) continue;
            item->QueryInterface(IID_IProjAct, act.put_void());
            platform::ComPtr<IUnknown> s, e;
            if (!act || FAILED(act->get_StartNode(s.put())) || FAILED(act->get_EndNode(e.put())) || !s || !e) continue;
            LONG work = 0;
            act->get_Work(&work);
            g.from.push_back(node_index(s.get()));
            g.to.push_back(node_index(e.get()));
            g.days.push_back(static_cast<int>(work));
        }
    }
    return g;
}

// Earliest dates forward in topological order, latest dates backward: what any schedule
// computation over the graph must at least do.
void plain_passes(benchmark::State& state, int times)
{
    auto* project = shaped_project(static_cast<int>(state.range(0)), state, times);
    if (!project) return;
    const PlainGraph g = plain_graph(*project);
    const std::size_t n = static_cast<std::size_t>(g.nodes);
    std::vector<int> first_out(n + 1, 0), out_acts(g.from.size());
    for (int f : g.from)
        ++first_out[static_cast<std::size_t>(f) + 1];
    for (std::size_t i = 0; i < n; ++i)
        first_out[i + 1] += first_out[i];
    {
        std::vector<int> at(first_out.begin(), first_out.end() - 1);
        for (std::size_t a = 0; a < g.from.size(); ++a)
            out_acts[static_cast<std::size_t>(at[static_cast<std::size_t>(g.from[a])]++)] = static_cast<int>(a);
    }
    std::vector<int> in_count(n), order, earliest(n), latest(n);
    order.reserve(n);
    for (auto _ : state) {
        std::fill(in_count.begin(), in_count.end(), 0);
        for (int t : g.to)
            ++in_count[static_cast<std::size_t>(t)];
        order.clear();
        for (std::size_t i = 0; i < n; ++i)
            if (in_count[i] == 0) order.push_back(static_cast<int>(i));
        std::fill(earliest.begin(), earliest.end(), 0);
        for (std::size_t k = 0; k < order.size(); ++k) {
            const auto v = static_cast<std::size_t>(order[k]);
            for (int i = first_out[v]; i < first_out[v + 1]; ++i) {
                const auto a = static_cast<std::size_t>(out_acts[static_cast<std::size_t>(i)]);
                const auto w = static_cast<std::size_t>(g.to[a]);
                earliest[w] = std::max(earliest[w], earliest[v] + g.days[a]);
                if (--in_count[w] == 0) order.push_back(static_cast<int>(w));
            }
        }
        const int end = n ? *std::max_element(earliest.begin(), earliest.end()) : 0;
        std::fill(latest.begin(), latest.end(), end);
        for (std::size_t k = order.size(); k-- > 0;) {
            const auto v = static_cast<std::size_t>(order[k]);
            for (int i = first_out[v]; i < first_out[v + 1]; ++i) {
                const auto a = static_cast<std::size_t>(out_acts[static_cast<std::size_t>(i)]);
                latest[v] = std::min(latest[v], latest[static_cast<std::size_t>(g.to[a])] - g.days[a]);
            }
        }
        benchmark::DoNotOptimize(latest.data());
        benchmark::ClobberMemory();
    }
    state.counters["activities"] = static_cast<double>(g.from.size());
    state.counters["nodes"] = static_cast<double>(n);
}
void BM_PlainPasses(benchmark::State& state)
{
    plain_passes(state, 1);
}
BENCHMARK(BM_PlainPasses)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
void BM_PlainPassesLarge(benchmark::State& state)
{
    plain_passes(state, 2);
}
BENCHMARK(BM_PlainPassesLarge)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
