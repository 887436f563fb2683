// A project's term and holidays in the real program, started as the README starts it (the build's
// registry store, the shipped defaults): the new-project page says what its moved-holiday box
// covers, the yearly holiday editor puts each month's label beside its row, and the project's own
// term page says that nothing was changed as it opens, and then opens.
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "network_run.h"
#include "program_run.h"

namespace project_term {

QImage shot(const QTemporaryDir& home, const char* name)
{
    return QImage(home.filePath(QString::fromUtf8(name) + ".png"));
}

// Opens the dialog of the command on the program's start, takes its shot under `name` and closes
// it with Escape (a new project's page still makes the project, whose save is declined); the run
// must end cleanly.
QImage dialog_shot(const QTemporaryDir& home, const char* command, const char* title, const char* name)
{
    const auto run = veltax_test::run_program(home, QByteArray("size 1600,1000\nidle\ncommand ") + command +
                                                        "\nwaitfor \"" + title + "\"\nshot dialog " + name +
                                                        "\nkey escape\nidle\nanswer IDNO\nquit\n");
    EXPECT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    return shot(home, name);
}

}  // namespace project_term

// A new project's moved holidays are off (the template of a new project starts so); the page
// says beside the box which holidays hang on it.
TEST(ProjectTermInTheProgram, TheNewProjectPageSaysWhatTheMovedHolidayBoxCovers)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QImage term = project_term::dialog_shot(home, "57600", "新規プロジェクトのプロパティ", "term");
    ASSERT_FALSE(term.isNull());
    // The lower part of the page: the masters, the box and the line below it (the dates above
    // follow the day of the run).
    const QRect boxes(0, term.height() * 55 / 100, term.width(), term.height() * 30 / 100);
    veltax_test::expect_golden(term.copy(boxes), "project_term_happy_box", boxes.width() * boxes.height() / 200);
}

// The yearly holiday editor (ファイル › 年間休日, command 32985) shows the default master 国民の
// 休日: each month's label stands beside the row of that month's cells, down to 12月.
TEST(ProjectTermInTheProgram, TheYearlyHolidayEditorsMonthLabelsStandBesideTheirRows)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QImage yearly = project_term::dialog_shot(home, "32985", "年間休日の整理", "yearly");
    ASSERT_FALSE(yearly.isNull());
    veltax_test::expect_golden(yearly, "project_term_yearly_editor", yearly.width() * yearly.height() / 400);
}

// The project's own frame (プロジェクトプロパティ, command 32992) applies its term page once as it
// opens, with nothing changed yet: "修正はありませんでした" comes, and then the frame is shown on its
// page, each of the three times it is opened.
TEST(ProjectTermInTheProgram, TheProjectFrameSaysNothingWasChangedAndOpensEachTime)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = network_run::project_copy(home);
    QByteArray script = "size 1600,1000\nwaitfor \"現場.veltax - Velta-X\"\n";
    for (const char* name : {"frame1", "frame2", "frame3"})
        script += QByteArray("command 32992\nwaitfor \"プロジェクトのプロパティ\"\nshot dialog ") + name +
                  "\nclick left #2 5,5\nidle\n";
    const auto run = veltax_test::run_program(home, script + "answer IDNO\nquit\n", {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("\t修正はありませんでした\t")), 3) << run.ui_log.toStdString();
    for (const char* name : {"frame1", "frame2", "frame3"}) {
        const QImage frame = project_term::shot(home, name);
        ASSERT_FALSE(frame.isNull()) << name;
        EXPECT_GT(veltax_test::ink(frame, frame.rect()), 500) << name << ": the page is drawn";
    }
}
