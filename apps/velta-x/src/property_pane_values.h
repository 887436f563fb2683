#pragma once
// Value helpers shared by the property pane's categories: line widths shown in millimetres, the
// index of an option text, and whole numbers read from a typed text.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace veltax::pane_values {

// The line types of frames, separators and row lines in code order, and the widths offered for
// them.
inline constexpr const char16_t* kLineStyles[] = {u"実線", u"破線", u"点線", u"一点鎖線", u"二点鎖線", u"なし"};
inline constexpr const char16_t* kLineWidths[] = {u"0.1 mm", u"0.2 mm", u"0.3 mm", u"0.5 mm", u"0.7 mm",
                                                  u"1.0 mm", u"1.2 mm", u"1.5 mm", u"2.0 mm", u"3.0 mm"};

// The text of a line type code; any other code shows the given text.
inline std::u16string line_style_text(int code, std::u16string_view otherwise)
{
    if (code >= 0 && code < static_cast<int>(std::size(kLineStyles))) return kLineStyles[code];
    return std::u16string(otherwise);
}

// A width in tenths of a millimetre as "%3.1f mm"; widths below 0.1 mm show "*****".
inline std::u16string width_text(int tenths)
{
    if (tenths < 1) return u"*****";
    char text[32];
    std::snprintf(text, sizeof text, "%3.1f mm", tenths / 10.0);
    return {text, text + std::char_traits<char>::length(text)};
}

// A width text read as a decimal number of millimetres, in tenths (cut toward zero); text that
// does not start with a number reads 0. A width past what a line keeps (a 16-bit count of
// tenths) reads as the largest one of its sign, never as a number out of range.
inline int width_from_text(std::u16string_view text)
{
    std::string narrow;
    for (char16_t c : text)
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    const double tenths = std::atof(narrow.c_str()) * 10.0;
    if (std::isnan(tenths)) return 0;
    constexpr double kMost = std::numeric_limits<std::int16_t>::max();
    constexpr double kLeast = std::numeric_limits<std::int16_t>::min();
    return static_cast<int>(std::clamp(tenths, kLeast, kMost));
}

// A whole number as text.
inline std::u16string number_text(long n)
{
    const std::string s = std::to_string(n);
    return {s.begin(), s.end()};
}

// The index of the text among the options; -1 when it is none of them.
inline int option_index(std::span<const char16_t* const> options, std::u16string_view text)
{
    for (std::size_t i = 0; i < options.size(); ++i)
        if (text == options[i]) return static_cast<int>(i);
    return -1;
}

// A typed whole number (blanks around it allowed); empty when the text holds anything else or
// the number does not fit 32 bits.
inline std::optional<long> whole_number(std::u16string_view text)
{
    std::string narrow;
    for (char16_t c : text) {
        if (c >= 0x80) return std::nullopt;
        narrow.push_back(static_cast<char>(c));
    }
    const char* begin = narrow.c_str();
    char* end = nullptr;
    const long long n = std::strtoll(begin, &end, 10);
    if (end == begin) return std::nullopt;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0' || n < -2147483648LL || n > 2147483647LL) return std::nullopt;
    return static_cast<long>(n);
}

}  // namespace veltax::pane_values
