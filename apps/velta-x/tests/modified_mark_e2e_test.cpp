// The caption's mark of unsaved changes in the real program, started as the README starts it (the
// build's registry store, the shipped defaults) on a copy of the sample project: an edit puts "*"
// before the file's name, Ctrl+S takes it away, and an undo after the save puts it back.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

// The label of 根切り is dragged a row down at (668, 311) in a 1600 × 1000 window.
TEST(ModifiedMarkInTheProgram, AnEditMarksTheCaptionUntilSavedAndAnUndoMarksItAgain)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = veltax_test::sample_copy(home);
    const QByteArray before = veltax_test::file_bytes(file);
    // Each wait is on the caption itself: a caption that never shows the state fails the run.
    const auto run = veltax_test::run_editor(home,
                                             "size 1600,1000\n"
                                             "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                             "drag left 668,311 to 668,365 steps 6\n"
                                             "waitfor \"*駅前ビル.veltax - Velta-X\"\n"
                                             "idle\n"  // the marked caption asks for no further updates
                                             "key ctrl+s\n"
                                             "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                             "key ctrl+z\n"
                                             "waitfor \"*駅前ビル.veltax - Velta-X\"\n"
                                             "answer IDNO\n"
                                             "quit\n",
                                             file);
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_NE(veltax_test::file_bytes(file), before) << "the edit was not saved";
}
