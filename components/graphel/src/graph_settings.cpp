/*
 * Translates between the identifier a user picks for a curve, its internal code and the flags that
 * describe it; DecodeCurve and the table have to cover the same ten codes.
 */
#include "graph_settings.h"

#include <array>

namespace graphel {

namespace {

// The position is the identifier less one, so identifier 3 gives code 0; 0 is therefore a valid
// code and failure is -1.
constexpr std::array<SHORT, 10> kCodeOfId = {2, 6, 0, 4, 8, 9, 10, 12, 14, 15};

}  // namespace

CurveFlags DecodeCurve(SHORT code)
{
    CurveFlags f;
    switch (code) {
    case 2: f.IsLineColor = 1; break;
    case 6: f.IsAmount = f.IsLineColor = 1; break;
    case 0: f.IsCurve = 1; break;
    case 4: f.IsAmount = f.IsCurve = 1; break;
    case 8: f.IsFullTerm = f.IsCurve = 1; break;
    case 9: f.IsFullTerm = f.IsAmount = f.IsCurve = 1; break;
    case 10: f.IsSeparate = f.IsCurve = 1; break;
    case 12: f.IsAmount = f.IsSeparate = f.IsCurve = 1; break;
    case 14: f.IsFullTerm = f.IsSeparate = f.IsCurve = 1; break;
    case 15: f.IsFullTerm = f.IsAmount = f.IsSeparate = f.IsCurve = 1; break;
    // An unlisted code such as 1 leaves every flag at zero.
    default: break;
    }
    return f;
}

SHORT CurveCodeOfId(SHORT id)
{
    return id >= 1 && id <= 10 ? kCodeOfId[static_cast<std::size_t>(id - 1)] : SHORT(-1);
}

SHORT CurveIdOfCode(SHORT code)
{
    for (std::size_t i = 0; i < kCodeOfId.size(); ++i)
        if (kCodeOfId[i] == code) return static_cast<SHORT>(i + 1);
    return -1;
}

}  // namespace graphel
