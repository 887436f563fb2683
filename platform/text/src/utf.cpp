// UTF-8 <-> UTF-16 by hand: ill-formed input is replaced, never refused, so text from files and
// the network always converts. Replacement follows the "maximal subpart" practice of the
// Unicode standard: one U+FFFD for each longest prefix of a well-formed sequence that breaks
// off, and one for each byte that cannot start a sequence.
#include <platform/text/convert.h>

#include "text_internal.h"

namespace platform::detail {

namespace {

void append_code_point(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

}  // namespace

std::u16string utf8_decode(std::string_view in, bool* ill_formed)
{
    std::u16string out;
    out.reserve(in.size());
    bool bad = false;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(in[i]); };
    std::size_t i = 0;
    while (i < in.size()) {
        const unsigned char b = byte(i);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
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
            out.push_back(replacement_char);
            bad = true;
            ++i;
            continue;
        }
        std::size_t j = 1;
        bool ok = true;
        for (; j <= static_cast<std::size_t>(need); ++j) {
            if (i + j >= in.size()) {
                ok = false;
                break;
            }
            const unsigned c = byte(i + j);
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
            out.push_back(replacement_char);
            bad = true;
            i += j;
            continue;
        }
        append_code_point(out, cp);
        i += need + 1;
    }
    if (ill_formed) *ill_formed = bad;
    return out;
}

std::string utf8_encode(std::u16string_view in, bool* ill_formed)
{
    std::string out;
    out.reserve(in.size() + in.size() / 2);
    bool bad = false;
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        if (is_high_surrogate(in[i]) && i + 1 < in.size() && is_low_surrogate(in[i + 1])) {
            cp = 0x10000 + ((static_cast<char32_t>(in[i]) - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (is_high_surrogate(in[i]) || is_low_surrogate(in[i])) {
            cp = replacement_char;
            bad = true;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    if (ill_formed) *ill_formed = bad;
    return out;
}

}  // namespace platform::detail

namespace platform {

std::u16string utf8_to_utf16(std::string_view utf8)
{
    return detail::utf8_decode(utf8, nullptr);
}

std::string utf16_to_utf8(std::u16string_view utf16)
{
    return detail::utf8_encode(utf16, nullptr);
}

}  // namespace platform
