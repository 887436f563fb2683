#include <platform/frame/looks.h>

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QEvent>
#include <QWidget>

namespace platform::frame {

namespace {

Look& the_look()
{
    static Look look = Look::standard;
    return look;
}

// Every colour role of a look: grounds and the texts drawn on them.
struct LookColours {
    QRgb window, window_text;   // frames, bars, panes, labels
    QRgb base, text;            // lists, trees, edits
    QRgb alternate;             // alternating rows
    QRgb button, button_text;   // buttons, tabs, captions of the navigation pages
    QRgb highlight, highlighted_text;
    QRgb tip, tip_text;
    QRgb disabled_text;
    QRgb link;
};

bool colours_of(Look look, LookColours& c)
{
    switch (look) {
    case Look::blue:
        c = {0xDCE6F4, 0x15428B, 0xFFFFFF, 0x1E1E1E, 0xEEF3FA, 0xC9DAF0, 0x15428B,
             0x3D6CB5, 0xFFFFFF, 0xFFFFE1, 0x1E1E1E, 0x8A9AB5, 0x1F5FBF};
        return true;
    case Look::black:
        c = {0x535353, 0xF0F0F0, 0x3A3A3A, 0xF0F0F0, 0x444444, 0x464646, 0xF0F0F0,
             0xE8A33D, 0x1E1E1E, 0x2E2E2E, 0xF0F0F0, 0x9A9A9A, 0x8DC4FF};
        return true;
    case Look::silver:
        c = {0xE9ECF1, 0x2E2E2E, 0xFFFFFF, 0x1E1E1E, 0xF3F5F8, 0xD8DCE3, 0x2E2E2E,
             0x6E7D94, 0xFFFFFF, 0xFFFFE1, 0x1E1E1E, 0x9098A4, 0x1F5FBF};
        return true;
    case Look::aqua:
        c = {0xDDEDEC, 0x1F4E4B, 0xFFFFFF, 0x1E1E1E, 0xEEF6F5, 0xC6E2E0, 0x1F4E4B,
             0x2E9A93, 0xFFFFFF, 0xFFFFE1, 0x1E1E1E, 0x86A5A3, 0x1F6F9A};
        return true;
    default:
        return false;
    }
}

QPalette palette_for(Look look, const QPalette& base)
{
    LookColours c{};
    if (!colours_of(look, c)) return base;
    QPalette p = base;
    auto set = [&p](QPalette::ColorRole role, QRgb active, QRgb disabled) {
        p.setColor(QPalette::Active, role, QColor(active));
        p.setColor(QPalette::Inactive, role, QColor(active));
        p.setColor(QPalette::Disabled, role, QColor(disabled));
    };
    set(QPalette::Window, c.window, c.window);
    set(QPalette::WindowText, c.window_text, c.disabled_text);
    set(QPalette::Base, c.base, c.window);
    set(QPalette::AlternateBase, c.alternate, c.alternate);
    set(QPalette::Text, c.text, c.disabled_text);
    set(QPalette::Button, c.button, c.button);
    set(QPalette::ButtonText, c.button_text, c.disabled_text);
    set(QPalette::BrightText, 0xFF4040, 0xFF4040);
    set(QPalette::Highlight, c.highlight, c.disabled_text);
    set(QPalette::HighlightedText, c.highlighted_text, c.highlighted_text);
    set(QPalette::ToolTipBase, c.tip, c.tip);
    set(QPalette::ToolTipText, c.tip_text, c.tip_text);
    set(QPalette::PlaceholderText, c.disabled_text, c.disabled_text);
    set(QPalette::Link, c.link, c.link);
    // The bevels follow the button ground.
    const QColor button(c.button);
    set(QPalette::Light, button.lighter(150).rgb(), button.lighter(150).rgb());
    set(QPalette::Midlight, button.lighter(125).rgb(), button.lighter(125).rgb());
    set(QPalette::Mid, button.darker(130).rgb(), button.darker(130).rgb());
    set(QPalette::Dark, button.darker(160).rgb(), button.darker(160).rgb());
    set(QPalette::Shadow, button.darker(300).rgb(), button.darker(300).rgb());
    return p;
}

}  // namespace

MessageBarColors message_bar_colors(Look look)
{
    // A pale yellow bar with dark text; on the black look a dark amber bar with light text.
    return look == Look::black ? MessageBarColors{0x5C4A1E, 0xF5EBD0} : MessageBarColors{0xFFF4CE, 0x1E1E1E};
}

void apply_look(Look look)
{
    the_look() = look;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QApplication::setPalette(palette_for(look, QApplication::style()->standardPalette()));
    // Widgets resolve their palettes from their parents: every widget hears of the change again,
    // parents before their children, so that none keeps a ground of the look before.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        QList<QWidget*> widgets{top};
        widgets += top->findChildren<QWidget*>();
        for (QWidget* w : widgets) {
            if (w->testAttribute(Qt::WA_SetPalette)) continue;
            QEvent change(QEvent::ApplicationPaletteChange);
            QCoreApplication::sendEvent(w, &change);
        }
    }
    // The message bars keep a ground of their own: their text goes with it.
    const MessageBarColors bar = message_bar_colors(look);
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QWidget* w : top->findChildren<QWidget*>(QStringLiteral("caption-bar"))) {
            QPalette p = w->palette();
            p.setColor(QPalette::Window, QColor(bar.ground));
            p.setColor(QPalette::WindowText, QColor(bar.text));
            p.setColor(QPalette::ButtonText, QColor(bar.text));
            w->setPalette(p);
        }
}

Look current_look()
{
    return the_look();
}

}  // namespace platform::frame
