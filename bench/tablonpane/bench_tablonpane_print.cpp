// Printing a form through the form view: a 5940 x 2100 form of 500 mixed objects laid over two
// A3 landscape sheets side by side, printed as page 1 by DoPrintEx on the built-in PDF printer
// (the progress dialog, the printer service's layout and target device, the printer context,
// both sheets and the finished file). Beside it the floor: the same two sheets drawn by the
// form renderer into the drawing layer's own PDF context, mapped the same way.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/ui.h>
#include <platform/ui/control_site.h>
#include <platform/ui/service.h>

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <tablonpane/tablonpane.h>

#include "bench_form.h"
#include "draw_object.h"
#include "tablon_document.h"
#include "tablon_render.h"
#include "tablon_view.h"

namespace {

using platform::ComPtr;

// The pages of a PDF file: its page objects, told from the page tree's by what follows the name.
int pdf_pages(const std::u16string& path)
{
    QFile file(QString::fromStdU16String(path));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int pages = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(file.readAll())); it.hasNext(); it.next())
        ++pages;
    return pages;
}

constexpr int kObjects = 500;
constexpr LONG kPaperWidth = 5940, kPaperHeight = 2100;

// The recording UI service is in place before the control is made and until it is gone.
struct RecordingUi {
    std::shared_ptr<platform::ui::RecordingUiService> ui = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped{ui};
};

struct Setup : RecordingUi, bench_form::HostedView {
    platform::ComPtr<ITablonDocument> form;
    QTemporaryDir dir;

    Setup() : HostedView(800, 400)
    {
        // Rectangles, ellipses, texts and lines, 50 across and 10 down.
        static const SHORT kinds[] = {4, 6, 8, 3};
        form = bench_form::MakeGridForm(
            kPaperWidth, kPaperHeight, kObjects, {50, 118, 208, {10, 10, 110, 190}}, kinds, [](IQDrawObj* draw, int i) {
                if (i % 4 != 2) return;
                draw->put_WithText(1);
                platform::Bstr text(u"工程 " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
                draw->put_Text(text.get());
            });
        view->put_MultiPaper(1);
        view->Attach(form.get());
        platform::ui::pump_messages();
    }
    std::u16string path(const char* name) const { return dir.filePath(name).toStdU16String(); }
};

void BM_PrintTwoSheetsOnPdfPrinter(benchmark::State& state)
{
    Setup s;
    const std::u16string out = s.path("printed.pdf");
    const auto print = [&] {
        s.ui->file_answers.push_back({out});
        return s.view->DoPrintEx(platform::Bstr(u"書式").get(), platform::Bstr(u"見積").get(),
                                 platform::Bstr(u"PDF 出力").get(), platform::Bstr(u"PDF").get(), 1, 1, 1) == S_OK;
    };
    // Once untimed: the print must end in a file of the two sheets, with no message on the way.
    if (!print()) return state.SkipWithError("the print failed");
    if (!s.ui->boxes.empty()) return state.SkipWithError("the print showed a message");
    if (!s.ui->file_answers.empty()) return state.SkipWithError("the print asked for no file name");
    if (pdf_pages(out) != 2) return state.SkipWithError("the printed file does not hold the two sheets");
    for (auto _ : state)
        if (!print()) return state.SkipWithError("the print failed");
    const tablonpane::SheetLayout& layout = s.impl->sheet_layout();
    if (layout.columns != 2 || layout.rows != 1)
        state.SkipWithError("the print did not lay the form over 2 x 1 sheets");
}
BENCHMARK(BM_PrintTwoSheetsOnPdfPrinter)->Unit(benchmark::kMillisecond);

void BM_TwoSheetsIntoPdfContext(benchmark::State& state)
{
    Setup s;
    const std::u16string out = s.path("direct.pdf");
    // The layout the print finds: two A3 sheets on their side.
    tablonpane::PaperView view;
    view.paper_width = kPaperWidth;
    view.paper_height = kPaperHeight;
    view.printing = true;
    view.multi_paper = true;
    view.layout = tablonpane::SheetLayout{2, 1, 2970, 4200, 2, 0, 0};
    tablonpane::FormRenderer renderer;
    const RECT bounds{0, 0, kPaperWidth, kPaperHeight};
    for (auto _ : state) {
        HDC dc = platform::CreatePdfDC(out, 4200, 2970, 600);
        const DOCINFOW info{sizeof(DOCINFOW), u"見積", nullptr, nullptr, 0};
        if (!dc || StartDocW(dc, &info) <= 0) {
            if (dc) DeleteDC(dc);
            return state.SkipWithError("the PDF context could not start its document");
        }
        for (int sheet = 2; sheet < 4; ++sheet) {
            StartPage(dc);
            tablonpane::PaintRequest request;
            request.document = s.form.get();
            request.view = view;
            request.view.sheet = sheet;
            request.can_edit = false;
            request.outside = true;
            request.bounds = &bounds;
            renderer.set_target(dc);
            tablonpane::paint_form(renderer, dc, bounds, request);
            EndPage(dc);
        }
        EndDoc(dc);
        DeleteDC(dc);
    }
    if (pdf_pages(out) != 2) state.SkipWithError("the drawn file does not hold the two sheets");
}
BENCHMARK(BM_TwoSheetsIntoPdfContext)->Unit(benchmark::kMillisecond);

}  // namespace

// The window, the progress dialog and the text drawing need the application object; no display
// is used. Only the built-in PDF printer is listed: the print system is left out of reach.
int main(int argc, char** argv)
{
    qputenv("CUPS_SERVER", "/nonexistent/velta-cups.sock");
    return bench_form::RunBenchmarks<QApplication>(argc, argv);
}
