// The caption of the network view's questions in the real program, started as the README starts it
// (the build's registry store, the shipped defaults) on the tests' small project.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "network_run.h"

// The question of イベント入力 after an event is named carries the program's title, as the
// program's other questions do.
TEST(QuestionCaptionInTheProgram, ThePeriodicEventQuestionCarriesTheProgramsTitle)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = network_run::project_copy(home);
    // イベント入力 is command 33080; a click on empty grid makes the event and opens its name box.
    const auto run = network_run::run_on(home, file,
                                         "command 33080\n"
                                         "idle\n"
                                         "answer IDNO\n"
                                         "click left 800,400\n"
                                         "idle\n"
                                         "type \"検査\"\n"
                                         "key return\n"
                                         "idle\n");
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("box\tVelta-X\t定期的なイベントを生成しますか\t")))
        << run.ui_log.toStdString();
}
