#pragma once
// Value helpers shared by the property pane's categories: line widths shown in millimetres, the
// index of an option text, and whole numbers read from a typed text.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace veltax::pane_values {

// A width in tenths of a millimetre as "%3.1f mm"; widths below 0.1 mm show "*****".
inline std::u16string width_text(int tenths)
{
    if (tenths < 1) return u"*****";
    char text[32];
    std::snprintf(text, sizeof text, "%3.1f mm", tenths / 10.0);
    return {text, text + std::char_traits<char>::length(text)};
}

// A width text read as a decimal number of millimetres, in tenths (cut toward zero); text that
// does not start with a number reads 0.
inline int width_from_text(std::u16string_view text)
{
    std::string narrow;
    for (char16_t c : text)
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return static_cast<int>(std::atof(narrow.c_str()) * 10.0);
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
