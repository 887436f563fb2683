// The main window's windows dialog and the library tree's context menu in the program: with the
// new form and two copies of the sample open the dialog lists all three, the active one chosen,
// and closing the first copy from it leaves the other two; a right click on a folder of the tree
// shows the エクスプローラ menu, whose choices change nothing. A second window on a form shows
// every edit made in either, and closing one of the two asks nothing.

#include <platform/testing/paths.h>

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
        ASSERT_TRUE(
            QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.lytx")), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Both copies open from the library by double click; the face of the ウィンドウ button on the
    // 用紙/表示 tab opens the dialog. In the dialog the list is 4096 and ウィンドウを閉じる is 4099;
    // the second row is a.lytx.
    const QByteArray script =
        "size 1200,800\nwaitfor ライブラリ\ndblclick left 42,531\nidle\ndblclick left 42,549\n"
        "idle\nclick left 390,13\nidle\nclick left 905,45\nidle\nshot dialog windows_three\n"
        "click left #4096 30,26\nclick left #4099 5,5\nidle\nshot dialog windows_left\n"
        "key escape\nidle\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // Neither form was changed, so closing one asks nothing.
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
    expect_golden(QImage(home.filePath(QStringLiteral("windows_three.png"))), "windows_three");
    expect_golden(QImage(home.filePath(QStringLiteral("windows_left.png"))), "windows_left");
}

// 新しいウィンドウを開く (57648), chosen from the ウィンドウ button's menu (its arrow) on the 用紙/表示 tab, opens
// a second window on the form, its tab ":2" beside ":1". A text given its words in the first window's pane, and a box
// drawn and moved in the second, show in the first; Ctrl+Z in the first takes back the second's move, which the second
// then shows; Delete there takes the box out of the first too.
TEST(TablonXWindowsInTheProgram, AnEditInEitherWindowOfAFormShowsInTheOther)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\nclick left 1040,760\n"
                              "command 32791\ndrag left 260,590 to 400,620 steps 6\nidle\n"
                              "click left 1150,394\nidle\ntype \"工事名\"\nkey return\nidle\nshot before\n"
                              "click left 390,13\nidle\nclick left @ウィンドウ -6,30\nidle\nclick left @新しいウィンドウを開く\n"
                              "idle\ncommand 32787\ndrag left 700,507 to 900,607 steps 6\nidle\n"
                              "command 32783\ndrag left 800,557 to 600,557 steps 6\nidle\n"
                              "click left 250,152\nidle\nshot first\n"
                              "key ctrl+z\nidle\nclick left 368,152\nidle\nshot second\n"
                              "key delete\nidle\nclick left 250,152\nidle\nshot deleted\n"
                              "answer IDNO\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // One form: quitting asks about it once.
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 1) << run.ui_log.toStdString();
    const auto shot = [&](const char* name) {
        return tablonx_test::masked_window(QImage(home.filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
    };
    expect_golden(shot("first"), "two_windows_first");
    expect_golden(shot("second"), "two_windows_second");
    // Where the box was drawn: the second window shows it back there after the undo, and after
    // the delete the first window shows the form there as it was before the box.
    const QRect box(690, 500, 220, 120);
    EXPECT_GT(apps_test::differing(shot("before"), shot("second"), box), 300);
    EXPECT_LT(apps_test::differing(shot("before"), shot("deleted"), box), 30);
}

// Closing one of two windows of a changed form asks nothing, and the form is still changed:
// File > 閉じる asks about it (Cancel keeps both windows). Saving from the second window saves
// the form under its name, which both tabs then show; closing the first window of the saved
// form asks nothing either, and once the last window's form is changed again, closing it asks
// (Cancel keeps it, No closes it).
TEST(TablonXWindowsInTheProgram, ClosingOneOfTwoWindowsAsksNothingAndTheLastAsks)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString plan = home.filePath(QStringLiteral("plan.lytx"));
    // The close boxes: the second tab's at 427 while the tabs read "*印刷書式1:1" and
    // "*印刷書式1:2" (a form with unsaved changes is marked "*"), the first tab's at 294 once they
    // read "plan.lytx:1" and "plan.lytx:2", the only tab's at 293 when it reads "*plan.lytx".
    const QByteArray script =
        "size 1200,800\nwaitfor ライブラリ\ncommand 32787\ndrag left 700,507 to 900,607 steps 6\n"
        "command 57648\nidle\nclick left 427,152\nidle\nshot one_left\n"
        "command 57648\nidle\nanswer IDCANCEL\ncommand 57602\nidle\nshot both_kept\nfile \"" +
        plan.toUtf8() +
        "\"\ncommand 57603\nidle\nshot saved\nclick left 294,152\nidle\n"
        "command 32789\ndrag left 500,400 to 600,480 steps 6\nidle\n"
        "answer IDCANCEL\nclick left 293,152\nidle\nshot kept\n"
        "answer IDNO\nclick left 293,152\nidle\nshot none\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 3) << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("「印刷書式1」への変更を保存しますか")), 1) << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("「") + plan + QStringLiteral("」への変更を保存しますか")), 2)
        << run.ui_log.toStdString();
    EXPECT_TRUE(QFile::exists(plan));
    const auto tabs = [&](const char* name) {
        const QImage shot(home.filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
        EXPECT_FALSE(shot.isNull()) << name;
        return shot.isNull() ? QImage() : shot.copy(QRect(200, 138, 300, 28)).convertToFormat(QImage::Format_RGB32);
    };
    expect_golden(tabs("one_left"), "two_windows_one_left_tab");
    expect_golden(tabs("saved"), "two_windows_saved_tabs");
    // Cancel kept the windows; No closed the last.
    EXPECT_GT(apps_test::ink(tabs("both_kept"), QRect(0, 0, 300, 28)), 40);
    EXPECT_GT(apps_test::ink(tabs("kept"), QRect(0, 0, 300, 28)), 20);
    EXPECT_EQ(apps_test::ink(tabs("none"), QRect(0, 0, 300, 28)), 0);
}

TEST(TablonXLibraryInTheProgram, ARightClickOnTheTreeShowsTheExplorerMenu)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The tree's rows are the machine's folders; the picture is of the menu alone. Delete is
    // chosen from it: the program goes on with nothing asked.
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\nclick right 60,234\nidle\nshot menu\n"
                              "choose 57632\nidle\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
    const QImage shot(home.filePath(QStringLiteral("menu.png")));
    ASSERT_FALSE(shot.isNull());
    expect_golden(shot.copy(QRect(64, 238, 170, 150)), "library_menu");
}

// Each command says what it did in the status bar, in place of the last command's text: after
// 名前を付けて保存 the file saved (not the new form's 「ファイルが新規作成されました」), after a quick print
// to the PDF printer the printer the file was written by.
TEST(TablonXWindowsInTheProgram, SaveAsAndPrintSayWhatTheyDidInTheStatusBar)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString saved = home.filePath(QStringLiteral("保存先.lytx"));
    const QString pdf = home.filePath(QStringLiteral("出力.pdf"));
    const QByteArray script = "size 1200,800\nwaitfor ライブラリ\nshot created\nfile \"" + saved.toUtf8() +
                              "\"\ncommand 57604\nidle\nshot saved\nfile \"" + pdf.toUtf8() +
                              "\"\ncommand 57608\nwaitfile \"" + pdf.toUtf8() + "\" 30000\nidle\nshot printed\nquit\n";
    const auto run = tablonx_test::run_tablonx(home, script);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_TRUE(QFile::exists(pdf));
    // The message part of the status bar.
    const auto status = [&](const char* shot) {
        return QImage(home.filePath(QString::fromLatin1(shot) + QStringLiteral(".png"))).copy(0, 779, 400, 21);
    };
    expect_golden(status("created"), "status_created");
    expect_golden(status("saved"), "status_saved");
    expect_golden(status("printed"), "status_printed");
}

}  // namespace
