// The graph pane in the real program: started as the README starts it (the build's registry
// store, the shipped defaults, nothing registered by the test) on a copy of the sample project, a
// planner's script shows 資源／累積線 from the 表示 tab. The pane holds the resource graph of the
// project, its caption in the strip left of the chart. A right click opens the menu with the
// property command; the frame it opens changes the display style to 累積線 and is cancelled: the
// pane looks as it did. Dismissing the menu still opens the frame; there the same change with OK
// turns the histogram into the cumulative line.
#include <platform/testing/paths.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using veltax_test::differing;
using veltax_test::expect_golden;
using veltax_test::ink;

}  // namespace

TEST(GraphPaneInTheProgram, TheChartIsShownCancelKeepsItAndOkChangesItsStyle)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("sample.veltax"));
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // In a 1280 × 800 window the 表示 tab stands at (147, 14) and its 資源／累積線 box at
    // (579, 44); the graph pane then takes the bottom of the window, its chart at (700, 650).
    // The frame's display page has the style radios 209 (累積線) to 211; 1 is OK and 2 Cancel.
    const veltax_test::ProgramRun run = veltax_test::run_program(home,
                                                                 "size 1280,800\n"
                                                                 "waitfor \"sample.veltax - Velta-X\"\n"
                                                                 "click left 147,14\n"
                                                                 "idle\n"
                                                                 "click left 579,44\n"
                                                                 "waitfor \"資源／累積線\"\n"
                                                                 "shot shown\n"
                                                                 "click right 700,650\n"
                                                                 "idle\n"
                                                                 "choose 32768\n"
                                                                 "idle\n"
                                                                 "click left #209 5,5\n"
                                                                 "idle\n"
                                                                 "click left #2 5,5\n"
                                                                 "idle\n"
                                                                 "shot cancelled\n"
                                                                 "click right 700,650\n"
                                                                 "idle\n"
                                                                 "key escape\n"
                                                                 "idle\n"
                                                                 "click left #209 5,5\n"
                                                                 "idle\n"
                                                                 "click left #1 5,5\n"
                                                                 "idle\n"
                                                                 "shot applied\n"
                                                                 "answer IDNO\n"
                                                                 "quit\n",
                                                                 {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // Nothing was refused or asked: the graph's style is its own, not a change of the project.
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 0) << run.ui_log.toStdString();

    const QImage shown(home.filePath(QStringLiteral("shown.png")));
    const QImage cancelled(home.filePath(QStringLiteral("cancelled.png")));
    const QImage applied(home.filePath(QStringLiteral("applied.png")));
    ASSERT_FALSE(shown.isNull());
    ASSERT_FALSE(cancelled.isNull());
    ASSERT_FALSE(applied.isNull());

    // The pane's control: the caption strip on the left, the chart beside it.
    const QRect pane(0, 532, 1280, 240);
    const QRect caption(0, 532, 190, 100);
    EXPECT_GT(ink(shown, caption), 400);
    expect_golden(shown.copy(pane), "graph_pane", pane.width() * pane.height() / 100);
    // Cancelled: the picture as it was.
    EXPECT_EQ(differing(shown, cancelled, pane), 0);
    // OK: the cumulative line in place of the bars, the caption unchanged.
    EXPECT_GT(differing(shown, applied, pane), 1000);
    EXPECT_EQ(differing(shown, applied, caption), 0);
    expect_golden(applied.copy(pane), "graph_pane_cumulative", pane.width() * pane.height() / 100);
}
