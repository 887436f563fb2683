// The start page and the open project in the real program: the page makes its handshake, shows
// the project's name and activity count from a GET, and shows the count one higher after an
// activity is drawn in the network (the "update" notice makes it ask again).
#include <platform/testing/goldens.h>

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

using veltax_test::expect_golden;

namespace {
// Where the page's project line stands in a window of 1600 × 1000 with the pane docked below.
constexpr int kProjectLineTop = 888;
}  // namespace

TEST(WebPageAndProject, TheStartPageShowsTheProjectAndFollowsAnAddedActivity)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A new project named 現場確認 (the new-project dialog: #1051 name, #258 calendar days,
    // #1045 days, #1144 計算); 32845 shows the web pane. The activity is drawn from one point of
    // the second item row to another in the drawing mode, and named.
    const auto run = veltax_test::run_program(home,
                                              "size 1600,1000\n"
                                              "idle\n"
                                              "command 57600\n"
                                              "waitfor \"新規プロジェクトのプロパティ\"\n"
                                              "click left #1051 5,5\n"
                                              "key ctrl+a\n"
                                              "ime \"現場確認\"\n"
                                              "click left #258 5,5\n"
                                              "click left #1045 5,5\n"
                                              "key ctrl+a\n"
                                              "type \"60\"\n"
                                              "click left #1144 5,5\n"
                                              "idle\n"
                                              "key return\n"
                                              "idle\n"
                                              "command 32845\n"
                                              "waitfor \"Velta-Xへようこそ\" 30000\n"
                                              // The project's line comes by a message after the page is
                                              // drawn: the pane is busy until the line is drawn.
                                              "waitfor web-pane 30000\n"
                                              "shot before\n"
                                              "click right 700,330\n"
                                              "idle\n"
                                              "key esc\n"
                                              "click left 560,268\n"
                                              "click left 760,268\n"
                                              "idle\n"
                                              "ime \"仮設工事\"\n"
                                              "key return\n"
                                              "idle\n"
                                              "key esc\n"
                                              // Each change's notice makes the page ask again:
                                              // the pane is busy until the answer is drawn.
                                              "waitfor web-pane 30000\n"
                                              "shot after\n"
                                              "answer IDNO\n"
                                              "quit\n");
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\tVelta-X64スカイルーム"))) << run.ui_log.toStdString();
    const QImage before(home.filePath(QStringLiteral("before.png")));
    const QImage after(home.filePath(QStringLiteral("after.png")));
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(after.isNull());
    // The project line of the page (below the start page's link) before and after the activity.
    const QRect line(0, kProjectLineTop, 600, 40);
    const QImage before_line = before.copy(line);
    const QImage after_line = after.copy(line);
    EXPECT_NE(before_line, after_line) << "the page did not follow the added activity";
    // Few pixels: a "0" read where a "1" should be must not pass.
    const int tolerance = 30;
    expect_golden(before_line, "web_page_project_before", tolerance);
    expect_golden(after_line, "web_page_project_after", tolerance);
}
