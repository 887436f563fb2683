// A drag from one program of the suite into another: two processes on a virtual X display,
// the pointer pressed in the first one's window, carried over the second one's window and let
// go there. The drop brings the same bytes the clipboard would (a block and a storage under the
// suite's private formats), and the source learns the effect the target chose.
#include <platform/testing/paths.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>
#include <thread>

namespace {

// The few calls of the X library and its test extension the pointer needs, loaded at run time.
struct XPointer {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    using OpenFn = void* (*)(const char*);
    using CloseFn = int (*)(void*);
    using FlushFn = int (*)(void*);
    using MotionFn = int (*)(void*, int, int, int, unsigned long);
    using ButtonFn = int (*)(void*, unsigned, int, unsigned long);
    OpenFn open = x11 ? reinterpret_cast<OpenFn>(dlsym(x11, "XOpenDisplay")) : nullptr;
    CloseFn close = x11 ? reinterpret_cast<CloseFn>(dlsym(x11, "XCloseDisplay")) : nullptr;
    FlushFn flush = x11 ? reinterpret_cast<FlushFn>(dlsym(x11, "XFlush")) : nullptr;
    MotionFn motion = xtst ? reinterpret_cast<MotionFn>(dlsym(xtst, "XTestFakeMotionEvent")) : nullptr;
    ButtonFn button = xtst ? reinterpret_cast<ButtonFn>(dlsym(xtst, "XTestFakeButtonEvent")) : nullptr;
    void* display = nullptr;

    bool ready() const { return open && close && flush && motion && button; }
    void move(int x, int y)
    {
        motion(display, -1, x, y, 0);
        flush(display);
    }
    void press(bool down)
    {
        button(display, 1, down ? 1 : 0, 0);
        flush(display);
    }
};

QString read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
}

// Waits until the peer has printed the word `count` times in all (`said` keeps what it printed;
// `limit_ms` at most, or until it ends): each side tells when it is where the next pointer
// action needs it.
bool wait_said(QProcess& p, QByteArray& said, const char* word, int count = 1, int limit_ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    const QByteArray line = QByteArray(word) + '\n';
    while (said.count(line) < count) {
        if (clock.elapsed() > limit_ms || p.state() == QProcess::NotRunning) return false;
        if (p.waitForReadyRead(100)) said += p.readAllStandardOutput();
    }
    return true;
}

TEST(DragBetweenPrograms, ADropInAnotherProgramBringsTheSameBytesAsTheClipboard)
{
    int argc = 1;
    char name[] = "platform_ui_dnd_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    XPointer pointer;
    ASSERT_TRUE(pointer.ready()) << "the X library and its test extension are part of the set-up";
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is part of the set-up";

    // A display of our own.
    const int number = 70 + static_cast<int>(QCoreApplication::applicationPid() % 200);
    const QString display = QStringLiteral(":%1").arg(number);
    QProcess server;
    server.start(xvfb, {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("800x600x24"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted());
    for (int i = 0; i < 100 && !pointer.display; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pointer.display = pointer.open(display.toUtf8().constData());
    }
    ASSERT_NE(pointer.display, nullptr);

    QTemporaryDir dir;
    const QString source_file = dir.filePath(QStringLiteral("source")), target_file = dir.filePath(QStringLiteral("target"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString peer = QString::fromStdString(platform::testing::binary_path(DND_PEER));
    QProcess target, source;
    target.setProcessEnvironment(env);
    source.setProcessEnvironment(env);
    QByteArray target_said, source_said;
    target.start(peer, {QStringLiteral("target"), target_file});
    ASSERT_TRUE(wait_said(target, target_said, "ready")) << target.readAllStandardError().toStdString();
    source.start(peer, {QStringLiteral("source"), source_file});
    ASSERT_TRUE(wait_said(source, source_said, "ready")) << source.readAllStandardError().toStdString();

    // Press in the source's window; once its drag runs, carry the pointer over to the target's
    // window; once the target has taken two positions, let go. The source sends a position only
    // once the target has answered the one before, so the second means the source has the
    // target's answer; until then the pointer moves on over the target, as a hand does.
    pointer.move(100, 100);
    pointer.press(true);
    EXPECT_TRUE(wait_said(source, source_said, "dragging")) << source_said.toStdString();
    for (int x = 110; x <= 500; x += 20)
        pointer.move(x, 100);
    EXPECT_TRUE(wait_said(target, target_said, "over")) << target_said.toStdString();
    for (int y = 110; y < 190 && !wait_said(target, target_said, "over", 2, 250); y += 2)
        pointer.move(500, y);
    EXPECT_TRUE(wait_said(target, target_said, "over", 2)) << target_said.toStdString();
    pointer.press(false);

    EXPECT_TRUE(target.waitForFinished(15000));
    EXPECT_TRUE(source.waitForFinished(15000));
    pointer.close(pointer.display);
    server.terminate();
    server.waitForFinished(5000);

    EXPECT_EQ(read_file(target_file), QStringLiteral("note|project bytes"));
    // DRAGDROP_S_DROP (0x40100) with the target's copy effect.
    EXPECT_EQ(read_file(source_file), QStringLiteral("262400 1"));
}

}  // namespace
