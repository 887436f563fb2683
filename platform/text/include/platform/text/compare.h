#pragma once
// Text comparison: locale-aware (the user's default locale is Japanese) and ordinal.
#include <platform/com/types.h>

#include <string>
#include <string_view>

constexpr LCID LOCALE_NEUTRAL = 0x0000;
constexpr LCID LOCALE_INVARIANT = 0x007F;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

constexpr DWORD NORM_IGNORECASE = 0x00000001;
constexpr DWORD NORM_IGNORENONSPACE = 0x00000002;
constexpr DWORD NORM_IGNORESYMBOLS = 0x00000004;
constexpr DWORD LINGUISTIC_IGNORECASE = 0x00000010;
constexpr DWORD SORT_STRINGSORT = 0x00001000;
constexpr DWORD NORM_IGNOREKANATYPE = 0x00010000;
constexpr DWORD NORM_IGNOREWIDTH = 0x00020000;

constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;

// Compares two texts under the collation of the locale (every locale maps to the user's
// default, Japanese, except LOCALE_INVARIANT). A count of -1 means NUL-terminated. Answers
// CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN, or 0 for a null text or a bad count.
int CompareString(LCID locale, DWORD flags, LPCWSTR s1, int cch1, LPCWSTR s2, int cch2);

// CompareString(LOCALE_USER_DEFAULT, 0 or NORM_IGNORECASE) of two NUL-terminated texts,
// answered as <0, 0, >0. A null text sorts before every other text.
int lstrcmp(LPCWSTR s1, LPCWSTR s2);
int lstrcmpi(LPCWSTR s1, LPCWSTR s2);
int lstrlen(LPCWSTR s);

namespace platform {

// Locale-aware comparison (user default locale): <0, 0, >0.
int collate(std::u16string_view a, std::u16string_view b, bool ignore_case = false);

// Code-point order after simple case folding (so "ABC" equals "abc", and full-width Latin
// letters match in either case): <0, 0, >0. For element names, extensions, addresses.
int compare_ordinal_ignore_case(std::u16string_view a, std::u16string_view b);
inline bool equals_ignore_case(std::u16string_view a, std::u16string_view b)
{
    return compare_ordinal_ignore_case(a, b) == 0;
}

// Simple case folding, code point by code point (lone surrogates kept).
std::u16string fold_case(std::u16string_view s);
// Simple upper and lower case mapping, code point by code point.
std::u16string to_upper(std::u16string_view s);
std::u16string to_lower(std::u16string_view s);

}  // namespace platform
