// The main of the benchmark programs that use the generated project (project_gen.h). It runs the
// benchmarks like Google Benchmark's own main and then ends the process through
// EndBenchRuntime: the projects and views the benchmarks keep for the whole run, the Qt
// application and Qt's own globals are not taken apart one by one at exit, where their order
// follows the order they happened to be made in and the application went after globals it needs.
#include <benchmark/benchmark.h>

#include "project_gen.h"

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    schedra_bench::EndBenchRuntime(0);
}
