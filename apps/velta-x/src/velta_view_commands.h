#pragma once
// The network view host's command identifiers and the value maps of the command bar's style
// galleries (see view_commands.cpp).
#include <platform/ui/types.h>

namespace veltax {

// The node flags (check boxes) and the node shape and text-position families.
inline constexpr UINT ID_CHECK_NODEFIX = 40104;
inline constexpr UINT ID_CHECK_NODEEVENT = 40105;
inline constexpr UINT ID_CHECK_NODEVERT = 40106;
inline constexpr UINT ID_NS_SHAPE_FIRST = 40115;  // ID_NS_DEFAULT
inline constexpr UINT ID_NS_SHAPE_LAST = 40125;   // ID_NS_TEXT
inline constexpr UINT ID_NS_POSITION_FIRST = 40126;  // ID_NS_LEFTTOP
inline constexpr UINT ID_NS_POSITION_LAST = 40134;   // ID_NS_RIGHTBOTTOM

// The values a gallery's chosen index gives the selection-change call (-1: no change): the
// width of 40094 and 40135, the left and right ends of 40098, the height of 40052, fill and
// pattern of 40099, the comment ends of 40138, the comment alignment of 40139, the frame type
// of 40136.
struct StyleCall {
    int first = -1;
    int second = -1;
};
StyleCall StyleCallOf(UINT id, int index);
// The placement code of a node text-position command (-1 for another id).
SHORT NodePositionOf(UINT id);
// A node flag after its check box was clicked: mixed (-1) or clear becomes set, set clear.
SHORT ToggledFlag(SHORT flag);

}  // namespace veltax
