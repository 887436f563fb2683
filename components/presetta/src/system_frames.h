#pragma once
// The pieces of the system object's frames that stand on their own: the labels of its colour
// properties, and the calendar sets kept in the registry, taken and put back when the user
// cancels the defaults frame.
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace presetta {

// The colour alias list of the defaults frame as compact JSON text; nullopt when it cannot be
// written.
std::optional<std::u16string> colour_alias_list();

// The standard set of each display mode and the named sets the calendar display lists for it,
// each as the set's JSON with its identifier as "calID", read from the program's registry key.
// Empty when the set or the display cannot be created.
nlohmann::json snapshot_calendar_sets();
// Writes every set of a snapshot back under its identifier's key.
void restore_calendar_sets(const nlohmann::json& sets);

}  // namespace presetta
