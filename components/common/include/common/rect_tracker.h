#pragma once
// CAtlRectTracker: a rectangle with eight resize handles and a move area that the user drags in
// a modal mouse loop, with XOR feedback drawn into the window while the drag runs. The view
// controls derive their own trackers from it and steer the drag through the virtual hooks
// (AdjustPoint, AdjustRect, OnChangedRect, HitTestHandles, GetHandleMask, GetHandleSize).
#include <platform/ui/types.h>

#include <functional>

namespace common {

class CAtlRectTracker {
public:
    // Style bits.
    enum : UINT {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };
    // Hit codes: the four corners, the four sides and the move area.
    enum : int {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8,
    };

    CAtlRectTracker();
    CAtlRectTracker(const RECT& rect, UINT style);
    virtual ~CAtlRectTracker() = default;
    CAtlRectTracker(const CAtlRectTracker&) = default;
    CAtlRectTracker& operator=(const CAtlRectTracker&) = default;

    // Draws the frame, hatching and handles the style asks for, in client pixels.
    void Draw(HDC hdc) const;
    // Hit-tests the point and drags what it hit; false when nothing was hit, the capture is held
    // by some window, the drag was cancelled or the rectangle ended where it started.
    BOOL Track(HWND hwnd, POINT point);
    // Drags the given handle (or the move area) from the point.
    BOOL TrackHandle(int hit, HWND hwnd, POINT point);

    // The normalised rectangle with everything the tracker draws around it.
    void GetTrueRect(RECT* rect) const;
    // The square of a handle.
    void GetHandleRect(int hit, RECT* rect) const;
    // The rectangle coordinates a handle moves (null for a coordinate a side handle keeps) and
    // their values now; a kept coordinate reports the centre of the rectangle.
    void GetModifyPointers(int hit, LONG** px, LONG** py, LONG* x, LONG* y);

    virtual UINT GetHandleMask() const;
    virtual int HitTestHandles(POINT point) const;
    // The handle size for the rectangle (the tracker's own when none is given).
    virtual int GetHandleSize(const RECT* rect = nullptr) const;

    UINT m_nStyle = 0;
    RECT m_rect{0, 0, 0, 0};
    SIZE m_sizeMin{0, 0};
    int m_nHandleSize = 4;
    BOOL m_bAllowInvert = FALSE;
    RECT m_rectLast{0, 0, 0, 0};
    SIZE m_sizeLast{0, 0};
    BOOL m_bErase = FALSE;
    BOOL m_bFinalErase = FALSE;

protected:
    // Called with the proposed new position of the moved coordinates before each adjustment.
    virtual void AdjustPoint(POINT& point);
    // Draws (or erases, by the erase flags) the drag feedback for the rectangle; `clip` is the
    // window the feedback is drawn in when it is not `hwnd` itself.
    virtual void DrawTrackerRect(const RECT& rect, HWND clip, HDC hdc, HWND hwnd);
    // Keeps the rectangle at least the minimum size (and uninverted unless allowed).
    virtual void AdjustRect(int hit, RECT& rect);
    // Called after the rectangle changed during a drag, with the rectangle before the change.
    virtual void OnChangedRect(const RECT& old);
    // Called for each mouse move of a drag, after the rectangle followed it; a tracker whose
    // window shows something of its own for the mouse (a position tip) passes it on there.
    virtual void OnTrackMouseMove(const MSG& msg);

    // XORs the half-tone frame of the given thickness at the rectangle, taking back the frame
    // drawn last; a thickness of 0 only takes back the last one.
    void DrawDragFrame(HDC hdc, const RECT& rect, SIZE thickness);

private:
    void construct();
    // Calls fn with each handle the style shows and the mask allows, and its square.
    void each_handle(const std::function<void(int, const RECT&)>& fn) const;
};

// The rectangle with left <= right and top <= bottom.
RECT NormalizedRect(const RECT& rect);
bool SameRect(const RECT& a, const RECT& b);

}  // namespace common
