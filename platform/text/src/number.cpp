// MulDiv and the wide C runtime's number parsers.
#include <platform/text/number.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <unicode/uchar.h>

int MulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    const std::int64_t p = static_cast<std::int64_t>(a) * b;  // at most 2^62 in magnitude
    const std::uint64_t num = p < 0 ? static_cast<std::uint64_t>(-(p + 1)) + 1 : static_cast<std::uint64_t>(p);
    const std::uint64_t den =
        c < 0 ? static_cast<std::uint64_t>(-(static_cast<std::int64_t>(c))) : static_cast<std::uint64_t>(c);
    // Round half away from zero: add half the divisor to the magnitude before dividing.
    const std::uint64_t q = (num + den / 2) / den;
    const bool negative = (p < 0) != (c < 0) && q != 0;
    if (negative ? q > static_cast<std::uint64_t>(INT_MAX) + 1 : q > static_cast<std::uint64_t>(INT_MAX)) return -1;
    return negative ? static_cast<int>(-static_cast<std::int64_t>(q)) : static_cast<int>(q);
}

namespace {

// The white space the wide runtime skips: the C0 spaces and every Unicode space character
// (U+3000 IDEOGRAPHIC SPACE included, which Japanese input produces).
bool is_space(char16_t c)
{
    if (c == u' ' || (c >= 0x09 && c <= 0x0D)) return true;
    return c >= 0x80 && u_isspace(c);
}

// The value of a decimal digit (ASCII or any other Unicode decimal digit, e.g. full-width), or -1.
int digit_value(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c < 0x80) return -1;
    if (u_charType(c) != U_DECIMAL_DIGIT_NUMBER) return -1;
    return u_charDigitValue(c);
}

// Parses [space][sign]digits and saturates at [min, max].
long long parse_integer(const char16_t* s, long long min, long long max)
{
    if (!s) return 0;
    while (*s && is_space(*s))
        ++s;
    bool negative = false;
    if (*s == u'+' || *s == u'-') negative = *s++ == u'-';
    // Accumulate the magnitude as unsigned; once it passes the limit the rest only saturates.
    const unsigned long long limit =
        negative ? static_cast<unsigned long long>(-(min + 1)) + 1 : static_cast<unsigned long long>(max);
    unsigned long long v = 0;
    bool overflow = false;
    for (int d; (d = digit_value(*s)) >= 0; ++s) {
        if (overflow) continue;
        if (v > (limit - static_cast<unsigned>(d)) / 10) {
            overflow = true;
            continue;
        }
        v = v * 10 + static_cast<unsigned>(d);
    }
    if (overflow) {
        errno = ERANGE;
        return negative ? min : max;
    }
    if (negative) return v == 0 ? 0 : -static_cast<long long>(v - 1) - 1;
    return static_cast<long long>(v);
}

}  // namespace

int _wtoi(const char16_t* s)
{
    return static_cast<int>(parse_integer(s, INT_MIN, INT_MAX));
}

LONG _wtol(const char16_t* s)
{
    return static_cast<LONG>(parse_integer(s, INT32_MIN, INT32_MAX));
}

long long _wtoi64(const char16_t* s)
{
    return parse_integer(s, LLONG_MIN, LLONG_MAX);
}

double _wtof(const char16_t* s)
{
    if (!s) return 0.0;
    while (*s && is_space(*s))
        ++s;
    // Only ASCII can take part in a number (digits of other scripts are read as their ASCII
    // value); the first other character ends the text handed to the C library's parser.
    std::string narrow;
    for (; *s; ++s) {
        const int d = digit_value(*s);
        if (d >= 0) {
            narrow.push_back(static_cast<char>('0' + d));
        } else if (*s < 0x80 && *s > 0x20) {
            narrow.push_back(static_cast<char>(*s));
        } else {
            break;
        }
    }
    // The "C" locale: the decimal point is '.' whatever the process locale says.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(narrow.c_str(), nullptr, c_locale);
}
