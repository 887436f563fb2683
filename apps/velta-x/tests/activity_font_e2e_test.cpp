// An activity's name set bold from the property pane in the real program: started as the README
// starts it (the build's registry store, the shipped defaults, nothing registered by the test) on
// a copy of the sample, a planner's script selects 基礎配筋, sets 太字 to はい in the pane's 共通
// group (quitting now asks to save; Cancel) and saves; Ctrl+Z takes the bold back and Ctrl+Y gives
// it again. A second start on the saved file shows the name bold and the pane's 太字 as はい.
#include <platform/testing/paths.h>
#include <platform/ui/screenshot.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using veltax_test::file_bytes;
using veltax_test::same_picture;

}  // namespace

TEST(ActivityFontInTheProgram, BoldFromThePaneIsDrawnSavedReopenedAndUndone)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("工程表.veltax"));
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    const QByteArray original = file_bytes(file);
    // In a 1600 × 1000 window the sample's row 3 shows 基礎配筋 with its name at (843, 358); once
    // it is selected the pane's 共通 group shows 太字 with its value at (1497, 300). The first
    // click selects the row, the second drops its list, where いいえ stands below はい.
    const auto first = veltax_test::run_program(home,
                                                "size 1600,1000\n"
                                                "waitfor \"工程表.veltax - Velta-X\"\n"
                                                "click left 843,358\n"
                                                "idle\n"
                                                "shot opened\n"
                                                "click left 1497,300\n"
                                                "idle\n"
                                                "click left 1497,300\n"
                                                "idle\n"
                                                "key up\n"
                                                "key return\n"
                                                "idle\n"
                                                "shot bold\n"
                                                "answer IDCANCEL\n"
                                                "quit\n"
                                                "idle\n"
                                                "key ctrl+s\n"
                                                "idle\n"
                                                "click left 800,700\n"
                                                "idle\n"
                                                "key ctrl+z\n"
                                                "idle\n"
                                                "click left 843,358\n"
                                                "idle\n"
                                                "shot undone\n"
                                                "click left 800,700\n"
                                                "idle\n"
                                                "key ctrl+y\n"
                                                "idle\n"
                                                "click left 843,358\n"
                                                "idle\n"
                                                "shot redone\n"
                                                "answer IDNO\n"
                                                "quit\n",
                                                {file});
    ASSERT_EQ(first.exit_code, 0) << first.output.toStdString() << first.ui_log.toStdString();
    // The bold name alone is an unsaved change (the quit asks and Cancel keeps the program); the
    // state after Undo and Redo is the one Ctrl+S wrote, the bold name, so the last quit asks
    // nothing.
    const QString question = QStringLiteral("box\tVelta-X\t「") + file + QStringLiteral("」への変更を保存しますか?\t");
    EXPECT_EQ(first.ui_log.count(question), 1) << first.ui_log.toStdString();
    EXPECT_NE(file_bytes(file), original);

    const QImage opened(home.filePath(QStringLiteral("opened.png")));
    const QImage bold(home.filePath(QStringLiteral("bold.png")));
    const QImage undone(home.filePath(QStringLiteral("undone.png")));
    const QImage redone(home.filePath(QStringLiteral("redone.png")));
    for (const QImage* shot : {&opened, &bold, &undone, &redone})
        ASSERT_FALSE(shot->isNull());

    // The selected name and the pane's 太字 row (the row is not the selected one in the undone,
    // redone and reopened pictures, so only the network's name is compared with those).
    const QRect name(800, 345, 90, 22), bold_value(1455, 292, 140, 16);
    EXPECT_FALSE(same_picture(opened, bold, name));
    EXPECT_TRUE(same_picture(opened, undone, name));
    EXPECT_TRUE(same_picture(bold, redone, name));
    const QImage drawn = bold.copy(name);
    veltax_test::expect_golden(drawn, "e2e_activity_bold_name", drawn.width() * drawn.height() / 50);

    // The saved file opens with the name bold and the pane saying so.
    const auto second = veltax_test::run_program(home,
                                                 "size 1600,1000\n"
                                                 "waitfor \"工程表.veltax - Velta-X\"\n"
                                                 "click left 843,358\n"
                                                 "idle\n"
                                                 "shot reopened\n"
                                                 "quit\n",
                                                 {file});
    ASSERT_EQ(second.exit_code, 0) << second.output.toStdString() << second.ui_log.toStdString();
    // Opening and selecting changed nothing: no save question (the log goes on from the first run's).
    EXPECT_EQ(second.ui_log.count(QStringLiteral("box\t")), first.ui_log.count(QStringLiteral("box\t")))
        << second.ui_log.toStdString();
    const QImage reopened(home.filePath(QStringLiteral("reopened.png")));
    ASSERT_FALSE(reopened.isNull());
    EXPECT_TRUE(same_picture(bold, reopened, name));
    EXPECT_TRUE(same_picture(redone, reopened, bold_value));
    EXPECT_FALSE(same_picture(undone, reopened, bold_value));
}
