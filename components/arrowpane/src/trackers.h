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
#include <schedra/iprojact.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnode.h>
#include <string>
#include <string_view>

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

// Whether the point (view client coordinates) lies inside the zone.
bool InsideZone(POINT pt, const RECT& zone);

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

// The loop of the trackers that move one point and write the document as they go (nodes,
// heading rows, the progress line): auto-scroll on the given axes; a pointer message inside the
// zone that changes the point goes to `move` (which may put the previous point back), and
// `each` runs after every pointer message. `point` is the tracked point throughout.
struct PointDragResult {
    bool ran = false;        // false: the capture was held elsewhere
    bool cancelled = false;
    bool moved = false;      // the pointer moved at all
    bool ended = false;      // the button was released
};
PointDragResult RunPointDrag(CProjView& view, const DragLoopSettings& settings, unsigned axes, POINT& point,
                             const std::function<void(POINT&, POINT)>& move, const std::function<void()>& each);

// ---- the date tooltip of the drags ----

// A tracking tooltip owned by the capture window, shown from construction to destruction.
class DragTip {
public:
    DragTip(HWND owner, std::u16string_view text);
    ~DragTip();
    DragTip(const DragTip&) = delete;
    DragTip& operator=(const DragTip&) = delete;
    void set_text(std::u16string_view text);
    // Moves the tip's top-left corner to the screen point.
    void move_to(POINT screen);
    SIZE size() const;
    const std::u16string& text() const { return text_; }

private:
    HWND owner_;
    HWND tip_ = nullptr;
    std::u16string text_;
};

// ---- the trackers of network objects ----

// Drags a new activity out of a node: a rubber-band arrow from the node and a tooltip with the
// working time up to the pointer's column. The document is not written.
class CActTracker {
public:
    virtual ~CActTracker() = default;
    // The start point is the node's display point; afterwards m_ptCurrent is where the button
    // was released (not snapped).
    BOOL Track(LONG ignored, HWND capture, POINT start, HWND clip);
    // Draws the arrow from the anchor to the point in XOR, so that drawing it twice takes it
    // back; nothing (and false) within two node radii and two pixels of the anchor.
    virtual bool DrawFeedback(POINT point, HWND other, HDC hdc);

    POINT m_ptCurrent{0, 0};
    POINT m_ptAnchor{0, 0};
    DATE m_dtStart = 0;
    LONG m_bEnded = 0;
    IQSheetDC* m_pSheet = nullptr;
    CProjView* m_pView = nullptr;
    SHORT m_nActStyle = 0;
    LONG m_nAnchorColumn = 0, m_nAnchorRow = 0, m_nAnchorSlot = 0;
    // The tooltip as it last showed: its text and its screen position.
    std::u16string m_tip;
    POINT m_ptTip{0, 0};
};

// Moves a node with the pointer, writing the document live (every view repaints it); a cancel
// puts the node back where it started.
class CNodeTracker {
public:
    virtual ~CNodeTracker() = default;
    // Moves the node to the pointer's column, heading row and vertical slot.
    BOOL Track(HWND capture, POINT start);
    // Moves the node in time only: its column follows the pointer, sideways.
    BOOL TrackTime(HWND capture, POINT start);
    // A focus frame around the point (the loops do not draw one: the node repaints itself).
    virtual void DrawFeedback(POINT point, HWND other, HDC hdc, HWND hwnd);
    // Write the node for the point, snapping it to the sheet, or put the previous point back
    // when there is nothing to write.
    virtual void MoveTo(POINT& point, POINT previous);
    virtual void MoveTimeTo(POINT& point, POINT previous);

    POINT m_ptCurrent{0, 0};
    LONG m_bEnded = 0;
    IQSheetDC* m_pSheet = nullptr;
    CProjView* m_pView = nullptr;
    platform::ComPtr<IProjNode> m_pNode;
    std::u16string m_tip;

protected:
    // Runs the node loop with `move` for each change; four-way or sideways auto-scroll.
    BOOL track_node(HWND capture, POINT start, unsigned axes, bool tip, const std::function<void(POINT&, POINT)>& move);
    // What the drag wrote is taken back on a cancel.
    virtual void restore();
    void remember();
    LONG start_column_ = 0, start_slot_ = 0;
    SHORT start_row_ = 0;
    DATE start_date_ = 0;
    bool written_ = false;
    bool time_only_ = false;
};

// Moves an activity, or its movable node, to another heading row (up and down only).
class CSTDTracker : public CNodeTracker {
public:
    BOOL Track(HWND capture, POINT start);
    void MoveTo(POINT& point, POINT previous) override;

    platform::ComPtr<IProjAct> m_pAct;
    // The node that moves (empty when the activity itself moves).
    platform::ComPtr<IProjNode> m_pMovable;

protected:
    void restore() override;
    SHORT start_act_row_ = 0;
    LONG start_act_y_ = 0;
};

// Spans a new comment along a row, moves a comment box, or drags one of its edges; the
// rectangle feedback is an XOR focus frame. Afterwards m_rect is the new box, normalised.
class CCommentTracker {
public:
    virtual ~CCommentTracker() = default;
    BOOL TrackSpan(LONG ignored, HWND capture, POINT start);
    BOOL TrackMove(HWND capture, POINT start, IUnknown* comment);
    // Edge 0 drags the left edge, 1 the right edge; any other edge answers false at once.
    BOOL TrackEdge(LONG ignored, HWND capture, POINT start, LONG ignored2, IUnknown* comment, LONG edge);
    virtual void DrawMoved(POINT point, HDC hdc);
    virtual void DrawEdge(POINT point, HDC hdc);
    virtual void DrawSpan(POINT point, HDC hdc);

    RECT m_rect{0, 0, 0, 0};
    POINT m_ptStart{0, 0};
    LONG m_bEnded = 0;
    IQSheetDC* m_pSheet = nullptr;
    CProjView* m_pView = nullptr;
    SHORT m_nRow = 0;
    LONG m_nFixedColumn = 0;
    SIZE m_sizeGrab{0, 0};
    LONG m_nEdge = 0;  // the edge that follows the pointer: 0 left, 1 right

private:
    struct RunResult {
        bool ran = false;        // false: the capture was held elsewhere
        bool cancelled = false;
        bool scrolled = false;   // the view scrolled during the drag
        POINT end{0, 0};
    };
    // Runs the loop, drawing with `draw` (an XOR frame: the same call takes it back).
    RunResult run(HWND capture, POINT start, unsigned axes, void (CCommentTracker::*draw)(POINT, HDC));
    void frame(const RECT& rect, HDC hdc);
    LONG fixed_column_edge() const;
};

// ---- the rubber band of the selection ----

class CSelectTracker : public common::CAtlRectTracker {
public:
    explicit CSelectTracker(CProjView* view = nullptr, IQSheetDC* sheet = nullptr) : m_pSheet(sheet), m_pView(view) {}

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

// ---- rows and columns of the item area and the calendar header ----

// Moves or resizes item rows (and header lines) of the item area in whole rows: a moved band
// snaps onto an item row's top (which becomes the drop item) and a resized one onto a row line.
// Columns are not resized through it: a column band keeps its rectangle.
class CMatTracker : public common::CAtlRectTracker {
public:
    CMatTracker(const RECT& rect, UINT style);
    int HitTestHandles(POINT point) const override;

    LONG m_bResize = 1;  // 1 resize, 0 move
    CProjView* m_pView = nullptr;
    LONG m_bHorz = 1;  // 1 columns, 0 rows
    RECT m_rectAccepted{0, 0, 0, 0};
    platform::ComPtr<IUnknown> m_pDropItem;  // the item row at the drop position
    LONG m_bCalRow = 0;                      // moving a line of the calendar header
    SHORT m_nCalTarget = -1;                 // the header line it goes to, -1 for none

protected:
    void AdjustRect(int hit, RECT& rect) override;
};

// The width of the item area (or of one item column): whatever part is pressed, the right edge
// follows the pointer in whole character units of the item columns.
class CMatTrackerEx : public CMatTracker {
public:
    using CMatTracker::CMatTracker;
    int HitTestHandles(POINT point) const override;

protected:
    void AdjustRect(int hit, RECT& rect) override;
};

// ---- the middle-button pan ----

// Scrolls the view so that the sheet spot under the press stays under the pointer, until the
// middle button is released; there is no cancel. After a horizontal change the other views of
// the document follow the time axis.
class CScrollTracker {
public:
    virtual ~CScrollTracker() = default;
    BOOL Track(HWND hwnd, POINT start, LONG horizontal, LONG vertical);

    POINT m_ptCurrent{0, 0};
    POINT m_ptAnchor{0, 0};
    LONG m_bEnded = 0;
    UINT m_nEndMessage = WM_MBUTTONUP;
    LONG m_bHorz = 1, m_bVert = 1;
    IQSheetDC* m_pSheet = nullptr;
    CProjView* m_pView = nullptr;
    LONG m_nAnchorColumn = 0;
    SHORT m_nAnchorRow = 0;
    LONG m_nAnchorSlot = 0;
};

// ---- the progress line ----

// Drags the progress line's column, or an activity's progress ratio, writing the document live;
// a cancel puts the old value back.
class CThunderTracker {
public:
    virtual ~CThunderTracker() = default;
    BOOL Track(HWND hwnd, POINT start);
    virtual void MoveTo(POINT& point, POINT previous);

    POINT m_ptCurrent{0, 0};
    LONG m_bEnded = 0;
    CProjView* m_pView = nullptr;
    IQSheetDC* m_pSheet = nullptr;
    platform::ComPtr<IProjAct> m_pAct;  // empty when the line itself is dragged
    platform::ComPtr<IProjLayer> m_pLayer;
    LONG m_nLow = 0, m_nHigh = 0;  // the columns the drag may reach
    std::u16string m_tip;
};

}  // namespace arrowpane
