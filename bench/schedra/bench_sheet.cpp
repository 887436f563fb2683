// The sheet of a project with 16,000 item rows: one million conversions from logical pixels to
// sheet positions and back, on the screen and in print, and the whole sheet layout. Summing the
// row heights once is the floor a conversion that walked the rows would pay per point.
#include <platform/com/runtime.h>
#include <schedra/iqsheetdc.h>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "planwork.h"
#include "sheet_rows.h"

namespace {

using platform::ComPtr;

constexpr int kRows = 16000;
constexpr int kPoints = 1000000;

// A document (without its parts) whose sheet has kRows rows of 1 to 4 units, every fifth row
// hidden from print, laid out once.
struct Sheet {
    Sheet()
    {
        CoInitialize(nullptr);
        doc = schedra::CPlanwork::make();
        auto& s = doc->sheet();
        s.items = std::make_unique<schedra::SheetRowList>();
        std::mt19937 random(20261213);
        std::uniform_int_distribution<int> height(1, 4);
        for (int i = 0; i < kRows; ++i) {
            auto row = schedra::CreateItemRow();
            row->height = static_cast<SHORT>(height(random));
            row->hidden = i % 5 == 4;
            s.items->push_back(std::move(row));
        }
        doc->RecalcSheetLayout();
        // Without a print form the page has no height: give the printed rows one of their own.
        s.print_row_unit_height = 20;
        s.print.ptOrg.y = 100;
        face = ComPtr<IQSheetDC>(static_cast<IQSheetDC*>(doc.get()));
        LONG height_px = 0;
        face->get_SheetHeight(&height_px);
        std::uniform_int_distribution<LONG> y(0, height_px + 100), x(0, 20000), row(0, kRows);
        for (int i = 0; i < kPoints; ++i)
            points.push_back({x(random), y(random)}), rows.push_back(row(random));
    }
    ComPtr<schedra::CPlanwork> doc;
    ComPtr<IQSheetDC> face;
    std::vector<POINT> points;
    std::vector<LONG> rows;
};

Sheet& sheet()
{
    static Sheet s;
    return s;
}

void BM_LPtoSH(benchmark::State& state)
{
    auto& s = sheet();
    const LONG print = state.range(0);
    for (auto _ : state) {
        LONG sum = 0;
        for (const POINT& p : s.points) {
            LONG col = 0, hid = 0, row = 0, sub = 0;
            s.face->LPtoSH(p.x, p.y, &col, &hid, &row, &sub, print);
            sum += col + row + sub;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_LPtoSH)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SHtoLP(benchmark::State& state)
{
    auto& s = sheet();
    const LONG print = state.range(0);
    for (auto _ : state) {
        LONG sum = 0;
        for (int i = 0; i < kPoints; ++i) {
            LONG x = 0, y = 0;
            s.face->SHtoLP(i % 5000, 0, s.rows[i], 1, &x, &y, print);
            sum += x + y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_SHtoLP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RecalcSheetLayout(benchmark::State& state)
{
    auto& s = sheet();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.doc->RecalcSheetLayout());
}
BENCHMARK(BM_RecalcSheetLayout)->Unit(benchmark::kMicrosecond);

// The floor of one row walk: adding up every row's height once.
void BM_SumRowHeights(benchmark::State& state)
{
    auto& s = sheet();
    for (auto _ : state) {
        LONG total = 0;
        for (const auto& row : *s.doc->sheet().items)
            total += row->height;
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_SumRowHeights)->Unit(benchmark::kMicrosecond);

}  // namespace
