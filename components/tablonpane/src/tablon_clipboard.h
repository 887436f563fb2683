#pragma once
// The form view's clipboard format and where a pasted picture goes.
#include <platform/ui/clipboard.h>
#include <platform/ui/types.h>

namespace tablonpane {

// "Tablon.Document.1": a compound file holding one group whose members are the copied objects.
CLIPFORMAT form_clipboard_format();

// The rectangle of a pasted picture of the given size (taken as form units) on the paper: at
// (100, 100), at most a third of the paper each way with the aspect kept; 500 x 500 without a
// size.
RECT picture_position(LONG himetric_width, LONG himetric_height, LONG paper_width, LONG paper_height);

}  // namespace tablonpane
