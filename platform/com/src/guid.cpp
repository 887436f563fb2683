#include <platform/com/guid.h>
#include <platform/com/memory.h>

#include <cstdio>
#include <random>

namespace platform {

std::string guid_to_string(REFGUID g)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

std::u16string guid_to_u16string(REFGUID g)
{
    const std::string s = guid_to_string(g);
    return std::u16string(s.begin(), s.end());
}

std::optional<GUID> guid_from_string(std::string_view s) { return detail::parse_guid<char>(s); }
std::optional<GUID> guid_from_string(std::u16string_view s) { return detail::parse_guid<char16_t>(s); }

}  // namespace platform

HRESULT CoCreateGuid(GUID* out)
{
    if (!out) return E_POINTER;
    static thread_local std::mt19937_64 gen{std::random_device{}()};
    const std::uint64_t a = gen(), b = gen();
    std::memcpy(out, &a, 8);
    std::memcpy(reinterpret_cast<char*>(out) + 8, &b, 8);
    out->Data3 = static_cast<WORD>((out->Data3 & 0x0FFF) | 0x4000);  // version 4
    out->Data4[0] = static_cast<BYTE>((out->Data4[0] & 0x3F) | 0x80);  // variant 1
    return S_OK;
}

int StringFromGUID2(REFGUID g, LPOLESTR buf, int cch)
{
    const std::u16string s = platform::guid_to_u16string(g);
    if (!buf || cch < static_cast<int>(s.size()) + 1) return 0;
    std::copy(s.begin(), s.end(), buf);
    buf[s.size()] = 0;
    return static_cast<int>(s.size()) + 1;
}

HRESULT CLSIDFromString(LPCOLESTR s, LPCLSID out)
{
    if (!s || !out) return E_INVALIDARG;
    auto g = platform::guid_from_string(std::u16string_view(s));
    if (!g || std::u16string_view(s).size() != 38) return CO_E_CLASSSTRING;
    *out = *g;
    return S_OK;
}

HRESULT IIDFromString(LPCOLESTR s, LPIID out)
{
    const HRESULT hr = CLSIDFromString(s, out);
    return hr == CO_E_CLASSSTRING ? E_INVALIDARG : hr;
}

HRESULT StringFromCLSID(REFCLSID g, LPOLESTR* out)
{
    if (!out) return E_INVALIDARG;
    const std::u16string s = platform::guid_to_u16string(g);
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(OLECHAR)));
    if (!p) return E_OUTOFMEMORY;
    std::copy(s.begin(), s.end(), p);
    p[s.size()] = 0;
    *out = p;
    return S_OK;
}

HRESULT StringFromIID(REFIID g, LPOLESTR* out) { return StringFromCLSID(g, out); }
