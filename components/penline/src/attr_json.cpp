#include "attr_json.h"

#include <common/json_forms.h>

#include <cmath>

namespace penline {

std::optional<std::int64_t> json_int(const Json& obj, std::string_view key)
{
    if (!obj.is_object()) return std::nullopt;
    const auto it = obj.find(key);
    if (it == obj.end()) return std::nullopt;
    const Json& v = *it;
    switch (v.type()) {
    case Json::value_t::number_integer:
        return v.get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    case Json::value_t::number_float: {
        const double d = v.get<double>();
        // Only values that truncate into the 64-bit range convert; the rest are no integer.
        if (!std::isfinite(d) || d <= -9.2e18 || d >= 9.2e18) return std::nullopt;
        return static_cast<std::int64_t>(std::trunc(d));
    }
    case Json::value_t::boolean:
        return v.get<bool>() ? 1 : 0;
    default:
        return std::nullopt;
    }
}

Json color_to_json(COLORREF rgb)
{
    return common::ColorToJson(rgb);
}

COLORREF json_to_color(const Json& value, COLORREF fallback)
{
    return common::JsonToColor(value, fallback);
}

COLORREF json_member_color(const Json& obj, std::string_view key, COLORREF fallback)
{
    if (!obj.is_object()) return fallback;
    const auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    return json_to_color(*it, fallback);
}

}  // namespace penline
