// The print ranges page in the real program: started as the README starts it (the build's
// registry store, the shipped defaults, nothing registered by the test) on a copy of the tests'
// small project (April 2026, day slots), a planner's script opens 印刷範囲 from the プロジェクト
// category's print panel, adds a range, moves its start and end a week inwards with the week
// spins, generates the monthly ranges and closes the frame with OK: the network shades the days
// outside the new current range. Ctrl+Z takes the ranges and the shading away again.
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using veltax_test::expect_golden;
using veltax_test::differing;


}  // namespace

TEST(PrintRangesPageInTheProgram, ANewRangeShadesTheNetworkAndUndoTakesItAway)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("現場.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_acts.veltax")), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // In a 1600 × 1000 window the プロジェクト category's tab stands at (351, 14) and the print
    // panel's 印刷範囲 button at (887, 45). On the page the toolbar is 1000 (新規作成 at 43,
    // 月間生成 at 132), the week spins 213 (start) and 214 (end): the lower arrow moves a date
    // later, the upper one earlier. In the generator dialog and in the frame #1 is the default
    // button (生成, OK).
    const veltax_test::ProgramRun run = veltax_test::run_program(home,
                                                                 "size 1600,1000\n"
                                                                 "waitfor \"現場.veltax - Velta-X\"\n"
                                                                 "shot opened\n"
                                                                 "click left 351,14\n"
                                                                 "idle\n"
                                                                 "click left 887,45\n"
                                                                 "waitfor \"プロジェクトのプロパティ\"\n"
                                                                 "click left #1000 43,12\n"
                                                                 "idle\n"
                                                                 "click left #213 8,20\n"
                                                                 "idle\n"
                                                                 "click left #214 8,5\n"
                                                                 "idle\n"
                                                                 "click left #1000 132,12\n"
                                                                 "idle\n"
                                                                 "click left #1 5,5\n"
                                                                 "idle\n"
                                                                 "shot dialog page\n"
                                                                 "click left #1 5,5\n"
                                                                 "move 1300,700\n"
                                                                 "idle\n"
                                                                 "shot edited\n"
                                                                 "key ctrl+z\n"
                                                                 "idle\n"
                                                                 "shot undone\n"
                                                                 "answer IDNO\n"
                                                                 "quit\n",
                                                                 {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // Nothing was refused, and nothing was asked: the undo took the project back to the state it
    // was opened in, so quitting asks nothing.
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 0) << run.ui_log.toStdString();

    const QImage opened(home.filePath(QStringLiteral("opened.png")));
    const QImage page(home.filePath(QStringLiteral("page.png")));
    const QImage edited(home.filePath(QStringLiteral("edited.png")));
    const QImage undone(home.filePath(QStringLiteral("undone.png")));
    ASSERT_FALSE(opened.isNull());
    ASSERT_FALSE(page.isNull());
    ASSERT_FALSE(edited.isNull());
    ASSERT_FALSE(undone.isNull());

    // The page: the added range from 5 to 25 April, selected, and the generated month below it.
    expect_golden(page, "print_ranges_page", page.width() * page.height() / 100);
    // The sheet: the days outside the range shaded after OK, none after the undo.
    const QRect sheet(466, 213, 540, 294);
    expect_golden(edited.copy(sheet), "print_ranges_shaded", sheet.width() * sheet.height() / 50);
    // The shade is a light grey: a small step in each channel tells it from the white days.
    EXPECT_GT(differing(opened, edited, sheet, 8), 400);
    // After the undo the shade is gone from every day; only the network's last node is drawn
    // in red then, a few pixels.
    EXPECT_LT(differing(opened, undone, sheet, 8), 40);
}
