// The program itself starts without a display: its start-up (with the real browser check and
// component objects) goes through and it keeps running with its main window until it is ended.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(VeltaProgram, StartsWithoutADisplayAndRunsUntilEnded)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELTA_REGISTRY_USER"), home.filePath(QStringLiteral("user.db")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(SUITE_BINARY_DIR "/bin/velta-x"), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    // A start-up that fails ends the program at once (after its message); one that succeeds
    // leaves it running its event loop.
    const bool ended = program.waitForFinished(5000);
    EXPECT_FALSE(ended) << "exit code " << program.exitCode() << ": " << program.readAll().toStdString();
    if (!ended) {
        program.kill();
        program.waitForFinished(10000);
    }
}
