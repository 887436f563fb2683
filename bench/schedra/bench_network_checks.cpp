// The network checks and schedule computations on the generated project of 10,000 activities
// over 3 layers (project_gen.h): the loop check from a layer's start node (beside clearing the
// marks of the whole document, which it does first and cannot beat), the merge check of a node
// dragging a chain of fixed successors (and of the node alone), the progress line's reschedule,
// and the term optimisation with and without recomputing the dates.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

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

void checks_count(benchmark::State& state, const schedra_bench::GeneratedProject& project)
{
    state.counters["activities"] = project.figures().activities;
    state.counters["nodes"] = project.figures().nodes;
}

void BM_LoopCheck(benchmark::State& state)
{
    auto* project = checks_project("loop", state);
    if (!project) return;
    IPlanwork* doc = project->document();
    IProjNode* start = project->start_node(0);
    for (auto _ : state)
        if (doc->LoopCheck(start) != S_FALSE) return state.SkipWithError("a loop where there is none");
    checks_count(state, *project);
}
BENCHMARK(BM_LoopCheck)->Unit(benchmark::kMillisecond);

void BM_InitMark(benchmark::State& state)
{
    auto* project = checks_project("loop", state);
    if (!project) return;
    for (auto _ : state)
        project->document()->InitMark();
    checks_count(state, *project);
}
BENCHMARK(BM_InitMark)->Unit(benchmark::kMillisecond);

// Arg 1: the node drags its chain of fixed successors; 0: the node alone. Nothing lands on
// another node, so nothing merges and every run checks the same network.
void BM_CheckNode(benchmark::State& state)
{
    auto* project = checks_project("merge", state);
    if (!project) return;
    IPlanwork* doc = project->document();
    IProjNode* dragged = project->drag_node(0);
    const LONG drag = static_cast<LONG>(state.range(0));
    for (auto _ : state)
        if (doc->CheckNode(dragged, drag) != S_OK) return state.SkipWithError("CheckNode failed");
    checks_count(state, *project);
}
BENCHMARK(BM_CheckNode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The progress line of the first layer (a third of the activities) rebuilt from its date.
void BM_Reschedule(benchmark::State& state)
{
    auto* project = checks_project("progress", state);
    if (!project) return;
    IProjLayer* layer = project->layers().front().get();
    const DATE date = project->progress_date();
    for (auto _ : state)
        if (layer->Reschedule(date, 1) != S_OK) return state.SkipWithError("Reschedule failed");
    checks_count(state, *project);
}
BENCHMARK(BM_Reschedule)->Unit(benchmark::kMillisecond);

// Arg 1: the dates recomputed from the start node, then the critical term; 0: the critical term
// alone. The first run settles the network; later runs recompute the same dates.
void BM_OptimizeTerm(benchmark::State& state)
{
    auto* project = checks_project("optimize", state);
    if (!project) return;
    IProjLayer* layer = project->layers().front().get();
    const LONG calc = static_cast<LONG>(state.range(0));
    for (auto _ : state) {
        platform::Bstr message;
        if (layer->OptimizeTerm(calc, message.put()) != S_OK) return state.SkipWithError("OptimizeTerm refused");
    }
    checks_count(state, *project);
}
BENCHMARK(BM_OptimizeTerm)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
