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

#include <clocale>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace common {

namespace {

class Reader16 {
public:
    explicit Reader16(std::u16string_view text) : p_(text.data()), end_(text.data() + text.size())
    {
        const lconv* loc = std::localeconv();
        decimal_point_ = loc && loc->decimal_point && *loc->decimal_point ? *loc->decimal_point : '.';
    }

    bool read(Json& out)
    {
        if (p_ != end_ && *p_ == 0xFEFF) ++p_;
        if (!value(out, 0)) return false;
        // Only white space may follow; a NUL ends the text as its end does.
        skip_space();
        return p_ == end_ || *p_ == 0;
    }

private:
    void skip_space()
    {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
            ++p_;
    }

    bool literal(std::u16string_view word)
    {
        if (static_cast<std::size_t>(end_ - p_) < word.size()) return false;
        for (char16_t c : word)
            if (*p_++ != c) return false;
        return true;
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
            out = std::string();
            return string(out.get_ref<std::string&>());
        case 't':
            out = true;
            return literal(u"true");
        case 'f':
            out = false;
            return literal(u"false");
        case 'n':
            out = nullptr;
            return literal(u"null");
        default:
            if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return number(out);
            return false;
        }
    }

    bool object(Json& out, std::size_t depth)
    {
        out = Json::object();
        auto& members = out.get_ref<Json::object_t&>();
        skip_space();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        std::string key;
        for (;;) {
            skip_space();
            if (p_ == end_ || *p_ != '"') return false;
            ++p_;
            key.clear();
            if (!string(key)) return false;
            skip_space();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            // At the end when the names come in order; a name met again keeps its place and takes
            // the later value, as the library's parser has it.
            auto at = members.emplace_hint(members.end(), key, nullptr);
            at->second = nullptr;
            if (!value(at->second, depth)) return false;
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

    bool array(Json& out, std::size_t depth)
    {
        out = Json::array();
        auto& elements = out.get_ref<Json::array_t&>();
        skip_space();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            elements.emplace_back();
            if (!value(elements.back(), depth)) return false;
            skip_space();
            if (p_ == end_) return false;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != ']') return false;
            ++p_;
            return true;
        }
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
        // The plain ASCII run first, in one go.
        const char16_t* run = p_;
        while (run != end_ && *run >= 0x20 && *run < 0x80 && *run != '"' && *run != '\\')
            ++run;
        s.append(run - p_, '\0');
        char* dst = s.data() + (s.size() - static_cast<std::size_t>(run - p_));
        while (p_ != run)
            *dst++ = static_cast<char>(*p_++);
        while (p_ != end_) {
            const char16_t c = *p_++;
            if (c == '"') return true;
            if (c < 0x20) return false;  // control characters must be escaped
            if (c == '\\') {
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
                continue;
            }
            char32_t cp = c;
            if (c >= 0xD800 && c <= 0xDBFF && p_ != end_ && *p_ >= 0xDC00 && *p_ <= 0xDFFF) {
                cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (*p_++ - 0xDC00);
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                cp = 0xFFFD;  // a lone surrogate, as the text's UTF-8 has it
            }
            put_utf8(s, cp);
        }
        return false;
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
};

}  // namespace

Json JsonParse16(std::u16string_view text)
{
    Json out;
    Reader16 reader(text);
    if (!reader.read(out)) return Json(Json::value_t::discarded);
    return out;
}

}  // namespace common
