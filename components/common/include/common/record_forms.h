#pragma once
// Two pieces of the network objects' stream records:
//   the counted string  u32 byte count including a 2-byte terminator (0 for no string), then
//                       the UTF-16LE text and its terminator;
//   the stream variant  u16 type, then the value; an object as its class id and its own stream
//                       data, or a null class id when the object cannot persist itself.
#include <platform/com/variant.h>
#include <platform/storage/stream.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace common {

// The longest counted string a reader takes, in bytes (terminator included).
inline constexpr std::uint32_t kMaxCountedStringBytes = 1048576;

using CountedText = std::optional<std::u16string>;  // no string, or a text (possibly empty)

HRESULT WriteCountedString(IStream* stream, const CountedText& text);
// A text that is always there (a name), written as the same record without a copy of it.
HRESULT WriteCountedString(IStream* stream, const std::u16string& text);
// A count of 1, a short read or a non-zero terminator: E_FAIL; a count above the limit:
// E_ACCESSDENIED. On failure text is left as it was.
HRESULT ReadCountedString(IStream* stream, CountedText& text);

// Objects that answer neither IPersistStream nor IPersistStreamInit are written as a null
// object (the type, then CLSID_NULL) rather than failing the record.
HRESULT WriteStreamVariant(IStream* stream, const VARIANT& value);
// Objects are created only from `allowed`, by default the standard font and picture. A refused
// or failing object fails the read. *out is cleared first.
HRESULT ReadStreamVariant(IStream* stream, VARIANT* out, std::span<const CLSID> allowed = {});

}  // namespace common
