#pragma once
// Menus and popup menus by command id, and accelerator tables.
#include <platform/ui/types.h>

#include <string>
#include <vector>

namespace platform::ui {

class Menu {
public:
    struct Item {
        UINT id = 0;
        UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP, MF_DEFAULT
        std::u16string text;
        HMENU submenu = nullptr;
    };
    std::vector<Item> items;
    bool popup = true;
};

class AcceleratorTable {
public:
    std::vector<ACCEL> entries;
};

// Finds an item by command (searching submenus) or by position; null when there is none.
Menu::Item* find_menu_item(HMENU menu, UINT item, UINT flags, HMENU* owner = nullptr);
bool is_menu(HMENU menu);

}  // namespace platform::ui

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id_or_popup, LPCWSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCWSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCWSTR text);
// DeleteMenu also destroys a submenu; RemoveMenu leaves it to the caller.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// Both answer the previous state (MF_GRAYED/MF_DISABLED or MF_CHECKED), or -1 for no item.
DWORD EnableMenuItem(HMENU menu, UINT item, UINT enable);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuString(HMENU menu, UINT item, LPWSTR buffer, int size, UINT flags);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT by_position);
// Shows the menu through the UI service. With TPM_RETURNCMD it answers the chosen command (0
// for none); otherwise it posts WM_COMMAND with the command to the owner and answers whether
// one was chosen. The owner hears WM_INITMENUPOPUP first unless TPM_NONOTIFY is given.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
int CopyAcceleratorTable(HACCEL table, ACCEL* out, int count);
// Turns a key message that matches an entry into WM_COMMAND (HIWORD 1) sent to `hwnd`.
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg);
// The state of a key as the last input event left it: bit 15 set while it is down.
SHORT GetKeyState(int vk);
