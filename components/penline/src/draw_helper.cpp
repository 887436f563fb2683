// The drawing object's settings, and the line-level drawing: plain, double and wavy lines, arrows
// pulled back to the node circles, arrowheads, the activity routes and the attribute pens.
#include "draw_helper.h"

#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/text/number.h>
#include <platform/ui/service.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace penline {

using platform::GdiOwner;
using platform::GdiSelection;

namespace {

constexpr int kClamp = 32000;

// Keeps coordinate differences within a fixed range without changing their sign: 50000 becomes
// 32000 and -50000 becomes -32000.
int clamp_diff(long v)
{
    return static_cast<int>(std::clamp<long>(v, -kClamp, kClamp));
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

// The offset of the two strokes of a double line from a line from a to b.
POINT double_offset(POINT a, POINT b, int node_radius)
{
    // The direction from b to a is turned by a quarter and scaled to half the node radius. For a
    // (0,0), b (100,0) and radius 10 the result is (0,-5); callers add it for one stroke and
    // subtract it for the other, so the strokes lie 10 apart.
    double ux = a.x - b.x, uy = a.y - b.y;
    const double len = std::hypot(ux, uy);
    // Two points that coincide have no direction; a horizontal one is assumed so that nothing is
    // divided by zero.
    if (len < 0.5) {
        ux = 1;
        uy = 0;
    } else {
        ux /= len;
        uy /= len;
    }
    const double h = node_radius / 2.0;
    return {-static_cast<LONG>(std::trunc(uy * h)), static_cast<LONG>(std::trunc(ux * h))};
}

// Writes without testing the pointer, so the caller must pass a valid one; get_checked is the form
// that answers null with E_INVALIDARG.
template <class T> HRESULT get_value(T* out, T value)
{
    *out = value;
    return S_OK;
}

template <class T> HRESULT get_checked(T* out, T value)
{
    if (!out) return E_INVALIDARG;
    *out = value;
    return S_OK;
}

// A value that fails its check leaves the field as it was, so the drawing code can rely on the
// ranges the setters enforce.
HRESULT put_if(bool ok, auto& field, auto value)
{
    if (!ok) return E_INVALIDARG;
    field = value;
    return S_OK;
}

// The cast turns a negative value into a large one, -1 into 65535, so a single comparison checks
// both ends of the range.
bool unsigned_at_most(SHORT v, int max)
{
    return static_cast<USHORT>(v) <= max;
}

}  // namespace

// An OLE_COLOR can name a system colour by index, which GDI does not understand, so it is
// translated first. If that fails the value is used as it is.
COLORREF resolve_colour(OLE_COLOR c)
{
    COLORREF r = 0;
    if (FAILED(OleTranslateColor(c, nullptr, &r))) r = c;
    return r;
}

// Leaves the current position at b. LineTo does not paint the last point itself.
void stroke(HDC dc, POINT a, POINT b)
{
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
}

bool raster_misses(HDC dc, std::initializer_list<POINT> points, int weight)
{
    // Only a picture in memory: a metafile or a printer keeps what it is given, clipped or not.
    if (points.size() == 0 || GetObjectType(dc) != OBJ_MEMDC) return false;
    RECT box{points.begin()->x, points.begin()->y, points.begin()->x, points.begin()->y};
    for (const POINT& p : points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    // More than a pen of the weight reaches past its points: half its width, its caps and the
    // mitred joins of a filled head's sharpest corner.
    const LONG margin = 4 * std::abs(weight) + 8;
    // The right and bottom edges of a RECT are exclusive, so one more is added to take in the
    // outermost points. A weight of 2 gives a margin of 16 on each side.
    box = RECT{box.left - margin, box.top - margin, box.right + margin + 1, box.bottom + margin + 1};
    return RectVisible(dc, &box) == FALSE;
}

// Gives the step from a node's centre to its circle in the direction of `to`, reduced to eight
// directions. With radius 10, a move of (100,30) has quotient 0 and gives (10,0); (100,60) rounds
// to 1 and gives (7,7); (100,250) rounds to 3 and gives (0,10).
POINT node_pull_back(POINT from, POINT to, int r)
{
    const int dx = clamp_diff(long(to.x) - from.x);
    const int dy = clamp_diff(long(to.y) - from.y);
    // A vertical move is settled first because the quotient below divides by dx. Equal points give
    // no offset at all.
    if (dx == 0) return {0, dy == 0 ? 0 : MulDiv(dy, r, std::abs(dy))};
    // The slope is taken as the rounded integer quotient: the eight directions are decided by it.
    const int k = std::abs(MulDiv(dy, 1, dx));
    // Multiplying by r and dividing by the absolute value leaves plus or minus r, so just the sign
    // of the difference survives.
    const int ox = MulDiv(dx, r, std::abs(dx));
    const int oy = dy == 0 ? 0 : MulDiv(dy, r, std::abs(dy));
    if (k == 0) return {ox, 0};
    if (k >= 3) return {0, oy};
    // On a diagonal both parts are shortened to 7/10, close to the cosine of 45 degrees, which
    // puts the point near the circle.
    return {MulDiv(ox, 7, 10), MulDiv(oy, 7, 10)};
}

// ---- Settings ---------------------------------------------------------------------------------

HRESULT CVeltaDrawHelper::get_NodeRadius(SHORT* p)
{
    return get_value(p, s_.NodeRadius);
}
// The radius must stay positive: besides the circles it sets the corner size of bent routes, the
// spacing of double lines and the default head length.
HRESULT CVeltaDrawHelper::put_NodeRadius(SHORT v)
{
    return put_if(v > 0, s_.NodeRadius, v);
}
HRESULT CVeltaDrawHelper::get_WaveHeight(SHORT* p)
{
    return get_value(p, s_.WaveHeight);
}
HRESULT CVeltaDrawHelper::put_WaveHeight(SHORT v)
{
    return put_if(v > 0, s_.WaveHeight, v);
}
HRESULT CVeltaDrawHelper::get_ArrowLength(SHORT* p)
{
    return get_value(p, s_.ArrowLength);
}
// Zero is allowed and means automatic: DrawArrowHead replaces a length below 1 with three node
// radii.
HRESULT CVeltaDrawHelper::put_ArrowLength(SHORT v)
{
    return put_if(v >= 0, s_.ArrowLength, v);
}
HRESULT CVeltaDrawHelper::get_ArrowDegree(SHORT* p)
{
    return get_value(p, s_.ArrowDegree);
}
// Accepts 0 to 90, but DrawArrowHead draws barbs for 15, 30, 45, 60 and 90 alone.
HRESULT CVeltaDrawHelper::put_ArrowDegree(SHORT v)
{
    return put_if(unsigned_at_most(v, 90), s_.ArrowDegree, v);
}
HRESULT CVeltaDrawHelper::get_ArrowType(SHORT* p)
{
    return get_value(p, s_.ArrowType);
}
HRESULT CVeltaDrawHelper::put_ArrowType(SHORT v)
{
    return put_if(unsigned_at_most(v, 4), s_.ArrowType, v);
}
HRESULT CVeltaDrawHelper::get_LineStyle(SHORT* p)
{
    return get_value(p, s_.LineStyle);
}
// Of the values 0 to 5, DrawLine treats 3 as a double line and 4 as a wavy one; the others are a
// single stroke with the current pen.
HRESULT CVeltaDrawHelper::put_LineStyle(SHORT v)
{
    return put_if(unsigned_at_most(v, 5), s_.LineStyle, v);
}
HRESULT CVeltaDrawHelper::get_LineShape(SHORT* p)
{
    return get_value(p, s_.LineShape);
}
HRESULT CVeltaDrawHelper::put_LineShape(SHORT v)
{
    return put_if(unsigned_at_most(v, 6), s_.LineShape, v);
}
HRESULT CVeltaDrawHelper::get_DispMode(SHORT* p)
{
    return get_value(p, s_.DispMode);
}
HRESULT CVeltaDrawHelper::put_DispMode(SHORT v)
{
    return put_if(unsigned_at_most(v, 3), s_.DispMode, v);
}
HRESULT CVeltaDrawHelper::get_PrintImage(LONG* p)
{
    return get_value(p, s_.PrintImage);
}
HRESULT CVeltaDrawHelper::put_PrintImage(LONG v)
{
    return put_if(true, s_.PrintImage, v);
}
HRESULT CVeltaDrawHelper::get_UnitWidth(LONG* p)
{
    return get_value(p, s_.UnitWidth);
}
HRESULT CVeltaDrawHelper::put_UnitWidth(LONG v)
{
    return put_if(v > 0, s_.UnitWidth, v);
}
HRESULT CVeltaDrawHelper::get_UnitHeight(LONG* p)
{
    return get_value(p, s_.UnitHeight);
}
HRESULT CVeltaDrawHelper::put_UnitHeight(LONG v)
{
    return put_if(v > 0, s_.UnitHeight, v);
}
HRESULT CVeltaDrawHelper::get_ArrowColor(OLE_COLOR* p)
{
    return get_value(p, s_.ArrowColor);
}
HRESULT CVeltaDrawHelper::put_ArrowColor(OLE_COLOR v)
{
    return put_if(true, s_.ArrowColor, v);
}
HRESULT CVeltaDrawHelper::get_ArrowWeight(SHORT* p)
{
    return get_value(p, s_.ArrowWeight);
}
// Unlike the other setters this one corrects a value instead of refusing it: 15 is stored as 10
// and -2 as 0, both with S_OK.
HRESULT CVeltaDrawHelper::put_ArrowWeight(SHORT v)
{
    s_.ArrowWeight = std::clamp<SHORT>(v, 0, 10);
    return S_OK;
}
HRESULT CVeltaDrawHelper::get_IsStartNodeOffset(LONG* p)
{
    return get_value(p, s_.IsStartNodeOffset);
}
HRESULT CVeltaDrawHelper::put_IsStartNodeOffset(LONG v)
{
    return put_if(true, s_.IsStartNodeOffset, v);
}
HRESULT CVeltaDrawHelper::get_IsEndNodeOffset(LONG* p)
{
    return get_value(p, s_.IsEndNodeOffset);
}
HRESULT CVeltaDrawHelper::put_IsEndNodeOffset(LONG v)
{
    return put_if(true, s_.IsEndNodeOffset, v);
}
HRESULT CVeltaDrawHelper::get_LeftLim(SHORT* p)
{
    return get_checked(p, s_.LeftLim);
}
// The four values choose the end shapes in box_outline: 0 straight, 1 pointed, 2 rounded, 3
// crossbar.
HRESULT CVeltaDrawHelper::put_LeftLim(SHORT v)
{
    return put_if(v >= 0 && v <= 3, s_.LeftLim, v);
}
HRESULT CVeltaDrawHelper::get_RightLim(SHORT* p)
{
    return get_checked(p, s_.RightLim);
}
HRESULT CVeltaDrawHelper::put_RightLim(SHORT v)
{
    return put_if(v >= 0 && v <= 3, s_.RightLim, v);
}
HRESULT CVeltaDrawHelper::get_BarHeight1(SHORT* p)
{
    return get_checked(p, s_.BarHeight1);
}
// A percentage of the unit height; 0 is refused because it would leave a bar without height.
HRESULT CVeltaDrawHelper::put_BarHeight1(SHORT v)
{
    return put_if(v != 0 && unsigned_at_most(v, 100), s_.BarHeight1, v);
}
HRESULT CVeltaDrawHelper::get_BarHeight2(SHORT* p)
{
    return get_checked(p, s_.BarHeight2);
}
HRESULT CVeltaDrawHelper::put_BarHeight2(SHORT v)
{
    return put_if(v != 0 && unsigned_at_most(v, 100), s_.BarHeight2, v);
}
HRESULT CVeltaDrawHelper::get_BarOffset(SHORT* p)
{
    return get_checked(p, s_.BarOffset);
}
HRESULT CVeltaDrawHelper::put_BarOffset(SHORT v)
{
    return put_if(v > 0, s_.BarOffset, v);
}
HRESULT CVeltaDrawHelper::get_STDx(LONG* p)
{
    return get_checked(p, s_.STDx);
}
// Together with STDy this is the intermediate point that the routes of line shapes 3 and 4 pass
// through.
HRESULT CVeltaDrawHelper::put_STDx(LONG v)
{
    return put_if(true, s_.STDx, v);
}
HRESULT CVeltaDrawHelper::get_STDy(LONG* p)
{
    return get_checked(p, s_.STDy);
}
HRESULT CVeltaDrawHelper::put_STDy(LONG v)
{
    return put_if(true, s_.STDy, v);
}
HRESULT CVeltaDrawHelper::get_IsSlant(LONG* p)
{
    return get_checked(p, s_.IsSlant);
}
HRESULT CVeltaDrawHelper::put_IsSlant(LONG v)
{
    return put_if(true, s_.IsSlant, v);
}
HRESULT CVeltaDrawHelper::get_HideType(SHORT* p)
{
    return get_checked(p, s_.HideType);
}
// Any value is stored. box_tools takes 0 to 2 as hide types, and paint_box takes 3 as the normal
// look.
HRESULT CVeltaDrawHelper::put_HideType(SHORT v)
{
    return put_if(true, s_.HideType, v);
}
HRESULT CVeltaDrawHelper::get_IsBarNet(LONG* p)
{
    return get_checked(p, s_.IsBarNet);
}
HRESULT CVeltaDrawHelper::put_IsBarNet(LONG v)
{
    return put_if(true, s_.IsBarNet, v);
}

HRESULT CVeltaDrawHelper::get_SelectedQLine2(IUnknown** pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = nullptr;
    // QueryInterface adds a reference that the caller has to release. With no line selected the
    // caller gets null and S_OK.
    return line_ ? line_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal)) : S_OK;
}

HRESULT CVeltaDrawHelper::get_SelectedQRect2(IUnknown** pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = nullptr;
    return box_ ? box_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal)) : S_OK;
}

// The line handed in is the one the samples draw with.
HRESULT CVeltaDrawHelper::put_SelectedQLine2(IUnknown* newVal)
{
    // The old line is released first, so null or an object without IQLine2 leaves no line
    // selected.
    line_.reset();
    if (!newVal) return S_FALSE;
    HRESULT hr = newVal->QueryInterface(IID_IQLine2, line_.put_void());
    // Success is reported as S_FALSE, the same as for null, so callers have to test with FAILED
    // and not compare with S_OK.
    return FAILED(hr) ? hr : S_FALSE;
}

HRESULT CVeltaDrawHelper::put_SelectedQRect2(IUnknown* newVal)
{
    // Follows the same rules as the line: the old box goes first, and a successful selection also
    // returns S_FALSE.
    box_.reset();
    if (!newVal) return S_FALSE;
    HRESULT hr = newVal->QueryInterface(IID_IQRect2, box_.put_void());
    return FAILED(hr) ? hr : S_FALSE;
}

HRESULT CVeltaDrawHelper::SetHDC(HDC hDC)
{
    // The handle itself is not kept, just whether it is a metafile and of which type; null and
    // every other kind of DC store 0.
    const DWORD type = hDC ? GetObjectType(hDC) : 0;
    dc_kind_ = (type == OBJ_METADC || type == OBJ_ENHMETADC) ? static_cast<int>(type) : 0;
    return S_OK;
}

// ---- Lines and arrows -------------------------------------------------------------------------

HRESULT CVeltaDrawHelper::DrawLine(HDC hDC, POINT pt1, POINT pt2, SHORT nLineStyle)
{
    if (nLineStyle == 3) {
        // The double line is two parallel strokes, each half a node radius away from the line
        // between the points.
        const POINT o = double_offset(pt1, pt2, s_.NodeRadius);
        stroke(hDC, {pt1.x + o.x, pt1.y + o.y}, {pt2.x + o.x, pt2.y + o.y});
        stroke(hDC, {pt1.x - o.x, pt1.y - o.y}, {pt2.x - o.x, pt2.y - o.y});
    } else if (nLineStyle == 4) {
        // The wave is built from steps along the line, each half a node radius long. The lower
        // limit of 3 keeps the step at 1.5 or more, so a tiny radius does not produce a flood of
        // points.
        const double step = std::max<int>(s_.NodeRadius, 3) / 2.0;
        double ux = pt2.x - pt1.x, uy = pt2.y - pt1.y;
        double len = std::hypot(ux, uy);
        if (len < 0.5) {
            len = 1;
            ux = 1;
            uy = 0;
        } else {
            ux /= len;
            uy /= len;
        }
        const int n = static_cast<int>(len / step);
        std::vector<POINT> pts;
        pts.reserve(std::max(n, 1) + 1);
        pts.push_back(pt1);
        double bx = pt1.x, by = pt1.y;
        for (int i = 1; i < n; ++i) {
            bx += ux * step;
            by += uy * step;
            // One wave takes six steps: two points on one side, one on the line, two on the other
            // side, one on the line. With radius 10 the step is 5, so a wave is 30 long and swings
            // 5 to each side, and a line of 60 holds two.
            const int phase = i % 6;
            const double side = (phase == 1 || phase == 2) ? step : (phase == 4 || phase == 5) ? -step : 0.0;
            pts.push_back({static_cast<LONG>(bx - uy * side), static_cast<LONG>(by + ux * side)});
        }
        // The exact end point is added last, so neither rounding nor the part of a step left over
        // opens a gap at the end.
        pts.push_back(pt2);
        Polyline(hDC, pts.data(), static_cast<int>(pts.size()));
    } else {
        stroke(hDC, pt1, pt2);
    }
    return S_OK;
}

HRESULT CVeltaDrawHelper::DrawArrow(HDC hDC, POINT pt1, POINT pt2, SHORT nLineStyle, LONG bNode, LONG /*bAccoss*/)
{
    if (pt1.x == pt2.x && pt1.y == pt2.y) return S_OK;
    if (bNode) {
        // The offset is worked out once from the two centres, before either end moves, and each
        // end is then shifted only if its own flag is set. Moving one end first could change the
        // rounded direction used for the other.
        const POINT o = node_pull_back(pt1, pt2, s_.NodeRadius);
        if (s_.IsStartNodeOffset) pt1 = {pt1.x + o.x, pt1.y + o.y};
        if (s_.IsEndNodeOffset) pt2 = {pt2.x - o.x, pt2.y - o.y};
    }
    HRESULT hr = DrawLine(hDC, pt1, pt2, nLineStyle);
    if (FAILED(hr)) return hr;
    return arrow_head_scaled(hDC, pt1, pt2, nLineStyle);
}

// Double and wavy lines carry a longer arrowhead.
HRESULT CVeltaDrawHelper::arrow_head_scaled(HDC dc, POINT pt1, POINT pt2, SHORT style)
{
    // DrawArrowHead reads the length from the shared settings, so the longer one, 15 for 10, is
    // stored for the call. Putting the old value back also undoes the default length that
    // DrawArrowHead stores when the setting is below 1.
    const SHORT saved = s_.ArrowLength;
    if (style == 3 || style == 4) s_.ArrowLength = static_cast<SHORT>(s_.ArrowLength * 3 / 2);
    HRESULT hr = DrawArrowHead(dc, pt1, pt2, s_.ArrowType);
    s_.ArrowLength = saved;
    return hr;
}

HRESULT CVeltaDrawHelper::DrawArrowHead(HDC hDC, POINT pt1, POINT pt2, SHORT nArrowType)
{
    // Type 0 draws two open barbs, 1 a filled triangle and 2 no head. The cast makes negative
    // values fail the same test.
    if (static_cast<USHORT>(nArrowType) >= 3) return E_INVALIDARG;
    if (nArrowType == 2) return S_OK;
    // The default is written to the settings, so when the method is called directly it stays in
    // force for later heads.
    if (s_.ArrowLength < 1) s_.ArrowLength = static_cast<SHORT>(3 * s_.NodeRadius);
    const double a = s_.ArrowLength;

    // Only the angles of the arrowhead table draw barbs; any other angle leaves the line bare.
    double degree = 0;
    switch (s_.ArrowDegree) {
    case 15:
    case 30:
    case 45:
    case 60:
    case 90:
        degree = s_.ArrowDegree;
        break;
    default:
        return S_OK;
    }
    if (static_cast<USHORT>(s_.ArrowWeight) > 30) return E_FAIL;

    // The unit vector points from the tip back along the line; the barbs are this vector turned by
    // the angle to either side.
    double ux = pt1.x - pt2.x, uy = pt1.y - pt2.y;
    const double len = std::hypot(ux, uy);
    if (len < 0.5) {
        ux = 1;
        uy = 0;
    } else {
        ux /= len;
        uy /= len;
    }
    const double rad = degree * 3.14159265358979323846 / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    // The angle is measured between the line and one barb, so the head opens to twice as much. For
    // a line from (0,0) to (100,0), length 10 and 45 degrees, the barbs end at (93,-7) and (93,7).
    const POINT b1{pt2.x + static_cast<LONG>(a * (c * ux - s * uy)), pt2.y + static_cast<LONG>(a * (s * ux + c * uy))};
    const POINT b2{pt2.x + static_cast<LONG>(a * (c * ux + s * uy)), pt2.y + static_cast<LONG>(a * (-s * ux + c * uy))};

    if (raster_misses(hDC, {pt2, b1, b2}, s_.ArrowWeight)) {
        // Nothing of it reaches the picture: only the pen's place moves as the strokes move it.
        if (nArrowType != 1) MoveToEx(hDC, b2.x, b2.y, nullptr);
        return S_OK;
    }
    const COLORREF colour = resolve_colour(s_.ArrowColor);
    // A metafile records each pen and brush it is given: only a picture in memory reuses them.
    const bool keep = GetObjectType(hDC) == OBJ_MEMDC;
    GdiOwner<HPEN> own_pen;
    HPEN pen = nullptr;
    // The kept pen is reused while weight and colour are both unchanged; a change of either makes
    // a new one.
    if (keep && arrow_pen_ && arrow_pen_weight_ == s_.ArrowWeight && arrow_pen_colour_ == colour) {
        pen = arrow_pen_.get();
    } else {
        own_pen.reset(CreatePen(PS_SOLID, s_.ArrowWeight, colour));
        pen = own_pen.get();
        if (keep && own_pen) {
            // Moving the owner does not change the handle, so `pen` stays valid. The pen replaced
            // here is not in use, because each call ends its selection before it returns.
            arrow_pen_ = std::move(own_pen);
            arrow_pen_weight_ = s_.ArrowWeight;
            arrow_pen_colour_ = colour;
        }
    }
    // If no pen could be made the head is still drawn, with the stock black pen, after a beep.
    if (!pen) MessageBeep(0);
    GdiSelection pen_sel(hDC, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(BLACK_PEN));
    if (nArrowType == 1) {
        GdiOwner<HBRUSH> own_brush;
        HBRUSH brush = nullptr;
        if (keep && arrow_brush_ && arrow_brush_colour_ == colour) {
            brush = arrow_brush_.get();
        } else {
            own_brush.reset(CreateSolidBrush(colour));
            brush = own_brush.get();
            if (keep && own_brush) {
                arrow_brush_ = std::move(own_brush);
                arrow_brush_colour_ = colour;
            }
        }
        GdiSelection brush_sel(hDC, brush);
        // The tip stands between the two barb ends, and the polygon closes along the back of the
        // head.
        const POINT tri[3] = {b1, pt2, b2};
        Polygon(hDC, tri, 3);
    } else {
        // Both barbs start at the tip, and the second stroke leaves the current position at b2, as
        // the skipped drawing above also does.
        stroke(hDC, pt2, b1);
        stroke(hDC, pt2, b2);
    }
    return S_OK;
}

HPEN CVeltaDrawHelper::make_dotted_pen(HDC dc, COLORREF colour) const
{
    // The old metafile format has no record for an extended pen, so it gets the simple dotted pen
    // of width 1.
    if (GetObjectType(dc) == OBJ_METADC) return CreatePen(PS_DOT, 1, colour);
    // On screen the pen has a third of the arrow weight but at least 1; for printing the full
    // weight counts. Weight 6 gives a screen pen of width 2 with dashes and gaps of 6 each. The
    // caller owns the pen.
    const DWORD w = s_.PrintImage ? std::max<int>(s_.ArrowWeight, 0) : std::max(1, MulDiv(s_.ArrowWeight, 1, 3));
    const LOGBRUSH lb{BS_SOLID, colour, 0};
    const DWORD dashes[2] = {3 * w, 3 * w};
    return ExtCreatePen(PS_GEOMETRIC | PS_JOIN_BEVEL | PS_ENDCAP_FLAT | PS_USERSTYLE, w, &lb, 2, dashes);
}

// An activity of zero duration (both ends in one column) is drawn as a dotted arrow.
void CVeltaDrawHelper::dummy_arrow(HDC dc, POINT pt1, POINT pt2)
{
    GdiOwner<HPEN> pen(make_dotted_pen(dc, resolve_colour(s_.ArrowColor)));
    {
        GdiSelection sel(dc, pen.get());
        stroke(dc, pt1, pt2);
    }
    DrawArrowHead(dc, pt1, pt2, s_.ArrowType);
}

// ---- Routes -----------------------------------------------------------------------------------

void CVeltaDrawHelper::draw_route(HDC dc, POINT pt1, POINT pt2, bool slant, LONG bAcross)
{
    // The curve offset is three fifths of the unit height, 24 for a height of 40. Shapes 1 and 2
    // differ only in its sign and so bulge to opposite sides.
    const int d = MulDiv(s_.UnitHeight, 3, 5);
    switch (s_.LineShape) {
    case 0:
        // The straight arrow asks DrawArrow for the node offsets; the other shapes receive the
        // node centres and work out their own.
        DrawArrow(dc, pt1, pt2, s_.LineStyle, 1, bAcross);
        break;
    case 1:
        curved_route(dc, pt1, pt2, -d, s_.LineStyle);
        break;
    case 2:
        curved_route(dc, pt1, pt2, d, s_.LineStyle);
        break;
    case 3:
    case 4:
        routed(dc, pt1, pt2, slant, s_.LineStyle);
        break;
    case 5:
        bent_down_across(dc, pt1, pt2, slant, s_.LineStyle);
        break;
    case 6:
        bent_across_down(dc, pt1, pt2, slant, s_.LineStyle);
        break;
    default:
        break;
    }
}

// The control point of the curved route: it bulges to one side for a negative offset and to the
// other for a positive one.
POINT curve_control(POINT pt1, POINT pt2, int offset)
{
    const double mx = (pt1.x + pt2.x) / 2.0, my = (pt1.y + pt2.y) / 2.0;
    const double dx = pt2.x - pt1.x, dy = pt2.y - pt1.y;
    // The lower limit avoids a division by zero when both points are the same.
    const double len = std::max(std::hypot(dx, dy), 1e-9);
    // The midpoint is moved at right angles to the line by the offset times the root of 2. From
    // (0,0) to (100,0), an offset of 20 gives (50,28) and -20 gives (50,-28). The curve itself
    // gets half as far, to 14.
    const double k = -std::abs(offset) * 1.41421356 / len;
    if (offset >= 0) return {static_cast<LONG>(mx + k * dy), static_cast<LONG>(my - k * dx)};
    return {static_cast<LONG>(mx - k * dy), static_cast<LONG>(my + k * dx)};
}

// A quadratic Bézier curve: t = 0 gives s, t = 1 gives e, and q pulls the curve without lying on
// it. For s (0,0), q (50,28) and e (100,0), the middle at t = 0.5 is (50,14).
POINT quad_point(POINT s, POINT q, POINT e, double t)
{
    const double x = s.x + 2 * t * (q.x - s.x) + t * t * (e.x - 2.0 * q.x + s.x);
    const double y = s.y + 2 * t * (q.y - s.y) + t * t * (e.y - 2.0 * q.y + s.y);
    return {static_cast<LONG>(x), static_cast<LONG>(y)};
}

void CVeltaDrawHelper::curved_route(HDC dc, POINT pt1, POINT pt2, int offset, SHORT style)
{
    if (pt1.x == pt2.x && pt1.y == pt2.y) return;
    const POINT q = curve_control(pt1, pt2, offset);
    const int r = std::max<int>(s_.NodeRadius, 3);
    // The curve leaves pt1 towards q and reaches pt2 coming from q, so the offsets follow these
    // directions and not the straight line between the nodes.
    const POINT os = node_pull_back(pt1, q, r);
    const POINT oe = node_pull_back(q, pt2, r);
    // Both ends in one column mean zero duration, which is drawn as a straight dotted arrow
    // without any bulge.
    if (pt1.x == pt2.x) {
        dummy_arrow(dc, pt1, pt2);
        return;
    }
    if (style == 4) {
        const POINT s = s_.IsStartNodeOffset ? POINT{pt1.x + os.x, pt1.y + os.y} : pt1;
        const POINT e = s_.IsEndNodeOffset ? POINT{pt2.x - oe.x, pt2.y - oe.y} : pt2;
        const double step = r / 2.0;
        // The number of wave points comes from the straight distance between the ends, not from
        // the length of the curve, so the steps along the curve are somewhat longer than `step`.
        const double len = std::hypot(double(e.x - s.x), double(e.y - s.y));
        const int n = static_cast<int>(len / step);
        std::vector<POINT> pts{s};
        double px = s.x, py = s.y;
        POINT last_base = s;
        for (int i = 1; i < n; ++i) {
            const double t = i * step / len;
            const double bx = s.x + 2 * t * (q.x - s.x) + t * t * (e.x - 2.0 * q.x + s.x);
            const double by = s.y + 2 * t * (q.y - s.y) + t * t * (e.y - 2.0 * q.y + s.y);
            // The step from the previous point on the curve serves as its direction there; the
            // wave swings at right angles to it. px and py therefore keep the undisturbed point
            // and not the one moved sideways.
            double vx = bx - px, vy = by - py;
            const double vl = std::hypot(vx, vy);
            if (vl > 0) {
                vx /= vl;
                vy /= vl;
            }
            const int phase = i % 6;
            const double side = (phase == 1 || phase == 2) ? step : (phase == 4 || phase == 5) ? -step : 0.0;
            pts.push_back({static_cast<LONG>(bx - vy * side), static_cast<LONG>(by + vx * side)});
            px = bx;
            py = by;
            last_base = {static_cast<LONG>(bx), static_cast<LONG>(by)};
        }
        pts.push_back(e);
        Polyline(dc, pts.data(), static_cast<int>(pts.size()));
        // The head is aimed from the last undisturbed point of the curve, so it follows the curve
        // and does not tilt with the wave.
        arrow_head_scaled(dc, last_base, e, 4);
        return;
    }
    // In this branch both ends are moved to the node circles whatever the offset flags say; only
    // the wavy branch above looks at them.
    const POINT s{pt1.x + os.x, pt1.y + os.y};
    const POINT e{pt2.x - oe.x, pt2.y - oe.y};
    POINT pts[11];
    double t = 0;
    for (int i = 0; i < 11; ++i, t += 0.1)
        pts[i] = quad_point(s, q, e, t);
    if (style == 3) {
        for (int i = 0; i < 10; ++i)
            DrawLine(dc, pts[i], pts[i + 1], 3);
    } else {
        Polyline(dc, pts, 11);
    }
    // The last of the ten segments gives the head its direction, which is close to that of the
    // curve at its end.
    arrow_head_scaled(dc, pts[9], pts[10], style == 3 ? 3 : 0);
}

void bend_curve(POINT g, POINT h, int r, bool down_first, POINT out[4])
{
    // The two control points make the curve leave g along the first leg's axis and arrive at h
    // along the second's. Going down first with g (0,90), h (10,100) and r 10, they are (0,95) and
    // (5,100).
    out[0] = g;
    out[1] = down_first ? POINT{g.x, g.y + (sign(h.y - g.y) * r) / 2} : POINT{g.x + (h.x - g.x) / 2, g.y};
    out[2] = down_first ? POINT{h.x - (h.x - g.x) / 2, h.y} : POINT{h.x, h.y - (sign(h.y - g.y) * r) / 2};
    out[3] = h;
}

// The rounded corner between the two legs of a bent route, from g to h around `centre`.
void CVeltaDrawHelper::bent_corner(HDC dc, POINT s, POINT g, POINT h, POINT centre, bool down_first, SHORT style)
{
    const int r = s_.NodeRadius;
    if (on_metafile()) {
        // Arc draws counter-clockwise from its first radial to its second; a turn the other way
        // is the same quarter drawn from its far end.
        const long cross = long(g.x - centre.x) * (h.y - centre.y) - long(g.y - centre.y) * (h.x - centre.x);
        const POINT a = cross < 0 ? g : h, b = cross < 0 ? h : g;
        auto arc = [&](int radius) {
            Arc(dc, centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius, a.x, a.y, b.x, b.y);
        };
        if (style == 3) {
            // The two strokes of a double line become arcs half a radius inside and outside the
            // single one, 5 and 15 for a radius of 10, to meet the offset legs.
            arc(r - r / 2);
            arc(r + r / 2);
        } else {
            arc(r);
        }
        return;
    }
    static constexpr BYTE kTypes[4] = {PT_MOVETO, PT_BEZIERTO, PT_BEZIERTO, PT_BEZIERTO};
    if (style != 3) {
        POINT pts[4];
        bend_curve(g, h, r, down_first, pts);
        PolyDraw(dc, pts, kTypes, 4);
        return;
    }
    // Double line: each stroke of the first leg bends to its own side of the second leg.
    const POINT o = double_offset(s, g, r);
    const POINT ends[2] = {{g.x + o.x, g.y + o.y}, {g.x - o.x, g.y - o.y}};
    POINT targets[2];
    if (down_first) {
        targets[0] = {h.x, h.y - r / 2};
        targets[1] = {h.x, h.y + r / 2};
    } else {
        targets[0] = {h.x - r / 2, h.y};
        targets[1] = {h.x + r / 2, h.y};
    }
    auto dist = [](POINT a, POINT b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); };
    // The strokes are paired with the ends that give the smaller total distance; the other pairing
    // would make the two curves cross.
    if (dist(ends[0], targets[0]) + dist(ends[1], targets[1]) > dist(ends[0], targets[1]) + dist(ends[1], targets[0]))
        std::swap(targets[0], targets[1]);
    const double lx = g.x - s.x, ly = g.y - s.y;
    for (int i = 0; i < 2; ++i) {
        const POINT e = ends[i], t = targets[i];
        POINT c1, c2;
        if (down_first) {
            // Scales the direction of the first leg so that c1 lies halfway to the target's
            // height. The curve thus continues the leg smoothly even when it is slanted. For s
            // (0,0), g (0,90), e (5,90) and t (10,95), c1 is (5,92) and c2 is (7,95).
            const double f = ly != 0 ? (t.y - e.y) / 2.0 / ly : 0;
            c1 = {static_cast<LONG>(e.x + lx * f), static_cast<LONG>(e.y + ly * f)};
            c2 = {(e.x + t.x) / 2, t.y};
        } else {
            const double f = lx != 0 ? (t.x - e.x) / 2.0 / lx : 0;
            c1 = {static_cast<LONG>(e.x + lx * f), static_cast<LONG>(e.y + ly * f)};
            c2 = {t.x, (e.y + t.y) / 2};
        }
        const POINT pts[4] = {e, c1, c2, t};
        PolyDraw(dc, pts, kTypes, 4);
    }
}

void CVeltaDrawHelper::bent_down_across(HDC dc, POINT pt1, POINT pt2, bool slant, SHORT style)
{
    if (pt1.x == pt2.x && pt1.y == pt2.y) return;
    const int r = s_.NodeRadius;
    // Only the signs are used, so one set of formulas serves all four directions.
    const int sx = sign(clamp_diff(long(pt2.x) - pt1.x)), sy = sign(clamp_diff(long(pt2.y) - pt1.y));
    const int start = s_.IsStartNodeOffset ? 1 : 0, end = s_.IsEndNodeOffset ? 1 : 0;
    if (pt1.x == pt2.x) {
        dummy_arrow(dc, {pt1.x, pt1.y + start * sy * r}, {pt2.x, pt2.y - end * sy * r});
        return;
    }
    // In one row there is nothing to bend. The ends are moved to the circles here, so DrawArrow is
    // told not to do it again.
    if (pt1.y == pt2.y) {
        DrawArrow(dc, {pt1.x + start * sx * r, pt1.y}, {pt2.x - end * sx * r, pt2.y}, style, 0, 0);
        return;
    }
    // From (0,0) to (100,100) with radius 10 and both offsets, the first leg runs (0,10) to
    // (0,90), the corner ends at (10,100) round centre (10,90), and the second leg ends at
    // (90,100). A slanted leg ends at (10,90) instead, and its corner moves one radius on to
    // (20,100).
    const POINT s{pt1.x, pt1.y + start * sy * r};
    const POINT g{slant ? pt1.x + sx * r : pt1.x, pt2.y - sy * r};
    const POINT h{slant ? pt1.x + 2 * sx * r : pt1.x + sx * r, pt2.y};
    bent_legs(dc, s, g, h, {pt2.x - end * sx * r, pt2.y}, {h.x, g.y}, true, style);
}

void CVeltaDrawHelper::bent_across_down(HDC dc, POINT pt1, POINT pt2, bool slant, SHORT style)
{
    if (pt1.x == pt2.x && pt1.y == pt2.y) return;
    const int r = s_.NodeRadius;
    const int sx = sign(clamp_diff(long(pt2.x) - pt1.x)), sy = sign(clamp_diff(long(pt2.y) - pt1.y));
    const int start = s_.IsStartNodeOffset ? 1 : 0, end = s_.IsEndNodeOffset ? 1 : 0;
    if (pt1.x == pt2.x) {
        dummy_arrow(dc, {pt1.x, pt1.y + start * sy * r}, {pt2.x, pt2.y - end * sy * r});
        return;
    }
    if (pt1.y == pt2.y) {
        DrawArrow(dc, {pt1.x + start * sx * r, pt1.y}, {pt2.x - end * sx * r, pt2.y}, style, 0, 0);
        return;
    }
    // The counterpart of bent_down_across with the horizontal leg first. For (0,0) to (100,100),
    // radius 10 and both offsets, the legs run (10,0) to (90,0) and (100,10) to (100,90). With a
    // slant the bend begins at (80,0) and ends at (90,10).
    const POINT s{pt1.x + start * sx * r, pt1.y};
    const POINT g{slant ? pt2.x - 2 * sx * r : pt2.x - sx * r, pt1.y};
    const POINT h{slant ? pt2.x - sx * r : pt2.x, pt1.y + sy * r};
    bent_legs(dc, s, g, h, {pt2.x, pt2.y - end * sy * r}, {g.x, h.y}, false, style);
}

void CVeltaDrawHelper::routed(HDC dc, POINT pt1, POINT pt2, bool slant, SHORT style)
{
    const POINT p{s_.STDx, s_.STDy};
    if (pt1.x != pt2.x) {
        // The route is two bends joined at the intermediate point. The first half is drawn without
        // a head and without an end offset, the second without a start offset, so no gap or arrow
        // appears at the joint. The head type is restored before the second half, which carries
        // the real head.
        const SHORT type = s_.ArrowType;
        const LONG end = s_.IsEndNodeOffset;
        s_.ArrowType = 2;
        s_.IsEndNodeOffset = 0;
        bent_down_across(dc, pt1, p, slant, style);
        s_.ArrowType = type;
        s_.IsEndNodeOffset = end;
        const LONG start = s_.IsStartNodeOffset;
        s_.IsStartNodeOffset = 0;
        bent_across_down(dc, p, pt2, slant, style);
        // The settings are shared with every later drawing, so each one changed here is put back.
        s_.IsStartNodeOffset = start;
    } else if (pt1.y != pt2.y) {
        bent_down_across(dc, pt1, pt2, slant, style);
    }
}

// ---- Attribute lines and pens -----------------------------------------------------------------

HRESULT CVeltaDrawHelper::DrawQLine(HDC hDC, POINT pt1, POINT pt2, IUnknown* pLine)
{
    platform::ComPtr<IQLine> line;
    // A null line is answered with E_NOINTERFACE, just like an object that does not support
    // IQLine.
    if (!pLine || FAILED(pLine->QueryInterface(IID_IQLine, line.put_void()))) return E_NOINTERFACE;
    SHORT style = 0, width = 0;
    OLE_COLOR colour = 0;
    line->GetProperty(&style, &width, &colour);
    GdiOwner<HPEN> pen(CreatePen(style, width, resolve_colour(colour)));
    GdiSelection sel(hDC, pen.get());
    stroke(hDC, pt1, pt2);
    return S_OK;
}

HRESULT CVeltaDrawHelper::DrawQLine2(HDC hDC, POINT pt1, POINT pt2, IUnknown* pLine2)
{
    platform::ComPtr<IQLine2> line;
    if (!pLine2 || FAILED(pLine2->QueryInterface(IID_IQLine2, line.put_void()))) return E_NOINTERFACE;
    // The print flag goes to the line before its pen is asked for, so that the line knows the
    // target when it makes the pen.
    line->put_IsPrint(s_.PrintImage);
    LONG ex = 0;
    line->get_IsExType(&ex);
    LONG_PTR h = 0;
    if (ex)
        line->CreatePenEx(&h);
    else
        line->CreatePen(&h);
    // The line owns its pen: it is only selected for the stroke.
    GdiSelection sel(hDC, reinterpret_cast<HGDIOBJ>(h));
    SHORT style = 0;
    line->get_Style(&style);
    // Styles 3 and 4 are shapes and not pen patterns, so DrawLine builds them from strokes. An
    // extended pen is drawn as one plain stroke whatever the style.
    if (!ex && (style == 3 || style == 4))
        DrawLine(hDC, pt1, pt2, style);
    else
        stroke(hDC, pt1, pt2);
    return S_OK;
}

namespace {

// The lengths of dashes and gaps are multiples of the width, so a pattern keeps its look on thick
// lines: style 1 at width 3 has dashes of 12 and gaps of 6. A negative width counts as 0. The
// caller owns the pen.
HPEN geometric_pen(int style, int width, COLORREF colour)
{
    const DWORD w = static_cast<DWORD>(std::max(width, 0));
    const LOGBRUSH lb{BS_SOLID, colour, 0};
    const DWORD base = PS_GEOMETRIC | PS_JOIN_BEVEL | PS_ENDCAP_FLAT;
    switch (style) {
    case 1: {
        const DWORD d[] = {4 * w, 2 * w};
        return ExtCreatePen(base | PS_USERSTYLE, w, &lb, 2, d);
    }
    case 2: {
        const DWORD d[] = {2 * w, 2 * w};
        return ExtCreatePen(base | PS_USERSTYLE, w, &lb, 2, d);
    }
    case 3: {
        const DWORD d[] = {8 * w, 2 * w, 2 * w, 2 * w};
        return ExtCreatePen(base | PS_USERSTYLE, w, &lb, 4, d);
    }
    case 4: {
        const DWORD d[] = {8 * w, 2 * w, 2 * w, 2 * w, 2 * w, 2 * w};
        return ExtCreatePen(base | PS_USERSTYLE, w, &lb, 6, d);
    }
    case 5:
        return ExtCreatePen(base | PS_NULL, w, &lb, 0, nullptr);
    default:
        return ExtCreatePen(base | PS_SOLID, w, &lb, 0, nullptr);
    }
}

}  // namespace

HRESULT CVeltaDrawHelper::SelectQLine(HDC hDC, IQLine* pLine, LONG_PTR* pholdpn)
{
    if (!pLine) return E_INVALIDARG;
    SHORT style = 0, width = 0;
    OLE_COLOR colour = 0;
    HRESULT hr = pLine->GetProperty(&style, &width, &colour);
    if (FAILED(hr)) return hr;
    // Styles outside 0 to 5 fail, and the handle returned is set to 0 so that the caller has no
    // stale value to select.
    if (static_cast<USHORT>(style) > 5) {
        if (pholdpn) *pholdpn = 0;
        return E_FAIL;
    }
    HPEN pen =
        style == 5 ? CreatePen(5, width, resolve_colour(colour)) : geometric_pen(style, width, resolve_colour(colour));
    // The new pen stays selected and is not kept here. The caller has to select the old pen back
    // from pholdpn and then delete the one it replaces.
    HGDIOBJ old = SelectObject(hDC, pen);
    if (pholdpn) *pholdpn = reinterpret_cast<LONG_PTR>(old);
    return S_OK;
}

HRESULT CVeltaDrawHelper::SelectQRect(HDC hDC, IQRect* pRect, LONG_PTR* pholdpn, LONG_PTR* pholdbr)
{
    if (!pRect) return E_INVALIDARG;
    SHORT style = 0, width = 0;
    OLE_COLOR frame = 0, fill = 0;
    LONG filled = 0;
    HRESULT hr = pRect->GetProperty(&style, &width, &frame, &fill, &filled);
    if (FAILED(hr)) return hr;
    if (static_cast<USHORT>(style) > 5) {
        if (pholdpn) *pholdpn = 0;
        if (pholdbr) *pholdbr = 0;
        return E_FAIL;
    }
    const COLORREF fc = resolve_colour(frame);
    // CreatePen supports dashed styles only up to a width of 1, so thicker patterned frames need a
    // geometric pen. Solid, empty and thin frames can use the simple one.
    HPEN pen = (style == 0 || style == 5 || width <= 1) ? CreatePen(style, width, fc) : geometric_pen(style, width, fc);
    // An unfilled rectangle gets an empty brush, which leaves what lies inside the frame visible.
    const LOGBRUSH lb{filled ? BS_SOLID : BS_NULL, resolve_colour(fill), 0};
    HBRUSH brush = CreateBrushIndirect(&lb);
    // As in SelectQLine, pen and brush stay selected and pass to the caller, who restores the old
    // pair and deletes the new one.
    HGDIOBJ old_pen = SelectObject(hDC, pen);
    HGDIOBJ old_brush = SelectObject(hDC, brush);
    if (pholdpn) *pholdpn = reinterpret_cast<LONG_PTR>(old_pen);
    if (pholdbr) *pholdbr = reinterpret_cast<LONG_PTR>(old_brush);
    return S_OK;
}

}  // namespace penline
