// The zoom dialog in the real program: started as the README starts it on a copy of the tests'
// small project, a planner's script opens the dialog from the status bar's zoom pane (32756),
// moves the slider to its left end with the Home key and closes with OK: the dialog showed
// "10%", and the network takes the smallest zoom it has, which the zoom pane then shows.
#include <platform/testing/paths.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

#include "program_run.h"

namespace {

using veltax_test::expect_golden;

// The commonest distance between the dark vertical lines of the network's grid, across a few
// lines of the picture through the network pane: the width of one day column.
int day_column_width(const QImage& shot)
{
    std::map<int, int> distances;
    for (int y = 400; y <= 700; y += 50) {
        int last = -1;
        for (int x = 470; x < 1270; ++x) {
            const bool dark = qGray(shot.pixel(x, y)) < 100 && qGray(shot.pixel(x - 1, y)) >= 100;
            if (!dark) continue;
            if (last >= 0) ++distances[x - last];
            last = x;
        }
    }
    int width = 0, seen = 0;
    for (const auto& [distance, count] : distances)
        if (count > seen) width = distance, seen = count;
    return width;
}

}  // namespace

// The network zoomed out to its smallest step (50 %: three Ctrl+wheel steps down) shows the days
// half as wide, so that twice the plan fits the window; the rows shrink with them.
TEST(ZoomDialogInTheProgram, TheSmallestZoomMakesTheDayColumnsHalfAsWide)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = apps_test::copy_into_home(
        home, QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")),
        QStringLiteral("駅前ビル.veltax"));
    ASSERT_FALSE(file.isEmpty());
    const auto run = veltax_test::run_program(home,
                                              "size 1600,1000\n"
                                              "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                              "shot full\n"
                                              "hold ctrl\n"
                                              "wheel -120 800,500\n"
                                              "wheel -120 800,500\n"
                                              "wheel -120 800,500\n"
                                              "free\n"
                                              "idle\n"
                                              "shot half\n"
                                              "quit\n",
                                              {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QImage full(home.filePath(QStringLiteral("full.png")));
    const QImage half(home.filePath(QStringLiteral("half.png")));
    ASSERT_EQ(full.size(), QSize(1600, 1000));
    ASSERT_EQ(half.size(), QSize(1600, 1000));
    EXPECT_EQ(day_column_width(full), 18);
    EXPECT_EQ(day_column_width(half), 9);
    // The zoom pane says so.
    const QRect zoom_pane(1290, 975, 310, 25);
    EXPECT_NE(full.copy(zoom_pane), half.copy(zoom_pane));
}

TEST(ZoomDialogInTheProgram, TheSliderAtItsLeftEndShowsTenPercentAndOkZoomsTheNetworkOut)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("現場.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_acts.veltax")), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // The dialog's slider is 2001, its 100% button 2002.
    const auto run = veltax_test::run_program(home,
                                              "size 1600,1000\n"
                                              "waitfor \"現場.veltax - Velta-X\"\n"
                                              "shot before\n"
                                              "command 32756\n"
                                              "idle\n"
                                              "shot dialog opened\n"
                                              "click left #2001 5,10\n"
                                              "key home\n"
                                              "idle\n"
                                              "shot dialog left_end\n"
                                              "click left #1 5,5\n"
                                              "idle\n"
                                              "shot zoomed\n"
                                              "answer IDNO\n"
                                              "quit\n",
                                              {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QImage opened(home.filePath(QStringLiteral("opened.png")));
    const QImage left_end(home.filePath(QStringLiteral("left_end.png")));
    const QImage before(home.filePath(QStringLiteral("before.png")));
    const QImage zoomed(home.filePath(QStringLiteral("zoomed.png")));
    ASSERT_FALSE(opened.isNull());
    ASSERT_FALSE(left_end.isNull());
    ASSERT_FALSE(zoomed.isNull());
    // The dialog at the left end: the slider's thumb at 10 and the text "10%".
    expect_golden(left_end, "zoom_dialog_left_end", left_end.width() * left_end.height() / 100);
    EXPECT_NE(opened, left_end);
    // The zoom pane shows the network's new zoom.
    const QRect zoom_pane(1290, 975, 310, 25);
    expect_golden(zoomed.copy(zoom_pane), "zoom_dialog_status", zoom_pane.width() * zoom_pane.height() / 50);
    EXPECT_NE(before.copy(zoom_pane), zoomed.copy(zoom_pane));
}
