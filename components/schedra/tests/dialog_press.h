#pragma once
// Pressing a frame's button by its command identifier, as a user's click would.
#include <QDialog>
#include <QPushButton>
#include <QString>

namespace schedra_test {

inline void press(QDialog* frame, int id)
{
    if (auto* b = frame->findChild<QPushButton*>(QString::number(id))) b->click();
}

}  // namespace schedra_test
