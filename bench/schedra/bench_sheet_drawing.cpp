// Drawing the generated project of 10,000 activities over 3 layers (project_gen.h) into an
// enhanced metafile, as a print form's schedule object asks for it: the sheet laid out again,
// then the drawing of one page, of every page of the print in turn, or of the whole sheet at
// once. The project gets a print form whose schedule area is an A3 landscape page at 96 dpi, a
// calendar band of two rows and an item field of two columns.
//
// The whole-sheet drawing is the reference for printing every page: the form's schedule area
// grown to hold the full sheet (every time column and every row at the page's scale) so that
// the print has one page, drawn the way a page is.
//
// With BENCH_PAGES_DIR set, the all-pages run writes each page's metafile there once
// (page-NNN.emf) before it is timed, so that two builds' pages can be compared byte for byte.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <string>
#include <vector>

#include "planwork.h"
#include "project_gen.h"

namespace {

using platform::ComPtr;

constexpr RECT kPageArea{40, 40, 1547, 1083};  // A3 landscape at 96 dpi

struct DrawingProject {
    schedra_bench::GeneratedProject project;
    ComPtr<ITablonDocument> form;  // made once the runtime is up
    schedra::CPlanwork* doc = nullptr;
    RECT whole_area{};  // the schedule area that holds the whole sheet on one page
};

// The schedule area that holds the whole sheet at the page's scale: the item field, every time
// column at the page's column width, the calendar band and every print row. Grown further in
// the rare case the layout still divides it (whole days or hours kept together on a page).
RECT whole_sheet_area(schedra::CPlanwork* doc, ComPtr<ITablonDocument>& form)
{
    schedra_bench::SetFormArea(form.get(), kPageArea);
    doc->RecalcSheetLayout();
    const schedra::SheetState& s = doc->sheet();
    LONG first = 0;  // page 1 starts at the print's first column
    doc->get_LeftColumn(1, &first);
    const LONG columns = s.print.pt1.x - first;
    const LONG rows = s.page_row_starts.empty() ? 0 : static_cast<LONG>(s.page_row_starts.back());
    RECT area = kPageArea;
    area.right = area.left + s.raw_item_field_width + columns * s.print_column_unit_width + 1;
    area.bottom = s.print.ptOrg.y + rows * s.print_row_height + 1;
    for (int grow = 0; grow < 8; ++grow) {
        schedra_bench::SetFormArea(form.get(), area);
        doc->RecalcSheetLayout();
        if (doc->sheet().pages_across <= 1 && doc->sheet().pages_down <= 1) break;
        if (doc->sheet().pages_across > 1) area.right += (area.right - area.left) / 8;
        if (doc->sheet().pages_down > 1) area.bottom += (area.bottom - area.top) / 8;
    }
    schedra_bench::SetFormArea(form.get(), kPageArea);
    doc->RecalcSheetLayout();
    return area;
}

// Made once: drawing changes nothing the benchmarks measure.
DrawingProject* drawing_project(benchmark::State& state)
{
    static std::unique_ptr<DrawingProject> made;
    if (!made) {
        made = std::make_unique<DrawingProject>();
        made->project = schedra_bench::GenerateProject();
        IPlanwork* doc = made->project.document();
        if (doc) made->form = schedra_bench::MakeFormWithArea(kPageArea);
        if (doc && made->form) {
            made->doc = static_cast<schedra::CPlanwork*>(doc);
            schedra_bench::SetFormArea(made->form.get(), kPageArea);
            made->doc->set_form(made->form.get(), nullptr);
            ComPtr<IQCalSet> cal;
            if (SUCCEEDED(
                    CoCreateInstance(CLSID_QCalSet, nullptr, CLSCTX_INPROC_SERVER, IID_IQCalSet, cal.put_void()))) {
                cal->RemoveAll();
                cal->Add(2, platform::Bstr(u"%d").get(), 0);
                cal->Add(7, platform::Bstr(u"%d").get(), 0);
                made->doc->set_cal_set(cal.get());
            }
            ComPtr<IRostelFieldSet> fields;
            if (SUCCEEDED(CoCreateInstance(CLSID_RostelFieldSet, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelFieldSet,
                                           fields.put_void()))) {
                fields->RemoveAll();
                for (SHORT width : {12, 6}) {
                    ComPtr<IRostelField> field;
                    if (FAILED(CoCreateInstance(CLSID_RostelField, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelField,
                                                field.put_void())))
                        break;
                    field->put_Width(width);
                    fields->Add(field.detach());
                }
                made->doc->set_field_set(fields.get());
            }
            if (FAILED(made->doc->EnsureDrawHelper()))
                made->doc = nullptr;
            else
                made->whole_area = whole_sheet_area(made->doc, made->form);
        }
    }
    if (!made->doc) {
        state.SkipWithError("the project could not be made: are the component libraries built and registered?");
        return nullptr;
    }
    return made.get();
}

// One page as the print form asks for it: the layout for the page, then the drawing into a new
// metafile of the form area's size. Answers the metafile's size (0 when none was made).
// The page's metafile goes to `out` when one is given.
std::size_t draw_page(schedra::CPlanwork* doc, SHORT page, std::FILE* out = nullptr)
{
    doc->put_CurrentPage(page);
    doc->RecalcSheetLayout();
    doc->draw_state().dpi = doc->FormDpi();
    const RECT area = doc->GetFormAreaRect();
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    doc->DrawWholeSheet(dc, area, page);
    HENHMETAFILE made = CloseEnhMetaFile(dc);
    if (out && made) {
        std::vector<BYTE> bytes(GetEnhMetaFileBits(made, 0, nullptr));
        GetEnhMetaFileBits(made, static_cast<UINT>(bytes.size()), bytes.data());
        std::fwrite(bytes.data(), 1, bytes.size(), out);
    }
    const std::size_t size = made ? GetEnhMetaFileBits(made, 0, nullptr) : 0;
    DeleteEnhMetaFile(made);
    return size;
}

// Every page's metafile written into the folder, for comparing builds.
void write_pages(schedra::CPlanwork* doc, const char* folder)
{
    SHORT pages = 1;
    doc->RecalcSheetLayout();
    doc->get_MaxPage(&pages);
    for (SHORT page = 1; page <= pages; ++page) {
        char name[32];
        std::snprintf(name, sizeof name, "/page-%03d.emf", static_cast<int>(page));
        std::FILE* out = std::fopen((std::string(folder) + name).c_str(), "wb");
        draw_page(doc, page, out);
        if (out) std::fclose(out);
    }
}

void BM_DrawWholeSheetOnePage(benchmark::State& state)
{
    auto* p = drawing_project(state);
    if (!p) return;
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = draw_page(p->doc, 1);
    state.counters["activities"] = p->project.figures().activities;
    state.counters["emf_bytes"] = static_cast<double>(bytes);
    if (bytes == 0) state.SkipWithError("the page made no metafile");
}
BENCHMARK(BM_DrawWholeSheetOnePage)->Unit(benchmark::kMillisecond);

// The whole sheet drawn once, on the one page of a schedule area that holds it all.
void BM_DrawWholeSheetOnce(benchmark::State& state)
{
    auto* p = drawing_project(state);
    if (!p) return;
    schedra_bench::SetFormArea(p->form.get(), p->whole_area);
    p->doc->RecalcSheetLayout();
    SHORT pages = 0;
    p->doc->get_MaxPage(&pages);
    if (pages != 1) {
        schedra_bench::SetFormArea(p->form.get(), kPageArea);
        state.SkipWithError("the grown schedule area still divides the sheet into pages");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = draw_page(p->doc, 1);
    schedra_bench::SetFormArea(p->form.get(), kPageArea);
    p->doc->RecalcSheetLayout();
    state.counters["width"] = p->whole_area.right - p->whole_area.left;
    state.counters["height"] = p->whole_area.bottom - p->whole_area.top;
    state.counters["emf_bytes"] = static_cast<double>(bytes);
    // The whole sheet holds every page's activities: its drawing must give more than one page's.
    if (bytes <= draw_page(p->doc, 1)) state.SkipWithError("the whole-sheet drawing gave no more than one page");
}
BENCHMARK(BM_DrawWholeSheetOnce)->Unit(benchmark::kMillisecond);

void BM_DrawWholeSheetAllPages(benchmark::State& state)
{
    auto* p = drawing_project(state);
    if (!p) return;
    if (const char* folder = std::getenv("BENCH_PAGES_DIR"); folder && *folder) write_pages(p->doc, folder);
    SHORT pages = 1;
    std::size_t bytes = 0;
    bool empty_page = false;
    for (auto _ : state) {
        p->doc->RecalcSheetLayout();
        p->doc->get_MaxPage(&pages);
        bytes = 0;
        for (SHORT page = 1; page <= pages; ++page) {
            const std::size_t made = draw_page(p->doc, page);
            empty_page = empty_page || made == 0;
            bytes += made;
        }
    }
    state.counters["pages"] = pages;
    state.counters["activities"] = p->project.figures().activities;
    state.counters["emf_bytes"] = static_cast<double>(bytes);
    if (pages < 2) state.SkipWithError("the print has a single page");
    if (empty_page) state.SkipWithError("a page made no metafile");
}
BENCHMARK(BM_DrawWholeSheetAllPages)->Unit(benchmark::kMillisecond);

}  // namespace
