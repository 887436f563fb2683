// Starts one of the suite's real programs as its run script does (the build's registry store, the
// shipped defaults) in a home folder of the test's own, playing an input script offscreen, and
// answers how it ended, what it printed and what its UI log holds. Each program's tests wrap it
// under their own names (program_run.h, rostelx_run.h); the golden and pixel helpers are shared too.
#pragma once

#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/ui/screenshot.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <signal.h>

namespace apps_test {

struct ProgramRun {
    int exit_code = -1;  // -1 when the program did not start, crashed or ran past its time
    QString output;
    QString ui_log;
};

struct ProgramStart {
    QString binary;                // the program's file name under the build's bin folder
    QStringList args{};            // the program's arguments, as a user would give them
    QStringList env_overrides{};   // variables added or replaced ("NAME=value")
    QString working_dir{};         // the program's working folder; empty keeps the test's own
    bool home_is_test_dir = false; // HOME set to the test's folder as well
    bool fresh_log = false;        // the UI log of an earlier run removed first
    QStringList env_removed{};     // variables the program must not see (by name)
    int signal_number = 0;         // sent to the program once `signal_after_file` exists (0: none)
    QString signal_after_file{};   // a file the script makes (a `shot`, whole once its name is there), in the test's folder
    std::function<void()> meanwhile{};  // run once `signal_after_file` exists, while the script waits
    QString meanwhile_done_file{};      // made in the test's folder once `meanwhile` has run: the script's
                                        // `waitfile` on it goes on exactly then, with no fixed wait
    QByteArray shell_args{};  // when set, the program is started by /bin/sh with these arguments
                              // ("$0" is the program), as a shell passes a name's bytes, whatever they are
    QStringList launcher{};   // when set, a command that starts the program for the test (the
                              // program and its arguments follow the launcher's own), such as
                              // `unshare -m` with a shell that prepares a file system first
};

// Plays `script` in the program named by `start` with the test's folder as its state and settings
// home; waits up to two minutes, then kills it and answers exit code -1.
inline ProgramRun run_scripted(const QTemporaryDir& home, const QByteArray& script, const ProgramStart& start)
{
    const QString script_path = home.filePath(QStringLiteral("script.txt"));
    QFile f(script_path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script);
    f.close();
    const QString log_path = home.filePath(QStringLiteral("ui.log"));
    if (start.fresh_log) QFile::remove(log_path);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELTA_REGISTRY_USER"), home.filePath(QStringLiteral("user.db")));
    if (start.home_is_test_dir) env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("SUITE_INPUT_SCRIPT"), script_path);
    env.insert(QStringLiteral("SUITE_SCREENSHOT_DIR"), home.path());
    env.insert(QStringLiteral("SUITE_UI_LOG"), log_path);
    for (const QString& pair : start.env_overrides)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    for (const QString& name : start.env_removed) env.remove(name);
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    if (!start.working_dir.isEmpty()) program.setWorkingDirectory(start.working_dir);
    const QString binary = QString::fromStdString(platform::testing::binary_path("/bin/")) + start.binary;
    if (!start.launcher.isEmpty())
        program.start(start.launcher.front(), start.launcher.mid(1) + QStringList{binary} + start.args);
    else if (start.shell_args.isEmpty())
        program.start(binary, start.args);
    else
        program.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), QString::fromUtf8("exec \"$0\" " + start.shell_args), binary});
    ProgramRun run;
    if (!program.waitForStarted(10000)) return run;
    if (start.signal_number != 0 || start.meanwhile) {
        const QString marker = home.filePath(start.signal_after_file);
        for (int waited = 0; waited < 120000 && !QFile::exists(marker) && program.state() == QProcess::Running;
             waited += 100)
            program.waitForFinished(100);
        if (start.meanwhile) {
            EXPECT_TRUE(QFile::exists(marker)) << marker.toStdString();
            start.meanwhile();
            if (!start.meanwhile_done_file.isEmpty()) {
                QFile done(home.filePath(start.meanwhile_done_file));
                EXPECT_TRUE(done.open(QIODevice::WriteOnly)) << done.fileName().toStdString();
            }
        } else if (program.state() == QProcess::Running) {
            // A signal sent without its file was sent at a point the test did not mean.
            EXPECT_TRUE(QFile::exists(marker)) << marker.toStdString();
            ::kill(static_cast<pid_t>(program.processId()), start.signal_number);
        }
    }
    if (!program.waitForFinished(120000)) {
        program.kill();
        program.waitForFinished(10000);
        return run;
    }
    run.exit_code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.output = QString::fromUtf8(program.readAll());
    QFile log(log_path);
    if (log.open(QIODevice::ReadOnly)) run.ui_log = QString::fromUtf8(log.readAll());
    return run;
}

// The picture against the checked-in golden of that name in the test's tests/data folder (written
// instead while goldens are being updated); up to `pixels` pixels may differ by more than the
// channel tolerance.
inline void expect_golden(const QImage& picture, const char* name, int pixels)
{
    const QString golden =
        QString::fromStdString(platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/")) +
        QString::fromUtf8(name) + ".png";
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(picture.save(golden));
        return;
    }
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << "missing golden " << golden.toStdString();
    const auto result = platform::ui::compare_images(picture, expected, {.channel = 48, .pixels = pixels}, name);
    EXPECT_TRUE(result.passed) << result.message;
}

// The dark pixels inside the rectangle: the ink of the texts and lines drawn there.
inline int ink(const QImage& shot, const QRect& area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 110) ++dark;
    return dark;
}

// The pixels inside the rectangle where the two pictures differ by more than `step` in a channel.
inline int differing(const QImage& a, const QImage& b, const QRect& area, int step = 24)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > step || std::abs(qGreen(p) - qGreen(q)) > step ||
                std::abs(qBlue(p) - qBlue(q)) > step)
                ++count;
        }
    return count;
}

// The file's bytes; empty when it cannot be read.
inline QByteArray bytes_of(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file made anew with exactly these bytes.
inline void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A test's name for a program parameter: its binary's name without the dash.
template <typename Param> std::string program_name(const ::testing::TestParamInfo<Param>& info)
{
    std::string name = info.param.binary;
    std::erase(name, '-');
    return name;
}

// A copy of a file of the source tree in the test's home under `name`, writable by its owner (the
// checkout may be read-only), as a user's own file; empty, with the test failed, when it cannot be
// made.
inline QString copy_into_home(const QTemporaryDir& home, const QString& source, const QString& name)
{
    const QString file = home.filePath(name);
    if (!QFile::copy(source, file) || !QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner)) {
        ADD_FAILURE() << source.toStdString() << " could not be copied to " << file.toStdString();
        return {};
    }
    return file;
}

}  // namespace apps_test
