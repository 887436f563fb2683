#pragma once
// Driving the modal frame from inside its own message loop.
#include <platform/ui.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <functional>
#include <string>

namespace stockpage_test {

// The visible modal dialog, if any.
inline QDialog* visible_dialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// Runs `step` once the frame is shown; a watchdog cancels a frame the step left open so that a
// failing test ends instead of waiting for a user.
inline void when_shown(std::function<void(QDialog*)> step)
{
    QTimer::singleShot(0, [step] {
        if (QDialog* d = visible_dialog()) step(d);
    });
    QTimer::singleShot(10000, [] {
        if (QDialog* d = visible_dialog()) d->reject();
    });
}

inline void press(QDialog* d, int id)
{
    if (auto* b = d->findChild<QPushButton*>(QString::number(id))) b->click();
}

inline void select_tab(QDialog* d, int index)
{
    if (auto* tabs = d->findChild<QTabBar*>(QStringLiteral("221"))) tabs->setCurrentIndex(index);
}

inline HWND frame_item(QDialog* d, int id)
{
    return GetDlgItem(platform::ui::window_from_widget(d), id);
}

inline std::u16string tab_text(QDialog* d, int index)
{
    auto* tabs = d->findChild<QTabBar*>(QStringLiteral("221"));
    return tabs ? tabs->tabText(index).toStdU16String() : std::u16string();
}

}  // namespace stockpage_test
