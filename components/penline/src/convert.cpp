#include "convert.h"

namespace penline::convert {

SHORT ex_code_from_line2(SHORT style, SHORT width)
{
    switch (style) {
    case 0:
        return line1::solid_code_for_width(width);
    case 1:
        return 6;
    case 2:
        return 5;
    case 3:
        return 7;
    case 4:
        return 8;
    case 5:
        return 9;
    default:
        return 6;
    }
}

Line2Values ex_line2_from_code(SHORT code, OLE_COLOR color)
{
    Line2Values v;
    v.color = color;
    switch (code) {
    case 1:
        v.style = 0, v.width = 3;
        break;
    case 2:
        v.style = 0, v.width = 5;
        break;
    case 3:
        v.style = 0, v.width = 7;
        break;
    case 4:
        v.style = 0, v.width = 12;
        break;
    case 5:
        v.style = 2, v.width = 2;
        break;
    case 6:
        v.style = 1, v.width = 2;
        break;
    case 7:
        v.style = 3, v.width = 2;
        break;
    case 8:
        v.style = 4, v.width = 2;
        break;
    case 9:
        v.style = 5, v.width = 1;
        break;
    default:
        v.style = 0, v.width = 2;
        break;
    }
    return v;
}

line1::PenPair plain_pair_from_line2(SHORT style, SHORT width)
{
    return {style, static_cast<SHORT>(width / 2)};
}

}  // namespace penline::convert
