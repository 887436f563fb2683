#include "menus_support.h"

#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/com/ole_control.h>
#include <platform/ui/menu.h>

#include "arrowpane_strings.h"

namespace arrowpane {

void TidySeparators(HMENU menu)
{
    bool after_entry = false;  // an entry stands before the position
    for (int i = 0; i < GetMenuItemCount(menu);) {
        const bool separator = (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) != 0;
        if (separator && !after_entry) {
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
    verbs.clear();
    HMENU entries = CreatePopupMenu();
    if (auto object = platform::ComPtr<IUnknown>(embedded).query<IOleObject>()) {
        platform::ComPtr<IEnumOLEVERB> list;
        if (SUCCEEDED(object->EnumVerbs(list.put())) && list) {
            OLEVERB verb{};
            ULONG fetched = 0;
            while (verbs.size() < 16 && list->Next(1, &verb, &fetched) == S_OK && fetched == 1) {
                // Only the verbs a user may choose: the negative ones are the container's own.
                if (verb.lVerb >= 0 && verb.lpszVerbName && *verb.lpszVerbName) {
                    AppendMenu(entries, MF_STRING, 57872 + static_cast<UINT>(verbs.size()), verb.lpszVerbName);
                    verbs.push_back(verb.lVerb);
                }
                CoTaskMemFree(verb.lpszVerbName);
            }
        }
    }
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    if (verbs.empty()) {
        DestroyMenu(entries);
        AppendMenu(menu, MF_STRING | MF_GRAYED | MF_DISABLED, 57872, strings::kObjectVerbs);
    } else {
        AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(entries), strings::kObjectVerbs);
    }
}

}  // namespace arrowpane
