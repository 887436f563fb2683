/*
 * Tidies the separators of a popup after entries were deleted, and appends an embedded object's
 * verbs. The object popups add verbs first and tidy last, so a separator with nothing after it
 * goes too.
 */
#include "menus_support.h"

#include <platform/ui/menu.h>
#include <platform/ui/verb_menu.h>

#include "arrowpane_strings.h"

namespace arrowpane {

void TidySeparators(HMENU menu)
{
    bool after_entry = false;  // an entry stands before the position
    for (int i = 0; i < GetMenuItemCount(menu);) {
        const bool separator = (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) != 0;
        if (separator && !after_entry) {
            // The index stays, because the next item moves into the freed position. Separator, A,
            // separator, separator, B, separator becomes A, separator, B, separator; the check
            // after the loop drops the last.
            DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
            continue;
        }
        after_entry = !separator;
        ++i;
    }
    const int count = GetMenuItemCount(menu);
    if (count > 0 && (GetMenuState(menu, static_cast<UINT>(count - 1), MF_BYPOSITION) & MF_SEPARATOR))
        DeleteMenu(menu, static_cast<UINT>(count - 1), MF_BYPOSITION);
}

void AddVerbMenu(HMENU menu, IUnknown* embedded, std::vector<LONG>& verbs)
{
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    verbs = platform::ui::InsertVerbMenu(menu, static_cast<UINT>(GetMenuItemCount(menu)), embedded, 57872,
                                         strings::kObjectVerbs);
}

}  // namespace arrowpane
