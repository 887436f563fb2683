#pragma once
// Two JSON values compared as one value would be told apart by a reader of their text.
#include <nlohmann/json.hpp>

namespace common {

// Whether two values are one value: the same text as dump() writes it and the same kind at every
// place. The library's == takes 1, 1u and 1.0 alike, and a signed -1 for the unsigned 2^64 - 1;
// a check that a reading gives the value written compares with this instead.
bool JsonSameValue(const nlohmann::json& a, const nlohmann::json& b);

}  // namespace common
