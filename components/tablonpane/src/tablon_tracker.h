#pragma once
// The form view's trackers. CFormTracker is the shared rectangle tracker with the form's cursors
// and the Shift rule that keeps a corner drag in the rectangle's proportions. CDrawTracker binds
// one to a view: it converts between window pixels and paper units through the view's paper
// mapping, snaps tracked points to the form grid, keeps a moved rectangle on the paper, and
// tracks the three line kinds as two end points instead of a rectangle.
//
// A tracker lives for one mouse message: built on the stack, bound, tracked, read, destroyed.
#include <common/rect_tracker.h>
#include <platform/com/com_ptr.h>
#include <platform/gdi/owner.h>
#include <platform/ui/types.h>

#include <tablonstore/itablondocument.h>

namespace tablonpane {

class CTablonView;

class CFormTracker : public common::CAtlRectTracker {
public:
    CFormTracker() = default;
    CFormTracker(const RECT& rect, UINT style) : CAtlRectTracker(rect, style) {}

    // Sets the cursor for the point under the mouse when `hit_test` is the client-area code (1);
    // false when the point hits nothing (no cursor set).
    virtual BOOL SetCursor(HWND hwnd, UINT hit_test);
    // The handle a hit code stands for once the rectangle's inversion is taken into account.
    int NormalizeHit(int hit) const;
    // Drags the handle from the point; remembers the rectangle the drag started from, which the
    // Shift rule measures against.
    BOOL TrackHandle(int hit, HWND hwnd, POINT point);

    // The square of a handle: outside the rectangle with resize outside, else straddling its
    // border.
    void GetHandleRect(int hit, RECT* rect) const;
    int HitTestHandles(POINT point) const override;
    // The frame, hatching and handles the style asks for, in client pixels.
    void Draw(HDC hdc) const;

    // The cursor shape shown for a hit code (8 and 9 the four-way shapes), for tests and hosts.
    static WORD CursorFor(int hit);

protected:
    // The minimum size, then (with Shift held on a corner handle) the proportions of the
    // rectangle the drag started from.
    void AdjustRect(int hit, RECT& rect) final;
    // The adjustment before the proportions: the minimum size here.
    virtual void AdjustTracked(int hit, RECT& rect);
    void KeepAspect(int hit, RECT& rect) const;
    // Mouse moves of a drag also reach the window, so that what the view shows for the mouse
    // (its cursor-position tip) keeps following it during the drag.
    void OnTrackMouseMove(const MSG& msg) override;

    RECT start_{0, 0, 0, 0};
};

class CDrawTracker : public CFormTracker {
public:
    // Draw-object kinds tracked as lines.
    static bool IsLineKind(long kind) { return kind >= 1 && kind <= 3; }

    CDrawTracker() = default;
    ~CDrawTracker() override;
    CDrawTracker(const CDrawTracker&) = delete;
    CDrawTracker& operator=(const CDrawTracker&) = delete;

    // Binds the tracker to the view and its form; unbinds when either is missing.
    void Bind(CTablonView* view);
    void Unbind();
    bool bound() const { return view_ != nullptr; }
    // The memory context mapped as the view's paper, for hit tests of the form's objects.
    HDC conversion_dc() const { return dc_.get(); }

    // m_rect from paper units to window pixels and back (nothing while unbound).
    void ToDevice();
    void ToPaper();
    // Points from paper units to window pixels and back.
    void ToDevice(POINT* points, int count) const;
    void ToPaper(POINT* points, int count) const;
    // Orders m_rect's sides unless a line is tracked.
    void Normalize();

    // Hit-tests the point on the rectangle (or the line) and drags what it hit.
    BOOL Track(HWND hwnd, POINT point);
    // Starts a new shape of the view's current tool at the point and drags its far corner.
    BOOL TrackRubberBand(HWND hwnd, POINT point);
    void Draw(HDC hdc) const;
    BOOL SetCursor(HWND hwnd, UINT hit_test) override;
    // The line's hit code for the point: 7/4/0 at the start, 5/6/2 at the end (horizontal,
    // vertical, free line), 8 on the rest of the line, -1 off it.
    int HitTestLine(POINT point) const;

    // Rounds every coordinate (0.1 mm) to the nearest whole millimetre.
    static void RoundToMillimetre(RECT& rect);
    // Clamps a paper point to the paper and snaps it to the grid when snapping is on.
    void SnapOnPaper(POINT& point) const;

    LONG kind = 0;
    BOOL snap = FALSE;
    BOOL clear_view_first = FALSE;
    POINT start_point{0, 0};
    POINT end_point{0, 0};

protected:
    void AdjustPoint(POINT& point) override;
    void AdjustTracked(int hit, RECT& rect) override;

private:
    BOOL TrackLine(int hit, HWND hwnd, POINT point);
    void DrawLine(HDC hdc, POINT a, POINT b) const;

    CTablonView* view_ = nullptr;
    platform::ComPtr<ITablonDocument> document_;
    platform::GdiOwner<HDC> dc_;
    LONG paper_width_ = 0, paper_height_ = 0, grid_width_ = 0, grid_height_ = 0;
    bool grid_ = false;
    platform::GdiOwner<HPEN> pen_;
};

}  // namespace tablonpane
