// An event's name on screen and on paper, in the real program started as the README starts it on
// a copy of the sample: an event made with イベント入力 and named 「竣工・引渡し」 shows its name
// below its mark, and the printed PDF draws the name where its text layer says it is.
#include <platform/testing/process.h>

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

#include "doc_test_support.h"
#include "program_run.h"

namespace {

const QString kEventName = QStringLiteral("竣工・引渡し");

// The box in points (from the paper's top left) of the words pdftotext finds on the first page
// that hold one of the characters `marks` (characters of the name found nowhere else).
QRectF text_box(const QString& pdf, const QString& marks)
{
    const auto run =
        platform::testing::run_process({"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf.toStdString(), "-"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QRectF box;
    for (auto it = word.globalMatch(QString::fromStdString(run.output)); it.hasNext();) {
        const auto m = it.next();
        const QString w = m.captured(5);
        if (std::none_of(w.begin(), w.end(), [&](QChar c) { return marks.contains(c); })) continue;
        box |= QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                      QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    }
    return box;
}

}  // namespace

TEST(EventNameInTheProgram, AnEventsNameIsDrawnBelowItsMarkOnScreenAndWhereTheTextLayerPutsItOnPaper)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = veltax_test::sample_copy(home);
    const QString pdf = home.filePath(QStringLiteral("工程表.pdf"));
    // イベント入力 is command 33080: a click on the grid makes the event and opens its name box;
    // the question of periodic events is answered No. In the print panel 201 prints.
    const QByteArray script = "size 1600,1000\n"
                              "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                              "shot before\n"
                              "command 33080\n"
                              "idle\n"
                              "answer IDNO\n"
                              "click left 806,650\n"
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
                              "idle\n"
                              "file \"" +
                              pdf.toUtf8() +
                              "\"\n"
                              "click left #201 5,5\n"
                              "waitfile \"" +
                              pdf.toUtf8() +
                              "\" 30000\n"
                              "idle\n"
                              "answer IDNO\n"
                              "quit\n";
    const auto run =
        veltax_test::run_program(home, script, {file}, {QStringLiteral("CUPS_SERVER=/nonexistent/velta-cups.sock")});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    ASSERT_TRUE(QFile::exists(pdf)) << run.ui_log.toStdString();

    // On paper: the text layer holds the name, and at 200 dpi there is ink in its box.
    const QRectF words = text_box(pdf, QStringLiteral("竣渡"));
    ASSERT_FALSE(words.isEmpty()) << veltax_test::pdf_text(pdf.toStdString());
    const auto ppm =
        platform::testing::run_process({"pdftoppm", "-f", "1", "-l", "1", "-r", "200", "-png", "-singlefile",
                                        pdf.toStdString(), home.filePath(QStringLiteral("page")).toStdString()});
    ASSERT_EQ(ppm.exit_code, 0) << ppm.output;
    const QImage page(home.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    const double k = 200.0 / 72.0;
    const QRect on_page = QRectF(words.topLeft() * k, words.bottomRight() * k).toAlignedRect();
    // The name is written down the page in one narrow column, as on screen, and the column holds
    // its ink (the text was laid across the column and clipped away, leaving the paper blank).
    EXPECT_GT(on_page.height(), 3 * on_page.width()) << on_page.width() << "x" << on_page.height();
    EXPECT_GT(veltax_test::ink(page, on_page), on_page.width() * on_page.height() / 20)
        << on_page.x() << "," << on_page.y() << " " << on_page.width() << "x" << on_page.height();
    page.copy(on_page.adjusted(-60, -60, 60, 60)).save(home.filePath(QStringLiteral("name_on_page.png")));

    // On screen: the event's mark where it was clicked and its name written downwards below it,
    // centred on the mark; nothing beside it.
    const QImage before(home.filePath(QStringLiteral("before.png")));
    const QImage screen(home.filePath(QStringLiteral("screen.png")));
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(screen.isNull());
    const QRect below(808, 652, 18, 70), beside(832, 632, 120, 30);
    EXPECT_GT(veltax_test::differing(before, screen, below), 150);
    EXPECT_EQ(veltax_test::differing(before, screen, beside), 0);
}
