// The main window's windows dialog and the library tree's context menu in the program: with the
// new form and two copies of the sample open the dialog lists all three, the active one chosen,
// and closing the first copy from it leaves the other two; a right click on a folder of the tree
// shows the エクスプローラ menu, whose choices change nothing.

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tablonx_run.h"

namespace {

void expect_golden(const QImage& shot, const char* name)
{
    ASSERT_FALSE(shot.isNull()) << name;
    tablonx_test::expect_golden(shot.convertToFormat(QImage::Format_RGB32), name, 200);
}

TEST(TablonXWindowsInTheProgram, TheWindowsDialogListsTheFormsAndClosesTheChosenOne)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    for (const char* name : {"a.lytx", "b.lytx"}) {
        const QString file = home.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::copy(QStringLiteral(SUITE_SOURCE_DIR "/data/samples/sample.lytx"), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Both copies open from the library by double click. In the dialog the list is 4096 and
    // ウィンドウを閉じる is 4099; the second row is a.lytx.
    const QByteArray script =
        "size 1200,800\nwaitfor ライブラリ\ndblclick left 42,512\nwait 800\ndblclick left 42,530\n"
        "wait 800\ncommand 131\nwait 300\nshot dialog windows_three\n"
        "click left #4096 30,26\nclick left #4099 5,5\nwait 300\nshot dialog windows_left\n"
        "key escape\nwait 200\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // Neither form was changed, so closing one asks nothing.
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
    expect_golden(QImage(home.filePath(QStringLiteral("windows_three.png"))), "windows_three");
    expect_golden(QImage(home.filePath(QStringLiteral("windows_left.png"))), "windows_left");
}

TEST(TablonXLibraryInTheProgram, ARightClickOnTheTreeShowsTheExplorerMenu)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The tree's rows are the machine's folders; the picture is of the menu alone. Delete is
    // chosen from it: the program goes on with nothing asked.
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\nclick right 60,234\nwait 300\nshot menu\n"
                              "choose 57632\nwait 200\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
    const QImage shot(home.filePath(QStringLiteral("menu.png")));
    ASSERT_FALSE(shot.isNull());
    expect_golden(shot.copy(QRect(64, 238, 170, 150)), "library_menu");
}

}  // namespace
