#pragma once
// Menus after entries were taken out of them, and the verbs of an embedded object in a menu.
#include <platform/com/unknown.h>
#include <platform/ui/types.h>

#include <vector>

namespace arrowpane {

// Removes the separators that lead or end the menu or follow another separator.
void TidySeparators(HMENU menu);

// Appends the verbs the embedded object offers (at most sixteen, commands from 57872) as a
// submenu after a separator, and keeps each verb's number in `verbs` by command; an object that
// offers none gets a greyed entry 57872 in their place.
void AddVerbMenu(HMENU menu, IUnknown* embedded, std::vector<LONG>& verbs);

}  // namespace arrowpane
