// The home tab's commands in the real program: started as the README starts it (the build's
// registry store, the shipped defaults, nothing registered by the test) on a copy of the sample, a
// planner's script selects three activities, chooses 円弧上 from 線の形状 (the lines become arcs
// and the button shows 円弧上), types the font size 14, takes both steps back with Ctrl+Z (the
// lines are straight again), then opens システム設定 and cancels it. On the tests' small project
// the 線の形状 and 線の種類 buttons and their lists show each shape and line type as a picture.
#include <platform/testing/paths.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using veltax_test::differing;
using veltax_test::expect_golden;

}  // namespace

TEST(HomeCommandsInTheProgram, ThreeActivitiesTakeTheArcAndTwoUndoStepsTakeItBack)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("工程表.veltax"));
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // In a 1600 × 1000 window the sample's row 3 shows 基礎配筋, 型枠 and 打設 with their names at
    // y 358 (x 843, 933, 987): a click and two Ctrl+clicks select the three. The home tab's
    // 線の形状 button (showing the selection's 前固定), small in its shrunk panel, stands at
    // (1124, 43); its list drops with 円弧上 at (703, 94). The font size list's text is at
    // (810, 84), showing the selection's size, which the typed size replaces. A click on the
    // empty ground of row 9 clears the selection and gives the network the keys.
    const auto run = veltax_test::run_program(home,
                                              "size 1600,1000\n"
                                              "waitfor \"工程表.veltax - Velta-X\"\n"
                                              "shot before\n"
                                              "click left 843,358\n"
                                              "idle\n"
                                              "hold ctrl\n"
                                              "click left 933,358\n"
                                              "idle\n"
                                              "click left 987,358\n"
                                              "idle\n"
                                              "free\n"
                                              "idle\n"
                                              "press left 1124,43\n"
                                              "idle\n"
                                              "release left 1124,43\n"
                                              "idle\n"
                                              "click left 703,94\n"
                                              "idle\n"
                                              "shot arc\n"
                                              "click left 810,84\n"
                                              "key home\n"
                                              "key shift+end\n"
                                              "type \"14\"\n"
                                              "key return\n"
                                              "idle\n"
                                              "shot size\n"
                                              "click left 800,700\n"
                                              "idle\n"
                                              "key ctrl+z\n"
                                              "idle\n"
                                              "key ctrl+z\n"
                                              "idle\n"
                                              "shot undone\n"
                                              "command 32991\n"
                                              "waitfor \"ＶＥＬＴＡシステムのプロパティ\"\n"
                                              "key escape\n"
                                              "idle\n"
                                              "shot after\n"
                                              "answer IDNO\n"
                                              "quit\n",
                                              {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // No question: the undos took the project back to the state it was opened in, so quitting
    // asks nothing.
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 0) << run.ui_log.toStdString();

    const QImage before(home.filePath(QStringLiteral("before.png")));
    const QImage arc(home.filePath(QStringLiteral("arc.png")));
    const QImage size(home.filePath(QStringLiteral("size.png")));
    const QImage undone(home.filePath(QStringLiteral("undone.png")));
    const QImage after(home.filePath(QStringLiteral("after.png")));
    for (const QImage* shot : {&before, &arc, &size, &undone, &after})
        ASSERT_FALSE(shot->isNull());

    // The home tab: 円弧上 on the shape button and 14 in the size list.
    const QRect tab(0, 25, 1600, 95);
    const QImage bar = size.copy(tab);
    expect_golden(bar, "home_tab_arc", bar.width() * bar.height() / 100);
    // Row 3's three lines bent into arcs.
    const QRect row(780, 340, 400, 45);
    const QImage lines = size.copy(row);
    expect_golden(lines, "home_network_arc", lines.width() * lines.height() / 100);
    EXPECT_GT(differing(before, arc, row), 150);
    // Both steps taken back: the lines are as they were, and the cancelled system settings change
    // nothing.
    EXPECT_LT(differing(before, undone, row), 40);
    EXPECT_LT(differing(undone, after, QRect(230, 170, 900, 750)), 40);
}

TEST(HomeCommandsInTheProgram, TheShapeAndLineTypeListsShowTheirChoices)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.filePath(QStringLiteral("現場.veltax"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_acts.veltax")), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    // In a 1600 × 1000 window the 線の形状 button stands at (1124, 43) and 線の種類 below it at
    // (1124, 84), small in their shrunk panel; each list drops below the font panel.
    const auto run = veltax_test::run_program(home,
                                              "size 1600,1000\n"
                                              "waitfor \"現場.veltax - Velta-X\"\n"
                                              "press left 1124,43\n"
                                              "idle\n"
                                              "release left 1124,43\n"
                                              "idle\n"
                                              "shot shapes\n"
                                              "key escape\n"
                                              "idle\n"
                                              "press left 1124,84\n"
                                              "idle\n"
                                              "release left 1124,84\n"
                                              "idle\n"
                                              "shot types\n"
                                              "key escape\n"
                                              "answer IDNO\n"
                                              "quit\n",
                                              {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QImage shapes(home.filePath(QStringLiteral("shapes.png")));
    const QImage types(home.filePath(QStringLiteral("types.png")));
    ASSERT_FALSE(shapes.isNull());
    ASSERT_FALSE(types.isNull());
    // The seven shapes and the six line types, each list tight so that its pictures count, and
    // the two buttons showing straight and solid.
    const QRect shape_list(662, 53, 138, 180), type_list(708, 94, 92, 155), buttons(1105, 30, 65, 70);
    const auto check = [](const QImage& shot, const QRect& area, const char* name) {
        const QImage part = shot.copy(area);
        expect_golden(part, name, part.width() * part.height() / 400);
    };
    check(shapes, shape_list, "home_line_shapes");
    check(types, type_list, "home_line_types");
    check(shapes, buttons, "home_line_buttons");
}
