#pragma once
// The rule a draw object's position keeps wherever it is typed (the object's property pages and
// the editors' property panes): a box's left side is not right of its right side, nor its top
// below its bottom. A line runs from its first point to its second either way.
#include <platform/com/types.h>
#include <platform/gdi/types.h>

namespace tablonstore {

inline constexpr char16_t kPositionInverted[] =
    u"指定できる位置の範囲を超えています（左端は右端以下、上端は下端以下の座標を指定してください）";

// Whether a draw object of the kind (its `Type`) would be inside out along one axis, with its
// sides there at `low` (left or top) and `high` (right or bottom): drawn that way a box loses
// its text and its frame.
inline bool SidesInverted(SHORT kind, LONG low, LONG high)
{
    const bool line = kind >= 1 && kind <= 3;
    return !line && low > high;
}

// The same along both axes, for a position typed as a whole.
inline bool PositionInverted(SHORT kind, const RECT& at)
{
    return SidesInverted(kind, at.left, at.right) || SidesInverted(kind, at.top, at.bottom);
}

}  // namespace tablonstore
