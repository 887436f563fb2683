#pragma once
// A popup menu as the user sees it, for the menu tests: each item's text and command, "(grey)"
// after one that cannot be chosen, a sub-menu's items in brackets after ">", "-" for a separator.
#include <platform/ui/menu.h>

#include <QString>

#include <string>

namespace veltax_test {

inline std::string describe_menu(HMENU menu)
{
    std::string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const platform::ui::Menu::Item* item = platform::ui::find_menu_item(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (!item) continue;
        if (!out.empty()) out += " ";
        if (item->flags & MF_SEPARATOR) {
            out += "-";
            continue;
        }
        out += QString::fromStdU16String(item->text).toStdString();
        if (item->flags & MF_POPUP) {
            out += ">(" + describe_menu(item->submenu) + ")";
            continue;
        }
        if (item->id) out += "=" + std::to_string(item->id);
        if (item->flags & MF_GRAYED) out += "(grey)";
    }
    return out;
}

}  // namespace veltax_test
