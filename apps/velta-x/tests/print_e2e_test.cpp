// Printing in the real program, started as the README starts it on a copy of the sample: the
// print preview shows the first page of the sample's print form and turns to the second; the
// print pane's project print panel prints pages 1 to 2 to the PDF printer, and the file holds
// two pages of the form's paper, the first as the form draws it; the JSON export's view is a PDF
// of all the sample's pages. None of them leaves the project modified: the program quits without
// asking to save.
#include <common/testing/json_same.h>
#include <platform/testing/paths.h>
#include <platform/testing/process.h>
#include <platform/testing/temp_folder.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "doc_test_support.h"
#include "program_run.h"

using common::testing::same_json;

namespace {

using veltax_test::differing_pixels;
using veltax_test::sample_copy;
using veltax_test::expect_golden;

// A new folder of the test's own whose path is short and of one width whatever the run: a printed
// field shows a path too long for its box with folders from its middle left out, and random
// letters differ in width where random digits do not.
// The footer's file-name field for the sample copied into a ShortFolder: the folder is left out.
const QString kShortFooter = QStringLiteral("ファイル名：/tmp/…/駅前ビル.veltax");

struct ShortFolder {
    const platform::testing::TempFolder folder = platform::testing::TempFolder::with_digits("/tmp", "vx");
    const QString path = QString::fromStdString(folder.path());
};

// A word pdftotext finds on a page, with its box in points from the paper's top left corner.
struct PdfWord {
    QString text;
    QRectF box;
};

std::vector<PdfWord> pdf_words(const QString& pdf, int page)
{
    const auto run = platform::testing::run_process({"pdftotext", "-bbox", "-f", std::to_string(page), "-l",
                                                     std::to_string(page), pdf.toStdString(), "-"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::vector<PdfWord> words;
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (auto it = word.globalMatch(QString::fromStdString(run.output)); it.hasNext();) {
        const auto m = it.next();
        words.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

}  // namespace

// A project in an ordinary folder of the user's: its path is wider than the footer's file-name
// box. The printed footer keeps to its box: folders from the middle of the path give way to "…",
// the path's start and the file's name stay (it was cut off at the box's edge, the name lost).
TEST(PrintInTheProgram, AFileNameTooLongForItsBoxLosesFoldersFromTheMiddle)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = home.filePath(QStringLiteral("工事記録/2026年度/駅前ビル新築工事"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = sample_copy(folder);
    const QString pdf = home.filePath(QStringLiteral("工程表.pdf"));
    const auto run = veltax_test::run_program(home,
                                              "size 1600,1000\n"
                                              "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                              "file \"" +
                                                  pdf.toUtf8() +
                                                  "\"\n"
                                                  "command 57608\n"
                                                  "waitfile \"" + pdf.toUtf8() + "\" 30000\n"
                                                  "quit\n",
                                              {file}, {QStringLiteral("CUPS_SERVER=/nonexistent/velta-cups.sock")});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    ASSERT_TRUE(QFile::exists(pdf)) << run.ui_log.toStdString();
    // The default form's file-name field: 197 mm to 287 mm from the paper's left edge.
    const double box_right = 287.0 * 72.0 / 25.4;
    int footers = 0;
    for (const PdfWord& word : pdf_words(pdf, 1)) {
        if (!word.text.startsWith(QStringLiteral("ファイル名："))) continue;
        ++footers;
        EXPECT_LE(word.box.right(), box_right) << word.text.toStdString();
        EXPECT_TRUE(word.text.startsWith(QStringLiteral("ファイル名：") + home.path().section(QLatin1Char('/'), 0, 1) + QLatin1Char('/')))
            << word.text.toStdString();
        EXPECT_TRUE(word.text.contains(QStringLiteral("…"))) << word.text.toStdString();
        EXPECT_TRUE(word.text.endsWith(QStringLiteral("/駅前ビル.veltax"))) << word.text.toStdString();
    }
    EXPECT_EQ(footers, 1);
}

// The print job lets window messages through between sheets: a quit that arrives then closes the
// window while the job still draws (the view and its print service used to go away under the job,
// and the program crashed). The program ends normally, and leaves no half-written file: the job
// is either whole or cancelled.
TEST(PrintInTheProgram, AQuitWhileThePrintRunsEndsTheProgramNormally)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = sample_copy(home.path());
    const QString pdf = home.filePath(QStringLiteral("工程表.pdf"));
    const auto run = veltax_test::run_program(home,
                                              "size 1600,1000\n"
                                              "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                              "file \"" +
                                                  pdf.toUtf8() +
                                                  "\"\n"
                                                  "command 57608\n"
                                                  "quit\n",
                                              {file}, {QStringLiteral("CUPS_SERVER=/nonexistent/velta-cups.sock")});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    if (QFile::exists(pdf)) {
        EXPECT_FALSE(pdf_words(pdf, 1).empty());
    }
}

// The page's white rectangle in a preview shot: the first and last white pixels along the rows
// and columns through the middle of the picture's grey work area.
QRect preview_page(const QImage& shot)
{
    const int mx = shot.width() / 2, my = shot.height() / 2 + 20;
    auto white = [&](int x, int y) { return shot.pixel(x, y) == qRgb(255, 255, 255); };
    int left = mx, right = mx, top = my, bottom = my;
    // From the middle outwards the page may hold lines; the grey beyond it never is white.
    for (int x = 0; x < shot.width(); ++x)
        if (white(x, my)) {
            left = x;
            break;
        }
    for (int x = shot.width() - 1; x >= 0; --x)
        if (white(x, my)) {
            right = x;
            break;
        }
    for (int y = 60; y < shot.height(); ++y)
        if (white(mx, y)) {
            top = y;
            break;
        }
    for (int y = shot.height() - 1; y >= 0; --y)
        if (white(mx, y)) {
            bottom = y;
            break;
        }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The middle height of the text ink in `area`: dark pixels, leaving out the grid's lines (a column
// or row dark along most of the area); -1 with no such ink.
double text_ink_middle(const QImage& shot, const QRect& area)
{
    // Small figures are drawn smoothed: their strokes are grey rather than black.
    auto dark = [&](int x, int y) { return qGray(shot.pixel(x, y)) < 200; };
    std::vector<bool> line_column(static_cast<size_t>(area.width())), line_row(static_cast<size_t>(area.height()));
    for (int x = 0; x < area.width(); ++x) {
        int n = 0;
        for (int y = 0; y < area.height(); ++y)
            n += dark(area.left() + x, area.top() + y);
        line_column[static_cast<size_t>(x)] = n * 10 > area.height() * 7;
    }
    for (int y = 0; y < area.height(); ++y) {
        int n = 0;
        for (int x = 0; x < area.width(); ++x)
            n += dark(area.left() + x, area.top() + y);
        line_row[static_cast<size_t>(y)] = n * 10 > area.width() * 7;
    }
    double sum = 0;
    int count = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if (!line_row[static_cast<size_t>(y)] && !line_column[static_cast<size_t>(x)] &&
                dark(area.left() + x, area.top() + y)) {
                sum += area.top() + y;
                ++count;
            }
    return count ? sum / count : -1;
}

// The day counts under a project's activities ("0/5"), printed to the PDF printer and then shown
// in the print preview: the preview draws each where the print does, just under its line. (The
// preview estimated the figures' height from a font size and hung them most of a row lower.)
TEST(PrintInTheProgram, ThePreviewDrawsTheDayCountsWhereThePrintDoes)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("小さな現場.veltax"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_acts.veltax")), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    const QString pdf = home.filePath(QStringLiteral("工程表.pdf"));
    const auto run = veltax_test::run_program(home,
                                              "size 1600,1000\n"
                                              "waitfor \"小さな現場.veltax - Velta-X\"\n"
                                              "file \"" +
                                                  pdf.toUtf8() +
                                                  "\"\n"
                                                  "command 57608\n"
                                                  "waitfile \"" + pdf.toUtf8() + "\" 30000\n"
                                                  "command 57609\n"
                                                  "waitfor 印刷プレビュー\n"
                                                  "idle\n"
                                                  "shot dialog preview\n"
                                                  "key escape\n"
                                                  "idle\n"
                                                  "quit\n",
                                              {file}, {QStringLiteral("CUPS_SERVER=/nonexistent/velta-cups.sock")});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    ASSERT_TRUE(QFile::exists(pdf)) << run.ui_log.toStdString();
    const QImage shot(home.filePath(QStringLiteral("preview.png")));
    ASSERT_FALSE(shot.isNull());
    const QRect page = preview_page(shot);
    ASSERT_GT(page.width(), 300);
    // A4 landscape in points onto the preview's page.
    const double scale = page.width() / (297.0 * 72.0 / 25.4);
    int figures = 0;
    for (const PdfWord& word : pdf_words(pdf, 1)) {
        if (word.text != QStringLiteral("0/5")) continue;
        ++figures;
        const QRectF at(page.left() + word.box.left() * scale, page.top() + word.box.top() * scale,
                        word.box.width() * scale, word.box.height() * scale);
        // The figures' columns, from just under the activity's line (its name stands above it)
        // to two figures' heights below where the print has them.
        const QRect around(QPoint(static_cast<int>(at.left()) + 1, static_cast<int>(std::ceil(at.top()))),
                           QPoint(static_cast<int>(at.right()) - 1, static_cast<int>(at.bottom() + 2 * at.height())));
        const double middle = text_ink_middle(shot, around);
        ASSERT_GE(middle, 0) << word.text.toStdString();
        EXPECT_NEAR(middle, at.center().y(), at.height() * 0.4)
            << "printed at " << at.center().y() << ", shown at " << middle;
    }
    EXPECT_EQ(figures, 2);
}

TEST(PrintInTheProgram, PreviewShowsTheSamplesFirstPageAndTurnsToTheSecond)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = sample_copy(home);
    const auto run = veltax_test::run_program(home,
                                              "size 1600,1000\n"
                                              "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                              "command 57609\n"
                                              "waitfor \"印刷プレビュー\"\n"
                                              "shot dialog page1\n"
                                              "key pagedown\n"
                                              "idle\n"
                                              "shot dialog page2\n"
                                              "key pageup\n"
                                              "idle\n"
                                              "shot dialog back\n"
                                              "key escape\n"
                                              "idle\n"
                                              "quit\n",
                                              {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QImage page1(home.filePath(QStringLiteral("page1.png")));
    const QImage page2(home.filePath(QStringLiteral("page2.png")));
    const QImage back(home.filePath(QStringLiteral("back.png")));
    ASSERT_FALSE(page1.isNull());
    ASSERT_FALSE(page2.isNull());
    const int tolerance = page1.width() * page1.height() / 200;
    expect_golden(page1, "print_preview_page1", tolerance);
    expect_golden(page2, "print_preview_page2", tolerance);
    // The second page is another part of the schedule; turning back shows the first again.
    EXPECT_GT(differing_pixels(page1, page2), 500);
    expect_golden(back, "print_preview_page1", tolerance);
    // Turning the preview's pages changed nothing: the program quits without asking to save.
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
}

TEST(PrintInTheProgram, ThePrintPanelPrintsPagesOneToTwoToThePdfPrinter)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ShortFolder folder;
    const QString file = sample_copy(folder.path);
    const QString pdf = home.filePath(QStringLiteral("工程表.pdf"));
    // Ctrl+P shows the print panes; in the panel 208 asks for pages by number, 209 and 210 hold
    // them, 201 prints. The PDF printer (the only printer without a print system) asks for its
    // file.
    const QByteArray script = "size 1600,1000\n"
                              "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                              "key ctrl+p\n"
                              "waitfor \"印刷設定\"\n"
                              "shot panes\n"
                              "click left #208 5,5\n"
                              "idle\n"
                              "click left #210 10,6\n"
                              "key ctrl+a\n"
                              "type \"2\"\n"
                              "idle\n" +
                              veltax_test::print_to_pdf_lines(pdf) +
                              "quit\n";
    const auto run =
        veltax_test::run_program(home, script, {file}, {QStringLiteral("CUPS_SERVER=/nonexistent/velta-cups.sock")});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // Printing left the project as it was read: the program quits without asking to save.
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
    // The print pane shows the panel over the sample: the PDF printer, all pages, the division
    // by font size with the units a page prints.
    const QImage panes(home.filePath(QStringLiteral("panes.png")));
    ASSERT_EQ(panes.size(), QSize(1600, 1000));
    const QImage panel = panes.copy(QRect(1300, 170, 300, 520));
    expect_golden(panel, "print_panel_sample", panel.width() * panel.height() / 100);
    ASSERT_TRUE(QFile::exists(pdf)) << run.ui_log.toStdString();
    EXPECT_EQ(veltax_test::pdf_pages(pdf.toStdString()), 2);
    EXPECT_EQ(veltax_test::pdf_paper_mm(pdf.toStdString()), (std::pair<int, int>{297, 210}));
    // The form's file-name field shows the project file's path on every page (where it printed
    // only its caption), its middle left out where the box is too narrow for it.
    const std::string text = veltax_test::pdf_text(pdf.toStdString());
    const QString printed = QString::fromStdString(text).remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_EQ(printed.count(kShortFooter), 2) << text;
    // The text gives back what was drawn: the ideographs that share their glyphs with radicals
    // are found as themselves (the title 工程表, the items 土工事 and 躯体工事 1F).
    EXPECT_EQ(veltax_test::radicals_in(text), "") << text;
    EXPECT_EQ(printed.count(QStringLiteral("工程表")), 2) << text;
    EXPECT_TRUE(printed.contains(QStringLiteral("土工事"))) << text;
    EXPECT_TRUE(printed.contains(QStringLiteral("躯体工事1F"))) << text;

    // Page 1 as the form draws it.
    const auto ppm =
        platform::testing::run_process({"pdftoppm", "-f", "1", "-l", "1", "-r", "40", "-png", "-singlefile",
                                        pdf.toStdString(), home.filePath(QStringLiteral("page1")).toStdString()});
    ASSERT_EQ(ppm.exit_code, 0) << ppm.output;
    const QImage page1(home.filePath(QStringLiteral("page1.png")));
    ASSERT_FALSE(page1.isNull());
    expect_golden(page1, "print_pdf_page1", page1.width() * page1.height() / 100);
}

TEST(PrintInTheProgram, TheJsonExportsViewIsThePdfOfTheSamplesPages)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = sample_copy(home);
    const QString json = home.filePath(QStringLiteral("工程表.json"));
    const auto run = veltax_test::run_program(home,
                                              "size 1600,1000\n"
                                              "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                              "file \"" +
                                                  json.toUtf8() +
                                                  "\"\n"
                                                  "command 40185\n"
                                                  "quit\n",
                                              {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // Drawing the pages for the export changed nothing: no question to save at the end.
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
    QFile exported(json);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly)) << run.ui_log.toStdString();
    const QByteArray content = exported.readAll();
    // The signature (128 hexadecimal digits), then the project's JSON with its view.
    ASSERT_GT(content.size(), 129);
    const auto value = nlohmann::json::parse(content.mid(128).toStdString());
    ASSERT_TRUE(same_json(value["view"]["type"], "pdf"));
    const QByteArray pdf = QByteArray::fromBase64(QByteArray::fromStdString(value["view"]["data"].get<std::string>()));
    const QString pdf_file = home.filePath(QStringLiteral("view.pdf"));
    QFile out(pdf_file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
    out.close();
    EXPECT_EQ(veltax_test::pdf_pages(pdf_file.toStdString()), 4);
    EXPECT_EQ(veltax_test::pdf_paper_mm(pdf_file.toStdString()), (std::pair<int, int>{297, 210}));
    // Its text is the text drawn, not radicals of the same glyphs.
    const std::string text = veltax_test::pdf_text(pdf_file.toStdString());
    EXPECT_EQ(veltax_test::radicals_in(text), "") << text;
    const QString read = QString::fromStdString(text).remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_EQ(read.count(QStringLiteral("工程表")), 4) << text;
    EXPECT_TRUE(read.contains(QStringLiteral("土工事"))) << text;
}

// A box drawn on the form, then the print preview: the preview shows the box, and the form's
// unsaved change survives the preview's own view of the form, so quitting asks to save and the
// saved project holds the box.
TEST(PrintInTheProgram, APreviewAfterAFormEditShowsItAndLeavesItToSave)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = sample_copy(home);
    const QString json = home.filePath(QStringLiteral("reopened.json"));
    // The form pane at 100 % shows the paper's top left at (400, 662); the box goes 190 mm from
    // the left, 20 mm from the top.
    const auto run = veltax_test::run_program(home,
                                              "size 1920,900\n"
                                              "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                              "command 32950\n"
                                              "waitfor \"フォーム\"\n"
                                              "command 35014\n"
                                              "idle\n"
                                              "command 35004\n"
                                              "drag left 1120,745 to 1240,810 steps 6\n"
                                              "idle\n"
                                              "command 57609\n"
                                              "waitfor \"印刷プレビュー\"\n"
                                              "shot dialog preview\n"
                                              "key escape\n"
                                              "idle\n"
                                              "answer IDYES\n"
                                              "quit\n",
                                              {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 1) << run.ui_log.toStdString();
    const QImage preview(home.filePath(QStringLiteral("preview.png")));
    ASSERT_FALSE(preview.isNull());
    // The page's head with the box (the foot holds the day's date and the test's folder).
    const QImage head = preview.copy(QRect(20, 100, 765, 120));
    expect_golden(head, "print_preview_drawn_box", head.width() * head.height() / 200);

    const auto again = veltax_test::run_program(home,
                                                "size 1920,900\n"
                                                "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                                "file \"" +
                                                    json.toUtf8() +
                                                    "\"\n"
                                                    "command 40185\n"
                                                    "idle\n"
                                                    "quit\n",
                                                {file});
    ASSERT_EQ(again.exit_code, 0) << again.output.toStdString() << again.ui_log.toStdString();
    QFile exported(json);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly)) << again.ui_log.toStdString();
    const auto value = nlohmann::json::parse(exported.readAll().mid(128).toStdString(), nullptr, false);
    ASSERT_FALSE(value.is_discarded());
    int boxes = 0;
    for (const auto& o : value["form"].value("objs", nlohmann::json::array()))
        if (o.value("type", 0) == 4 && !o.value("is_sys", false)) {
            ++boxes;
            EXPECT_EQ(o.value("pos_x1", 0), 1900);
            EXPECT_EQ(o.value("pos_y1", 0), 200);
        }
    EXPECT_EQ(boxes, 1);
}

// The print panes never shown: the program starts on one project, closes it and opens the
// sample as the second; the quick print prints all the sample's pages through the print panel and
// the form pane's control, both made for it then and bound to the sample; the preview shows the
// sample's first page. Shown afterwards, the form pane shows the sample's form.
TEST(PrintInTheProgram, WithThePanesNeverShownTheQuickPrintAndThePreviewTakeTheProjectOpenedSecond)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString first = home.filePath(QStringLiteral("first.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_project.veltax")), first));
    ASSERT_TRUE(QFile::setPermissions(first, QFile::ReadOwner | QFile::WriteOwner));
    const ShortFolder folder;
    const QString file = sample_copy(folder.path);
    const QString pdf = home.filePath(QStringLiteral("工程表.pdf"));
    const QByteArray script = "size 1920,900\n"
                              "waitfor \"first.veltax - Velta-X\"\n"
                              "command 40112\n"
                              "idle\n"
                              "file \"" +
                              file.toUtf8() +
                              "\"\n"
                              "command 40064\n"
                              "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                              "file \"" +
                              pdf.toUtf8() +
                              "\"\n"
                              "command 57608\n"
                              "waitfile \"" + pdf.toUtf8() + "\" 30000\n"
                              "command 57609\n"
                              "waitfor \"印刷プレビュー\"\n"
                              "shot dialog preview\n"
                              "key escape\n"
                              "idle\n"
                              "command 32950\n"
                              "waitfor \"フォーム\"\n"
                              "shot shown\n"
                              "quit\n";
    const auto run =
        veltax_test::run_program(home, script, {first}, {QStringLiteral("CUPS_SERVER=/nonexistent/velta-cups.sock")});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
    ASSERT_TRUE(QFile::exists(pdf)) << run.ui_log.toStdString();
    EXPECT_EQ(veltax_test::pdf_pages(pdf.toStdString()), 4);
    EXPECT_EQ(veltax_test::pdf_paper_mm(pdf.toStdString()), (std::pair<int, int>{297, 210}));
    const auto text = platform::testing::run_process({"pdftotext", pdf.toStdString(), "-"});
    ASSERT_EQ(text.exit_code, 0) << text.output;
    const QString printed = QString::fromStdString(text.output).remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_EQ(printed.count(kShortFooter), 4) << text.output;

    const QImage preview(home.filePath(QStringLiteral("preview.png")));
    ASSERT_FALSE(preview.isNull());
    expect_golden(preview, "print_preview_page1", preview.width() * preview.height() / 200);
    const QImage shown(home.filePath(QStringLiteral("shown.png")));
    ASSERT_FALSE(shown.isNull());
    const QRect pane(0, 664, 1900, 176);
    expect_golden(shown.copy(pane), "form_pane_project_form", pane.width() * pane.height() / 200);
}

// The print panes never shown: the preview's own 印刷 (Ctrl+P in it) is the print panel's first
// need; the panel made for it then prints all the sample's pages through the form pane's control.
TEST(PrintInTheProgram, WithThePanesNeverShownThePreviewsPrintMakesThePanelAndPrints)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ShortFolder folder;
    const QString file = sample_copy(folder.path);
    const QString pdf = home.filePath(QStringLiteral("工程表.pdf"));
    const QByteArray script = "size 1920,900\n"
                              "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                              "file \"" +
                              pdf.toUtf8() +
                              "\"\n"
                              "command 57609\n"
                              "waitfor \"印刷プレビュー\"\n"
                              "key ctrl+p\n"
                              "waitfile \"" + pdf.toUtf8() + "\" 30000\n"
                              "quit\n";
    const auto run =
        veltax_test::run_program(home, script, {file}, {QStringLiteral("CUPS_SERVER=/nonexistent/velta-cups.sock")});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
    ASSERT_TRUE(QFile::exists(pdf)) << run.ui_log.toStdString();
    EXPECT_EQ(veltax_test::pdf_pages(pdf.toStdString()), 4);
    const auto text = platform::testing::run_process({"pdftotext", pdf.toStdString(), "-"});
    ASSERT_EQ(text.exit_code, 0) << text.output;
    const QString printed = QString::fromStdString(text.output).remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_EQ(printed.count(kShortFooter), 4) << text.output;
}

// The print settings pane restored from the last session behind another tab gets its panel when
// its tab is chosen: bound to the open project and the form control then, it prints all the
// sample's pages.
TEST(PrintInTheProgram, ThePanelOfAPaneRestoredBehindATabIsMadeWhenItsTabIsChosenAndPrints)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = sample_copy(home);
    const QString pdf = home.filePath(QStringLiteral("工程表.pdf"));
    // The form, print settings and sub-item panes shown; the sub-item pane stays in front.
    const auto first = veltax_test::run_program(home,
                                                "size 1600,1000\n"
                                                "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                                "command 32950\n"
                                                "command 32863\n"
                                                "command 32865\n"
                                                "waitfor \"補助項目\"\n"
                                                "quit\n",
                                                {file});
    ASSERT_EQ(first.exit_code, 0) << first.output.toStdString() << first.ui_log.toStdString();
    // The tab 印刷設定 sits at (1419, 693); 201 in the panel prints.
    const QByteArray script = "size 1600,1000\n"
                              "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                              "waitfor \"補助項目\"\n"
                              "click left 1419,693\n"
                              "waitfor \"印刷設定\"\n"
                              "idle\n" +
                              veltax_test::print_to_pdf_lines(pdf) +
                              "quit\n";
    const auto run =
        veltax_test::run_program(home, script, {file}, {QStringLiteral("CUPS_SERVER=/nonexistent/velta-cups.sock")});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    ASSERT_TRUE(QFile::exists(pdf)) << run.ui_log.toStdString();
    EXPECT_EQ(veltax_test::pdf_pages(pdf.toStdString()), 4);
}
