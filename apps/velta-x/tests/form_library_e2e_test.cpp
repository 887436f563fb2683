// A new project's print form in the real program: started as the README starts it (the build's
// registry store, the shipped defaults, nothing registered by the test), File > New makes a
// project whose network view shows the form's calendar header and item columns; the library
// command registers the form as a library file that a compound-file reader opens, and the saved
// project carries the sixteen elements of the default form into a second run. A form from the
// library, double-clicked on the library page, becomes a project's form as one undo step.
#include <common/testing/json_same.h>
#include <platform/testing/paths.h>
#include <platform/testing/process.h>
#include <platform/testing/shared_file.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "program_run.h"

using common::testing::same_json;

namespace {

using veltax_test::form_json;
using veltax_test::form_objects;
using veltax_test::ProgramRun;
using veltax_test::run_program;

// A new project of 30 calendar days from 2026-04-01 (dialog: name 1051, start date 256, calendar
// days 258, days 1045, calculate 1144), so that its calendar does not follow the day of the run.
constexpr char kNewProject[] = "size 1600,1000\n"
                               "idle\n"
                               "command 57600\n"
                               "waitfor \"新規プロジェクトのプロパティ\"\n"
                               "click left #1051 5,5\n"
                               "key ctrl+a\n"
                               "ime \"工事\"\n"
                               "click left #256 12,8\n"
                               "key ctrl+a\n"
                               "type \"2026/04/01\"\n"
                               "click left #258 5,5\n"
                               "click left #1045 5,5\n"
                               "key ctrl+a\n"
                               "type \"30\"\n"
                               "click left #1144 5,5\n"
                               "idle\n"
                               "key return\n"
                               "idle\n";

}  // namespace

TEST(FormLibraryE2E, ANewProjectsFormIsShownRegisteredSavedAndReopened)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString library = home.filePath(QStringLiteral("plan.lytx"));
    const QString project = home.filePath(QStringLiteral("工事.veltax"));
    const QString first_json = home.filePath(QStringLiteral("first.json"));
    const QString again_json = home.filePath(QStringLiteral("again.json"));
    // 33022 registers the print form into the form library (its save dialog answered with the
    // file); 40185 writes the project as JSON and 57604 saves it as the file given.
    const ProgramRun run = run_program(home, QByteArray(kNewProject) +
                                                 "shot new_project\n"
                                                 "file \"" +
                                                 library.toUtf8() +
                                                 "\"\n"
                                                 "command 33022\n"
                                                 "idle\n"
                                                 "file \"" +
                                                 first_json.toUtf8() +
                                                 "\"\n"
                                                 "command 40185\n"
                                                 "file \"" +
                                                 project.toUtf8() +
                                                 "\"\n"
                                                 "command 57604\n"
                                                 "quit\n");
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();

    // The network view: the item columns at the left, the calendar header over the sheet.
    const QImage shot(home.filePath(QStringLiteral("new_project.png")));
    ASSERT_EQ(shot.size(), QSize(1600, 1000));
    const QImage network = shot.copy(QRect(255, 195, 1020, 300));
    veltax_test::expect_golden(network, "form_library_new_project", network.width() * network.height() / 50);

    // The library file: the form's paper, its meta class and the compound file of the form.
    ASSERT_TRUE(QFile::exists(library)) << run.ui_log.toStdString();
    const auto read = platform::testing::run_process(
        {SUITE_PYTHON, platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/read_library.py"), "form",
         library.toStdString()});
    ASSERT_EQ(read.exit_code, 0) << read.output;
    EXPECT_NE(read.output.find("image=True"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("streams="), std::string::npos) << read.output;
    EXPECT_EQ(read.output.find("width=0\n"), std::string::npos) << read.output;
    EXPECT_EQ(read.output.find("width=-"), std::string::npos) << read.output;

    // The new project holds the default form's sixteen elements, and a second run opens the
    // saved project without a message and finds them again.
    ASSERT_TRUE(QFile::exists(project)) << run.ui_log.toStdString();
    const nlohmann::json saved = form_objects(first_json);
    EXPECT_EQ(saved.size(), 16u) << saved.dump();
    QFile::remove(home.filePath(QStringLiteral("ui.log")));
    const ProgramRun second = run_program(home,
                                          "size 1600,1000\n"
                                          "idle\n"
                                          "file \"" +
                                              again_json.toUtf8() +
                                              "\"\n"
                                              "command 40185\n"
                                              "quit\n",
                                          {project});
    ASSERT_EQ(second.exit_code, 0) << second.output.toStdString();
    EXPECT_FALSE(second.ui_log.contains(QStringLiteral("box\t"))) << second.ui_log.toStdString();
    const nlohmann::json reopened = form_objects(again_json);
    EXPECT_EQ(reopened.size(), 16u) << reopened.dump();
    EXPECT_TRUE(same_json(reopened, saved));
}

TEST(FormLibraryE2E, AFormFromTheLibraryBecomesTheSamplesFormAsOneUndoStep)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString library = home.filePath(QStringLiteral("plan.lytx"));
    const ProgramRun made = run_program(home, QByteArray(kNewProject) + "file \"" + library.toUtf8() +
                                                  "\"\ncommand 33022\nidle\nquit\n");
    ASSERT_EQ(made.exit_code, 0) << made.output.toStdString();
    ASSERT_TRUE(QFile::exists(library)) << made.ui_log.toStdString();

    // On a copy of the sample, started in the library's folder so that the library page lists
    // it: 32970 shows the form library, whose one file is double-clicked in the page's file list;
    // the project is written as JSON before, after and after one Ctrl+Z, and not saved at the end.
    const QString project = home.filePath(QStringLiteral("project.veltax"));
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(platform::testing::source_path("/data/samples/sample.veltax")), project));
    QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
    const auto json = [&](const char* name) { return home.filePath(QString::fromLatin1(name)); };
    QFile::remove(home.filePath(QStringLiteral("ui.log")));
    const ProgramRun run = run_program(home,
                                       "size 1600,1000\n"
                                       "waitfor \"project.veltax - Velta-X\"\n"
                                       "file \"" +
                                           json("before.json").toUtf8() +
                                           "\"\n"
                                           "command 40185\n"
                                           "command 32970\n"
                                           "idle\n"
                                           "dblclick left 70,497\n"
                                           "idle\n"
                                           "file \"" +
                                           json("applied.json").toUtf8() +
                                           "\"\n"
                                           "command 40185\n"
                                           "key ctrl+z\n"
                                           "idle\n"
                                           "file \"" +
                                           json("undone.json").toUtf8() +
                                           "\"\n"
                                           "command 40185\n"
                                           "answer IDNO\n"
                                           "quit\n",
                                       {project}, {}, home.path());
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    const nlohmann::json before = form_json(json("before.json")), applied = form_json(json("applied.json")),
                         undone = form_json(json("undone.json"));
    ASSERT_FALSE(before.is_null());
    ASSERT_FALSE(applied.is_null());
    EXPECT_NE(applied["objs"], before["objs"]) << "the library's form was not applied";
    EXPECT_TRUE(same_json(undone, before)) << "one undo did not give the sample's form back";
    // Only the offer to show the form pane was asked: the undo took the project back to the state
    // it was opened in, so quitting asks nothing.
    EXPECT_EQ(run.ui_log.count(QStringLiteral("box\t")), 1) << run.ui_log.toStdString();
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("フォームビューを表示しますか"))) << run.ui_log.toStdString();
    EXPECT_TRUE(QFile::exists(project));
}

// A user whose registered defaults file has gone: File > New still gives a project whose print
// form has the system strings, item columns and calendar rows a new user gets, shown in the
// network view; saved and opened again, its form reads back as it was written.
TEST(FormLibraryE2E, WithoutItsDefaultsFileANewProjectsFormReadsBackAsSaved)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A first start registers the user's defaults file beside the registry store; then it goes.
    const ProgramRun first = run_program(home, "idle\nquit\n");
    ASSERT_EQ(first.exit_code, 0) << first.output.toStdString();
    ASSERT_TRUE(QFile::remove(home.filePath(QStringLiteral("defaults.xml"))));

    const QString project = home.filePath(QStringLiteral("工事.veltax"));
    const QString first_json = home.filePath(QStringLiteral("first.json"));
    const QString again_json = home.filePath(QStringLiteral("again.json"));
    QFile::remove(home.filePath(QStringLiteral("ui.log")));
    const ProgramRun run = run_program(home, QByteArray(kNewProject) +
                                                 "shot new_project\n"
                                                 "file \"" +
                                                 first_json.toUtf8() +
                                                 "\"\n"
                                                 "command 40185\n"
                                                 "file \"" +
                                                 project.toUtf8() +
                                                 "\"\n"
                                                 "command 57604\n"
                                                 "quit\n");
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    ASSERT_TRUE(QFile::exists(project)) << run.ui_log.toStdString();
    const QImage shot(home.filePath(QStringLiteral("new_project.png")));
    ASSERT_EQ(shot.size(), QSize(1600, 1000));
    const QImage network = shot.copy(QRect(255, 195, 1020, 300));
    veltax_test::expect_golden(network, "form_new_project_without_defaults",
                               network.width() * network.height() / 50);

    QFile::remove(home.filePath(QStringLiteral("ui.log")));
    const ProgramRun second = run_program(home,
                                          "size 1600,1000\n"
                                          "waitfor \"工事.veltax - Velta-X\"\n"
                                          "file \"" +
                                              again_json.toUtf8() +
                                              "\"\n"
                                              "command 40185\n"
                                              "quit\n",
                                          {project});
    ASSERT_EQ(second.exit_code, 0) << second.output.toStdString() << second.ui_log.toStdString();
    // Opening the saved project changed nothing in it: no question to save at the end.
    EXPECT_FALSE(second.ui_log.contains(QStringLiteral("box\t"))) << second.ui_log.toStdString();

    const nlohmann::json saved = form_json(first_json), reopened = form_json(again_json);
    ASSERT_FALSE(saved.is_null());
    const nlohmann::json& meta = saved["meta"];
    ASSERT_TRUE(meta.is_object()) << saved.dump();
    EXPECT_EQ(meta["sysquote"]["member"].size(), 18u) << meta["sysquote"].dump();
    EXPECT_FALSE(meta["fieldset"].is_null());
    EXPECT_FALSE(meta["calset"].is_null());
    EXPECT_TRUE(same_json(reopened["meta"], meta));
    EXPECT_TRUE(same_json(reopened["objs"], saved["objs"]));
}

// Registered over a library file shared under a second name (another user's, as the superuser),
// the print form is saved as every document is: once the overwrite is confirmed, the one file
// under both names, with its owner and permissions, holding the registered form.
TEST(FormLibraryE2E, RegisteringOverASharedLibraryFileKeepsItsOwnerPermissionsAndOtherNames)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString library = home.filePath(QStringLiteral("共有.lytx"));
    platform::testing::SharedFile shared(QFile::encodeName(library).toStdString(), "an older form");
    const QString project = veltax_test::sample_copy(home, QStringLiteral("project.veltax"));
    const ProgramRun run = run_program(home,
                                       "size 1600,1000\n"
                                       "waitfor \"project.veltax - Velta-X\"\n"
                                       "file \"" +
                                           library.toUtf8() +
                                           "\"\n"
                                           "answer IDYES\n"
                                           "command 33022\n"
                                           "idle\n"
                                           "quit\n",
                                       {project});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_TRUE(run.ui_log.contains(QStringLiteral("同じファイル名が既に存在します"))) << run.ui_log.toStdString();
    shared.expect_kept();
    const auto read = platform::testing::run_process(
        {SUITE_PYTHON, platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/read_library.py"), "form",
         shared.other_name()});
    ASSERT_EQ(read.exit_code, 0) << read.output;
    EXPECT_NE(read.output.find("image=True"), std::string::npos) << read.output;
}
