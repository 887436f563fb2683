#pragma once
// The geometry and texts the element painters share: text and leader boxes, the fixed-node
// mark, the duration figures of an activity, the text flags of a comment and the points of the
// progress line. Plain functions over numbers, so that each rule can be checked alone.
#include <platform/gdi/types.h>

#include <array>
#include <optional>
#include <string>

namespace schedra {

// Placement flags of a text box around its anchor: 6 centred horizontally, 2 right edge at the
// anchor, else left edge; 24 centred vertically, 8 bottom at the anchor, else top.
RECT PlaceTextBox(POINT anchor, SIZE text, UINT flags, bool vertical);

// The box of a leader label: (dx, dy) are the signed halves of the leader's Offset, in percent
// of a column and of a row; the point they give is the box's top centre, and a box with dy <= 0
// lies above it.
RECT LeaderBox(LONG offset, POINT anchor, SIZE size, LONG column_width, LONG row_height);

// The high and low signed 16-bit halves of a leader's Offset.
inline SHORT LeaderDy(LONG offset)
{
    return static_cast<SHORT>((static_cast<ULONG>(offset) >> 16) & 0xFFFF);
}
inline SHORT LeaderDx(LONG offset)
{
    return static_cast<SHORT>(static_cast<ULONG>(offset) & 0xFFFF);
}

// The fixed-node mark: a closed curve of four Bézier segments around the node point, moved
// above the node for node styles 4 and 5 and below it for 6 and 7.
struct NodeMark {
    std::array<POINT, 13> points;
    std::array<BYTE, 13> types;
};
NodeMark FixedNodeMark(POINT p, int radius, SHORT node_style);

// The duration figures of an activity by the layer's DateFormat (0..6); empty for others.
std::u16string DurationFigures(SHORT date_format, LONG work, LONG term_without_holiday, LONG term);

// A bar height of 25 is drawn as 10.
inline SHORT EffectiveBarHeight(SHORT bar_height)
{
    return bar_height == 25 ? 10 : bar_height;
}

// DrawTextW flags of a comment's text from its Align (low byte horizontal, high byte vertical).
UINT CommentTextFlags(SHORT align);

// The point where the progress line passes an activity with progress `ratio` percent; nullopt
// for a shape without a rule. `row_y` is the y of the activity's own row (shapes 3 and 4).
std::optional<POINT> ProgressPoint(SHORT shape, POINT start, POINT end, LONG ratio, LONG row_unit_height, LONG row_y);

}  // namespace schedra
