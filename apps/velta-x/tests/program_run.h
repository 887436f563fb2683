// Starts the real velta-x as the README does (the build's registry store, the shipped defaults),
// in a home folder of the test's own, playing an input script offscreen; answers how it ended,
// what it printed and what its UI log holds.
#pragma once

#include <platform/testing/goldens.h>
#include <platform/ui/screenshot.h>

#include <QFile>
#include <QRect>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace veltax_test {

struct ProgramRun {
    int exit_code = -1;  // -1 when the program did not start, crashed or ran past its time
    QString output;
    QString ui_log;
};

// `env_overrides` adds or replaces variables ("NAME=value"), such as a home folder of the test's own.
inline ProgramRun run_program(const QTemporaryDir& home, const QByteArray& script, const QStringList& args = {},
                              const QStringList& env_overrides = {}, const QString& working_dir = {})
{
    const QString script_path = home.filePath(QStringLiteral("script.txt"));
    QFile f(script_path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script);
    f.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELTA_REGISTRY_USER"), home.filePath(QStringLiteral("user.db")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("SUITE_INPUT_SCRIPT"), script_path);
    env.insert(QStringLiteral("SUITE_SCREENSHOT_DIR"), home.path());
    env.insert(QStringLiteral("SUITE_UI_LOG"), home.filePath(QStringLiteral("ui.log")));
    for (const QString& pair : env_overrides)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    // The library page starts on the working folder when no library folder is set.
    if (!working_dir.isEmpty()) program.setWorkingDirectory(working_dir);
    program.start(QStringLiteral(SUITE_BINARY_DIR "/bin/velta-x"), args);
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

// The picture against the checked-in golden of that name (written instead while goldens are being
// updated); up to `pixels` pixels may differ by more than the channel tolerance.
inline void expect_golden(const QImage& picture, const char* name, int pixels)
{
    const QString golden = QStringLiteral(SUITE_TEST_SOURCE_DIR "/tests/data/") + QString::fromUtf8(name) + ".png";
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

}  // namespace veltax_test
