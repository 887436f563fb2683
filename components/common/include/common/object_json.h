#pragma once
// JSON of member objects, reached through their own JSON face, and the small JSON pieces the
// document library's objects share: colours read as RGB, and the property alias list of the
// stock frame.
#include <platform/com/types.h>
#include <platform/com/unknown.h>

#include <nlohmann/json_fwd.hpp>

#include <string_view>

namespace common {

// red + 256 green + 65536 blue from "r", "g" and "b", each taken modulo 256; 0 (black) when the
// value is no object or a member is missing or not a number.
COLORREF JsonToRgb(const nlohmann::json& value);

// The member's GetJson text parsed; null when the member is absent, has no JSON face, fails or
// answers a text that does not parse.
nlohmann::json GetObjectJson(IUnknown* member);
// The value as compact text handed to the member's SetJson. True when SetJson takes it, and
// when the member is absent or has no JSON face; false when SetJson fails or the value cannot
// be written.
bool SetObjectJson(IUnknown* member, const nlohmann::json& value);

// The member's Get answer under "jsonbackup" parsed; null without a JSON face or when the answer
// does not parse.
nlohmann::json GetJsonBackup(IUnknown* member);
// The value handed to the member's Post under "jsonbackup". True when Post takes it and when the
// member has no JSON face; false when Post fails or the value cannot be written.
bool SetJsonBackup(IUnknown* member, const nlohmann::json& value);

// Appends {"key": name, "alias": label} to the list, making a null list an array first.
void MakeKeyAliasArray(std::u16string_view name, std::u16string_view label, nlohmann::json& list);

}  // namespace common
