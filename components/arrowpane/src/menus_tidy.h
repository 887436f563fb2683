#pragma once
// Menus after entries were taken out of them.
#include <platform/ui/types.h>

namespace arrowpane {

// Removes the separators that lead or end the menu or follow another separator.
void TidySeparators(HMENU menu);

}  // namespace arrowpane
