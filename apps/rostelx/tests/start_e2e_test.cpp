// The item-master editor started on a file it cannot open: the message comes with the splash
// already gone, and the program goes on with its window and no item master, as after a failed
// open from the menu (it ended with status 1, its message hidden under the splash).

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "rostelx_run.h"

namespace {

TEST(RostelXStartInTheProgram, AFileThatCannotBeOpenedAtTheStartIsToldAndTheWindowStays)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString noise = home.filePath(QStringLiteral("雑音.itm"));
    {
        QFile f(noise);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("9e3779b97f4a7c15f39cc0605cedc8341082276bf3a27251f86c6a11d0c18e95"));
    }
    const struct {
        QString path;
        const char* message;
    } files[] = {{noise, "は形式が正しくないか、壊れているため開けませんでした。"},
                 {home.filePath(QStringLiteral("無い.itm")), "が見つかりません。"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.path.toStdString());
        QFile::remove(home.filePath(QStringLiteral("after.png")));
        const auto run = rostelx_test::run_rostelx(home, "size 1200,800\nwaitfor プロパティ\nshot after\nquit\n", {f.path});
        EXPECT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
        EXPECT_TRUE(run.ui_log.contains(QStringLiteral("ファイル「") + f.path + QStringLiteral("」") +
                                        QString::fromUtf8(f.message)))
            << run.ui_log.toStdString();
        EXPECT_FALSE(run.ui_log.contains(QStringLiteral("covered\t"))) << run.ui_log.toStdString();
        EXPECT_FALSE(QImage(home.filePath(QStringLiteral("after.png"))).isNull());
    }
}

}  // namespace
