// The property grid filled with 2,000 groups of nine properties while redrawing is off, then
// shown, beside a plain item model in a tree view filled with the same rows and texts and shown
// the same way; and expanding every group of each. The grid should stay within twice the
// plain view's time for both.
#include <platform/frame/property_grid.h>
#include <platform/ui/window.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Times two fills and two expansions of the same 20,000 rows, once through the property grid and
// once through a standard item model in a tree view. Both draw their texts and their host window
// from one shared setup, built on first use, so names are not formatted inside the timed loops.
// Each pass drains the Qt event queue while the clock runs, so posted layout and paint work
// counts, while teardown and collapsing happen with the clock paused.
constexpr int kGroups = 2000;
constexpr int kPerGroup = 9;

struct Setup {
    Setup()
    {
        // Qt reads the platform name while the application is constructed, so this has to come
        // first; the final 1 replaces a value already in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app = std::make_unique<QApplication>(argc, argv);
        host =
            platform::ui::create_window(nullptr, RECT{0, 0, 400, 700}, WS_POPUP | WS_VISIBLE,
                                        [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); });
        for (int g = 0; g < kGroups; ++g)
            group_names.push_back(u"グループ " + number(g));
        for (int i = 0; i < kPerGroup; ++i) {
            names.push_back(u"プロパティ " + number(i));
            values.push_back(u"値 " + number(i));
        }
    }
    // Widens digit by digit, which is enough because to_string yields only ASCII here.
    static std::u16string number(int n)
    {
        const std::string s = std::to_string(n);
        return std::u16string(s.begin(), s.end());
    }
    // QApplication keeps references to argc and argv, so they are members that live as long as it
    // does, not constructor locals.
    int argc = 1;
    char name[16] = "bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    HWND host = nullptr;
    std::vector<std::u16string> group_names, names, values;
};

// Made once and never taken apart: a QApplication destroyed among the static objects at exit
// goes after Qt's own globals it still needs and crashes the program's exit.
Setup& setup()
{
    static Setup* s = new Setup;
    return *s;
}

QString qs(const std::u16string& s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

std::unique_ptr<platform::frame::PropertyGrid> filled_grid()
{
    Setup& s = setup();
    auto grid = std::make_unique<platform::frame::PropertyGrid>();
    grid->Create(WS_VISIBLE, RECT{0, 0, 400, 700}, s.host, 2);
    // The message needs the window, so it can only follow Create; redrawing comes back on once the
    // last group is in.
    SendMessage(grid->hwnd(), WM_SETREDRAW, FALSE, 0);
    // Ids run on through groups and items: group 0 takes 1 and its items 2 to 10, group 1 takes
    // 11, and the last item gets 20000.
    DWORD_PTR id = 1;
    for (int g = 0; g < kGroups; ++g) {
        auto group = std::make_unique<platform::frame::PropertyGridProperty>(s.group_names[g], id++);
        for (int i = 0; i < kPerGroup; ++i)
            group->AddSubItem(std::make_unique<platform::frame::PropertyGridProperty>(
                s.names[i], platform::Variant(s.values[i]), u"", id++));
        grid->AddProperty(std::move(group), FALSE, FALSE);
    }
    SendMessage(grid->hwnd(), WM_SETREDRAW, TRUE, 0);
    return grid;
}

struct PlainView {
    std::unique_ptr<QTreeView> view;
    std::unique_ptr<QStandardItemModel> model;
};

PlainView filled_plain()
{
    Setup& s = setup();
    PlainView p{std::make_unique<QTreeView>(s.host->widget()), std::make_unique<QStandardItemModel>(0, 2)};
    p.view->setGeometry(0, 0, 400, 700);
    // Lets the view take one row's height for all rows instead of measuring each.
    p.view->setUniformRowHeights(true);
    p.view->show();
    for (int g = 0; g < kGroups; ++g) {
        auto* group = new QStandardItem(qs(s.group_names[g]));
        // appendRow hands the raw items to their parent, and the model owns the groups, so nothing
        // here is deleted by hand.
        for (int i = 0; i < kPerGroup; ++i)
            group->appendRow({new QStandardItem(qs(s.names[i])), new QStandardItem(qs(s.values[i]))});
        p.model->appendRow(group);
    }
    // Attached only when full, so the view handles no row insertions; this is the counterpart of
    // the grid's redraw switch.
    p.view->setModel(p.model.get());
    return p;
}

void BM_FillGrid(benchmark::State& state)
{
    // Builds the application and the texts before the clock starts.
    setup();
    for (auto _ : state) {
        auto grid = filled_grid();
        grid->ExpandAll(TRUE);  // groups start expanded, as the grid shows them
        QApplication::processEvents();
        if (grid->GetPropertyCount() != kGroups) return state.SkipWithError("the grid does not hold every group");
        state.PauseTiming();
        grid.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    // Ten rows a group, the group's own included.
    state.SetItemsProcessed(state.iterations() * kGroups * (kPerGroup + 1));
}
BENCHMARK(BM_FillGrid)->Unit(benchmark::kMillisecond);

void BM_FillPlainModel(benchmark::State& state)
{
    setup();
    for (auto _ : state) {
        PlainView p = filled_plain();
        p.view->expandAll();
        QApplication::processEvents();
        if (p.model->rowCount() != kGroups) return state.SkipWithError("the model does not hold every group");
        state.PauseTiming();
        // The view goes first, so it never has to react to its model disappearing.
        p.view.reset();
        p.model.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGroups * (kPerGroup + 1));
}
BENCHMARK(BM_FillPlainModel)->Unit(benchmark::kMillisecond);

void BM_ExpandAllGrid(benchmark::State& state)
{
    auto grid = filled_grid();
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        grid->ExpandAll(FALSE);
        // Drains what the collapse posted, so that work is not charged to the timed expansion.
        QApplication::processEvents();
        state.ResumeTiming();
        grid->ExpandAll(TRUE);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ExpandAllGrid)->Unit(benchmark::kMillisecond);

void BM_ExpandAllPlainView(benchmark::State& state)
{
    PlainView p = filled_plain();
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        p.view->collapseAll();
        QApplication::processEvents();
        state.ResumeTiming();
        p.view->expandAll();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ExpandAllPlainView)->Unit(benchmark::kMillisecond);

}  // namespace
