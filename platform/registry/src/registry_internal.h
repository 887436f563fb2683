#pragma once
// Pieces shared by the wide and the narrow registry functions.
#include <platform/registry/registry.h>

#include <string_view>
#include <vector>

namespace platform::registry_detail {

// Reads a whole value (name as UTF-16). Error codes as RegQueryValueEx.
LSTATUS read_value(HKEY hKey, std::u16string_view name, DWORD& type, std::vector<BYTE>& data);

// Answers a value through the (lpType, lpData, lpcbData) triple of RegQueryValueEx.
LSTATUS deliver_value(DWORD type, const std::vector<BYTE>& data, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);

inline bool is_string_type(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

}  // namespace platform::registry_detail
