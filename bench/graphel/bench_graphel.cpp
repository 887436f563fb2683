// The resource graph's rebuild (the snapshot of every shown layer and activity and the
// accumulation per slot of the resource "作業員") over the generated project of 10,000
// activities, each carrying its resources in a JSON extension and an XML document, beside its
// floor: reading the same activities' figures once and parsing their resources once.
#include <common/json_face.h>
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/gdi/qt.h>
#include <platform/text/number.h>

#include <QImage>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <presetta/ids.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>

#include "graph_draw.h"
#include "project_gen.h"
#include "q_graph.h"
#include "resources.h"

namespace {

using platform::ComPtr;

// The project as the program's graph sees it: a project made without a print form is lent the
// calendar rows its form would give it.
class LendingDocument final : public IUnknown {
public:
    LendingDocument(IUnknown* real, IUnknown* calendar) : inner(real), cal_set(calendar) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        const HRESULT hr = inner->QueryInterface(riid, ppv);
        if (FAILED(hr) && riid == IID_IQCalSet && cal_set) return cal_set->QueryInterface(riid, ppv);
        return hr;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    ComPtr<IUnknown> inner;
    ComPtr<IUnknown> cal_set;
};

struct Fixture {
    schedra_bench::GeneratedProject project;
    std::unique_ptr<LendingDocument> shown;
    ComPtr<IQGraph> graph;
    graphel::CQGraph* impl = nullptr;
};

Fixture* fixture()
{
    static Fixture* made = [] {
        auto* f = new Fixture;
        if (!schedra_bench::PrepareBenchRuntime()) return f;
        schedra_bench::ProjectShape shape;
        shape.resources = true;
        f->project = schedra_bench::GenerateProject(shape);
        if (!f->project.document()) return f;
        ComPtr<IUnknown> cal;
        CoCreateInstance(CLSID_QCalSet, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, cal.put_void());
        f->shown = std::make_unique<LendingDocument>(f->project.document(), cal.get());
        if (FAILED(graphel::CQGraph::create_instance(nullptr, IID_IQGraph, f->graph.put_void())) || !f->graph) return f;
        f->impl = static_cast<graphel::CQGraph*>(
            static_cast<platform::DispatchImpl<graphel::CQGraph, IQGraph>*>(f->graph.get()));
        f->graph->put_IsReferenceProj(0);
        f->graph->put_ResName(platform::Bstr(u"作業員").get());
        if (FAILED(f->graph->Attach(f->shown.get()))) f->graph.reset();
        return f;
    }();
    return made;
}

void BM_GraphRebuild(benchmark::State& state)
{
    Fixture* f = fixture();
    if (!f->graph) {
        state.SkipWithError("the graph could not be attached to the generated project");
        return;
    }
    for (auto _ : state) {
        f->graph->UpdateResourceList();
        benchmark::DoNotOptimize(f->impl->max_units());
    }
    std::size_t acts = 0;
    for (const auto& layer : f->impl->layers())
        acts += layer->Acts.size();
    state.counters["activities"] = static_cast<double>(acts);
    state.counters["max_units"] = f->impl->max_units();
    if (acts == 0 || f->impl->max_units() == 0)
        state.SkipWithError("the rebuild gathered no activity with the resource");
}
BENCHMARK(BM_GraphRebuild)->Unit(benchmark::kMillisecond);

// The floor: every activity's figures read once through its interface, its JSON form parsed
// for the extension, and both resource forms parsed once.
void BM_PlainRead(benchmark::State& state)
{
    Fixture* f = fixture();
    if (!f->project.document()) {
        state.SkipWithError("the generated project could not be made");
        return;
    }
    for (auto _ : state) {
        double sum = 0;
        for (const auto& layer : f->project.layers()) {
            ComPtr<IUnknown> list;
            layer->get_Activities(list.put());
            ComPtr<IProjActs> acts;
            list->QueryInterface(IID_IProjActs, acts.put_void());
            SHORT count = 0;
            acts->get_Count(&count);
            for (SHORT i = 0; i < count; ++i) {
                ComPtr<IDispatch> item;
                acts->Item(i, item.put());
                ComPtr<IProjAct> act;
                item->QueryInterface(IID_IProjAct, act.put_void());
                LONG id = 0, work = 0, free = 0, term = 0, start = 0, end = 0, across = 0;
                double cost = 0;
                act->get_ActID(&id);
                act->get_Work(&work);
                act->get_TermWithoutHoliday(&free);
                act->get_Term(&term);
                act->get_Cost(&cost);
                act->get_StartID(&start);
                act->get_EndID(&end);
                act->get_IsAccrossHoliday(&across);
                ComPtr<IUnknown> quote;
                act->get_Sysquote(quote.put());
                ComPtr<IDispatch> object;
                act->get_ObjectEx(object.put());
                ComPtr<IQJson> json;
                act->QueryInterface(IID_IQJson, json.put_void());
                platform::Bstr text;
                json->GetJson(text.put());
                const std::string ext = graphel::ExtensionOfActivityJson(text.view());
                const auto add = [&](const graphel::ResourceEntry& e) { sum += e.volume; };
                graphel::ForEachJsonResource(ext, add);
                graphel::ForEachXmlResource(quote.get(), add);
                sum += work + free + term + start + end + across + cost;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// Painting the stacked layer's chart over 2,000 columns into a memory bitmap, through the
// graph's chart drawing (histogram and cumulative line), beside the same bars and polyline drawn
// with direct GDI calls.
constexpr int kPaintColumns = 2000;
constexpr int kColumnWidth = 2;

struct PaintTarget {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    PaintTarget()
    {
        // A colour bitmap like the screen's: one compatible with a bare memory DC would be monochrome.
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(kPaintColumns * kColumnWidth + 40, 240, 1, 32, nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~PaintTarget()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

graphel::ChartFrame paint_frame()
{
    graphel::ChartFrame frame;
    frame.top = 20;
    frame.bottom = 220;
    frame.half = 100;
    frame.x0 = 20;
    frame.width = kColumnWidth;
    frame.xe = frame.x0 + kPaintColumns * kColumnWidth;
    return frame;
}

const graphel::CMappedLayer* stacked_layer(Fixture* f)
{
    return f->graph && !f->impl->layers().empty() ? f->impl->layers().back().get() : nullptr;
}

// What both paintings draw: the stacked layer's units over all 2,000 columns. The project's term
// is shorter than that, so its units are repeated until every column has its own.
struct PaintSeries {
    std::vector<LONG> units;
    LONG total = 0;
    LONG maximum = 0;
};

const PaintSeries* paint_series(Fixture* f)
{
    static const PaintSeries series = [f] {
        PaintSeries s;
        const auto* layer = stacked_layer(f);
        if (!layer || layer->Units.empty()) return s;
        s.units.resize(kPaintColumns);
        for (std::size_t i = 0; i < s.units.size(); ++i) {
            s.units[i] = layer->Units[i % layer->Units.size()];
            s.total += s.units[i];
            s.maximum = std::max(s.maximum, s.units[i]);
        }
        return s;
    }();
    return series.total > 0 && series.maximum > 0 ? &series : nullptr;
}

void BM_GraphPaint(benchmark::State& state)
{
    Fixture* f = fixture();
    const PaintSeries* series = paint_series(f);
    if (!series) {
        state.SkipWithError("the graph gathered no layer with units");
        return;
    }
    const auto kind = static_cast<graphel::ChartKind>(state.range(0));
    PaintTarget target;
    const graphel::ChartFrame frame = paint_frame();
    // A line at every column, so that the cumulative line bends where the direct one does.
    const graphel::ChartColumns columns{0, kPaintColumns - 1, true, [](long) { return true; }};
    graphel::ChartStyle style;
    style.color = 0x808080;
    for (auto _ : state)
        graphel::DrawQuantityChart(target.dc, frame, kind, series->units, 0, series->total, series->maximum, columns,
                                   style);
    state.counters["columns"] = static_cast<double>(series->units.size());
}
BENCHMARK(BM_GraphPaint)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The floor: the same bars filled, or the same polyline drawn, with direct GDI calls.
void BM_DirectPaint(benchmark::State& state)
{
    Fixture* f = fixture();
    const PaintSeries* series = paint_series(f);
    if (!series) {
        state.SkipWithError("the graph gathered no layer with units");
        return;
    }
    const bool bars = state.range(0) == 1;
    PaintTarget target;
    const graphel::ChartFrame frame = paint_frame();
    const int count = kPaintColumns;
    auto draw = [&] {
        HBRUSH brush = CreateSolidBrush(0x808080);
        HGDIOBJ old = SelectObject(target.dc, GetStockObject(BLACK_PEN));
        long c = 0;
        MoveToEx(target.dc, frame.x0, frame.bottom, nullptr);
        for (int i = 0; i < count; ++i) {
            const int x = frame.x0 + i * kColumnWidth;
            const LONG v = series->units[static_cast<std::size_t>(i)];
            if (bars) {
                RECT rc{x, frame.bottom - MulDiv(v, frame.half, series->maximum), x + kColumnWidth, frame.bottom};
                FillRect(target.dc, &rc, brush);
            } else if (i > 0) {
                LineTo(target.dc, x,
                       frame.bottom - MulDiv(static_cast<int>(c), frame.bottom - frame.top, series->total));
            }
            c += v;
        }
        SelectObject(target.dc, old);
        DeleteObject(brush);
    };
    // Once, before the timing: the direct drawing must give the chart's picture.
    {
        PaintTarget chart;
        const graphel::ChartColumns columns{0, kPaintColumns - 1, true, [](long) { return true; }};
        graphel::ChartStyle style;
        style.color = 0x808080;
        graphel::DrawQuantityChart(chart.dc, frame, static_cast<graphel::ChartKind>(state.range(0)), series->units, 0,
                                   series->total, series->maximum, columns, style);
        draw();
        const QImage* mine = platform::BitmapImage(target.bitmap);
        const QImage* theirs = platform::BitmapImage(chart.bitmap);
        if (!mine || !theirs || *mine != *theirs) {
            state.SkipWithError("the direct drawing does not give the chart's picture");
            return;
        }
    }
    for (auto _ : state)
        draw();
}
BENCHMARK(BM_DirectPaint)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
