// The hover test of the network view over the generated project (project_gen.h): the view hosted
// in a window on the document, the mouse over an empty point of the network pane (every test of
// the sequence walks its whole collection) and over the first node of the current layer, at the
// start of the sheet and scrolled to its middle.
#include <platform/com.h>
#include <platform/com/object.h>
#include <platform/gdi/api.h>
#include <platform/ui.h>
#include <platform/ui/control_site.h>
#include <platform/ui/window.h>

#include <benchmark/benchmark.h>

#include <arrowpane/arrowpane.h>
#include <memory>
#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <schedra/iprojlayer.h>
#include <schedra/iqsheetdc.h>
#include <string>

#include "hosted_view.h"
#include "view_geometry.h"

namespace {

using platform::ComPtr;

struct HoverBench : arrowpane_bench::HostedView {
    HWND window = nullptr;
    bool ready = false;
    std::string failure = "the project could not be generated";
};

HoverBench& hover_bench()
{
    static HoverBench bench;
    static bool made = false;
    if (made) return bench;
    made = true;
    bench.project = schedra_bench::GenerateProject();
    if (!bench.project.document()) return bench;
    bench.window = platform::ui::create_window(nullptr, RECT{0, 0, 1200, 800}, WS_POPUP | WS_VISIBLE, {});
    const HRESULT hosted = bench.host(bench.window, RECT{0, 0, 1200, 800});
    bench.failure = "the view could not be hosted on the project: " + std::to_string(static_cast<long>(hosted));
    bench.ready = SUCCEEDED(hosted);
    return bench;
}

// Scrolls the view to a column and row of the sheet.
void hover_scroll_to(HoverBench& bench, LONG column, LONG row)
{
    auto sheet = ComPtr<IUnknown>(bench.project.document()).query<IQSheetDC>();
    sheet->put_LeftColumn(0, column);
    sheet->put_TopRow(0, row);
    bench.impl->UpdateLayout();
}

void run_hover(benchmark::State& state, bool middle, bool on_node)
{
    HoverBench& bench = hover_bench();
    if (!bench.ready) return state.SkipWithError(bench.failure.c_str());
    const arrowpane::ViewLayout& l = bench.impl->layout();
    hover_scroll_to(bench, middle ? l.columns / 2 : 0, middle ? l.rows / 2 : 0);
    POINT pt{bench.impl->layout().item_area_width + 3, bench.impl->layout().header_height + 3};
    if (on_node) {
        // The first node of the current layer that shows in the pane.
        const RECT pane = bench.impl->NetworkPaneRect();
        bool found = false;
        arrowpane::ForEachMember<IProjNodes>(bench.impl->CurrentLayer().get(), [&](IUnknown* member) {
            auto node = ComPtr<IUnknown>(member).query<IProjNode>();
            const POINT at = arrowpane::NodePoint(node.get(), false);
            if (at.x > pane.left + 20 && at.y > pane.top + 20 && at.x < pane.right && at.y < pane.bottom) {
                pt = at;
                found = true;
            }
            return !found;
        });
        if (!found) return state.SkipWithError("no node shows in the pane");
    }
    HWND hwnd = bench.impl->control_window();
    HDC dc = GetDC(hwnd);
    int code = 0;
    for (auto _ : state) {
        code = bench.impl->HoverHitTest(dc, pt);
        benchmark::DoNotOptimize(code);
    }
    ReleaseDC(hwnd, dc);
    state.counters["code"] = code;
    state.counters["activities"] = bench.project.figures().activities;
}

void BM_HoverEmptyAtStart(benchmark::State& state)
{
    run_hover(state, false, false);
}
BENCHMARK(BM_HoverEmptyAtStart)->Unit(benchmark::kMillisecond);

void BM_HoverEmptyInTheMiddle(benchmark::State& state)
{
    run_hover(state, true, false);
}
BENCHMARK(BM_HoverEmptyInTheMiddle)->Unit(benchmark::kMillisecond);

void BM_HoverNodeAtStart(benchmark::State& state)
{
    run_hover(state, false, true);
}
BENCHMARK(BM_HoverNodeAtStart)->Unit(benchmark::kMillisecond);

void BM_HoverNodeInTheMiddle(benchmark::State& state)
{
    run_hover(state, true, true);
}
BENCHMARK(BM_HoverNodeInTheMiddle)->Unit(benchmark::kMillisecond);

}  // namespace
