// The web companion pane in the real program, on a copy of the tests' small project: brought up
// from the view menu it shows the start page; its バージョン情報 link leads to the version page,
// and the help category's バージョン情報 opens the same page in the pane, not on the desktop.
#include <platform/testing/goldens.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

using veltax_test::expect_golden;

TEST(WebPaneInTheProgram, StartPageLinkAndHelpVersionShowTheBuiltInPagesInThePane)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("現場.veltax"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SUITE_SOURCE_DIR "/apps/velta-x/tests/data/pane_project.veltax"), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // 32845 shows the web pane (docked at the bottom); the start page's link sits at its top left;
    // 32867 is the help category's バージョン情報.
    const auto run = veltax_test::run_program(home,
                                              "wait 1500\n"
                                              "command 32845\n"
                                              "wait 1500\n"
                                              "shot start\n"
                                              "click left 64,637\n"
                                              "wait 1500\n"
                                              "shot linked\n"
                                              "command 32867\n"
                                              "wait 1500\n"
                                              "shot help\n"
                                              "quit\n",
                                              {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // Nothing went to the desktop's browser.
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("open\t"))) << run.ui_log.toStdString();
    const QImage start(home.filePath(QStringLiteral("start.png")));
    const QImage linked(home.filePath(QStringLiteral("linked.png")));
    const QImage help(home.filePath(QStringLiteral("help.png")));
    ASSERT_FALSE(start.isNull());
    ASSERT_FALSE(linked.isNull());
    ASSERT_FALSE(help.isNull());
    // The pane's page area, below its caption.
    const QRect pane(0, 530, start.width(), 230);
    const QImage start_pane = start.copy(pane);
    const QImage linked_pane = linked.copy(pane);
    expect_golden(start_pane, "web_pane_start", start_pane.width() * start_pane.height() / 100);
    expect_golden(linked_pane, "web_pane_version", linked_pane.width() * linked_pane.height() / 100);
    // The help command shows the very page the link led to.
    const auto same = platform::ui::compare_images(help.copy(pane), linked_pane,
                                                   {.channel = 48, .pixels = linked_pane.width() * linked_pane.height() / 100},
                                                   "web_pane_help");
    EXPECT_TRUE(same.passed) << same.message;
}
