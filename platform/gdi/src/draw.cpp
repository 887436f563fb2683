// Lines, curves, closed shapes and paths.
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "emf_writer.h"
#include "internal.h"

using namespace platform::gdi;

namespace {

// to_device yields whole device units, so the points built here lie on whole coordinates before
// they reach Qt. Path points are stored already converted, so a later change of the mapping does
// not move them.
QPointF dev(const DcObject& dc, POINT p)
{
    const POINT d = to_device(dc.st, p);
    return QPointF(d.x, d.y);
}

// The device rectangle whose outline a shape follows: the right and bottom edges are exclusive,
// so the outline runs through the last pixel inside them. An inside-frame pen keeps its width
// inside the rectangle.
QRectF shape_rect(const DcObject& dc, int l, int t, int r, int b)
{
    const QRect d = device_rect(dc.st, l, t, r, b);
    // A device rectangle 10 units wide from 0 gives an outline from 0 to 9.
    QRectF f(d.left(), d.top(), d.width() - 1, d.height() - 1);
    if (dc.st.pen && (dc.st.pen->style & PS_STYLE_MASK) == PS_INSIDEFRAME) {
        // With a pen 5 wide, half is 2 and the outline 0 to 9 shrinks to 2 to 7, so the stroke's
        // outer edge stays where a one-pixel outline would lie. A one-pixel pen gives 0 and
        // changes nothing, and a box too small to give up that much on both sides keeps its
        // outline.
        const double half = (pen_device_width(dc) - 1) / 2.0;
        if (half > 0 && f.width() > 2 * half && f.height() > 2 * half) f.adjust(half, half, -half, -half);
    }
    return f;
}

// Adds `shape` to an open path, or draws it.
void emit_shape(DcObject& dc, const QPainterPath& shape, bool fill, bool stroke)
{
    // While a path is open nothing is drawn and `fill` and `stroke` are ignored; use_path settles
    // both when the path is used.
    if (dc.path.open) {
        dc.path.path.addPath(shape);
        return;
    }
    QPainterPath p = shape;
    p.setFillRule(dc.st.fill_mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    draw_path(dc, p, fill, stroke);
}

// Makes the current position the end of `p`, ready for a segment to be added. A new figure starts
// only if the path is empty or ends elsewhere: a needless moveTo would split one figure in two,
// and closing it would then join the wrong points.
void continue_from_current(DcObject& dc, QPainterPath& p)
{
    const QPointF c = dev(dc, dc.st.cur);
    if (p.elementCount() == 0 || p.currentPosition() != c) p.moveTo(c);
}

// Parametric angle (degrees, counter-clockwise on screen) of the point where the ray from the
// centre of `r` towards `radial` meets the ellipse.
double ellipse_angle(const QRectF& r, const QPointF& radial)
{
    // The floor of 0.5 on both radii keeps the divisions below from dividing by zero when the
    // rectangle is flat.
    const double rx = std::max(r.width() / 2, 0.5), ry = std::max(r.height() / 2, 0.5);
    const QPointF c = r.center();
    // The y term is negated because device y grows downwards. Dividing by the radii makes the
    // angle parametric, as Qt's arcs expect: with radii 100 and 50, a radial 100 right of and 50
    // above the centre gives 45 degrees, not the 26.6 of the plain direction.
    return std::atan2(-(radial.y() - c.y()) / ry, (radial.x() - c.x()) / rx) * 180.0 / std::numbers::pi;
}

// Returns the signed sweep from a1 to a2 in Qt's sense: positive is counter-clockwise, negative
// clockwise. From 350 to 10 degrees it is 20 counter-clockwise and -340 clockwise. Equal angles
// give a full turn, not an empty arc.
double arc_sweep(const DcObject& dc, double a1, double a2)
{
    if (dc.st.arc_dir == AD_COUNTERCLOCKWISE) {
        // fmod keeps the sign of its first operand, so the result lies between -360 and 360 and
        // adding one turn is enough to make it positive.
        double s = std::fmod(a2 - a1, 360.0);
        if (s <= 1e-9) s += 360.0;
        return s;
    }
    double s = std::fmod(a1 - a2, 360.0);
    if (s <= 1e-9) s += 360.0;
    return -s;
}

enum class ArcKind { Arc, Pie, Chord };

// Builds the outline in device units for the arc family. `start` and `sweep` may be null; ArcTo
// passes them to get the angles and lay the same arc onto another path.
QPainterPath arc_path(const DcObject& dc, int l, int t, int r, int b, int x1, int y1, int x2, int y2, ArcKind kind,
                      double* start, double* sweep)
{
    const QRectF rect = shape_rect(dc, l, t, r, b);
    const double a1 = ellipse_angle(rect, dev(dc, {x1, y1}));
    const double a2 = ellipse_angle(rect, dev(dc, {x2, y2}));
    const double s = arc_sweep(dc, a1, a2);
    QPainterPath p;
    if (kind == ArcKind::Pie) {
        // Starting at the centre makes arcTo add the first radius by itself, and closing the
        // subpath adds the second.
        p.moveTo(rect.center());
        p.arcTo(rect, a1, s);
        p.closeSubpath();
    } else {
        // Without this move, arcTo would first draw a line from the path's origin to the start of
        // the arc.
        p.arcMoveTo(rect, a1);
        p.arcTo(rect, a1, s);
        if (kind == ArcKind::Chord) p.closeSubpath();
    }
    if (start) *start = a1;
    if (sweep) *sweep = s;
    return p;
}

// The counts come in as long long so that int and DWORD both fit unchanged: a negative int stays
// negative and fails the minimum, and a large DWORD does not wrap. The upper limit is 16777216
// points.
bool valid_points(const POINT* pts, long long count, long long min)
{
    return pts && count >= min && count <= (1 << 24);
}

// Sets the pixels of `r` (device units, inclusive, on `img`) inside the clip's `pieces` (all of
// `r` when there is no clip).
void set_rect(QImage& img, uchar* bits, const QVarLengthArray<QRect, 16>* pieces, const QRect& r, QRgb colour)
{
    const auto put = [&](int l, int t, int rr, int b) {
        // A clip piece that misses the rectangle sideways gives l > rr, which would hand std::fill
        // a reversed range. One that misses it vertically needs no test, as the row loop does not
        // run.
        if (l > rr) return;
        const qsizetype stride = img.bytesPerLine();
        for (int y = t; y <= b; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(bits + y * stride);
            std::fill(row + l, row + rr + 1, colour);
        }
    };
    // Callers may pass an empty rectangle: the inside of a stroked box 2 pixels wide runs from l +
    // 1 to r - 1, which holds nothing.
    if (r.isEmpty()) return;
    if (!pieces) {
        put(r.left(), r.top(), r.right(), r.bottom());
        return;
    }
    // Pieces that overlapped would do no harm, since the same colour is simply written again.
    for (const QRect& c : *pieces)
        put(std::max(r.left(), c.left()), std::max(r.top(), c.top()), std::min(r.right(), c.right()),
            std::min(r.bottom(), c.bottom()));
}

// Draws a rectangle whose outline, if any, is a solid pen of one pixel and whose inside, if any,
// is a solid brush, copied onto a colour raster: the pixels the painter sets for it, set straight
// into the raster. A view draws many such small boxes. False when the rectangle or the context is
// not of that kind (nothing is drawn).
bool rectangle_direct(DcObject& dc, const QRect& d)
{
    // An open path has to collect the shape instead, and other raster operations need the old
    // pixel values. Below 2 pixels the opposite sides of the outline would fall together.
    if (dc.target != Target::Memory || dc.path.open || dc.st.rop2 != R2_COPYPEN || d.width() < 2 || d.height() < 2)
        return false;
    QImage* img = dc.raster();
    // set_rect writes whole QRgb values, so the raster must hold 32-bit pixels.
    if (!img || img->format() != QImage::Format_RGB32 || dc.st.bitmap->mono) return false;
    const bool stroke = pen_visible(dc), fill = brush_visible(dc, dc.st.brush);
    if (stroke && (pen_styled(dc) || pen_device_width(dc) > 1)) return false;
    if (fill && dc.st.brush->style != BS_SOLID) return false;
    // Wholly off the raster it sets nothing (a view passes many such over: the parts of its
    // network scrolled away). Only wholly inside it is drawn here: the painter clips a figure at
    // the raster's edges on its own terms.
    if (d.right() < 0 || d.bottom() < 0 || d.left() >= img->width() || d.top() >= img->height()) return true;
    if (d.left() < 0 || d.top() < 0 || d.right() >= img->width() || d.bottom() >= img->height()) return false;
    // With neither pen nor brush visible there is nothing to set, so the call counts as done.
    if (!stroke && !fill) return true;
    const PenObject* pen = dc.st.pen;
    const BrushObject* brush = dc.st.brush;
    // The clip's pieces that meet the rectangle, found once for its five parts; the pieces come
    // sorted by their tops.
    QVarLengthArray<QRect, 16> met;
    const QVarLengthArray<QRect, 16>* pieces = nullptr;
    if (dc.st.has_clip) {
        for (const QRect& c : dc.st.clip) {
            // The sort by tops allows the early stop: once a piece starts below the rectangle, so
            // do the ones after it.
            if (c.top() > d.bottom()) break;
            if (c.bottom() >= d.top() && c.right() >= d.left() && c.left() <= d.right()) met.push_back(c);
        }
        // A clip that misses the rectangle means done, not refused. Returning false would send it
        // to the painter for nothing.
        if (met.empty()) return true;
        pieces = &met;
    }
    // bits() detaches an image whose data is shared, which can copy it whole, so it is called
    // once, after the exits that set nothing, and the pointer is handed to set_rect.
    uchar* const bits = img->bits();
    // The painter fills the figure through the pixel centres inside the outline's path, which
    // runs through the last pixel inside the right and bottom edges; the pen then sets the
    // pixels along that path.
    const int l = d.left(), t = d.top(), r = d.right(), b = d.bottom();
    // For a box over pixels 10 to 19, a pen takes 10 and 19 and the fill 11 to 18. Without a pen
    // the fill covers 10 to 18 and the last column and row stay untouched.
    if (fill) {
        const QRgb c = to_rgb(resolve_color(brush->dc_brush ? dc.st.dc_brush : brush->color));
        set_rect(*img, bits, pieces,
                 stroke ? QRect(QPoint(l + 1, t + 1), QPoint(r - 1, b - 1)) : QRect(QPoint(l, t), QPoint(r - 1, b - 1)),
                 c);
    }
    if (stroke) {
        const QRgb c = to_rgb(resolve_color(pen->dc_pen ? dc.st.dc_pen : pen->color));
        // The two rows take the corners and the two columns run between them, so no pixel is
        // written twice. In a box 2 high the columns are empty and set_rect skips them.
        set_rect(*img, bits, pieces, QRect(QPoint(l, t), QPoint(r, t)), c);
        set_rect(*img, bits, pieces, QRect(QPoint(l, b), QPoint(r, b)), c);
        set_rect(*img, bits, pieces, QRect(QPoint(l, t + 1), QPoint(l, b - 1)), c);
        set_rect(*img, bits, pieces, QRect(QPoint(r, t + 1), QPoint(r, b - 1)), c);
    }
    return true;
}

}  // namespace

// Extends the open path or draws one line, then moves the current position, even when the pen is
// invisible. An exception is turned into FALSE, and the position then stays where it was.
BOOL LineTo(HDC hdc, int x, int y)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    GDI_RECORD(dc, "LineTo", x, y);
    const QPointF a = dev(*dc, dc->st.cur), b = dev(*dc, {x, y});
    if (dc->path.open) {
        continue_from_current(*dc, dc->path.path);
        dc->path.path.lineTo(b);
    } else if (pen_visible(*dc)) {
        // With an opaque background a styled pen takes two passes over the same line: the pen made
        // with the extra flag first, the pen itself on top.
        const bool gaps = dc->st.bk_mode == OPAQUE && pen_styled(*dc);
        const int rop = dc->st.rop2;
        // One line sets each of its pixels once, so Qt's raster operations are exact for it;
        // the two passes of an opaque styled line go through the exact per-pixel path, which
        // visits the pixels along the line only.
        const bool direct = !gaps && rop != R2_COPYPEN && rop != R2_NOP && rop != R2_BLACK && rop != R2_WHITE;
        QPen pen;  // made once a drawing needs it: a thin line into a raster does not
        // `draw` holds `pen` by reference, so a branch must assign it before passing `draw` on;
        // otherwise the line would be drawn with a default QPen.
        const auto draw = [&](QPainter& p) {
            if (gaps) {
                p.setPen(make_pen(*dc, dc->st.pen, true));
                p.drawLine(a, b);
            }
            if (direct) p.setCompositionMode(composition_for(rop));
            p.setPen(pen);
            p.drawLine(a, b);
        };
        // How far the pen reaches, for the lines the painter draws (a thin line needs none).
        const auto margin = [&] { return stroke_margin(*dc); };
        // The two-pass case is tested first because a single thin line could not stand for both
        // passes. When draw_thin_line returns true the line is finished and no pen is built.
        if (!gaps && draw_thin_line(*dc, a, b)) {
            // A one-pixel line: level or upright as runs, else pixel by pixel, straight into the
            // raster.
        } else if (direct) {
            const int m = margin();
            // The line may run left or up, which gives a negative size, hence normalized(). From
            // (10,20) to (4,8) with a margin of 2 the bounds cover x 2 to 11 and y 6 to 21.
            const QRect bounds = QRectF(a, b).normalized().toAlignedRect().adjusted(-m, -m, m, m);
            pen = make_pen(*dc, dc->st.pen);
            render(*dc, draw, false, &bounds, &pen);
        } else if (rop == R2_COPYPEN || !dc->raster()) {
            // Copied pixels need no walk along the line: its bounds are all render_stroke uses.
            const int m = margin();
            const QRect bounds = QRectF(a, b).normalized().toAlignedRect().adjusted(-m, -m, m, m);
            pen = make_pen(*dc, dc->st.pen);
            render(*dc, draw, true, &bounds, &pen);
        } else {
            // Reached on a raster for R2_NOP, R2_BLACK and R2_WHITE, and for a two-pass line under
            // any operation but R2_COPYPEN. The line is passed as a path so that its pixels can be
            // followed.
            QPainterPath line(a);
            line.lineTo(b);
            pen = make_pen(*dc, dc->st.pen);
            render_stroke(*dc, draw, line, margin(), &pen);
        }
    }
    // Kept in logical units, as given, and converted afresh by dev() at each use.
    dc->st.cur = {x, y};
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !valid_points(pts, count, 2)) return FALSE;
    GDI_RECORD(dc, "Polyline", rec_points(pts, count));
    QPainterPath p;
    p.moveTo(dev(*dc, pts[0]));
    for (int i = 1; i < count; ++i)
        p.lineTo(dev(*dc, pts[i]));
    // The current position is neither used nor moved here, unlike in PolylineTo.
    emit_shape(*dc, p, false, true);
    return TRUE;
} catch (...) {
    return FALSE;
}

// The line starts at the current position, so a single point is enough, and the last point becomes
// the new position.
BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD count)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !valid_points(pts, count, 1)) return FALSE;
    GDI_RECORD(dc, "PolylineTo", rec_points(pts, count));
    if (dc->path.open) {
        continue_from_current(*dc, dc->path.path);
        for (DWORD i = 0; i < count; ++i)
            dc->path.path.lineTo(dev(*dc, pts[i]));
    } else {
        QPainterPath p;
        p.moveTo(dev(*dc, dc->st.cur));
        for (DWORD i = 0; i < count; ++i)
            p.lineTo(dev(*dc, pts[i]));
        draw_path(*dc, p, false, true);
    }
    // valid_points has made sure that count is at least 1, so count - 1 cannot wrap.
    dc->st.cur = pts[count - 1];
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD polys)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !pts || !counts || polys == 0 || polys > (1u << 20)) return FALSE;
    if (emf::records_emf(*dc)) {
        const std::vector<std::uint32_t> n(counts, counts + polys);
        // The hook gets the figures only when every count passes the limits that the loop below
        // applies, so a call refused there is not handed over.
        if (std::all_of(n.begin(), n.end(), [](std::uint32_t c) { return c >= 2 && c <= (1u << 24); }))
            emf::hook_poly_poly(*dc, pts, n.data(), n.size(), false);
    }
    GDI_RECORD(dc, "PolyPolyline", polys);
    QPainterPath p;
    // `pts` holds the figures end to end and k runs on across them: with counts 3 and 2 the first
    // takes points 0 to 2 and the second 3 and 4.
    size_t k = 0;
    for (DWORD i = 0; i < polys; ++i) {
        // The figures gather in a local path, so a bad count part-way through returns with nothing
        // drawn and an open path unchanged.
        if (counts[i] < 2 || counts[i] > (1u << 24)) return FALSE;
        p.moveTo(dev(*dc, pts[k++]));
        for (DWORD j = 1; j < counts[i]; ++j)
            p.lineTo(dev(*dc, pts[k++]));
    }
    emit_shape(*dc, p, false, true);
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int count)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !valid_points(pts, count, 2)) return FALSE;
    GDI_RECORD(dc, "Polygon", rec_points(pts, count));
    QPainterPath p;
    p.moveTo(dev(*dc, pts[0]));
    for (int i = 1; i < count; ++i)
        p.lineTo(dev(*dc, pts[i]));
    // Adds the edge back to the first point, so callers need not repeat it.
    p.closeSubpath();
    emit_shape(*dc, p, true, true);
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polys)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !pts || !counts || polys <= 0 || polys > (1 << 20)) return FALSE;
    // The counts are checked before the copy to unsigned, where a negative one would turn into a
    // huge number.
    if (emf::records_emf(*dc) && std::all_of(counts, counts + polys, [](INT c) { return c >= 2 && c <= (1 << 24); })) {
        const std::vector<std::uint32_t> n(counts, counts + polys);
        emf::hook_poly_poly(*dc, pts, n.data(), n.size(), true);
    }
    GDI_RECORD(dc, "PolyPolygon", polys);
    // The polygons share one path so that the fill mode works across them: under the alternate
    // mode an area covered by two of them stays empty. Drawn one by one, the second would cover
    // the first.
    QPainterPath p;
    size_t k = 0;
    for (int i = 0; i < polys; ++i) {
        if (counts[i] < 2 || counts[i] > (1 << 24)) return FALSE;
        p.moveTo(dev(*dc, pts[k++]));
        for (int j = 1; j < counts[i]; ++j)
            p.lineTo(dev(*dc, pts[k++]));
        p.closeSubpath();
    }
    emit_shape(*dc, p, true, true);
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    GDI_RECORD(dc, "Rectangle", left, top, right, bottom);
    // False means that nothing was drawn, so the general route below can take over without
    // painting anything twice. It is also the answer while a path is open, and emit_shape then
    // adds the rectangle to it.
    if (rectangle_direct(*dc, device_rect(dc->st, left, top, right, bottom))) return TRUE;
    QPainterPath p;
    p.addRect(shape_rect(*dc, left, top, right, bottom));
    emit_shape(*dc, p, true, true);
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    GDI_RECORD(dc, "RoundRect", left, top, right, bottom, width, height);
    const QRectF r = shape_rect(*dc, left, top, right, bottom);
    // width and height are the full size of the corner ellipse, hence the halving. The radius is
    // held to half the outline: a width of 20 device units asks for 10, but on an outline 11 wide
    // it becomes 5.5.
    const double rx = std::min(device_length_x(dc->st, width) / 2, r.width() / 2);
    const double ry = std::min(device_length_y(dc->st, height) / 2, r.height() / 2);
    QPainterPath p;
    p.addRoundedRect(r, rx, ry);
    emit_shape(*dc, p, true, true);
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    GDI_RECORD(dc, "Ellipse", left, top, right, bottom);
    QPainterPath p;
    p.addEllipse(shape_rect(*dc, left, top, right, bottom));
    emit_shape(*dc, p, true, true);
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL Arc(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    GDI_RECORD(dc, "Arc", l, t, r, b, x1, y1, x2, y2);
    // An arc is open, so it is stroked without a fill, and the current position stays where it is.
    emit_shape(*dc, arc_path(*dc, l, t, r, b, x1, y1, x2, y2, ArcKind::Arc, nullptr, nullptr), false, true);
    return TRUE;
} catch (...) {
    return FALSE;
}

// Draws a line from the current position to the start of the arc, then the arc, and leaves the
// current position at the arc's end.
BOOL ArcTo(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    GDI_RECORD(dc, "ArcTo", l, t, r, b, x1, y1, x2, y2);
    double a1 = 0, s = 0;
    const QPainterPath arc = arc_path(*dc, l, t, r, b, x1, y1, x2, y2, ArcKind::Arc, &a1, &s);
    // The same rectangle that arc_path worked from; the angles in a1 and s are valid for this one
    // alone.
    const QRectF rect = shape_rect(*dc, l, t, r, b);
    QPainterPath p;
    p.moveTo(dev(*dc, dc->st.cur));
    QPainterPath tmp;
    // The scratch path serves to ask Qt for the point on the ellipse at angle a1, where the
    // joining line has to end.
    tmp.arcMoveTo(rect, a1);
    p.lineTo(tmp.currentPosition());
    p.arcTo(rect, a1, s);
    // Taken from the local path, which is built even when a path is open, so the end point is
    // known in both cases.
    const QPointF end = p.currentPosition();
    if (dc->path.open) {
        continue_from_current(*dc, dc->path.path);
        dc->path.path.lineTo(tmp.currentPosition());
        dc->path.path.arcTo(rect, a1, s);
    } else {
        draw_path(*dc, p, false, true);
    }
    // The end is a fractional device point, while the current position is a whole logical one, so
    // it is rounded to a device unit first and then mapped back.
    dc->st.cur = to_logical(dc->st, {static_cast<LONG>(std::lround(end.x())), static_cast<LONG>(std::lround(end.y()))});
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL Pie(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    GDI_RECORD(dc, "Pie", l, t, r, b, x1, y1, x2, y2);
    // The shape comes back closed by arc_path, so it can be filled as well as stroked.
    emit_shape(*dc, arc_path(*dc, l, t, r, b, x1, y1, x2, y2, ArcKind::Pie, nullptr, nullptr), true, true);
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL Chord(HDC hdc, int l, int t, int r, int b, int x1, int y1, int x2, int y2)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    GDI_RECORD(dc, "Chord", l, t, r, b, x1, y1, x2, y2);
    emit_shape(*dc, arc_path(*dc, l, t, r, b, x1, y1, x2, y2, ArcKind::Chord, nullptr, nullptr), true, true);
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL PolyBezier(HDC hdc, const POINT* pts, DWORD count)
try {
    DcObject* dc = dc_of(hdc);
    // One starting point and three more for each curve: 4, 7, 10 and so on. Other counts are
    // refused before anything is drawn.
    if (!dc || !valid_points(pts, count, 4) || (count - 1) % 3 != 0) return FALSE;
    GDI_RECORD(dc, "PolyBezier", rec_points(pts, count));
    QPainterPath p;
    p.moveTo(dev(*dc, pts[0]));
    // With 7 points i takes the values 1 and 4, and each curve starts where the one before it
    // ended.
    for (DWORD i = 1; i + 2 < count; i += 3)
        p.cubicTo(dev(*dc, pts[i]), dev(*dc, pts[i + 1]), dev(*dc, pts[i + 2]));
    emit_shape(*dc, p, false, true);
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL PolyBezierTo(HDC hdc, const POINT* pts, DWORD count)
try {
    DcObject* dc = dc_of(hdc);
    // The current position serves as the starting point, so the count is a plain multiple of
    // three.
    if (!dc || !valid_points(pts, count, 3) || count % 3 != 0) return FALSE;
    GDI_RECORD(dc, "PolyBezierTo", rec_points(pts, count));
    QPainterPath local;
    // `p` is either the open path itself or a local one drawn at the end, so the curves are built
    // by the same code. The local one is empty, so continue_from_current gives it its starting
    // point.
    QPainterPath& p = dc->path.open ? dc->path.path : local;
    continue_from_current(*dc, p);
    for (DWORD i = 0; i + 2 < count; i += 3)
        p.cubicTo(dev(*dc, pts[i]), dev(*dc, pts[i + 1]), dev(*dc, pts[i + 2]));
    if (!dc->path.open) draw_path(*dc, p, false, true);
    dc->st.cur = pts[count - 1];
    return TRUE;
} catch (...) {
    return FALSE;
}

// Runs through the points twice: once to check the types, once to build the path. Building starts
// after the check because `p` may be the open path, and a refusal half-way would leave part of the
// figure in it.
BOOL PolyDraw(HDC hdc, const POINT* pts, const BYTE* types, int count)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !valid_points(pts, count, 1) || !types) return FALSE;
    GDI_RECORD(dc, "PolyDraw", rec_points(pts, count), [&] {
        std::string s = "[";
        for (int i = 0; i < count; ++i)
            s += (i ? " " : "") + std::to_string(types[i]);
        return s + "]";
    }());
    // The whole sequence is checked before anything is drawn.
    for (int i = 0; i < count; ++i) {
        // The close flag can be combined with a line or curve type, so it is masked off before
        // comparing: a type of 3 is PT_LINETO (2) with PT_CLOSEFIGURE (1).
        const BYTE kind = types[i] & static_cast<BYTE>(~PT_CLOSEFIGURE);
        if (kind == PT_BEZIERTO) {
            // A curve takes three entries in a row, all of curve type. The range test comes first,
            // so the two types after it are not read past the end.
            if (i + 2 >= count || (types[i + 1] & ~PT_CLOSEFIGURE) != PT_BEZIERTO ||
                (types[i + 2] & ~PT_CLOSEFIGURE) != PT_BEZIERTO)
                return FALSE;
            i += 2;
        } else if (kind != PT_MOVETO && kind != PT_LINETO) {
            return FALSE;
        }
    }
    QPainterPath local;
    QPainterPath& p = dc->path.open ? dc->path.path : local;
    continue_from_current(*dc, p);
    for (int i = 0; i < count; ++i) {
        const BYTE kind = types[i] & static_cast<BYTE>(~PT_CLOSEFIGURE);
        if (kind == PT_MOVETO) {
            p.moveTo(dev(*dc, pts[i]));
        } else if (kind == PT_LINETO) {
            p.lineTo(dev(*dc, pts[i]));
        } else {
            p.cubicTo(dev(*dc, pts[i]), dev(*dc, pts[i + 1]), dev(*dc, pts[i + 2]));
            // Moves i to the curve's third entry, so the close test below reads the flag there;
            // flags on the first two entries have no effect.
            i += 2;
        }
        if (types[i] & PT_CLOSEFIGURE) p.closeSubpath();
    }
    if (!dc->path.open) draw_path(*dc, p, false, true);
    dc->st.cur = pts[count - 1];
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL BeginPath(HDC hdc)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    GDI_RECORD(dc, "BeginPath");
    // Starting again drops an earlier path, whether still open or finished but unused.
    dc->path = PathState{};
    dc->path.open = true;
    dc->path.path.moveTo(dev(*dc, dc->st.cur));
    return TRUE;
} catch (...) {
    return FALSE;
}

// Turns the open path into a ready one. use_path, PathToRegion and SelectClipPath accept a ready
// path only, and from here on drawing calls go to the target again.
BOOL EndPath(HDC hdc)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !dc->path.open) return FALSE;
    GDI_RECORD(dc, "EndPath");
    dc->path.open = false;
    dc->path.ready = true;
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL AbortPath(HDC hdc)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return FALSE;
    GDI_RECORD(dc, "AbortPath");
    // Drops the path in either state, and succeeds even if there was none.
    dc->path = PathState{};
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL CloseFigure(HDC hdc)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !dc->path.open) return FALSE;
    GDI_RECORD(dc, "CloseFigure");
    // Joins the figure's end to its start in the path; the context's current position is not
    // changed.
    dc->path.path.closeSubpath();
    return TRUE;
} catch (...) {
    return FALSE;
}

namespace {
// Whether each figure of `p` ends where it starts.
bool every_figure_closed(const QPainterPath& p)
{
    QPointF start;
    for (int i = 0; i < p.elementCount(); ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        if (e.isMoveTo()) {
            // A moveTo opens a new figure, so the element before it is the last point of the
            // previous one. For a curve that element is its end point, not a control point.
            if (i > 0 && QPointF(p.elementAt(i - 1)) != start) return false;
            start = e;
        }
    }
    // The last figure has no moveTo after it and is checked here. An empty path counts as closed.
    return p.elementCount() == 0 || QPointF(p.elementAt(p.elementCount() - 1)) == start;
}

// Draws the finished path and uses it up: a second call finds `ready` false and returns FALSE.
BOOL use_path(HDC hdc, const char* name, bool fill, bool stroke)
{
    DcObject* dc = dc_of(hdc);
    if (!dc || !dc->path.ready) return FALSE;
    GDI_RECORD(dc, name);
    // Taken, not shared: the fill rule set below would otherwise copy the path's elements.
    QPainterPath p = std::move(dc->path.path);
    // Cleared before drawing, so the path is spent even if the drawing throws.
    dc->path = PathState{};
    p.setFillRule(dc->st.fill_mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    if (fill && every_figure_closed(p)) {
        draw_paths(*dc, &p, stroke ? &p : nullptr);
    } else if (fill) {
        // Filling closes every open figure.
        QPainterPath closed;
        closed.setFillRule(p.fillRule());
        for (const QPolygonF& poly : p.toSubpathPolygons())
            closed.addPolygon(poly), closed.closeSubpath();
        // The fill gets the closed copy while the stroke gets the path as built, so an open figure
        // is filled without a line being drawn along its missing side.
        draw_paths(*dc, &closed, stroke ? &p : nullptr);
    } else {
        draw_path(*dc, p, false, true);
    }
    return TRUE;
}

QRegion path_region(const QPainterPath& path, int fill_mode)
{
    QRegion r;
    QPainterPath p = path;
    p.setFillRule(fill_mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    // Qt puts subpaths whose bounds overlap into one polygon, so holes survive the fill rule, and
    // the separate polygons are then united. toPolygon rounds the points to whole device units.
    for (const QPolygonF& poly : p.toFillPolygons())
        r = r.united(QRegion(poly.toPolygon(), fill_mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
    return r;
}
}  // namespace

BOOL StrokePath(HDC hdc)
try {
    return use_path(hdc, "StrokePath", false, true);
} catch (...) {
    return FALSE;
}
BOOL FillPath(HDC hdc)
try {
    return use_path(hdc, "FillPath", true, false);
} catch (...) {
    return FALSE;
}
BOOL StrokeAndFillPath(HDC hdc)
try {
    return use_path(hdc, "StrokeAndFillPath", true, true);
} catch (...) {
    return FALSE;
}

HRGN PathToRegion(HDC hdc)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !dc->path.ready) return nullptr;
    GDI_RECORD(dc, "PathToRegion");
    // The region is returned as a new handle, which passes to the caller. It is in device units,
    // like the path.
    auto* r = make_object<RegionObject>();
    r->region = path_region(dc->path.path, dc->st.fill_mode);
    dc->path = PathState{};
    return r;
} catch (...) {
    return nullptr;
}

BOOL SelectClipPath(HDC hdc, int mode)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !dc->path.ready || mode < RGN_AND || mode > RGN_COPY) return FALSE;
    GDI_RECORD(dc, "SelectClipPath", mode);
    auto* r = make_object<RegionObject>();
    // The region is needed only during this call; the owner releases it on return and also if
    // something below throws.
    const platform::GdiOwner<HRGN> owner(r);
    r->region = path_region(dc->path.path, dc->st.fill_mode);
    // The path is used up here, whatever ExtSelectClipRgn answers.
    dc->path = PathState{};
    // An empty clip region is a valid result and counts as success; ERROR alone gives FALSE.
    return ExtSelectClipRgn(hdc, r, mode) != ERROR;
} catch (...) {
    return FALSE;
}
