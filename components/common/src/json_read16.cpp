// The value of a UTF-16 JSON text, read straight from its code units.
//
// A project's text runs to megabytes and is read back at every undo step: converting it to UTF-8
// first and going through the JSON library's character-by-character lexer was most of the
// reading's cost. This reader gives exactly the value the library's parser gives for the text's
// UTF-8 (JsonParse(ToUtf8(text))): the same grammar, the same numbers (the same conversions on
// the same digits), a repeated member taking its last value, a NUL where a token should start
// ending the text, a byte-order mark at the very start skipped, each lone surrogate read as
// U+FFFD, and a text that does not parse, or nests deeper than kMaxJsonDepth, discarded.
//
// The members of the suite's objects are written in the order the library keeps them, so each
// new member goes in at the end of its object without a search.
#include <common/json_helpers.h>

#include <algorithm>
#include <bit>
#include <bitset>
#include <clocale>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace common {

namespace {

// ---- runs of plain text ----
// Most of a document's text is member names and plain values: these find where such a run ends
// eight code units at a time, so that the characters themselves are looked at once, in bulk.

// The first unit at or after `p` that is no printable ASCII or is a quote or a backslash: the end
// of the run a string can take as it is, one byte per unit.
inline const char16_t* ascii_run_end(const char16_t* p, const char16_t* end)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i space = _mm_set1_epi16(0x20);
    const __m128i span = _mm_set1_epi16(0x5F);
    const __m128i quote = _mm_set1_epi16('"');
    const __m128i backslash = _mm_set1_epi16('\\');
    while (end - p >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Printable ASCII is 0x20..0x7F: v - 0x20 at most 0x5F, unsigned.
        const __m128i printable = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v, space), span), zero);
        const __m128i special = _mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, backslash));
        const auto plain = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(special, printable)));
        if (plain != 0xFFFF) return p + std::countr_zero(~plain) / 2;
        p += 8;
    }
#endif
    while (p != end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\')
        ++p;
    return p;
}

// The first unit at or after `p` that is a control character, a quote or a backslash: the end of
// the run a string takes without an escape.
inline const char16_t* string_run_end(const char16_t* p, const char16_t* end)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i last_control = _mm_set1_epi16(0x1F);
    const __m128i quote = _mm_set1_epi16('"');
    const __m128i backslash = _mm_set1_epi16('\\');
    while (end - p >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(v, last_control), zero);
        const __m128i stop =
            _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, backslash)));
        const auto stops = static_cast<unsigned>(_mm_movemask_epi8(stop));
        if (stops != 0) return p + std::countr_zero(stops) / 2;
        p += 8;
    }
#endif
    while (p != end && *p >= 0x20 && *p != '"' && *p != '\\')
        ++p;
    return p;
}

// ASCII units as their bytes.
inline void narrow_ascii(const char16_t* from, std::size_t n, char* to)
{
#if defined(__SSE2__)
    for (; n >= 8; n -= 8, from += 8, to += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(v, v));
    }
#endif
    for (; n; --n)
        *to++ = static_cast<char>(*from++);
}

// Whether the ASCII units are the name's bytes.
inline bool same_name(std::u16string_view units, std::string_view name)
{
    if (units.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (units[i] != static_cast<unsigned char>(name[i])) return false;
    return true;
}

// The marker of a deferred array: its text (brackets included), its element count.
constexpr std::uint8_t kDeferredSubtype = 0x5D;
struct DeferredSpan {
    const char16_t* text;
    std::size_t length;
    std::size_t count;
};

class Reader16 {
public:
    explicit Reader16(std::u16string_view text, const JsonDeferRule* defer = nullptr)
        : p_(text.data()), end_(text.data() + text.size()), defer_(defer)
    {
        const lconv* loc = std::localeconv();
        decimal_point_ = loc && loc->decimal_point && *loc->decimal_point ? *loc->decimal_point : '.';
    }

    // The elements of an array text one at a time, each handed to `visit`; false when the text
    // is no array or an element does not read.
    bool elements(const std::function<bool(const Json&)>& visit)
    {
        skip_space();
        if (p_ == end_ || *p_ != '[') return false;
        ++p_;
        skip_space();
        if (p_ != end_ && *p_ == ']') return true;
        Json element;
        for (;;) {
            if (!value(element, 1) || !visit(element)) return false;
            skip_space();
            if (p_ == end_) return false;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            return *p_ == ']';
        }
    }

    // The elements of an array text as elements() reads them, except that each object's members
    // go into their places in `members` instead of making the object's value.
    bool objects(JsonMembers& members, const std::function<bool(const JsonMembers&)>& object_visit,
                 const std::function<bool(const Json&)>& other)
    {
        skip_space();
        if (p_ == end_ || *p_ != '[') return false;
        ++p_;
        skip_space();
        if (p_ != end_ && *p_ == ']') return true;
        Json element;
        const std::vector<std::u16string> wide = wide_names(members);
        for (;;) {
            skip_space();
            if (p_ != end_ && *p_ == '{') {
                // At the element's depth as value() would read it: its members one level deeper.
                ++p_;
                if (!members_of(members, wide, 2) || !object_visit(members)) return false;
            } else if (!value(element, 1) || !other(element)) {
                return false;
            }
            skip_space();
            if (p_ == end_) return false;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            return *p_ == ']';
        }
    }

    bool read(Json& out)
    {
        if (p_ != end_ && *p_ == 0xFEFF) ++p_;
        if (!value(out, 0)) return false;
        // Only white space may follow; a NUL ends the text as its end does.
        skip_space();
        return p_ == end_ || *p_ == 0;
    }
    // Whether the reading ended at a NUL before the end of the text.
    bool stopped_short() const { return p_ != end_; }

private:
    // The hot loops walk a local copy of the position, which stays in a register.
    // The suite writes its text compact: most calls find no space at all, and cost one test.
    [[gnu::always_inline]] void skip_space()
    {
        if (p_ != end_ && *p_ > ' ') return;
        skip_spaces();
    }
    void skip_spaces()
    {
        const char16_t* p = p_;
        while (p != end_ && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
        p_ = p;
    }

    // The literal's length comes from the array, not from a search for its end at every use.
    // A literal's units compared as a few machine words; where a reading fails does not matter.
    template <std::size_t N> bool literal(const char16_t (&text)[N])
    {
        constexpr std::size_t n = N - 1;
        if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, text, n * sizeof(char16_t)) != 0) return false;
        p_ += n;
        return true;
    }

    // A number or a boolean put in place over a value of exactly its kind (most values of a
    // list's objects are read over one of their own kind), else the value replaced. The kind is
    // compared, not found by asking for the pointer: the library hands out a signed integer's
    // pointer for an unsigned value too, and a negative number written there would read back as
    // 2^64 + n.
    template <typename T>
    static constexpr Json::value_t kind_of =
        std::is_same_v<T, Json::boolean_t>           ? Json::value_t::boolean
        : std::is_same_v<T, Json::number_integer_t>  ? Json::value_t::number_integer
        : std::is_same_v<T, Json::number_unsigned_t> ? Json::value_t::number_unsigned
                                                     : Json::value_t::number_float;
    template <typename T, typename V> static void put_scalar(Json& out, V v)
    {
        static_assert(kind_of<T> != Json::value_t::number_float || std::is_same_v<T, Json::number_float_t>);
        if (out.type() == kind_of<T>)
            *out.get_ptr<T*>() = static_cast<T>(v);
        else
            out = static_cast<T>(v);
    }

    // A member's name after its opening quote, up to and past the closing one: the units
    // themselves when they go into the name as they are (the usual case), else its UTF-8 in key_.
    struct Key {
        std::u16string_view units;
        bool plain = false;
    };
    bool read_key(Key& key)
    {
        const char16_t* const run = ascii_run_end(p_, end_);
        if (run != end_ && *run == '"') {
            key.units = std::u16string_view(p_, static_cast<std::size_t>(run - p_));
            key.plain = true;
            p_ = run + 1;
            return true;
        }
        key.plain = false;
        key_.clear();
        return string(key_);
    }
    // Whether the name after an opening quote is `name` (plain printable ASCII, as the suite's
    // member names are), its units as they are and then the closing quote; if so, past them. The
    // members of a list's objects come in the order of their places, and the place after the last
    // one is usually the next: checked in place, the name needs no scan for its end and no lookup.
    // `name` is the place's name as code units (see wide_names), empty for one never matched so.
    bool name_follows(std::u16string_view name)
    {
        const std::size_t n = name.size();
        if (n == 0 || static_cast<std::size_t>(end_ - p_) <= n || p_[n] != '"') return false;
        // Four units a word: the names are a few units long, shorter than a call to memcmp.
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            std::uint64_t a, b;
            std::memcpy(&a, p_ + i, sizeof a);
            std::memcpy(&b, name.data() + i, sizeof b);
            if (a != b) return false;
        }
        for (; i < n; ++i)
            if (p_[i] != name[i]) return false;
        p_ += n + 1;
        return true;
    }
    // The places' names as the code units that spell them in a text without an escape; an empty
    // one for a name that is not plain printable ASCII (none of the suite's), which is always
    // looked up.
    static std::vector<std::u16string> wide_names(const JsonMembers& members)
    {
        std::vector<std::u16string> wide(members.size());
        for (std::size_t i = 0; i < wide.size(); ++i) {
            const std::string_view name = members.name(i);
            const bool plain = std::all_of(name.begin(), name.end(), [](char ch) {
                const auto c = static_cast<unsigned char>(ch);
                return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
            });
            if (plain) wide[i].assign(name.begin(), name.end());
        }
        return wide;
    }
    bool key_is(const Key& key, std::string_view name) const
    {
        return key.plain ? same_name(key.units, name) : key_ == name;
    }
    // The name as text (made in key_ for a plain one).
    const std::string& key_text(const Key& key)
    {
        if (key.plain) {
            key_.resize(key.units.size());
            narrow_ascii(key.units.data(), key.units.size(), key_.data());
        }
        return key_;
    }

    bool value(Json& out, std::size_t depth)
    {
        skip_space();
        if (p_ == end_) return false;
        switch (*p_) {
        case '{':
            if (depth + 1 > kMaxJsonDepth) return false;
            ++p_;
            return object(out, depth + 1);
        case '[':
            if (depth + 1 > kMaxJsonDepth) return false;
            ++p_;
            return array(out, depth + 1);
        case '"':
            ++p_;
            // A string read over a string keeps its storage.
            if (out.is_string())
                out.get_ref<std::string&>().clear();
            else
                out = std::string();
            return string(out.get_ref<std::string&>());
        case 't':
            put_scalar<Json::boolean_t>(out, true);
            return literal(u"true");
        case 'f':
            put_scalar<Json::boolean_t>(out, false);
            return literal(u"false");
        case 'n':
            out = nullptr;
            return literal(u"null");
        default:
            if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return number(out);
            return false;
        }
    }

    // An object read over an object (the elements of a list read one by one into one value)
    // keeps the members whose names come again in the same order, values read over theirs, so
    // that a list of like objects does not make and free every member anew. Members from `kept`
    // on are those not met again yet; they go when a name differs and at the end.
    bool object(Json& out, std::size_t depth)
    {
        if (!out.is_object()) out = Json::object();
        auto& members = out.get_ref<Json::object_t&>();
        auto kept = members.begin();
        skip_space();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            members.clear();
            return true;
        }
        Key key;
        for (;;) {
            skip_space();
            if (p_ == end_ || *p_ != '"') return false;
            ++p_;
            if (!read_key(key)) return false;
            skip_space();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            Json::object_t::iterator at;
            if (kept != members.end() && key_is(key, kept->first)) {
                at = kept++;
            } else {
                kept = members.erase(kept, members.end());
                // At the end when the names come in order; a name met again keeps its place and
                // takes the later value, as the library's parser has it.
                at = members.emplace_hint(members.end(), key_text(key), nullptr);
            }
            const bool traced = defer_ && depth <= kTracedDepth;
            if (traced) path_.push_back(key_text(key));
            const bool ok = traced && defers_array() ? deferred(at->second, depth) : value(at->second, depth);
            if (traced) path_.pop_back();
            if (!ok) return false;
            skip_space();
            if (p_ == end_) return false;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != '}') return false;
            ++p_;
            members.erase(kept, members.end());
            return true;
        }
    }

    // An object's members after its opening brace, each of a name `members` has read into its
    // place (over what was there), the others checked and dropped. The names usually come in the
    // order of the places: each is first compared with the place after the one before.
    bool members_of(JsonMembers& members, const std::vector<std::u16string>& wide, std::size_t depth)
    {
        members.forget();
        skip_space();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        Key key;
        std::size_t hint = 0;
        for (;;) {
            skip_space();
            if (p_ == end_ || *p_ != '"') return false;
            ++p_;
            std::size_t at = JsonMembers::npos;
            if (hint < wide.size() && name_follows(wide[hint])) {
                at = hint;
            } else {
                if (!read_key(key)) return false;
                at = key.plain ? members.place_of(key.units, hint) : members.place_of(key_, hint);
            }
            skip_space();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            if (at == JsonMembers::npos) {
                if (!skip(depth)) return false;
            } else {
                hint = at + 1;
                if (!value(members.store(at), depth)) return false;
            }
            skip_space();
            if (p_ == end_) return false;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != '}') return false;
            ++p_;
            return true;
        }
    }

    // An array read over an array reads its elements over the ones there, as object() does.
    bool array(Json& out, std::size_t depth)
    {
        if (!out.is_array()) out = Json::array();
        auto& elements = out.get_ref<Json::array_t&>();
        skip_space();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            elements.clear();
            return true;
        }
        const bool traced = defer_ && depth <= kTracedDepth;
        if (traced) path_.emplace_back();
        std::size_t n = 0;
        for (;;) {
            if (n == elements.size()) elements.emplace_back();
            if (!value(elements[n++], depth)) return false;
            skip_space();
            if (p_ == end_) return false;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != ']') return false;
            ++p_;
            elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(n), elements.end());
            if (traced) path_.pop_back();
            return true;
        }
    }

    // ---- deferred arrays ----
    // Paths are traced to this depth; the rule sees no deeper one.
    static constexpr std::size_t kTracedDepth = 4;

    bool defers_array()
    {
        const char16_t* q = p_;
        while (q != end_ && (*q == ' ' || *q == '\t' || *q == '\n' || *q == '\r'))
            ++q;
        return q != end_ && *q == '[' && (*defer_)(path_);
    }

    // The array is checked as it would be read (grammar, numbers, depth) without making its
    // value, and stands in the value as a marker of its text.
    bool deferred(Json& out, std::size_t depth)
    {
        skip_space();
        const char16_t* const begin = p_;
        std::size_t count = 0;
        if (!skip(depth, &count)) return false;
        const DeferredSpan span{begin, static_cast<std::size_t>(p_ - begin), count};
        Json::binary_t::container_type bytes(sizeof span);
        std::memcpy(bytes.data(), &span, sizeof span);
        out = Json::binary(std::move(bytes), kDeferredSubtype);
        return true;
    }

    // A value read and dropped; `count` takes the number of an array's elements. The long lists
    // are checked this way before they are read, so it walks the text in one loop, keeping only
    // the kinds of the containers it is in, rather than a call for every value.
    bool skip(std::size_t depth, std::size_t* count = nullptr)
    {
        std::bitset<kMaxJsonDepth + 1> in_object;  // by the level of each open container
        std::size_t level = 0;
        for (;;) {
            // A value.
            skip_space();
            if (p_ == end_) return false;
            const char16_t c = *p_;
            if (c == '{' || c == '[') {
                if (depth + level + 1 > kMaxJsonDepth) return false;
                ++p_;
                const bool object = c == '{';
                skip_space();
                if (p_ != end_ && *p_ == (object ? '}' : ']')) {
                    ++p_;
                } else {
                    in_object[++level] = object;
                    if (object && !skip_name()) return false;
                    continue;
                }
            } else if (c == '"') {
                ++p_;
                if (!skip_string()) return false;
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                if (!skip_number()) return false;
            } else if (c == 't') {
                if (!literal(u"true")) return false;
            } else if (c == 'f') {
                if (!literal(u"false")) return false;
            } else if (c == 'n') {
                if (!literal(u"null")) return false;
            } else {
                return false;
            }
            // After a value: on to the next of its container, or out of the containers it ends.
            for (;;) {
                if (level == 0) return true;
                if (level == 1 && count) ++*count;
                skip_space();
                if (p_ == end_) return false;
                if (*p_ == ',') {
                    ++p_;
                    if (in_object[level] && !skip_name()) return false;
                    break;
                }
                if (*p_ != (in_object[level] ? '}' : ']')) return false;
                ++p_;
                --level;
            }
        }
    }

    // A member's name and its colon, checked and dropped.
    bool skip_name()
    {
        skip_space();
        if (p_ == end_ || *p_ != '"') return false;
        ++p_;
        if (!skip_string()) return false;
        skip_space();
        if (p_ == end_ || *p_ != ':') return false;
        ++p_;
        return true;
    }

    // A string's text after its opening quote checked as string() reads it, nothing kept: a
    // control character or a bad escape fails, a lone surrogate in the text does not.
    bool skip_string()
    {
        for (;;) {
            // The plain run up to the closing quote or an escape, in one go.
            p_ = string_run_end(p_, end_);
            if (p_ == end_) return false;
            const char16_t c = *p_++;
            if (c == '"') return true;
            if (c != '\\') return false;  // a control character
            if (p_ == end_) return false;
            switch (*p_++) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                break;
            case 'u': {
                const int cp = hex4();
                if (cp < 0) return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                    p_ += 2;
                    const int low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF) return false;
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return false;
                }
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    // A number checked by the grammar alone. Only one with an exponent or a great many digits
    // can fail to convert (to no finite double): such a one is converted as number() does.
    bool skip_number()
    {
        const char16_t* const start = p_;
        auto digit = [&] { return p_ != end_ && *p_ >= '0' && *p_ <= '9'; };
        auto run = [&] {
            if (!digit()) return false;
            while (digit())
                ++p_;
            return true;
        };
        if (*p_ == '-') ++p_;
        if (p_ == end_) return false;
        if (*p_ == '0')
            ++p_;
        else if (!run())
            return false;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (!run()) return false;
        }
        bool exponent = false;
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!run()) return false;
            exponent = true;
        }
        constexpr std::ptrdiff_t kAlwaysFinite = 300;  // digits below DBL_MAX's 309
        if (!exponent && p_ - start < kAlwaysFinite) return true;
        p_ = start;
        return number(scratch_);
    }

    static void put_utf8(std::string& s, char32_t cp)
    {
        if (cp < 0x80) {
            s.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            s.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    // Four hex digits of an escape; -1 when they are not.
    int hex4()
    {
        if (end_ - p_ < 4) return -1;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const char16_t c = *p_++;
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= c - '0';
            else if (c >= 'a' && c <= 'f')
                v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v |= c - 'A' + 10;
            else
                return -1;
        }
        return v;
    }

    // The string's text after its opening quote, up to and past the closing one.
    bool string(std::string& s)
    {
        for (;;) {
            // The run up to the closing quote or an escape, in one go.
            const char16_t* const run = string_run_end(p_, end_);
            if (run != p_) append_run(s, p_, run);
            p_ = run;
            if (p_ == end_) return false;
            const char16_t c = *p_++;
            if (c == '"') return true;
            if (c != '\\') return false;  // control characters must be escaped
            if (p_ == end_) return false;
            switch (*p_++) {
            case '"': s.push_back('"'); break;
            case '\\': s.push_back('\\'); break;
            case '/': s.push_back('/'); break;
            case 'b': s.push_back('\b'); break;
            case 'f': s.push_back('\f'); break;
            case 'n': s.push_back('\n'); break;
            case 'r': s.push_back('\r'); break;
            case 't': s.push_back('\t'); break;
            case 'u': {
                int cp = hex4();
                if (cp < 0) return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                    p_ += 2;
                    const int low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF) return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return false;
                }
                put_utf8(s, static_cast<char32_t>(cp));
                break;
            }
            default:
                return false;
            }
        }
    }

    // The UTF-8 of a run of a string that needs no escape (no quote, backslash or control
    // character), appended: its ASCII start copied as it is, the rest encoded into room for the
    // longest it can make, three bytes a unit (a pair makes four of two), each lone surrogate
    // U+FFFD.
    static void append_run(std::string& s, const char16_t* from, const char16_t* to)
    {
        const char16_t* const ascii = ascii_run_end(from, to);
        const std::size_t old = s.size();
        const auto n = static_cast<std::size_t>(ascii - from);
        if (ascii == to) {
            s.resize(old + n);
            narrow_ascii(from, n, s.data() + old);
            return;
        }
        s.resize(old + n + 3 * static_cast<std::size_t>(to - ascii));
        char* const begin = s.data();
        char* d = begin + old;
        narrow_ascii(from, n, d);
        d += n;
        for (const char16_t* p = ascii; p != to;) {
            const char32_t c = *p++;
            if (c < 0x80) {
                *d++ = static_cast<char>(c);
            } else if (c < 0x800) {
                *d++ = static_cast<char>(0xC0 | (c >> 6));
                *d++ = static_cast<char>(0x80 | (c & 0x3F));
            } else if (c >= 0xD800 && c <= 0xDBFF && p != to && *p >= 0xDC00 && *p <= 0xDFFF) {
                const char32_t cp = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
                *d++ = static_cast<char>(0xF0 | (cp >> 18));
                *d++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                *d++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                *d++ = static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                const char32_t cp = c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c;  // a lone surrogate
                *d++ = static_cast<char>(0xE0 | (cp >> 12));
                *d++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                *d++ = static_cast<char>(0x80 | (cp & 0x3F));
            }
        }
        s.resize(static_cast<std::size_t>(d - begin));
    }

    bool digits(std::string& token)
    {
        if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
        while (p_ != end_ && *p_ >= '0' && *p_ <= '9')
            token.push_back(static_cast<char>(*p_++));
        return true;
    }

    // The JSON grammar's number; an integer that fits is kept as one (unsigned unless negative),
    // any other number is read as a double, which must be finite.
    bool number(Json& out)
    {
        // The usual number, a short integer, read straight from its digits: up to 18 digits fit
        // either kind of integer, and make the value the conversions below would.
        {
            const char16_t* q = p_;
            const bool negative = *q == '-';
            if (negative) ++q;
            const char16_t* const first = q;
            std::uint64_t n = 0;
            while (q != end_ && q - first < 19 && *q >= '0' && *q <= '9')
                n = n * 10 + static_cast<unsigned>(*q++ - '0');
            const auto count = q - first;
            const bool more = q != end_ && ((*q >= '0' && *q <= '9') || *q == '.' || *q == 'e' || *q == 'E');
            if (count >= 1 && count <= 18 && !more && (count == 1 || *first != '0')) {
                if (negative)
                    put_scalar<Json::number_integer_t>(out, -static_cast<Json::number_integer_t>(n));
                else
                    put_scalar<Json::number_unsigned_t>(out, n);
                p_ = q;
                return true;
            }
            // A short decimal ("72000.0", "0.25"): its digits as a whole number over a power of ten.
            // Below 10^15 both are exact in a double, so the one division rounds to the nearest
            // double as the conversion below does.
            if (count >= 1 && count <= 15 && q != end_ && *q == '.' && (count == 1 || *first != '0')) {
                const char16_t* const fraction = q + 1;
                const char16_t* f = fraction;
                while (f != end_ && f - fraction < 15 && *f >= '0' && *f <= '9')
                    n = n * 10 + static_cast<unsigned>(*f++ - '0');
                const auto places = f - fraction;
                const bool tail = f != end_ && ((*f >= '0' && *f <= '9') || *f == '.' || *f == 'e' || *f == 'E');
                if (places >= 1 && count + places <= 15 && !tail) {
                    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
                    const double d = static_cast<double>(n) / kTens[places];
                    put_scalar<Json::number_float_t>(out, negative ? -d : d);
                    p_ = f;
                    return true;
                }
            }
        }
        token_.clear();
        const bool negative = *p_ == '-';
        if (negative) token_.push_back(static_cast<char>(*p_++));
        if (p_ == end_) return false;
        if (*p_ == '0') {
            token_.push_back(static_cast<char>(*p_++));
        } else if (!digits(token_)) {
            return false;
        }
        bool integral = true;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            token_.push_back(decimal_point_);
            if (!digits(token_)) return false;
            integral = false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            token_.push_back(static_cast<char>(*p_++));
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) token_.push_back(static_cast<char>(*p_++));
            if (!digits(token_)) return false;
            integral = false;
        }
        if (integral) {
            char* endptr = nullptr;
            errno = 0;
            if (negative) {
                const long long x = std::strtoll(token_.c_str(), &endptr, 10);
                if (errno == 0) {
                    out = static_cast<Json::number_integer_t>(x);
                    return true;
                }
            } else {
                const unsigned long long x = std::strtoull(token_.c_str(), &endptr, 10);
                if (errno == 0) {
                    out = static_cast<Json::number_unsigned_t>(x);
                    return true;
                }
            }
        }
        char* endptr = nullptr;
        const double d = std::strtod(token_.c_str(), &endptr);
        if (!std::isfinite(d)) return false;
        out = d;
        return true;
    }

    const char16_t* p_;
    const char16_t* const end_;
    char decimal_point_ = '.';
    std::string token_;
    std::string key_;
    const JsonDeferRule* defer_;
    std::vector<std::string> path_;
    Json scratch_;
};

std::optional<DeferredSpan> deferred_span(const Json& value)
{
    if (!value.is_binary()) return std::nullopt;
    const auto& bytes = value.get_binary();
    if (!bytes.has_subtype() || bytes.subtype() != kDeferredSubtype || bytes.size() != sizeof(DeferredSpan))
        return std::nullopt;
    DeferredSpan span;
    std::memcpy(&span, bytes.data(), sizeof span);
    return span;
}

}  // namespace

namespace {

// The reading's value. The text after a NUL is not read, but the depth of a text is checked
// whole (JsonParse): text there nested too deeply refuses it as well.
Json read_text(std::u16string_view text, const JsonDeferRule* defer)
{
    Json out;
    Reader16 reader(text, defer);
    if (!reader.read(out)) return Json(Json::value_t::discarded);
    if (reader.stopped_short() && JsonTooDeep(ToUtf8(text))) return Json(Json::value_t::discarded);
    return out;
}

}  // namespace

Json JsonParse16(std::u16string_view text)
{
    return read_text(text, nullptr);
}

Json JsonParse16(std::u16string_view text, const JsonDeferRule& defer)
{
    return read_text(text, &defer);
}

bool JsonIsDeferred(const Json& value)
{
    return deferred_span(value).has_value();
}

std::size_t JsonElementCount(const Json& value)
{
    if (const auto span = deferred_span(value)) return span->count;
    if (value.is_array() || value.is_object()) return value.size();
    return value.is_null() || value.is_discarded() ? 0 : 1;
}

JsonMembers::JsonMembers(std::span<const std::string_view> names)
    : names_(names.first(std::min(names.size(), kMaxPlaces)))
{
    forget();
}

Json& JsonMembers::store(std::size_t at)
{
    if (store_.empty()) store_.resize(names_.size());
    at_[at] = &store_[at];
    return store_[at];
}

std::size_t JsonMembers::place_of(std::string_view name, std::size_t hint) const
{
    if (hint < names_.size() && names_[hint] == name) return hint;
    const auto it = std::lower_bound(names_.begin(), names_.end(), name);
    return it != names_.end() && *it == name ? static_cast<std::size_t>(it - names_.begin()) : npos;
}

std::size_t JsonMembers::place_of(std::u16string_view name, std::size_t hint) const
{
    // The names come in order, some of them left out: the place is mostly the hint or one of the
    // few after it.
    constexpr std::size_t kLookAhead = 4;
    for (std::size_t at = hint; at < names_.size() && at < hint + kLookAhead; ++at)
        if (same_name(name, names_[at])) return at;
    // ASCII units compare as their bytes do.
    const auto less = [](std::string_view a, std::u16string_view b) {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const auto x = static_cast<unsigned char>(a[i]);
            if (x != b[i]) return x < b[i];
        }
        return a.size() < b.size();
    };
    const auto it = std::lower_bound(names_.begin(), names_.end(), name, less);
    return it != names_.end() && same_name(name, *it) ? static_cast<std::size_t>(it - names_.begin()) : npos;
}

namespace {

// The order of two names as std::string_view::compare gives it (bytes unsigned), without a call
// to memcmp: the members of a colour or a date are compared by the hundred thousand, each a few
// characters long.
inline int name_order(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

}  // namespace

void JsonMembers::point_at(const Json& object)
{
    forget();
    if (!object.is_object()) return;
    // The object keeps its members in the order of their names: one walk over both lists.
    const auto& map = object.get_ref<const Json::object_t&>();
    auto it = map.begin();
    std::size_t i = 0;
    while (it != map.end() && i < names_.size()) {
        const int order = name_order(it->first, names_[i]);
        if (order == 0)
            at_[i++] = &(it++)->second;
        else if (order < 0)
            ++it;
        else
            ++i;
    }
}

bool JsonForEachObject(const Json& value, JsonMembers& members, const std::function<bool(const JsonMembers&)>& object,
                       const std::function<bool(const Json&)>& other)
{
    if (const auto span = deferred_span(value)) {
        Reader16 reader(std::u16string_view(span->text, span->length));
        return reader.objects(members, object, other);
    }
    return JsonForEachElement(value, [&](const Json& element) {
        if (!element.is_object()) return other(element);
        members.point_at(element);
        return object(members);
    });
}

bool JsonForEachElement(const Json& value, const std::function<bool(const Json&)>& visit)
{
    if (const auto span = deferred_span(value)) {
        Reader16 reader(std::u16string_view(span->text, span->length));
        return reader.elements(visit);
    }
    if (value.is_array() || value.is_object()) {
        for (const Json& element : value)
            if (!visit(element)) return false;
        return true;
    }
    if (value.is_null() || value.is_discarded()) return true;
    return visit(value);
}

}  // namespace common
