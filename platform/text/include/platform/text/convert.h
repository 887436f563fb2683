#pragma once
// Conversions between UTF-8, UTF-16 and the Japanese ANSI code page (CP932), and the
// Windows-shaped code page functions built on them.
//
// UTF-8 and UTF-16 conversions never fail: every ill-formed sequence becomes U+FFFD, and
// embedded NULs are kept. CP932 is Shift_JIS with the vendor extensions (NEC row 13, the IBM
// extensions and the user-defined area, which maps to the private use area U+E000-U+E757).
#include <platform/com/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// UTF-8 to UTF-16; each maximal ill-formed subpart becomes one U+FFFD.
std::u16string utf8_to_utf16(std::string_view utf8);
// The same written to `out`, which must have room for utf8.size() units (UTF-16 never takes
// more units than UTF-8 takes bytes); answers the units written. For callers that build their
// own string (a BSTR) in place rather than copy one.
std::size_t utf8_to_utf16(std::string_view utf8, char16_t* out) noexcept;
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD (EF BF BD).
std::string utf16_to_utf8(std::u16string_view utf16);
// The bytes of utf16 in UTF-8, and the same bytes written to `out`, which must have room for
// utf8_length(utf16) of them; answers the bytes written. For callers that build a larger text.
std::size_t utf8_length(std::u16string_view utf16) noexcept;
std::size_t utf16_to_utf8(std::u16string_view utf16, char* out) noexcept;

// CP932 to UTF-16. A byte that starts no character becomes U+FFFD. A lead byte with a trail
// that makes no character becomes U+FFFD; a trail below 0x80 is then read again as a character
// of its own (so an ASCII byte is never swallowed), any other trail is consumed with the lead.
std::u16string cp932_to_utf16(std::string_view cp932);
// UTF-16 to CP932. A character without a CP932 code becomes '?' and sets *lossy (when given)
// to true; otherwise *lossy is set to false. The JIS forms of a few characters (U+301C wave
// dash, U+2016, U+2212, U+00A2, U+00A3, U+00AC) take the code of their CP932 look-alike and
// also count as lossy; nothing is ever mapped onto an ASCII byte that it is not.
std::string utf16_to_cp932(std::u16string_view utf16, bool* lossy = nullptr);

// True when b is the first byte of a two-byte CP932 character.
bool is_cp932_lead_byte(unsigned char b) noexcept;

// The ANSI code page of the suite (the Japanese one, 932).
constexpr UINT ansi_code_page = 932;

}  // namespace platform

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

// The ANSI code page (932).
UINT GetACP();

// Code pages CP_ACP, CP_OEMCP, CP_THREAD_ACP and 932 (CP932) and CP_UTF8. cbMultiByte or
// cchWideChar -1 means NUL-terminated input (the NUL is converted and counted). A zero output
// size asks for the size needed. Answers the number of units written (or needed); 0 on an
// unknown code page, a bad argument or an output buffer that is too small. With
// MB_ERR_INVALID_CHARS / WC_ERR_INVALID_CHARS, ill-formed input answers 0 instead of U+FFFD.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int cbMultiByte, LPWSTR dst, int cchWideChar);
// lpDefaultChar replaces unmappable characters in CP932 (default "?"); *lpUsedDefaultChar
// tells whether that happened. Both must be null for CP_UTF8.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int cchWideChar, LPSTR dst, int cbMultiByte,
                        LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar);
