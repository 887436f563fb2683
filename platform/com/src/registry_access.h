#pragma once
// Small helpers over the registry store for the class registrations.
#include <optional>
#include <string>

namespace platform::detail {

// The default (or named) REG_SZ value of HKEY_CLASSES_ROOT\<path>, without trailing NULs.
std::optional<std::u16string> read_class_string(const std::u16string& path, const char16_t* name = nullptr);
// Creates HKEY_CLASSES_ROOT\<path> and sets its default (or named) REG_SZ value.
bool write_class_string(const std::u16string& path, const char16_t* name, const std::u16string& value);
bool create_class_key(const std::u16string& path);
bool delete_class_tree(const std::u16string& path);

}  // namespace platform::detail
