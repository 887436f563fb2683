// The print-form pane's editing commands in the real program: started as the README starts it
// (the build's registry store, the shipped defaults, nothing registered by the test) on a copy of
// the sample, a script selects every element of the project's print form in the フォーム pane
// (Ctrl+A), aligns them on the left (左揃え) and groups them (グループ化); Ctrl+Z twice gives back
// the first picture and the form as it was.
#include <platform/testing/paths.h>

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using veltax_test::form_of;
using veltax_test::sample_copy;
using veltax_test::expect_golden;

}  // namespace

TEST(FormEditInTheProgram, AlignedAndGroupedThenTwiceUndone)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString project = sample_copy(home, QStringLiteral("project.veltax"));
    const QByteArray first_json = home.filePath(QStringLiteral("first.json")).toUtf8();
    const QByteArray back_json = home.filePath(QStringLiteral("back.json")).toUtf8();
    // 32950 shows the フォーム pane at the window's bottom, its paper in the middle of its client
    // area; a click on the pane's caption gives it the keys. 35042 is 左揃え and 32770 グループ化
    // of the デザイン tab; 40185 writes the project as JSON.
    const veltax_test::ProgramRun run = veltax_test::run_program(home,
                                                                 "size 1920,900\n"
                                                                 "waitfor \"project.veltax - Velta-X\"\n"
                                                                 "command 32950\n"
                                                                 "waitfor \"フォーム\"\n"
                                                                 "click left 25,622\n"
                                                                 "idle\n"
                                                                 "shot first\n"
                                                                 "file \"" +
                                                                     first_json +
                                                                     "\"\n"
                                                                     "command 40185\n"
                                                                     "key ctrl+a\n"
                                                                     "idle\n"
                                                                     "command 35042\n"
                                                                     "idle\n"
                                                                     "command 32770\n"
                                                                     "idle\n"
                                                                     "shot grouped\n"
                                                                     "key ctrl+z\n"
                                                                     "idle\n"
                                                                     "key ctrl+z\n"
                                                                     "idle\n"
                                                                     "shot back\n"
                                                                     "file \"" +
                                                                     back_json +
                                                                     "\"\n"
                                                                     "command 40185\n"
                                                                     "answer IDNO\n"
                                                                     "quit\n",
                                                                 {project});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // No message box: the undos took the project back to the state it was opened in, so quitting
    // asks nothing.
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 0) << run.ui_log.toStdString();

    const QImage first(home.filePath(QStringLiteral("first.png")));
    const QImage grouped(home.filePath(QStringLiteral("grouped.png")));
    const QImage back(home.filePath(QStringLiteral("back.png")));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(grouped.isNull());
    ASSERT_FALSE(back.isNull());
    // The form pane's client area.
    const QRect pane(0, 664, 1900, 176);
    expect_golden(grouped.copy(pane), "form_edit_grouped", pane.width() * pane.height() / 200);
    EXPECT_GT(veltax_test::differing(first, grouped, pane, 1), 0);
    EXPECT_EQ(veltax_test::differing(first, back, pane, 1), 0);

    const QJsonObject before = form_of(QString::fromUtf8(first_json)), after = form_of(QString::fromUtf8(back_json));
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(before, after) << "the form as it was";
}

// A font command on the print form marks the project as an edit does, and undo and redo take the
// mark away exactly where the project is as saved: the form's title (工程表, at 961, 682 in the
// フォーム pane) made italic by the デザイン tab's 斜体 (35157). The font change alone once left
// the caption unmarked and the saved place on the new state. Each wait is on the caption, so a
// caption that never shows the state fails the script; the last state is the saved one, and
// quitting asks nothing.
TEST(FormEditInTheProgram, AFontCommandMarksTheProjectAndUndoAndRedoMarkItWhereItDiffersFromTheFile)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString project = sample_copy(home, QStringLiteral("project.veltax"));
    const QByteArray marked = "idle\nwaitfor \"*project.veltax - Velta-X\"\n";
    const QByteArray clean = "idle\nwaitfor \"project.veltax - Velta-X\"\n";
    const QByteArray script = "size 1920,900\nwaitfor \"project.veltax - Velta-X\"\ncommand 32950\n"
                              "waitfor \"フォーム\"\nclick left 25,622\nidle\nclick left 961,682\nidle\n"
                              "command 35157\n" +
                              marked + "key ctrl+z\n" + clean + "key ctrl+y\n" + marked + "key ctrl+s\n" + clean +
                              "key ctrl+z\n" + marked + "key ctrl+y\n" + clean + "quit\n";
    const veltax_test::ProgramRun run = veltax_test::run_program(home, script, {project});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 0) << run.ui_log.toStdString();
}
