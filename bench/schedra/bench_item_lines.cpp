// The text page of an item row giving every row of a project of 16,000 item rows a copy of its
// row line, beside the same line written into each row's own line directly through the heading
// item's sheet face (style, width and colour set, cache updated): the floor the page's copies are
// measured against. Binding a heading item to each row in turn would look each row up, which
// makes a quadratic reference, so the reference keeps one heading item and walks its sheet.
#include <platform/com/runtime.h>
#include <platform/ui.h>
#include <platform/ui/pagehost.h>

#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>
#include <penline/ids.h>
#include <penline/iqline2.h>
#include <schedra/iprojitem.h>
#include <schedra/iqsheetdc.h>

#include "heading_sub_prop.h"
#include "project_gen.h"

namespace {

using platform::ComPtr;

constexpr int kRows = 16000;
constexpr SHORT kStyle = 2, kWidth = 3;
constexpr OLE_COLOR kColor = 0x0000FF;

struct ItemLinesProject {
    ItemLinesProject()
    {
        schedra_bench::ProjectShape shape;
        shape.rows = kRows;
        shape.activities = 300;
        shape.layers = 1;
        shape.comments = 0;
        project = schedra_bench::GenerateProject(shape);
        if (!project.document()) return;
        project.document()->QueryInterface(IID_IQSheetDC, sheet.put_void());
        if (!sheet) return;
        SHORT rows = 0;
        sheet->get_ItemCount(&rows);
        if (rows < kRows) return;
        // Row 0 carries the line that goes to every row.
        ComPtr<IQLine2> line;
        if (FAILED(CoCreateInstance(CLSID_QLine2, nullptr, CLSCTX_INPROC_SERVER, IID_IQLine2, line.put_void()))) return;
        line->SetProperty(kStyle, kWidth, kColor);
        sheet->put_ItemLine(0, line.get());
        heading = bound_heading(0);
        window = std::make_unique<QWidget>();
        window->resize(640, 420);
        host = new platform::ui::PropertyPageHost(window.get());
        host->resize(640, 420);
        page = schedra::CHeadingSubProp::make();
        IUnknown* objects[] = {heading.get()};
        if (FAILED(host->set_page(page.get(), objects, 1))) page = nullptr;
    }
    ComPtr<IProjItem> bound_heading(SHORT row) const
    {
        ComPtr<IProjItem> h;
        ComPtr<IUnknown> item;
        if (FAILED(CoCreateInstance(CLSID_ProjItem, nullptr, CLSCTX_INPROC_SERVER, IID_IProjItem, h.put_void())) ||
            FAILED(sheet->get_ItemObject(row, item.put())))
            return {};
        h->put_Document(project.document());
        h->put_ItemObject(item.get());
        return h;
    }
    bool ready() const { return heading && page; }

    schedra_bench::GeneratedProject project;
    ComPtr<IQSheetDC> sheet;
    ComPtr<IProjItem> heading;
    std::unique_ptr<QWidget> window;
    platform::ui::PropertyPageHost* host = nullptr;
    ComPtr<schedra::CHeadingSubProp> page;
};

// The rows of the sheet whose own line is the one row 0 gave them.
int rows_with_the_line(IQSheetDC* sheet)
{
    int rows = 0;
    for (SHORT r = 0; r < kRows; ++r) {
        ComPtr<IUnknown> found;
        sheet->get_ItemLine(r, found.put());
        ComPtr<IQLine2> line;
        if (found) found->QueryInterface(IID_IQLine2, line.put_void());
        SHORT style = 0, width = 0;
        OLE_COLOR color = 0;
        if (line && SUCCEEDED(line->GetProperty(&style, &width, &color)) && style == kStyle && width == kWidth &&
            color == kColor)
            ++rows;
    }
    return rows;
}

ItemLinesProject& fixture()
{
    static ItemLinesProject* p = new ItemLinesProject();  // kept for the run (see bench_main.cpp)
    return *p;
}

void BM_AllItemLines(benchmark::State& state)
{
    auto& f = fixture();
    if (!f.ready()) {
        state.SkipWithError("the project could not be made");
        return;
    }
    for (auto _ : state)
        if (!f.page->give_all_rows_this_line()) return state.SkipWithError("the page gave the rows no line");
    state.counters["rows"] = kRows;
    if (rows_with_the_line(f.sheet.get()) != kRows) state.SkipWithError("some rows did not get the line");
}
BENCHMARK(BM_AllItemLines)->Unit(benchmark::kMillisecond);

void BM_ItemLinesDirect(benchmark::State& state)
{
    auto& f = fixture();
    if (!f.ready()) {
        state.SkipWithError("the project could not be made");
        return;
    }
    // Every row has a line of its own after the page's run; each is written in place here.
    f.page->give_all_rows_this_line();
    ComPtr<IQSheetDC> sheet;
    f.heading->QueryInterface(IID_IQSheetDC, sheet.put_void());
    if (!sheet) return state.SkipWithError("the heading item has no sheet face");
    int written = 0;
    for (auto _ : state) {
        written = 0;
        for (SHORT r = 0; r < kRows; ++r) {
            ComPtr<IUnknown> found;
            sheet->get_ItemLine(r, found.put());
            ComPtr<IQLine2> line;
            if (found) found->QueryInterface(IID_IQLine2, line.put_void());
            if (!line) continue;
            line->put_IsExType(1);
            line->SetProperty(kStyle, kWidth, kColor);
            line->UpdateCache();
            sheet->put_ItemLine(r, line.get());
            ++written;
        }
    }
    state.counters["rows"] = kRows;
    if (written != kRows) state.SkipWithError("some rows had no line of their own to write");
}
BENCHMARK(BM_ItemLinesDirect)->Unit(benchmark::kMillisecond);

}  // namespace
