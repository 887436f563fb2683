/*
 * Reads and writes single registry words, each under its own subkey. RegGetDword and RegGetColor
 * share get_word and differ in the default and the message; RegGetDrawAttrValue stays silent and
 * creates nothing. The readers answer 1 even when they fall back, so a caller learns of a missing
 * value only through `out`.
 */
#include "draw_attr_registry.h"

#include <string>

#include "presetta_strings.h"
#include "registry_values.h"

namespace presetta::reg {

namespace {

bool query_word(HKEY key, std::u16string_view name, DWORD& out)
{
    const std::u16string n(name);
    DWORD type = 0, value = 0, size = sizeof value;
    // Data longer than four bytes makes the query fail; `out` is assigned only after success.
    if (RegQueryValueEx(key, n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
        return false;
    out = value;
    return true;
}

int get_word(HKEY key, std::u16string_view subKey, std::u16string_view valueName, DWORD& out, DWORD def,
             std::u16string_view message)
{
    platform::RegKey sub;
    // A subkey that cannot be opened or created gives the default without a message.
    if (!create_key(key, subKey, sub)) {
        out = def;
        return 1;
    }
    if (!query_word(sub.get(), valueName, out)) {
        out = def;
        strings::show_message(strings::format_message(message, valueName));
    }
    return 1;
}

}  // namespace

int RegGetDword(HKEY key, std::u16string_view subKey, std::u16string_view valueName, DWORD& out, DWORD def)
{
    return get_word(key, subKey, valueName, out, def, strings::kIntValueUnreadable);
}

int RegGetColor(HKEY key, std::u16string_view subKey, std::u16string_view valueName, DWORD& out)
{
    return get_word(key, subKey, valueName, out, 0, strings::kDwordValueUnreadable);
}

int RegGetDrawAttrValue(HKEY key, std::u16string_view valueName, DWORD& out)
{
    out = 0;
    platform::RegKey sub;
    if (RegOpenKeyEx(key, u"DrawAttribute", 0, KEY_READ, sub.put()) != ERROR_SUCCESS) return 1;
    // A failed read leaves 0, the same result as a missing subkey.
    if (!query_word(sub.get(), valueName, out)) out = 0;
    return 1;
}

int RegSetDword(HKEY key, std::u16string_view subKey, std::u16string_view valueName, DWORD value)
{
    platform::RegKey sub;
    if (!create_key(key, subKey, sub)) return 0;
    return write_dword(sub.get(), valueName, value) ? 1 : 0;
}

}  // namespace presetta::reg
