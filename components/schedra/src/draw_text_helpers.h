#pragma once
// Small drawing and text helpers the network objects, their pages and the painters share: text
// placed in a rectangle by alignment bits, the dashed pen of lines, numbers written with group
// separators, and the size steps of the property pages.
#include <platform/gdi/types.h>

#include <string>
#include <string_view>

namespace schedra {

// Alignment bits of SetTextAlignInRect.
inline constexpr UINT kTextCentre = 1;  // horizontally centred (unless kTextRight)
inline constexpr UINT kTextRight = 2;
inline constexpr UINT kTextMiddle = 4;  // vertically centred for the given text height
inline constexpr UINT kTextBottom = 8;  // unless kTextMiddle

// The point to draw text from in the rectangle, and the context's text alignment to match.
// Nothing without a device context.
void SetTextAlignInRect(HDC dc, const RECT& rect, UINT align, int& x, int& y, int text_height);

// A new pen (the caller deletes it): with `simple` a cosmetic dotted pen of width 0 (the screen's
// quick mode); otherwise a geometric pen of the width, flat ends and bevelled joins, dashed 2 x
// width on and 2 x width off.
HPEN CreateLinePen(int width, COLORREF color, bool simple);

// The integer part of the value (after writing it with six decimals) with the separator between
// groups of three digits, the minus text before a negative value (-0.4 gives "-0"), then the
// prefix and the suffix around it. Answers the integer part with the value's sign.
double FormatNumberText(std::u16string& text, double value, std::u16string_view minus, std::u16string_view separator,
                        std::u16string_view prefix, std::u16string_view suffix);

// The size steps of the property pages: 1, 2, 3, 5, 7, 10, 12, 15, 20, 30 at index 0 to 9.
// Any other index gives 1.
int SizeStepFromIndex(int index);
// The index of the step at or below the value; -1 below 1 and above 30.
int SizeStepToIndex(int value);

}  // namespace schedra
