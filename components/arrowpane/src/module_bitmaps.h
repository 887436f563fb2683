#pragma once
// The module's bitmaps. Like its cursors they are pictures the library makes itself, each from a
// small table of rows in module_bitmaps.cpp.
#include <platform/gdi/types.h>

#include <array>

namespace arrowpane {

inline constexpr WORD kToolboxBitmap = 102;         // the view's picture in a container's toolbox
inline constexpr WORD kDottedBitmap = 214;          // a light dot pattern
inline constexpr WORD kCollapsedCornerBitmap = 216;  // the corner while the item area is collapsed
inline constexpr WORD kExpandedCornerBitmap = 217;   // the corner while the item area is shown

// Every bitmap the module holds; the view keeps its own copies of the last three.
inline constexpr std::array<WORD, 4> kBitmapResources = {kToolboxBitmap, kDottedBitmap, kCollapsedCornerBitmap,
                                                         kExpandedCornerBitmap};
inline constexpr std::array<WORD, 3> kViewBitmaps = {kDottedBitmap, kCollapsedCornerBitmap, kExpandedCornerBitmap};

// A new bitmap with the module's picture `id`, which the caller deletes; null for an id the module
// does not hold (or when no bitmap can be made).
HBITMAP LoadModuleBitmap(WORD id);

}  // namespace arrowpane
