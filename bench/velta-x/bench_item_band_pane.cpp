// The property pane's item band category rebuilt for a generated project of 2,000 item rows with
// every row group open (its rows read from the project's sheet, their fonts and lines included).
// Beside it, the floor: the same pane's grid emptied and filled with the same groups, names and
// texts as plain values (the line rows with the same option lists), every group open, in the
// same run. Run with QT_QPA_PLATFORM=offscreen.
#include <platform/com.h>
#include <platform/frame/app.h>
#include <platform/frame/frame_window.h>
#include <platform/ui.h>
#include <platform/ui/window.h>

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "project_gen.h"
#include "property_pane.h"
#include "property_pane_values.h"

namespace {

using platform::ComPtr;
using platform::frame::PropertyGridProperty;

constexpr int kRows = 2000;

// One row group as the category shows it, in plain texts.
struct RowTexts {
    std::u16string group, text, height, font, style, width, color;
};

struct ItemBench {
    schedra_bench::GeneratedProject project;
    platform::frame::FrameWindow* frame = nullptr;
    veltax::CPropertiesWnd* pane = nullptr;
    std::vector<RowTexts> rows;
    int shown_rows = 0;
    bool ready = false;
    std::string failure = "the project could not be generated";
};

// The texts the grid shows for every row, taken from the category's own build.
void read_rows(ItemBench& bench)
{
    veltax::CPropertiesWnd& pane = *bench.pane;
    PropertyGridProperty* rows = pane.m_wndPropList.FindItemByData(229, TRUE);
    for (int i = 0; rows && i < rows->GetSubItemsCount(); ++i) {
        PropertyGridProperty* g = rows->GetSubItem(i);
        RowTexts t;
        t.group = g->GetName();
        t.text = g->GetSubItem(0)->FormatProperty();
        t.height = g->GetSubItem(1)->FormatProperty();
        t.font = g->GetSubItem(2)->FormatProperty();
        if (g->GetSubItemsCount() > 3) {
            PropertyGridProperty* line = g->GetSubItem(3);
            t.style = line->GetSubItem(0)->FormatProperty();
            t.width = line->GetSubItem(1)->FormatProperty();
            t.color = line->GetSubItem(2)->FormatProperty();
        }
        bench.rows.push_back(std::move(t));
    }
}

ItemBench& item_bench()
{
    static ItemBench bench;
    static bool made = false;
    if (made) return bench;
    made = true;
    schedra_bench::ProjectShape shape;
    shape.activities = 200;
    shape.layers = 1;
    shape.rows = kRows;
    shape.comments = 0;
    bench.project = schedra_bench::GenerateProject(shape);
    if (!bench.project.document()) return bench;
    bench.failure = "the pane could not be made";
    static auto& app = *new platform::frame::Application(u"Velta-X");
    bench.frame = new platform::frame::FrameWindow();
    if (!bench.frame->LoadFrame()) return bench;
    app.m_pMainWnd = bench.frame;
    bench.pane = new veltax::CPropertiesWnd();
    bench.pane->ResetExpandState();
    if (!bench.pane->Create(bench.frame, u"プロパティ", 32762, platform::frame::DOCK_RIGHT, {300, 800}, true))
        return bench;
    ComPtr<IUnknown> unknown;
    bench.project.document()->QueryInterface(IID_IUnknown, unknown.put_void());
    bench.pane->Attach(nullptr, unknown.get());
    // Every row group and row line group open: the rebuild keeps what the grid shows.
    bench.pane->m_expand.rows.fill(1);
    bench.pane->m_expand.row_lines.fill(1);
    bench.pane->m_nCategory = 4;
    bench.pane->m_bPresetExpand = 1;
    bench.pane->RebuildPropertyList();
    bench.pane->m_bPresetExpand = 0;
    read_rows(bench);
    bench.shown_rows = static_cast<int>(bench.rows.size());
    bench.failure = "the category shows too few rows";
    bench.ready = bench.shown_rows >= kRows;
    return bench;
}

void BM_FillItemBandCategory(benchmark::State& state)
{
    ItemBench& bench = item_bench();
    if (!bench.ready) return state.SkipWithError(bench.failure.c_str());
    for (auto _ : state) {
        bench.pane->RebuildPropertyList();
        QApplication::processEvents();
    }
    state.counters["rows"] = bench.shown_rows;
}
BENCHMARK(BM_FillItemBandCategory)->Unit(benchmark::kMillisecond);

// The same grid emptied and filled with the same groups and texts as plain values.
void BM_FillGridSameRows(benchmark::State& state)
{
    ItemBench& bench = item_bench();
    if (!bench.ready) return state.SkipWithError(bench.failure.c_str());
    platform::frame::PropertyGrid& grid = bench.pane->m_wndPropList;
    const auto value = [](const char16_t* name, const std::u16string& text, int id) {
        return std::make_unique<PropertyGridProperty>(name, platform::Variant(text), u"", static_cast<DWORD_PTR>(id));
    };
    // A list value with its options, as the category's line rows offer them.
    const auto listed = [&value](const char16_t* name, const std::u16string& text, int id,
                                 std::span<const char16_t* const> options) {
        auto p = value(name, text, id);
        for (const char16_t* o : options)
            p->AddOption(o, TRUE);
        return p;
    };
    for (auto _ : state) {
        grid.SetRedraw(FALSE);
        grid.RemoveAll();
        auto rows = std::make_unique<PropertyGridProperty>(u"項目行", 229);
        for (int i = 0; i < bench.shown_rows; ++i) {
            const RowTexts& t = bench.rows[static_cast<std::size_t>(i)];
            auto group = std::make_unique<PropertyGridProperty>(t.group, static_cast<DWORD_PTR>(320 + i));
            group->AddSubItem(value(u"項目行の文字列", t.text, 230));
            group->AddSubItem(value(u"項目行の高さ", t.height, 231));
            group->AddSubItem(value(u"フォント", t.font, 232));
            auto line = std::make_unique<PropertyGridProperty>(u"段線のスタイル", static_cast<DWORD_PTR>(18320 + i));
            line->AddSubItem(listed(u"段線の線種", t.style, 233, veltax::pane_values::kLineStyles));
            line->AddSubItem(listed(u"段線の太さ", t.width, 234, veltax::pane_values::kLineWidths));
            line->AddSubItem(value(u"段線の色", t.color, 235));
            line->Expand(TRUE);
            group->AddSubItem(std::move(line));
            group->Expand(TRUE);
            rows->AddSubItem(std::move(group));
        }
        rows->Expand(TRUE);
        grid.AddProperty(std::move(rows), TRUE, TRUE);
        grid.SetRedraw(TRUE);
        QApplication::processEvents();
    }
    state.counters["rows"] = bench.shown_rows;
}
BENCHMARK(BM_FillGridSameRows)->Unit(benchmark::kMillisecond);

}  // namespace
