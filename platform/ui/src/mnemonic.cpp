// Access-key marks of menu and button texts in Qt's form (see qt.h).
#include <platform/ui/qt.h>

#include <QString>

namespace platform::ui {

namespace {

constexpr char16_t kKeyStart = u'\x1e';
constexpr char16_t kKeyEnd = u'\x1f';

// Whether the character is one the screen cannot show (C0 controls but the tab, which separates
// a menu item's shortcut text).
bool hidden_control(char16_t c)
{
    return c < u' ' && c != u'\t';
}

QString convert(std::u16string_view text, bool keep_marks)
{
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == kKeyStart && i + 1 < text.size() && !hidden_control(text[i + 1])) {
            // The key; the end mark and the one reading character after it are dropped.
            if (keep_marks) out += QLatin1Char('&');
            const char16_t key = text[++i];
            out += key == u'&' ? QStringLiteral("&&") : QString(QChar(key));
            if (i + 1 < text.size() && text[i + 1] == kKeyEnd) {
                ++i;
                if (i + 1 < text.size() && text[i + 1] != u')' && !hidden_control(text[i + 1])) ++i;
            }
            continue;
        }
        if (hidden_control(c)) continue;
        if (c == u'&' && !keep_marks) {
            // "&&" is a literal ampersand; a single one marks the next character.
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        if (c == u'&' && i + 1 < text.size() && text[i + 1] == u'&') {
            out += QStringLiteral("&&");
            ++i;
            continue;
        }
        out += QChar(c);
    }
    return out;
}

}  // namespace

QString mnemonic_text(std::u16string_view text)
{
    return convert(text, true);
}

QString plain_menu_text(std::u16string_view text)
{
    return convert(text, false);
}

}  // namespace platform::ui
