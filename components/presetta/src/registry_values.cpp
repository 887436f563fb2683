/*
 * Reads and writes registry values by name under a key the caller has already opened, and builds
 * the numbered names of those keys and values. The readers work on local variables and assign the
 * caller's variable last, so a failed read leaves it as it was. Reading a text ends in the same
 * size test that callers can make beforehand, and a text that is too long can be shortened one
 * character at a time before it is written.
 */
#include "registry_values.h"

#include <platform/text/convert.h>

#include <vector>

namespace presetta::reg {

namespace {

std::size_t cp932_size(std::u16string_view text)
{
    return platform::utf16_to_cp932(text).size();
}

}  // namespace

std::u16string numbered(std::u16string_view name, int number)
{
    std::u16string out(name);
    // Only 0 to 9 get the extra zero: 7 gives "07", 12 stays "12", and a negative number keeps its
    // sign without padding.
    const std::string digits = (number >= 0 && number < 10 ? "0" : "") + std::to_string(number);
    for (char c : digits)
        out += static_cast<char16_t>(c);
    return out;
}

std::u16string calendar_key(int id)
{
    return std::u16string(kProgramKey) + u"\\" + numbered(u"QCalSet", id);
}

bool create_key(HKEY root, std::u16string_view subkey, platform::RegKey& out)
{
    const std::u16string name(subkey);
    return RegCreateKeyEx(root, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                          out.put(), nullptr) == ERROR_SUCCESS;
}

bool read_dword(HKEY key, std::u16string_view name, DWORD& value)
{
    const std::u16string n(name);
    DWORD type = 0, read = 0, size = sizeof read;
    if (RegQueryValueEx(key, n.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&read), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof read)
        return false;
    value = read;
    return true;
}

bool write_dword(HKEY key, std::u16string_view name, DWORD value)
{
    const std::u16string n(name);
    return RegSetValueEx(key, n.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

bool read_text(HKEY key, std::u16string_view name, std::u16string& value)
{
    const std::u16string n(name);
    // The first query asks only for type and size, so the buffer can be sized and a wrong type
    // refused before any data is read.
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(key, n.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return false;
    // Every character takes at least one byte in the code page: a longer value cannot fit.
    if (size > (kTextLimit + 1) * sizeof(char16_t)) return false;
    std::vector<BYTE> bytes(size);
    if (RegQueryValueEx(key, n.c_str(), nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS) return false;
    std::u16string text;
    // Bytes are joined low byte first; an odd last byte is dropped. Stored zeros are optional, so
    // the text ends at the first one if there is any.
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    if (const auto end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
    if (!fits_text_limit(text)) return false;
    value = std::move(text);
    return true;
}

bool write_text(HKEY key, std::u16string_view name, std::u16string_view value)
{
    const std::u16string n(name);
    return RegSetValueEx(key, n.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data()),
                         static_cast<DWORD>(value.size() * sizeof(char16_t))) == ERROR_SUCCESS;
}

bool fits_text_limit(std::u16string_view text)
{
    // Both counts must hold: 130 two-byte characters are only 130 units but take 260 bytes, so
    // they are refused.
    return text.size() <= kTextLimit && cp932_size(text) <= kTextLimit;
}

std::u16string cut_to_text_limit(std::u16string_view text)
{
    std::u16string out;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < text.size();) {
        // A surrogate pair is one character.
        const std::size_t len = (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() &&
                                 text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
                                    ? 2
                                    : 1;
        const std::size_t size = cp932_size(text.substr(i, len));
        // Stops before the character that would pass the limit: at 257 bytes a two-byte character
        // is left out whole.
        if (bytes + size > kTextLimit) break;
        bytes += size;
        out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace presetta::reg
