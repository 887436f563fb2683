// CP932 (Shift_JIS with the NEC and IBM extensions and the user-defined area).
//
// The mapping is taken once per process from the C library's converter for "CP932" and held
// in two tables, so conversions are plain lookups and safe from any thread. Where several
// codes give the same character, encoding picks the one Japanese Windows programs write:
// JIS X 0208 first, then NEC row 13, then the IBM extensions (FA-FC), and the NEC-selected IBM
// extensions (ED-EE) last.
#include <platform/text/convert.h>

#include <array>
#include <cerrno>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <vector>

#include "text_internal.h"

namespace platform::detail {

namespace {

constexpr char16_t no_char = 0xFFFF;  // a noncharacter: never the image of a CP932 code

struct Cp932Tables {
    std::array<char16_t, 256> single{};                                          // one-byte codes
    std::vector<char16_t> dbl = std::vector<char16_t>(128 * 256, no_char);       // (lead - 0x80) * 256 + trail
    std::vector<std::uint16_t> encode = std::vector<std::uint16_t>(0x10000, 0);  // 0: none (U+0000 is special)
};

bool lead_byte(unsigned b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool trail_byte(unsigned b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Decodes one code with the C library's converter; no_char when it is not a character.
char16_t iconv_one(iconv_t cd, const unsigned char* bytes, std::size_t n)
{
    char in[2] = {static_cast<char>(bytes[0]), n > 1 ? static_cast<char>(bytes[1]) : '\0'};
    char out[8];
    char* ip = in;
    char* op = out;
    std::size_t il = n;
    std::size_t ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    if (r == static_cast<std::size_t>(-1) || il != 0 || sizeof out - ol != 2) return no_char;
    return static_cast<char16_t>(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
}

void take_double(Cp932Tables& t, unsigned lead, unsigned trail, char16_t c)
{
    // Surrogates cannot be the image of a two-byte code; refuse them defensively.
    if (c != no_char && !is_high_surrogate(c) && !is_low_surrogate(c)) t.dbl[(lead - 0x80) * 256 + trail] = c;
}

// The two-byte codes of one lead byte. The whole row goes through the converter at once (one
// call per code made the table cost millions of instructions at the first conversion); a code
// it refuses is skipped and the rest converted on. A stretch whose output is not exactly one
// character for each code is decoded again code by code, so the table is what the converter
// answers for each code on its own.
void decode_row(iconv_t cd, unsigned lead, Cp932Tables& t)
{
    unsigned char in[2 * 256];
    unsigned trails[256];
    std::size_t count = 0;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        if (!trail_byte(trail)) continue;
        in[2 * count] = static_cast<unsigned char>(lead);
        in[2 * count + 1] = static_cast<unsigned char>(trail);
        trails[count++] = trail;
    }
    auto one_by_one = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            take_double(t, lead, trails[i], iconv_one(cd, in + 2 * i, 2));
    };
    std::size_t next = 0;  // the first code not yet taken
    while (next < count) {
        char16_t out[256];
        char* ip = reinterpret_cast<char*>(in + 2 * next);
        char* op = reinterpret_cast<char*>(out);
        std::size_t il = 2 * (count - next);
        std::size_t ol = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
        const int error = r == static_cast<std::size_t>(-1) ? errno : 0;
        const auto consumed = static_cast<std::size_t>(reinterpret_cast<unsigned char*>(ip) - (in + 2 * next));
        const auto produced = static_cast<std::size_t>(reinterpret_cast<char16_t*>(op) - out);
        if (consumed % 2 != 0 || produced != consumed / 2 || (error != 0 && error != EILSEQ)) {
            one_by_one(next, count);
            return;
        }
        for (std::size_t i = 0; i < produced; ++i) {
            const auto bytes = reinterpret_cast<const unsigned char*>(out + i);
            take_double(t, lead, trails[next + i], static_cast<char16_t>(bytes[0] | (bytes[1] << 8)));
        }
        next += produced;
        if (error == EILSEQ) ++next;  // refused on its own as well: it stays no character
    }
}

std::unique_ptr<Cp932Tables> build_tables()
{
    auto t = std::make_unique<Cp932Tables>();
    t->single.fill(no_char);
    for (unsigned b = 0; b < 0x80; ++b)
        t->single[b] = static_cast<char16_t>(b);
    for (unsigned b = 0xA1; b <= 0xDF; ++b)
        t->single[b] = static_cast<char16_t>(0xFF61 + (b - 0xA1));
    // Bytes outside the character set proper, as Windows maps them (they round-trip).
    t->single[0x80] = 0x0080;
    t->single[0xA0] = 0xF8F0;
    t->single[0xFD] = 0xF8F1;
    t->single[0xFE] = 0xF8F2;
    t->single[0xFF] = 0xF8F3;

    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-16LE", "WINDOWS-31J");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead)
            if (lead_byte(lead)) decode_row(cd, lead, *t);
        iconv_close(cd);
    }

    for (unsigned b = 1; b < 256; ++b)
        if (t->single[b] != no_char) t->encode[t->single[b]] = static_cast<std::uint16_t>(b);
    auto add_rows = [&](unsigned first, unsigned last) {
        for (unsigned lead = first; lead <= last; ++lead)
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                const char16_t c = t->dbl[(lead - 0x80) * 256 + trail];
                if (c != no_char && t->encode[c] == 0) t->encode[c] = static_cast<std::uint16_t>((lead << 8) | trail);
            }
    };
    add_rows(0x81, 0x86);
    add_rows(0x88, 0x9F);
    add_rows(0xE0, 0xEC);
    add_rows(0x87, 0x87);  // NEC row 13
    add_rows(0xFA, 0xFC);  // IBM extensions
    add_rows(0xED, 0xEE);  // NEC-selected IBM extensions
    add_rows(0xEF, 0xF9);  // user-defined area
    return t;
}

const Cp932Tables& tables()
{
    static std::once_flag once;
    static std::unique_ptr<Cp932Tables> t;
    std::call_once(once, [] { t = build_tables(); });
    return *t;
}

// JIS X 0208 forms of characters that CP932 codes as a look-alike.
struct BestFit {
    char16_t from;
    char16_t to;
};
constexpr BestFit best_fits[] = {
    {0x301C, 0xFF5E},  // WAVE DASH -> FULLWIDTH TILDE
    {0x2016, 0x2225},  // DOUBLE VERTICAL LINE -> PARALLEL TO
    {0x2212, 0xFF0D},  // MINUS SIGN -> FULLWIDTH HYPHEN-MINUS
    {0x00A2, 0xFFE0},  // CENT SIGN -> FULLWIDTH CENT SIGN
    {0x00A3, 0xFFE1},  // POUND SIGN -> FULLWIDTH POUND SIGN
    {0x00AC, 0xFFE2},  // NOT SIGN -> FULLWIDTH NOT SIGN
};

void put_code(std::string& out, std::uint16_t code)
{
    if (code >= 0x100) out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
}

}  // namespace

std::u16string cp932_decode(std::string_view in, bool* ill_formed)
{
    const Cp932Tables& t = tables();
    std::u16string out;
    out.reserve(in.size());
    bool bad = false;
    for (std::size_t i = 0; i < in.size();) {
        const unsigned b = static_cast<unsigned char>(in[i]);
        if (lead_byte(b)) {
            if (i + 1 < in.size()) {
                const unsigned trail = static_cast<unsigned char>(in[i + 1]);
                const char16_t c = trail_byte(trail) ? t.dbl[(b - 0x80) * 256 + trail] : no_char;
                if (c != no_char) {
                    out.push_back(c);
                    i += 2;
                    continue;
                }
                out.push_back(replacement_char);
                bad = true;
                // An ASCII byte after a lead byte is read again on its own: it must never vanish
                // into a broken character (a quote or a backslash hidden that way changes meaning).
                i += trail < 0x80 ? 1 : 2;
                continue;
            }
            out.push_back(replacement_char);
            bad = true;
            ++i;
            continue;
        }
        const char16_t c = t.single[b];
        if (c == no_char) {
            out.push_back(replacement_char);
            bad = true;
        } else {
            out.push_back(c);
        }
        ++i;
    }
    if (ill_formed) *ill_formed = bad;
    return out;
}

std::string cp932_encode(std::u16string_view in, std::string_view default_char, bool best_fit, bool* used_default,
                         bool* inexact)
{
    const Cp932Tables& t = tables();
    std::string out;
    out.reserve(in.size() * 2);
    bool used = false;
    bool approx = false;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char16_t c = in[i];
        if (c == 0) {
            out.push_back('\0');
            continue;
        }
        std::uint16_t code = t.encode[c];
        if (code == 0 && best_fit) {
            for (const BestFit& f : best_fits)
                if (f.from == c) {
                    code = t.encode[f.to];
                    if (code != 0) approx = true;
                    break;
                }
        }
        if (code != 0) {
            put_code(out, code);
            continue;
        }
        // A surrogate pair is one character without a code: one default, not two.
        if (is_high_surrogate(c) && i + 1 < in.size() && is_low_surrogate(in[i + 1])) ++i;
        out.append(default_char);
        used = true;
    }
    if (used_default) *used_default = used;
    if (inexact) *inexact = used || approx;
    return out;
}

}  // namespace platform::detail

namespace platform {

std::u16string cp932_to_utf16(std::string_view cp932)
{
    return detail::cp932_decode(cp932, nullptr);
}

std::string utf16_to_cp932(std::u16string_view utf16, bool* lossy)
{
    bool inexact = false;
    std::string out = detail::cp932_encode(utf16, "?", true, nullptr, &inexact);
    if (lossy) *lossy = inexact;
    return out;
}

bool is_cp932_lead_byte(unsigned char b) noexcept
{
    return detail::lead_byte(b);
}

}  // namespace platform
