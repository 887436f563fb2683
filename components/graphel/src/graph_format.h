#pragma once
// The number texts and label geometry of the graph's drawing: the formatter every label goes
// through, the step of the data scale, where each scale's label boxes stand, and the anchor and
// alignment a label takes on a metafile context, where DrawText cannot be replayed faithfully.
#include <platform/gdi/types.h>

#include <string>

namespace graphel {

// Formats a value: `decimals` digits after the point (0..4), rounding at `round_pos` decimals
// (0..4) by `mode` (0 never rounds, 9 raises on any further digit, 1..8 raise when the next
// digit is above the mode). The negative mark goes in front of a negative value, the prefix in
// front of that, the suffix after the integer part, then the decimals with their point. The
// integer part is grouped in threes with `separator` when it is not empty.
// Bad arguments answer an empty text: decimals or position above 4 with the value -99999,
// a mode above 9 with 0.
struct FormattedNumber {
    std::u16string text;
    double value = 0;
};
FormattedNumber FormatNumber(double value, int decimals, int round_pos, int mode, const std::u16string& negative,
                             const std::u16string& separator, const std::u16string& prefix,
                             const std::u16string& suffix);

// The graph's two settings: whole numbers truncated (money in tables with the "\" prefix), and
// percentages with one decimal raised from 5 in the second.
std::u16string WholeNumberText(double value, bool money = false);
std::u16string PercentText(double value);

// The step of the data scale for a maximum: DataGage picks the number of divisions, and a step
// of ten or more is rounded half up to one significant digit. 0 when the setting shows no scale.
long DataScaleStep(int data_gage, long maximum);
// The percentage step of the percentage scale; 0 when it shows no scale.
int PercentScaleStep(int curve_gage);

// A label's box and its DrawText placement code (always with DT_SINGLELINE).
struct LabelBox {
    RECT box{0, 0, 0, 0};
    UINT code = 0;
};
// A data scale label for the line at y: right of the axis at x0 or left of it by the alignment.
LabelBox DataLabelBox(int align, int x0, int y, int label_unit, int label_height);
// A percentage scale label for the tick at y on the axis at xe.
LabelBox PercentLabelBox(int align, int xe, int y, int label_unit, int label_height);

// Where a label in a box with a placement code is written on a metafile context: the anchor
// and the text alignment (TA_* flags) to set before ExtTextOut.
struct TextAnchor {
    int x = 0;
    int y = 0;
    UINT align = 0;
};
TextAnchor MetaTextAnchor(const RECT& box, UINT code, int font_points);

}  // namespace graphel
