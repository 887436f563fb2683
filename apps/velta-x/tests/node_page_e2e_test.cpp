// A node's property page in the real program: started as the README starts it (the build's
// registry store, the shipped defaults, nothing registered by the test) on a copy of the tests'
// small project of two activities, a planner's script double-clicks the node between them,
// switches its date display on and closes the frame with OK. The network shows the node's date
// beside it, and Ctrl+Z takes it away again.
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/ui/screenshot.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using veltax_test::expect_golden;
using veltax_test::ink;


}  // namespace

TEST(NodePageInTheProgram, TheDateDisplaySwitchedOnIsShownBesideTheNodeAndUndoTakesItAway)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("現場.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_acts.veltax")), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // In a 1600 × 1000 window the project's two activities run along row 3 (y 297) through the
    // nodes at x 502, 591 and 682. The page's date display check box is 1153.
    const veltax_test::ProgramRun run = veltax_test::run_program(home,
                                                                 "size 1600,1000\n"
                                                                 "waitfor \"現場.veltax - Velta-X\"\n"
                                                                 "shot opened\n"
                                                                 "dblclick left 591,297\n"
                                                                 "waitfor \"結合点のプロパティ\"\n"
                                                                 "click left #1153 5,5\n"
                                                                 "idle\n"
                                                                 "shot dialog page\n"
                                                                 "click left #1 5,5\n"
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

    // The page with the date display on (the format, its sample and the labelled shape), and the
    // node with its date on the network after OK.
    expect_golden(page, "node_page", page.width() * page.height() / 100);
    const QRect around(540, 270, 160, 40);
    expect_golden(edited.copy(around), "node_page_network", around.width() * around.height() / 30);

    // Right of the node, above the line: the date after OK over the day columns' lines, only the
    // lines before it and after the undo.
    const QRect date_text(566, 278, 60, 15);
    EXPECT_GT(ink(edited, date_text), ink(opened, date_text) + 20);
    EXPECT_EQ(ink(undone, date_text), ink(opened, date_text));
}
