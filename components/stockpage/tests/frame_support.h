#pragma once
// Driving the modal frame from inside its own message loop.
#include <platform/testing/when_shown.h>
#include <platform/ui.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTabBar>

#include <string>

namespace stockpage_test {

using platform::testing::visible_dialog;
using platform::testing::when_shown;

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
