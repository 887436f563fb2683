// An item row's text edited in the property pane of the real program, started as the README
// starts it (the build's registry store, the shipped defaults) on a copy of the shipped sample:
// the edit is taken and the program writes no warning of the grid's editor on its output.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

TEST(PropertyEditOutputInTheProgram, AnItemRowsTextTypedWithEnterLeavesNoEditorWarning)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = veltax_test::sample_copy(home);
    // In a 1600 × 1000 window a click on item row 2 shows the item category in the pane; its
    // second row's text (項目行の文字列) stands at (1486, 552). A double click opens its editor,
    // "xyz" and Enter write it.
    const auto run = veltax_test::run_program(home,
                                              "size 1600,1000\n"
                                              "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                              "click left 330,300\n"
                                              "idle\n"
                                              "dblclick left 1486,552\n"
                                              "idle\n"
                                              "type \"xyz\"\n"
                                              "key return\n"
                                              "idle\n"
                                              "shot edited\n"
                                              "answer IDNO\n"
                                              "quit\n",
                                              {file});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("への変更を保存しますか?"))) << "the edit was taken\n"
                                                                                 << run.ui_log.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("QAbstractItemView::closeEditor"))) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains(QStringLiteral("QPainter::begin"))) << run.output.toStdString();
}
