// One idle synchronisation of the editor's home tab with the 10,000 activities of a generated
// project of one layer selected (project_gen.h) in a hosted network view control. Beside it, the
// floor: the selection reads the synchronisation makes of the control, alone. The elements
// already show the selection's values, as they do at every idle cycle after the first. Run with
// QT_QPA_PLATFORM=offscreen.
#include <platform/com.h>
#include <platform/frame/command_bar.h>
#include <platform/ui.h>
#include <platform/ui/window.h>

#include <benchmark/benchmark.h>

#include <arrowpane/arrowpane.h>
#include <memory>
#include <schedra/iplanwork.h>
#include <string>
#include <vector>

#include "frame_home.h"
#include "hosted_view.h"
#include "velta_ids.h"
#include "velta_view_commands.h"

namespace {

using namespace platform::frame;

// What the two benchmarks below share: the hosted control with its selection, and a command bar
// that only the synchronisation uses. It is filled in by home_bench(), and failure is meaningful
// only while ready is false.
struct HomeBench {
    HWND window = nullptr;
    arrowpane_bench::HostedView view;
    // A reference of its own to the document that view.project holds, kept as the interface the
    // synchronisation's source takes.
    platform::ComPtr<IPlanwork> project;
    CommandBar bar;
    SHORT selected = 0;
    bool ready = false;
    std::string failure = "the project could not be generated";
};

// The home tab's elements that follow the selection, of the kinds and sizes the editor makes.
void add_home_elements(CommandBar& bar)
{
    CommandPanel* panel = bar.AddCategory(u"ホーム")->AddPanel(u"ホーム");
    auto* names = panel->Add(std::make_unique<ComboBoxElement>(veltax::ID_FONT_NAME_COMBO, u"", true));
    // The letter runs through A to Z and one x is added per full round, so the 200 names all
    // differ: 0 gives "Font A", 27 gives "Font Bx" and 199 gives "Font R" with seven x's.
    for (int i = 0; i < 200; ++i)
        names->AddItem(u"Font " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                       std::u16string(i / 26, u'x'));
    auto* sizes = panel->Add(std::make_unique<ComboBoxElement>(veltax::ID_FONT_SIZE_COMBO, u"", true));
    for (const char16_t* s : {u"8", u"9", u"10", u"11", u"12", u"14", u"16", u"18", u"20", u"24", u"36", u"72"})
        sizes->AddItem(s);
    for (UINT id : {veltax::ID_ACT_FONT_COLOR, veltax::ID_LINE_COLOR, veltax::ID_BAR_FILL_COLOR,
                    veltax::ID_COMMENT_FILL_COLOR, veltax::ID_COMMENT_FRAME_COLOR})
        panel->Add(std::make_unique<ColorButtonElement>(id, u""));
    for (UINT id : {veltax::ID_LINE_SHAPE_MENU, veltax::ID_LINE_STYLE_MENU, veltax::ID_NODE_SHAPE_MENU,
                    veltax::ID_NODE_ALIGN_MENU, veltax::ID_NODE_DATE_MENU})
        panel->Add(std::make_unique<MenuButtonElement>(id, u"", 2));
    // Each pair is a command and the number of entries its gallery gets, so ID_BAR_WIDTH ends up
    // with 5.
    const std::pair<UINT, int> galleries[] = {
        {veltax::ID_LINE_WIDTH, 10},          {veltax::ID_BAR_SHAPE, 16},        {veltax::ID_BAR_WIDTH, 5},
        {veltax::ID_BAR_PATTERN, 16},         {veltax::ID_COMMENT_SHAPE, 9},     {veltax::ID_COMMENT_ALIGN, 9},
        {veltax::ID_COMMENT_FRAME_WIDTH, 10}, {veltax::ID_COMMENT_FRAME_TYPE, 6}};
    for (const auto& [id, count] : galleries) {
        auto* g = panel->Add(std::make_unique<GalleryElement>(id, u"", 28, 28));
        // The round parentheses choose the vector's count-and-value constructor: count copies of
        // one label, as the entries need only be there in the right number.
        g->AddLabels(std::vector<std::u16string>(static_cast<std::size_t>(count), u"・"));
    }
}

// Makes the setup on the first call only. The flag goes up before the work starts, so a failed
// setup is kept as it is and both benchmarks skip with its text instead of trying again.
HomeBench& home_bench()
{
    static HomeBench bench;
    static bool made = false;
    if (made) return bench;
    made = true;
    // All 10,000 activities on one layer, so that selecting the layer selects every one.
    schedra_bench::ProjectShape shape;
    shape.layers = 1;
    bench.view.project = schedra_bench::GenerateProject(shape);
    if (!bench.view.project.document()) return bench;
    // The result is not tested here: a null project is caught by the ready test at the end.
    bench.view.project.document()->QueryInterface(IID_IPlanwork, bench.project.put_void());
    bench.window = platform::ui::create_window(nullptr, RECT{0, 0, 800, 800}, WS_POPUP | WS_VISIBLE, {});
    // Put in place ahead of the step, so the return below reports this stage and not the one
    // before.
    bench.failure = "the view could not be hosted";
    if (FAILED(bench.view.host(bench.window, RECT{0, 0, 800, 800}))) return bench;
    bench.view.view->DoSelectAll();
    SHORT nodes = 0, comments = 0;
    // The count comes back in a SHORT, whose largest value is 32,767, so 10,000 activities fit.
    // The node and comment counts are taken only because the call returns all three.
    bench.view.view->GetSelectionCountEx(&bench.selected, &nodes, &comments);
    add_home_elements(bench.bar);
    bench.failure = "nothing was selected";
    bench.ready = bench.project && bench.selected > 1;
    return bench;
}

// Times the synchronisation in its settled state: the selection stays as it is between passes, so
// the loop shows what an idle cycle costs when the elements are already up to date.
void BM_SyncHomeTab(benchmark::State& state)
{
    HomeBench& bench = home_bench();
    if (!bench.ready) return state.SkipWithError(bench.failure.c_str());
    // Holds bare pointers borrowed from the static bench, which outlives this function.
    const veltax::HomeSyncSource source{bench.view.view.get(), bench.project.get()};
    // One untimed pass first brings the elements to the selection's values. Without it the first
    // timed iteration would carry that work as well.
    veltax::SyncHomeElements(bench.bar, source);
    int changed = 0;
    for (auto _ : state)
        changed += veltax::SyncHomeElements(bench.bar, source);
    state.counters["selected"] = bench.selected;
    // The sum of what the calls returned over all timed iterations, not a mean, so it can grow
    // with the iteration count. The untimed pass is left out of it.
    state.counters["changed"] = changed;
}
BENCHMARK(BM_SyncHomeTab)->Unit(benchmark::kMillisecond);

// The reads of the control the synchronisation makes, without the command bar.
void BM_HomeSelectedReads(benchmark::State& state)
{
    // Shares the bench with BM_SyncHomeTab, so the two times can be compared for the same control
    // and selection.
    HomeBench& bench = home_bench();
    if (!bench.ready) return state.SkipWithError(bench.failure.c_str());
    IProjView* v = bench.view.view.get();
    for (auto _ : state) {
        SHORT a = 0, n = 0, c = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0;
        LONG l1 = 0, l2 = 0;
        OLE_COLOR c1 = 0, c2 = 0;
        platform::Bstr face, format;
        v->get_IsExistSelection(&l1);
        v->GetSelectedFontAttr(face.put(), &s1, &l1);
        v->GetSelectedFontColor(&c1, &l1);
        v->GetSelectionCountEx(&a, &n, &c);
        v->GetSelectedNetAttr(&s1, &s2, &s3, &c1, &l1);
        // The count is read four times in a pass, as the synchronisation asks for it again between
        // groups of values. Merging these calls would make the floor too low.
        v->GetSelectionCountEx(&a, &n, &c);
        v->GetSelectedBarStyle(&s1, &s2, &s3, &l1);
        v->GetSelectedBarAttr(&s1, &s2, &c1, &l1, &c2, &l2);
        v->GetSelectionCountEx(&a, &n, &c);
        v->GetSelectedNodeStyle(&s1, &s2, &s3, &s4, &s5, &s6, format.put());
        v->GetSelectionCountEx(&a, &n, &c);
        v->GetSelectedCmtStyle(&s1, &s2, &s3, &s4, &l1, &c1);
        v->GetSelectedCmtFrame(&s1, &s2, &l1, &c1);
        // Marks the last value of l1 as used; the other results are simply overwritten or dropped.
        benchmark::DoNotOptimize(l1);
    }
    state.counters["selected"] = bench.selected;
}
BENCHMARK(BM_HomeSelectedReads)->Unit(benchmark::kMillisecond);

}  // namespace
