// The real program's backups at the next start and where another local user could reach them.
// A backup offered at a start that is given a file is asked for once, in this process: Yes brings
// it back under the project's own name, marked unsaved, with the file on disk untouched; No
// deletes it and the file given opens. A state folder that is not the user's own, that others may
// write into, or that cannot be made is told once and keeps no backup; backups and run records
// are readable by the user only; and a backup replaced by a link to another file is not offered,
// nor is anything written through it.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <thread>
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

// The names in a folder as the file system's bytes (a name of no UTF-8 text included, which a
// listing through Qt leaves out).
QList<QByteArray> entry_names(const QDir& folder)
{
    QList<QByteArray> out;
    if (DIR* d = ::opendir(QFile::encodeName(folder.path()).constData())) {
        while (const dirent* e = ::readdir(d))
            if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0) out.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The backups left in the program's state folder.
QStringList backups(const QTemporaryDir& home)
{
    QStringList out;
    for (const QByteArray& name : entry_names(autosave_folder(home)))
        if (name.endsWith(".veltax")) out.push_back(QFile::decodeName(name));
    return out;
}

mode_t mode_of(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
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

// Under a common umask (002 where each user has a group of their own, 022) the editor keeps its
// backups, and its state folders are the user's alone: made 0700, or, left open by an earlier
// version, made 0700 and used.
TEST(BackupFolders, UnderACommonUmaskTheEditorKeepsABackupAndBothFoldersAreTheUsersAlone)
{
    const struct {
        const char* what;
        mode_t umask;
        mode_t existing;  // 0: no folders yet
    } cases[] = {
        {"umask 002", 002, 0},
        {"umask 022", 022, 0},
        {"folders left 0775 by an earlier version", 002, 0775},
        {"folders others may write into", 022, 0777},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString file = sample_copy(home);
        const QString program = home.filePath(QStringLiteral("velta-x"));
        if (c.existing) {
            ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/autosave")));
            ASSERT_EQ(::chmod(QFile::encodeName(program + QStringLiteral("/autosave")).constData(), c.existing), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), c.existing), 0);
        }
        const mode_t before = ::umask(c.umask);
        const ProgramRun ended = edit_and_end_by_signal(home, file);
        ::umask(before);
        EXPECT_EQ(ended.exit_code, 128 + SIGTERM) << ended.output.toStdString();
        EXPECT_FALSE(ended.ui_log.contains(QStringLiteral("自動保存用のフォルダー"))) << ended.ui_log.toStdString();
        EXPECT_EQ(backups(home).size(), 1) << "no backup was kept";
        EXPECT_EQ(mode_of(program), 0700u);
        EXPECT_EQ(mode_of(program + QStringLiteral("/autosave")), 0700u);
    }
}

// A state folder that is a link, or another user's, is refused once and keeps no backup; it is
// only looked at: its mode (and the mode of what a link leads to) is left as it was.
TEST(BackupSafety, AStateFolderThatIsALinkOrAnotherUsersIsRefusedOnceAndLeftAsItIs)
{
    const struct {
        const char* what;
        const char* folder;  // under the test's state home
        bool link;           // a link to a folder of the user's elsewhere; else another user's folder
    } cases[] = {
        {"autosave is a link", "velta-x/autosave", true},
        {"velta-x is a link", "velta-x", true},
        {"autosave is another user's", "velta-x/autosave", false},
        {"velta-x is another user's", "velta-x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.link && ::geteuid() != 0) {
            std::printf("skipped (%s): only root can give a folder to another user\n", c.what);
            continue;
        }
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString file = sample_copy(home);
        const QString folder = home.filePath(QString::fromUtf8(c.folder));
        const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("velta-x"))));
        ASSERT_EQ(::chmod(QFile::encodeName(home.filePath(QStringLiteral("velta-x"))).constData(), 0700), 0);
        QString looked_at = folder;
        if (c.link) {
            ASSERT_TRUE(QDir().mkpath(elsewhere + QStringLiteral("/autosave")));
            QDir(folder).removeRecursively();
            ASSERT_TRUE(QFile::link(elsewhere, folder));
            looked_at = elsewhere;
        } else {
            ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("velta-x/autosave"))));
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(looked_at).constData(), 0775), 0);

        // Without backups the signal ends the program as it comes.
        const ProgramRun ended = edit_and_end_by_signal(home, file);
        ASSERT_TRUE(QFile::exists(home.filePath(QStringLiteral("edited.png")))) << ended.output.toStdString();
        EXPECT_EQ(ended.ui_log.count(QString::fromUtf8(kFolderRefused)), 1) << ended.ui_log.toStdString();
        EXPECT_EQ(mode_of(looked_at), 0775u);
        if (c.link) {
            EXPECT_TRUE(QFileInfo(folder).isSymLink());
        }
        for (const QString& place :
             {elsewhere, elsewhere + QStringLiteral("/autosave"), home.filePath(QStringLiteral("velta-x/autosave"))})
            EXPECT_TRUE(QDir(place).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty())
                << place.toStdString();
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

// The editor started on the file, the offer taken (its default answer), the restored project
// shown, and then killed at once (a second crash) or after `then` (more script lines).
ProgramRun restore_then_kill(const QTemporaryDir& home, const QString& file, const QByteArray& then = {})
{
    return apps_test::run_scripted(home,
                                   "size 1600,1000\n"
                                   "waitfor \"*駅前ビル.veltax - Velta-X\"\n" +
                                       then +
                                       "shot killed\n"
                                       "wait 60000\n"
                                       "quit\n",
                                   {.binary = QStringLiteral("velta-x"),
                                    .args = {file},
                                    .fresh_log = true,
                                    .signal_number = SIGKILL,
                                    .signal_after_file = QStringLiteral("killed.png")});
}

// A second crash right after a restore: the restored work is offered again at the next start.
TEST(RestoreAtStart, ARestoredProjectIsOfferedAgainAfterASecondCrash)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = sample_copy(home);
    ASSERT_NO_FATAL_FAILURE(back_up_by_signal(home, file));
    const ProgramRun crashed = restore_then_kill(home, file);
    ASSERT_TRUE(QFile::exists(home.filePath(QStringLiteral("killed.png")))) << crashed.ui_log.toStdString();
    EXPECT_EQ(crashed.ui_log.count(QString::fromUtf8(kRestoreQuestion)), 1) << crashed.ui_log.toStdString();

    QFile::remove(home.filePath(QStringLiteral("ui.log")));
    const ProgramRun again = run_program(home,
                                         "size 1600,1000\n"
                                         "waitfor \"*駅前ビル.veltax - Velta-X\"\n"
                                         "shot restored\n"
                                         "answer IDNO\n"
                                         "quit\n",
                                         {file});
    ASSERT_EQ(again.exit_code, 0) << again.output.toStdString() << again.ui_log.toStdString();
    EXPECT_EQ(again.ui_log.count(QString::fromUtf8(kRestoreQuestion)), 1)
        << "the restored work was not offered again:\n"
        << again.ui_log.toStdString();
    const QImage edited(home.filePath(QStringLiteral("edited.png"))),
        restored(home.filePath(QStringLiteral("restored.png")));
    ASSERT_EQ(restored.size(), QSize(1600, 1000));
    EXPECT_LT(network_changes(edited, restored), 200) << "the restored project is not the edited one";
    // A normal end leaves nothing behind.
    EXPECT_TRUE(backups(home).isEmpty()) << backups(home).join(u',').toStdString();
}

// A restored project saved, then a crash: the next start offers nothing, the file holds the work.
TEST(RestoreAtStart, ASaveThenACrashOffersNothingOlderThanTheFile)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = sample_copy(home);
    const QByteArray original = file_bytes(file);
    ASSERT_NO_FATAL_FAILURE(back_up_by_signal(home, file));
    const ProgramRun crashed = restore_then_kill(home, file,
                                                 "key ctrl+s\n"
                                                 "waitfor \"駅前ビル.veltax - Velta-X\"\n");
    ASSERT_TRUE(QFile::exists(home.filePath(QStringLiteral("killed.png")))) << crashed.ui_log.toStdString();
    ASSERT_NE(file_bytes(file), original) << "the restored work was not saved:\n" << crashed.ui_log.toStdString();
    EXPECT_TRUE(backups(home).isEmpty()) << "the save left its backup: " << backups(home).join(u',').toStdString();

    QFile::remove(home.filePath(QStringLiteral("ui.log")));
    const ProgramRun again = run_program(home,
                                         "size 1600,1000\n"
                                         "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                         "shot reopened\n"
                                         "quit\n",
                                         {file});
    ASSERT_EQ(again.exit_code, 0) << again.output.toStdString() << again.ui_log.toStdString();
    EXPECT_FALSE(again.ui_log.contains(QString::fromUtf8(kRestoreQuestion))) << again.ui_log.toStdString();
    const QImage edited(home.filePath(QStringLiteral("edited.png"))),
        reopened(home.filePath(QStringLiteral("reopened.png")));
    ASSERT_EQ(reopened.size(), QSize(1600, 1000));
    EXPECT_LT(network_changes(edited, reopened), 200) << "the file does not hold the saved work";
}

// The project's file changed after its backup was written (saved by another program): the offer
// says so and names both times. The project's folder is named with a "%s", which the question
// shows as it is (the times used to be filled into it).
TEST(RestoreAtStart, AFileChangedAfterItsBackupIsOfferedSayingSoWithBothTimes)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = home.filePath(QStringLiteral("工事 100%s"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = sample_copy(folder);
    ASSERT_NO_FATAL_FAILURE(back_up_by_signal(home, file));
    ASSERT_EQ(backups(home).size(), 1);
    const QString backup = autosave_folder(home).filePath(backups(home)[0]);
    const QDateTime backup_time(QDate(2026, 3, 2), QTime(10, 0, 0)), file_time(QDate(2026, 3, 2), QTime(10, 5, 30));
    for (const auto& [path, time] : {std::pair{backup, backup_time}, std::pair{file, file_time}}) {
        const timespec times[2] = {{time.toSecsSinceEpoch(), 0}, {time.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    const ProgramRun again = run_program(home,
                                         "size 1600,1000\n"
                                         "waitfor \"駅前ビル.veltax - Velta-X\"\n"
                                         "quit\n",
                                         {file}, {QStringLiteral("SUITE_START_ANSWERS=7")});
    ASSERT_EQ(again.exit_code, 0) << again.output.toStdString() << again.ui_log.toStdString();
    EXPECT_EQ(again.ui_log.count(QString::fromUtf8(kRestoreQuestion)), 1) << again.ui_log.toStdString();
    EXPECT_TRUE(again.ui_log.contains(QStringLiteral("「") + file +
                                      QStringLiteral("」は、自動保存 (2026/03/02 10:00:00) のあとに変更されています "
                                                     "(2026/03/02 10:05:30)。")))
        << again.ui_log.toStdString();
}

// Two editors started together after a crash, as a user may start two by a double click: only one
// asks about the backup (both used to, and the No of one deleted the file the other had just
// taken back). Each has its own script, log and settings; they share the state folder.
TEST(RestoreAtStart, TwoEditorsStartedTogetherAskAboutTheBackupOnce)
{
    QTemporaryDir home, other;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(other.isValid());
    const QString file = sample_copy(home);
    ASSERT_NO_FATAL_FAILURE(back_up_by_signal(home, file));
    ASSERT_EQ(backups(home).size(), 1);

    const QByteArray script = "size 1600,1000\nidle\nquit\n";
    const QString declined = QStringLiteral("SUITE_START_ANSWERS=7");
    ProgramRun first;
    std::thread together([&] {
        first = apps_test::run_scripted(home, script,
                                        {.binary = QStringLiteral("velta-x"),
                                         .env_overrides = {declined},
                                         .fresh_log = true});
    });
    const ProgramRun second = apps_test::run_scripted(
        other, script,
        {.binary = QStringLiteral("velta-x"),
         .env_overrides = {declined, QStringLiteral("XDG_STATE_HOME=") + home.path()},
         .fresh_log = true});
    together.join();
    ASSERT_EQ(first.exit_code, 0) << first.output.toStdString() << first.ui_log.toStdString();
    ASSERT_EQ(second.exit_code, 0) << second.output.toStdString() << second.ui_log.toStdString();
    EXPECT_EQ(first.ui_log.count(QString::fromUtf8(kRestoreQuestion)) +
                  second.ui_log.count(QString::fromUtf8(kRestoreQuestion)),
              1)
        << first.ui_log.toStdString() << "\n--\n"
        << second.ui_log.toStdString();
    EXPECT_TRUE(backups(home).isEmpty()) << backups(home).join(u',').toStdString();
}

// A project whose file name holds bytes of no UTF-8 text is backed up once under those bytes,
// recorded, offered at the next start, and leaves no copy behind after a normal end.
TEST(RestoreAtStart, AProjectNamedWithAByteOfNoUtf8TextIsBackedUpOfferedAndCleanedUp)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString sample = sample_copy(home);
    const QByteArray bytes_path = QFile::encodeName(home.path()) + "/plan-\xff\xfe.veltax";
    ASSERT_EQ(::rename(QFile::encodeName(sample).constData(), bytes_path.constData()), 0);
    const QByteArray shell_args = "\"$(printf 'plan-\\377\\376.veltax')\"";
    const ProgramRun ended = apps_test::run_scripted(home,
                                                     "size 1600,1000\n"
                                                     "idle\n"
                                                     "click left 700,600\n"
                                                     "key ctrl+a\n"
                                                     "key delete\n"
                                                     "idle\n"
                                                     "shot edited\n"
                                                     "wait 60000\n"
                                                     "quit\n",
                                                     {.binary = QStringLiteral("velta-x"),
                                                      .working_dir = home.path(),
                                                      .fresh_log = true,
                                                      .signal_number = SIGTERM,
                                                      .signal_after_file = QStringLiteral("edited.png"),
                                                      .shell_args = shell_args});
    ASSERT_EQ(ended.exit_code, 128 + SIGTERM) << ended.output.toStdString() << ended.ui_log.toStdString();
    const QDir folder = autosave_folder(home);
    const QList<QByteArray> left = entry_names(folder);
    ASSERT_EQ(left.size(), 2) << "one backup and the run's record: " << left.join(',').toStdString();
    // The backup's name and the record keep the name's bytes.
    EXPECT_TRUE(left[0].startsWith("plan-\xff\xfe (") && left[0].endsWith(".veltax")) << left[0].toStdString();
    ASSERT_TRUE(left[1].startsWith("run-")) << left[1].toStdString();
    EXPECT_TRUE(file_bytes(folder.filePath(QString::fromLatin1(left[1]))).contains("\t" + bytes_path + "\t"));

    QFile::remove(home.filePath(QStringLiteral("ui.log")));
    const ProgramRun again = apps_test::run_scripted(home,
                                                     "size 1600,1000\n"
                                                     "idle\n"
                                                     "shot restored\n"
                                                     "answer IDNO\n"
                                                     "quit\n",
                                                     {.binary = QStringLiteral("velta-x"), .fresh_log = true});
    ASSERT_EQ(again.exit_code, 0) << again.output.toStdString() << again.ui_log.toStdString();
    EXPECT_EQ(again.ui_log.count(QString::fromUtf8(kRestoreQuestion)), 1) << again.ui_log.toStdString();
    EXPECT_TRUE(again.ui_log.contains(QStringLiteral("への変更を保存しますか?")))
        << "the restored edit is not marked unsaved:\n"
        << again.ui_log.toStdString();
    const QImage edited(home.filePath(QStringLiteral("edited.png"))),
        restored(home.filePath(QStringLiteral("restored.png")));
    ASSERT_EQ(restored.size(), QSize(1600, 1000));
    EXPECT_LT(network_changes(edited, restored), 200) << "the restored project is not the edited one";
    EXPECT_TRUE(entry_names(folder).isEmpty()) << entry_names(folder).join(',').toStdString();
    // The temporary folder's own clean-up goes through names Qt can spell.
    ::unlink(bytes_path.constData());
}

}  // namespace
