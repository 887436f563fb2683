// The three editors keep the planner's files alike, each started as a user starts it (the build's
// registry store, the shipped defaults) and driven by an input script offscreen: a damaged file is
// refused by name and never written, a file another program changed since it was opened is
// overwritten only when the user says so, what is no file (a named pipe, a folder) is refused at
// once (by an open, and by an insert of a file into an item), and a save removes only the
// leftovers of saves whose process has ended.
#include <platform/storage/safe_save.h>
#include <platform/testing/paths.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "editor_files_fixture.h"

namespace {

namespace fs = std::filesystem;
using apps_test::bytes_of;
using apps_test::EditorFiles;
using apps_test::kPrograms;
using apps_test::write_bytes;

constexpr const char* kAlreadyEditing = "既に編集中です";

// A temporary file of the suite's own kind left in `dir` by a process that has ended: this test
// program started again to make one and end without removing it, as a killed save does.
QString leftover_of_ended_process(const QString& dir, const char* kind)
{
    QProcess maker;
    maker.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--leave-temp"), dir, QString::fromLatin1(kind)});
    EXPECT_TRUE(maker.waitForFinished(30000));
    const QString name = QString::fromUtf8(maker.readAllStandardOutput()).trimmed();
    EXPECT_TRUE(platform::storage::is_temp_name(name.toStdString())) << name.toStdString();
    EXPECT_TRUE(QFile::exists(dir + u'/' + name));
    return name;
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorFiles, ::testing::ValuesIn(kPrograms), apps_test::program_name<apps_test::Program>);

// A file zero-filled after a crash (its leading size field reads 0) is no document: it is
// refused with the message that names it, and the save keys afterwards write nothing to it.
TEST_P(EditorFiles, AZeroFilledFileIsRefusedByNameAndNothingIsWrittenToIt)
{
    const QString file = sample_copy(QStringLiteral("壊れた"));
    ASSERT_FALSE(file.isEmpty());
    const QByteArray zeros(bytes_of(file).size(), '\0');
    write_bytes(file, zeros);
    // Opened from the open command, in a program that then stays, its save keys follow; given on
    // the command line, the start ends by itself, as with every file that cannot be opened there.
    const QByteArray save_keys = "key ctrl+s\nidle\ncommand 57603\nidle\n";
    const bool dialog = !GetParam().open_command.isEmpty();
    const auto r = dialog ? run("size 1200,800\nidle\n" + open_lines(file) + save_keys + "quit\n")
                          : run("size 1200,800\nidle\n" + save_keys + "quit\n", {file});
    ASSERT_NE(r.exit_code, -1) << r.output.toStdString() << r.ui_log.toStdString();
    if (dialog) {
        EXPECT_EQ(r.exit_code, 0);
    }
    EXPECT_TRUE(r.ui_log.contains(QStringLiteral("ファイル「") + file +
                                  QStringLiteral("」は形式が正しくないか、壊れているため開けませんでした。")))
        << r.ui_log.toStdString();
    EXPECT_FALSE(r.ui_log.contains(QString::fromUtf8(kAlreadyEditing))) << r.ui_log.toStdString();
    EXPECT_EQ(bytes_of(file), zeros);
}

// Another program writes the open file (replacing it by a rename, or rewriting it in place): the
// save asks first; No keeps their file, Yes writes the document over it.
TEST_P(EditorFiles, AFileChangedByAnotherProgramIsOverwrittenOnlyWhenTheUserSaysSo)
{
    const QByteArray theirs = "written by another program";
    for (const bool in_place : {false, true}) {
        SCOPED_TRACE(in_place ? "rewritten in place, answered Yes" : "replaced by a rename, answered No");
        const QString file = sample_copy(in_place ? QStringLiteral("inplace") : QStringLiteral("renamed"));
        ASSERT_FALSE(file.isEmpty());
        QFile::remove(path(QStringLiteral("opened.png")));
        QFile::remove(path(QStringLiteral("changed")));
        const QByteArray answer = in_place ? "IDYES" : "IDNO";
        // The save waits until the test has changed the file (it then makes "changed").
        const auto r = run("size 1200,800\nidle\nshot opened\nwaitfile \"" + path(QStringLiteral("changed")).toUtf8() +
                               "\" 30000\nanswer " + answer + "\ncommand 57603\nquit\n",
                           {file}, [&] {
                               if (in_place) {
                                   write_bytes(file, theirs);
                               } else {
                                   write_bytes(file + QStringLiteral(".new"), theirs);
                                   ASSERT_EQ(::rename((file + QStringLiteral(".new")).toUtf8().constData(),
                                                      file.toUtf8().constData()),
                                             0);
                               }
                           });
        ASSERT_EQ(r.exit_code, 0) << r.output.toStdString() << r.ui_log.toStdString();
        const QString question = QStringLiteral("ファイル「") + file +
                                 QStringLiteral("」は、開いた後に他のプログラムによって変更されています。上書きしますか？\t");
        EXPECT_EQ(r.ui_log.count(question), 1) << r.ui_log.toStdString();
        if (in_place) {
            EXPECT_TRUE(r.ui_log.contains(question + u'6')) << r.ui_log.toStdString();
            EXPECT_GT(bytes_of(file).size(), theirs.size());
        } else {
            EXPECT_TRUE(r.ui_log.contains(question + u'7')) << r.ui_log.toStdString();
            EXPECT_EQ(bytes_of(file), theirs);
        }
    }
}

// A named pipe (whose opening would wait for a writer for ever) and a folder chosen in the open
// dialog are refused at once, each with a message that says what it is, never as a file someone
// is editing; the pipe stays a pipe. A file this user may not read gets the access message (not
// checkable as the superuser, who reads every file). Given on the command line, the pipe ends
// the start at once with the same message, as every file that cannot be opened there does.
TEST_P(EditorFiles, WhatIsNoFileIsRefusedAtOnceWithAMessageThatFitsIt)
{
    const QString pipe = path(QStringLiteral("pipe.") + extension());
    const QString folder = path(QStringLiteral("folder.") + extension());
    ASSERT_EQ(::mkfifo(pipe.toUtf8().constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(folder));
    QByteArray script = "size 1200,800\nidle\n" + open_lines(pipe) + open_lines(folder);
    const QString unreadable = sample_copy(QStringLiteral("unreadable"));
    ASSERT_FALSE(unreadable.isEmpty());
    ASSERT_EQ(::chmod(unreadable.toUtf8().constData(), 0), 0);
    const bool superuser = ::geteuid() == 0;
    if (GetParam().open_command.isEmpty()) {
        // One start for each, each ending by itself.
        for (const QString& path : {pipe, folder, unreadable}) {
            if (path == unreadable && superuser) continue;
            const auto r = run("size 1200,800\nidle\nquit\n", {path});
            EXPECT_NE(r.exit_code, -1) << "the start ended by itself";
            EXPECT_EQ(r.ui_log.count(QStringLiteral("box\t")), 1) << r.ui_log.toStdString();
            EXPECT_TRUE(r.ui_log.contains(QStringLiteral("「") + path + QStringLiteral("」"))) << r.ui_log.toStdString();
            EXPECT_TRUE(r.ui_log.contains(path == pipe     ? QStringLiteral("は名前付きパイプのため、開けませんでした。")
                                          : path == folder ? QStringLiteral("はフォルダーのため、開けませんでした。")
                                                           : QStringLiteral("へのアクセスが許可されていません。")))
                << r.ui_log.toStdString();
            EXPECT_FALSE(r.ui_log.contains(QString::fromUtf8(kAlreadyEditing))) << r.ui_log.toStdString();
        }
        return;
    }
    if (!superuser) script += open_lines(unreadable);
    const auto r = run(script + "quit\n");
    ASSERT_EQ(r.exit_code, 0) << r.output.toStdString() << r.ui_log.toStdString();
    apps_test::expect_pipe_and_folder_refused(r.ui_log, pipe, folder);
    if (!superuser) {
        EXPECT_TRUE(r.ui_log.contains(QStringLiteral("ファイル「") + unreadable +
                                      QStringLiteral("」へのアクセスが許可されていません。")))
            << r.ui_log.toStdString();
    }
    EXPECT_FALSE(r.ui_log.contains(QString::fromUtf8(kAlreadyEditing))) << r.ui_log.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(pipe.toUtf8().constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    const auto started = run("size 1200,800\nidle\nquit\n", {pipe});
    EXPECT_NE(started.exit_code, -1) << "the start ended by itself";
    EXPECT_TRUE(started.ui_log.contains(QStringLiteral("「") + pipe + QStringLiteral("」は名前付きパイプのため")))
        << started.ui_log.toStdString();
}

// A file inserted into an item (the insert chooser's file entry) is read as every document is:
// a named pipe (whose opening would wait for a writer for ever), a folder and a link to
// /dev/zero (which never ends) are refused at once, each with the message every open gives for
// what it is. The pipe stays a pipe.
TEST(EditorInserts, WhatIsNoRegularFileIsRefusedAtOnceWhenInsertedAsAFile)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = apps_test::copy_into_home(
        home, QString::fromStdString(platform::testing::source_path("/data/samples/sample.itm")),
        QStringLiteral("plan.itm"));
    ASSERT_FALSE(file.isEmpty());
    const QString pipe = home.filePath(QStringLiteral("pipe.pdf"));
    const QString folder = home.filePath(QStringLiteral("folder.pdf"));
    const QString zero = home.filePath(QStringLiteral("zero.pdf"));
    ASSERT_EQ(::mkfifo(pipe.toUtf8().constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::symlink("/dev/zero", zero.toUtf8().constData()), 0);
    // In the first child item, one insert of each through the chooser's file entry.
    QByteArray script = "size 1200,800\nwaitfor プロパティ\ncommand 244\nidle\n";
    for (const QString& chosen : {pipe, folder, zero})
        script += "insert \"ファイルから作成\"\nfile \"" + chosen.toUtf8() + "\"\ncommand 57856\nidle\n";
    const auto r = apps_test::run_scripted(home, script + "quit\n",
                                           {.binary = QStringLiteral("rostelx"),
                                            .args = {file},
                                            .working_dir = home.path(),
                                            .home_is_test_dir = true,
                                            .fresh_log = true});
    ASSERT_EQ(r.exit_code, 0) << r.output.toStdString() << r.ui_log.toStdString();
    EXPECT_EQ(r.ui_log.count(QStringLiteral("insert\tファイルから作成\t")), 3) << r.ui_log.toStdString();
    apps_test::expect_pipe_and_folder_refused(r.ui_log, pipe, folder);
    EXPECT_TRUE(r.ui_log.contains(QStringLiteral("「") + zero +
                                  QStringLiteral("」はデバイスのため、開けませんでした。ファイルを選んでください。")))
        << r.ui_log.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(pipe.toUtf8().constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Beside the file: the leftover of a save whose process has ended, and files of the user whose
// names only look like a save's. The save removes the leftover and nothing else.
TEST_P(EditorFiles, ASaveRemovesTheLeftoversOfEndedSavesAndNoFileOfTheUser)
{
    const QString file = sample_copy(QStringLiteral("plan"));
    ASSERT_FALSE(file.isEmpty());
    const QString dead = leftover_of_ended_process(home_.path(), "save");
    const QStringList users = {QStringLiteral("user.~12345678.tmp"), QStringLiteral("見積.~20261216.tmp"),
                               QStringLiteral(".~0badf00d.tmp")};
    for (const QString& name : users)
        write_bytes(path(name), "the user's own");
    const auto r = run("size 1200,800\nidle\ncommand 57603\nidle\nquit\n", {file});
    ASSERT_EQ(r.exit_code, 0) << r.output.toStdString() << r.ui_log.toStdString();
    EXPECT_FALSE(r.ui_log.contains(QStringLiteral("box\t"))) << r.ui_log.toStdString();
    EXPECT_FALSE(QFile::exists(path(dead)));
    for (const QString& name : users)
        EXPECT_EQ(bytes_of(path(name)), "the user's own") << name.toStdString();
    for (const QString& name : QDir(home_.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(platform::storage::is_temp_name(name.toStdString())) << name.toStdString();
}

// The signed JSON export draws its picture into a file of the temporary folder: the next export
// removes the file an ended export left there, never a file of the user's, and leaves none of its
// own.
TEST(EditorExports, TheJsonExportRemovesThePictureFilesOfEndedExportsOnly)
{
    const struct {
        const char* binary;
        const char* sample;
        QByteArray export_lines;  // %1: the JSON file
    } cases[] = {
        // The form editor draws its export's picture in memory.
        {"velta-x", "sample.veltax", "file \"%1\"\ncommand 40185\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.binary);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString temp = home.filePath(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkdir(temp));
        const QString file = apps_test::copy_into_home(
            home,
            QString::fromStdString(platform::testing::source_path("/data/samples/")) + QString::fromLatin1(c.sample),
            QStringLiteral("plan.") + QFileInfo(QString::fromLatin1(c.sample)).suffix());
        ASSERT_FALSE(file.isEmpty());
        const QString dead = leftover_of_ended_process(temp, "pdf");
        write_bytes(temp + QStringLiteral("/pdfA1b2C3.tmp"), "the user's own");
        const QString json = home.filePath(QStringLiteral("plan.json"));
        const QByteArray script = "size 1200,800\nidle\n" +
                                  QString::fromUtf8(c.export_lines).arg(json).toUtf8() + "idle\nquit\n";
        const auto r = apps_test::run_scripted(home, script,
                                               {.binary = QString::fromLatin1(c.binary),
                                                .args = {file},
                                                .env_overrides = {QStringLiteral("TMPDIR=") + temp},
                                                .working_dir = home.path(),
                                                .home_is_test_dir = true,
                                                .fresh_log = true});
        ASSERT_EQ(r.exit_code, 0) << r.output.toStdString() << r.ui_log.toStdString();
        ASSERT_TRUE(QFile::exists(json)) << r.ui_log.toStdString();
        EXPECT_TRUE(bytes_of(json).contains("\"type\":\"pdf\"")) << "the export drew its picture";
        EXPECT_FALSE(QFile::exists(temp + u'/' + dead));
        EXPECT_EQ(bytes_of(temp + QStringLiteral("/pdfA1b2C3.tmp")), "the user's own");
        EXPECT_EQ(QDir(temp).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("pdfA1b2C3.tmp")});
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Started by a test to leave a temporary file of the suite behind and end, as a killed save
    // or export does: its name is printed.
    if (argc == 4 && std::string(argv[1]) == "--leave-temp") {
        platform::storage::UniqueFd fd;
        std::string made;
        if (FAILED(platform::storage::create_owned_temp(argv[2], argv[3], fd, made))) return 1;
        std::printf("%s\n", fs::path(made).filename().c_str());
        return 0;
    }
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
