#include <platform/frame/looks.h>

#include <QApplication>
#include <QPalette>
#include <QStyle>

namespace platform::frame {

namespace {

Look& the_look()
{
    static Look look = Look::standard;
    return look;
}

QPalette palette_for(Look look, const QPalette& base)
{
    struct Colours {
        QRgb window, button, text, highlight;
    };
    Colours c{};
    switch (look) {
    case Look::blue:
        c = {0xDCE6F4, 0xC9DAF0, 0x15428B, 0x3D6CB5};
        break;
    case Look::black:
        c = {0x535353, 0x464646, 0xF0F0F0, 0xE8A33D};
        break;
    case Look::silver:
        c = {0xE9ECF1, 0xD8DCE3, 0x2E2E2E, 0x6E7D94};
        break;
    case Look::aqua:
        c = {0xDDEDEC, 0xC6E2E0, 0x1F4E4B, 0x2E9A93};
        break;
    default:
        return base;
    }
    QPalette p = base;
    p.setColor(QPalette::Window, QColor(c.window));
    p.setColor(QPalette::Button, QColor(c.button));
    p.setColor(QPalette::WindowText, QColor(c.text));
    p.setColor(QPalette::ButtonText, QColor(c.text));
    p.setColor(QPalette::Highlight, QColor(c.highlight));
    return p;
}

}  // namespace

void apply_look(Look look)
{
    the_look() = look;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QApplication::setPalette(palette_for(look, QApplication::style()->standardPalette()));
}

Look current_look()
{
    return the_look();
}

}  // namespace platform::frame
