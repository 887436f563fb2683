#include "draw_text_helpers.h"

#include <platform/gdi/api.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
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
    char written[330];
    const std::to_chars_result made =
        std::to_chars(written, written + sizeof written, magnitude, std::chars_format::fixed, 6);
    const char* const end = made.ec == std::errc{} ? made.ptr : written;
    std::u16string digits;
    for (const char* p = written; p != end && *p >= '0' && *p <= '9'; ++p)
        digits.push_back(static_cast<char16_t>(*p));
    if (digits.empty()) digits = u"0";

    double integer = 0;
    for (char16_t d : digits)
        integer = integer * 10 + (d - u'0');

    std::u16string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && !separator.empty() && (digits.size() - i) % 3 == 0) grouped += separator;
        grouped.push_back(digits[i]);
    }
    text.clear();
    text += prefix;
    if (negative) text += minus;
    text += grouped;
    text += suffix;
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
