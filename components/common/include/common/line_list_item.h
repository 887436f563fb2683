#pragma once
// The owner-drawn entries of the line-kind and line-width lists that the line and form-element
// property pages show: a filled entry, its label, and a sample line across it. The lists differ
// in their samples and margins, which their pages pass in; the drawing itself is done here once.
#include <platform/gdi/types.h>
#include <platform/ui/types.h>

#include <string_view>

namespace common {

// How a list lays out its entries.
struct LineListLook {
    int inset = 0;                 // pixels the entry is shrunk by on each side before it is filled
    bool window_colour = false;    // an unselected entry is filled with the window colour (else white)
    bool focus_rectangle = false;  // a focused entry gets a focus rectangle one pixel further inside
};

// A sample line: from `from` to `to`, in a pen of this style, width (pixels) and colour.
struct LineSample {
    POINT from{0, 0};
    POINT to{0, 0};
    int pen_style = 0;  // PS_SOLID
    int width = 1;
    COLORREF colour = 0;
};

// Fills the entry (the highlight colour when it is selected) and writes its label, one line,
// vertically centred in `label_area`, on a transparent background. Answers the colour a sample
// is drawn in on this entry: `colour`, or the highlight-text colour when the entry is selected.
COLORREF DrawLineListEntry(const DRAWITEMSTRUCT& dis, std::u16string_view label, const RECT& label_area,
                           const LineListLook& look, COLORREF colour);
// Draws a sample line.
void DrawLineListSample(HDC dc, const LineSample& sample);
// The focus rectangle of a focused entry (nothing unless the look asks for one).
void DrawLineListFocus(const DRAWITEMSTRUCT& dis, const LineListLook& look);

}  // namespace common
