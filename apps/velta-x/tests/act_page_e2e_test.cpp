// An activity's property pages in the real program: started as the README starts it (the
// build's registry store, the shipped defaults, nothing registered by the test) on a copy of the
// tests' small project of two activities, a planner's script shows the layer as bars, double-
// clicks the first activity's bar, renames it on "標準", chooses a gradient fill and "影" on
// "描画" and closes the frame with OK: the bar shows the new name and its shadow, and Ctrl+Z
// puts it back. A second run makes the same changes and cancels: nothing changes. A program
// ended while a property frame is open cancels the frame and closes cleanly.
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/ui/screenshot.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

namespace {

using veltax_test::expect_golden;
using veltax_test::differing;

// In a 1600 × 1000 window the project's layer tab stands at (300, 959); with the layer current
// the pane's activity shape value at (1486, 317) offers バー next after ネット. The first
// activity's bar then runs along row 3 from x 502 to 591 (y 297). On the frame, the tab control
// is 221 (描画 at x 90), the name box 1036, the gradient radio 207 with its list 210 (the fifth
// kind 108 pixels down its open list) and the shadow check box 212.
QByteArray script(const char* close_with)
{
    return QByteArray("size 1600,1000\n"
                      "waitfor \"現場.veltax - Velta-X\"\n"
                      "click left 300,959\n"
                      "idle\n"
                      "click left 1486,317\n"
                      "idle\n"
                      "click left 1486,317\n"
                      "idle\n"
                      "key down\n"
                      "key return\n"
                      "idle\n"
                      "click left 700,700\n"
                      "idle\n"
                      "shot bars\n"
                      "dblclick left 546,297\n"
                      "waitfor \"作業線のプロパティ\"\n"
                      "click left #1036 20,5\n"
                      "key home\n"
                      "key shift+end\n"
                      "type \"躯体工事\"\n"
                      "idle\n"
                      "shot dialog act\n"
                      "click left #221 90,10\n"
                      "idle\n"
                      "click left #207 5,5\n"
                      "idle\n"
                      "click left #210 60,108\n"
                      "idle\n"
                      "click left #212 5,5\n"
                      "idle\n"
                      "shot dialog bar\n") +
           close_with +
           "idle\n"
           "click left 700,700\n"
           "idle\n"
           "shot edited\n"
           "key ctrl+z\n"
           "idle\n"
           "shot undone\n"
           "answer IDNO\n"
           "quit\n";
}

struct Shots {
    QImage bars, act, bar, edited, undone;
};

// `questions`: the save questions on quitting (1 when the project is left changed).
Shots run_with(const QTemporaryDir& home, const char* close_with, int questions)
{
    const QString file = home.filePath(QStringLiteral("現場.veltax"));
    EXPECT_TRUE(QFile::copy(
        QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_acts.veltax")), file));
    EXPECT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    const veltax_test::ProgramRun run = veltax_test::run_program(home, script(close_with), {file});
    EXPECT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    // Nothing was refused; the only question is the save question at the end, answered No.
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), questions) << run.ui_log.toStdString();
    const auto shot = [&](const char* name) { return QImage(home.filePath(QString::fromUtf8(name) + ".png")); };
    return {shot("bars"), shot("act"), shot("bar"), shot("edited"), shot("undone")};
}


const QRect kActivity(480, 270, 240, 60);

}  // namespace

TEST(ActPagesInTheProgram, ARenamedBarWithAShadowAfterOkAndUndoPutsItBack)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const Shots s = run_with(home, "click left #1 5,5\n", 1);
    ASSERT_FALSE(s.bars.isNull());
    ASSERT_FALSE(s.act.isNull());
    ASSERT_FALSE(s.bar.isNull());
    ASSERT_FALSE(s.edited.isNull());
    ASSERT_FALSE(s.undone.isNull());

    expect_golden(s.act, "act_page", s.act.width() * s.act.height() / 100);
    expect_golden(s.bar, "act_bar_page", s.bar.width() * s.bar.height() / 100);
    expect_golden(s.edited.copy(kActivity), "act_page_network", kActivity.width() * kActivity.height() / 30);

    EXPECT_GT(differing(s.bars, s.edited, kActivity), 60) << "the name and the shadow are drawn";
    EXPECT_EQ(differing(s.bars, s.undone, kActivity), 0);
}

TEST(ActPagesInTheProgram, CancelChangesNothing)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const Shots s = run_with(home, "click left #2 5,5\n", 0);
    ASSERT_FALSE(s.bars.isNull());
    ASSERT_FALSE(s.edited.isNull());
    EXPECT_EQ(differing(s.bars, s.edited, kActivity), 0);
}

// Ending the program while a property frame is open (the project's, opened by its command, or an
// activity's, opened on its bar) cancels the frame first: the program asks about saving and ends
// cleanly, and the file stays as it was.
TEST(ActPagesInTheProgram, EndingTheProgramWithAFrameOpenCancelsItAndCloses)
{
    const QByteArray activity_frame = script("").left(script("").indexOf("shot dialog act\n"));
    const QByteArray frames[] = {
        "size 1600,1000\nwaitfor \"現場.veltax - Velta-X\"\ncommand 32992\nwaitfor \"プロジェクトのプロパティ\"\n",
        activity_frame,
    };
    for (const QByteArray& open : frames) {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString file = home.filePath(QStringLiteral("現場.veltax"));
        const QString fixture =
            QString::fromStdString(platform::testing::source_path("/apps/velta-x/tests/data/pane_acts.veltax"));
        ASSERT_TRUE(QFile::copy(fixture, file));
        ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        // The shot fails the script when no frame is open.
        const veltax_test::ProgramRun run =
            veltax_test::run_program(home, open + "shot dialog frame\nanswer IDNO\nquit\nidle\n", {file});
        EXPECT_EQ(run.exit_code, 0) << open.toStdString() << run.output.toStdString() << run.ui_log.toStdString();
        EXPECT_TRUE(run.ui_log.contains(QStringLiteral("への変更を保存しますか?"))) << run.ui_log.toStdString();
        QFile saved(file), original(fixture);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), original.readAll());
    }
}
