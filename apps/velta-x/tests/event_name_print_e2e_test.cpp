// An event's name on screen and on paper, in the real program started as the README starts it on
// a copy of the sample: an event made with イベント入力 and named 「竣工・引渡し」 shows its name
// written downwards below its mark, and the printed PDF draws the name there too, its text layer
// holding exactly the characters drawn.
#include <platform/testing/process.h>

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "doc_test_support.h"
#include "program_run.h"

namespace {

const QString kEventName = QStringLiteral("竣工・引渡し");

// A word pdftotext finds on the first page, with its box in pixels of the page at 200 dpi.
struct PageWord {
    QString text;
    QRect box;
};

std::vector<PageWord> page_words(const QString& pdf)
{
    const auto run =
        platform::testing::run_process({"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf.toStdString(), "-"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    const double k = 200.0 / 72.0;
    std::vector<PageWord> words;
    for (auto it = word.globalMatch(QString::fromStdString(run.output)); it.hasNext();) {
        const auto m = it.next();
        words.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble() * k, m.captured(2).toDouble() * k),
                                               QPointF(m.captured(3).toDouble() * k, m.captured(4).toDouble() * k))
                                            .toAlignedRect()});
    }
    return words;
}

struct EventRun {
    QImage before, screen;       // the main window before the event and with it
    QImage page;                 // the printed first page at 200 dpi
    std::vector<PageWord> name;  // the name's words in the text layer, from the top down
};

// Makes the event with a click at `at` in the sample's network pane, names it and prints the
// project to PDF. イベント入力 is command 33080: a click on the grid makes the event and opens its
// name box; the question of periodic events is answered No. In the print panel 201 prints.
EventRun make_and_print(const QTemporaryDir& home, const QByteArray& at)
{
    EventRun out;
    const QString file = veltax_test::sample_copy(home);
    const QString pdf = home.filePath(QStringLiteral("工程表.pdf"));
    const QByteArray script = "size 1600,1000\n"
                              "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                              "shot before\n"
                              "command 33080\n"
                              "idle\n"
                              "answer IDNO\n"
                              "click left " +
                              at +
                              "\n"
                              "idle\n"
                              "type \"" +
                              kEventName.toUtf8() +
                              "\"\n"
                              "key return\n"
                              "idle\n"
                              "command 33072\n"
                              "idle\n"
                              "shot screen\n"
                              "key ctrl+p\n"
                              "waitfor \"印刷設定\"\n"
                              "idle\n" +
                              veltax_test::print_to_pdf_lines(pdf) +
                              "idle\n"
                              "answer IDNO\n"
                              "quit\n";
    const auto run =
        veltax_test::run_program(home, script, {file}, {QStringLiteral("CUPS_SERVER=/nonexistent/velta-cups.sock")});
    EXPECT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    out.before = QImage(home.filePath(QStringLiteral("before.png")));
    out.screen = QImage(home.filePath(QStringLiteral("screen.png")));
    if (!QFile::exists(pdf)) return out;
    const auto ppm =
        platform::testing::run_process({"pdftoppm", "-f", "1", "-l", "1", "-r", "200", "-png", "-singlefile",
                                        pdf.toStdString(), home.filePath(QStringLiteral("page")).toStdString()});
    EXPECT_EQ(ppm.exit_code, 0) << ppm.output;
    out.page = QImage(home.filePath(QStringLiteral("page.png")));
    // The name starts with 竣, found nowhere else on the sample's page; its other words lie in the
    // same column below it.
    const std::vector<PageWord> words = page_words(pdf);
    const auto first = std::find_if(words.begin(), words.end(),
                                    [](const PageWord& w) { return w.text.startsWith(QStringLiteral("竣")); });
    if (first == words.end()) return out;
    const QRect column = first->box;
    for (const PageWord& w : words)
        if (w.box.top() >= column.top() && w.box.left() < column.right() && w.box.right() > column.left() &&
            std::any_of(w.text.begin(), w.text.end(), [](QChar c) { return kEventName.contains(c); }))
            out.name.push_back(w);
    std::sort(out.name.begin(), out.name.end(),
              [](const PageWord& a, const PageWord& b) { return a.box.top() < b.box.top(); });
    return out;
}

QString joined(const std::vector<PageWord>& words)
{
    QString text;
    for (const PageWord& w : words)
        text += w.text;
    return text;
}

// Every word of the name in the text layer has ink in its box on the page.
void expect_drawn(const EventRun& run)
{
    for (const PageWord& w : run.name)
        EXPECT_GT(veltax_test::ink(run.page, w.box), w.box.width() * w.box.height() / 40)
            << w.text.toStdString() << " at " << w.box.x() << "," << w.box.y() << " " << w.box.width() << "x"
            << w.box.height();
}

}  // namespace

// An event in the middle of the sheet: its name runs down from below its mark into the next row,
// on screen and on paper, in one narrow column; the paper shows it where its text layer has it
// (the text was laid across that column and clipped away, leaving the paper blank).
TEST(EventNameInTheProgram, AnEventsNameIsWrittenDownBelowItsMarkOnScreenAndOnPaper)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const EventRun run = make_and_print(home, "806,650");
    ASSERT_FALSE(run.page.isNull());
    ASSERT_FALSE(run.name.empty());
    EXPECT_EQ(joined(run.name), kEventName);
    QRect column;
    for (const PageWord& w : run.name)
        column |= w.box;
    EXPECT_GT(column.height(), 3 * column.width()) << column.width() << "x" << column.height();
    expect_drawn(run);
    // On screen: the mark where it was clicked and the name written downwards below it, centred
    // on the mark; nothing beside it.
    ASSERT_FALSE(run.before.isNull());
    ASSERT_FALSE(run.screen.isNull());
    const QRect below(808, 652, 18, 70), beside(832, 632, 120, 30);
    EXPECT_GT(veltax_test::differing(run.before, run.screen, below), 150);
    EXPECT_EQ(veltax_test::differing(run.before, run.screen, beside), 0);
}

// An event on the last row the page prints: the name runs past the sheet's bottom, which cuts
// it; the text layer holds only the characters the paper shows (it held the whole name, the
// last characters of it drawn nowhere).
TEST(EventNameInTheProgram, AnEventsNameCutAtTheSheetsBottomHoldsOnlyWhatIsDrawn)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const EventRun run = make_and_print(home, "806,860");
    ASSERT_FALSE(run.page.isNull());
    ASSERT_FALSE(run.name.empty());
    const QString printed = joined(run.name);
    EXPECT_TRUE(kEventName.startsWith(printed)) << printed.toStdString();
    EXPECT_LT(printed.size(), kEventName.size()) << printed.toStdString();
    expect_drawn(run);
}
