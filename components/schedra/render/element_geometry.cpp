// The element painters' shared geometry and texts.
#include "element_geometry.h"

#include <platform/text/format.h>
#include <platform/text/number.h>

#include <algorithm>
#include <cstdlib>

namespace schedra {

namespace {

LONG clamp_coordinate(LONG v)
{
    return std::clamp<LONG>(v, -32000, 32000);
}

}  // namespace

RECT PlaceTextBox(POINT anchor, SIZE text, UINT flags, bool vertical)
{
    // The 4 spare units go along the reading direction, and a vertical text swaps its sides: a 40
    // by 12 text gives a box 44 wide and 12 high, or 12 wide and 44 high when vertical.
    const LONG w = vertical ? text.cy : text.cx + 4;
    const LONG h = vertical ? text.cx + 4 : text.cy;
    RECT box{};
    // The full mask is tested before its single bit, since 6 also contains 2; the vertical test
    // has the same order for 24 and 8. Flags 14 therefore centre the box horizontally and put its
    // bottom on the anchor.
    if ((flags & 6) == 6)
        box.left = anchor.x - w / 2;
    else if (flags & 2)
        box.left = anchor.x - w;
    else
        box.left = anchor.x;
    if ((flags & 24) == 24)
        box.top = anchor.y - h / 2;
    else if (flags & 8)
        box.top = anchor.y - h;
    else
        box.top = anchor.y;
    box.right = box.left + w;
    box.bottom = box.top + h;
    return box;
}

RECT LeaderBox(LONG offset, POINT anchor, SIZE size, LONG column_width, LONG row_height)
{
    const LONG dx = LeaderDx(offset), dy = LeaderDy(offset);
    // Only the anchor point is held within -32000..32000; the box's sides are added afterwards and
    // may reach past it.
    const LONG x = clamp_coordinate(anchor.x + MulDiv(dx, column_width, 100));
    const LONG y = clamp_coordinate(anchor.y + MulDiv(dy, row_height, 100));
    // The right edge is counted from the left one, so an odd width survives the halving: 45 gives
    // x - 22 to x + 23.
    RECT box{x - size.cx / 2, y, x - size.cx / 2 + size.cx, y + size.cy};
    // The box moves up by its height less one, so its last row still covers y: with y 100 and
    // height 14, 100..114 becomes 87..101.
    if (dy <= 0) {
        box.top -= size.cy - 1;
        box.bottom -= size.cy - 1;
    }
    return box;
}

NodeMark FixedNodeMark(POINT p, int radius, SHORT node_style)
{
    const LONG c = radius + 5;
    LONG s = 0;
    // The shift sets the mark against the node's edge: radius 4 gives c 9 and s -13, so the mark's
    // bottom lies at p.y - 4.
    if (node_style == 4 || node_style == 5)
        s = -(c + radius);
    else if (node_style == 6 || node_style == 7)
        s = c + radius;
    const LONG X = p.x, Y = p.y + s, L = X - c, R = X + c, T = Y - c, B = Y + c, q = (2 * c) / 4;
    NodeMark mark{};
    // One start point, then two control points and an end point for each segment; the last point
    // repeats the first to close the curve.
    mark.points = {POINT{L, Y},     POINT{L, T + q}, POINT{L + q, T}, POINT{X, T},     POINT{R - q, T},
                   POINT{R, T + q}, POINT{R, Y},     POINT{R, B - q}, POINT{R - q, B}, POINT{X, B},
                   POINT{L + q, B}, POINT{L, B - q}, POINT{L, Y}};
    mark.types.fill(PT_BEZIERTO);
    mark.types[0] = PT_MOVETO;
    mark.types[12] = PT_BEZIERTO | PT_CLOSEFIGURE;
    return mark;
}

std::u16string DurationFigures(SHORT date_format, LONG work, LONG term_without_holiday, LONG term)
{
    using platform::format_checked;
    const long long w = work, t1 = term_without_holiday, t = term;
    switch (date_format) {
    case 0:
        return format_checked(u"%d/%d/%d", {w, t1, t});
    case 1:
        return format_checked(u"%d/%d", {w, t1});
    case 2:
        return format_checked(u"%d/%d", {w, t});
    case 3:
        return format_checked(u"%d/%d", {t1, t});
    case 4:
        return format_checked(u"%d", w);
    case 5:
        return format_checked(u"%d", t1);
    case 6:
        return format_checked(u"%d", t);
    default:
        return {};
    }
}

UINT CommentTextFlags(SHORT align)
{
    UINT flags = DT_WORDBREAK;
    // The bytes are read apart: 0x201 gives centred from the low byte and bottom from the high
    // one. A low byte other than 1 or 2 leaves the text at the left.
    switch (align & 0xFF) {
    case 1:
        flags |= DT_CENTER;
        break;
    case 2:
        flags |= DT_RIGHT;
        break;
    default:
        break;
    }
    if ((align & 0xFF00) == 0x100)
        flags |= DT_VCENTER;
    else if ((align & 0xFF00) == 0x200)
        flags |= DT_BOTTOM;
    return flags;
}

std::optional<POINT> ProgressPoint(SHORT shape, POINT start, POINT end, LONG ratio, LONG row_unit_height, LONG row_y)
{
    const LONG x = start.x + MulDiv(end.x - start.x, ratio, 100);
    const LONG straight = start.y + MulDiv(end.y - start.y, ratio, 100);
    const LONG a = MulDiv(row_unit_height, 3, 5);
    // The bend is zero at 0 and 100 percent and greatest at 50, where it is three fifths of the
    // row unit: with a unit of 20, a is 12, and a ratio of 25 or 75 gives 6.
    const LONG bend = MulDiv(a, 50 - std::abs(ratio - 50), 50);
    switch (shape) {
    case 0:
        return POINT{x, straight};
    case 1:
        return POINT{x, straight - bend};
    case 2:
        return POINT{x, straight + bend};
    case 3:
    case 4:
        return POINT{x, row_y};
    case 5:
        return POINT{x, end.y};
    case 6:
        return POINT{x, start.y};
    default:
        return std::nullopt;  // no rule: the line passes the activity by
    }
}

}  // namespace schedra
