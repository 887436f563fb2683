// The web companion pane in the real program, on a copy of the tests' small project: brought up
// from the view menu it shows the start page; its バージョン情報 link leads to the version page,
// 戻る back to the start page, the help category's バージョン情報 opens the version page in the pane,
// not on the desktop, and an address typed into the box is shown.
#include <platform/testing/goldens.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

using veltax_test::expect_golden;

TEST(WebPaneInTheProgram, StartPageLinkBackAndHelpVersionShowTheBuiltInPagesInThePane)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("現場.veltax"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SUITE_SOURCE_DIR "/apps/velta-x/tests/data/pane_project.veltax"), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // 32845 shows the web pane (docked at the bottom, its toolbar on top: 戻る at its left end,
    // the address box beside it); the start page's link sits at the page's top left; 32867 is
    // the help category's バージョン情報. Each page is waited for by its title, until it is drawn.
    const auto run = veltax_test::run_program(home,
                                              "command 32845\n"
                                              "waitfor \"Velta-Xへようこそ\" 30000\n"
                                              // The project's line comes after the page is
                                              // drawn, as below: the typed address is compared
                                              // with this shot.
                                              "wait 1000\n"
                                              "shot start\n"
                                              "click left 64,669\n"
                                              "waitfor \"Velta-Xのバージョン情報\"\n"
                                              "shot linked\n"
                                              "click left 16,543\n"
                                              "waitfor \"Velta-Xへようこそ\"\n"
                                              "shot back\n"
                                              "command 32867\n"
                                              "waitfor \"Velta-Xのバージョン情報\"\n"
                                              "shot help\n"
                                              "click left 300,543\n"
                                              "key end\n"
                                              "key shift+home\n"
                                              "type \"velta://start/\"\n"
                                              "key return\n"
                                              "waitfor \"Velta-Xへようこそ\"\n"
                                              // The project's line comes by a message after the
                                              // page is drawn; on a busy machine it can lag.
                                              "wait 1000\n"
                                              "shot typed\n"
                                              "quit\n",
                                              {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // Nothing went to the desktop's browser, and no message came up.
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("open\t"))) << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
    QImage shots[5];
    const char* const names[5] = {"start", "linked", "back", "help", "typed"};
    for (int i = 0; i < 5; ++i) {
        shots[i] = QImage(home.filePath(QString::fromLatin1(names[i]) + QStringLiteral(".png")));
        ASSERT_FALSE(shots[i].isNull()) << names[i];
    }
    // The pane: its toolbar with the address box, and the page below it.
    const QRect pane(0, 530, shots[0].width(), 235);
    const QImage start_pane = shots[0].copy(pane);
    const QImage linked_pane = shots[1].copy(pane);
    const int tolerance = start_pane.width() * start_pane.height() / 100;
    expect_golden(start_pane, "web_pane_start", tolerance);
    expect_golden(linked_pane, "web_pane_version", tolerance);
    // 戻る shows the start page again; the help command the very page the link led to; the
    // address typed into the box the start page.
    const struct {
        int shot;
        const QImage& like;
        const char* name;
    } same[] = {{2, start_pane, "web_pane_back"}, {3, linked_pane, "web_pane_help"}, {4, start_pane, "web_pane_typed"}};
    for (const auto& s : same) {
        const auto compared = platform::ui::compare_images(shots[s.shot].copy(pane), s.like,
                                                           {.channel = 48, .pixels = tolerance}, s.name);
        EXPECT_TRUE(compared.passed) << s.name << ": " << compared.message;
    }
}
