#pragma once
// The verbs of an embedded object in a container's object menu: one submenu entry for each verb
// the object offers a user, as both the schedule's and the form's object menus show them.
#include <platform/com/unknown.h>
#include <platform/ui/types.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform::ui {

// The most verbs one menu lists (commands first_id to first_id + 15).
inline constexpr std::size_t kMaxMenuVerbs = 16;

// Puts the verbs that `object` (through its IOleObject) offers a user -- those numbered 0 or more
// that have a name, in the object's order, at most kMaxMenuVerbs -- into `menu` as a submenu
// labelled `label`, verb i being command first_id + i. The submenu takes the place of the item
// at `position`, or is appended when the menu has no item there. An object that offers none, or
// no object, gets a disabled, greyed entry first_id with the label in that place. Answers the
// verbs' numbers by command (empty for the greyed entry).
std::vector<LONG> InsertVerbMenu(HMENU menu, UINT position, IUnknown* object, UINT first_id, std::u16string_view label);

}  // namespace platform::ui
