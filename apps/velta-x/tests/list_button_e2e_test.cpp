// The command bar's line-width list in the real program: started as the README starts it on a copy
// of the tests' small project, a planner's script selects the activity 基礎, opens 線の太さ and
// chooses 1.5mm from the drawn choices; the activity's line is drawn thicker.
#include <platform/testing/paths.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using veltax_test::expect_golden;

// How many pixels of the area are near black.
int dark_pixels(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if ((c.red() + c.green() + c.blue()) / 3 < 80) ++n;
        }
    return n;
}

}  // namespace

TEST(LineWidthListInTheProgram, ChoosingOnePointFiveMillimetresDrawsTheSelectedActivityThicker)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("現場.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_acts.veltax")), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // In a 1600 × 1000 window the activity 基礎 runs along y 297 from x 502 to 591; the home
    // tab's 線の太さ (40094), beside its label in the compact panel, stands at (1196, 43) and its list drops
    // below it, one row of 20 pixels a choice, 1.5mm the eighth at y 205. A click on the empty ground clears the
    // selection so that the line shows as drawn.
    const auto run = veltax_test::run_program(home,
                                              "size 1600,1000\n"
                                              "waitfor \"現場.veltax - Velta-X\"\n"
                                              "click left 535,297\n"
                                              "idle\n"
                                              "click left 800,700\n"
                                              "idle\n"
                                              "shot before\n"
                                              "click left 535,297\n"
                                              "idle\n"
                                              "click left 1196,43\n"
                                              "idle\n"
                                              "shot list\n"
                                              "click left 714,205\n"
                                              "idle\n"
                                              "click left 800,700\n"
                                              "idle\n"
                                              "shot after\n"
                                              "answer IDNO\n"
                                              "quit\n",
                                              {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // The only question is the save question at the end, answered No.
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 1) << run.ui_log.toStdString();

    const QImage before(home.filePath(QStringLiteral("before.png")));
    const QImage list(home.filePath(QStringLiteral("list.png")));
    const QImage after(home.filePath(QStringLiteral("after.png")));
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(list.isNull());
    ASSERT_FALSE(after.isNull());

    // The open list: each width drawn with its label beside it.
    const QRect drop_down(630, 52, 175, 205);
    const QImage open = list.copy(drop_down);
    expect_golden(open, "list_button_widths", open.width() * open.height() / 100);
    // The activity's line, thicker than before.
    const QRect activity(490, 275, 210, 40);
    const QImage line = after.copy(activity);
    expect_golden(line, "list_button_activity", line.width() * line.height() / 100);
    EXPECT_GT(dark_pixels(after, QRect(505, 292, 80, 12)), dark_pixels(before, QRect(505, 292, 80, 12)) + 100);
}
