// Repainting the network view over the generated project of 1,000, 10,000 and 100,000 activities
// (4 layers each): the control 1600 x 1000 pixels, painted into an offscreen picture, at the start
// of the sheet and scrolled to its middle. The target is below 16 ms per repaint, and the view of
// 100,000 activities within twice the same view of 10,000.
//
// All three are laid out as densely as the 100,000, so that their views hold a like number of
// objects: the 10,000 (the reference of that ratio) on a sheet a fifth as long and half as high
// (146 days, 100 item rows), the 1,000 on one a tenth as long and a tenth as high (73 days, 20
// item rows), which the view about fills. A view of a sparser project shows fewer activities and
// repaints sooner for that alone, which says nothing of how the paint scales: at the generator's
// default layout (3 layers, 730 days, 200 item rows) the 10,000's view held about 120 activities
// to the 1,000's 920, and the 1,000 repainted four times slower, though its time for each
// activity shown was half the 10,000's (the part of the view past its short sheet costs nothing
// to speak of). Where the sheet is too small for the view to be full in its middle, "the middle"
// scrolls only as far as keeps the view full. The counters nodes_shown and acts_shown tell how
// much each view holds, and us_per_act_shown, the time of a repaint for each activity it shows,
// compares views by what each has to draw.
//
// With BENCH_PICTURE_DIR set, each run's picture (its second paint) is saved there once before it is timed
// (repaint-<activities>-<middle>.png), so that two builds' pictures can be compared. BENCH_EXTRA_PAINTS=n
// paints n more times before the picture is saved: what later paints learn and keep (labels set from
// what was drawn before, walks kept) shows in the picture too, and a profiler counting only
// `extra_paints` (callgrind --toggle-collect='*extra_paints*') sees exactly n steady repaints.
#include <platform/com/com_ptr.h>
#include <platform/com/object.h>
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/gdi/qt.h>
#include <platform/ui/window.h>

#include <QImage>
#include <QString>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>
#include <string>

#include "planwork.h"
#include "proj_view.h"
#include "project_gen.h"
#include "view_geometry.h"

namespace {

using platform::ComPtr;

// The generated project of the size, made once (painting changes nothing the benchmarks measure).
schedra_bench::GeneratedProject* generated_project(int activities)
{
    static std::map<int, std::unique_ptr<schedra_bench::GeneratedProject>> projects;
    auto& made = projects[activities];
    if (!made) {
        schedra_bench::ProjectShape shape;
        shape.activities = activities;
        if (activities >= 100000) shape.layers = 4;
        if (activities <= 1000) {
            // The density of the 100,000 (four layers, a hundredth of the cells).
            shape.layers = 4;
            shape.days = 73;
            shape.rows = 20;
            shape.comments = 3;
        } else if (activities <= 10000) {
            // The reference: the density of the 100,000 too (four layers, a tenth of the cells),
            // and a sheet longer and higher than the view, so that the view is full at the start
            // and in the middle alike.
            shape.layers = 4;
            shape.days = 146;
            shape.rows = 100;
            shape.comments = 30;
        }
        made = std::make_unique<schedra_bench::GeneratedProject>(schedra_bench::GenerateProject(shape));
        auto* doc = static_cast<schedra::CPlanwork*>(made->document());
        if (!doc) return made.get();
        ComPtr<IQCalSet> cal;
        if (SUCCEEDED(CoCreateInstance(CLSID_QCalSet, nullptr, CLSCTX_INPROC_SERVER, IID_IQCalSet, cal.put_void())))
            doc->set_cal_set(cal.get());
        ComPtr<IRostelFieldSet> fields;
        if (SUCCEEDED(CoCreateInstance(CLSID_RostelFieldSet, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelFieldSet,
                                       fields.put_void()))) {
            fields->SetDefault();
            doc->set_field_set(fields.get());
        }
        if (auto attrs = ComPtr<IUnknown>(static_cast<IPlanwork*>(doc)).query<IVeltaDrawAttr>()) {
            IUnknown* lent = nullptr;
            if (FAILED(attrs->get_QLines(0, &lent)) || !lent) attrs->SetFromSystem(nullptr);
        }
    }
    return made.get();
}

constexpr LONG kWidth = 1600, kHeight = 1000;

// How full the painted view is, over every shown layer: the nodes the paint placed inside the
// network and the activities with an end among them. Views of the generated projects differ
// in density as much as in size, so the time of a repaint is read beside these.
struct ViewDensity {
    long nodes = 0, acts = 0;
};
ViewDensity view_density(IPlanwork* doc)
{
    ViewDensity out;
    ComPtr<IUnknown> layers;
    if (!doc || FAILED(doc->get_Layers(layers.put())) || !layers) return out;
    arrowpane::ForEachMember<IProjLayers>(layers.get(), [&](IUnknown* member) {
        auto layer = ComPtr<IUnknown>(member).query<IProjLayer>();
        LONG shown = 0;
        if (!layer || FAILED(layer->get_IsShow(&shown)) || !shown) return true;
        auto visible = [](IUnknown* unk) {
            auto node = ComPtr<IUnknown>(unk).query<IProjNode>();
            LONG on = 0;
            return node && SUCCEEDED(node->get_IsVisible(0, &on)) && on != 0;
        };
        ComPtr<IUnknown> nodes, acts;
        if (SUCCEEDED(layer->get_Nodes(nodes.put())) && nodes)
            arrowpane::ForEachMember<IProjNodes>(nodes.get(), [&](IUnknown* n) {
                out.nodes += visible(n) ? 1 : 0;
                return true;
            });
        if (SUCCEEDED(layer->get_Activities(acts.put())) && acts)
            arrowpane::ForEachMember<IProjActs>(acts.get(), [&](IUnknown* a) {
                auto act = ComPtr<IUnknown>(a).query<IProjAct>();
                if (!act) return true;
                ComPtr<IUnknown> start, end;
                act->get_StartNode(start.put());
                act->get_EndNode(end.put());
                out.acts += visible(start.get()) || visible(end.get()) ? 1 : 0;
                return true;
            });
        return true;
    });
    return out;
}

// The control attached to the project for one benchmark run, painting into a colour picture like
// the screen's (a fresh memory context holds a monochrome one). It goes before the process
// ends, with the run.
struct PaintedView {
    ComPtr<IProjView> view;
    arrowpane::CProjView* v = nullptr;
    platform::GdiOwner<HDC> target;
    platform::GdiOwner<HBITMAP> picture;
    HGDIOBJ before = nullptr;

    explicit PaintedView(IPlanwork* doc)
    {
        platform::create_class_instance<arrowpane::CProjView>(nullptr, IID_IProjView, view.put_void());
        if (!doc || !view || FAILED(view->Attach(doc))) return;
        v = arrowpane::CProjView::internal(view.get());
        const RECT area{0, 0, kWidth, kHeight};
        v->SetObjectRects(&area, &area);
        HDC screen = GetDC(nullptr);
        target.reset(CreateCompatibleDC(screen));
        picture.reset(CreateCompatibleBitmap(screen, kWidth, kHeight));
        ReleaseDC(nullptr, screen);
        before = SelectObject(target.get(), picture.get());
    }
    ~PaintedView()
    {
        if (target && before) SelectObject(target.get(), before);
        if (view) view->Detach();
    }
    void paint()
    {
        const RECTL bounds{0, 0, kWidth, kHeight};
        platform::ui::ATL_DRAWINFO di;
        di.hdcDraw = target.get();
        di.prcBounds = &bounds;
        v->OnDraw(di);
    }
};

// One timed repaint, kept out of line so that a profiler can count the timed repaints alone
// (callgrind --toggle-collect='*timed_repaint*'), without the paints that set the view up.
[[gnu::noinline]] void timed_repaint(PaintedView& painted)
{
    painted.paint();
}

[[gnu::noinline]] void extra_paints(PaintedView& painted, int count)
{
    for (int i = 0; i < count; ++i)
        painted.paint();
}

void BM_RepaintView(benchmark::State& state)
{
    schedra_bench::GeneratedProject* project = generated_project(static_cast<int>(state.range(0)));
    PaintedView painted(project->document());
    if (!painted.v) {
        state.SkipWithError("the view could not be attached: are the component libraries built and registered?");
        return;
    }
    IQSheetDC* sheet = painted.v->sheet();
    LONG columns = 0, rows = 0;
    sheet->get_Columns(0, &columns);
    sheet->get_Rows(0, &rows);
    const bool middle = state.range(1) != 0;
    sheet->put_LeftColumn(0, 0);
    sheet->put_TopRow(0, 0);
    painted.paint();  // the off-screen picture is made by the first paint
    // The columns and rows the view shows, from the start: the middle stops where the view
    // would reach past the sheet's end.
    const arrowpane::ViewLayout& shown = painted.v->layout();
    const LONG shown_columns =
        shown.column_width > 0 ? (kWidth - shown.item_area_width + shown.column_width - 1) / shown.column_width : 0;
    const LONG shown_rows =
        shown.row_height > 0 ? (kHeight - shown.header_height + shown.row_height - 1) / shown.row_height : 0;
    if (middle) {
        sheet->put_LeftColumn(0, std::min(columns / 2, std::max<LONG>(columns - shown_columns, 0)));
        sheet->put_TopRow(0, std::min(rows / 2, std::max<LONG>(rows - shown_rows, 0)));
        painted.paint();
    }
    painted.paint();  // the saved picture is one drawn with what the first paint kept
    if (const char* extra = std::getenv("BENCH_EXTRA_PAINTS"); extra && *extra)
        extra_paints(painted, std::max(0, std::atoi(extra)));
    if (const char* folder = std::getenv("BENCH_PICTURE_DIR"); folder && *folder)
        if (const QImage* image = platform::BitmapImage(painted.picture.get()))
            image->save(QString::fromStdString(std::string(folder) + "/repaint-" + std::to_string(state.range(0)) +
                                               "-" + std::to_string(state.range(1)) + ".png"));
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state)
        timed_repaint(painted);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const ViewDensity density = view_density(project->document());
    state.counters["activities"] = project->figures().activities;
    state.counters["nodes_shown"] = static_cast<double>(density.nodes);
    state.counters["acts_shown"] = static_cast<double>(density.acts);
    state.counters["columns_shown"] = static_cast<double>(shown_columns);
    state.counters["rows_shown"] = static_cast<double>(shown_rows);
    // The time of a repaint for each activity it shows (microseconds): views unequally full
    // compared by what each has to draw.
    if (density.acts > 0 && state.iterations() > 0)
        state.counters["us_per_act_shown"] =
            seconds * 1e6 / static_cast<double>(state.iterations()) / static_cast<double>(density.acts);
    SHORT mode = 0;
    project->document()->get_ViewMode(&mode);
    state.counters["view_mode"] = mode;
}
BENCHMARK(BM_RepaintView)
    ->ArgNames({"activities", "middle"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
