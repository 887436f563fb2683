// The page setup page in the real program: started as the README starts it on a copy of the
// tests' small project, a planner's script opens the page setup (57605), chooses the setting by
// unit count, types 20 units per page and closes the frame with OK. Opened again, the page shows
// the setting it wrote; after Ctrl+Z it shows the one before.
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

TEST(PageSetupInTheProgram, TheUnitsPerPageAreWrittenAndUndone)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("現場.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_project.veltax")), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // 218 chooses the setting by count, 222 holds the units per page.
    const auto run = veltax_test::run_program(home,
                                              "size 1600,1000\n"
                                              "waitfor \"現場.veltax - Velta-X\"\n"
                                              "command 57605\n"
                                              "waitfor \"印刷ページのプロパティ\"\n"
                                              "shot dialog before\n"
                                              "click left #218 5,5\n"
                                              "idle\n"
                                              "click left #222 10,6\n"
                                              "key ctrl+a\n"
                                              "type \"20\"\n"
                                              "idle\n"
                                              "shot dialog typed\n"
                                              "click left #1 5,5\n"
                                              "idle\n"
                                              "command 57605\n"
                                              "waitfor \"印刷ページのプロパティ\"\n"
                                              "shot dialog written\n"
                                              "click left #2 5,5\n"
                                              "idle\n"
                                              "key ctrl+z\n"
                                              "idle\n"
                                              "command 57605\n"
                                              "waitfor \"印刷ページのプロパティ\"\n"
                                              "shot dialog undone\n"
                                              "click left #2 5,5\n"
                                              "idle\n"
                                              "answer IDNO\n"
                                              "quit\n",
                                              {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();

    const QImage before(home.filePath(QStringLiteral("before.png")));
    const QImage typed(home.filePath(QStringLiteral("typed.png")));
    const QImage written(home.filePath(QStringLiteral("written.png")));
    const QImage undone(home.filePath(QStringLiteral("undone.png")));
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(typed.isNull());
    ASSERT_FALSE(written.isNull());
    ASSERT_FALSE(undone.isNull());
    // The page as the project has it, with 20 units per page typed, and opened again after OK:
    // the setting by count is kept, and the count the project's own print layout makes of it
    // over the stand-in form's empty frame.
    const int tolerance = before.width() * before.height() / 100;
    expect_golden(before, "page_setup_before", tolerance);
    expect_golden(typed, "page_setup_typed", tolerance);
    expect_golden(written, "page_setup_written", tolerance);
    EXPECT_GT(differing_pixels(before, written), 50);
    // After Ctrl+Z the page shows the project as it was.
    expect_golden(undone, "page_setup_before", tolerance);
}
