// The progress line's page in the real program: started as the README starts it on a copy of
// the tests' small project, a planner's script opens the progress line's entry (33036), agrees to
// show the hidden line, steps its date two days later with the spin, runs 進捗率計算 and closes
// the frame with OK. The line stands two days later on the network, and Ctrl+Z puts it back.
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/ui/screenshot.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using veltax_test::differing_pixels;
using veltax_test::expect_golden;

}  // namespace

TEST(ProgressPageInTheProgram, TheSpinMovesTheLineAndUndoPutsItBack)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("現場.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_project.veltax")), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // 33036 is the progress line's entry; its frame's first page has the spin 203 and the
    // toolbar 1000 whose first button is 進捗率計算.
    const auto run = veltax_test::run_program(home,
                                              "size 1600,1000\n"
                                              "waitfor \"現場.veltax - Velta-X\"\n"
                                              "shot before\n"
                                              "answer IDYES\n"
                                              "command 33036\n"
                                              "waitfor \"進捗線のプロパティ\"\n"
                                              "click left #203 30,6\n"
                                              "idle\n"
                                              "click left #203 30,6\n"
                                              "idle\n"
                                              "shot dialog page\n"
                                              "click left #1000 20,10\n"
                                              "idle\n"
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
    // The question whether to show the hidden line only: the undo took the project back to the
    // state it was opened in, so quitting asks nothing.
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("進捗線を表示しますか"))) << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 1) << run.ui_log.toStdString();

    const QImage before(home.filePath(QStringLiteral("before.png")));
    const QImage page(home.filePath(QStringLiteral("page.png")));
    const QImage edited(home.filePath(QStringLiteral("edited.png")));
    const QImage undone(home.filePath(QStringLiteral("undone.png")));
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(page.isNull());
    ASSERT_FALSE(edited.isNull());
    ASSERT_FALSE(undone.isNull());
    // The page shows the date two days after the project's start.
    expect_golden(page, "progress_page", page.width() * page.height() / 100);
    // The network's sheet: the line moved there, and the undo took it back off.
    const QRect sheet(470, 225, 540, 280);
    EXPECT_GT(differing_pixels(before, edited, sheet), 100);
    EXPECT_GT(differing_pixels(edited, undone, sheet), 100);
    expect_golden(edited.copy(sheet), "progress_page_network", sheet.width() * sheet.height() / 30);
}
