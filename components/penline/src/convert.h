#pragma once
// Conversions between the current line attribute and the first-generation pen codes.
#include "line1_model.h"
#include "line2_model.h"

namespace penline::convert {

// With the extended mapping a current line becomes the pen code that looks most like it:
// solid lines by width, the dashed styles by kind, "no line" to the null pen. Style codes
// outside 0..5 (only found in files) draw as dashes and become the dashed pen.
SHORT ex_code_from_line2(SHORT style, SHORT width);
// The extended mapping back: pen code to (style, width).
Line2Values ex_line2_from_code(SHORT code, OLE_COLOR color);

// Without the extended mapping the current line hands its style as a GDI pen style and half
// its width to the older line's SetProperty.
line1::PenPair plain_pair_from_line2(SHORT style, SHORT width);

}  // namespace penline::convert
