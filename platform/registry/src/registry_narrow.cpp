// The narrow ("A") registry functions. Names and string data are in the ANSI code page (CP932);
// string values are kept as UTF-16 in the store, so a value written narrow reads back wide and
// the other way round, as on Windows.
#include <platform/registry/registry.h>
#include <platform/text/convert.h>

#include <cstring>
#include <optional>
#include <string>

#include "registry_internal.h"

using namespace platform::registry_detail;

namespace {

// Null stays null (the default value or no subkey).
std::optional<std::u16string> widen(LPCSTR s)
{
    if (!s) return std::nullopt;
    return platform::cp932_to_utf16(s);
}

LPCWSTR ptr(const std::optional<std::u16string>& s)
{
    return s ? s->c_str() : nullptr;
}

}  // namespace

LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR, DWORD dwOptions, REGSAM samDesired,
                        const void* lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    const auto sub = widen(lpSubKey);
    return RegCreateKeyEx(hKey, ptr(sub), Reserved, nullptr, dwOptions, samDesired, lpSecurityAttributes, phkResult,
                          lpdwDisposition);
}

LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult)
{
    const auto sub = widen(lpSubKey);
    return RegOpenKeyEx(hKey, ptr(sub), ulOptions, samDesired, phkResult);
}

LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData)
{
    if (lpReserved || (lpData && !lpcbData)) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    const auto name = widen(lpValueName);
    DWORD type = 0;
    std::vector<BYTE> data;
    if (const LSTATUS e = read_value(hKey, name ? std::u16string_view(*name) : std::u16string_view(), type, data))
        return e;
    if (is_string_type(type)) {
        std::u16string wide;
        wide.reserve(data.size() / 2);
        for (std::size_t i = 0; i + 1 < data.size(); i += 2)
            wide.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
        const std::string narrow = platform::utf16_to_cp932(wide);
        data.assign(narrow.begin(), narrow.end());
    }
    return deliver_value(type, data, lpType, lpData, lpcbData);
}

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    if (!lpData && cbData) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    const auto name = widen(lpValueName);
    if (!is_string_type(dwType)) return RegSetValueEx(hKey, ptr(name), Reserved, dwType, lpData, cbData);
    // Exactly cbData bytes are converted: a terminating zero is kept when the caller counted it.
    const std::u16string wide = platform::cp932_to_utf16(
        cbData ? std::string_view(reinterpret_cast<const char*>(lpData), cbData) : std::string_view());
    std::string bytes;
    bytes.reserve(wide.size() * 2);
    for (char16_t c : wide) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    if (bytes.size() > 0xFFFFFFFFu) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
    return RegSetValueEx(hKey, ptr(name), Reserved, dwType, reinterpret_cast<const BYTE*>(bytes.data()),
                         static_cast<DWORD>(bytes.size()));
}

LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey)
{
    const auto sub = widen(lpSubKey);
    return RegDeleteKey(hKey, ptr(sub));
}

LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName)
{
    const auto name = widen(lpValueName);
    return RegDeleteValue(hKey, ptr(name));
}
