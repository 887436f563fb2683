// The program itself starts without a display: its start-up (with the real browser check and
// component objects) goes through and it keeps running with its main window until it is ended.
#include <platform/testing/paths.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Plain, and as File > New starts a second window while a project is open ("/NewDialog"): that
// start shows the new-project dialog and waits for its user, where it used to end at once
// without a window (the splash it was shown over took the dialog with it when it closed).
TEST(VeltaProgram, StartsWithoutADisplayAndRunsUntilEnded)
{
    for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("/NewDialog")}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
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
        program.start(QString::fromStdString(platform::testing::binary_path("/bin/velta-x")), args);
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
}

// The program driven by an input script, as the end-to-end tests drive it: the script's shots
// are written, its message boxes logged, and the program ends with the script.
TEST(VeltaProgram, PlaysAnInputScriptAndEndsWithIt)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString script = home.filePath(QStringLiteral("script.txt"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("size 1200,800\nidle\nshot started\nquit\n");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELTA_REGISTRY_USER"), home.filePath(QStringLiteral("user.db")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("SUITE_INPUT_SCRIPT"), script);
    env.insert(QStringLiteral("SUITE_SCREENSHOT_DIR"), home.path());
    env.insert(QStringLiteral("SUITE_UI_LOG"), home.filePath(QStringLiteral("ui.log")));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QString::fromStdString(platform::testing::binary_path("/bin/velta-x")), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool ended = program.waitForFinished(60000);
    if (!ended) program.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    const QImage shot(home.filePath(QStringLiteral("started.png")));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(1200, 800));
}

// The browser engine is loaded when a page is first made, not at start-up: the web pane makes
// its browser when it is first shown, so a start that shows no page maps neither the engine's
// library nor its toolkit, and the window is drawn all the same.
TEST(VeltaProgram, StartsWithoutLoadingTheBrowserEngine)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString script = home.filePath(QStringLiteral("script.txt"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("size 1200,800\nshot started\nquit\n");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELTA_REGISTRY_USER"), home.filePath(QStringLiteral("user.db")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("SUITE_INPUT_SCRIPT"), script);
    env.insert(QStringLiteral("SUITE_SCREENSHOT_DIR"), home.path());
    env.insert(QStringLiteral("SUITE_UI_LOG"), home.filePath(QStringLiteral("ui.log")));
    // The dynamic loader names every library it maps on the standard error.
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QString::fromStdString(platform::testing::binary_path("/bin/velta-x")), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool ended = program.waitForFinished(60000);
    if (!ended) program.kill();
    ASSERT_TRUE(ended);
    const QByteArray loaded = program.readAllStandardError();
    EXPECT_EQ(program.exitCode(), 0);
    // The front of the browser layer is there; the engine behind it is not.
    EXPECT_TRUE(loaded.contains("libplatform_web.so"));
    EXPECT_FALSE(loaded.contains("libplatform_web_engine.so"));
    EXPECT_FALSE(loaded.contains("libQt6WebEngineCore"));
    EXPECT_FALSE(QImage(home.filePath(QStringLiteral("started.png"))).isNull());
}
