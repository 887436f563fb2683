// Opening what is already open, in the real program: the project the editor holds, chosen again
// from ファイル > 開く, brings its window to the front instead of starting another editor that could
// only refuse it as in use; another start of the program on a project a running editor holds
// hands the user over to that editor and ends at once. Editors keyed by another settings store
// (another test's) never answer.
#include <platform/testing/paths.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "program_run.h"

namespace {

using veltax_test::sample_copy;

constexpr char kTitle[] = "駅前ビル.veltax - Velta-X";

// Waits until the file exists and holds `text` (any bytes when empty), at most a minute.
bool wait_for_file(const QString& path, const QByteArray& text = {})
{
    QElapsedTimer clock;
    clock.start();
    const auto there = [&] {
        QFile f(path);
        return f.exists() && (text.isEmpty() || (f.open(QIODevice::ReadOnly) && f.readAll().contains(text)));
    };
    while (!there()) {
        if (clock.elapsed() > 60000) return false;
        QThread::msleep(50);
    }
    return true;
}

}  // namespace

// The editor starts without a project (its window titled "プロジェクト - Velta-X"), opens the
// sample from the open dialog, then chooses the sample again: its own window comes to the front and
// nothing else starts. (An editor started by mistake on the sample would play the same script, find
// no window of that title and end: the script cannot run on.)
TEST(OpenInstancesInTheProgram, TheProjectOpenHereChosenAgainBringsThisWindowToTheFront)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = sample_copy(home);
    ASSERT_FALSE(file.isEmpty());
    const QByteArray open = "file \"" + file.toUtf8() + "\"\ncommand 40064\n";
    const auto run = veltax_test::run_program(home, "size 1600,1000\nwaitfor \"プロジェクト - Velta-X\"\n" + open + "waitfor \"" +
                                                        QByteArray(kTitle) + "\"\n" + open + "idle\nquit\n");
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString() << run.ui_log.toStdString();
    EXPECT_EQ(run.ui_log.count(QStringLiteral("front\t") + QString::fromUtf8(kTitle)), 1) << run.ui_log.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
}

// While one editor holds the sample, the program is started again on it: that start brings the
// first editor's window to the front and ends with 0 before it shows anything (no message, no
// window: its script never plays). The first editor is then ended.
TEST(OpenInstancesInTheProgram, AnotherStartOnAProjectARunningEditorHoldsHandsOverToIt)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = sample_copy(home);
    ASSERT_FALSE(file.isEmpty());
    const QString done = QStringLiteral("second-done");
    apps_test::ProgramRun first;
    std::thread holder([&] {
        first = apps_test::run_scripted(home,
                                        "size 1600,1000\nwaitfor \"" + QByteArray(kTitle) +
                                            "\"\nshot started\nwait 60000\nquit\n",
                                        {.binary = QStringLiteral("velta-x"),
                                         .args = {file},
                                         .signal_number = SIGTERM,
                                         .signal_after_file = done});
    });
    const bool started = wait_for_file(home.filePath(QStringLiteral("started.png")));

    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    apps_test::ProgramRun second;
    if (started) {
        // The same user: the first editor's settings store and folders.
        second = apps_test::run_scripted(
            other, "size 1600,1000\nidle\nshot second\nquit\n",
            {.binary = QStringLiteral("velta-x"),
             .args = {file},
             .env_overrides = {QStringLiteral("VELTA_REGISTRY_USER=") + home.filePath(QStringLiteral("user.db")),
                               QStringLiteral("XDG_CONFIG_HOME=") + home.path(),
                               QStringLiteral("XDG_STATE_HOME=") + home.path()}});
    }
    // The hand-over reaches the first editor through its own process's events: it is ended only
    // once it has brought its window to the front.
    const bool handed_over =
        started && wait_for_file(home.filePath(QStringLiteral("ui.log")), "front\t" + QByteArray(kTitle));
    QFile marker(home.filePath(done));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    holder.join();
    ASSERT_TRUE(started) << first.output.toStdString() << first.ui_log.toStdString();
    EXPECT_TRUE(handed_over) << first.ui_log.toStdString();

    EXPECT_EQ(second.exit_code, 0) << second.output.toStdString() << second.ui_log.toStdString();
    EXPECT_FALSE(QFile::exists(other.filePath(QStringLiteral("second.png")))) << "the second start showed a window";
    EXPECT_EQ(second.ui_log, QString()) << second.ui_log.toStdString();
    EXPECT_EQ(first.ui_log.count(QStringLiteral("front\t") + QString::fromUtf8(kTitle)), 1)
        << first.ui_log.toStdString();
    EXPECT_EQ(first.exit_code, 128 + SIGTERM) << first.output.toStdString();
}
