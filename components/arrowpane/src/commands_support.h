#pragma once
// Pieces the view's commands share: the alias lists of the property frames, the window their
// messages belong to, and the current objects of the layer they work on.
#include <platform/com/com_ptr.h>
#include <platform/ui/types.h>

#include <string>

struct IProjLayer;

namespace arrowpane {

class CProjView;

// The labels of the colour (or font) properties a frame of the kind shows, as the JSON list
// [{"key": property, "alias": label}, ...]; empty when the kind labels none.
//   0 the critical activity line, 1 the calendar, 2 the item title, 3 an item row.
std::u16string FrameAliases(int kind, bool fonts);

// The window a command's frame or message belongs to: the view's own, else the container's
// frame window, else the active window.
HWND CommandOwner(CProjView& view);

// The layer's current node (0), activity (1) or comment (2); null without one.
platform::ComPtr<IUnknown> CurrentObjectOf(IProjLayer* layer, int kind);

}  // namespace arrowpane
