// The checked formatter: the pattern is scanned here, and only a conversion specification that
// we build ourselves from the parsed pieces (never the pattern's text) reaches snprintf.
#include <platform/text/format.h>

#include <cstdio>
#include <string>

namespace platform {

namespace {

constexpr int max_width = 512;
constexpr int max_precision = 512;

enum class Kind { integer, floating, text, none };

struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    int bits = 32;  // integer size
    char conv = 0;
    Kind kind = Kind::none;
    std::size_t end = 0;  // index after the conversion character
};

bool is_digit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Reads up to three digits; more digits than that make the directive invalid (-2).
int read_number(std::u16string_view p, std::size_t& i)
{
    int v = 0;
    int n = 0;
    while (i < p.size() && is_digit(p[i])) {
        if (++n > 3) return -2;
        v = v * 10 + (p[i] - u'0');
        ++i;
    }
    return v;
}

// Parses the directive starting at p[start] == '%'. Answers kind none when it is not one we
// accept.
Spec parse(std::u16string_view p, std::size_t start)
{
    Spec s;
    std::size_t i = start + 1;
    while (i < p.size() && std::u16string_view(u"-+ #0").find(p[i]) != std::u16string_view::npos) {
        const char f = static_cast<char>(p[i]);
        if (s.flags.find(f) == std::string::npos) s.flags.push_back(f);
        ++i;
    }
    if (i < p.size() && is_digit(p[i])) {
        s.width = read_number(p, i);
        if (s.width < 0 || s.width > max_width) return {};
    }
    if (i < p.size() && p[i] == u'.') {
        ++i;
        s.precision = read_number(p, i);
        if (s.precision < 0 || s.precision > max_precision) return {};
    }
    // Length modifier.
    std::u16string_view rest = p.substr(i);
    std::u16string_view length;
    for (std::u16string_view m : {u"I64", u"I32", u"hh", u"ll", u"h", u"l", u"L", u"I", u"w", u"j", u"z", u"t"}) {
        if (rest.starts_with(m)) {
            length = m;
            break;
        }
    }
    i += length.size();
    if (i >= p.size()) return {};
    const char16_t c = p[i];
    s.end = i + 1;
    switch (c) {
    case u'd':
    case u'i':
    case u'u':
    case u'x':
    case u'X':
    case u'o':
        if (length == u"L" || length == u"w") return {};
        s.kind = Kind::integer;
        s.bits = length == u"hh"                                          ? 8
                 : length == u"h"                                         ? 16
                 : (length.empty() || length == u"l" || length == u"I32") ? 32
                                                                          : 64;
        break;
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G':
        if (!length.empty() && length != u"l" && length != u"L") return {};
        s.kind = Kind::floating;
        break;
    case u's':
        if (!length.empty() && length != u"l" && length != u"w") return {};
        s.kind = Kind::text;
        break;
    default:
        return {};
    }
    s.conv = static_cast<char>(c);
    return s;
}

std::string c_spec(const Spec& s, const char* length)
{
    std::string f = "%";
    for (char flag : s.flags) {
        // '#' is defined only for the octal, hexadecimal and floating-point conversions.
        if (flag == '#' && (s.conv == 'd' || s.conv == 'i' || s.conv == 'u')) continue;
        f.push_back(flag);
    }
    if (s.width >= 0) f += std::to_string(s.width);
    if (s.precision >= 0) f += "." + std::to_string(s.precision);
    f += length;
    f.push_back(s.conv);
    return f;
}

template <typename T> std::u16string run_snprintf(const std::string& fmt, T value)
{
    // Width and precision are bounded, so the longest result is bounded too: a double in %f
    // form needs up to 309 integer digits plus the precision.
    char buf[max_width + max_precision + 400];
    const int n = std::snprintf(buf, sizeof buf, fmt.c_str(), value);
    if (n < 0) return {};
    const std::size_t len = std::min(static_cast<std::size_t>(n), sizeof buf - 1);
    return std::u16string(buf, buf + len);
}

std::u16string format_integer(const Spec& s, long long v)
{
    const bool is_signed = s.conv == 'd' || s.conv == 'i';
    switch (s.bits) {
    case 8:
        return is_signed ? run_snprintf(c_spec(s, ""), static_cast<int>(static_cast<signed char>(v)))
                         : run_snprintf(c_spec(s, ""), static_cast<unsigned>(static_cast<unsigned char>(v)));
    case 16:
        return is_signed ? run_snprintf(c_spec(s, ""), static_cast<int>(static_cast<short>(v)))
                         : run_snprintf(c_spec(s, ""), static_cast<unsigned>(static_cast<unsigned short>(v)));
    case 32:
        return is_signed ? run_snprintf(c_spec(s, ""), static_cast<int>(v))
                         : run_snprintf(c_spec(s, ""), static_cast<unsigned>(v));
    default:
        return is_signed ? run_snprintf(c_spec(s, "ll"), v)
                         : run_snprintf(c_spec(s, "ll"), static_cast<unsigned long long>(v));
    }
}

std::u16string format_text(const Spec& s, std::u16string_view v)
{
    if (s.precision >= 0 && v.size() > static_cast<std::size_t>(s.precision)) {
        std::size_t n = static_cast<std::size_t>(s.precision);
        // Never cut a surrogate pair in half.
        if (n > 0 && v[n - 1] >= 0xD800 && v[n - 1] <= 0xDBFF) --n;
        v = v.substr(0, n);
    }
    std::u16string out;
    const std::size_t pad = s.width > 0 && v.size() < static_cast<std::size_t>(s.width) ? s.width - v.size() : 0;
    const bool left = s.flags.find('-') != std::string::npos;
    if (!left) out.append(pad, u' ');
    out.append(v);
    if (left) out.append(pad, u' ');
    return out;
}

Kind kind_of(const FormatArg& a)
{
    if (std::holds_alternative<long long>(a)) return Kind::integer;
    if (std::holds_alternative<double>(a)) return Kind::floating;
    return Kind::text;
}

}  // namespace

std::u16string format_checked(std::u16string_view pattern, std::span<const FormatArg> args)
{
    return format_checked(pattern, args, nullptr);
}

std::u16string format_checked(std::u16string_view pattern, std::span<const FormatArg> args, bool* well_formed)
{
    bool ok = true;
    std::u16string out;
    out.reserve(pattern.size() + 16);
    std::size_t next = 0;  // next argument
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern[i] != u'%') {
            out.push_back(pattern[i++]);
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == u'%') {
            out.push_back(u'%');
            i += 2;
            continue;
        }
        const Spec s = parse(pattern, i);
        if (s.kind == Kind::none || next >= args.size() || kind_of(args[next]) != s.kind) {
            // Not a conversion for the next argument: the '%' is text, and so is what follows.
            ok = false;
            out.push_back(u'%');
            ++i;
            continue;
        }
        const FormatArg& a = args[next++];
        switch (s.kind) {
        case Kind::integer:
            out += format_integer(s, std::get<long long>(a));
            break;
        case Kind::floating:
            out += run_snprintf(c_spec(s, ""), std::get<double>(a));
            break;
        default:
            out += format_text(s, std::get<std::u16string_view>(a));
            break;
        }
        i = s.end;
    }
    if (well_formed) *well_formed = ok;
    return out;
}

std::u16string format_checked(std::u16string_view pattern, long long value)
{
    const FormatArg a[] = {value};
    return format_checked(pattern, std::span<const FormatArg>(a));
}

std::u16string format_checked(std::u16string_view pattern, double value)
{
    const FormatArg a[] = {value};
    return format_checked(pattern, std::span<const FormatArg>(a));
}

std::u16string format_checked(std::u16string_view pattern, std::u16string_view value)
{
    const FormatArg a[] = {value};
    return format_checked(pattern, std::span<const FormatArg>(a));
}

std::u16string fill_message(std::u16string_view pattern, std::initializer_list<std::u16string_view> args)
{
    std::u16string out;
    out.reserve(pattern.size() + 64);
    std::size_t next = 0;  // the argument of the next "%s"
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i];
        const char16_t n = i + 1 < pattern.size() ? pattern[i + 1] : u'\0';
        std::size_t arg = args.size();
        if (c == u'%' && n >= u'1' && n <= u'9') arg = static_cast<std::size_t>(n - u'1');
        else if (c == u'%' && n == u's') arg = next++;
        if (c == u'%' && n == u'%') {
            out += u'%';
            ++i;
        } else if (arg < args.size()) {
            out += args.begin()[arg];
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace platform
