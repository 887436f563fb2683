// The print-form pane in the real program: started as the README starts it (the build's registry
// store, the shipped defaults, nothing registered by the test), a script shows the フォーム pane,
// whose control is the form view library's own, and works the form switches of the デザイン tab:
// leaving the whole page, two zoom steps and the grid, then the whole page again. The status bar's
// zoom pane follows the control's zoom and the tab ticks each switch that is on.
#include <platform/testing/paths.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using veltax_test::sample_copy;
using veltax_test::expect_golden;

}  // namespace

TEST(FormPaneInTheProgram, TheSwitchesZoomAndTickAsTheControlShows)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // In a 1920 × 900 window the デザイン tab stands at (267, 14); its 表示 panel holds 拡大, 縮小 and
    // the check boxes 全体表示, グリッド, 余白, 中央線 and 分割印刷. The status bar's zoom pane is at the
    // bottom right.
    const veltax_test::ProgramRun run = veltax_test::run_program(home, "size 1920,900\n"
                                                                       "idle\n"
                                                                       "command 32950\n"
                                                                       "waitfor \"フォーム\"\n"
                                                                       "click left 267,14\n"
                                                                       "idle\n"
                                                                       "shot opened\n"
                                                                       "command 35014\n"
                                                                       "idle\n"
                                                                       "command 35015\n"
                                                                       "idle\n"
                                                                       "command 35015\n"
                                                                       "idle\n"
                                                                       "command 35017\n"
                                                                       "idle\n"
                                                                       "shot switched\n"
                                                                       "command 35014\n"
                                                                       "idle\n"
                                                                       "shot whole\n"
                                                                       "quit\n");
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 0) << run.ui_log.toStdString();

    const QImage opened(home.filePath(QStringLiteral("opened.png")));
    const QImage switched(home.filePath(QStringLiteral("switched.png")));
    const QImage whole(home.filePath(QStringLiteral("whole.png")));
    ASSERT_FALSE(opened.isNull());
    ASSERT_FALSE(switched.isNull());
    ASSERT_FALSE(whole.isNull());

    // The tab with its 表示 panel, and the status bar's zoom pane with its slider.
    const QRect tab(0, 0, 1920, 132);
    const QRect zoom(1560, 874, 360, 26);
    // The whole page left: 全体表示 unticked, グリッド ticked, two steps from 100 % read "120%".
    expect_golden(switched.copy(tab), "form_pane_switched_tab", tab.width() * tab.height() / 200);
    expect_golden(switched.copy(zoom), "form_pane_switched_zoom", zoom.width() * zoom.height() / 50);
    // The whole page again: 全体表示 ticked.
    expect_golden(whole.copy(tab), "form_pane_whole_tab", tab.width() * tab.height() / 200);
    EXPECT_GT(veltax_test::differing(opened, switched, tab, 1), 0);
}

// The same switches on a project: the form pane shows the project's print form, and leaving the
// whole page and zooming two steps reads "120%" in the status bar; the project has its grid on,
// so 35017 unticks グリッド on the tab.
TEST(FormPaneInTheProgram, TheSwitchesWorkOnAProjectsForm)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString project = sample_copy(home, QStringLiteral("project.veltax"));
    const veltax_test::ProgramRun run = veltax_test::run_program(home,
                                                                 "size 1920,900\n"
                                                                 "waitfor \"project.veltax - Velta-X\"\n"
                                                                 "command 32950\n"
                                                                 "waitfor \"フォーム\"\n"
                                                                 "click left 267,14\n"
                                                                 "idle\n"
                                                                 "command 35014\n"
                                                                 "idle\n"
                                                                 "command 35015\n"
                                                                 "idle\n"
                                                                 "command 35015\n"
                                                                 "idle\n"
                                                                 "command 35017\n"
                                                                 "idle\n"
                                                                 "shot switched\n"
                                                                 "command 35014\n"
                                                                 "idle\n"
                                                                 "shot whole\n"
                                                                 "quit\n",
                                                                 {project});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 0) << run.ui_log.toStdString();
    const QImage switched(home.filePath(QStringLiteral("switched.png")));
    const QImage whole(home.filePath(QStringLiteral("whole.png")));
    ASSERT_FALSE(switched.isNull());
    ASSERT_FALSE(whole.isNull());
    const QRect tab(0, 0, 1920, 132);
    const QRect zoom(1560, 874, 360, 26);
    expect_golden(switched.copy(tab), "form_pane_project_switched_tab", tab.width() * tab.height() / 200);
    expect_golden(switched.copy(zoom), "form_pane_project_switched_zoom", zoom.width() * zoom.height() / 50);
    expect_golden(whole.copy(tab), "form_pane_project_whole_tab", tab.width() * tab.height() / 200);
}

// The pane draws the project's form fitted whole; Ctrl+wheel over the paper (after leaving the
// whole page at 100 %) zooms it in two steps to 120 % about the mouse, the paper scrolling so that
// the point under it stays, and the whole page again gives back the first picture.
TEST(FormPaneInTheProgram, CtrlWheelZoomsTheProjectsFormAndTheWholePageComesBack)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString project = sample_copy(home, QStringLiteral("project.veltax"));
    const veltax_test::ProgramRun run = veltax_test::run_program(home,
                                                                 "size 1920,900\n"
                                                                 "waitfor \"project.veltax - Velta-X\"\n"
                                                                 "command 32950\n"
                                                                 "waitfor \"フォーム\"\n"
                                                                 "shot first\n"
                                                                 "command 35014\n"
                                                                 "idle\n"
                                                                 "move 960,760\n"
                                                                 "hold ctrl\n"
                                                                 "wheel 120 960,760\n"
                                                                 "idle\n"
                                                                 "wheel 120 960,760\n"
                                                                 "idle\n"
                                                                 "free\n"
                                                                 "idle\n"
                                                                 "shot wheeled\n"
                                                                 "command 35014\n"
                                                                 "idle\n"
                                                                 "shot back\n"
                                                                 "quit\n",
                                                                 {project});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QImage first(home.filePath(QStringLiteral("first.png")));
    const QImage wheeled(home.filePath(QStringLiteral("wheeled.png")));
    const QImage back(home.filePath(QStringLiteral("back.png")));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(wheeled.isNull());
    ASSERT_FALSE(back.isNull());
    // The form pane's client area and the status bar's zoom pane.
    const QRect pane(0, 664, 1900, 176);
    const QRect zoom(1560, 874, 360, 26);
    expect_golden(first.copy(pane), "form_pane_project_form", pane.width() * pane.height() / 200);
    expect_golden(wheeled.copy(pane), "form_pane_project_wheeled", pane.width() * pane.height() / 200);
    expect_golden(wheeled.copy(zoom), "form_pane_project_wheeled_zoom", zoom.width() * zoom.height() / 50);
    EXPECT_GT(veltax_test::differing(first, wheeled, pane, 4), 0);
    EXPECT_EQ(veltax_test::differing(first, back, pane, 1), 0);
}

// The same switches with the pane never shown: the デザイン tab in front makes the pane's control
// for its switches, which tick as with the pane shown; shown then, the pane stands at the zoom
// the steps gave, and the status bar's zoom pane reads it.
TEST(FormPaneInTheProgram, TheSwitchesWorkWithThePaneNeverShownAndItShowsTheirZoom)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString project = sample_copy(home, QStringLiteral("project.veltax"));
    const veltax_test::ProgramRun run = veltax_test::run_program(home,
                                                                 "size 1920,900\n"
                                                                 "waitfor \"project.veltax - Velta-X\"\n"
                                                                 "click left 267,14\n"
                                                                 "idle\n"
                                                                 "command 35014\n"
                                                                 "idle\n"
                                                                 "command 35015\n"
                                                                 "idle\n"
                                                                 "command 35015\n"
                                                                 "idle\n"
                                                                 "command 35017\n"
                                                                 "idle\n"
                                                                 "shot switched\n"
                                                                 "command 32950\n"
                                                                 "waitfor \"フォーム\"\n"
                                                                 "idle\n"
                                                                 "shot shown\n"
                                                                 "quit\n",
                                                                 {project});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    const QImage switched(home.filePath(QStringLiteral("switched.png")));
    const QImage shown(home.filePath(QStringLiteral("shown.png")));
    ASSERT_FALSE(switched.isNull());
    ASSERT_FALSE(shown.isNull());
    const QRect tab(0, 0, 1920, 132);
    const QRect zoom(1560, 874, 360, 26);
    expect_golden(switched.copy(tab), "form_pane_project_switched_tab", tab.width() * tab.height() / 200);
    expect_golden(shown.copy(zoom), "form_pane_project_switched_zoom", zoom.width() * zoom.height() / 50);
}
