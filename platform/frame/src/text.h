#pragma once
// Small text helpers of the frame module.
#include <QString>

#include <string>
#include <string_view>

namespace platform::frame::detail {

inline QString qstr(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}
inline std::u16string u16(const QString& s)
{
    return s.toStdU16String();
}
// Replaces the one "%s" of a text from the string table.
inline std::u16string format1(std::u16string_view pattern, std::u16string_view arg)
{
    std::u16string out(pattern);
    if (const auto at = out.find(u"%s"); at != std::u16string::npos) out.replace(at, 2, arg);
    return out;
}
// The file name of a path, without its folders.
inline std::u16string file_name_of(std::u16string_view path)
{
    const auto slash = path.find_last_of(u'/');
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace platform::frame::detail
