// The command bar in a narrow window, in the real program: started on a copy of the tests' small
// project in a window 700 pixels wide, the home tab's panels are shrunk to their elements' width
// (a long caption in two lines, broken between words) or collapsed into buttons with their names
// and pictures, every panel within the bar. At 430 pixels all six are collapsed, each button with
// its own picture, and a short caption breaks too so that they fit; at 400 pixels the collapsed
// buttons also give up the margins beside them and the panels draw closer, and all six still fit
// without scrolling. At 560 pixels the
// 表示 tab's ペイン panel is collapsed; its drop-down's プロパティ box hides the property pane.
#include <platform/testing/paths.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using veltax_test::expect_golden;

TEST(NarrowCommandBarInTheProgram, PanelsCollapseIntoButtonsWhoseDropDownsWorkAsTheBar)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = apps_test::copy_into_home(
        home, QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_acts.veltax")),
        QStringLiteral("現場.veltax"));
    ASSERT_FALSE(file.isEmpty());
    const auto run = veltax_test::run_program(home,
                                              "size 700,600\n"
                                              "waitfor \"現場.veltax - Velta-X\"\n"
                                              "shot narrow\n"
                                              "size 400,600\n"
                                              "idle\n"
                                              "shot narrow400\n"
                                              "size 430,600\n"
                                              "idle\n"
                                              "shot narrow430\n"
                                              "size 700,600\n"
                                              "idle\n"
                                              // The 表示 tab; the ペイン button at (33, 45) drops
                                              // the panel below the bar, compact on the screen of
                                              // 800 pixels, its プロパティ box around (50, 135).
                                              "click left 147,14\n"
                                              "size 560,600\n"
                                              "idle\n"
                                              "shot before\n"
                                              "click left 33,45\n"
                                              "idle\n"
                                              "click left 50,135\n"
                                              "idle\n"
                                              "shot after\n"
                                              "answer IDNO\n"
                                              "quit\n",
                                              {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QImage narrow(home.filePath(QStringLiteral("narrow.png")));
    ASSERT_FALSE(narrow.isNull());
    const QImage bar = narrow.convertToFormat(QImage::Format_RGB32).copy(0, 0, 700, 135);
    expect_golden(bar, "command_bar_narrow", bar.width() * bar.height() / 100);
    const QImage narrow400(home.filePath(QStringLiteral("narrow400.png")));
    ASSERT_FALSE(narrow400.isNull());
    const QImage bar400 = narrow400.convertToFormat(QImage::Format_RGB32).copy(0, 0, 400, 135);
    expect_golden(bar400, "command_bar_narrow_400", bar400.width() * bar400.height() / 100);
    // At 430 pixels every panel collapsed fits once 工程フォント breaks in two lines; at 400 once
    // the panels draw closer too.
    const QImage narrow430(home.filePath(QStringLiteral("narrow430.png")));
    ASSERT_FALSE(narrow430.isNull());
    const QImage bar430 = narrow430.convertToFormat(QImage::Format_RGB32).copy(0, 0, 430, 135);
    expect_golden(bar430, "command_bar_narrow_430", bar430.width() * bar430.height() / 100);

    // The property pane at the right of the 560 pixels wide window is gone.
    const QImage before(home.filePath(QStringLiteral("before.png")));
    const QImage after(home.filePath(QStringLiteral("after.png")));
    ASSERT_FALSE(before.isNull());
    ASSERT_FALSE(after.isNull());
    const QRect pane(300, 200, 240, 300);
    EXPECT_GT(veltax_test::differing(before, after, pane), pane.width() * pane.height() / 10);
}

// A label of the home tab that changes as the user works (the イベント box of 結合点 スタイル
// ticked for the selected node, the mode button naming イベント入力) makes the bar lay its
// panels out again for their new widths: on the sample at 1000 pixels, where the bar fitted, it
// still fits, with no scroll bar below it.
TEST(NarrowCommandBarInTheProgram, AChangedLabelKeepsTheBarWithinTheWindow)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = apps_test::copy_into_home(
        home, QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")),
        QStringLiteral("工程表.veltax"));
    ASSERT_FALSE(file.isEmpty());
    const auto run = veltax_test::run_program(home,
                                              "size 1000,796\n"
                                              "waitfor \"工程表.veltax - Velta-X\"\n"
                                              // The first activity's start node, then the
                                              // イベント box of 結合点 スタイル.
                                              "click left 467,256\n"
                                              "idle\n"
                                              "click left 777,85\n"
                                              "idle\n"
                                              "shot node\n"
                                              // イベント入力.
                                              "command 33080\n"
                                              "idle\n"
                                              "shot mode\n"
                                              "answer IDNO\n"
                                              "quit\n",
                                              {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    for (const char* name : {"node", "mode"}) {
        const QImage shot(home.filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
        ASSERT_FALSE(shot.isNull()) << name;
        const QImage bar = shot.convertToFormat(QImage::Format_RGB32).copy(0, 0, 1000, 135);
        expect_golden(bar, (std::string("command_bar_event_") + name).c_str(), bar.width() * bar.height() / 100);
    }
}

}  // namespace
