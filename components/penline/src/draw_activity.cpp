// Activities in the network and bar modes, and the node symbols.
#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/text/number.h>

#include <cstdlib>

#include "draw_helper.h"

namespace penline {

using platform::GdiOwner;
using platform::GdiSelection;

// An activity too short for a shaped route: a horizontal one is not drawn (true), any other is
// drawn straight (the route setting itself changes).
bool CVeltaDrawHelper::too_short(POINT pt1, POINT pt2, bool slant)
{
    const int r = s_.NodeRadius;
    if (std::abs(long(pt1.x) - pt2.x) > (slant ? 3 * r : 2 * r) + 3) return false;
    if (pt1.y == pt2.y) return true;
    s_.LineShape = 0;
    return false;
}

void CVeltaDrawHelper::plain_bar(HDC dc, POINT pt1, POINT pt2, int mode)
{
    if (pt1.x == pt2.x && pt1.y == pt2.y) return;
    if (mode == 2) {
        const int m = MulDiv(s_.BarOffset, s_.BarHeight1, 100);
        paint_box(dc, RECT{pt1.x, pt1.y - m, pt2.x - 1, pt1.y + m}, s_.LeftLim, s_.RightLim, true, nullptr);
        return;
    }
    const int m = MulDiv(s_.BarOffset, s_.BarHeight2, 100);
    const int c = s_.NodeRadius / 2;
    Rectangle(dc, pt1.x + c, pt1.y - m + c, pt2.x - c - 1, pt1.y + m - c);
    Rectangle(dc, pt1.x, pt1.y - m - c, pt1.x + c, pt1.y + m + c);
    Rectangle(dc, pt2.x - c - 1, pt1.y - m - c, pt2.x - 1, pt1.y + m + c);
}

// Bars painted with the selected box; without one they fall back to the plain bars.
void CVeltaDrawHelper::attribute_bar(HDC dc, POINT pt1, POINT pt2, int mode)
{
    if (!box_) {
        plain_bar(dc, pt1, pt2, mode);
        return;
    }
    if (pt1.x == pt2.x && pt1.y == pt2.y) return;
    const int m = MulDiv(s_.BarOffset, s_.BarHeight1, 100);
    paint_box(dc, RECT{pt1.x, pt1.y - m, pt2.x - 1, pt1.y + m}, s_.LeftLim, s_.RightLim, true, box_.get());
}

template <class BarFn> void CVeltaDrawHelper::bar_table(HDC dc, POINT pt1, POINT pt2, LONG bAcross, BarFn bar)
{
    switch (s_.LineShape) {
    case 0:
        if (pt1.y != pt2.y)
            DrawArrow(dc, pt1, pt2, s_.LineStyle, 1, bAcross);
        else
            bar(pt1, pt2);
        break;
    case 1:
    case 2:
        draw_route(dc, pt1, pt2, false, bAcross);  // the curved routes
        break;
    case 3:
    case 4:
        bar(POINT{pt1.x, s_.STDy}, POINT{pt2.x, s_.STDy});
        break;
    case 5:
        bar(POINT{pt1.x, pt2.y}, pt2);
        break;
    case 6:
        bar(pt1, pt2);
        break;
    default:
        break;
    }
}

HRESULT CVeltaDrawHelper::DrawActivity(HDC hDC, POINT pt1, POINT pt2, LONG bAcross)
{
    const int mode = s_.DispMode;
    if (mode == 0 || mode == 1) {
        if (too_short(pt1, pt2, mode == 0)) return S_OK;
        draw_route(hDC, pt1, pt2, mode == 0, bAcross);
    } else if (mode == 2 || mode == 3) {
        if (s_.LineStyle == 1 || s_.LineStyle == 2) return S_OK;
        bar_table(hDC, pt1, pt2, bAcross, [&](POINT a, POINT b) { plain_bar(hDC, a, b, mode); });
    }
    return S_OK;
}

HRESULT CVeltaDrawHelper::DrawActivity2(HDC hDC, POINT pt1, POINT pt2, LONG bAcross)
{
    const SHORT style = s_.LineStyle;
    // A vertical activity is dotted whichever route draws it.
    GdiOwner<HPEN> dotted;
    HGDIOBJ old_pen = GetCurrentObject(hDC, OBJ_PEN);
    if (pt1.x == pt2.x) {
        dotted.reset(make_dotted_pen(hDC, resolve_colour(s_.ArrowColor)));
        SelectObject(hDC, dotted.get());
    }
    const int mode = s_.DispMode;
    const bool slant = s_.IsSlant != 0;
    if (mode == 0 || mode == 1) {
        if (!too_short(pt1, pt2, slant)) draw_route(hDC, pt1, pt2, slant, bAcross);
    } else if ((mode == 2 || mode == 3) && (style == 1 || style == 2)) {
        draw_route(hDC, pt1, pt2, slant, bAcross);
    } else if (mode == 2 || mode == 3) {
        bar_table(hDC, pt1, pt2, bAcross, [&](POINT a, POINT b) { attribute_bar(hDC, a, b, mode); });
    }
    if (dotted) {
        SelectObject(hDC, old_pen);
    } else {
        SelectObject(hDC, GetStockObject(BLACK_PEN));
        s_.ArrowColor = 0;
    }
    s_.LineStyle = style;
    return S_OK;
}

// ---- Nodes ------------------------------------------------------------------------------------

namespace {

void circle_path(HDC dc, POINT p, int r)
{
    const int h = r / 2;
    const POINT pts[13] = {
        {p.x - r, p.y},         {p.x - r, p.y - r + h}, {p.x - r + h, p.y - r}, {p.x, p.y - r},
        {p.x + r - h, p.y - r}, {p.x + r, p.y - r + h}, {p.x + r, p.y},         {p.x + r, p.y + r - h},
        {p.x + r - h, p.y + r}, {p.x, p.y + r},         {p.x - r + h, p.y + r}, {p.x - r, p.y + r - h},
        {p.x - r, p.y},
    };
    BYTE types[13];
    types[0] = PT_MOVETO;
    for (int i = 1; i < 13; ++i)
        types[i] = PT_BEZIERTO;
    types[12] |= PT_CLOSEFIGURE;
    BeginPath(dc);
    PolyDraw(dc, pts, types, 13);
    EndPath(dc);
}

void triangle(HDC dc, POINT p, int c, bool above)
{
    const int s = above ? -1 : 1;
    const POINT pts[3] = {{p.x, p.y + s * c}, {p.x - c, p.y + s * 3 * c}, {p.x + c, p.y + s * 3 * c}};
    Polygon(dc, pts, 3);
}

}  // namespace

void CVeltaDrawHelper::node_symbol(HDC dc, SHORT style, POINT pt, SHORT mode)
{
    const int r = s_.NodeRadius;
    const int c = 3 * r / 2;
    enum Shape { None, Circle, Above, Below, Square, Pair } shape = None;
    bool window = true;
    switch (style) {
    case 0:
    case 1:
        if (s_.PrintImage && mode >= 2) return;
        shape = (mode == 0 || mode == 1) ? Circle : (mode == 2 || mode == 3) ? Above : None;
        break;
    case 2:
        shape = Circle;
        break;
    case 3:
        shape = Circle, window = false;
        break;
    case 4:
        shape = Above;
        break;
    case 5:
        shape = Above, window = false;
        break;
    case 6:
        shape = Below;
        break;
    case 7:
        shape = Below, window = false;
        break;
    case 8:
        shape = Square;
        break;
    case 9:
        shape = Square, window = false;
        break;
    case 11:
        shape = Pair;
        break;
    case 12:
        shape = Pair, window = false;
        break;
    default:
        return;
    }
    if (shape == None) return;
    GdiOwner<HBRUSH> brush(window ? CreateSolidBrush(GetSysColor(COLOR_WINDOW)) : nullptr);
    GdiSelection sel(dc, brush.get());
    switch (shape) {
    case Circle:
        if (on_metafile()) {
            Ellipse(dc, pt.x - r, pt.y - r, pt.x + r, pt.y + r);
        } else if (GetObjectType(dc) == OBJ_MEMDC && GetROP2(dc) == R2_COPYPEN) {
            // On a picture in memory, copied onto it, the one path is filled and then outlined
            // in one call: the same pixels as the two calls below.
            circle_path(dc, pt, r);
            StrokeAndFillPath(dc);
        } else {
            circle_path(dc, pt, r);
            StrokeAndFillPath(dc);
            circle_path(dc, pt, r);
            StrokePath(dc);
        }
        break;
    case Above:
        triangle(dc, pt, c, true);
        break;
    case Below:
        triangle(dc, pt, c, false);
        break;
    case Square: {
        const POINT pts[4] = {{pt.x - r, pt.y - r}, {pt.x + r, pt.y - r}, {pt.x + r, pt.y + r}, {pt.x - r, pt.y + r}};
        Polygon(dc, pts, 4);
        break;
    }
    case Pair: {
        const int h = s_.UnitHeight / 2;
        triangle(dc, {pt.x, pt.y + h}, c, true);
        triangle(dc, {pt.x, pt.y - s_.UnitHeight + h}, c, false);
        break;
    }
    default:
        break;
    }
}

HRESULT CVeltaDrawHelper::DrawNode(HDC hDC, SHORT nNodeStyle, POINT pt, SHORT nDispMode)
{
    node_symbol(hDC, nNodeStyle, pt, nDispMode);
    dc_kind_ = 0;
    return S_OK;
}

void CVeltaDrawHelper::half_circle(HDC dc, POINT pt, int code)
{
    const int r = s_.NodeRadius;
    const int s = code == 1 ? 1 : -1;
    if (!on_metafile()) {
        const POINT pts[7] = {{pt.x - r, pt.y},     {pt.x - r, pt.y + s * (r / 2)}, {pt.x - r / 2, pt.y + s * r},
                              {pt.x, pt.y + s * r}, {pt.x + r / 2, pt.y + s * r},   {pt.x + r, pt.y + s * (r / 2)},
                              {pt.x + r, pt.y}};
        static constexpr BYTE kTypes[7] = {PT_MOVETO,   PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO,
                                           PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO};
        PolyDraw(dc, pts, kTypes, 7);
        return;
    }
    // A metafile gets a half disc copied from a small bitmap, the other half whitened.
    GdiOwner<HBITMAP> bitmap(CreateCompatibleBitmap(dc, 2 * r, 2 * r));
    GdiOwner<HDC> mem(CreateCompatibleDC(dc));
    if (!bitmap || !mem) return;
    GdiSelection bmp_sel(mem.get(), bitmap.get());
    PatBlt(mem.get(), 0, 0, 2 * r, 2 * r, WHITENESS);
    {
        GdiOwner<HBRUSH> brush(CreateSolidBrush(GetSysColor(COLOR_WINDOW)));
        GdiSelection sel(mem.get(), brush.get());
        Ellipse(mem.get(), 0, 0, 2 * r + 4, 2 * r + 4);
    }
    if (code == 1) {
        PatBlt(mem.get(), 0, 0, 2 * r, r - 1, WHITENESS);
        BitBlt(dc, pt.x - r, pt.y - r + 1, 2 * r, 2 * r, mem.get(), 0, 0, SRCAND);
    } else {
        PatBlt(mem.get(), 0, r + 1, 2 * r, r, WHITENESS);
        BitBlt(dc, pt.x - r, pt.y - r, 2 * r, 2 * r, mem.get(), 0, 0, SRCAND);
    }
}

HRESULT CVeltaDrawHelper::DrawHalfNode(HDC hDC, SHORT nNodeStyle, POINT pt, SHORT nDispMode, SHORT nHalfCode)
{
    if (nNodeStyle != 10) {
        node_symbol(hDC, nNodeStyle, pt, nDispMode);
        return S_OK;
    }
    if (nHalfCode == 0) {
        if (nDispMode == 0 || nDispMode == 1) node_symbol(hDC, 2, pt, nDispMode);
    } else if (nHalfCode == 1 || nHalfCode == 2) {
        half_circle(hDC, pt, nHalfCode);
    }
    return S_OK;
}

}  // namespace penline
