#include "draw_text_helpers.h"

#include <platform/gdi/api.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace schedra {

namespace {

constexpr std::array<int, 10> kSizeSteps = {1, 2, 3, 5, 7, 10, 12, 15, 20, 30};

}  // namespace

void SetTextAlignInRect(HDC dc, const RECT& rect, UINT align, int& x, int& y, int text_height)
{
    if (!dc) return;
    UINT mode = 0;
    if (align & kTextRight) {
        x = rect.right;
        mode |= TA_RIGHT;
    } else if (align & kTextCentre) {
        x = (rect.left + rect.right) / 2;
        mode |= TA_CENTER;
    } else {
        x = rect.left;
        mode |= TA_LEFT;
    }
    if (align & kTextMiddle) {
        y = rect.top + (rect.bottom - rect.top - text_height) / 2;
        mode |= TA_TOP;
    } else if (align & kTextBottom) {
        y = rect.bottom;
        mode |= TA_BOTTOM;
    } else {
        y = rect.top;
        mode |= TA_TOP;
    }
    SetTextAlign(dc, mode);
}

HPEN CreateLinePen(int width, COLORREF color, bool simple)
{
    if (simple) return CreatePen(PS_DOT, 0, color);
    LOGBRUSH brush{BS_SOLID, color, 0};
    const DWORD dash = static_cast<DWORD>(2 * width);
    const DWORD pattern[2] = {dash, dash};
    return ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_BEVEL, static_cast<DWORD>(width), &brush,
                        2, pattern);
}

double FormatNumberText(std::u16string& text, double value, std::u16string_view minus, std::u16string_view separator,
                        std::u16string_view prefix, std::u16string_view suffix)
{
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    // The digits of the fixed six-decimal form, before the point. Written once into room for the
    // largest value (309 digits, the point and six decimals): a cost column and a CSV of every
    // activity ask this for each row.
    // A whole number below 2^53 (every count and most costs) is its own integer part: its
    // digits come from the integer, without the decimal form.
    char written[330];
    std::to_chars_result made{};
    if (magnitude < 9007199254740992.0 && magnitude == std::floor(magnitude))
        made = std::to_chars(written, written + sizeof written, static_cast<std::uint64_t>(magnitude));
    else
        made = std::to_chars(written, written + sizeof written, magnitude, std::chars_format::fixed, 6);
    const char* const end = made.ec == std::errc{} ? made.ptr : written;
    const char* digits_end = written;
    while (digits_end != end && *digits_end >= '0' && *digits_end <= '9')
        ++digits_end;
    std::string_view digits(written, static_cast<std::size_t>(digits_end - written));
    if (digits.empty()) digits = "0";

    double integer = 0;
    for (char d : digits)
        integer = integer * 10 + (d - '0');

    // Written straight into the text, sized once for all of it.
    const std::size_t groups = separator.empty() ? 0 : (digits.size() - 1) / 3;
    text.resize(prefix.size() + (negative ? minus.size() : 0) + digits.size() + groups * separator.size() +
                suffix.size());
    char16_t* out = text.data();
    out = std::copy(prefix.begin(), prefix.end(), out);
    if (negative) out = std::copy(minus.begin(), minus.end(), out);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && groups > 0 && (digits.size() - i) % 3 == 0) out = std::copy(separator.begin(), separator.end(), out);
        *out++ = static_cast<char16_t>(digits[i]);
    }
    std::copy(suffix.begin(), suffix.end(), out);
    return negative ? -integer : integer;
}

int SizeStepFromIndex(int index)
{
    return index >= 1 && index <= 9 ? kSizeSteps[static_cast<std::size_t>(index)] : 1;
}

int SizeStepToIndex(int value)
{
    if (value < 1 || value > 30) return -1;
    int index = 0;
    for (int i = 0; i < static_cast<int>(kSizeSteps.size()); ++i)
        if (kSizeSteps[static_cast<std::size_t>(i)] <= value) index = i;
    return index;
}

}  // namespace schedra
