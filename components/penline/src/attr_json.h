#pragma once
// Reading helpers shared by the JSON forms of the line and box attributes.
//
// A value counts as an integer the way the JSON library converts it: integers as they are,
// floating-point numbers truncated toward zero, booleans as 0 or 1. Anything else (strings,
// null, objects, arrays, numbers too large to be an integer) is no integer.
#include <platform/com/hresult.h>
#include <platform/com/types.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace penline {

using Json = nlohmann::json;

// The integer under `key` of an object; nullopt when the key is missing or not an integer.
std::optional<std::int64_t> json_int(const Json& obj, std::string_view key);

// The colour as {"b", "g", "r"} from an already resolved RGB value (the suite's colour form).
Json color_to_json(COLORREF rgb);

// r | g << 8 | b << 16 from the low 8 bits of the members "r", "g" and "b"; `fallback` when the
// value is not an object or any member is missing or not an integer.
COLORREF json_to_color(const Json& value, COLORREF fallback);

// The same for the member `key` of an object (a missing member gives `fallback`).
COLORREF json_member_color(const Json& obj, std::string_view key, COLORREF fallback);

}  // namespace penline
