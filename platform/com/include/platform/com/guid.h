#pragma once
// GUIDs: parsed at compile time from their registry form, compared, hashed and formatted.
#include <platform/com/hresult.h>
#include <platform/com/types.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        if (std::is_constant_evaluated()) {
            if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
            for (int i = 0; i < 8; ++i)
                if (a.Data4[i] != b.Data4[i]) return false;
            return true;
        }
        // Every QueryInterface compares the identifier asked for along its object's interfaces:
        // as two words, small enough to be inlined at each comparison, rather than a call that
        // compares field by field.
        std::uint64_t x[2], y[2];
        std::memcpy(x, &a, sizeof x);
        std::memcpy(y, &b, sizeof y);
        return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
    }
    friend constexpr bool operator<(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
        if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
        if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
        return false;
    }
};
static_assert(sizeof(GUID) == 16, "a GUID is compared as two 64-bit words");
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPCLSID = CLSID*;
using LPIID = IID*;

constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

namespace platform::detail {

constexpr int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", with or without braces.
template <typename Ch>
constexpr std::optional<GUID> parse_guid(std::basic_string_view<Ch> s)
{
    if (s.size() == 38) {
        if (s.front() != Ch('{') || s.back() != Ch('}')) return std::nullopt;
        s = s.substr(1, 36);
    }
    if (s.size() != 36) return std::nullopt;
    if (s[8] != Ch('-') || s[13] != Ch('-') || s[18] != Ch('-') || s[23] != Ch('-')) return std::nullopt;
    auto hex = [&](std::size_t pos, std::size_t n, bool& ok) {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Ch c = s[pos + i];
            const int h = (c < 0 || c > 127) ? -1 : hex_value(static_cast<char>(c));
            if (h < 0) ok = false;
            v = (v << 4) | static_cast<std::uint64_t>(h < 0 ? 0 : h);
        }
        return v;
    };
    bool ok = true;
    GUID g{};
    g.Data1 = static_cast<DWORD>(hex(0, 8, ok));
    g.Data2 = static_cast<WORD>(hex(9, 4, ok));
    g.Data3 = static_cast<WORD>(hex(14, 4, ok));
    g.Data4[0] = static_cast<BYTE>(hex(19, 2, ok));
    g.Data4[1] = static_cast<BYTE>(hex(21, 2, ok));
    for (int i = 0; i < 6; ++i) g.Data4[2 + i] = static_cast<BYTE>(hex(24 + 2 * i, 2, ok));
    if (!ok) return std::nullopt;
    return g;
}

constexpr GUID guid_or_die(std::string_view s)
{
    auto g = parse_guid<char>(s);
    if (!g) throw "malformed GUID literal";  // a compile-time error in constant evaluation
    return *g;
}

}  // namespace platform::detail

// A GUID from its text form, checked at compile time: make_guid("AAAAF608-C384-...").
consteval GUID make_guid(const char* text) { return platform::detail::guid_or_die(std::string_view(text)); }

namespace platform {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, as the registry stores it.
std::string guid_to_string(REFGUID g);
std::u16string guid_to_u16string(REFGUID g);
std::optional<GUID> guid_from_string(std::string_view s);
std::optional<GUID> guid_from_string(std::u16string_view s);

}  // namespace platform

HRESULT CoCreateGuid(GUID* out);
int StringFromGUID2(REFGUID g, LPOLESTR buf, int cch);
HRESULT IIDFromString(LPCOLESTR s, LPIID out);
HRESULT CLSIDFromString(LPCOLESTR s, LPCLSID out);
HRESULT StringFromCLSID(REFCLSID g, LPOLESTR* out);  // CoTaskMemFree the result
HRESULT StringFromIID(REFIID g, LPOLESTR* out);

template <>
struct std::hash<GUID> {
    std::size_t operator()(const GUID& g) const noexcept
    {
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, &g, 8);
        std::memcpy(&b, reinterpret_cast<const char*>(&g) + 8, 8);
        return std::hash<std::uint64_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
    }
};
