#pragma once
// The mouse capture against modal loops and child windows.
#include <platform/ui/types.h>

// Sent to the window that holds the capture when a modal loop starts: it ends a drag of its own.
inline constexpr UINT WM_CANCELMODE = 0x001F;

// The parent's child window that holds the point (client coordinates of the parent): a visible
// child such as a scroll bar, else the parent itself; none when the point lies outside.
HWND ChildWindowFromPoint(HWND parent, POINT pt);

namespace platform::ui {
// Every modal dialog, message box, chooser and popup menu calls this as it opens: the window
// holding the mouse capture is told (WM_CANCELMODE) and loses it. A capture kept into the modal
// loop sent every click meant for the dialog to that window, so its buttons took none.
void cancel_capture_for_modal();
// Whether a window runs a GetMessage loop of its own now (a drag, an in-place edit). Such a loop
// takes its keys untranslated: a frame's accelerators wait until it ends, so that Ctrl+Z during a
// drag reaches the drag rather than undoing under it.
bool in_window_message_loop();
}  // namespace platform::ui
