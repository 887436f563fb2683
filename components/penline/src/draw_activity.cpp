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
    const bool in_memory = GetObjectType(dc) == OBJ_MEMDC;
    const COLORREF window_colour = window ? GetSysColor(COLOR_WINDOW) : 0;
    // On a picture in memory, copied onto it, a round symbol is set from its stamp, which needs
    // no brush selected: the window's fill is told to it as it stands.
    const bool onto_memory = shape == Circle && !on_metafile() && in_memory && GetROP2(dc) == R2_COPYPEN;
    if (onto_memory) {
        const LOGBRUSH window_brush{BS_SOLID, window_colour, 0};
        if (stamp_circle(dc, pt, r, window ? &window_brush : nullptr)) return;
    }
    GdiOwner<HBRUSH> own_brush;
    HBRUSH brush = nullptr;
    if (window) {
        if (in_memory && window_brush_ && window_brush_colour_ == window_colour) {
            brush = window_brush_.get();
        } else {
            own_brush.reset(CreateSolidBrush(window_colour));
            brush = own_brush.get();
            if (in_memory && own_brush) {
                window_brush_ = std::move(own_brush);
                window_brush_colour_ = window_colour;
            }
        }
    }
    GdiSelection sel(dc, brush);
    switch (shape) {
    case Circle:
        if (on_metafile()) {
            Ellipse(dc, pt.x - r, pt.y - r, pt.x + r, pt.y + r);
        } else if (onto_memory) {
            // The one path is filled and then outlined in one call: the same pixels as the two
            // calls below.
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

// A round symbol on a colour picture in memory whose mapping only moves points, drawn in a solid
// pen and a solid or no brush (`fill`, or the context's when null): its pixels are set from the
// stamp of its radius, pen and brush. The path's points are whole pixels, so the rasteriser sets
// the same pixels about any centre; copied pixels of fixed colours, cut by the context's clip,
// are what the path would have set.
bool CVeltaDrawHelper::stamp_circle(HDC dc, POINT pt, int r, const LOGBRUSH* fill)
{
    POINT origin{0, 0};
    NodeStamp* stamp = node_stamp(dc, r, fill, &origin);
    if (!stamp) return false;
    copy_stamp(dc, *stamp, pt, {pt.x + origin.x, pt.y + origin.y});
    // Where the path's drawing leaves the current position.
    MoveToEx(dc, pt.x - r, pt.y, nullptr);
    return true;
}

// The stamp of a round symbol of radius `r` in the context's pen and `fill` (or its brush), made
// when first asked; null when the symbol cannot be set from one there. `origin`: the device point
// of the logical origin.
CVeltaDrawHelper::NodeStamp* CVeltaDrawHelper::node_stamp(HDC dc, int r, const LOGBRUSH* fill, POINT* origin)
{
    if (!stamp_nodes_ || r < 0 || r > 64 || GetDeviceCaps(dc, BITSPIXEL) != 32) return nullptr;
    POINT map[3] = {{0, 0}, {1, 0}, {0, 1}};
    LPtoDP(dc, map, 3);
    if (map[1].x - map[0].x != 1 || map[1].y != map[0].y || map[2].x != map[0].x || map[2].y - map[0].y != 1)
        return nullptr;
    *origin = map[0];
    LOGPEN pen{};
    LOGBRUSH brush{};
    const HGDIOBJ pen_handle = GetCurrentObject(dc, OBJ_PEN);
    if (GetObjectType(pen_handle) != OBJ_PEN || GetObjectW(pen_handle, sizeof pen, &pen) != sizeof pen ||
        (pen.lopnStyle != PS_SOLID && pen.lopnStyle != PS_NULL))
        return nullptr;
    if (fill)
        brush = *fill;
    else if (GetObjectW(GetCurrentObject(dc, OBJ_BRUSH), sizeof brush, &brush) != sizeof brush)
        return nullptr;
    if (brush.lbStyle != BS_SOLID && brush.lbStyle != BS_NULL) return nullptr;
    if (brush.lbStyle == BS_NULL) brush.lbColor = 0, brush.lbHatch = 0;
    if (pen.lopnStyle == PS_NULL) pen.lopnColor = 0, pen.lopnWidth = POINT{0, 0};
    const int fill_mode = GetPolyFillMode(dc);
    NodeStamp* stamp = nullptr;
    for (const std::unique_ptr<NodeStamp>& kept : node_stamps_)
        if (kept->radius == r && kept->fill_mode == fill_mode && kept->pen.lopnStyle == pen.lopnStyle &&
            kept->pen.lopnWidth.x == pen.lopnWidth.x && kept->pen.lopnColor == pen.lopnColor &&
            kept->brush.lbStyle == brush.lbStyle && kept->brush.lbColor == brush.lbColor) {
            stamp = kept.get();
            break;
        }
    if (!stamp) {
        if (node_stamps_.size() >= kMostNodeStamps) node_stamps_.clear();
        stamp = node_stamps_.emplace_back(std::make_unique<NodeStamp>()).get();
        stamp->radius = r;
        stamp->pen = pen;
        stamp->brush = brush;
        stamp->fill_mode = fill_mode;
        // The symbol drawn twice about the middle of a picture with room all round, over black
        // and over white: a pixel it sets shows its colour in both.
        const int c = r + std::abs(static_cast<int>(pen.lopnWidth.x)) + 4, size = 2 * c + 1;
        GdiOwner<HDC> scratch(CreateCompatibleDC(dc));
        GdiOwner<HBITMAP> bitmap(CreateCompatibleBitmap(dc, size, size));
        GdiOwner<HPEN> own_pen(CreatePenIndirect(&pen));
        GdiOwner<HBRUSH> own_brush(CreateBrushIndirect(&brush));
        if (!scratch || !bitmap || !own_pen || !own_brush) return nullptr;
        std::vector<COLORREF> over[2];
        {
            GdiSelection picture(scratch.get(), bitmap.get());
            GdiSelection pen_sel(scratch.get(), own_pen.get());
            GdiSelection brush_sel(scratch.get(), own_brush.get());
            SetPolyFillMode(scratch.get(), fill_mode);
            for (int k = 0; k < 2; ++k) {
                PatBlt(scratch.get(), 0, 0, size, size, k ? WHITENESS : BLACKNESS);
                circle_path(scratch.get(), {c, c}, r);
                StrokeAndFillPath(scratch.get());
                over[k].reserve(static_cast<std::size_t>(size) * size);
                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x)
                        over[k].push_back(GetPixel(scratch.get(), x, y));
            }
        }
        auto set = [&](int x, int y) {
            const std::size_t i = static_cast<std::size_t>(y) * size + x;
            return over[0][i] == over[1][i];
        };
        bool edge = false;
        for (int i = 0; i < size; ++i)
            edge = edge || set(i, 0) || set(i, size - 1) || set(0, i) || set(size - 1, i);
        if (edge) return nullptr;
        // The region of the set pixels, a run of a row at a time, about the centre.
        GdiOwner<HRGN> shape(CreateRectRgn(0, 0, 0, 0));
        if (!shape) return nullptr;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size;) {
                if (!set(x, y)) {
                    ++x;
                    continue;
                }
                int end = x + 1;
                while (end < size && set(end, y))
                    ++end;
                GdiOwner<HRGN> run(CreateRectRgn(x - c, y - c, end - c, y - c + 1));
                if (!run) return nullptr;
                CombineRgn(shape.get(), shape.get(), run.get(), RGN_OR);
                x = end;
            }
        // The picture copied from: a section of colour pixels (copied row by row, as solid fills
        // are), with the symbol as drawn over white.
        void* bits = nullptr;
        GdiOwner<HBITMAP> picture(colour_section(dc, size, size, &bits));
        GdiOwner<HDC> holder(CreateCompatibleDC(dc));
        if (!picture || !holder) return nullptr;
        stamp->before = SelectObject(holder.get(), picture.get());
        stamp->dc = std::move(holder);
        stamp->picture = std::move(picture);
        {
            GdiSelection from(scratch.get(), bitmap.get());
            BitBlt(stamp->dc.get(), 0, 0, size, size, scratch.get(), 0, 0, SRCCOPY);
        }
        // Its pixels as a copy sets them, for the runs of symbols set together.
        if (!bits) return nullptr;
        const auto* drawn = static_cast<const std::uint32_t*>(bits);
        stamp->box = RECT{c, c, -c, -c};
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (set(x, y)) {
                    stamp->pixels.push_back(
                        StampPixel{x - c, y - c, drawn[static_cast<std::size_t>(y) * size + x] | 0xFF000000u});
                    stamp->box.left = std::min<LONG>(stamp->box.left, x - c);
                    stamp->box.top = std::min<LONG>(stamp->box.top, y - c);
                    stamp->box.right = std::max<LONG>(stamp->box.right, x - c + 1);
                    stamp->box.bottom = std::max<LONG>(stamp->box.bottom, y - c + 1);
                }
        stamp->half = c;
        stamp->shape = std::move(shape);
        stamp->usable = true;
    }
    return stamp->usable ? stamp : nullptr;
}

// The stamp's picture copied about `pt` (device point `centre`) under the context's clip cut to
// the symbol's pixels.
void CVeltaDrawHelper::copy_stamp(HDC dc, NodeStamp& stamp, POINT pt, POINT centre)
{
    OffsetRgn(stamp.shape.get(), centre.x - stamp.at.x, centre.y - stamp.at.y);
    stamp.at = centre;
    const ClipHold hold(*this, dc);
    ExtSelectClipRgn(dc, stamp.shape.get(), RGN_AND);
    const int size = 2 * stamp.half + 1;
    BitBlt(dc, pt.x - stamp.half, pt.y - stamp.half, size, size, stamp.dc.get(), 0, 0, SRCCOPY);
}

// Only the clip changes while a copy is cut to symbols: it alone is put back (a kept region holds
// it meanwhile), which costs less than saving and restoring the whole state.
CVeltaDrawHelper::ClipHold::ClipHold(CVeltaDrawHelper& helper, HDC dc) : dc_(dc), held_(helper.held_clip_)
{
    if (!held_) held_.reset(CreateRectRgn(0, 0, 0, 0));
    had_ = held_ ? GetClipRgn(dc, held_.get()) : -1;
    if (had_ < 0) SaveDC(dc);
}

CVeltaDrawHelper::ClipHold::~ClipHold()
{
    if (had_ < 0)
        RestoreDC(dc_, -1);
    else
        SelectClipRgn(dc_, had_ ? held_.get() : nullptr);
}

HBITMAP colour_section(HDC dc, int w, int h, void** bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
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
