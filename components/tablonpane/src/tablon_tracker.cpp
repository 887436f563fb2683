/*
 * Mouse tracking for objects on a form: hit-testing handles, dragging a rectangle or a line, and
 * drawing the handles. A CDrawTracker must be bound before it tracks; Bind gives a memory context
 * the view's paper mapping and copies the paper and grid sizes. Track expects m_rect in window
 * pixels, while TrackRubberBand builds it from the mouse point. A dragged rectangle is corrected
 * in AdjustRect, which snaps it through AdjustTracked and then applies the Shift proportions.
 * Lines bypass that path: TrackLine runs its own message loop on start_point and end_point and
 * copies them into m_rect at the end.
 */
#include "tablon_tracker.h"

#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/text/number.h>
#include <platform/ui/menu.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tablon_view.h"

namespace tablonpane {

namespace {

// The client-area code of the cursor message.
constexpr UINT kHitClient = 1;

// Which handle a handle becomes when the rectangle is inverted horizontally or vertically.
constexpr int kInvertX[8] = {1, 0, 3, 2, 4, 7, 6, 5};
// Codes 0 to 3 are the corners clockwise from top left, 4 to 7 the top, right, bottom and left
// sides. Vertically, 0 swaps with 3 and 4 with 6, while 5 and 7 stay.
constexpr int kInvertY[8] = {3, 2, 1, 0, 6, 5, 4, 7};

bool same_point(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}

// Right and bottom are exclusive, and an inverted rectangle contains no point, so callers
// normalise first.
bool point_in(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A square of side 2h centred on the point.
RECT square_at(POINT p, int h)
{
    return RECT{p.x - h, p.y - h, p.x + h, p.y + h};
}

// Whether the point lies in the polygon, by its winding number.
bool in_polygon(const POINT (&poly)[4], POINT p)
{
    int winding = 0;
    for (int i = 0; i < 4; ++i) {
        const POINT a = poly[i], b = poly[(i + 1) % 4];
        // Widened before multiplying, so that the products of two coordinate differences cannot
        // overflow a LONG.
        const long long cross = static_cast<long long>(b.x - a.x) * (p.y - a.y) -
                                static_cast<long long>(p.x - a.x) * (b.y - a.y);
        // Each edge counts its lower y but not its upper one, so a corner shared by two edges is
        // not counted twice.
        if (a.y <= p.y) {
            if (b.y > p.y && cross > 0) ++winding;
        } else if (b.y <= p.y && cross < 0) {
            --winding;
        }
    }
    return winding != 0;
}

}  // namespace

// ---- CFormTracker -------------------------------------------------------------------------------

WORD CFormTracker::CursorFor(int hit)
{
    switch (hit) {
    case 0:
    case 2:
        return IDC_SIZENWSE;
    case 1:
    case 3:
        return IDC_SIZENESW;
    case 4:
    case 6:
        return IDC_SIZENS;
    case 5:
    case 7:
        return IDC_SIZEWE;
    default:
        return IDC_SIZEALL;
    }
}

// Codes outside 0 to 7, such as hitMiddle and hitNothing, pass through unchanged. With both axes
// inverted the two tables apply in turn: 0 becomes 1, then 2.
int CFormTracker::NormalizeHit(int hit) const
{
    if (hit < 0 || hit > 7) return hit;
    if (m_rect.left > m_rect.right) hit = kInvertX[hit];
    if (m_rect.top > m_rect.bottom) hit = kInvertY[hit];
    return hit;
}

void CFormTracker::GetHandleRect(int hit, RECT* rect) const
{
    *rect = RECT{0, 0, 0, 0};
    if (hit < 0 || hit > 7) return;
    RECT r = common::NormalizedRect(m_rect);
    if (m_nStyle & (solidLine | dottedLine)) r = RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    // r is already in order, so the code must be turned into the handle's visible position; handle
    // 0 of a horizontally inverted rectangle sits at the top right.
    hit = NormalizeHit(hit);
    const int size = GetHandleSize(&r);
    // Outside handles overlap the rectangle by one pixel. With size 5 and a left side at 100, grow
    // is 4 and the handle covers 96 to 100; otherwise grow is 2 and it covers 98 to 102.
    const int grow = (m_nStyle & resizeOutside) ? size - 1 : size / 2;
    r = RECT{r.left - grow, r.top - grow, r.right + grow, r.bottom + grow};
    // Per handle: on the right (x) or bottom (y) side, centred along that axis.
    static constexpr bool kRight[8] = {false, true, true, false, false, true, false, false};
    static constexpr bool kBottom[8] = {false, false, true, true, false, false, true, false};
    static constexpr bool kCentreX[8] = {false, false, false, false, true, false, true, false};
    static constexpr bool kCentreY[8] = {false, false, false, false, false, true, false, true};
    LONG x = kRight[hit] ? r.right - size : r.left;
    LONG y = kBottom[hit] ? r.bottom - size : r.top;
    if (kCentreX[hit]) x += (r.right - r.left - size) / 2;
    if (kCentreY[hit]) y += (r.bottom - r.top - size) / 2;
    *rect = RECT{x, y, x + size, y + size};
}

int CFormTracker::HitTestHandles(POINT point) const
{
    RECT truth{};
    GetTrueRect(&truth);
    if (!point_in(truth, point)) return hitNothing;
    if (m_nStyle & (resizeInside | resizeOutside)) {
        const UINT mask = GetHandleMask();
        // Handles are tested before the body, so a handle wins where they overlap. The code
        // returned names a side of m_rect as stored, even when inverted; SetCursor converts it to
        // the visible position.
        for (int i = 0; i < 8; ++i) {
            if (!(mask & (1u << i))) continue;
            RECT h{};
            GetHandleRect(i, &h);
            if (point_in(h, point)) return i;
        }
    }
    // The point is already known to lie in the true rectangle, so with a hatched border everything
    // there that is not a handle counts as the middle.
    if (m_nStyle & hatchedBorder) return hitMiddle;
    RECT r = common::NormalizedRect(m_rect);
    if (m_nStyle & (solidLine | dottedLine)) r = RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    return point_in(r, point) ? hitMiddle : hitNothing;
}

void CFormTracker::Draw(HDC hdc) const
{
    // The frame and hatching as the shared tracker draws them; the handles where this one puts them.
    CAtlRectTracker frame(*this);
    frame.m_nStyle &= ~(resizeInside | resizeOutside);
    frame.Draw(hdc);
    if (!(m_nStyle & (resizeInside | resizeOutside))) return;
    const int saved = SaveDC(hdc);
    // m_rect is in client pixels, so the handles need an identity mapping; SaveDC and RestoreDC
    // give the caller its own mapping back.
    SetMapMode(hdc, MM_TEXT);
    SetViewportOrgEx(hdc, 0, 0, nullptr);
    SetWindowOrgEx(hdc, 0, 0, nullptr);
    const UINT mask = GetHandleMask();
    for (int i = 0; i < 8; ++i) {
        if (!(mask & (1u << i))) continue;
        RECT h{};
        GetHandleRect(i, &h);
        FillRect(hdc, &h, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    RestoreDC(hdc, saved);
}

BOOL CFormTracker::SetCursor(HWND hwnd, UINT hit_test)
{
    if (hit_test != kHitClient) return FALSE;
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(hwnd, &p);
    int hit = HitTestHandles(p);
    if (hit < 0) return FALSE;
    hit = NormalizeHit(hit);
    // The middle hit on the hatching, outside the rectangle proper, gets its own code 9; CursorFor
    // answers it with the same shape as 8.
    if (hit == hitMiddle && !point_in(common::NormalizedRect(m_rect), p) && (m_nStyle & hatchedBorder)) hit = 9;
    ::SetCursor(LoadCursor(nullptr, MAKEINTRESOURCEW(CursorFor(hit))));
    return TRUE;
}

void CFormTracker::OnTrackMouseMove(const MSG& msg)
{
    DispatchMessage(&msg);
}

BOOL CFormTracker::TrackHandle(int hit, HWND hwnd, POINT point)
{
    // Must be stored before the drag starts, because KeepAspect reads it during the drag.
    start_ = m_rect;
    return CAtlRectTracker::TrackHandle(hit, hwnd, point);
}

void CFormTracker::AdjustRect(int hit, RECT& rect)
{
    AdjustTracked(hit, rect);
    // Runs after the minimum size and any snapping, so the proportions have the last word and the
    // side they recompute may lie off the grid.
    if (GetKeyState(VK_SHIFT) < 0) KeepAspect(hit, rect);
}

void CFormTracker::AdjustTracked(int hit, RECT& rect)
{
    CAtlRectTracker::AdjustRect(hit, rect);
}

void CFormTracker::KeepAspect(int hit, RECT& rect) const
{
    // Only the corners keep proportions; a side handle drags as it does without Shift.
    if (hit < 0 || hit > 3) return;
    const LONG w = start_.right - start_.left, h = start_.bottom - start_.top;
    // An empty start has no proportions to keep. A rubber band starts from a single point, so
    // Shift does not constrain it.
    if (w == 0 || h == 0) return;
    const LONG dx = std::labs(start_.left - rect.left), dy = std::labs(start_.top - rect.top);
    const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Picks which dimension drives the other. On corner 0 the smaller movement decides: from
    // 0,0,200,100 with left at 40 and top at 60, dx is 40 and dy 60, so the width of 160 sets a
    // height of 80 and top becomes 20. On corner 2, when left and top have stayed put, both
    // distances are 0 and the height decides.
    const bool by_width = hit == 0 || hit == 2 ? dx < dy : dy < dx;
    if (hit == 0) {
        if (by_width) {
            rect.bottom = start_.bottom;
            rect.top = rect.bottom - MulDiv(width, h, w);
        } else {
            rect.right = start_.right;
            rect.left = rect.right - MulDiv(height, w, h);
        }
        return;
    }
    if (by_width) {
        rect.top = start_.top;
        rect.bottom = rect.top + MulDiv(width, h, w);
    } else {
        rect.left = start_.left;
        rect.right = rect.left + MulDiv(height, w, h);
    }
}

// ---- CDrawTracker -------------------------------------------------------------------------------

CDrawTracker::~CDrawTracker()
{
    Unbind();
}

void CDrawTracker::Bind(CTablonView* view)
{
    platform::ComPtr<IUnknown> form;
    platform::ComPtr<ITablonDocument> document;
    if (view) view->get_TablonDocument(form.put());
    if (!form || FAILED(form->QueryInterface(IID_ITablonDocument, document.put_void())) || !document) {
        Unbind();
        return;
    }
    // A plain pointer that also serves as the bound flag, so the view must outlive the binding.
    view_ = view;
    document_ = document;
    HWND w = view->control_window();
    HDC window_dc = w ? GetDC(w) : nullptr;
    dc_.reset(CreateCompatibleDC(window_dc));
    if (window_dc) ReleaseDC(w, window_dc);
    RECT client{};
    if (w) GetClientRect(w, &client);
    // The mapping is captured here once; after a scroll, zoom or resize the tracker must be bound
    // again to convert correctly.
    view->map_paper(dc_.get(), client);
    LONG grid = 0;
    view->get_Grid(&grid);
    grid_ = grid != 0;
    // Callers may clear snap afterwards; SnapOnPaper requires both the view's grid and this flag.
    snap = grid_ ? TRUE : FALSE;
    view->get_PaperWidth(&paper_width_);
    view->get_PaperHeight(&paper_height_);
    view->get_GridWidth(&grid_width_);
    view->get_GridHeight(&grid_height_);
    m_nStyle = resizeOutside;
}

void CDrawTracker::Unbind()
{
    dc_.reset();
    document_.reset();
    view_ = nullptr;
}

void CDrawTracker::ToDevice(POINT* points, int count) const
{
    if (dc_) LPtoDP(dc_.get(), points, count);
}

void CDrawTracker::ToPaper(POINT* points, int count) const
{
    if (dc_) DPtoLP(dc_.get(), points, count);
}

void CDrawTracker::ToDevice()
{
    // The corners convert as two points without being reordered, so a line keeps its direction.
    POINT p[2] = {{m_rect.left, m_rect.top}, {m_rect.right, m_rect.bottom}};
    ToDevice(p, 2);
    m_rect = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

void CDrawTracker::ToPaper()
{
    POINT p[2] = {{m_rect.left, m_rect.top}, {m_rect.right, m_rect.bottom}};
    ToPaper(p, 2);
    m_rect = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

void CDrawTracker::Normalize()
{
    // For a line, left/top is the start and right/bottom the end. Ordering 10,50 to 60,20 would
    // give 10,20 to 60,50, the other diagonal.
    if (!bound() || IsLineKind(kind)) return;
    m_rect = common::NormalizedRect(m_rect);
}

void CDrawTracker::RoundToMillimetre(RECT& r)
{
    // Adding half a millimetre before the integer division rounds 124 to 120 and 125 to 130.
    for (LONG* v : {&r.left, &r.top, &r.right, &r.bottom})
        *v = (*v + 5) / 10 * 10;
}

void CDrawTracker::SnapOnPaper(POINT& p) const
{
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    p.x = std::clamp<LONG>(p.x, 0, std::max<LONG>(paper_width_, 0));
    p.y = std::clamp<LONG>(p.y, 0, std::max<LONG>(paper_height_, 0));
    // A zero grid step would divide by zero below.
    if (!grid_ || !snap || grid_width_ <= 0 || grid_height_ <= 0) return;
    const auto round = [](LONG v, LONG step, LONG limit) {
        // Nearest multiple, halves going up: with step 50, 74 gives 50 and 75 gives 100. If that
        // passes the paper edge it steps back one line: at limit 2990, 2990 rounds to 3000 and
        // ends at 2950.
        LONG r = v + step / 2 - ((v + step / 2) % step);
        if (r < 0) r = 0;
        if (r > limit) r -= step;
        return r;
    };
    p.x = round(p.x, grid_width_, paper_width_);
    p.y = round(p.y, grid_height_, paper_height_);
}

void CDrawTracker::AdjustPoint(POINT& point)
{
    if (!bound()) return;
    // Points arrive and leave in window pixels; only the clamping and snapping happen in paper
    // units.
    ToPaper(&point, 1);
    SnapOnPaper(point);
    ToDevice(&point, 1);
}

void CDrawTracker::AdjustTracked(int hit, RECT& rect)
{
    // TrackLine adjusts the two end points itself.
    if (IsLineKind(kind)) return;
    CFormTracker::AdjustTracked(hit, rect);
    if (!bound()) return;
    POINT p[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    if (hit == hitMiddle) {
        // A moved rectangle stops at the paper's right and bottom edges with its size kept.
        ToPaper(p, 2);
        const LONG right = std::max(p[0].x, p[1].x), bottom = std::max(p[0].y, p[1].y);
        // Both corners shift by the overhang: on paper 2970 wide, 2800 to 3000 becomes 2770 to
        // 2970. This has to precede AdjustPoint, which clamps each corner separately and would
        // shorten the rectangle instead.
        if (right > paper_width_) {
            p[0].x -= right - paper_width_;
            p[1].x -= right - paper_width_;
        }
        if (bottom > paper_height_) {
            p[0].y -= bottom - paper_height_;
            p[1].y -= bottom - paper_height_;
        }
        ToDevice(p, 2);
    }
    // Both corners snap even in a resize, so an undragged side that was off the grid moves onto
    // it.
    AdjustPoint(p[0]);
    AdjustPoint(p[1]);
    rect = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

int CDrawTracker::HitTestLine(POINT point) const
{
    const POINT s{m_rect.left, m_rect.top}, e{m_rect.right, m_rect.bottom};
    const int h = GetHandleSize();
    enum { Horizontal, Vertical, Free } shape = Free;
    // Also takes a line of zero length, as horizontal, so the division by the length below never
    // sees zero.
    if (s.y == e.y || s.x == e.x) {
        shape = s.y == e.y ? Horizontal : Vertical;
        RECT box = common::NormalizedRect(RECT{s.x, s.y, e.x, e.y});
        box = RECT{box.left - h, box.top - h, box.right + h, box.bottom + h};
        if (!point_in(box, point)) return hitNothing;
    } else {
        // The unit vector u points from the end to the start and n is perpendicular to it. The
        // polygon is the line widened by h to both sides and lengthened by h at both ends.
        const double ux0 = s.x - e.x, uy0 = s.y - e.y;
        const double len = std::sqrt(ux0 * ux0 + uy0 * uy0);
        const double ux = ux0 / len, uy = uy0 / len, nx = -uy, ny = ux;
        const auto at = [](POINT base, double dx, double dy) {
            return POINT{base.x + static_cast<LONG>(dx), base.y + static_cast<LONG>(dy)};
        };
        const POINT poly[4] = {
            at(s, h * nx + h * ux, h * ny + h * uy),
            at(s, -h * nx + h * ux, -h * ny + h * uy),
            at(e, -h * nx - h * ux, -h * ny - h * uy),
            at(e, h * nx - h * ux, h * ny - h * uy),
        };
        if (!in_polygon(poly, point)) return hitNothing;
    }
    // The start is tested before the end, so it wins on a line so short that the squares overlap.
    // The codes suit CursorFor, and TrackLine reads 0, 4 and 7 as the start, 2, 5 and 6 as the
    // end.
    if (point_in(square_at(s, h), point)) return shape == Horizontal ? 7 : shape == Vertical ? 4 : 0;
    if (!point_in(square_at(e, h), point)) return hitMiddle;
    return shape == Horizontal ? 5 : shape == Vertical ? 6 : 2;
}

BOOL CDrawTracker::Track(HWND hwnd, POINT point)
{
    if (!bound()) return FALSE;
    int hit = hitNothing;
    if (IsLineKind(kind)) {
        hit = HitTestLine(point);
        start_point = POINT{m_rect.left, m_rect.top};
        end_point = POINT{m_rect.right, m_rect.bottom};
    } else {
        hit = HitTestHandles(point);
    }
    if (hit < 0) return FALSE;
    m_bAllowInvert = TRUE;
    return IsLineKind(kind) ? TrackLine(hit, hwnd, point) : TrackHandle(hit, hwnd, point);
}

BOOL CDrawTracker::TrackRubberBand(HWND hwnd, POINT point)
{
    m_bAllowInvert = TRUE;
    if (!bound()) return FALSE;
    // Snapped before the shape begins, so its fixed corner lies on the grid as well.
    AdjustPoint(point);
    SHORT tool = 0;
    view_->get_Tool(&tool);
    kind = tool;
    m_rect = RECT{point.x, point.y, point.x, point.y};
    if (IsLineKind(kind)) {
        start_point = end_point = point;
        return TrackLine(hitBottomRight, hwnd, point);
    }
    return TrackHandle(hitBottomRight, hwnd, point);
}

void CDrawTracker::DrawLine(HDC hdc, POINT a, POINT b) const
{
    const int saved = SaveDC(hdc);
    // With this raster operation, drawing the same line a second time restores the pixels beneath;
    // TrackLine erases that way.
    SetROP2(hdc, R2_NOTXORPEN);
    SelectObject(hdc, pen_.get());
    MoveToEx(hdc, a.x, a.y, nullptr);
    LineTo(hdc, b.x, b.y);
    RestoreDC(hdc, saved);
}

BOOL CDrawTracker::TrackLine(int hit, HWND hwnd, POINT point)
{
    // Refuses to start while a window of this thread already holds the mouse capture.
    if (GetCapture()) return FALSE;
    const bool moves_start = hit == 0 || hit == 4 || hit == 7 || hit == 8;
    const bool moves_end = hit == 2 || hit == 5 || hit == 6;
    if (!moves_start && !moves_end) return FALSE;
    if (!pen_) pen_.reset(CreatePen(PS_DOT, 1, GetSysColor(COLOR_WINDOWTEXT)));
    if (clear_view_first) {
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
    }
    const POINT saved_start = start_point, saved_end = end_point;
    const POINT saved_moved = moves_start ? saved_start : saved_end;
    // Keeps the grab distance: taking an end at 100,100 by the point 103,98 gives 3,-2, so the
    // mouse at 153,98 puts the end at 150,100.
    const POINT offset{point.x - saved_moved.x, point.y - saved_moved.y};
    SetCapture(hwnd);
    // Pending painting must finish before the first inverted line, or a later repaint would wipe
    // it and the erasing pass would draw it again.
    UpdateWindow(hwnd);

    bool drawn = false;
    POINT last[2] = {saved_start, saved_end};
    // Erases from last, not from start_point and end_point, which already hold the new position
    // when this is called.
    const auto draw_step = [&](POINT a, POINT b, bool erase_last, bool draw_new) {
        HDC dc = GetDC(hwnd);
        if (erase_last && drawn) DrawLine(dc, last[0], last[1]);
        if (draw_new) {
            DrawLine(dc, a, b);
            last[0] = a;
            last[1] = b;
        }
        ReleaseDC(hwnd, dc);
    };
    MSG msg{};
    while (GetCapture() == hwnd) {
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            // Posts the quit message again so that the outer message loop also ends.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            POINT moved{GET_X_LPARAM(msg.lParam) - offset.x, GET_Y_LPARAM(msg.lParam) - offset.y};
            if (msg.wParam & MK_SHIFT) {
                // Held to the axis of the larger movement from where the point started.
                if (std::labs(moved.x - saved_moved.x) > std::labs(moved.y - saved_moved.y))
                    moved.y = saved_moved.y;
                else
                    moved.x = saved_moved.x;
            }
            POINT s = start_point, e = end_point;
            if (moves_start) {
                s = moved;
                if (hit == hitMiddle) e = POINT{s.x + saved_end.x - saved_start.x, s.y + saved_end.y - saved_start.y};
            } else {
                e = moved;
            }
            AdjustPoint(s);
            AdjustPoint(e);
            POINT& lead = moves_start ? s : e;
            POINT& other = moves_start ? e : s;
            // Applied after snapping: kind 1 stays horizontal and kind 2 vertical because the
            // other end takes the dragged end's coordinate.
            if (kind == 1) other.y = lead.y;
            if (kind == 2) other.x = lead.x;
            const bool final = msg.message == WM_LBUTTONUP;
            const bool changed = !same_point(s, start_point) || !same_point(e, end_point);
            start_point = s;
            end_point = e;
            if (final) {
                draw_step(s, e, true, false);
                break;
            }
            if (changed) {
                draw_step(s, e, true, true);
                drawn = true;
            }
            OnTrackMouseMove(msg);
            continue;
        }
        if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN) {
            draw_step(start_point, end_point, true, false);
            start_point = saved_start;
            end_point = saved_end;
            break;
        }
        // Other keys and mouse messages are dropped during the drag; the rest, such as painting
        // and timers, still reach their windows.
        if (msg.message == WM_KEYDOWN || (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MOUSEWHEEL)) continue;
        DispatchMessage(&msg);
    }
    if (GetCapture() == hwnd) ReleaseCapture();
    // If no step was drawn, the ends go back, so a plain click does not count as a change merely
    // because snapping would have moved an off-grid end.
    if (!drawn) {
        start_point = saved_start;
        end_point = saved_end;
    }
    m_rect = RECT{start_point.x, start_point.y, end_point.x, end_point.y};
    return !same_point(start_point, saved_start) || !same_point(end_point, saved_end);
}

void CDrawTracker::Draw(HDC hdc) const
{
    if (!IsLineKind(kind)) {
        CFormTracker::Draw(hdc);
        return;
    }
    if (!(m_nStyle & (resizeInside | resizeOutside))) return;
    const int saved = SaveDC(hdc);
    SetMapMode(hdc, MM_TEXT);
    SetViewportOrgEx(hdc, 0, 0, nullptr);
    SetWindowOrgEx(hdc, 0, 0, nullptr);
    // Rounded up, so a handle size of 5 gives squares 6 pixels wide centred on each end.
    const int half = (GetHandleSize() + 1) / 2;
    for (POINT p : {POINT{m_rect.left, m_rect.top}, POINT{m_rect.right, m_rect.bottom}}) {
        const RECT r = square_at(p, half);
        FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    RestoreDC(hdc, saved);
}

BOOL CDrawTracker::SetCursor(HWND hwnd, UINT hit_test)
{
    if (!IsLineKind(kind)) return CFormTracker::SetCursor(hwnd, hit_test);
    if (hit_test != kHitClient) return FALSE;
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(hwnd, &p);
    // Line codes go to CursorFor without NormalizeHit, since the order of a line's ends is its
    // direction, not an inversion.
    const int hit = HitTestLine(p);
    if (hit < 0) return FALSE;
    ::SetCursor(LoadCursor(nullptr, MAKEINTRESOURCEW(CursorFor(hit))));
    return TRUE;
}

}  // namespace tablonpane
