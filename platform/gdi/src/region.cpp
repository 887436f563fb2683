// Regions (device units) and the clipping of device contexts.
#include "emf_writer.h"
#include "internal.h"

#include <cstdlib>
#include <unordered_map>
#include <vector>

using namespace platform::gdi;

namespace {

RegionObject* rgn_of(HRGN h)
{
    // Callers test the result for null before they touch the region, so a handle that gives no
    // region object ends in their error return.
    return as<RegionObject>(h);
}

HRGN new_region(const QRegion& r)
{
    auto* obj = make_object<RegionObject>();
    obj->region = r;
    return obj;
}

QRect rect_of(int l, int t, int r, int b)
{
    // Region rectangles are normalised and exclude their right and bottom edges.
    const int x0 = std::min(l, r), x1 = std::max(l, r), y0 = std::min(t, b), y1 = std::max(t, b);
    // Equal edges enclose no pixel, so a call such as (5, 0, 5, 9) gives a null rectangle, and a
    // region made from it is empty.
    if (x0 == x1 || y0 == y1) return {};
    // QRect built from two points includes both corners, hence the 1 taken off. Corners (10, 20)
    // and (4, 8) are sorted to x 4..10 and y 8..20 and give the pixels 4..9 by 8..19.
    return QRect(QPoint(clamp_coord(x0), clamp_coord(y0)), QPoint(clamp_coord(x1) - 1, clamp_coord(y1) - 1));
}

QPolygon polygon_of(const POINT* pts, int count)
{
    QPolygon poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i)
        poly << QPoint(clamp_coord(pts[i].x), clamp_coord(pts[i].y));
    return poly;
}

// Scan-converting a polygon costs far more than moving a region, and a picture repeats its
// shapes (the marks of a network at each repaint, and at each scroll position moved by whole
// pixels): small polygons' regions are kept by their shape, placed at the first point, and
// moved to where they are asked for. Conversion is the same wherever a shape stands on the whole
// pixel grid, so the moved copy is the region the polygon makes there.
struct PolygonShapeKey {
    // Part of the key because one outline can fill differently: the middle of a five-pointed star
    // drawn in one stroke is a hole under odd-even and solid under winding.
    Qt::FillRule rule = Qt::OddEvenFill;
    // The first entry is (0, 0). The order counts, so the same outline begun at another corner is
    // a separate entry.
    std::vector<QPoint> offsets;  // from the first point
    bool operator==(const PolygonShapeKey&) const = default;
};
struct PolygonShapeHash {
    // Equality of the whole key decides a match, so two shapes with one hash cost time but cannot
    // be confused.
    size_t operator()(const PolygonShapeKey& k) const noexcept
    {
        size_t h = static_cast<size_t>(k.rule) * 0x9E3779B97F4A7C15ull;
        // The casts to unsigned keep a negative y in the low 32 bits. Widened with its sign, y =
        // -1 would set the upper half too and wipe out x.
        for (const QPoint& p : k.offsets)
            h = (h ^ (static_cast<size_t>(static_cast<unsigned>(p.x())) << 32 | static_cast<unsigned>(p.y()))) *
                0x100000001B3ull;
        return h;
    }
};

// The limit holds for each thread's cache separately, since the map is thread_local.
constexpr int kShapeCacheLimit = 1024;  // shapes kept before the cache starts afresh
constexpr int kShapeMaxPoints = 32;
constexpr int kShapeMaxCoord = 1 << 24;  // far inside the clamping limit
constexpr int kShapeMaxExtent = 1 << 16;

// Answers false, with `out` untouched, for a polygon outside the limits, and the caller then
// converts it directly. At least one point is required, because pts[0] is read before the loop.
bool cached_polygon_region(const POINT* pts, int count, Qt::FillRule rule, QRegion& out)
{
    if (count > kShapeMaxPoints) return false;
    const LONG x0 = pts[0].x, y0 = pts[0].y;
    PolygonShapeKey key;
    key.rule = rule;
    key.offsets.reserve(count);
    for (int i = 0; i < count; ++i) {
        const LONG x = pts[i].x, y = pts[i].y;
        if (std::abs(x) > kShapeMaxCoord || std::abs(y) > kShapeMaxCoord) return false;
        const LONG dx = x - x0, dy = y - y0;
        if (std::abs(dx) > kShapeMaxExtent || std::abs(dy) > kShapeMaxExtent) return false;
        // A triangle (100, 50), (110, 50), (100, 60) is stored as (0, 0), (10, 0), (0, 10), the
        // same key as that triangle standing at (300, 70).
        key.offsets.emplace_back(dx, dy);
    }
    // One map per thread, so neither lookup nor insertion needs a lock.
    thread_local std::unordered_map<PolygonShapeKey, QRegion, PolygonShapeHash> shapes;
    auto found = shapes.find(key);
    if (found == shapes.end()) {
        // Clearing invalidates every iterator into the map; `found` is assigned afresh by the
        // insertion below before it is used.
        if (shapes.size() >= kShapeCacheLimit) shapes.clear();
        // The region must be built before the next statement, which moves the key and its offsets
        // into the map.
        QRegion at_origin(QPolygon(QList<QPoint>(key.offsets.begin(), key.offsets.end())), rule);
        found = shapes.emplace(std::move(key), std::move(at_origin)).first;
    }
    // The stored region stays at the origin; only the copy handed out is moved to the first point.
    out = found->second.translated(x0, y0);
    return true;
}

QRect surface_rect(DcObject& dc)
{
    if (QImage* img = dc.raster()) return QRect(QPoint(0, 0), img->size());
    return QRect(0, 0, dc.width_px, dc.height_px);
}

QRegion current_clip(DcObject& dc)
{
    // With no clip set, the whole surface stands in for it, so combining operations always have a
    // region to start from.
    return dc.st.has_clip ? dc.st.clip : QRegion(surface_rect(dc));
}

// The part of the clip on the surface. A clip wholly on it is that part already: painters ask
// for it once or more per object drawn, and a complex clip is not cut again each time.
QRegion visible_clip(DcObject& dc)
{
    const QRect surface = surface_rect(dc);
    if (dc.st.has_clip && surface.contains(dc.st.clip.boundingRect())) return dc.st.clip;
    return current_clip(dc).intersected(surface);
}

// The region is stored as given, even where it reaches past the surface; visible_clip cuts it when
// it is needed. An empty region is still a clip, one that hides everything, unlike has_clip being
// false.
int set_clip(DcObject& dc, const QRegion& r)
{
    dc.st.has_clip = true;
    dc.st.clip = r;
    return region_type(r);
}

}  // namespace

// The function try block here and on each entry point below keeps C++ exceptions, such as a failed
// allocation, from reaching callers of a C interface; they get the failure value instead.
HRGN CreateRectRgn(int left, int top, int right, int bottom)
try {
    return new_region(QRegion(rect_of(left, top, right, bottom)));
} catch (...) {
    return nullptr;
}

HRGN CreateRectRgnIndirect(const RECT* rc)
try {
    return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
} catch (...) {
    return nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
try {
    const QRect r = rect_of(left, top, right, bottom);
    return new_region(r.isEmpty() ? QRegion() : QRegion(r, QRegion::Ellipse));
} catch (...) {
    return nullptr;
}

HRGN CreateEllipticRgnIndirect(const RECT* rc)
try {
    return rc ? CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
} catch (...) {
    return nullptr;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height)
try {
    const QRect r = rect_of(left, top, right, bottom);
    if (r.isEmpty()) return new_region({});
    QPainterPath p;
    // The arguments are the full width and height of the corner ellipse, while Qt takes radii.
    // Dividing by 2.0 keeps the half of an odd size: 5 gives 2.5.
    p.addRoundedRect(QRectF(r.left(), r.top(), r.width(), r.height()), std::abs(width) / 2.0, std::abs(height) / 2.0);
    QRegion region;
    for (const QPolygonF& poly : p.toFillPolygons())
        region = region.united(QRegion(poly.toPolygon()));
    return new_region(region);
} catch (...) {
    return nullptr;
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode)
try {
    // These checks run first because the cache lookup reads pts[0] and reserves room for `count`
    // points.
    if (!pts || count < 2 || count > (1 << 24) || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
    const Qt::FillRule rule = fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    QRegion region;
    if (!cached_polygon_region(pts, count, rule, region)) region = QRegion(polygon_of(pts, count), rule);
    return new_region(region);
} catch (...) {
    return nullptr;
}

HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polys, int fillMode)
try {
    if (!pts || !counts || polys <= 0 || polys > (1 << 20) || (fillMode != ALTERNATE && fillMode != WINDING))
        return nullptr;
    // All polygons go into one path so that the fill rule works across them: under ALTERNATE, a
    // square inside a larger one cuts a hole, which separate regions united together would fill.
    QPainterPath path;
    path.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    // Counts the points consumed so far. The limits allow 2^20 polygons of 2^24 points, far more
    // than an int can index.
    long long k = 0;
    for (int i = 0; i < polys; ++i) {
        // A bad count abandons the whole call. No region object exists until the end, so there is
        // nothing to release.
        if (counts[i] < 2 || counts[i] > (1 << 24)) return nullptr;
        path.addPolygon(QPolygonF(polygon_of(pts + k, counts[i])));
        path.closeSubpath();
        k += counts[i];
    }
    QRegion region;
    // Qt puts subpaths whose bounds overlap into the same polygon, so holes survive and the union
    // only joins separate groups. The polygons do not carry the fill rule, so it is passed again.
    for (const QPolygonF& poly : path.toFillPolygons())
        region = region.united(QRegion(poly.toPolygon(), path.fillRule()));
    return new_region(region);
} catch (...) {
    return nullptr;
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom)
try {
    RegionObject* r = rgn_of(rgn);
    if (!r) return FALSE;
    // The contents are replaced within the same object, so the handle stays valid for its holders.
    r->region = QRegion(rect_of(left, top, right, bottom));
    return TRUE;
} catch (...) {
    return FALSE;
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode)
try {
    RegionObject *d = rgn_of(dst), *a = rgn_of(src1), *b = rgn_of(src2);
    // `dst` must already be a region. `src2` is required only by the modes that read it, so
    // RGN_COPY may pass null there.
    if (!d || !a || mode < RGN_AND || mode > RGN_COPY || (mode != RGN_COPY && !b)) return ERROR;
    QRegion result;
    switch (mode) {
    case RGN_AND:
        result = a->region.intersected(b->region);
        break;
    case RGN_OR:
        result = a->region.united(b->region);
        break;
    case RGN_XOR:
        result = a->region.xored(b->region);
        break;
    case RGN_DIFF:
        result = a->region.subtracted(b->region);
        break;
    default:
        result = a->region;
        break;
    }
    // The result is complete before it is stored, so `dst` may also be one of the sources.
    d->region = result;
    return region_type(result);
} catch (...) {
    return 0;
}

BOOL EqualRgn(HRGN a, HRGN b)
try {
    RegionObject *x = rgn_of(a), *y = rgn_of(b);
    if (!x || !y) return ERROR;
    return x->region == y->region;
} catch (...) {
    return FALSE;
}

BOOL PtInRegion(HRGN rgn, int x, int y)
try {
    RegionObject* r = rgn_of(rgn);
    return r && r->region.contains(QPoint(x, y));
} catch (...) {
    return FALSE;
}

BOOL RectInRegion(HRGN rgn, const RECT* rc)
try {
    RegionObject* r = rgn_of(rgn);
    if (!r || !rc) return FALSE;
    const QRect q = rect_of(rc->left, rc->top, rc->right, rc->bottom);
    // The corners may come in either order, since rect_of sorts them; a rectangle with no area
    // hits nothing.
    return !q.isEmpty() && r->region.intersects(q);
} catch (...) {
    return FALSE;
}

int OffsetRgn(HRGN rgn, int dx, int dy)
try {
    RegionObject* r = rgn_of(rgn);
    if (!r) return ERROR;
    r->region.translate(dx, dy);
    return region_type(r->region);
} catch (...) {
    return 0;
}

int GetRgnBox(HRGN rgn, LPRECT rc)
try {
    RegionObject* r = rgn_of(rgn);
    if (!r || !rc) return ERROR;
    // QRect's right and bottom are the last pixels inside, RECT's the first outside. A region over
    // x 4..9 has right() 9 and is reported as 10.
    const QRect b = r->region.boundingRect();
    *rc = r->region.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return region_type(r->region);
} catch (...) {
    return 0;
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush)
try {
    DcObject* dc = dc_of(hdc);
    RegionObject* r = rgn_of(rgn);
    auto* b = as<BrushObject>(brush);
    // The arguments are checked before the hooks and the record, so a rejected call leaves no
    // trace in either.
    if (!dc || !r || !b) return FALSE;
    emf::hook_pattern(*dc, *b);
    emf::hook_region(*dc, emf::EMR_FILLRGN, r->region);
    GDI_RECORD(dc, "FillRgn", describe(rgn), describe(brush));
    fill_region(*dc, r->region, b);
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL PaintRgn(HDC hdc, HRGN rgn)
try {
    DcObject* dc = dc_of(hdc);
    RegionObject* r = rgn_of(rgn);
    if (!dc || !r) return FALSE;
    emf::hook_region(*dc, emf::EMR_PAINTRGN, r->region);
    GDI_RECORD(dc, "PaintRgn", describe(rgn));
    // Unlike FillRgn, this paints with the brush selected in the device context.
    fill_region(*dc, r->region, dc->st.brush);
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height)
try {
    DcObject* dc = dc_of(hdc);
    RegionObject* r = rgn_of(rgn);
    auto* b = as<BrushObject>(brush);
    if (!dc || !r || !b || width <= 0 || height <= 0 || width > kMaxCoord || height > kMaxCoord) return FALSE;
    emf::hook_pattern(*dc, *b);
    emf::hook_region(*dc, emf::EMR_FRAMERGN, r->region, width, height);
    GDI_RECORD(dc, "FrameRgn", describe(rgn), describe(brush), width, height);
    // The frame is the region less the region eroded by the frame's width and height.
    QRegion inner = r->region;
    // A pixel stays in `inner` only if the pixels `width` to its left and right are in the region
    // too. For a span 0..9 and width 2, the copies cover 2..11 and -2..7, leaving 2..7, so the
    // frame is 0, 1, 8 and 9.
    inner = inner.intersected(r->region.translated(width, 0)).intersected(r->region.translated(-width, 0));
    // The vertical copies are shifted from the original region, not from `inner`, so the two
    // directions do not compound.
    inner = inner.intersected(r->region.translated(0, height)).intersected(r->region.translated(0, -height));
    fill_region(*dc, r->region.subtracted(inner), b);
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL InvertRgn(HDC hdc, HRGN rgn)
try {
    DcObject* dc = dc_of(hdc);
    RegionObject* r = rgn_of(rgn);
    if (!dc || !r) return FALSE;
    emf::hook_region(*dc, emf::EMR_INVERTRGN, r->region);
    GDI_RECORD(dc, "InvertRgn", describe(rgn));
    // The rectangles of a QRegion do not overlap, which matters here: a pixel inverted twice would
    // return to its old colour.
    for (const QRect& q : r->region)
        raster_op(*dc, q, nullptr, DSTINVERT);
    return TRUE;
} catch (...) {
    return FALSE;
}

int SelectClipRgn(HDC hdc, HRGN rgn)
try {
    // A null region thus arrives with RGN_COPY, the one mode that accepts it, and removes the
    // clip.
    return ExtSelectClipRgn(hdc, rgn, RGN_COPY);
} catch (...) {
    return 0;
}

int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    if (RegionObject* given = rgn ? rgn_of(rgn) : nullptr) emf::hook_clip(*dc, given->region);
    GDI_RECORD(dc, "ExtSelectClipRgn", describe(rgn), mode);
    if (!rgn) {
        // Only a copy of no region is meaningful: it removes the clipping.
        if (mode != RGN_COPY) return ERROR;
        dc->st.has_clip = false;
        dc->st.clip = QRegion();
        return SIMPLEREGION;
    }
    RegionObject* r = rgn_of(rgn);
    if (!r) return ERROR;
    // On an unclipped context this is the whole surface, so RGN_DIFF with a region over the left
    // 10 columns of a 100-pixel-wide surface leaves columns 10..99.
    const QRegion cur = current_clip(*dc);
    switch (mode) {
    case RGN_AND:
        return set_clip(*dc, cur.intersected(r->region));
    case RGN_OR:
        return set_clip(*dc, cur.united(r->region));
    case RGN_XOR:
        return set_clip(*dc, cur.xored(r->region));
    case RGN_DIFF:
        return set_clip(*dc, cur.subtracted(r->region));
    default:
        return set_clip(*dc, r->region);
    }
} catch (...) {
    return 0;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return ERROR;
    GDI_RECORD(dc, "IntersectClipRect", left, top, right, bottom);
    // The rectangle is in logical units and is mapped first, whereas the regions given to
    // ExtSelectClipRgn are already in device units. An unclipped context becomes clipped by this
    // call.
    return set_clip(*dc, current_clip(*dc).intersected(device_rect(dc->st, left, top, right, bottom)));
} catch (...) {
    return 0;
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return ERROR;
    GDI_RECORD(dc, "ExcludeClipRect", left, top, right, bottom);
    return set_clip(*dc, current_clip(*dc).subtracted(device_rect(dc->st, left, top, right, bottom)));
} catch (...) {
    return 0;
}

int OffsetClipRgn(HDC hdc, int dx, int dy)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return ERROR;
    GDI_RECORD(dc, "OffsetClipRgn", dx, dy);
    // Without a clip there is nothing to move, and the context stays unclipped.
    if (!dc->st.has_clip) return SIMPLEREGION;
    const Scale k = scale_of(dc->st);
    // The offset is a logical distance, so only the scale applies to it, not an origin. At a scale
    // of 1.5, dx = 3 makes 4.5, which lround takes to 5, and -3 goes to -5.
    dc->st.clip.translate(static_cast<int>(std::lround(dx * k.sx)), static_cast<int>(std::lround(dy * k.sy)));
    return region_type(dc->st.clip);
} catch (...) {
    return 0;
}

int GetClipBox(HDC hdc, LPRECT rc)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !rc) return ERROR;
    const QRegion clip = visible_clip(*dc);
    if (clip.isEmpty()) {
        *rc = {0, 0, 0, 0};
        return NULLREGION;
    }
    const QRect b = clip.boundingRect();
    // The 1 is added before mapping, so that it counts as a device pixel: at two pixels per
    // logical unit, a right() of 99 gives 100 / 2 = 50. A mapping may flip an axis, so the corners
    // are sorted again below.
    POINT a = to_logical(dc->st, {b.left(), b.top()}), c = to_logical(dc->st, {b.right() + 1, b.bottom() + 1});
    *rc = {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
    return region_type(clip);
} catch (...) {
    return 0;
}

int GetClipRgn(HDC hdc, HRGN rgn)
try {
    DcObject* dc = dc_of(hdc);
    RegionObject* r = rgn_of(rgn);
    if (!dc || !r) return -1;
    // The answers are -1 for a bad handle, 0 for no clip, with `rgn` left as it was, and 1 for a
    // copied clip. The copy is not cut to the surface, unlike the box from GetClipBox.
    if (!dc->st.has_clip) return 0;
    r->region = dc->st.clip;
    return 1;
} catch (...) {
    return 0;
}

BOOL PtVisible(HDC hdc, int x, int y)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    // The point is logical and the clip is in device units, so it must be mapped before the test.
    const POINT d = to_device(dc->st, {x, y});
    return visible_clip(*dc).contains(QPoint(d.x, d.y));
} catch (...) {
    return FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* rc)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !rc) return FALSE;
    const QRect r = device_rect(dc->st, rc->left, rc->top, rc->right, rc->bottom);
    // Painters ask this for nearly every object they might draw: answered from the surface and
    // the clip as they stand, without a copy of the clip, and most misses from its bounds alone.
    // A rectangle meets another as a region's test has it, edges as they are (a rectangle of no
    // width still meets what its edges reach).
    const auto meets = [&r](const QRect& a) {
        // An empty QRect at x = 5 has left 5 and right 4, so against 0..9 both comparisons still
        // hold. One with neither width nor height is null and meets nothing.
        return !r.isNull() && r.right() >= a.left() && r.left() <= a.right() && r.bottom() >= a.top() &&
               r.top() <= a.bottom();
    };
    const QRect surface = surface_rect(*dc);
    if (!dc->st.has_clip) return !surface.isEmpty() && meets(surface);
    const QRect bounds = dc->st.clip.boundingRect();
    if (bounds.isEmpty() || !meets(bounds)) return FALSE;
    // The clip lies wholly on the surface, so it can be tested directly without being cut.
    if (surface.contains(bounds)) return dc->st.clip.intersects(r);
    // Here the clip reaches past the surface. It has to be cut first, or a rectangle touching only
    // the part outside would count as visible.
    return visible_clip(*dc).intersects(r);
} catch (...) {
    return FALSE;
}
