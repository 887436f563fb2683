#pragma once
// The view's modal mouse loops, the trackers. A caller builds a tracker on its stack, releases
// the mouse capture and runs the tracker's track operation, which takes the capture, runs its
// own message loop until the button is released or the user cancels (Escape or the right
// button), shows feedback or writes the document live, and answers whether the tracked point or
// rectangle ended somewhere else than where it started. Every track operation answers false at
// once, changing nothing, while some window holds the capture.
//
// The loops read the pointer where the desktop puts it (GetCursorPos), not from the messages.
#include <common/rect_tracker.h>
#include <platform/com/com_ptr.h>
#include <platform/ui/types.h>

#include <functional>

struct IQSheetDC;

namespace arrowpane {

class CProjView;

// ---- the loop every drag tracker shares ----

struct DragLoopSettings {
    HWND capture = nullptr;        // the window that takes the capture; the pointer is read in it
    HWND clip = nullptr;           // the window drawn into, when not the capture window
    bool input_method_off = true;  // no input-method window while the loop runs
    bool drop_left_press = false;  // a second left press is dropped instead of dispatched
    UINT end_message = WM_LBUTTONUP;
    bool can_cancel = true;        // Escape and the right button cancel
    POINT pointer_offset{0, 0};    // added to every pointer reading
};

struct DragStep {
    enum Kind { Move, End, Cancel } kind = Move;
    POINT pt{0, 0};  // the pointer in client pixels of the capture window (Move and End)
    MSG msg{};
    // The context to draw feedback in (of the clip window when one is given, else of the
    // capture window). It is taken on first use and given back after the step, so that the
    // window paints between steps: scroll before asking for it.
    HDC dc() const;

    HWND drawn = nullptr;
    mutable HDC dc_ = nullptr;
};

// Runs the loop while the capture window holds the capture, handing each pointer move, the end
// message and a cancel to `step`; the loop ends after End and Cancel, or when `step` answers
// false. Other keys are dropped; everything else is dispatched. Answers false, without calling
// `step`, when some window already holds the capture.
bool RunDragLoop(const DragLoopSettings& settings, const std::function<bool(const DragStep&)>& step);

// The part of the network pane in which a drag does not scroll: the client area right of the
// item area and below the header, less half a column at the right and half a row at the bottom.
RECT AutoScrollZone(const CProjView& view);

enum ScrollAxes : unsigned { kScrollSideways = 1, kScrollUpDown = 2, kScrollBothWays = 3 };

struct AutoScrollResult {
    bool outside = false;  // the point lies outside the zone: the tracked point stays as it was
    LONG columns = 0;      // how far the view scrolled (left column and top row changes)
    LONG rows = 0;
    bool scrolled() const { return columns != 0 || rows != 0; }
};

// When the point lies outside the zone, scrolls the view one line step toward it on the allowed
// axes (not past the first or last scroll position), writes the new position to the sheet,
// repaints at once and posts the move message again, so that scrolling goes on while the
// pointer stays outside. At the limits nothing is posted.
AutoScrollResult AutoScrollToward(CProjView& view, POINT pt, const RECT& zone, unsigned axes, const MSG& move);

// ---- the rubber band of the selection ----

class CSelectTracker : public common::CAtlRectTracker {
public:
    explicit CSelectTracker(CProjView* view = nullptr, IQSheetDC* sheet = nullptr) : m_pView(view), m_pSheet(sheet) {}

    // Drags a band from the start point (the anchor) and auto-scrolls beyond the network pane's
    // edges, keeping the anchor on its sheet spot. Afterwards m_rect is the normalised band
    // (or, when the pointer never moved or the drag was cancelled, what it was before) and the
    // view's cancelled-drag flag tells a cancel. Answers whether the pointer ended elsewhere.
    BOOL TrackSelection(HWND hwnd, POINT start);
    // Draws the band from the anchor to the point (an XOR focus frame; the same call takes it
    // back); nothing without a sheet geometry.
    void DrawBand(POINT point, HDC hdc);

    IQSheetDC* m_pSheet = nullptr;
    CProjView* m_pView = nullptr;
    POINT m_ptCurrent{0, 0};
    POINT m_ptAnchor{0, 0};

private:
    bool shown_ = false;
    RECT shown_rect_{0, 0, 0, 0};
};

}  // namespace arrowpane
