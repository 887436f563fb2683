// The real program's backups at the next start and where another local user could reach them.
// A backup offered at a start that is given a file is asked for once, in this process: Yes brings
// it back under the project's own name, marked unsaved, with the file on disk untouched; No
// deletes it and the file given opens. A state folder that is not the user's own, that others may
// write into, or that cannot be made is told once and keeps no backup; backups and run records
// are readable by the user only; and a backup replaced by a link to another file is not offered,
// nor is anything written through it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "program_run.h"

namespace {

using veltax_test::file_bytes;
using veltax_test::ProgramRun;
using veltax_test::run_program;
using veltax_test::sample_copy;

constexpr char kRestoreQuestion[] = "を復元しますか?";
constexpr char kFolderRefused[] = "ほかのユーザーも書き込めるため使用しません";

// The program started on `file`, every activity of the sample deleted, then ended by SIGTERM (as a
// logout does): it backs the project up before it ends.
ProgramRun edit_and_end_by_signal(const QTemporaryDir& home, const QString& file)
{
    return apps_test::run_scripted(home,
                                   "size 1600,1000\n"
                                   "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                   "click left 700,600\n"
                                   "key ctrl+a\n"
                                   "key delete\n"
                                   "idle\n"
                                   "shot edited\n"
                                   "wait 60000\n"
                                   "quit\n",
                                   {.binary = QStringLiteral("velta-x"),
                                    .args = {file},
                                    .fresh_log = true,
                                    .signal_number = SIGTERM,
                                    .signal_after_file = QStringLiteral("edited.png")});
}

// The same, for a test that goes on to the next start.
void back_up_by_signal(const QTemporaryDir& home, const QString& file)
{
    const ProgramRun ended = edit_and_end_by_signal(home, file);
    ASSERT_EQ(ended.exit_code, 128 + SIGTERM) << ended.output.toStdString();
    QFile::remove(home.filePath(QStringLiteral("ui.log")));
}

QDir autosave_folder(const QTemporaryDir& home)
{
    return QDir(home.filePath(QStringLiteral("velta-x/autosave")));
}

// The backups left in the program's state folder.
QStringList backups(const QTemporaryDir& home)
{
    return autosave_folder(home).entryList({QStringLiteral("*.veltax")}, QDir::Files | QDir::System | QDir::Hidden);
}

// The pixels of the network area that differ between two shots.
int network_changes(const QImage& a, const QImage& b)
{
    return veltax_test::differing_pixels(a, b, QRect(300, 250, 1000, 500));
}

TEST(RestoreAtStart, StartedOnTheProjectsFileTheBackupIsOfferedOnceAndComesBackInThisProcess)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = sample_copy(home);
    const QByteArray saved = file_bytes(file);
    ASSERT_FALSE(saved.isEmpty());
    ASSERT_NO_FATAL_FAILURE(back_up_by_signal(home, file));
    ASSERT_EQ(backups(home).size(), 1) << "the signal left no backup";

    // Started again on the same file (a double click on it): the offer's default answer, Yes. The
    // restored project is unsaved, and its caption says so.
    const ProgramRun again = run_program(home,
                                         "size 1600,1000\n"
                                         "waitfor \"*駅前ビル.veltax - Velta-X\"\n"
                                         "shot restored\n"
                                         "answer IDNO\n"
                                         "quit\n",
                                         {file});
    ASSERT_EQ(again.exit_code, 0) << again.output.toStdString() << again.ui_log.toStdString();
    EXPECT_EQ(again.ui_log.count(QString::fromUtf8(kRestoreQuestion)), 1) << again.ui_log.toStdString();
    EXPECT_TRUE(again.ui_log.contains(QStringLiteral("「") + file + QStringLiteral("」を復元しますか?")))
        << again.ui_log.toStdString();
    EXPECT_TRUE(again.ui_log.contains(QStringLiteral("への変更を保存しますか?")))
        << "the restored edit is not marked unsaved:\n"
        << again.ui_log.toStdString();
    EXPECT_EQ(file_bytes(file), saved) << "the file on disk was changed";
    EXPECT_TRUE(backups(home).isEmpty()) << backups(home).join(u',').toStdString();

    const QImage edited(home.filePath(QStringLiteral("edited.png"))),
        restored(home.filePath(QStringLiteral("restored.png")));
    ASSERT_EQ(edited.size(), QSize(1600, 1000));
    ASSERT_EQ(restored.size(), QSize(1600, 1000));
    EXPECT_LT(network_changes(edited, restored), 200) << "the restored project is not the edited one";
}

TEST(RestoreAtStart, StartedOnAnotherFileABackupDeclinedIsGoneAndTheFileOpens)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = sample_copy(home);
    const QString other = sample_copy(home, QStringLiteral("別の工事.veltax"));
    const QByteArray saved = file_bytes(file);
    ASSERT_NO_FATAL_FAILURE(back_up_by_signal(home, file));
    ASSERT_EQ(backups(home).size(), 1);

    // No (7) to the offer, given before the start.
    const ProgramRun again = run_program(home,
                                         "size 1600,1000\n"
                                         "waitfor \"別の工事.veltax - Velta-X\"\n"
                                         "quit\n",
                                         {other}, {QStringLiteral("SUITE_START_ANSWERS=7")});
    ASSERT_EQ(again.exit_code, 0) << again.output.toStdString() << again.ui_log.toStdString();
    EXPECT_EQ(again.ui_log.count(QString::fromUtf8(kRestoreQuestion)), 1) << again.ui_log.toStdString();
    EXPECT_FALSE(again.ui_log.contains(QStringLiteral("への変更を保存しますか?"))) << again.ui_log.toStdString();
    EXPECT_EQ(file_bytes(file), saved);
    EXPECT_TRUE(backups(home).isEmpty()) << backups(home).join(u',').toStdString();
}

mode_t mode_of(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

struct ForeignFolder {
    const char* what;
    std::function<bool(const QString&)> make;  // turns the program's state folder into such a one
    bool needs_root;
};

TEST(BackupSafety, AStateFolderNotTheUsersOwnIsRefusedOnceAndKeepsNoBackup)
{
    const ForeignFolder cases[] = {
        {"others may write into it",
         [](const QString& folder) { return ::chmod(QFile::encodeName(folder).constData(), 0777) == 0; }, false},
        {"another user's",
         [](const QString& folder) { return ::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0; }, true},
    };
    for (const ForeignFolder& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_root && ::geteuid() != 0) continue;  // only root can give a folder away
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString file = sample_copy(home);
        const QString folder = home.filePath(QStringLiteral("velta-x"));
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/autosave")));
        ASSERT_TRUE(c.make(folder));

        // Without backups the signal ends the program as it comes.
        const ProgramRun ended = edit_and_end_by_signal(home, file);
        ASSERT_TRUE(QFile::exists(home.filePath(QStringLiteral("edited.png")))) << ended.output.toStdString();
        EXPECT_EQ(ended.ui_log.count(QString::fromUtf8(kFolderRefused)), 1) << ended.ui_log.toStdString();
        EXPECT_TRUE(autosave_folder(home).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty())
            << autosave_folder(home).entryList(QDir::Files).join(u',').toStdString();
    }
}

TEST(BackupSafety, BackupsAndRunRecordsAreTheUsersAloneAndALinkedBackupIsNotOffered)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = sample_copy(home);
    const ProgramRun ended = edit_and_end_by_signal(home, file);
    ASSERT_EQ(ended.exit_code, 128 + SIGTERM) << ended.output.toStdString();
    const QDir folder = autosave_folder(home);
    const QStringList backups = folder.entryList({QStringLiteral("*.veltax")}, QDir::Files);
    const QStringList records = folder.entryList({QStringLiteral("run-*.list")}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(mode_of(folder.filePath(backups[0])), 0600u);
    EXPECT_EQ(mode_of(folder.filePath(records[0])), 0600u);

    // Another user's doing, had they reached the folder: the backup becomes a link to a file of
    // the victim's. It is not offered, and the file it leads to is left as it is.
    const QString victim = home.filePath(QStringLiteral("メモ.txt"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a small file of the user's, 37 bytes\n");
    }
    const QByteArray victim_bytes = file_bytes(victim);
    ASSERT_TRUE(QFile::remove(folder.filePath(backups[0])));
    ASSERT_TRUE(QFile::link(victim, folder.filePath(backups[0])));

    QFile::remove(home.filePath(QStringLiteral("ui.log")));
    const ProgramRun again = run_program(home, "size 1600,1000\n"
                                               "idle\n"
                                               "quit\n");
    ASSERT_EQ(again.exit_code, 0) << again.output.toStdString();
    EXPECT_FALSE(again.ui_log.contains(QString::fromUtf8(kRestoreQuestion))) << again.ui_log.toStdString();
    EXPECT_EQ(file_bytes(victim), victim_bytes);
}

// The state folder cannot be made (a file stands where it would be): the user is told once that
// no backups are kept, and the program goes on.
TEST(BackupSafety, AStateFolderThatCannotBeMadeIsToldOnce)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString state = home.filePath(QStringLiteral("state"));
    {
        QFile f(state);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a file, not a folder");
    }
    const ProgramRun run =
        run_program(home, "size 1600,1000\nidle\nquit\n", {}, {QStringLiteral("XDG_STATE_HOME=") + state});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("自動保存用のフォルダー「") + state +
                               QStringLiteral("/velta-x/autosave」に書き込めません")),
              1)
        << run.ui_log.toStdString();
}

}  // namespace
