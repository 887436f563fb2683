// Making the generated benchmark project (a real document filled through its layers' lists) of
// 1,000 and 10,000 activities, and taking it apart again.
#include <benchmark/benchmark.h>

#include "project_gen.h"

namespace {

// Making a project and taking it apart are timed separately: both benchmarks do both in an
// iteration, with the clock paused around the half not being measured.
void BM_GenerateProject(benchmark::State& state)
{
    schedra_bench::ProjectShape shape;
    shape.activities = static_cast<int>(state.range(0));
    // Comments grow with the activities, in whole numbers: 33 for 1,000 and 333 for 10,000.
    shape.comments = shape.activities / 30;
    schedra_bench::ProjectFigures figures;
    for (auto _ : state) {
        auto project = schedra_bench::GenerateProject(shape);
        if (!project.document()) {
            state.SkipWithError("the project could not be made: are the component libraries built and registered?");
            return;
        }
        // Copied out while the project still exists, as the counters are set after the loop.
        figures = project.figures();
        state.PauseTiming();
        // Emptied here, while the clock is paused; left to the end of the scope, the teardown
        // would count as making.
        project = {};
        state.ResumeTiming();
    }
    state.counters["nodes"] = figures.nodes;
    state.counters["activities"] = figures.activities;
    state.counters["dummies"] = figures.dummies;
    state.counters["comments"] = figures.comments;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GenerateProject)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Taking a project of 10,000 activities apart.
void BM_ReleaseProject(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto project = schedra_bench::GenerateProject();
        if (!project.document()) {
            state.SkipWithError("the project could not be made");
            return;
        }
        state.ResumeTiming();
        // The only timed step: assigning an empty project lets go of the generated one.
        project = {};
    }
}
BENCHMARK(BM_ReleaseProject)->Unit(benchmark::kMillisecond);

}  // namespace
