// A planner's walk through the real program, started as the README starts it (the build's
// registry store, the shipped defaults, nothing registered by the test), where an earlier walk
// found the program failing its user.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include "program_run.h"

// A named namespace: in a unity unit the other tests' file-wide helpers share the file.
namespace planner_walk {

QByteArray file_bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString sample_copy(const QTemporaryDir& home)
{
    const QString file = home.filePath(QStringLiteral("駅前ビル.veltax"));
    EXPECT_TRUE(QFile::copy(QStringLiteral(SUITE_SOURCE_DIR "/data/samples/sample.veltax"), file));
    EXPECT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    return file;
}

}  // namespace planner_walk

using planner_walk::file_bytes;
using planner_walk::sample_copy;

// Run by the superuser (as in a container) with the browser's sandbox left on, the browser pane
// cannot have its browser: the browser engine used to end the whole program the moment the pane
// was shown, and the planner's unsaved edit with it. The program now goes on without the
// browser, and the edit is saved.
TEST(PlannerWalk, ShowingTheBrowserPaneAsTheSuperuserKeepsTheProgramAndTheUnsavedEdit)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser meets the sandbox's refusal";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = sample_copy(home);
    const QByteArray before = file_bytes(file);
    // The label of 根切り is dragged a row down; 32845 shows the browser pane.
    const auto run = apps_test::run_scripted(home,
                                             "size 1600,1000\n"
                                             "wait 800\n"
                                             "drag left 668,311 to 668,365 steps 6\n"
                                             "wait 300\n"
                                             "command 32845\n"
                                             "wait 3000\n"
                                             "shot browser\n"
                                             "key ctrl+s\n"
                                             "wait 500\n"
                                             "quit\n",
                                             {.binary = QStringLiteral("velta-x"),
                                              .args = {file},
                                              .env_overrides = {},
                                              .working_dir = {},
                                              .env_removed = {QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"),
                                                              QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")}});
    ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_FALSE(run.ui_log.contains(QStringLiteral("box\t"))) << run.ui_log.toStdString();
    const QImage shot(home.filePath(QStringLiteral("browser.png")));
    ASSERT_EQ(shot.size(), QSize(1600, 1000));
    const QByteArray after = file_bytes(file);
    EXPECT_FALSE(after.isEmpty());
    EXPECT_NE(after, before) << "the edit was not saved";
}
