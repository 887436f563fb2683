#pragma once
// The main frame's pictures: the image strips of the command bar and the navigation bar, the
// caption bar's picture and the panes' icons, drawn here in place of bitmap resources.
#include <platform/ui/types.h>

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

}  // namespace veltax
