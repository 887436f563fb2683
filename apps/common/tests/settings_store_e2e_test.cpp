// The schedule editor and the item-master editor started as a user starts them when their settings
// store cannot be used: held locked by another process, damaged, cut short, emptied, no file at
// all (a named pipe), or in a folder that cannot be made. Each starts at once, says so once, goes
// on with the shipped defaults, and leaves the store exactly as it was. A lock another process
// takes while the program runs is told once too, and the program still ends at once.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <sys/stat.h>

#include "program_script_run.h"

namespace {

struct Program {
    const char* binary;
};

const Program kPrograms[] = {{"velta-x"}, {"rostelx"}};

using apps_test::bytes_of;
using apps_test::write_bytes;

class SettingsStore : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override { ASSERT_TRUE(home_.isValid()); }

    QString store() const { return home_.filePath(QStringLiteral("user.db")); }
    apps_test::ProgramRun run(const QStringList& env = {}) const
    {
        return apps_test::run_scripted(home_, "size 1200,800\nidle\nshot started\nquit\n",
                                       {.binary = QString::fromLatin1(GetParam().binary),
                                        .env_overrides = env,
                                        .working_dir = home_.path(),
                                        .home_is_test_dir = true,
                                        .fresh_log = true});
    }
    // A first start makes the store, as a user's first day does.
    void first_start()
    {
        const auto r = run();
        ASSERT_EQ(r.exit_code, 0) << r.output.toStdString();
        ASSERT_GT(bytes_of(store()).size(), 4096) << "the first start made no store";
        ASSERT_FALSE(r.ui_log.contains(QStringLiteral("設定ファイル"))) << r.ui_log.toStdString();
    }
    // The program started, told the user once (the text after the store's name), and showed its
    // window.
    void expect_started_and_told(const apps_test::ProgramRun& r, const QString& path, const QString& told) const
    {
        ASSERT_EQ(r.exit_code, 0) << r.output.toStdString() << r.ui_log.toStdString();
        EXPECT_EQ(r.ui_log.count(QStringLiteral("設定ファイル「") + path + QStringLiteral("」") + told), 1)
            << r.ui_log.toStdString();
        EXPECT_TRUE(QFile::exists(home_.filePath(QStringLiteral("started.png"))));
    }

    QTemporaryDir home_;
};

INSTANTIATE_TEST_SUITE_P(Editors, SettingsStore, ::testing::ValuesIn(kPrograms), apps_test::program_name<Program>);

// Another process keeps a write transaction open on the store for as long as the program runs:
// the program used to show nothing until the lock ended, every settings call waiting 30 s.
TEST_P(SettingsStore, AStoreHeldLockedElsewhereIsToldOnceAndTheProgramStarts)
{
    ASSERT_NO_FATAL_FAILURE(first_start());
    const QByteArray before = bytes_of(store());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(store()).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; CREATE TABLE held(x);", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto r = run();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    expect_started_and_told(r, store(), QStringLiteral("は他のプログラムで使用中です"));
    EXPECT_EQ(bytes_of(store()), before);
}

TEST_P(SettingsStore, ADamagedOrCutShortStoreIsToldOnceAndKeptAsItIs)
{
    ASSERT_NO_FATAL_FAILURE(first_start());
    const QByteArray good = bytes_of(store());
    const std::pair<const char*, QByteArray> cases[] = {
        {"no store at all", QByteArray(8192, 'x')},
        {"cut short after its first page", good.left(4096)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        QFile::remove(store() + QStringLiteral("-wal"));
        QFile::remove(store() + QStringLiteral("-shm"));
        ASSERT_NO_FATAL_FAILURE(write_bytes(store(), bytes));
        const auto r = run();
        expect_started_and_told(r, store(), QStringLiteral("は壊れているため読み込めません"));
        EXPECT_EQ(bytes_of(store()), bytes) << "the damaged store was changed";
    }
}

TEST_P(SettingsStore, AnEmptiedStoreIsToldOnceAndMadeAfresh)
{
    ASSERT_NO_FATAL_FAILURE(write_bytes(store(), {}));
    expect_started_and_told(run(), store(), QStringLiteral("は空になっていたため"));
    const auto next = run();
    ASSERT_EQ(next.exit_code, 0);
    EXPECT_FALSE(next.ui_log.contains(QStringLiteral("設定ファイル"))) << next.ui_log.toStdString();
}

// A named pipe stands where the store would be: the program used to hang before its window
// showed, SQLite waiting to read from the pipe.
TEST_P(SettingsStore, ANamedPipeForTheStoreIsToldOnceAndTheProgramStartsAndEnds)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(store()).constData(), 0600), 0);
    expect_started_and_told(run(), store(), QStringLiteral("は壊れているため読み込めません"));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(store()).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
}

// A pipe or a folder stands where SQLite keeps its log or index beside a good store: the message
// names that file, not the store, which the user might otherwise delete; both are left as they are.
TEST_P(SettingsStore, WhatIsNoFileBesideTheStoreIsToldByItsOwnName)
{
    ASSERT_NO_FATAL_FAILURE(first_start());
    const QByteArray good = bytes_of(store());
    const struct {
        const char* what;
        const char* suffix;
        bool pipe;  // else a folder
    } cases[] = {{"a named pipe for the log", "-wal", true}, {"a folder for the index", "-shm", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* beside : {"-wal", "-shm", "-journal"}) {
            const QString left = store() + QLatin1String(beside);
            QDir(left).removeRecursively();
            QFile::remove(left);
        }
        const QString wrong = store() + QLatin1String(c.suffix);
        const QByteArray native = QFile::encodeName(wrong);
        ASSERT_EQ(c.pipe ? ::mkfifo(native.constData(), 0600) : ::mkdir(native.constData(), 0700), 0);
        const auto r = run();
        expect_started_and_told(r, wrong, QStringLiteral("は壊れているため読み込めません"));
        EXPECT_EQ(r.ui_log.count(QStringLiteral("設定ファイル")), 1) << r.ui_log.toStdString();
        EXPECT_EQ(bytes_of(store()), good) << "the store was changed";
        struct stat st {};
        ASSERT_EQ(::lstat(native.constData(), &st), 0);
        EXPECT_TRUE(c.pipe ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode)) << "it was replaced";
    }
}

// Another process takes the store with an exclusive transaction once the program shows its window
// and keeps it until the program has ended. Ending writes the window's layout: the program used
// to wait 30 s on each such write, with nothing shown; it now gives up within a short wait, tells
// the user once, and ends.
TEST_P(SettingsStore, ALockTakenWhileRunningIsToldOnceAndTheProgramEndsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(first_start());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(store()).constData(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 10000);  // past a settings write the program may be making then
    QByteArray store_at_lock, log_at_lock;
    std::chrono::steady_clock::time_point locked;
    const auto r = apps_test::run_scripted(
        home_,
        "size 1200,800\nidle\nshot running\nwaitfile \"" + home_.filePath(QStringLiteral("locked")).toUtf8() +
            "\" 30000\nquit\n",
        {.binary = QString::fromLatin1(GetParam().binary),
         .working_dir = home_.path(),
         .home_is_test_dir = true,
         .fresh_log = true,
         .signal_after_file = QStringLiteral("running.png"),
         .meanwhile =
             [&] {
                 ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
                 store_at_lock = bytes_of(store());
                 log_at_lock = bytes_of(store() + QStringLiteral("-wal"));
                 locked = std::chrono::steady_clock::now();
             },
         .meanwhile_done_file = QStringLiteral("locked")});
    const auto ended = std::chrono::steady_clock::now();
    EXPECT_TRUE(bytes_of(store()) == store_at_lock) << "the store was written after the lock";
    EXPECT_TRUE(bytes_of(store() + QStringLiteral("-wal")) == log_at_lock)
        << "the store's log was written after the lock";
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(r.exit_code, 0) << r.output.toStdString() << r.ui_log.toStdString();
    EXPECT_LT(ended - locked, std::chrono::seconds(20)) << "the program waited out the lock as it ended";
    EXPECT_EQ(r.ui_log.count(QStringLiteral("設定ファイル「") + store() +
                             QStringLiteral("」は他のプログラムで使用中になりました")),
              1)
        << r.ui_log.toStdString();
    EXPECT_EQ(r.ui_log.count(QStringLiteral("設定ファイル")), 1) << r.ui_log.toStdString();
}

// The settings folder cannot be made: a file stands where it would be.
TEST_P(SettingsStore, ASettingsFolderThatCannotBeMadeIsToldOnce)
{
    ASSERT_NO_FATAL_FAILURE(write_bytes(home_.filePath(QStringLiteral("config")), "a file, not a folder"));
    const QString path = home_.filePath(QStringLiteral("config/velta-x/user.db"));
    expect_started_and_told(run({QStringLiteral("VELTA_REGISTRY_USER=") + path}), path,
                            QStringLiteral("またはそのフォルダーに書き込めません"));
}

}  // namespace
