// The application menu's 最近使ったドキュメント in the real program: a project opened in one run is
// listed in the next and opens from the list; once its file is gone, choosing it says so once and
// takes it off the list.
#include <platform/testing/paths.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

TEST(RecentFilesInTheProgram, TheApplicationMenuReopensARecentProject)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = apps_test::copy_into_home(
        home, QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_acts.veltax")),
        QStringLiteral("現場.veltax"));
    ASSERT_FALSE(file.isEmpty());
    const auto opened =
        veltax_test::run_program(home, "size 1200,800\nwaitfor \"現場.veltax - Velta-X\"\nquit\n", {file});
    ASSERT_EQ(opened.exit_code, 0) << opened.output.toStdString() << opened.ui_log.toStdString();

    // The ファイル button, then the first entry below the list's title.
    const QByteArray choose_first = "click left 30,14\nidle\nclick left 100,170\n";
    const auto reopened = veltax_test::run_program(home, "size 1200,800\nidle\n" + choose_first +
                                                             "waitfor \"現場.veltax - Velta-X\"\nquit\n");
    EXPECT_EQ(reopened.exit_code, 0) << reopened.output.toStdString() << reopened.ui_log.toStdString();

    ASSERT_TRUE(QFile::remove(file));
    const auto gone = veltax_test::run_program(home, "size 1200,800\nidle\n" + choose_first + "idle\n" +
                                                         choose_first + "idle\nquit\n");
    ASSERT_EQ(gone.exit_code, 0) << gone.output.toStdString() << gone.ui_log.toStdString();
    const QString message = QStringLiteral("ファイル「") + file +
                            QStringLiteral("」を開けませんでした。最近使ったファイルの一覧から削除します。");
    EXPECT_EQ(gone.ui_log.count(message), 1) << gone.ui_log.toStdString();
}

}  // namespace
