#pragma once
// The main frame's pictures: the image strips of the command bar and the navigation bar, the
// caption bar's picture and the panes' icons, drawn here in place of bitmap resources.
#include <platform/ui/types.h>

#include <span>

class QIcon;
class QImage;

namespace veltax {

// A strip of `count` images of item_width × height for the resource id (line widths and line
// types show themselves; other strips get distinct marks). The caller destroys the list.
HIMAGELIST MakeImageStrip(UINT resource, int item_width, int height, int count);
// The caption bar's picture (white is its transparent colour).
QImage MakeCaptionImage();
// The small icon of a pane for the icon resource id.
QIcon MakePaneIcon(UINT resource);

// The pictures of the print-form pane's toolbar buttons.
enum class FormGlyph {
    select,
    horizontal_line,
    vertical_line,
    slanted_line,
    rectangle,
    rounded_rectangle,
    ellipse,
    sector,
    text,
    date,
    picture,
    object,
    system_text,
    system_date,
    graph,
    previous_page,
    next_page,
    zoom_in,
    zoom_out,
    whole_page,
    undo,
    redo,
};
// A strip of size × size images, one per glyph in the order given (a toolbar's buttons without
// its separators), on a transparent ground. The caller destroys the list.
HIMAGELIST MakeFormToolImages(std::span<const FormGlyph> glyphs, int size);

}  // namespace veltax
