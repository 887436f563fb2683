// Starts the real tablonx as scripts/run-tablonx.sh does (the build's registry store, the shipped
// defaults) in a home folder of the test's own, playing an input script offscreen.
#pragma once

#include <QFile>
#include <QImage>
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

// A 1200 × 800 shot of the main window with what changes from run to run painted white: the
// sample's dates (the day's), the library pane's folder tree (the machine's folders) and the
// status text (it names the test's folder).
inline QImage masked_window(const QImage& shot)
{
    QImage window = shot.convertToFormat(QImage::Format_RGB32);
    for (const QRect& r :
         {QRect(300, 277, 150, 30), QRect(260, 679, 150, 22), QRect(0, 131, 200, 352), QRect(0, 779, 1200, 21)})
        for (int y = r.top(); y <= r.bottom() && y < window.height(); ++y)
            for (int x = r.left(); x <= r.right() && x < window.width(); ++x)
                window.setPixel(x, y, qRgb(255, 255, 255));
    return window;
}

}  // namespace tablonx_test
