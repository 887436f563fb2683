#pragma once
// Conversions between the layer's UTF-16 strings and Qt strings.
#include <platform/com/types.h>

#include <QString>

#include <string>
#include <string_view>

namespace platform::ui {

inline QString qstr(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}
inline QString qstr(LPCWSTR s)
{
    return s ? QString::fromUtf16(s) : QString();
}
inline std::u16string u16(const QString& s)
{
    return s.toStdU16String();
}
inline std::u16string_view view_of(LPCWSTR s)
{
    return s ? std::u16string_view(s) : std::u16string_view();
}

}  // namespace platform::ui
