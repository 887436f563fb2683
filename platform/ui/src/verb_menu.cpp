#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/com/ole_control.h>
#include <platform/ui/menu.h>
#include <platform/ui/verb_menu.h>

#include <string>

namespace platform::ui {

std::vector<LONG> InsertVerbMenu(HMENU menu, UINT position, IUnknown* object, UINT first_id, std::u16string_view label)
{
    std::vector<LONG> verbs;
    HMENU entries = CreatePopupMenu();
    platform::ComPtr<IOleObject> ole;
    if (object) object->QueryInterface(uuidof<IOleObject>(), ole.put_void());
    platform::ComPtr<IEnumOLEVERB> list;
    if (ole && SUCCEEDED(ole->EnumVerbs(list.put())) && list) {
        OLEVERB verb{};
        ULONG fetched = 0;
        while (verbs.size() < kMaxMenuVerbs && list->Next(1, &verb, &fetched) == S_OK && fetched == 1) {
            // Only the verbs a user may choose: the negative ones are the container's own.
            if (verb.lVerb >= 0 && verb.lpszVerbName && *verb.lpszVerbName) {
                AppendMenu(entries, MF_STRING, first_id + static_cast<UINT>(verbs.size()), verb.lpszVerbName);
                verbs.push_back(verb.lVerb);
            }
            CoTaskMemFree(verb.lpszVerbName);
            verb = OLEVERB{};
        }
    }
    const std::u16string text(label);
    const bool replace = position < static_cast<UINT>(GetMenuItemCount(menu));
    if (replace) DeleteMenu(menu, position, MF_BYPOSITION);
    const UINT at = replace ? position : static_cast<UINT>(-1);
    if (verbs.empty()) {
        DestroyMenu(entries);
        InsertMenu(menu, at, MF_BYPOSITION | MF_STRING | MF_GRAYED | MF_DISABLED, first_id, text.c_str());
    } else {
        InsertMenu(menu, at, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(entries), text.c_str());
    }
    return verbs;
}

}  // namespace platform::ui
