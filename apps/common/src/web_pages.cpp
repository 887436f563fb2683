// The built-in web pages' pieces (see web_pages.h).
#include "web_pages.h"

#include <QString>

namespace apps_common {

std::string WebEscapeHtml(std::u16string_view text)
{
    std::string out;
    // Working byte by byte is sound after the conversion: in UTF-8 the bytes of a non-ASCII
    // character are all 0x80 or above and can't match the four cases. Each input byte is handled
    // once, so the ampersand of a written entity is not escaped again: a<b becomes a&lt;b.
    for (char ch : QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString()) {
        switch (ch) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

std::string WebPageHead(std::u16string_view title, const WebPageLook& look)
{
    // The markers repeat: %1 fills both the title and the heading, %6 the three accent places. The
    // body is left open, so the caller adds the content and the closing tags.
    const QString head =
        QStringLiteral("<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\"><title>%1</title>"
                       "<style>body{font-family:sans-serif;margin:%2px;color:%3;background:%4}"
                       "h1{font-size:%5px;color:%6;border-bottom:2px solid %6;padding-bottom:4px}"
                       "a{color:%6}p{font-size:14px}</style></head><body><h1>%1</h1>")
            // One pass: a title holding "%2" stays as it is.
            .arg(QString::fromUtf16(title.data(), static_cast<qsizetype>(title.size())),
                 QString::number(look.margin_px), QLatin1String(look.text_colour), QLatin1String(look.background),
                 QString::number(look.title_px), QLatin1String(look.accent));
    return head.toStdString();
}

}  // namespace apps_common
