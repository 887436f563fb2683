#include <common/json_helpers.h>
#include <common/json_text.h>
#include <common/json_value_face.h>
#include <common/object_json.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/large_pages.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

namespace common {

namespace {

// Bytes an ASCII text can copy as they are: everything but the control characters, the quote
// and the backslash. Bytes from 0x80 start or continue a multi-byte sequence.
constexpr std::array<bool, 128> kJsonTextPlain = [] {
    std::array<bool, 128> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[c] = c != '"' && c != '\\';
    return plain;
}();

// The length of the well-formed UTF-8 sequence at `at` (lead byte from 0x80 on), 0 when it is
// not one: no overlong form, no surrogate, nothing past U+10FFFF, no sequence cut short.
std::size_t json_text_sequence(std::string_view s, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() - at < length) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

// The JSON face that writes text, when the member has one.
platform::ComPtr<IQJsonText> json_text_face(IUnknown* member)
{
    platform::ComPtr<IQJsonText> face;
    if (member) member->QueryInterface(IID_IQJsonText, face.put_void());
    return face;
}

// A project's text runs to megabytes and grows by doubling, each time into fresh memory that
// faults a page at a time as it is written and as the text so far is copied in. A block of
// megabytes asks for large pages, which fault once per 2 MB: the writer grows its text itself,
// before each addition that needs room, so that every new block is asked. Where the system
// declines, nothing changes.
template <typename Char> [[gnu::noinline]] void json_text_grow(std::basic_string<Char>& out, std::size_t more)
{
    // The new block is asked before the text so far is copied into it.
    std::basic_string<Char> bigger;
    bigger.reserve(std::max(out.size() + more, out.capacity() * 2));
    platform::ask_for_large_pages(bigger.data(), (bigger.capacity() + 1) * sizeof(Char));
    bigger.append(out);
    out.swap(bigger);
}

template <typename Char> inline void json_text_room(std::basic_string<Char>& out, std::size_t more)
{
    if (out.capacity() - out.size() < more) json_text_grow(out, more);
}

template <typename Char> inline void json_text_add(std::basic_string<Char>& out, const Char* text, std::size_t size)
{
    json_text_room(out, size);
    out.append(text, size);
}

template <typename Char> inline void json_text_put(std::basic_string<Char>& out, Char c)
{
    json_text_room(out, 1);
    out.push_back(c);
}

// The digits of a number, two at a time from a table of the hundred pairs.
constexpr std::array<char, 200> kJsonTextDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The decimal digits of `n` at `to` (room for 20), and where they end: counted first, then
// written from the last, two at a time.
template <typename Char> Char* json_text_digits(Char* to, std::uint64_t n)
{
    std::size_t length = 1;
    for (std::uint64_t bound = 10; length < 20 && n >= bound; bound *= 10)
        ++length;
    Char* const end = to + length;
    Char* at = end;
    while (n >= 100) {
        const auto pair = static_cast<std::size_t>(n % 100) * 2;
        n /= 100;
        at -= 2;
        at[0] = static_cast<Char>(kJsonTextDigitPairs[pair]);
        at[1] = static_cast<Char>(kJsonTextDigitPairs[pair + 1]);
    }
    if (n >= 10) {
        const auto pair = static_cast<std::size_t>(n) * 2;
        at[-2] = static_cast<Char>(kJsonTextDigitPairs[pair]);
        at[-1] = static_cast<Char>(kJsonTextDigitPairs[pair + 1]);
    } else {
        at[-1] = static_cast<Char>('0' + n);
    }
    return end;
}

}  // namespace

// ---- the description ----

void JsonWriter::string16(std::u16string_view text)
{
    // ASCII goes through as it is; anything else as ToUtf8 makes it.
    for (char16_t c : text)
        if (c >= 0x80) return string(std::string_view(ToUtf8(text)));
    char ascii[64];
    if (text.size() <= sizeof ascii) {
        for (std::size_t i = 0; i < text.size(); ++i)
            ascii[i] = static_cast<char>(text[i]);
        return string(std::string_view(ascii, text.size()));
    }
    string(std::string_view(ToUtf8(text)));
}

void JsonWriter::known_members(JsonRun run, const JsonScalar* values)
{
    for (std::size_t i = 0; i < run.count; ++i) {
        any_key(run.names[i].name);
        const JsonScalar& v = values[i];
        switch (v.kind) {
        case JsonScalar::Kind::Boolean:
            boolean(v.bits != 0);
            break;
        case JsonScalar::Kind::Integer:
            integer(static_cast<std::int64_t>(v.bits));
            break;
        case JsonScalar::Kind::Unsigned:
            unsigned_integer(v.bits);
            break;
        }
    }
}

// ---- text ----

namespace {

// The escape of an ASCII character that cannot go through as it is, as the library writes it.
std::string_view json_text_escape(char16_t c, char (&code)[6])
{
    switch (c) {
    case '\b':
        return "\\b";
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\f':
        return "\\f";
    case '\r':
        return "\\r";
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    default: {
        static constexpr char kHex[] = "0123456789abcdef";
        code[0] = '\\';
        code[1] = 'u';
        code[2] = '0';
        code[3] = '0';
        code[4] = kHex[(c >> 4) & 0xF];
        code[5] = kHex[c & 0xF];
        return std::string_view(code, 6);
    }
    }
}

// The code point of the well-formed sequence of `length` bytes at `p`.
char32_t json_text_code_point(const char* p, std::size_t length)
{
    const auto byte = [p](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(p[i])); };
    switch (length) {
    case 2:
        return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
        return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
        return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    }
}

// Text that is not UTF-8: the library's own writer raises its error for it.
[[noreturn]] void json_text_refuse(std::string_view s)
{
    (void)nlohmann::json(std::string(s)).dump();
    throw nlohmann::json::type_error::create(316, "invalid UTF-8", nullptr);
}

}  // namespace

template <typename Char> void BasicJsonTextWriter<Char>::separate()
{
    // A value or a name follows another unless it opens its container or follows its name.
    if (out_.empty()) return;
    const Char last = out_.back();
    if (last != Char('{') && last != Char('[') && last != Char(':')) json_text_put(out_, Char(','));
}

template <typename Char> void BasicJsonTextWriter<Char>::ascii(std::string_view s)
{
    if constexpr (sizeof(Char) == 1) {
        json_text_add(out_, s.data(), s.size());
    } else {
        if (s.size() <= 32) {
            // Numbers and words: widened here and added in one append.
            Char piece[32];
            for (std::size_t i = 0; i < s.size(); ++i)
                piece[i] = static_cast<Char>(s[i]);
            json_text_add(out_, piece, s.size());
            return;
        }
        // Widened in place (an append from bytes would build a string of its own first).
        const std::size_t at = out_.size();
        json_text_room(out_, s.size());
        out_.resize(at + s.size());
        Char* to = out_.data() + at;
        for (char c : s)
            *to++ = static_cast<Char>(c);
    }
}

template <typename Char>
template <typename From>
bool BasicJsonTextWriter<Char>::plain_quoted(std::basic_string_view<From> s, char after)
{
    // Most names and many texts are short and need no escape: quoted, with the separator before
    // and the colon after, they go in with one append rather than a push or a resize for each
    // piece. Anything else, or anything longer, takes the general way.
    constexpr std::size_t kRoom = 64;
    if (s.size() > kRoom - 4) return false;
    Char piece[kRoom];
    Char* to = piece;
    if (!out_.empty()) {
        const Char last = out_.back();
        if (last != Char('{') && last != Char('[') && last != Char(':')) *to++ = Char(',');
    }
    *to++ = Char('"');
    for (const From c : s) {
        const auto unit = static_cast<std::make_unsigned_t<From>>(c);
        if (unit >= 0x80) {
            // UTF-16 into UTF-16 carries any unit but a surrogate as it is; UTF-8 bytes past
            // ASCII need checking, and UTF-16 into bytes converting.
            if constexpr (sizeof(From) == 2 && sizeof(Char) == 2) {
                if (unit >= 0xD800 && unit <= 0xDFFF) return false;
            } else {
                return false;
            }
        } else if (!kJsonTextPlain[unit]) {
            return false;
        }
        *to++ = static_cast<Char>(unit);
    }
    *to++ = Char('"');
    if (after) *to++ = Char(after);
    json_text_add(out_, piece, static_cast<std::size_t>(to - piece));
    return true;
}

template <typename Char> void BasicJsonTextWriter<Char>::escaped(std::string_view s)
{
    json_text_put(out_, Char('"'));
    std::size_t i = 0;
    while (i < s.size()) {
        // The longest run that goes through as it is (UTF-16: as it is widened).
        std::size_t run = i;
        while (run < s.size()) {
            const auto c = static_cast<unsigned char>(s[run]);
            if (c < 0x80) {
                if (!kJsonTextPlain[c]) break;
                ++run;
                continue;
            }
            const std::size_t length = json_text_sequence(s, run);
            if (length == 0) json_text_refuse(s);
            if constexpr (sizeof(Char) == 2) {
                ascii(s.substr(i, run - i));
                const char32_t cp = json_text_code_point(s.data() + run, length);
                if (cp < 0x10000) {
                    json_text_put(out_, static_cast<Char>(cp));
                } else {
                    json_text_put(out_, static_cast<Char>(0xD800 + ((cp - 0x10000) >> 10)));
                    json_text_put(out_, static_cast<Char>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
                }
                i = run + length;
            }
            run += length;
        }
        ascii(s.substr(i, run - i));
        if (run == s.size()) break;
        char code[6];
        ascii(json_text_escape(static_cast<char16_t>(s[run]), code));
        i = run + 1;
    }
    json_text_put(out_, Char('"'));
}

template <typename Char> void BasicJsonTextWriter<Char>::escaped16(std::u16string_view s)
{
    // UTF-16 written as UTF-16: as ToUtf8 and the way back would make it, a lone surrogate
    // becoming U+FFFD. UTF-8 text takes ToUtf8's bytes.
    if constexpr (sizeof(Char) == 1) {
        escaped(ToUtf8(s));
    } else {
        json_text_put(out_, Char('"'));
        std::size_t i = 0;
        while (i < s.size()) {
            std::size_t run = i;
            while (run < s.size()) {
                const char16_t c = s[run];
                if (c < 0x80) {
                    if (!kJsonTextPlain[c]) break;
                } else if (c >= 0xD800 && c <= 0xDFFF) {
                    if (c > 0xDBFF || run + 1 == s.size() || s[run + 1] < 0xDC00 || s[run + 1] > 0xDFFF) break;
                    ++run;
                }
                ++run;
            }
            json_text_add(out_, s.data() + i, run - i);
            if (run == s.size()) break;
            if (s[run] >= 0xD800) {
                json_text_put(out_, Char(0xFFFD));
            } else {
                char code[6];
                ascii(json_text_escape(s[run], code));
            }
            i = run + 1;
        }
        json_text_put(out_, Char('"'));
    }
}

template <typename Char> void BasicJsonTextWriter<Char>::begin_object()
{
    separate();
    json_text_put(out_, Char('{'));
}

template <typename Char> void BasicJsonTextWriter<Char>::end_object()
{
    json_text_put(out_, Char('}'));
}

template <typename Char> void BasicJsonTextWriter<Char>::begin_array()
{
    separate();
    json_text_put(out_, Char('['));
}

template <typename Char> void BasicJsonTextWriter<Char>::end_array()
{
    json_text_put(out_, Char(']'));
}

namespace {

// The names of a project's members are a few dozen literals written hundreds of thousands of
// times. Each name that goes through as it is keeps its quoted text, with the separator before it
// and the colon after, in a slot found by its address and length; the next time the same
// characters come from that address the text is added as it is. The characters are compared each
// time, so that a name at an address another name had before is never mistaken for it.
constexpr std::size_t kKeptNameLength = 32;

// Plain data, so that the thread's copy starts zeroed (every slot empty) with no constructor to
// run or to check for at each use.
template <typename Char> struct JsonKeptName {
    const char* data;
    std::size_t size;  // 0: an empty slot
    char bytes[kKeptNameLength];
    Char text[kKeptNameLength + 4];  // ,"name":
};

constexpr std::size_t kKeptNameSlots = 512;

template <typename Char> JsonKeptName<Char>& json_kept_name(std::string_view name)
{
    thread_local JsonKeptName<Char> slots[kKeptNameSlots];
    const std::uint64_t at = reinterpret_cast<std::uintptr_t>(name.data()) + name.size();
    return slots[(at * 0x9E3779B97F4A7C15ull) >> 55];
}

}  // namespace

template <typename Char> void BasicJsonTextWriter<Char>::any_key(std::string_view name)
{
    if (!name.empty() && name.size() <= kKeptNameLength) {
        JsonKeptName<Char>& kept = json_kept_name<Char>(name);
        bool same = kept.data == name.data() && kept.size == name.size() &&
                    std::memcmp(kept.bytes, name.data(), name.size()) == 0;
        if (!same) {
            // Kept when it goes through as it is.
            bool plain = true;
            for (const char c : name) {
                const auto unit = static_cast<unsigned char>(c);
                if (unit >= 0x80 || !kJsonTextPlain[unit]) {
                    plain = false;
                    break;
                }
            }
            if (plain) {
                kept.data = name.data();
                kept.size = name.size();
                std::memcpy(kept.bytes, name.data(), name.size());
                Char* to = kept.text;
                *to++ = Char(',');
                *to++ = Char('"');
                for (const char c : name)
                    *to++ = static_cast<Char>(c);
                *to++ = Char('"');
                *to++ = Char(':');
                same = true;
            }
        }
        if (same) {
            const std::size_t length = name.size() + 4;
            bool comma = false;
            if (!out_.empty()) {
                const Char last = out_.back();
                comma = last != Char('{') && last != Char('[') && last != Char(':');
            }
            json_text_add(out_, kept.text + (comma ? 0 : 1), comma ? length : length - 1);
            return;
        }
    }
    if (plain_quoted(name, ':')) return;
    separate();
    escaped(name);
    json_text_put(out_, Char(':'));
}

template <typename Char> bool BasicJsonTextWriter<Char>::after_value() const
{
    if (out_.empty()) return false;
    const Char last = out_.back();
    return last != Char('{') && last != Char('[') && last != Char(':');
}

template <typename Char> Char* BasicJsonTextWriter<Char>::put_known(Char* to, JsonName name) const
{
    if (after_value()) *to++ = Char(',');
    *to++ = Char('"');
    // The whole room is copied, then the end of the name taken: the callers' pieces have room
    // for it.
    const char* from = name.bytes();
    for (std::size_t i = 0; i < JsonName::kPlainLimit; ++i)
        to[i] = static_cast<Char>(static_cast<unsigned char>(from[i]));
    to += name.size();
    *to++ = Char('"');
    *to++ = Char(':');
    return to;
}

// A literal name was checked when it was compiled: one that goes through as it is is copied
// with its quotes, its colon and the separator before it, and the value that follows it in the
// same call goes into the same append.
template <typename Char> void BasicJsonTextWriter<Char>::known_key(JsonName name)
{
    if (!name.plain()) return any_key(name.view());
    Char piece[JsonName::kPlainLimit + 4];
    const Char* end = put_known(piece, name);
    json_text_add(out_, piece, static_cast<std::size_t>(end - piece));
}

namespace {

// The separator, a literal name and a number, in one append.
template <typename Char, typename Number>
void json_text_known_number(std::basic_string<Char>& out, Char* piece, Char* to, Number n)
{
    if constexpr (std::is_signed_v<Number>) {
        if (n < 0) {
            *to++ = Char('-');
            to = json_text_digits(to, 0 - static_cast<std::uint64_t>(n));
        } else {
            to = json_text_digits(to, static_cast<std::uint64_t>(n));
        }
    } else {
        to = json_text_digits(to, n);
    }
    json_text_add(out, piece, static_cast<std::size_t>(to - piece));
}

}  // namespace

template <typename Char> void BasicJsonTextWriter<Char>::known_integer(JsonName name, std::int64_t n)
{
    if (!name.plain()) {
        any_key(name.view());
        return integer(n);
    }
    Char piece[JsonName::kPlainLimit + 4 + 24];
    json_text_known_number(out_, piece, put_known(piece, name), n);
}

template <typename Char> void BasicJsonTextWriter<Char>::known_unsigned(JsonName name, std::uint64_t n)
{
    if (!name.plain()) {
        any_key(name.view());
        return unsigned_integer(n);
    }
    Char piece[JsonName::kPlainLimit + 4 + 24];
    json_text_known_number(out_, piece, put_known(piece, name), n);
}

template <typename Char> void BasicJsonTextWriter<Char>::known_boolean(JsonName name, bool b)
{
    if (!name.plain()) {
        any_key(name.view());
        return boolean(b);
    }
    Char piece[JsonName::kPlainLimit + 4 + 5];
    Char* to = put_known(piece, name);
    for (const char* c = b ? "true" : "false"; *c; ++c)
        *to++ = static_cast<Char>(*c);
    json_text_add(out_, piece, static_cast<std::size_t>(to - piece));
}

namespace {

// A run's scalar at `to` (room for 20), as the library writes its value.
template <typename Char> Char* json_text_scalar_at(Char* to, const JsonScalar& v)
{
    switch (v.kind) {
    case JsonScalar::Kind::Boolean: {
        // The whole room of the longer word is copied, then the end of the word taken.
        static constexpr Char kWords[2][5] = {{'f', 'a', 'l', 's', 'e'}, {'t', 'r', 'u', 'e', 0}};
        const Char* word = kWords[v.bits != 0];
        for (std::size_t i = 0; i < 5; ++i)
            to[i] = word[i];
        return to + (v.bits != 0 ? 4 : 5);
    }
    case JsonScalar::Kind::Integer: {
        const auto n = static_cast<std::int64_t>(v.bits);
        if (n >= 0) return json_text_digits(to, v.bits);
        *to++ = Char('-');
        return json_text_digits(to, 0 - v.bits);
    }
    case JsonScalar::Kind::Unsigned:
        break;
    }
    return json_text_digits(to, v.bits);
}

}  // namespace

// A run goes into a piece on the stack, member after member, each name's quoted text copied whole
// from the room the run made for it when the program was compiled, and the piece into the text
// with one addition (a few, for a long run).
template <typename Char> void BasicJsonTextWriter<Char>::known_members(JsonRun run, const JsonScalar* values)
{
    constexpr std::size_t kEach = 1 + JsonRunName::kRoom + 20;
    constexpr std::size_t kRoom = 16 * kEach;
    Char piece[kRoom];
    bool comma = after_value();
    std::size_t i = 0;
    while (i < run.count) {
        Char* to = piece;
        for (; i < run.count && static_cast<std::size_t>(to - piece) + kEach <= kRoom; ++i) {
            if (comma) *to++ = Char(',');
            comma = true;
            const JsonRunName& name = run.names[i];
            const auto* text = [&name] {
                if constexpr (sizeof(Char) == 1)
                    return name.narrow;
                else
                    return name.wide;
            }();
            std::memcpy(to, text, JsonRunName::kRoom * sizeof(Char));
            to = json_text_scalar_at(to + name.size, values[i]);
        }
        json_text_add(out_, piece, static_cast<std::size_t>(to - piece));
    }
}

namespace {

// The separator and a number or a word (short, plain ASCII) in one append.
template <typename Char> void json_text_scalar(std::basic_string<Char>& out, std::string_view s)
{
    Char piece[40];
    Char* to = piece;
    if (!out.empty()) {
        const Char last = out.back();
        if (last != Char('{') && last != Char('[') && last != Char(':')) *to++ = Char(',');
    }
    for (char c : s)
        *to++ = static_cast<Char>(c);
    json_text_add(out, piece, static_cast<std::size_t>(to - piece));
}

}  // namespace

template <typename Char> void BasicJsonTextWriter<Char>::null()
{
    json_text_scalar(out_, "null");
}

template <typename Char> void BasicJsonTextWriter<Char>::boolean(bool b)
{
    json_text_scalar(out_, b ? "true" : "false");
}

template <typename Char> void BasicJsonTextWriter<Char>::integer(std::int64_t n)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    json_text_scalar(out_, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

template <typename Char> void BasicJsonTextWriter<Char>::unsigned_integer(std::uint64_t n)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    json_text_scalar(out_, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

template <typename Char> void BasicJsonTextWriter<Char>::number(double d)
{
    // A whole number below 10^15 (costs, work, most numbers of a project) is its own shortest
    // digits, which the library writes in full with ".0" after them: written here without the
    // library's search for the digits. Zero, with its sign, takes the library's way.
    if (d == std::trunc(d) && std::fabs(d) < 1e15 && d != 0) {
        Char piece[1 + 1 + 20 + 2];
        Char* to = piece;
        if (after_value()) *to++ = Char(',');
        if (d < 0) *to++ = Char('-');
        to = json_text_digits(to, static_cast<std::uint64_t>(std::fabs(d)));
        *to++ = Char('.');
        *to++ = Char('0');
        json_text_add(out_, piece, static_cast<std::size_t>(to - piece));
        return;
    }
    separate();
    if (!std::isfinite(d)) return ascii("null");
    // The library's own shortest form (and its "1.0", "1e+100" and "-0.0").
    std::array<char, 64> digits;
    const char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), d);
    ascii(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

template <typename Char> void BasicJsonTextWriter<Char>::string(std::string_view utf8)
{
    if (plain_quoted(utf8, 0)) return;
    separate();
    escaped(utf8);
}

template <typename Char> void BasicJsonTextWriter<Char>::string16(std::u16string_view text)
{
    if constexpr (sizeof(Char) == 1) {
        JsonWriter::string16(text);
    } else {
        if (plain_quoted(text, 0)) return;
        separate();
        escaped16(text);
    }
}

template <typename Char> void BasicJsonTextWriter<Char>::value(const nlohmann::json& v)
{
    using Type = nlohmann::json::value_t;
    switch (v.type()) {
    case Type::object:
        begin_object();
        for (const auto& [name, member] : v.items()) {
            key(name);
            value(member);
        }
        end_object();
        break;
    case Type::array:
        begin_array();
        for (const auto& element : v)
            value(element);
        end_array();
        break;
    case Type::string:
        string(std::string_view(v.get_ref<const std::string&>()));
        break;
    case Type::boolean:
        boolean(v.get<bool>());
        break;
    case Type::number_integer:
        integer(v.get<std::int64_t>());
        break;
    case Type::number_unsigned:
        unsigned_integer(v.get<std::uint64_t>());
        break;
    case Type::number_float:
        number(v.get<double>());
        break;
    case Type::null:
        null();
        break;
    default: {
        // Binary data and a discarded value: as the library writes them (ASCII).
        separate();
        ascii(v.dump());
        break;
    }
    }
}

template <typename Char> void BasicJsonTextWriter<Char>::object_json(IUnknown* member)
{
    if (const auto face = json_text_face(member)) {
        const std::size_t at = mark();
        if (SUCCEEDED(face->WriteJson(this))) return;
        rewind(at);
    }
    value(GetObjectJson(member));
}

template <typename Char> void BasicJsonTextWriter<Char>::object_backup(IUnknown* member)
{
    if (const auto face = json_text_face(member)) {
        const std::size_t at = mark();
        if (SUCCEEDED(face->WriteBackupJson(this))) return;
        rewind(at);
    }
    value(GetJsonBackup(member));
}

template class BasicJsonTextWriter<char>;
template class BasicJsonTextWriter<char16_t>;

// ---- the value ----

JsonTreeWriter::JsonTreeWriter() : root_(std::make_unique<nlohmann::json>()) {}

JsonTreeWriter::~JsonTreeWriter() = default;

nlohmann::json& JsonTreeWriter::place()
{
    if (open_.empty()) return *root_;
    nlohmann::json& container = *open_.back();
    if (container.is_object()) return container[key_];
    container.push_back(nullptr);
    return container.back();
}

void JsonTreeWriter::begin_object()
{
    nlohmann::json& at = place();
    at = nlohmann::json::object();
    open_.push_back(&at);
}

void JsonTreeWriter::end_object()
{
    open_.pop_back();
}

void JsonTreeWriter::begin_array()
{
    nlohmann::json& at = place();
    at = nlohmann::json::array();
    open_.push_back(&at);
}

void JsonTreeWriter::end_array()
{
    open_.pop_back();
}

void JsonTreeWriter::any_key(std::string_view name)
{
    key_.assign(name);
}

void JsonTreeWriter::null()
{
    place() = nullptr;
}

void JsonTreeWriter::boolean(bool b)
{
    place() = b;
}

void JsonTreeWriter::integer(std::int64_t n)
{
    place() = n;
}

void JsonTreeWriter::unsigned_integer(std::uint64_t n)
{
    place() = n;
}

void JsonTreeWriter::number(double d)
{
    place() = d;
}

void JsonTreeWriter::string(std::string_view utf8)
{
    place() = std::string(utf8);
}

void JsonTreeWriter::value(const nlohmann::json& v)
{
    place() = v;
}

void JsonTreeWriter::object_json(IUnknown* member)
{
    place() = GetObjectJson(member);
}

void JsonTreeWriter::object_backup(IUnknown* member)
{
    place() = GetJsonBackup(member);
}

nlohmann::json JsonTreeWriter::take()
{
    open_.clear();
    nlohmann::json out = std::move(*root_);
    *root_ = nullptr;
    return out;
}

// ---- both ----

nlohmann::json JsonTreeOf(const JsonDescription& write)
{
    JsonTreeWriter tree;
    write(tree);
    return tree.take();
}

BSTR JsonTextOf(const JsonDescription& write, std::size_t* size_hint)
{
    // Written as UTF-16 straight away, into a buffer the thread keeps, so that the next text of
    // the same size finds its memory already there. A description may write a member's text
    // through the member's own face, which may come back here on this thread: that text takes a
    // buffer of its own.
    thread_local std::u16string kept;
    thread_local bool kept_in_use = false;
    std::u16string own;
    std::u16string& text = kept_in_use ? own : kept;
    struct Hold {
        bool took;
        ~Hold()
        {
            if (took) kept_in_use = false;
        }
    } hold{!kept_in_use};
    kept_in_use = true;
    text.clear();
    if (size_hint && *size_hint > text.capacity()) {
        text.reserve(*size_hint);
        platform::ask_for_large_pages(text.data(), (text.capacity() + 1) * sizeof(char16_t));
    }
    JsonText16Writer out(text);
    write(out);
    if (size_hint) *size_hint = text.size();
    // Built in place, where a text of megabytes gets large pages rather than a fault per page.
    return platform::bstr_build(text.size(), [&text](OLECHAR* out) {
        std::memcpy(out, text.data(), text.size() * sizeof(char16_t));
        return text.size();
    });
}

}  // namespace common
