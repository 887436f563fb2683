// Starts the real tablonx as scripts/run-tablonx.sh does (the build's registry store, the shipped
// defaults) in a home folder of the test's own, playing an input script offscreen.
#pragma once

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tablonx_test {

struct ProgramRun {
    int exit_code = -1;  // -1 when the program did not start, crashed or ran past its time
    QString output;
    QString ui_log;
};

inline ProgramRun run_tablonx(const QTemporaryDir& home, const QByteArray& script, const QStringList& args = {})
{
    const QString script_path = home.filePath(QStringLiteral("script.txt"));
    QFile f(script_path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script);
    f.close();
    QFile::remove(home.filePath(QStringLiteral("ui.log")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELTA_REGISTRY_USER"), home.filePath(QStringLiteral("user.db")));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("SUITE_INPUT_SCRIPT"), script_path);
    env.insert(QStringLiteral("SUITE_SCREENSHOT_DIR"), home.path());
    env.insert(QStringLiteral("SUITE_UI_LOG"), home.filePath(QStringLiteral("ui.log")));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(SUITE_BINARY_DIR "/bin/tablonx"), args);
    ProgramRun run;
    if (!program.waitForStarted(10000)) return run;
    if (!program.waitForFinished(120000)) {
        program.kill();
        program.waitForFinished(10000);
        return run;
    }
    run.exit_code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.output = QString::fromUtf8(program.readAll());
    QFile log(home.filePath(QStringLiteral("ui.log")));
    if (log.open(QIODevice::ReadOnly)) run.ui_log = QString::fromUtf8(log.readAll());
    return run;
}

}  // namespace tablonx_test
