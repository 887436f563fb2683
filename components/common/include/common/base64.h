#pragma once
// Base64 with the standard alphabet and padding (RFC 4648), no line breaks. The holiday masters
// keep their flag tables in JSON as this text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace common {

std::string Base64Encode(const std::uint8_t* data, std::size_t count);
// The length of the text of `count` bytes.
constexpr std::size_t Base64EncodedSize(std::size_t count)
{
    return (count + 2) / 3 * 4;
}
// The same text written to `out`, which has room for Base64EncodedSize(count) characters, for
// callers that build a larger text around it; answers the end of what was written.
char* Base64EncodeTo(const std::uint8_t* data, std::size_t count, char* out) noexcept;
inline std::string Base64Encode(const std::vector<std::uint8_t>& data)
{
    return Base64Encode(data.data(), data.size());
}

// Never fails: decoding stops at the first "=" or at the first character outside the alphabet,
// and a trailing group of two or three characters yields one or two bytes. Callers check the
// length of the result.
std::vector<std::uint8_t> Base64Decode(std::string_view text);

}  // namespace common
