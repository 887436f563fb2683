// The new-project dialog's dates typed in the real program, started as the README starts it (the
// build's registry store, the shipped defaults): a click into a date's year and four digits typed
// make the project of that year.
#include <common/testing/json_same.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "program_run.h"

using common::testing::same_json;

// The dialog's start date is control 256 and its end date 257, the year the first field of each;
// 40185 writes the project made as JSON.
TEST(NewProjectDatesInTheProgram, YearsTypedIntoTheClickedDatesMakeTheProject)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString json = home.filePath(QStringLiteral("typed.json"));
    const auto run = veltax_test::run_program(home, "size 1600,1000\n"
                                                    "waitfor \"プロジェクト - Velta-X\"\n"
                                                    "command 57600\n"
                                                    "waitfor \"新規プロジェクトのプロパティ\"\n"
                                                    "click left #256 12,8\n"
                                                    "type \"2027\"\n"
                                                    "click left #257 12,8\n"
                                                    "type \"2028\"\n"
                                                    "idle\n"
                                                    "shot dialog typed\n"
                                                    "key return\n"
                                                    "idle\n"
                                                    "file \"" +
                                                        json.toUtf8() +
                                                        "\"\n"
                                                        "command 40185\n"
                                                        "waitfile \"" +
                                                        json.toUtf8() +
                                                        "\"\n"
                                                        "answer IDNO\n"
                                                        "quit\n");
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_FALSE(QImage(home.filePath(QStringLiteral("typed.png"))).isNull());
    const QByteArray bytes = veltax_test::file_bytes(json);
    const qsizetype start = bytes.indexOf('{');
    ASSERT_GE(start, 0) << run.ui_log.toStdString();
    const auto project = nlohmann::json::parse(bytes.mid(start).toStdString(), nullptr, false);
    ASSERT_TRUE(project.is_object());
    // The project's term as the dialog made it: the years typed, the day of the run kept.
    const nlohmann::json& term = project["proj_temp"];
    EXPECT_TRUE(same_json(term["start"]["year"], 2027u)) << term.dump();
    EXPECT_TRUE(same_json(term["end"]["year"], 2028u)) << term.dump();
    EXPECT_TRUE(same_json(term["start"]["month"], term["end"]["month"])) << term.dump();
}
