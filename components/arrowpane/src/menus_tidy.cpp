/*
 * Edits the menu in place by position: a forward pass drops each separator with no entry before
 * it, then one still left at the end goes too.
 */
#include "menus_tidy.h"

#include <platform/ui/menu.h>

namespace arrowpane {

void TidySeparators(HMENU menu)
{
    bool after_entry = false;  // an entry stands before the position
    for (int i = 0; i < GetMenuItemCount(menu);) {
        const bool separator = (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) != 0;
        if (separator && !after_entry) {
            DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
            // The next entry has moved into this position, so i stays.
            continue;
        }
        after_entry = !separator;
        ++i;
    }
    const int count = GetMenuItemCount(menu);
    if (count > 0 && (GetMenuState(menu, static_cast<UINT>(count - 1), MF_BYPOSITION) & MF_SEPARATOR))
        DeleteMenu(menu, static_cast<UINT>(count - 1), MF_BYPOSITION);
}

}  // namespace arrowpane
