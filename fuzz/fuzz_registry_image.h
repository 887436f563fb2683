#pragma once
// A registry key's contents as fuzz input, for the readers that take their settings from a key:
// a sequence of records, each one value of the key or of a subkey below it,
//
//   u8 subkey length, subkey path (UTF-8, "\" between levels; empty: the key itself)
//   u8 name length, value name (UTF-8)
//   u8 type (taken modulo 12), u16 data length, data
//
// The image is written into a key emptied first; a record cut short ends it. The seeds are made
// the other way round: an object saves itself into a key, and the key is dumped in this form.
#include <platform/registry.h>
#include <platform/text/convert.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace fuzz {

inline void write_key_image(HKEY key, Bytes bytes)
{
    RegDeleteTree(key, nullptr);
    std::size_t at = 0;
    const auto take = [&](std::size_t n) -> std::optional<Bytes> {
        if (bytes.size() - at < n) return std::nullopt;
        const Bytes part = bytes.subspan(at, n);
        at += n;
        return part;
    };
    const auto text = [](Bytes part) {
        return platform::utf8_to_utf16(std::string_view(reinterpret_cast<const char*>(part.data()), part.size()));
    };
    for (int records = 0; records < 512; ++records) {
        const auto sub_len = take(1);
        if (!sub_len) return;
        const auto sub = take((*sub_len)[0]);
        const auto name_len = sub ? take(1) : std::nullopt;
        const auto name = name_len ? take((*name_len)[0]) : std::nullopt;
        const auto head = name ? take(3) : std::nullopt;
        if (!head) return;
        const auto data = take(static_cast<std::size_t>((*head)[1] | ((*head)[2] << 8)));
        if (!data) return;
        platform::RegKey target;
        if (RegCreateKeyEx(key, text(*sub).c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, target.put(),
                           nullptr) != ERROR_SUCCESS)
            continue;
        RegSetValueEx(target.get(), text(*name).c_str(), 0, (*head)[0] % 12, data->data(),
                      static_cast<DWORD>(data->size()));
    }
}

namespace detail {
inline void append_text(std::vector<std::uint8_t>& out, const std::u16string& s)
{
    std::string utf8 = platform::utf16_to_utf8(s);
    utf8.resize(std::min<std::size_t>(utf8.size(), 255));
    out.push_back(static_cast<std::uint8_t>(utf8.size()));
    out.insert(out.end(), utf8.begin(), utf8.end());
}

inline void dump_key(HKEY key, const std::u16string& path, std::vector<std::uint8_t>& out, int depth)
{
    for (DWORD i = 0;; ++i) {
        char16_t name[256];
        DWORD name_len = 256, type = 0, size = 0;
        if (RegEnumValue(key, i, name, &name_len, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        std::vector<std::uint8_t> data(size);
        name_len = 256;
        if (RegEnumValue(key, i, name, &name_len, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) break;
        data.resize(std::min<std::size_t>(size, 0xFFFF));
        append_text(out, path);
        append_text(out, std::u16string(name, name_len));
        out.push_back(static_cast<std::uint8_t>(type));
        out.push_back(static_cast<std::uint8_t>(data.size()));
        out.push_back(static_cast<std::uint8_t>(data.size() >> 8));
        out.insert(out.end(), data.begin(), data.end());
    }
    if (depth >= 3) return;
    for (DWORD i = 0;; ++i) {
        char16_t name[256];
        DWORD name_len = 256;
        if (RegEnumKeyEx(key, i, name, &name_len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        const std::u16string sub(name, name_len);
        platform::RegKey child;
        if (RegOpenKeyEx(key, sub.c_str(), 0, KEY_READ, child.put()) != ERROR_SUCCESS) continue;
        dump_key(child.get(), path.empty() ? sub : path + u"\\" + sub, out, depth + 1);
    }
}
}  // namespace detail

inline std::vector<std::uint8_t> key_image(HKEY key)
{
    std::vector<std::uint8_t> out;
    detail::dump_key(key, u"", out, 0);
    return out;
}

}  // namespace fuzz
