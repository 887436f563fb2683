// Hit regions of activities and nodes, built along the same geometry as the drawing, and the
// point-on-segment test. Regions are in device coordinates; the caller owns them.
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/text/number.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "draw_helper.h"

namespace penline {

using platform::GdiOwner;

namespace {

// Gives -1, 0 or 1, so a radius multiplied by it steps from one point toward the other, or not at
// all.
int region_sign(int v)
{
    return (v > 0) - (v < 0);
}

// The normal of the segment a→b scaled by t, components truncated.
POINT scaled_normal(POINT a, POINT b, int t)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    // Guards the division below. A zero normal makes that end of a band shrink to its centre line.
    if (len == 0) return {0, 0};
    return {static_cast<LONG>(-dy / len * t), static_cast<LONG>(dx / len * t)};
}

// Maps the caller's array in place, so the points hold device coordinates afterwards and must not
// be mapped again.
HRGN polygon_region(HDC dc, POINT* pts, int n)
{
    LPtoDP(dc, pts, n);
    return CreatePolygonRgn(pts, n, WINDING);
}

HRGN rect_region(HDC dc, RECT rc, int grow_after)
{
    LPtoDP(dc, reinterpret_cast<POINT*>(&rc), 2);
    // A mapping whose axis runs the other way swaps the corners. They are put in order first,
    // because the growth below assumes left <= right and top <= bottom.
    if (rc.left > rc.right) std::swap(rc.left, rc.right);
    if (rc.top > rc.bottom) std::swap(rc.top, rc.bottom);
    rc = {rc.left - grow_after, rc.top - grow_after, rc.right + grow_after, rc.bottom + grow_after};
    return CreateRectRgnIndirect(&rc);
}

// Adds b to a (either may be null) and answers the union.
HRGN unite(HRGN a, HRGN b)
{
    if (!a) return b;
    if (!b) return a;
    CombineRgn(a, a, b, RGN_OR);
    DeleteObject(b);
    return a;
}

}  // namespace

// Band of half-width t around a→b, or null when the ends coincide. With a=(0,0), b=(100,0), t=5
// the normal is (0,5) and the corners are (0,5), (0,-5), (100,-5), (100,5).
HRGN segment_region(HDC dc, POINT a, POINT b, int t)
{
    if (a.x == b.x && a.y == b.y) return nullptr;
    const POINT n = scaled_normal(a, b, t);
    POINT pts[4] = {{a.x + n.x, a.y + n.y}, {a.x - n.x, a.y - n.y}, {b.x - n.x, b.y - n.y}, {b.x + n.x, b.y + n.y}};
    if (a.x != b.x && a.y != b.y) return polygon_region(dc, pts, 4);
    // A level or upright band is a rectangle on the device as well: its region is the rectangle
    // between two opposite corners, which the polygon's would be, without scan-converting it.
    LPtoDP(dc, pts, 4);
    // Checked after mapping, since a rotating or shearing transform can tilt a band that is level
    // in logical units. Such a band falls through to the polygon, whose points are already mapped.
    // A level segment normally meets the first test, an upright one the second.
    const bool sides_upright =
        pts[0].x == pts[1].x && pts[1].y == pts[2].y && pts[2].x == pts[3].x && pts[3].y == pts[0].y;
    const bool sides_level =
        pts[0].y == pts[1].y && pts[1].x == pts[2].x && pts[2].y == pts[3].y && pts[3].x == pts[0].x;
    if (sides_upright || sides_level) return CreateRectRgn(pts[0].x, pts[0].y, pts[2].x, pts[2].y);
    return CreatePolygonRgn(pts, 4, WINDING);
}

// The same offset is added at pt1 and subtracted at pt2. If the shifted ends meet, the result is
// null.
HRGN CVeltaDrawHelper::straight_region(HDC dc, POINT pt1, POINT pt2, int t)
{
    const POINT o = node_pull_back(pt1, pt2, s_.NodeRadius);
    return segment_region(dc, {pt1.x + o.x, pt1.y + o.y}, {pt2.x - o.x, pt2.y - o.y}, t);
}

// Only pt1.y places the bar; pt2 gives its other end. MulDiv rounds to nearest, so BarOffset 50
// and BarHeight1 15 give m=8. From (100,200) to (300,200) with grow 4, the rectangle is
// (96,188)-(304,212). Here grow is in logical units, added before mapping.
HRGN CVeltaDrawHelper::bar_region(HDC dc, POINT pt1, POINT pt2, int grow)
{
    if (pt1.x == pt2.x && pt1.y == pt2.y) return nullptr;
    const int m = MulDiv(s_.BarOffset, s_.BarHeight1, 100);
    return rect_region(dc, {pt1.x - grow, pt1.y - m - grow, pt2.x + grow, pt1.y + m + grow}, 0);
}

HRGN CVeltaDrawHelper::curve_region(HDC dc, POINT pt1, POINT pt2, int offset, int t)
{
    if (pt1.x == pt2.x && pt1.y == pt2.y) return nullptr;
    const POINT q = curve_control(pt1, pt2, offset);
    // The ends are pulled back along the lines to the control point, because that is the direction
    // in which the curve leaves pt1 and reaches pt2.
    const POINT os = node_pull_back(pt1, q, s_.NodeRadius);
    const POINT oe = node_pull_back(q, pt2, s_.NodeRadius);
    const POINT s{pt1.x + os.x, pt1.y + os.y}, e{pt2.x - oe.x, pt2.y - oe.y};
    POINT pts[11];
    double u = 0;
    for (int i = 0; i < 11; ++i, u += 0.1) {
        // Quadratic Bézier from s to e with control q, in eleven samples. With s=(0,0), q=(50,40),
        // e=(100,0), the sample at u=0.5 is (50,20).
        pts[i] = {static_cast<LONG>(s.x + 2 * u * (q.x - s.x) + u * u * (e.x - 2.0 * q.x + s.x)),
                  static_cast<LONG>(s.y + 2 * u * (q.y - s.y) + u * u * (e.y - 2.0 * q.y + s.y))};
    }
    HRGN rgn = nullptr;
    // On a short curve neighbouring samples can truncate to the same point. Their segment is then
    // null, which unite passes over. Each piece handed to unite is merged and deleted, so one
    // handle remains.
    for (int i = 0; i < 10; ++i)
        rgn = unite(rgn, segment_region(dc, pts[i], pts[i + 1], t));
    return rgn;
}

HRGN CVeltaDrawHelper::bent_region(HDC dc, POINT pt1, POINT pt2, bool down_first, bool slant, int t)
{
    if (pt1.x == pt2.x && pt1.y == pt2.y) return nullptr;
    const int r = s_.NodeRadius;
    // Clamping cannot change the sign; it keeps the difference within int range whatever the width
    // of long.
    const int sx = region_sign(std::clamp<long>(long(pt2.x) - pt1.x, -32000, 32000));
    const int sy = region_sign(std::clamp<long>(long(pt2.y) - pt1.y, -32000, 32000));
    // With the ends in line there is no corner, so one segment trimmed by r at both ends is
    // enough.
    if (pt1.x == pt2.x) return segment_region(dc, {pt1.x, pt1.y + sy * r}, {pt2.x, pt2.y - sy * r}, t);
    if (pt1.y == pt2.y) return segment_region(dc, {pt1.x + sx * r, pt1.y}, {pt2.x - sx * r, pt2.y}, t);
    POINT a1, b1, a2, b2;
    // a1→b1 is the first leg, a2→b2 the second, and the gap from b1 to a2 cuts the corner. For
    // (0,0) to (100,60) with r=5, the legs are (0,5)→(0,55) and (5,60)→(95,60); with slant they
    // are (0,5)→(5,55) and (10,60)→(95,60).
    if (down_first) {
        a1 = {pt1.x, pt1.y + sy * r};
        b1 = {slant ? pt1.x + sx * r : pt1.x, pt2.y - sy * r};
        a2 = {slant ? pt1.x + 2 * sx * r : pt1.x + sx * r, pt2.y};
        b2 = {pt2.x - sx * r, pt2.y};
    } else {
        a1 = {pt1.x + sx * r, pt1.y};
        b1 = {slant ? pt2.x - 2 * sx * r : pt2.x - sx * r, pt1.y};
        a2 = {slant ? pt2.x - sx * r : pt2.x, pt1.y + sy * r};
        b2 = {pt2.x, pt2.y - sy * r};
    }
    const POINT n = scaled_normal(a1, b1, t), m = scaled_normal(a2, b2, t);
    // One outline runs out along the +normal side of both legs and back along the other, ending on
    // its first point. The joins b1 to a2 cover the corner, so no regions need combining.
    POINT pts[9] = {{a1.x + n.x, a1.y + n.y}, {b1.x + n.x, b1.y + n.y}, {a2.x + m.x, a2.y + m.y},
                    {b2.x + m.x, b2.y + m.y}, {b2.x - m.x, b2.y - m.y}, {a2.x - m.x, a2.y - m.y},
                    {b1.x - n.x, b1.y - n.y}, {a1.x - n.x, a1.y - n.y}, {a1.x + n.x, a1.y + n.y}};
    return polygon_region(dc, pts, 9);
}

HRGN CVeltaDrawHelper::network_region(HDC dc, POINT pt1, POINT pt2, int t)
{
    const int d = MulDiv(s_.UnitHeight, 3, 5);
    const bool slant = s_.IsSlant != 0;
    switch (s_.LineShape) {
    case 0:
        return straight_region(dc, pt1, pt2, t);
    case 1:
        return curve_region(dc, pt1, pt2, -d, t);
    case 2:
        return curve_region(dc, pt1, pt2, d, t);
    case 5:
        return bent_region(dc, pt1, pt2, true, slant, t);
    case 6:
        return bent_region(dc, pt1, pt2, false, slant, t);
    case 3:
    case 4: {
        if (pt1.x == pt2.x && pt1.y == pt2.y) return nullptr;
        const POINT p{s_.STDx, s_.STDy};
        // Two bends meet at the point (STDx, STDy): down first to it, then across first from it.
        // If it coincides with pt1 or pt2, that half is null and the other is returned alone.
        return unite(bent_region(dc, pt1, p, true, slant, t), bent_region(dc, p, pt2, false, slant, t));
    }
    default:
        return nullptr;
    }
}

// S_OK does not promise a region: *out may be set to null or left untouched, so the caller should
// set it to null beforehand. t is the half-width of line bands, while grow affects bars only.
HRESULT CVeltaDrawHelper::activity_region(HDC dc, POINT pt1, POINT pt2, int t, int grow, HRGN* out)
{
    if (!out) return E_POINTER;
    const int mode = s_.DispMode;
    const bool network_line = s_.LineStyle == 1 || s_.LineStyle == 2;
    if ((mode == 2 || mode == 3) && !network_line) {
        HRGN rgn = nullptr;
        if (pt1.x == pt2.x) {
            rgn = straight_region(dc, pt1, pt2, t);
        } else {
            const int d = MulDiv(s_.UnitHeight, 3, 5);
            // The shape decides the height of the bar: pt1.y for 6 and a level 0, pt2.y for 5,
            // STDy for 3 and 4.
            switch (s_.LineShape) {
            case 0:
                rgn = pt1.y != pt2.y ? straight_region(dc, pt1, pt2, t) : bar_region(dc, pt1, pt2, grow);
                break;
            case 6:
                rgn = bar_region(dc, pt1, pt2, grow);
                break;
            case 1:
                rgn = curve_region(dc, pt1, pt2, -d, t);
                break;
            case 2:
                rgn = curve_region(dc, pt1, pt2, d, t);
                break;
            case 5:
                rgn = bar_region(dc, {pt1.x, pt2.y}, pt2, grow);
                break;
            case 3:
            case 4:
                rgn = bar_region(dc, {pt1.x, s_.STDy}, {pt2.x, s_.STDy}, grow);
                break;
            default:
                break;
            }
        }
        *out = rgn;
        return S_OK;
    }
    if (mode >= 0 && mode <= 3) {
        // A horizontal activity too short to draw has no region: the caller's stays as it was.
        if (too_short(pt1, pt2, s_.IsSlant != 0)) return S_OK;
        *out = network_region(dc, pt1, pt2, t);
        return S_OK;
    }
    *out = nullptr;
    return S_OK;
}

HRESULT CVeltaDrawHelper::CreateActivityRgn(HDC hDC, POINT pt1, POINT pt2, HRGN* phRgn)
{
    // ArrowWeight 10 gives a half-width of 3 + 4 = 7; bars get no growth.
    return activity_region(hDC, pt1, pt2, MulDiv(s_.ArrowWeight, 1, 3) + 4, 0, phRgn);
}

HRESULT CVeltaDrawHelper::CreateActivityRgnEx(HDC hDC, POINT pt1, POINT pt2, SHORT nWeight, HRGN* phRgn)
{
    return activity_region(hDC, pt1, pt2, nWeight, nWeight, phRgn);
}

// r sizes only the square; the other two boxes depend on UnitHeight. At UnitHeight 20, u is 5, so
// `above` spans pt.y-15 to pt.y-5 and `below` pt.y+5 to pt.y+15, each then widened by one device
// unit per side. The mode matters only for styles 0, 1 and 10. Null means no region.
HRGN CVeltaDrawHelper::node_region(HDC dc, SHORT style, POINT pt, SHORT mode, int r)
{
    const int u = s_.UnitHeight / 4;
    const RECT square{pt.x - r, pt.y - r, pt.x + r, pt.y + r};
    const RECT above{pt.x - u, pt.y - 3 * u, pt.x + u, pt.y - u};
    const RECT below{pt.x - u, pt.y + u, pt.x + u, pt.y + 3 * u};
    switch (style) {
    case 2:
    case 3:
    case 8:
    case 9:
    case 11:
    case 12:
        return rect_region(dc, square, 0);
    case 4:
    case 5:
        return rect_region(dc, above, 1);
    case 6:
    case 7:
        return rect_region(dc, below, 1);
    case 0:
    case 1:
    case 10:
        if (s_.PrintImage && mode >= 2) return nullptr;
        if (mode == 0 || mode == 1) return rect_region(dc, square, 0);
        if (mode == 2 || mode == 3) return rect_region(dc, above, 1);
        return nullptr;
    default:
        return nullptr;
    }
}

HRESULT CVeltaDrawHelper::CreateNodeRgn(HDC hDC, SHORT nStyle, POINT pt, SHORT nDispMode, HRGN* phRgn)
{
    if (!phRgn) return E_POINTER;
    *phRgn = node_region(hDC, nStyle, pt, nDispMode, s_.NodeRadius);
    return S_OK;
}

HRESULT CVeltaDrawHelper::CreateNodeRgnEx(HDC hDC, SHORT nStyle, POINT pt, SHORT nDispMode, SHORT nWeight, HRGN* phRgn)
{
    if (!phRgn) return E_POINTER;
    // Keeps the square from vanishing or inverting under a negative weight: radius 4 with weight
    // -10 gives 1, and with weight 60 gives 50.
    const int r = std::clamp(nWeight + s_.NodeRadius, 1, 50);
    *phRgn = node_region(hDC, nStyle, pt, nDispMode, r);
    return S_OK;
}

// A miss is S_FALSE, which also passes SUCCEEDED, so callers must compare with S_OK. No context is
// involved: all points must share one coordinate system.
HRESULT CVeltaDrawHelper::PtOnLine(POINT pt1, POINT pt2, SHORT nWeight, POINT pt)
{
    // Handled apart because the length below would be zero. The square leaves out its right and
    // bottom edges, as GDI regions do.
    if (pt1.x == pt2.x && pt1.y == pt2.y) {
        const bool in =
            pt.x >= pt1.x - nWeight && pt.x < pt1.x + nWeight && pt.y >= pt1.y - nWeight && pt.y < pt1.y + nWeight;
        return in ? S_OK : S_FALSE;
    }
    const double dx = pt1.x - pt2.x, dy = pt1.y - pt2.y;
    const double len = std::hypot(dx, dy);
    // u points from pt2 to pt1, so adding it at pt1 and subtracting it at pt2 lengthens the band
    // by nWeight at both ends. For (100,0), (0,0) and weight 4, the corners are (104,4), (104,-4),
    // (-4,-4), (-4,4).
    const POINT u{static_cast<LONG>(dx / len * nWeight), static_cast<LONG>(dy / len * nWeight)};
    const POINT n{-u.y, u.x};
    const POINT pts[4] = {{pt1.x + n.x + u.x, pt1.y + n.y + u.y},
                          {pt1.x - n.x + u.x, pt1.y - n.y + u.y},
                          {pt2.x - n.x - u.x, pt2.y - n.y - u.y},
                          {pt2.x + n.x - u.x, pt2.y + n.y - u.y}};
    GdiOwner<HRGN> rgn(CreatePolygonRgn(pts, 4, WINDING));
    // A region that could not be created counts as a miss.
    return rgn && PtInRegion(rgn.get(), pt.x, pt.y) ? S_OK : S_FALSE;
}

}  // namespace penline
