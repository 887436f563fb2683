// UTF-8 <-> UTF-16 by hand: ill-formed input is replaced, never refused, so text from files and
// the network always converts. Replacement follows the "maximal subpart" practice of the
// Unicode standard: one U+FFFD for each longest prefix of a well-formed sequence that breaks
// off, and one for each byte that cannot start a sequence.
#include <platform/text/convert.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text_internal.h"

namespace platform::detail {

namespace {

// Widens the ASCII bytes at the start of in[0, n) in blocks of 16 (or 8) while a whole block is
// below 0x80; answers how many it took (0 when the first block holds another byte).
std::size_t widen_ascii(const unsigned char* in, std::size_t n, char16_t* out) noexcept
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if (_mm_movemask_epi8(bytes) != 0) break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
        i += 16;
    }
#endif
    while (i + 8 <= n) {
        std::uint64_t block;
        std::memcpy(&block, in + i, 8);
        if (block & 0x8080808080808080ULL) break;
        for (std::size_t k = 0; k < 8; ++k)
            out[i + k] = in[i + k];
        i += 8;
    }
    return i;
}

}  // namespace

std::size_t utf8_decode_into(std::string_view text, char16_t* out, bool* ill_formed) noexcept
{
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    char16_t* const first = out;
    bool bad = false;
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = in[i];
        if (b < 0x80) {
            // ASCII runs (most of any JSON text) go in blocks; the rest of a run byte by byte.
            const std::size_t run = widen_ascii(in + i, n - i, out);
            if (run == 0) {
                *out++ = b;
                ++i;
            } else {
                out += run;
                i += run;
            }
            continue;
        }
        int need = 0;        // continuation bytes that follow
        unsigned lo = 0x80;  // allowed range of the first continuation byte
        unsigned hi = 0xBF;
        char32_t cp = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;  // no overlong forms
            if (b == 0xED) hi = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            if (b == 0xF0) lo = 0x90;  // no overlong forms
            if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        } else {
            *out++ = replacement_char;
            bad = true;
            ++i;
            continue;
        }
        std::size_t j = 1;
        bool ok = true;
        for (; j <= static_cast<std::size_t>(need); ++j) {
            if (i + j >= n) {
                ok = false;
                break;
            }
            const unsigned c = in[i + j];
            const unsigned l = j == 1 ? lo : 0x80;
            const unsigned h = j == 1 ? hi : 0xBF;
            if (c < l || c > h) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            // The lead byte and the continuation bytes accepted so far form one maximal subpart.
            *out++ = replacement_char;
            bad = true;
            i += j;
            continue;
        }
        if (cp < 0x10000) {
            *out++ = static_cast<char16_t>(cp);
        } else {
            cp -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        i += need + 1;
    }
    if (ill_formed) *ill_formed = bad;
    return static_cast<std::size_t>(out - first);
}

std::u16string utf8_decode(std::string_view in, bool* ill_formed)
{
    std::u16string out(in.size(), u'\0');
    out.resize(utf8_decode_into(in, out.data(), ill_formed));
    return out;
}

namespace {

// The code point at in[i] (a lone surrogate gives U+FFFD), and the units it takes.
inline char32_t code_point_at(std::u16string_view in, std::size_t i, std::size_t& units, bool& bad)
{
    units = 1;
    const char16_t c = in[i];
    if (c < 0xD800 || c > 0xDFFF) return c;
    if (is_high_surrogate(c) && i + 1 < in.size() && is_low_surrogate(in[i + 1])) {
        units = 2;
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (in[i + 1] - 0xDC00);
    }
    bad = true;
    return replacement_char;
}

// Writes the code point's bytes at `out`; answers the end of them.
template <typename Out> inline Out put_utf8(char32_t cp, Out out)
{
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

}  // namespace

std::string utf8_encode(std::u16string_view in, bool* ill_formed)
{
    std::string out;
    out.reserve(in.size() + in.size() / 2);
    bool bad = false;
    std::size_t units = 1;
    for (std::size_t i = 0; i < in.size(); i += units)
        put_utf8(code_point_at(in, i, units, bad), std::back_inserter(out));
    if (ill_formed) *ill_formed = bad;
    return out;
}

std::size_t utf8_encoded_length(std::u16string_view in) noexcept
{
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char16_t c = in[i];
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (is_high_surrogate(c) && i + 1 < in.size() && is_low_surrogate(in[i + 1])) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;  // a lone surrogate's U+FFFD too
        }
    }
    return bytes;
}

std::size_t utf8_encode_into(std::u16string_view in, char* out) noexcept
{
    char* const first = out;
    bool bad = false;
    std::size_t units = 1;
    for (std::size_t i = 0; i < in.size(); i += units) {
        if (in[i] < 0x80) {
            *out++ = static_cast<char>(in[i]);
            units = 1;
            continue;
        }
        out = put_utf8(code_point_at(in, i, units, bad), out);
    }
    return static_cast<std::size_t>(out - first);
}

}  // namespace platform::detail

namespace platform {

std::u16string utf8_to_utf16(std::string_view utf8)
{
    return detail::utf8_decode(utf8, nullptr);
}

std::size_t utf8_to_utf16(std::string_view utf8, char16_t* out) noexcept
{
    return detail::utf8_decode_into(utf8, out, nullptr);
}

std::string utf16_to_utf8(std::u16string_view utf16)
{
    return detail::utf8_encode(utf16, nullptr);
}

std::size_t utf8_length(std::u16string_view utf16) noexcept
{
    return detail::utf8_encoded_length(utf16);
}

std::size_t utf16_to_utf8(std::u16string_view utf16, char* out) noexcept
{
    return detail::utf8_encode_into(utf16, out);
}

}  // namespace platform
