#pragma once
// Test support: driving a modal dialog from inside its own message loop.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace platform::testing {

// The visible dialog, if any.
inline QDialog* visible_dialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// Runs `step` once a dialog is shown (call it before the call that shows the dialog modally).
// A watchdog cancels a dialog the step left open, and gives up waiting for one that never
// appears, so that a failing test ends instead of waiting for a user. A step that has not run
// yet is dropped when another is set or its test ends, so it never acts on a later dialog. A
// test that must know the step ran records that in the step.
inline void when_shown(std::function<void(QDialog*)> step,
                       std::chrono::milliseconds watchdog = std::chrono::milliseconds(10000))
{
    static QPointer<QTimer> pending;
    if (pending) {
        pending->stop();
        pending->deleteLater();
    }
    auto* poll = new QTimer(qApp);
    pending = poll;
    poll->setInterval(5);
    const auto give_up = std::chrono::steady_clock::now() + watchdog;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, step = std::move(step), give_up, watchdog, test] {
        QDialog* d = visible_dialog();
        const bool stale = test != ::testing::UnitTest::GetInstance()->current_test_info();
        if (!d && !stale && std::chrono::steady_clock::now() < give_up) return;
        poll->stop();
        poll->deleteLater();
        if (!d || stale) return;
        // The watchdog lives with this dialog and is stopped when it closes: a run of the same
        // test repeated (--gtest_repeat) is the same test to gtest, and a watchdog left running
        // from an earlier repeat cancelled the dialog of a later one before its step could run.
        auto* guard = new QTimer(d);
        guard->setSingleShot(true);
        QObject::connect(guard, &QTimer::timeout, guard, [test] {
            if (test != ::testing::UnitTest::GetInstance()->current_test_info()) return;
            if (QDialog* open = visible_dialog()) open->reject();
        });
        QObject::connect(d, &QDialog::finished, guard, [guard] { guard->stop(); });
        guard->start(watchdog);
        step(d);
    });
    poll->start();
}

}  // namespace platform::testing
