#pragma once
// Two faces of the form view's window that stand on their own: the tracking tip that shows the
// cursor position on the paper in 0.1 mm, and the keyboard accelerators the control hands its
// container.
#include <platform/ui/types.h>

#include <span>
#include <string_view>

namespace tablonpane {

// The control's accelerators: copy, cut, delete, fit, paste, paste special, properties, redo,
// undo, navigate and the pane keys (16 entries, virtual keys, no menu highlighting).
std::span<const ACCEL> view_accelerator_entries();
HACCEL CreateViewAccelerators();

// The tip that follows the cursor over the paper. Its text is asked for on every show
// (TTN_GETDISPINFOW to the owner), which answers it with text_for().
class CursorTip {
public:
    CursorTip() = default;
    ~CursorTip() { destroy(); }
    CursorTip(const CursorTip&) = delete;
    CursorTip& operator=(const CursorTip&) = delete;

    // Makes the tip window and registers its one tool on `owner`, deactivated; false when the
    // tool cannot be registered.
    bool create(HWND owner);
    void destroy();

    // Shows the tip while the cursor is over the paper and the position display is on, hides it
    // otherwise; while shown it sits 15 pixels right of and below the screen cursor.
    void follow(bool over_paper, bool enabled, POINT screen);
    bool shown() const { return shown_; }
    HWND window() const { return tip_; }

    // "[0.1mm単位]=(x,y)" for a paper point, in the module-wide buffer the tip reads.
    static LPWSTR text_for(POINT paper);

private:
    void activate(bool on);

    HWND tip_ = nullptr;
    HWND owner_ = nullptr;
    bool shown_ = false;
};

}  // namespace tablonpane
