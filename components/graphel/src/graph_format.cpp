/*
 * Turns numbers into label text and works out where labels stand. Rounding is done on decimal
 * digits, not in binary: FormatNumber prints the value, cuts the string, carries by hand when the
 * next digit asks for it, then groups and decorates the result. The whole-number and percentage
 * texts are fixed settings of it. Label boxes come from one helper that takes an edge, a side and
 * a vertical place, and MetaTextAnchor turns such a box into a point with TA_* flags. Nothing here
 * keeps state.
 */
#include "graph_format.h"

#include <cstdio>
#include <cstdlib>

namespace graphel {

namespace {

std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Adds one unit of the last digit to a string of decimal digits (a point may stand among them).
void raise_last_digit(std::string& digits)
{
    // Carries leftwards over nines and past the point: 99.9 becomes 00.0, the loop runs out of
    // digits, and the 1 put in front makes 100.0.
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '.') continue;
        if (digits[i] < '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

}  // namespace

FormattedNumber FormatNumber(double value, int decimals, int round_pos, int mode, const std::u16string& negative,
                             const std::u16string& separator, const std::u16string& prefix,
                             const std::u16string& suffix)
{
    if (decimals < 0 || decimals > 4 || round_pos < 0 || round_pos > 4) return {u"", -99999};
    if (mode < 0 || mode > 9) return {u"", 0};
    const bool minus = value < 0;
    char buffer[400];
    // The sign comes off first, so the modes work on the magnitude and cutting goes towards zero.
    // %f has already rounded to six decimals: 2.9999999 arrives as 3.000000 and is cut to 3, not
    // 2.
    std::snprintf(buffer, sizeof buffer, "%f", minus ? -value : value);
    const std::string full = buffer;
    const std::size_t point = full.find('.');
    const std::string whole = full.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : full.substr(point + 1);
    // The kept value is cut after round_pos decimals; the digit after it decides the rounding.
    std::string kept = whole;
    if (round_pos > 0) kept += "." + fraction.substr(0, round_pos);
    const int next = round_pos < static_cast<int>(fraction.size()) ? fraction[round_pos] - '0' : 0;
    // For 12.35 at one decimal with mode 4, kept is 12.3 and next is 5, which is above 4, so it
    // becomes 12.4. For 12.34 the 4 is not above 4 and 12.3 stays.
    const bool raise = mode == 9 ? next > 0 : (mode != 0 && next > mode);
    if (raise) raise_last_digit(kept);
    const double rounded = std::strtod(kept.c_str(), nullptr);
    // Printed with one decimal more than asked, the last digit then dropped.
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals + 1, rounded);
    std::string printed = buffer;
    printed.pop_back();
    // With no decimals "12.0" has become "12." by now, and the point has to go too.
    if (decimals == 0) printed.pop_back();
    const std::size_t dot = printed.find('.');
    const std::string int_part = printed.substr(0, dot);
    const std::string dec_part = dot == std::string::npos ? std::string() : printed.substr(dot);
    std::u16string grouped;
    for (std::size_t i = 0; i < int_part.size(); ++i) {
        // Counted from the right: 1234567 gets separators before indexes 1 and 4, where six and
        // three digits are left, giving 1,234,567.
        if (i > 0 && (int_part.size() - i) % 3 == 0) grouped += separator;
        grouped += static_cast<char16_t>(int_part[i]);
    }
    std::u16string text = prefix + (minus ? negative : u"") + grouped + suffix + widen(dec_part);
    return {text, minus ? -rounded : rounded};
}

std::u16string WholeNumberText(double value, bool money)
{
    return FormatNumber(value, 0, 0, 0, u"-", u",", money ? u"\\" : u"", u"").text;
}

std::u16string PercentText(double value) { return FormatNumber(value, 1, 1, 4, u"-", u",", u"", u"").text; }

long DataScaleStep(int data_gage, long maximum)
{
    long divisions = 10;
    switch (data_gage) {
    case 0: return 0;
    case 1: divisions = 20; break;
    case 2: divisions = 10; break;
    case 3: divisions = 5; break;
    case 4: divisions = 4; break;
    case 5: divisions = 2; break;
    default: break;
    }
    // For a maximum of 870 and ten divisions q is 87, unit ends at 10 and the step is (87 + 5) /
    // 10 * 10 = 90. A maximum smaller than the number of divisions gives 1, so a scale that is
    // shown has a positive step.
    const long q = maximum / divisions;
    if (q <= 0) return 1;
    if (q < 10) return q;
    long unit = 1;  // 10^k for a q of k + 1 digits
    while (q / unit >= 10) unit *= 10;
    return (q + unit / 2) / unit * unit;
}

int PercentScaleStep(int curve_gage)
{
    switch (curve_gage) {
    case 0: return 0;
    case 1: return 5;
    case 2: return 10;
    case 3: return 20;
    case 4: return 25;
    case 5: return 50;
    default: return 10;
    }
}

namespace {

// A box of the given size beside an edge: on the right of `edge` when `right_of`, else on its
// left; above y (bottom at y - 2), centred on it, or below it (top at y + 2).
LabelBox place_box(bool right_of, int edge, int y, int vertical, int width, int height)
{
    LabelBox label;
    label.box.left = right_of ? edge : edge - width;
    label.box.right = label.box.left + width;
    label.code = DT_SINGLELINE | (right_of ? DT_LEFT : DT_RIGHT);
    switch (vertical) {
    case 0:
        label.box.bottom = y - 2;
        label.box.top = label.box.bottom - height;
        label.code |= DT_BOTTOM;
        break;
    case 1:
        label.box.top = y - height / 2;
        label.box.bottom = label.box.top + height;
        label.code |= DT_VCENTER;
        break;
    default:
        label.box.top = y + 2;
        label.box.bottom = label.box.top + height;
        label.code |= DT_TOP;
        break;
    }
    return label;
}

}  // namespace

LabelBox DataLabelBox(int align, int x0, int y, int label_unit, int label_height)
{
    const int width = 4 * label_unit;
    switch (align) {
    case 0:
    case 1:
    // Alignments 0 to 2 double as place_box's vertical code; 3 to 5 repeat those places on the
    // other side of the axis. Unknown values count as 3 here, but as 0 in PercentLabelBox.
    case 2: return place_box(false, x0 - 5, y, align, width, label_height);
    case 4: return place_box(true, x0 + 5, y, 1, width, label_height);
    case 5: return place_box(true, x0 + 5, y, 2, width, label_height);
    default: return place_box(true, x0 + 5, y, 0, width, label_height);
    }
}

LabelBox PercentLabelBox(int align, int xe, int y, int label_unit, int label_height)
{
    const int width = 4 * label_unit;
    const int gap = 5 + label_unit / 2;
    switch (align) {
    case 1: return place_box(true, xe + gap, y, 1, width, label_height);
    case 2: return place_box(true, xe + gap, y, 2, width, label_height);
    case 3: return place_box(false, xe - gap, y, 0, width, label_height);
    case 4: return place_box(false, xe - gap, y, 1, width, label_height);
    case 5: return place_box(false, xe - gap, y, 2, width, label_height);
    default: return place_box(true, xe + gap, y, 0, width, label_height);
    }
}

TextAnchor MetaTextAnchor(const RECT& box, UINT code, int font_points)
{
    TextAnchor anchor;
    if (code & DT_RIGHT) {
        anchor.x = box.right;
        anchor.align = TA_RIGHT;
    } else if (code & DT_CENTER) {
        anchor.x = (box.left + box.right) / 2;
        anchor.align = TA_CENTER;
    } else {
        anchor.x = box.left;
        anchor.align = TA_LEFT;
    }
    // DT_LEFT and DT_TOP are zero and cannot be tested for, so they are the last branches.
    // Centring takes the point size as the text's height: a box from 93 to 107 with 9 points gives
    // y = (200 - 9) / 2 = 95.
    if (code & DT_VCENTER) {
        anchor.y = (box.top + box.bottom - font_points) / 2;
        anchor.align |= TA_TOP;
    } else if (code & DT_BOTTOM) {
        anchor.y = box.bottom;
        anchor.align |= TA_BOTTOM;
    } else {
        anchor.y = box.top;
        anchor.align |= TA_TOP;
    }
    return anchor;
}

}  // namespace graphel
