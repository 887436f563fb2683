#pragma once
// Conversions between UTF-8 byte strings (the form in which JSON text is built, parsed and
// stored) and UTF-16 automation strings (the form in which text crosses interfaces).
// Ill-formed input is not refused: each ill-formed sequence becomes U+FFFD.
#include <platform/com/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

// UTF-8 of exactly `count` code units (embedded NULs included); no terminator in the length.
std::string ToUtf8(const OLECHAR* text, std::size_t count);
inline std::string ToUtf8(std::u16string_view text)
{
    return ToUtf8(text.data(), text.size());
}
// UTF-8 of the whole BSTR as its length prefix records it; a null BSTR gives "".
std::string BstrToUtf8(BSTR text);
// A new BSTR with the UTF-16 form of every byte of `utf8` (embedded NULs included); the caller
// frees it. Empty input gives an empty, non-null BSTR; allocation failure gives null.
BSTR Utf8ToBstr(std::string_view utf8);
// The same as a UTF-16 string.
std::u16string Utf8ToU16(std::string_view utf8);

}  // namespace common
