// Row and merge operations on generated projects (project_gen.h): a 1,000-activity project's
// network pasted with OffsetMergeProject into the first layer of the 10,000-activity project, and
// InsertItemRec above row 0 of a sheet of 15,999 rows (the most rows that still take an insert:
// at 16,000 the insert is refused) whose network stands on every row.
//
// Each has two forms: as a user's edit (the operation commits its own undo step, a snapshot of the
// whole project) and inside a caller's larger step (the guard held, no snapshot). What an
// iteration adds is taken away again with the timing paused, inside a dropped step, so that every
// iteration works on the same project.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <revertix/revertix.h>
#include <schedra/iprojcomments.h>
#include <schedra/iqsheetdc.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "project_gen.h"

namespace {

using platform::ComPtr;

template <typename I> ComPtr<I> face_of(IUnknown* unk)
{
    ComPtr<I> out;
    if (unk) unk->QueryInterface(uuidof<I>(), out.put_void());
    return out;
}

ComPtr<IQCmdProc> undo_engine(IPlanwork* doc)
{
    return face_of<IQCmdProc>(doc);
}

// The members of a node, activity or comment list, in order.
std::vector<ComPtr<IUnknown>> list_members(IUnknown* list)
{
    std::vector<ComPtr<IUnknown>> out;
    SHORT n = 0;
    ComPtr<IDispatch> item;
    if (auto nodes = face_of<IProjNodes>(list)) {
        nodes->get_Count(&n);
        for (SHORT i = 0; i < n; ++i)
            if (nodes->Item(i, item.put()) == S_OK) out.push_back(face_of<IUnknown>(item.get()));
    } else if (auto acts = face_of<IProjActs>(list)) {
        acts->get_Count(&n);
        for (SHORT i = 0; i < n; ++i)
            if (acts->Item(i, item.put()) == S_OK) out.push_back(face_of<IUnknown>(item.get()));
    } else if (auto comments = face_of<IProjComments>(list)) {
        comments->get_Count(&n);
        for (SHORT i = 0; i < n; ++i)
            if (comments->Item(i, item.put()) == S_OK) out.push_back(face_of<IUnknown>(item.get()));
    }
    return out;
}

struct LayerLists {
    ComPtr<IUnknown> nodes, acts, comments;
    explicit LayerLists(IProjLayer* layer)
    {
        layer->get_Nodes(nodes.put());
        layer->get_Activities(acts.put());
        layer->get_Comments(comments.put());
    }
    SHORT count(IUnknown* list) const { return static_cast<SHORT>(list_members(list).size()); }
};

// The 10,000-activity project and the 1,000-activity piece pasted into it, made once.
struct MergeProjects {
    schedra_bench::GeneratedProject target = schedra_bench::GenerateProject();
    schedra_bench::GeneratedProject piece = [] {
        schedra_bench::ProjectShape shape;
        shape.activities = 1000;
        shape.layers = 1;
        shape.comments = 30;
        shape.days = 120;
        shape.seed = 7;
        return schedra_bench::GenerateProject(shape);
    }();
};

MergeProjects* merge_projects(benchmark::State& state)
{
    static std::unique_ptr<MergeProjects> projects;
    if (!projects) projects = std::make_unique<MergeProjects>();
    if (!projects->target.document() || !projects->piece.document()) {
        state.SkipWithError("the projects could not be made: are the component libraries built and registered?");
        return nullptr;
    }
    return projects.get();
}

// Takes the objects after the first `keep` of each list out of the layer, inside a dropped step.
void remove_added(IPlanwork* doc, IProjLayer* layer, SHORT keep_nodes, SHORT keep_acts, SHORT keep_comments)
{
    auto engine = undo_engine(doc);
    if (engine) engine->SetSemapho(1);
    LayerLists lists(layer);
    const auto acts = list_members(lists.acts.get());
    for (std::size_t i = keep_acts; i < acts.size(); ++i)
        layer->DeleteAct(acts[i].get(), FALSE);
    const auto nodes = list_members(lists.nodes.get());
    for (std::size_t i = keep_nodes; i < nodes.size(); ++i)
        layer->DeleteNode(nodes[i].get(), FALSE);
    const auto comments = list_members(lists.comments.get());
    for (std::size_t i = keep_comments; i < comments.size(); ++i)
        layer->DeleteComment(comments[i].get(), FALSE);
    if (engine) engine->Revoke(), engine->Commit();
}

// Arg 1: inside a caller's undo step; 0: the operation's own step with its snapshot.
void BM_OffsetMergeProject(benchmark::State& state)
{
    auto* projects = merge_projects(state);
    if (!projects) return;
    IPlanwork* doc = projects->target.document();
    IProjLayer* layer = projects->target.layers().front().get();
    IProjLayer* piece = projects->piece.layers().front().get();
    const LayerLists source(piece);
    const LayerLists before(layer);
    const SHORT nodes = before.count(before.nodes.get()), acts = before.count(before.acts.get()),
                comments = before.count(before.comments.get());
    LONG x = 0, y = 0;
    face_of<IQSheetDC>(doc)->SHtoLP(300, 0, 20, 1, &x, &y, 0);
    const bool inside_step = state.range(0) != 0;
    auto engine = undo_engine(doc);
    for (auto _ : state) {
        if (inside_step && engine) engine->SetSemapho(1);
        const HRESULT hr = layer->OffsetMergeProject(source.nodes.get(), source.acts.get(), source.comments.get(),
                                                     projects->piece.start_node(0), 0, x, y, 0);
        if (inside_step && engine) engine->SetSemapho(0), engine->Revoke(), engine->Commit();
        state.PauseTiming();
        const LayerLists after(layer);
        const SHORT added = static_cast<SHORT>(after.count(after.acts.get()) - acts);
        remove_added(doc, layer, nodes, acts, comments);
        state.ResumeTiming();
        if (hr != S_OK || added != source.count(source.acts.get()))
            return state.SkipWithError("the piece was not pasted whole");
    }
    state.counters["pasted activities"] = source.count(source.acts.get());
    state.counters["project activities"] = projects->target.figures().activities;
}
BENCHMARK(BM_OffsetMergeProject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arg 1: inside a caller's undo step; 0: the insert's own step with its snapshot.
void BM_InsertItemRecAtRowZero(benchmark::State& state)
{
    static std::unique_ptr<schedra_bench::GeneratedProject> project;
    if (!project) {
        schedra_bench::ProjectShape shape;
        shape.rows = 15999;
        project = std::make_unique<schedra_bench::GeneratedProject>(schedra_bench::GenerateProject(shape));
    }
    IPlanwork* doc = project->document();
    if (!doc) return state.SkipWithError("the project could not be made");
    auto sheet = face_of<IQSheetDC>(doc);
    auto engine = undo_engine(doc);
    const bool inside_step = state.range(0) != 0;
    for (auto _ : state) {
        ComPtr<IUnknown> first, made;
        sheet->get_ItemObject(0, first.put());
        if (inside_step && engine) engine->SetSemapho(1);
        const HRESULT hr = doc->InsertItemRec(first.get(), made.put());
        if (inside_step && engine) engine->SetSemapho(0), engine->Revoke(), engine->Commit();
        state.PauseTiming();
        if (engine) engine->SetSemapho(1);
        if (made) doc->DeleteItemRec(made.get());
        if (engine) engine->Revoke(), engine->Commit();
        state.ResumeTiming();
        if (hr != S_OK) return state.SkipWithError("the row was not inserted");
    }
    SHORT rows = 0;
    sheet->get_ItemCount(&rows);
    state.counters["rows"] = rows;
    state.counters["activities"] = project->figures().activities;
}
BENCHMARK(BM_InsertItemRecAtRowZero)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
