/*
 * Provides the classic menu and accelerator calls over plain objects held in two process-wide
 * maps. A handle is the object's own address, and the maps both own the objects and decide which
 * handles are live, so a handle is looked up before it is followed. Most item calls go through
 * find_menu_item, which searches by position or by command id. Showing a popup is left to the UI
 * service, and a chosen command or a matched accelerator reaches the window as WM_COMMAND.
 */
#include <platform/ui/menu.h>
#include <platform/ui/capture.h>
#include <platform/ui/service.h>

#include <QGuiApplication>

#include <algorithm>
#include <map>
#include <memory>

#include "internal.h"
#include "qt_text.h"

namespace platform::ui {

namespace {

// Each key is the address of the object its entry owns, so erasing an entry frees the menu and
// ends its handle at once.
std::map<const Menu*, std::unique_ptr<Menu>>& menus()
{
    static std::map<const Menu*, std::unique_ptr<Menu>> m;
    return m;
}
std::map<const AcceleratorTable*, std::unique_ptr<AcceleratorTable>>& accels()
{
    static std::map<const AcceleratorTable*, std::unique_ptr<AcceleratorTable>> m;
    return m;
}

HMENU new_menu(bool popup)
{
    auto m = std::make_unique<Menu>();
    m->popup = popup;
    Menu* raw = m.get();
    menus().emplace(raw, std::move(m));
    return raw;
}

// The menu leaves the map before its submenus are visited. A menu met again further down, even one
// that contains itself, is then no longer found, and the recursion ends.
void destroy(HMENU menu)
{
    auto it = menus().find(menu);
    if (it == menus().end()) return;
    std::unique_ptr<Menu> m = std::move(it->second);
    menus().erase(it);
    for (auto& item : m->items)
        if (item.flags & MF_POPUP) destroy(item.submenu);
}

// MF_BYPOSITION tells how the call's position is read and is not a property of the item, so it is
// not stored. For MF_POPUP the number carries the submenu's handle, and the id becomes -1. Text
// given for a separator is dropped.
Menu::Item make_item(UINT flags, UINT_PTR id_or_popup, LPCWSTR text)
{
    Menu::Item item;
    item.flags = flags & ~MF_BYPOSITION;
    if (flags & MF_POPUP) {
        item.submenu = reinterpret_cast<HMENU>(id_or_popup);
        item.id = static_cast<UINT>(-1);
    } else {
        item.id = static_cast<UINT>(id_or_popup);
    }
    if (!(flags & MF_SEPARATOR) && text) item.text = text;
    return item;
}

}  // namespace

// Only compares addresses, so it may be asked about a handle whose menu is already destroyed.
bool is_menu(HMENU menu)
{
    return menu && menus().contains(menu);
}

// The result points into the owner's item vector and holds only until items are added to or
// removed from it. `owner` receives the menu that directly holds the item, and is left alone when
// nothing is found.
Menu::Item* find_menu_item(HMENU menu, UINT item, UINT flags, HMENU* owner)
{
    if (!is_menu(menu)) return nullptr;
    if (flags & MF_BYPOSITION) {
        if (item >= menu->items.size()) return nullptr;
        if (owner) *owner = menu;
        return &menu->items[item];
    }
    // Depth first in item order: if a submenu at place 0 holds id 5 and so does the item at place
    // 1, the one in the submenu wins. Popups and separators never match by id.
    for (auto& i : menu->items) {
        if (!(i.flags & MF_POPUP) && !(i.flags & MF_SEPARATOR) && i.id == item) {
            if (owner) *owner = menu;
            return &i;
        }
        if (i.flags & MF_POPUP)
            if (Menu::Item* sub = find_menu_item(i.submenu, item, flags, owner)) return sub;
    }
    return nullptr;
}

}  // namespace platform::ui

using namespace platform::ui;

HMENU CreateMenu()
{
    return new_menu(false);
}
HMENU CreatePopupMenu()
{
    return new_menu(true);
}

BOOL DestroyMenu(HMENU menu)
{
    if (!is_menu(menu)) return FALSE;
    destroy(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    return is_menu(menu) ? TRUE : FALSE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id_or_popup, LPCWSTR text)
{
    if (!is_menu(menu)) return FALSE;
    if ((flags & MF_POPUP) && !is_menu(reinterpret_cast<HMENU>(id_or_popup))) return FALSE;
    menu->items.push_back(make_item(flags, id_or_popup, text));
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCWSTR text)
{
    if (!is_menu(menu)) return FALSE;
    if ((flags & MF_POPUP) && !is_menu(reinterpret_cast<HMENU>(id_or_popup))) return FALSE;
    HMENU target = menu;
    size_t at = menu->items.size();
    if (flags & MF_BYPOSITION) {
        // A position past the end appends: with 3 items, position 9 becomes 3. So does -1.
        if (position != static_cast<UINT>(-1)) at = std::min<size_t>(position, menu->items.size());
    } else {
        // The item named by command may sit in a submenu; `target` then becomes that submenu, and
        // the new item goes there, just before it.
        Menu::Item* before = find_menu_item(menu, position, MF_BYCOMMAND, &target);
        if (!before) return FALSE;
        at = static_cast<size_t>(before - target->items.data());
    }
    target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(at), make_item(flags, id_or_popup, text));
    return TRUE;
}

// The item is rebuilt, not merged: a check mark, grey state or default mark not given in flags is
// lost, and a null text leaves it without one.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCWSTR text)
{
    Menu::Item* item = find_menu_item(menu, position, flags);
    if (!item) return FALSE;
    *item = make_item(flags, id_or_popup, text);
    return TRUE;
}

namespace {

// The item may belong to a submenu, so it is erased from `owner`, not from the menu passed in. The
// submenu goes first, while the item still holds its handle.
BOOL remove_item(HMENU menu, UINT position, UINT flags, bool destroy_sub)
{
    HMENU owner = nullptr;
    Menu::Item* item = find_menu_item(menu, position, flags, &owner);
    if (!item) return FALSE;
    if (destroy_sub && (item->flags & MF_POPUP)) destroy(item->submenu);
    owner->items.erase(owner->items.begin() + (item - owner->items.data()));
    return TRUE;
}

}  // namespace

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    return remove_item(menu, position, flags, true);
}
// A removed submenu stays registered, so its handle can be attached elsewhere; until then, freeing
// it is up to the caller.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    return remove_item(menu, position, flags, false);
}

// `enable` both says how to find the item and gives its new state. MF_ENABLED is zero, so passing
// it clears both bits. Returns the former bits, or -1 when there is no such item.
DWORD EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
    Menu::Item* i = find_menu_item(menu, item, enable);
    if (!i) return static_cast<DWORD>(-1);
    const DWORD old = i->flags & (MF_GRAYED | MF_DISABLED);
    i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check)
{
    Menu::Item* i = find_menu_item(menu, item, check);
    if (!i) return static_cast<DWORD>(-1);
    const DWORD old = i->flags & MF_CHECKED;
    i->flags = (i->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    Menu::Item* i = find_menu_item(menu, item, flags);
    if (!i) return static_cast<UINT>(-1);
    // A popup reports its item count above the low byte: with 3 items and no other flags, 0x10 for
    // MF_POPUP gives 0x310.
    if (i->flags & MF_POPUP) return (i->flags & 0xFF) | (static_cast<UINT>(GetMenuItemCount(i->submenu)) << 8);
    return i->flags;
}

int GetMenuItemCount(HMENU menu)
{
    return is_menu(menu) ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    if (!is_menu(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size())
        return static_cast<UINT>(-1);
    const auto& i = menu->items[static_cast<size_t>(position)];
    // -1 marks a popup or a bad position, and 0 a separator.
    return (i.flags & MF_POPUP) ? static_cast<UINT>(-1) : (i.flags & MF_SEPARATOR) ? 0 : i.id;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    if (!is_menu(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return nullptr;
    const auto& i = menu->items[static_cast<size_t>(position)];
    return (i.flags & MF_POPUP) ? i.submenu : nullptr;
}

int GetMenuString(HMENU menu, UINT item, LPWSTR buffer, int size, UINT flags)
{
    Menu::Item* i = find_menu_item(menu, item, flags);
    if (!i) return 0;
    // Without a buffer the answer is the text's length, not counting a terminator, so the caller
    // can size one.
    if (!buffer || size <= 0) return static_cast<int>(i->text.size());
    return copy_text(i->text, buffer, size);
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT by_position)
{
    if (!is_menu(menu)) return FALSE;
    // The old default is cleared before the lookup, so -1 just removes it, and an item that is not
    // found leaves the menu's own items without one.
    for (auto& i : menu->items)
        i.flags &= ~MF_DEFAULT;
    if (item == static_cast<UINT>(-1)) return TRUE;
    Menu::Item* i = find_menu_item(menu, item, by_position ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!i) return FALSE;
    i->flags |= MF_DEFAULT;
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    if (!is_menu(menu)) return FALSE;
    platform::ui::cancel_capture_for_modal();
    // Sent, not posted, so the owner can enable, check or change items before the menu appears.
    if (IsWindow(owner) && !(flags & TPM_NONOTIFY))
        SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    const UINT cmd = service().track_popup_menu(menu, flags, x, y, owner);
    // With TPM_RETURNCMD the command is only returned, and no WM_COMMAND goes out.
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(cmd);
    // Posted, so the owner handles it after this call has returned. The window is checked again
    // because it may have been destroyed while the menu was open.
    if (cmd != 0 && IsWindow(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(cmd), 0), 0);
    return cmd != 0 ? TRUE : FALSE;
}

// ---- accelerators ----

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count)
{
    if (!entries || count <= 0 || count > 0x10000) return nullptr;
    auto t = std::make_unique<AcceleratorTable>();
    t->entries.assign(entries, entries + count);
    AcceleratorTable* raw = t.get();
    accels().emplace(raw, std::move(t));
    return raw;
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    return accels().erase(table) ? TRUE : FALSE;
}

// A null `out` asks for the number of entries. Otherwise the smaller of the two counts is copied:
// asking for 5 from a table of 3 gives 3, and a negative count gives 0.
int CopyAcceleratorTable(HACCEL table, ACCEL* out, int count)
{
    if (!table || !accels().contains(table)) return 0;
    const int n = static_cast<int>(table->entries.size());
    if (!out) return n;
    const int k = std::min(n, std::max(count, 0));
    std::copy_n(table->entries.begin(), k, out);
    return k;
}

// Knows Shift, Ctrl, Alt and the left and right mouse buttons, from Qt's current state; other keys
// read as up. The top bit makes a pressed key negative, hence the `< 0` tests in
// TranslateAccelerator. The toggle bit is never set.
SHORT GetKeyState(int vk)
{
    const Qt::KeyboardModifiers m = QGuiApplication::keyboardModifiers();
    const Qt::MouseButtons b = QGuiApplication::mouseButtons();
    bool down = false;
    switch (vk) {
    case static_cast<int>(VK_SHIFT):
        down = m & Qt::ShiftModifier;
        break;
    case static_cast<int>(VK_CONTROL):
        down = m & Qt::ControlModifier;
        break;
    case static_cast<int>(VK_MENU):
        down = m & Qt::AltModifier;
        break;
    case static_cast<int>(VK_LBUTTON):
        down = b & Qt::LeftButton;
        break;
    case static_cast<int>(VK_RBUTTON):
        down = b & Qt::RightButton;
        break;
    default:
        break;
    }
    return down ? static_cast<SHORT>(0x8000) : 0;
}

// Returns 1 when the message was used up as an accelerator, so that the caller does not dispatch
// it as well. Virtual-key entries answer key-down messages, the others WM_CHAR.
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg)
{
    if (!msg || !table || !accels().contains(table) || !IsWindow(hwnd)) return 0;
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool chr = msg->message == WM_CHAR;
    if (!key && !chr) return 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
    for (const ACCEL& a : table->entries) {
        if (a.fVirt & FVIRTKEY) {
            if (!key || a.key != msg->wParam) continue;
            // The modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
            if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl ||
                ((a.fVirt & FALT) != 0) != alt)
                continue;
        } else {
            if (!chr || a.key != msg->wParam) continue;
        }
        // The 1 in the high word marks the command as coming from an accelerator. The handler runs
        // inside this call and may destroy the table, so nothing reads the entries afterwards.
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
