// Drawing many elements with the same attribute must not make a GDI object per element: the
// line hands out its cached pen. Compared with making the pen anew each time.
#include <benchmark/benchmark.h>

#include "q_line2.h"
#include "q_rect2.h"

namespace {

void CachedPen(benchmark::State& state)
{
    auto line = penline::CQLine2::make();
    line->SetProperty(1, 5, RGB(255, 0, 0));
    LONG_PTR pen = 0;
    for (auto _ : state) {
        line->CreatePen(&pen);
        benchmark::DoNotOptimize(pen);
    }
}
BENCHMARK(CachedPen);

void PenMadeEachTime(benchmark::State& state)
{
    auto line = penline::CQLine2::make();
    line->SetProperty(1, 5, RGB(255, 0, 0));
    LONG_PTR pen = 0;
    for (auto _ : state) {
        line->UpdateCache();
        line->CreatePen(&pen);
        benchmark::DoNotOptimize(pen);
    }
}
BENCHMARK(PenMadeEachTime);

void CachedBoxPenAndBrush(benchmark::State& state)
{
    auto box = penline::CQRect2::make();
    box->SetProperty(0, 3, 0, RGB(0, 128, 0), RGB(255, 255, 255), 3, 2, 0, 0, 0, 0);
    LONG_PTR pen = 0, brush = 0;
    for (auto _ : state) {
        box->CreatePen(&pen);
        box->CreateBrush(&brush);
        benchmark::DoNotOptimize(pen);
        benchmark::DoNotOptimize(brush);
    }
}
BENCHMARK(CachedBoxPenAndBrush);

}  // namespace
