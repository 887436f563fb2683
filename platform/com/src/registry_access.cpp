#include "registry_access.h"

#include <platform/registry.h>

#include <vector>

namespace platform::detail {

namespace {

// Closes an HKEY when it goes out of scope.
struct Key {
    HKEY h = nullptr;
    ~Key()
    {
        if (h) RegCloseKey(h);
    }
};

// Registered values are short; anything larger is not a registration of ours.
constexpr DWORD kMaxValueBytes = 64 * 1024;

}  // namespace

std::optional<std::u16string> read_class_string(const std::u16string& path, const char16_t* name)
{
    Key k;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &k.h) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(k.h, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size > kMaxValueBytes) return std::nullopt;
    std::vector<BYTE> bytes(size + 2, 0);
    DWORD got = size;
    if (RegQueryValueEx(k.h, name, nullptr, &type, bytes.data(), &got) != ERROR_SUCCESS || got > size)
        return std::nullopt;
    std::u16string s;
    for (DWORD i = 0; i + 1 < got; i += 2)
        s += static_cast<char16_t>(bytes[i] | (static_cast<char16_t>(bytes[i + 1]) << 8));
    while (!s.empty() && s.back() == u'\0')
        s.pop_back();
    return s;
}

bool create_class_key(const std::u16string& path)
{
    Key k;
    return RegCreateKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k.h, nullptr) ==
           ERROR_SUCCESS;
}

bool write_class_string(const std::u16string& path, const char16_t* name, const std::u16string& value)
{
    Key k;
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k.h, nullptr) !=
        ERROR_SUCCESS)
        return false;
    std::vector<BYTE> bytes;
    bytes.reserve((value.size() + 1) * 2);
    for (char16_t c : value) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return RegSetValueEx(k.h, name, 0, REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

bool delete_class_tree(const std::u16string& path)
{
    const LSTATUS st = RegDeleteTree(HKEY_CLASSES_ROOT, path.c_str());
    return st == ERROR_SUCCESS || st == ERROR_FILE_NOT_FOUND;
}

}  // namespace platform::detail
