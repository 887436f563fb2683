#include "common/rect_tracker.h"

#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <new>

namespace common {

namespace {

// The pens and brushes every tracker of the process shares; made once, read afterwards.
struct TrackerTools {
    platform::GdiOwner<HBRUSH> hatch;     // the diagonal hatching of borders and insides
    platform::GdiOwner<HPEN> dotted;      // the dotted frame
    platform::GdiOwner<HBRUSH> halftone;  // the XOR frame while dragging
};

// An 8 x 8 monochrome pattern brush, rows padded to 16 bits.
HBRUSH tracker_pattern_brush(const BYTE (&rows)[8])
{
    BYTE bits[16];
    for (int i = 0; i < 8; ++i)
        bits[2 * i] = bits[2 * i + 1] = rows[i];
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, bits);
    if (!bitmap) return nullptr;
    HBRUSH brush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    return brush;
}

const TrackerTools& tracker_tools()
{
    static TrackerTools tools;
    static std::once_flag made;
    std::call_once(made, [] {
        static constexpr BYTE hatch_rows[8] = {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88};
        static constexpr BYTE halftone_rows[8] = {0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa};
        tools.hatch.reset(tracker_pattern_brush(hatch_rows));
        tools.dotted.reset(CreatePen(PS_DOT, 0, RGB(0, 0, 0)));
        tools.halftone.reset(tracker_pattern_brush(halftone_rows));
    });
    if (!tools.hatch || !tools.dotted || !tools.halftone) throw std::bad_alloc();
    return tools;
}

// Where a handle sits on each axis: 0 the low edge, 1 the middle, 2 the high edge; and which
// edge it moves (-1 none, 0 the low edge, 1 the high edge).
struct HandlePlace {
    int x, y;
    int move_x, move_y;
};
constexpr HandlePlace kHandles[8] = {
    {0, 0, 0, 0},   // top left
    {2, 0, 1, 0},   // top right
    {2, 2, 1, 1},   // bottom right
    {0, 2, 0, 1},   // bottom left
    {1, 0, -1, 0},  // top
    {2, 1, 1, -1},  // right
    {1, 2, -1, 1},  // bottom
    {0, 1, 0, -1},  // left
};

bool point_in(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

RECT inflated(RECT r, LONG dx, LONG dy)
{
    return RECT{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}

// The region of a frame of the given thickness inside the rectangle (null for no frame).
HRGN frame_region(const RECT& r, SIZE thickness)
{
    if (thickness.cx <= 0 && thickness.cy <= 0) return nullptr;
    HRGN outer = CreateRectRgnIndirect(&r);
    const RECT in = inflated(r, -thickness.cx, -thickness.cy);
    if (in.right > in.left && in.bottom > in.top) {
        HRGN inner = CreateRectRgnIndirect(&in);
        CombineRgn(outer, outer, inner, RGN_DIFF);
        DeleteObject(inner);
    }
    return outer;
}

}  // namespace

RECT NormalizedRect(const RECT& r)
{
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

CAtlRectTracker::CAtlRectTracker()
{
    construct();
}

CAtlRectTracker::CAtlRectTracker(const RECT& rect, UINT style)
{
    construct();
    m_rect = rect;
    m_nStyle = style;
}

void CAtlRectTracker::construct()
{
    tracker_tools();
    // The handle size of in-place frames; the desktop's own setting has no counterpart here.
    m_nHandleSize = 4;
    m_sizeMin = SIZE{2 * m_nHandleSize, 2 * m_nHandleSize};
    m_nStyle = 0;
    m_rectLast = RECT{0, 0, 0, 0};
    m_sizeLast = SIZE{0, 0};
    m_bErase = m_bFinalErase = FALSE;
    m_bAllowInvert = FALSE;
}

int CAtlRectTracker::GetHandleSize(const RECT* rect) const
{
    const RECT& r = rect ? *rect : m_rect;
    int size = m_nHandleSize;
    if (!(m_nStyle & resizeOutside)) {
        const LONG smaller = std::min(std::labs(r.right - r.left), std::labs(r.bottom - r.top));
        if (size * 2 > smaller) size = static_cast<int>(smaller / 2);
    }
    return size;
}

UINT CAtlRectTracker::GetHandleMask() const
{
    UINT mask = 0x0F;
    const LONG size = m_nHandleSize * 3;
    if (std::labs(m_rect.right - m_rect.left) - size > 4) mask |= 0x50;
    if (std::labs(m_rect.bottom - m_rect.top) - size > 4) mask |= 0xA0;
    return mask;
}

void CAtlRectTracker::GetTrueRect(RECT* rect) const
{
    RECT r = NormalizedRect(m_rect);
    if (m_nStyle & (hatchedBorder | resizeOutside)) {
        const int grow = GetHandleSize(&r) - 1;
        r = inflated(r, grow, grow);
    }
    if (m_nStyle & (solidLine | dottedLine)) r = inflated(r, 1, 1);
    *rect = r;
}

void CAtlRectTracker::GetHandleRect(int hit, RECT* rect) const
{
    *rect = RECT{0, 0, 0, 0};
    if (hit < 0 || hit > 7) return;
    RECT r = NormalizedRect(m_rect);
    const int size = GetHandleSize(&r);
    if (m_nStyle & resizeOutside) r = inflated(r, size - 1, size - 1);
    const auto at = [size](int place, LONG low, LONG high) {
        return place == 0 ? low : place == 2 ? high - size : low + (high - low - size) / 2;
    };
    const LONG x = at(kHandles[hit].x, r.left, r.right);
    const LONG y = at(kHandles[hit].y, r.top, r.bottom);
    *rect = RECT{x, y, x + size, y + size};
}

void CAtlRectTracker::GetModifyPointers(int hit, LONG** px, LONG** py, LONG* x, LONG* y)
{
    *px = *py = nullptr;
    if (hit == hitMiddle) {
        *px = &m_rect.left;
        *py = &m_rect.top;
    } else if (hit >= 0 && hit <= 7) {
        // A handle moves the edge it shows on: the low member for the visually low edge of an
        // upright rectangle, the high member once the rectangle is inverted.
        const HandlePlace& h = kHandles[hit];
        const bool flip_x = m_rect.left > m_rect.right, flip_y = m_rect.top > m_rect.bottom;
        if (h.move_x >= 0) *px = (h.move_x == 0) != flip_x ? &m_rect.left : &m_rect.right;
        if (h.move_y >= 0) *py = (h.move_y == 0) != flip_y ? &m_rect.top : &m_rect.bottom;
    }
    *x = *px ? **px : m_rect.left + std::labs(m_rect.right - m_rect.left) / 2;
    *y = *py ? **py : m_rect.top + std::labs(m_rect.bottom - m_rect.top) / 2;
}

void CAtlRectTracker::each_handle(const std::function<void(int, const RECT&)>& fn) const
{
    if (!(m_nStyle & (resizeInside | resizeOutside))) return;
    const UINT mask = GetHandleMask();
    for (int i = 0; i < 8; ++i) {
        if (!(mask & (1u << i))) continue;
        RECT h{};
        GetHandleRect(i, &h);
        fn(i, h);
    }
}

int CAtlRectTracker::HitTestHandles(POINT point) const
{
    RECT truth{};
    GetTrueRect(&truth);
    if (!point_in(truth, point)) return hitNothing;
    int hit = hitNothing;
    each_handle([&](int i, const RECT& h) {
        if (hit == hitNothing && point_in(h, point)) hit = i;
    });
    if (hit != hitNothing) return hit;
    if (m_nStyle & hatchedBorder) return hitMiddle;
    return point_in(inflated(NormalizedRect(m_rect), 1, 1), point) ? hitMiddle : hitNothing;
}

void CAtlRectTracker::Draw(HDC hdc) const
{
    const TrackerTools& tools = tracker_tools();
    const int saved = SaveDC(hdc);
    SetMapMode(hdc, MM_TEXT);
    SetViewportOrgEx(hdc, 0, 0, nullptr);
    SetWindowOrgEx(hdc, 0, 0, nullptr);
    const RECT r = NormalizedRect(m_rect);

    if (m_nStyle & (solidLine | dottedLine)) {
        SelectObject(hdc, (m_nStyle & solidLine) ? GetStockObject(BLACK_PEN) : tools.dotted.get());
        SelectObject(hdc, GetStockObject(NULL_BRUSH));
        SetROP2(hdc, R2_COPYPEN);
        const RECT f = inflated(r, 1, 1);
        Rectangle(hdc, f.left, f.top, f.right, f.bottom);
    }
    if (m_nStyle & hatchInside) {
        SelectObject(hdc, GetStockObject(NULL_PEN));
        SelectObject(hdc, tools.hatch.get());
        SetROP2(hdc, R2_MASKNOTPEN);
        Rectangle(hdc, r.left + 1, r.top + 1, r.right, r.bottom);
        SetROP2(hdc, R2_COPYPEN);
    }
    if (m_nStyle & hatchedBorder) {
        RECT t{};
        GetTrueRect(&t);
        SelectObject(hdc, tools.hatch.get());
        PatBlt(hdc, t.left, t.top, t.right - t.left, r.top - t.top, PATCOPY);
        PatBlt(hdc, t.left, r.bottom, t.right - t.left, t.bottom - r.bottom, PATCOPY);
        PatBlt(hdc, t.left, r.top, r.left - t.left, r.bottom - r.top, PATCOPY);
        PatBlt(hdc, r.right, r.top, t.right - r.right, r.bottom - r.top, PATCOPY);
    }
    each_handle([hdc](int, const RECT& h) { FillRect(hdc, &h, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))); });
    RestoreDC(hdc, saved);
}

BOOL CAtlRectTracker::Track(HWND hwnd, POINT point)
{
    const int hit = HitTestHandles(point);
    if (hit < 0) return FALSE;
    m_bAllowInvert = FALSE;
    return TrackHandle(hit, hwnd, point);
}

BOOL CAtlRectTracker::TrackHandle(int hit, HWND hwnd, POINT point)
{
    if (GetCapture()) return FALSE;
    const RECT saved = m_rect;
    const LONG width = m_rect.right - m_rect.left, height = m_rect.bottom - m_rect.top;
    SetCapture(hwnd);
    UpdateWindow(hwnd);

    LONG *px = nullptr, *py = nullptr;
    LONG x0 = 0, y0 = 0;
    GetModifyPointers(hit, &px, &py, &x0, &y0);
    // The grabbed spot stays under the pointer.
    const LONG dx = point.x - x0, dy = point.y - y0;

    // The window's context is taken for each step only: the window keeps painting in between.
    struct StepDc {
        HWND hwnd;
        HDC dc;
        ~StepDc()
        {
            if (dc) ReleaseDC(hwnd, dc);
        }
    };
    bool drawn = false;
    MSG msg{};
    while (GetCapture() == hwnd) {
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            {
                const StepDc step{hwnd, GetDC(hwnd)};
                HDC hdc = step.dc;
                const RECT old = m_rect;
                POINT p{GET_X_LPARAM(msg.lParam) - dx, GET_Y_LPARAM(msg.lParam) - dy};
                AdjustPoint(p);
                if (px) *px = p.x;
                if (py) *py = p.y;
                if (hit == hitMiddle) {
                    m_rect.right = m_rect.left + width;
                    m_rect.bottom = m_rect.top + height;
                }
                AdjustRect(hit, m_rect);
                m_bFinalErase = msg.message == WM_LBUTTONUP;
                const bool changed = !SameRect(old, m_rect);
                if (changed || m_bFinalErase) {
                    if (drawn) {
                        m_bErase = TRUE;
                        DrawTrackerRect(old, nullptr, hdc, hwnd);
                    }
                    OnChangedRect(old);
                    if (!m_bFinalErase) drawn = true;
                }
                if (m_bFinalErase) break;
                if (changed) {
                    m_bErase = FALSE;
                    DrawTrackerRect(m_rect, nullptr, hdc, hwnd);
                }
            }
            // The window's context is given back first: the window may paint for the move.
            OnTrackMouseMove(msg);
            continue;
        }
        if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN) {
            const StepDc step{hwnd, GetDC(hwnd)};
            HDC hdc = step.dc;
            if (drawn) {
                m_bErase = m_bFinalErase = TRUE;
                DrawTrackerRect(m_rect, nullptr, hdc, hwnd);
            }
            m_rect = saved;
            break;
        }
        if (msg.message == WM_KEYDOWN) continue;
        DispatchMessage(&msg);
    }
    if (GetCapture() == hwnd) ReleaseCapture();
    if (!drawn) m_rect = saved;
    m_bErase = m_bFinalErase = FALSE;
    return !SameRect(saved, m_rect);
}

void CAtlRectTracker::AdjustPoint(POINT&) {}

void CAtlRectTracker::OnChangedRect(const RECT&) {}

void CAtlRectTracker::OnTrackMouseMove(const MSG&) {}

void CAtlRectTracker::AdjustRect(int hit, RECT& rect)
{
    if (hit == hitMiddle || hit < 0 || hit > 7) return;
    const HandlePlace& h = kHandles[hit];
    // Keeps one moved edge at least `least` away from the fixed one, on the side it started;
    // with inversion allowed it may cross, but not come closer than the minimum.
    const auto keep = [this](LONG& moved, LONG fixed, LONG least, bool moved_is_high) {
        const LONG sign = moved_is_high ? 1 : -1;
        const LONG span = (moved - fixed) * sign;
        if (span >= least) return;
        if (m_bAllowInvert && span <= -least) return;
        if (m_bAllowInvert && span < 0)
            moved = fixed - sign * least;
        else
            moved = fixed + sign * least;
    };
    // The moved edge is the one the handle names on the rectangle as the drag began upright.
    if (h.move_x >= 0) {
        if (h.move_x == 1)
            keep(rect.right, rect.left, m_sizeMin.cx, true);
        else
            keep(rect.left, rect.right, m_sizeMin.cx, false);
    }
    if (h.move_y >= 0) {
        if (h.move_y == 1)
            keep(rect.bottom, rect.top, m_sizeMin.cy, true);
        else
            keep(rect.top, rect.bottom, m_sizeMin.cy, false);
    }
}

void CAtlRectTracker::DrawTrackerRect(const RECT& rect, HWND clip, HDC hdc, HWND hwnd)
{
    RECT r = NormalizedRect(rect);
    if (clip && clip != hwnd) {
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ClientToScreen(hwnd, &a);
        ClientToScreen(hwnd, &b);
        ScreenToClient(clip, &a);
        ScreenToClient(clip, &b);
        r = RECT{a.x, a.y, b.x, b.y};
    }
    SIZE thickness{1, 1};
    if (m_bFinalErase)
        thickness = SIZE{0, 0};
    else if (m_nStyle & hatchedBorder) {
        const int size = GetHandleSize(&r) - 1;
        thickness = SIZE{size, size};
    }
    // A plain erase waits for the next frame, which takes the old one back in the same stroke.
    if (!m_bErase || m_bFinalErase) DrawDragFrame(hdc, r, thickness);
    m_rectLast = r;
    m_sizeLast = thickness;
}

void CAtlRectTracker::DrawDragFrame(HDC hdc, const RECT& rect, SIZE thickness)
{
    if (!hdc) return;
    HRGN now = frame_region(rect, thickness);
    HRGN last = frame_region(m_rectLast, m_sizeLast);
    HRGN paint = CreateRectRgn(0, 0, 0, 0);
    if (now && last)
        CombineRgn(paint, now, last, RGN_XOR);
    else if (now || last)
        CombineRgn(paint, now ? now : last, nullptr, RGN_COPY);
    RECT box{};
    if (GetRgnBox(paint, &box) != NULLREGION) {
        const int saved = SaveDC(hdc);
        SelectClipRgn(hdc, paint);
        SelectObject(hdc, tracker_tools().halftone.get());
        PatBlt(hdc, box.left, box.top, box.right - box.left, box.bottom - box.top, PATINVERT);
        RestoreDC(hdc, saved);
    }
    for (HRGN rgn : {now, last, paint})
        if (rgn) DeleteObject(rgn);
}

}  // namespace common
