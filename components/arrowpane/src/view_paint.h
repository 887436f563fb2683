#pragma once
// Plain drawing rules of the network view's painters, kept apart so that tests can state them.
#include <platform/com/types.h>
#include <platform/gdi/types.h>

#include <string>

namespace arrowpane {

// The colour reference of an OLE colour (system colours resolved; black for a refused one).
COLORREF PaintColour(OLE_COLOR colour);

// Gradient fill of a rectangle in one of eight modes (0-3 vertical, 4-7 horizontal; the odd
// modes start dark, modes 2, 3, 6 and 7 mirror at the middle); other modes draw nothing.
void FillGradientRect(HDC hdc, RECT rect, COLORREF color, int mode);

// A font as the view draws it: `dpi` is the device's vertical resolution (printers count as 96),
// `screen` whether the screen size of the document applies, `screen_size` that size (positive: a
// character height in pixels, negative: a divisor of the font's own height), `vertical` whether
// the text runs top to bottom.
LOGFONTW ScaledLogFont(LOGFONTW font, int dpi, bool screen, SHORT screen_size, bool vertical);

// The date figures of an activity in one of the layer's date formats (0 to 6); empty for others.
std::u16string ActivityDateText(SHORT format, LONG work, LONG term_without_holiday, LONG term);

// The status mark of an activity: 1 critical, 2 running late (its duration below its work), 3 on
// time among the watched ones (critical kind 2); 0 for none.
int ActivityHighlightType(LONG critical, LONG duration, LONG work);

}  // namespace arrowpane
