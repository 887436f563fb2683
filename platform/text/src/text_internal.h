#pragma once
// Conversions that also report whether the input was ill-formed (for the *_ERR_INVALID_CHARS
// flags of the code page functions).
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::detail {

std::u16string utf8_decode(std::string_view in, bool* ill_formed);
// The same into `out`, which has room for in.size() units; answers the units written.
std::size_t utf8_decode_into(std::string_view in, char16_t* out, bool* ill_formed) noexcept;
std::string utf8_encode(std::u16string_view in, bool* ill_formed);
// The bytes utf8_encode makes of `in`, and the same bytes written to `out`, which has room for
// them; answers the bytes written.
std::size_t utf8_encoded_length(std::u16string_view in) noexcept;
std::size_t utf8_encode_into(std::u16string_view in, char* out) noexcept;
std::u16string cp932_decode(std::string_view in, bool* ill_formed);
// default_char: the bytes put in place of an unmappable character. *used_default: it was used.
// best_fit: whether the JIS look-alikes take their CP932 codes (else they are unmappable).
// *inexact: a look-alike was used or a default was put in.
std::string cp932_encode(std::u16string_view in, std::string_view default_char, bool best_fit, bool* used_default,
                         bool* inexact);

constexpr char16_t replacement_char = 0xFFFD;

inline bool is_high_surrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
inline bool is_low_surrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace platform::detail
