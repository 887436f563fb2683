// The web companion pane in the real program, on a copy of the tests' small project: brought up
// from the view menu it shows the start page; its バージョン情報 link leads to the version page,
// 戻る back to the start page, the help category's バージョン情報 opens the version page in the pane,
// not on the desktop, and an address typed into the box is shown.
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>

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
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_project.veltax")), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // 32845 shows the web pane (docked at the bottom, its toolbar on top: 戻る at its left end,
    // the address box beside it); the start page's link sits at the page's top left; 32867 is
    // the help category's バージョン情報. Each page is waited for by its title, until it is drawn;
    // the start page's project line comes by messages after that, and the pane ("web-pane") is
    // busy until the page has drawn it.
    const auto run = veltax_test::run_program(home,
                                              "command 32845\n"
                                              "waitfor \"Velta-Xへようこそ\" 30000\n"
                                              "waitfor web-pane\n"
                                              "shot start\n"
                                              "click left 64,669\n"
                                              "waitfor \"Velta-Xのバージョン情報\"\n"
                                              "shot linked\n"
                                              "click left 16,543\n"
                                              "waitfor \"Velta-Xへようこそ\"\n"
                                              "waitfor web-pane\n"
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
                                              "waitfor web-pane\n"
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

// An address typed into the pane's address box (after a click into it and Ctrl+A) and Enter: the
// pane shows that page (waited for by its title "memo"), a local file painted dark all over. Enter in a box clicked into used to do
// nothing: the box kept the key from the filter that watched its line edit for it. A page of one
// colour keeps the view busy for its whole paint check (a fixed number of round trips to the
// page), which in a sanitizer build on a busy machine took longer than the usual ten seconds:
// the wait is as long as the start page's.
TEST(WebPaneInTheProgram, AnAddressTypedIntoTheBoxAndEnterShowThatPage)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("現場.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_project.veltax")), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    const QString page = home.filePath(QStringLiteral("memo.html"));
    QFile html(page);
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.write("<html><head><meta charset=\"utf-8\"><title>memo</title></head>"
               "<body style=\"background:#000;margin:0\"></body></html>");
    html.close();
    // 32845 shows the pane at the bottom, its address box across the toolbar.
    const auto run = veltax_test::run_program(home,
                                              "size 1600,1000\n"
                                              "command 32845\n"
                                              "waitfor \"Velta-Xへようこそ\" 30000\n"
                                              "waitfor web-pane\n"
                                              "shot start\n"
                                              "click left 750,746\n"
                                              "key ctrl+a\n"
                                              "type \"file://" +
                                                  page.toUtf8() +
                                                  "\"\n"
                                                  "key return\n"
                                                  "waitfor memo 30000\n"
                                                  "shot typed\n"
                                                  "quit\n",
                                              {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QImage start(home.filePath(QStringLiteral("start.png"))), typed(home.filePath(QStringLiteral("typed.png")));
    ASSERT_EQ(start.size(), QSize(1600, 1000));
    ASSERT_EQ(typed.size(), start.size());
    // The page below the toolbar: the start page is light, the typed page dark.
    const QRect shown(20, 790, 1500, 150);
    EXPECT_LT(veltax_test::ink(start, shown), shown.width() * shown.height() / 10);
    EXPECT_GT(veltax_test::ink(typed, shown), shown.width() * shown.height() * 9 / 10) << "the typed page is not shown";
}
