#pragma once
// What the painters of the network view keep between paints: the off-screen picture (made at
// the first paint with a document and made again, larger, when the control grows beyond it),
// the bar heights in pixels of the last paint and the marked calendar column.
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/gdi/types.h>

namespace arrowpane {

struct ViewPaintState {
    platform::GdiOwner<HDC> memory_dc;
    platform::GdiOwner<HBITMAP> picture;  // selected into memory_dc while it lives
    platform::GdiOwner<HBITMAP> scratch;  // work surface of blends and inverting fills
    HGDIOBJ picture_before = nullptr;     // what memory_dc held before the picture
    SIZE size{0, 0};
    int bar_height1 = 0;  // pixels
    int bar_height2 = 0;
    LONG marked_column = -1;  // the calendar column marked in the header, none at first

    ViewPaintState() = default;
    ViewPaintState(const ViewPaintState&) = delete;
    ViewPaintState& operator=(const ViewPaintState&) = delete;
    ~ViewPaintState()
    {
        // The picture goes back out of the context before either is deleted.
        if (memory_dc && picture_before) SelectObject(memory_dc.get(), picture_before);
    }
};

}  // namespace arrowpane
