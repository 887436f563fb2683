// The printed page as the planner chose and previewed it, in the real program started as the
// README starts it on a copy of the sample: the printer's properties choose the paper and its
// orientation for the PDF printer, and the print and the preview take them; the zoomed preview
// scrolls and is dragged about, and a larger preview window shows a larger page.
#include <platform/testing/paths.h>
#include <platform/testing/process.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "doc_test_support.h"
#include "program_run.h"

namespace {

using veltax_test::differing_pixels;

// The page view's control id in the preview (its page is white on grey).
constexpr int kPreviewView = 0xE307;

// The white page's bounding box in a preview shot, below the buttons.
QRect white_page(const QImage& shot)
{
    QRect box;
    for (int y = 40; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            if (shot.pixel(x, y) == qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
    return box;
}

// A scroll bar across most of a thin strip: its face is tinted blue, the grey around the page and
// the page itself are not.
bool has_bar(const QImage& shot, const QRect& strip)
{
    int tinted = 0;
    for (int y = strip.top(); y <= strip.bottom(); ++y)
        for (int x = strip.left(); x <= strip.right(); ++x)
            if (qBlue(shot.pixel(x, y)) - qRed(shot.pixel(x, y)) >= 10) ++tinted;
    return tinted * 2 > strip.width() * strip.height();
}

}  // namespace

// The preview zoomed in: scroll bars along the page view, and a drag shows another part of the
// page. The preview window made larger: the page fitted to it is larger too.
TEST(PrintPaperInTheProgram, TheZoomedPreviewScrollsAndPansAndALargerWindowShowsALargerPage)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = veltax_test::sample_copy(home);
    const QByteArray view = "#" + QByteArray::number(kPreviewView);
    const auto run = veltax_test::run_program(home,
                                              "size 1600,1000\n"
                                              "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                              "command 57609\n"
                                              "waitfor \"印刷プレビュー\"\n"
                                              "idle\n"
                                              "shot dialog fit\n"
                                              "click left #58117 5,5\n"
                                              "idle\n"
                                              "shot dialog zoomed\n"
                                              "drag left " +
                                                  view +
                                                  " 400,400 to 200,250 steps 4\n"
                                                  "idle\n"
                                                  "shot dialog panned\n"
                                                  "click left #58118 5,5\n"
                                                  "idle\n"
                                                  "size dialog 1400,900\n"
                                                  "idle\n"
                                                  "shot dialog larger\n"
                                                  "key escape\n"
                                                  "idle\n"
                                                  "quit\n",
                                              {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QImage fit(home.filePath(QStringLiteral("fit.png")));
    const QImage zoomed(home.filePath(QStringLiteral("zoomed.png")));
    const QImage panned(home.filePath(QStringLiteral("panned.png")));
    const QImage larger(home.filePath(QStringLiteral("larger.png")));
    ASSERT_FALSE(fit.isNull());
    ASSERT_FALSE(zoomed.isNull());
    ASSERT_FALSE(panned.isNull());
    ASSERT_FALSE(larger.isNull());
    ASSERT_EQ(zoomed.size(), fit.size());
    // Along the right and bottom edges of the page view: no bars while the page fits, bars when
    // zoomed.
    const QRect right_edge(fit.width() - 20, 100, 6, fit.height() / 3);
    const QRect bottom_edge(100, fit.height() - 20, fit.width() / 3, 6);
    EXPECT_FALSE(has_bar(fit, right_edge));
    EXPECT_TRUE(has_bar(zoomed, right_edge));
    EXPECT_TRUE(has_bar(zoomed, bottom_edge));
    // The drag moved the page: the top left part of the view shows another part of it.
    const QRect view_part(20, 60, 400, 300);
    EXPECT_GT(differing_pixels(zoomed, panned, view_part), 5000);
    // The window made larger fits a larger page.
    const QRect small = white_page(fit), large = white_page(larger);
    ASSERT_GT(small.width(), 300);
    EXPECT_GT(large.width(), small.width() * 13 / 10) << small.width() << " " << large.width();
    EXPECT_GT(large.height(), small.height() * 12 / 10) << small.height() << " " << large.height();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
}

// A planner's A1 landscape schedule: the page setup gives the form A1 横, which no printer takes
// whole, so the print panel shows 分割印刷 as the form view has it (on: the sheets are tiled).
// Turned off, the printer's properties choose A1 横 for the PDF printer, and the print is one A1
// landscape sheet a page, as the preview shows it. (The properties refused the PDF printer, and
// the panel showed 分割印刷 off while the print tiled the form over A3 sheets.)
TEST(PrintPaperInTheProgram, ThePaperChosenInThePrintersPropertiesIsThePaperPrinted)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = veltax_test::sample_copy(home);
    const QString pdf = home.filePath(QStringLiteral("工程表.pdf"));
    // 1154 is the page setup's paper list (A0 縦, A0 横, A1 縦, A1 横, ...); in the panel 229 is
    // 分割印刷, 205 the printer's properties (1137 its paper list: A0, A1, ...; 1057 横) and
    // 201 prints.
    const QByteArray script = "size 1600,1000\n"
                              "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                              "command 57605\n"
                              "waitfor \"印刷ページのプロパティ\"\n"
                              "click left #1154 5,5\n"
                              "idle\n"
                              "key home\n"
                              "key down\n"
                              "key down\n"
                              "key down\n"
                              "key return\n"
                              "idle\n"
                              "answer IDNO\n"
                              "click left #1 5,5\n"
                              "idle\n"
                              "key ctrl+p\n"
                              "waitfor \"印刷設定\"\n"
                              "idle\n"
                              "shot panel_tiled\n"
                              "click left #229 5,5\n"
                              "idle\n"
                              "click left #205 5,5\n"
                              "waitfor \"PDF 出力 のプロパティ\"\n"
                              "click left #1137 5,5\n"
                              "idle\n"
                              "key home\n"
                              "key down\n"
                              "key return\n"
                              "idle\n"
                              "click left #1057 5,5\n"
                              "idle\n"
                              "shot dialog properties\n"
                              "click left #1 5,5\n"
                              "idle\n" +
                              veltax_test::print_to_pdf_lines(pdf) +
                              "idle\n"
                              "shot panel_printed\n"
                              "command 57609\n"
                              "waitfor \"印刷プレビュー\"\n"
                              "idle\n"
                              "shot dialog preview\n"
                              "key escape\n"
                              "idle\n"
                              "answer IDNO\n"
                              "quit\n";
    const auto run =
        veltax_test::run_program(home, script, {file}, {QStringLiteral("CUPS_SERVER=/nonexistent/velta-cups.sock")});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_FALSE(run.output.contains("QPageSetupDialog")) << run.output.toStdString();
    ASSERT_TRUE(QFile::exists(pdf)) << run.ui_log.toStdString();
    // One A1 landscape sheet for the form's one page.
    EXPECT_EQ(veltax_test::pdf_pages(pdf.toStdString()), 1);
    EXPECT_EQ(veltax_test::pdf_paper_mm(pdf.toStdString()), (std::pair<int, int>{841, 594}));
    // The panel showed 分割印刷 on before it was turned off, and off after the print.
    const QImage tiled(home.filePath(QStringLiteral("panel_tiled.png")));
    const QImage printed(home.filePath(QStringLiteral("panel_printed.png")));
    ASSERT_FALSE(tiled.isNull());
    ASSERT_FALSE(printed.isNull());
    const QRect multi_box(1318, 330, 14, 14);
    EXPECT_GT(differing_pixels(tiled, printed, multi_box), 10);
    // The preview shows the same page: A1 landscape.
    const QImage preview(home.filePath(QStringLiteral("preview.png")));
    ASSERT_FALSE(preview.isNull());
    const QRect page = white_page(preview);
    ASSERT_GT(page.height(), 100);
    EXPECT_NEAR(static_cast<double>(page.width()) / page.height(), 841.0 / 594.0, 0.05);
}
