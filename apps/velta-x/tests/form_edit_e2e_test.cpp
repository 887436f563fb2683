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
