#pragma once
// A node that shows its date instead of a note keeps "&DATE" followed by the date format as its
// name. DateNameFormat answers the format of such a name (none for any other name); MakeDateName
// makes the name of a format.
#include <optional>
#include <string>
#include <string_view>

namespace common {

inline constexpr std::u16string_view kDateNameMarker = u"&DATE";

inline std::optional<std::u16string_view> DateNameFormat(std::u16string_view name)
{
    if (!name.starts_with(kDateNameMarker)) return std::nullopt;
    return name.substr(kDateNameMarker.size());
}

inline std::u16string MakeDateName(std::u16string_view format)
{
    std::u16string name(kDateNameMarker);
    name += format;
    return name;
}

}  // namespace common
