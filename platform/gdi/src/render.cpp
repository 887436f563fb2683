// Turning pens and brushes into Qt's, running drawing calls on each kind of surface, and the
// binary and ternary raster operations computed pixel by pixel on rasters.
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "internal.h"
#include "raster_rows.h"

namespace platform::gdi {

std::uint32_t rop2_apply(int rop2, std::uint32_t pen, std::uint32_t dst)
{
    // R2 codes are a truth table over (pen, destination) bits, offset by one.
    const unsigned table = static_cast<unsigned>(rop2 - 1) & 0xF;
    std::uint32_t r = 0;
    if (table & 1) r |= ~pen & ~dst;
    if (table & 2) r |= ~pen & dst;
    if (table & 4) r |= pen & ~dst;
    if (table & 8) r |= pen & dst;
    return r & 0xFFFFFF;
}

std::uint32_t rop3_apply(DWORD rop, std::uint32_t pat, std::uint32_t src, std::uint32_t dst)
{
    // The third byte of a ternary code is its truth table over (pattern, source, destination).
    const unsigned table = (rop >> 16) & 0xFF;
    std::uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(table & (1u << i))) continue;
        r |= ((i & 4) ? pat : ~pat) & ((i & 2) ? src : ~src) & ((i & 1) ? dst : ~dst);
    }
    return r & 0xFFFFFF;
}

namespace {

// Sets `n` pixels to `colour`, sixteen bytes a store: the compilers' plain loop stores one pixel
// at a time at the default optimisation level, and whole rows of the view are filled so.
void fill_pixels(QRgb* d, int n, QRgb colour)
{
    using Pixels4 = std::uint32_t __attribute__((vector_size(16)));
    const Pixels4 v = {colour, colour, colour, colour};
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        std::memcpy(d + x, &v, sizeof v);
        std::memcpy(d + x + 4, &v, sizeof v);
    }
    for (; x < n; ++x)
        d[x] = colour;
}

// Calls `fn` with each row of the raster piece `a`, first to last, as a pointer to its first pixel
// and the row's number. The raster is detached once, not per row as scanLine() would. For a
// narrow piece the rows a few ahead are asked for early: it touches a new cache line, often a new
// page, on each row, which the processor's own prefetching does not follow. A wide row is a
// stream the processor follows by itself, where asking as well only slows it.
template <class Fn> void for_each_row(QImage& img, const QRect& a, Fn fn)
{
    constexpr int kAhead = 6, kNarrow = 64;
    const qsizetype stride = img.bytesPerLine();
    const qsizetype last = 4 * (qsizetype(a.width()) - 1);
    const int ahead_until = a.width() < kNarrow ? a.bottom() - kAhead : a.top() - 1;
    uchar* row = img.bits() + a.top() * stride + 4 * qsizetype(a.left());
    for (int y = a.top(); y <= a.bottom(); ++y, row += stride) {
        if (y <= ahead_until) {
            __builtin_prefetch(row + kAhead * stride, 1);
            __builtin_prefetch(row + kAhead * stride + last, 1);
        }
        fn(reinterpret_cast<QRgb*>(row), y);
    }
}

bool hatch_on(int hatch, int x, int y)
{
    switch (hatch) {
    case HS_HORIZONTAL:
        return y == 7;
    case HS_VERTICAL:
        return x == 7;
    case HS_FDIAGONAL:
        return x == y;
    case HS_BDIAGONAL:
        return x + y == 7;
    case HS_CROSS:
        return x == 7 || y == 7;
    case HS_DIAGCROSS:
        return x == y || x + y == 7;
    default:
        return false;
    }
}

}  // namespace

QPainter::CompositionMode composition_for(int rop2)
{
    switch (rop2) {
    case R2_XORPEN:
        return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTXORPEN:
        return QPainter::RasterOp_NotSourceXorDestination;
    case R2_NOT:
        return QPainter::RasterOp_NotDestination;
    case R2_MASKPEN:
        return QPainter::RasterOp_SourceAndDestination;
    case R2_MERGEPEN:
        return QPainter::RasterOp_SourceOrDestination;
    case R2_MASKNOTPEN:
        return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN:
        return QPainter::RasterOp_NotSource;
    case R2_MERGENOTPEN:
        return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MASKPENNOT:
        return QPainter::RasterOp_SourceAndNotDestination;
    case R2_MERGEPENNOT:
        return QPainter::RasterOp_SourceOrNotDestination;
    case R2_NOTMASKPEN:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_NOTMERGEPEN:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

namespace {

void setup(QPainter& p, const DcObject& dc, bool external)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    if (dc.st.has_clip)
        p.setClipRegion(dc.st.clip, external && p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    else if (!external)
        p.setClipping(false);
}

// The kept painter of a memory context as setup leaves a painter, set at its own level where the
// save and restore around each drawing keep it: the hints once it is opened, the clip only when
// the context's clip has changed since. Setting a complex clip costs more than many drawings.
void settle_kept(QPainter& p, DcObject& dc)
{
    if (!dc.kept_settled) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.setRenderHint(QPainter::TextAntialiasing, true);
    }
    const bool same_clip =
        dc.kept_settled && dc.kept_clipped == dc.st.has_clip && (!dc.st.has_clip || dc.kept_clip == dc.st.clip);
    if (!same_clip) {
        if (dc.st.has_clip)
            p.setClipRegion(dc.st.clip, Qt::ReplaceClip);
        else
            p.setClipping(false);
        dc.kept_clipped = dc.st.has_clip;
        dc.kept_clip = dc.st.has_clip ? dc.st.clip : QRegion();
    }
    dc.kept_settled = true;
}

// The picture painter of a metafile as setup leaves a painter, at the save level it keeps (see
// DcObject::picture_settled): only what differs from that level is set, so the picture records
// no state that did not change. ReplaceClip as setup uses on the painter's unclipped state.
void settle_picture(QPainter& p, DcObject& dc)
{
    if (dc.picture_settled && dc.picture_clipped && !dc.st.has_clip) dc.end_picture_level();
    if (!dc.picture_settled) {
        p.save();
        dc.picture_settled = true;
    }
    if (p.worldTransform() != dc.base_transform) p.setWorldTransform(dc.base_transform);
    if (p.testRenderHint(QPainter::Antialiasing)) p.setRenderHint(QPainter::Antialiasing, false);
    if (p.testRenderHint(QPainter::SmoothPixmapTransform)) p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!p.testRenderHint(QPainter::TextAntialiasing)) p.setRenderHint(QPainter::TextAntialiasing, true);
    if (dc.st.has_clip && (!dc.picture_clipped || dc.picture_clip != dc.st.clip)) {
        p.setClipRegion(dc.st.clip, Qt::ReplaceClip);
        dc.picture_clipped = true;
        dc.picture_clip = dc.st.clip;
    }
}

void quantize_mono(QImage& img)
{
    const int w = img.width();
    const int h = img.height();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qGray(line[x]) >= 128 ? 0xFFFFFFFF : 0xFF000000;
    }
}

std::vector<qreal> dash_pattern(const PenObject* pen, bool cosmetic, double width_dev, const DcState& s)
{
    const DWORD kind = pen->style & PS_STYLE_MASK;
    std::vector<qreal> d;
    if (cosmetic) {
        switch (kind) {
        case PS_DASH:
            d = {18, 6};
            break;
        case PS_DOT:
            d = {3, 3};
            break;
        case PS_DASHDOT:
            d = {9, 6, 3, 6};
            break;
        case PS_DASHDOTDOT:
            d = {9, 3, 3, 3, 3, 3};
            break;
        case PS_ALTERNATE:
            d = {1, 1};
            break;
        case PS_USERSTYLE:
            for (DWORD v : pen->user_style)
                d.push_back(static_cast<qreal>(v));
            break;
        default:
            break;
        }
    } else {
        // Geometric dashes scale with the pen's width; user styles are in logical units.
        switch (kind) {
        case PS_DASH:
            d = {3, 1};
            break;
        case PS_DOT:
            d = {1, 1};
            break;
        case PS_DASHDOT:
            d = {3, 1, 1, 1};
            break;
        case PS_DASHDOTDOT:
            d = {3, 1, 1, 1, 1, 1};
            break;
        case PS_USERSTYLE:
            for (DWORD v : pen->user_style)
                d.push_back(device_length_x(s, static_cast<double>(v)) / std::max(width_dev, 1.0));
            break;
        default:
            break;
        }
    }
    if (d.size() % 2) d.insert(d.end(), d.begin(), d.end());
    return d;
}

}  // namespace

bool pen_visible(const DcObject& dc)
{
    return dc.st.pen && (dc.st.pen->style & PS_STYLE_MASK) != PS_NULL;
}

bool brush_visible(const DcObject&, const BrushObject* brush)
{
    return brush && brush->style != BS_NULL;
}

namespace {
struct PenGeometry {
    bool cosmetic = true;
    double width = 0;
    bool styled = false;
};

PenGeometry pen_geometry(const DcObject& dc, const PenObject* pen)
{
    PenGeometry g;
    const DWORD kind = pen->style & PS_STYLE_MASK;
    if (pen->extended) {
        g.cosmetic = (pen->style & PS_TYPE_MASK) != PS_GEOMETRIC;
        g.width = g.cosmetic ? 0 : std::round(device_length_x(dc.st, pen->width));
        if (!g.cosmetic && g.width < 1) g.width = 1;
        g.styled = kind != PS_SOLID && kind != PS_INSIDEFRAME && kind != PS_NULL;
    } else {
        g.width = pen->width == 0 ? 1 : std::round(device_length_x(dc.st, pen->width));
        g.cosmetic = g.width <= 1;
        // Dashed styles exist for one-pixel pens only; wider pens draw solid.
        g.styled = g.cosmetic && kind >= PS_DASH && kind <= PS_DASHDOTDOT;
    }
    if (g.cosmetic) g.width = 0;
    return g;
}
}  // namespace

namespace {
// The context's ThinLine as its pen, raster and raster operation now make it.
ThinLine make_thin_line(DcObject& dc)
{
    if (dc.st.rop2 != R2_COPYPEN || !pen_visible(dc)) return {};
    QImage* img = dc.raster();
    if (!img || (dc.st.bitmap && dc.st.bitmap->mono)) return {};
    const QImage::Format format = img->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return {};
    const PenObject* pen = dc.st.pen;
    // Pens of one pixel go through Qt's thin-line stroker: a cosmetic pen, or a geometric one a
    // pixel wide.
    const PenGeometry g = pen_geometry(dc, pen);
    if (!g.cosmetic && g.width != 1) return {};
    ThinLine t;
    t.styled = g.styled;
    if (g.styled) {
        // The pattern the painter is given; one it leaves solid stays solid.
        const QList<qreal> pattern = make_pen(dc, pen).dashPattern();
        if (pattern.size() > ThinLine::kMaxDashes) return {};
        t.dashes = static_cast<int>(pattern.size());
        long long forward = 0, backward = 0;
        for (int i = 0; i < t.dashes; ++i) {
            forward += static_cast<int>(std::max(1., pattern[i] * 64.));
            backward += static_cast<int>(std::max(1., pattern[t.dashes - 1 - i] * 64.));
            if (forward > (1 << 24) || backward > (1 << 24)) return {};
            t.forward[i] = static_cast<int>(forward);
            t.backward[i] = static_cast<int>(backward);
            t.whole_pixels = t.whole_pixels && t.forward[i] - (i ? t.forward[i - 1] : 0) >= 64;
        }
        t.length = static_cast<int>(forward);
        if (t.dashes && t.length % 64 == 0 && t.length / 64 <= ThinLine::kMaxPeriod &&
            std::all_of(t.forward, t.forward + t.dashes, [](int end) { return end % 64 == 0; })) {
            t.period = t.length / 64;
            for (int backwards = 0; backwards < 2; ++backwards) {
                // A pixel's place in the pattern is at its middle, half a pixel into the start; a
                // line walked backwards runs through the pattern from its far end.
                const int* ends = backwards ? t.backward : t.forward;
                for (int p = 0, index = 0; p < t.period; ++p) {
                    while (64 * p + 32 >= ends[index])
                        ++index;
                    t.lit[backwards][p] = (index + (backwards ? 0 : 1)) & 1;
                }
                for (int p = t.period - 1; p >= 0; --p)
                    t.alike[backwards][p] = p + 1 < t.period && t.lit[backwards][p + 1] == t.lit[backwards][p]
                                                ? t.alike[backwards][p + 1] + 1
                                                : 1;
                for (int p = 0; p < t.period; ++p)
                    if (t.lit[backwards][p])
                        t.lit_at[backwards][t.lit_count[backwards]++] = static_cast<std::uint8_t>(p);
            }
        }
    }
    t.img = img;
    // An opaque colour is the same word in each of the formats above.
    t.colour = 0xFF000000u | to_rgb(resolve_color(pen->dc_pen ? dc.st.dc_pen : pen->color));
    t.caps = !g.cosmetic && (pen->style & PS_ENDCAP_MASK) != PS_ENDCAP_FLAT;
    return t;
}

// The context's ThinLine: kept while what it was made from stays the same, as it does from line
// to line of a drawing.
const ThinLine& thin_line_target(DcObject& dc)
{
    const PenObject* pen = dc.st.pen;
    const QImage* img = dc.raster();
    const int format = img ? static_cast<int>(img->format()) : 0;
    const bool mono = dc.st.bitmap && dc.st.bitmap->mono;
    const COLORREF colour = pen ? (pen->dc_pen ? dc.st.dc_pen : pen->color) : 0;
    const auto same_pen = [&](KeptThinLine& k) {
        if (k.pen == pen && (!pen || k.serial == pen->serial)) return true;
        if (!pen || !k.pen || k.style != pen->style || k.width != pen->width || k.extended != pen->extended ||
            k.brush_style != pen->brush_style || k.hatch != pen->hatch || k.dc_pen != pen->dc_pen ||
            k.user_style != pen->user_style)
            return false;
        k.pen = pen;
        k.serial = pen->serial;
        return true;
    };
    for (KeptThinLine& k : dc.thin_lines)
        if (k.valid && k.img == img && k.format == format && k.mono == mono && k.rop2 == dc.st.rop2 &&
            k.vp_cx == dc.st.vp_ext.cx && k.win_cx == dc.st.win_ext.cx && k.colour == colour && same_pen(k))
            return k.line;
    KeptThinLine& k = dc.thin_lines[dc.next_thin_line++ % std::size(dc.thin_lines)];
    k.line = make_thin_line(dc);
    k.valid = true;
    k.pen = pen;
    k.serial = pen ? pen->serial : 0;
    if (pen) {
        k.style = pen->style;
        k.width = pen->width;
        k.extended = pen->extended;
        k.brush_style = pen->brush_style;
        k.hatch = pen->hatch;
        k.user_style = pen->user_style;
        k.dc_pen = pen->dc_pen;
    }
    k.img = img;
    k.format = format;
    k.mono = mono;
    k.rop2 = dc.st.rop2;
    k.vp_cx = dc.st.vp_ext.cx;
    k.win_cx = dc.st.win_ext.cx;
    k.colour = colour;
    return k.line;
}

// Calls put(x, y) for each pixel Qt's aliased thin-line stroker sets for the single segment a-b
// on a device of `size` pixels (a != b), before any clip: the same pixels, as the pictures of
// the painter's lines must not change when the layer draws them itself.
//
// The stroker first cuts the segment, in floating point, to one pixel beyond the device on each
// side. It then steps along the longer axis in 26.6 fixed point from pixel centre to pixel centre,
// and along the other in 16.16, rounding half a step towards the line's rise; the last pixel is
// left out unless the ends are capped, which lengthen the line by half a pixel at each end.
//
// Only the pixels inside one of the `count` disjoint `pieces` (on the device) are passed on. Each
// piece is walked on its own, over the stretch of the longer axis where the line can be inside
// it, so a line through a clip of many narrow pieces walks little more than the pixels it sets.
// A dash of a level line comes as one call, put_run(x, y, n, along_x): n pixels from (x, y) along
// the row or down the column. A stretch of pixels wholly inside a piece comes as one call too,
// put_steps(m, n, at, step, along_x): n pixels from m on along the major axis (x when along_x),
// the minor coordinate of each at >> 16, `at` moving on by `step` from pixel to pixel.
// A line that rises a pixel only every few pixels, solid or with a pattern of whole pixels, comes
// as the stretches where its minor coordinate stays the same: put_span(x, y, n, along_x, place,
// dir), n pixels from (x, y) along the row or down the column, the first at `place` in the pen's
// pattern walked the way `dir` says (0 forwards, 1 backwards; no place for a solid pen).
// The largest step (16.16) of the minor coordinate walked in stretches: a pixel's rise every four
// pixels or more. Steeper lines change their minor coordinate too often for a stretch to pay.
constexpr long long kSpanStep = 65536 / 4;

template <class Put, class PutRun, class PutSteps, class PutSpan>
void walk_thin_line(QPointF a, QPointF b, const ThinLine& pen, QSize size, const QRect* pieces, int count, Put put,
                    PutRun put_run, PutSteps put_steps, PutSpan put_span)
{
    const bool caps = pen.caps;
    double x1 = a.x(), y1 = a.y(), x2 = b.x(), y2 = b.y();
    const double left = -1, right = size.width() + 1, top = -1, bottom = size.height() + 1;
    // The order of these steps and of each expression is the stroker's: the cut ends must come
    // out the same to the last bit.
    if (x1 < left) {
        if (x2 <= left) return;
        y1 += (y2 - y1) / (x2 - x1) * (left - x1);
        x1 = left;
    } else if (x1 > right) {
        if (x2 >= right) return;
        y1 += (y2 - y1) / (x2 - x1) * (right - x1);
        x1 = right;
    }
    if (x2 < left) {
        y2 += (y2 - y1) / (x2 - x1) * (left - x2);
        x2 = left;
    } else if (x2 > right) {
        y2 += (y2 - y1) / (x2 - x1) * (right - x2);
        x2 = right;
    }
    if (y1 < top) {
        if (y2 <= top) return;
        x1 += (x2 - x1) / (y2 - y1) * (top - y1);
        y1 = top;
    } else if (y1 > bottom) {
        if (y2 >= bottom) return;
        x1 += (x2 - x1) / (y2 - y1) * (bottom - y1);
        y1 = bottom;
    }
    if (y2 < top) {
        x2 += (x2 - x1) / (y2 - y1) * (top - y2);
        y2 = top;
    } else if (y2 > bottom) {
        x2 += (x2 - x1) / (y2 - y1) * (bottom - y2);
        y2 = bottom;
    }
    const auto fixed = [](double v) { return static_cast<long long>(static_cast<int>(v * 64.)); };
    const long long fx1 = fixed(x1), fy1 = fixed(y1), fx2 = fixed(x2), fy2 = fixed(y2);
    // Along the major axis m from m1 to m2, the minor axis n moving from n1 to n2; `extent(r)` is a
    // piece's {first m, last m, first n, last n}.
    const auto walk = [&](long long m1, long long n1, long long m2, long long n2, auto extent, auto set, auto set_run,
                          auto set_steps, auto set_span) {
        const bool backwards = m1 > m2;
        if (backwards) {
            std::swap(m1, m2);
            std::swap(n1, n2);
        }
        const long long step = (n2 - n1) * 65536 / (m2 - m1);  // 16.16, cut towards zero
        long long n = n1 << 10;
        if (caps) {
            m1 -= 32;
            n -= step >> 1;
            m2 += 32;
        }
        const long long start = (m1 + 32) >> 6;
        const long long end = (m2 + 32) >> 6;
        if (start == end) return;
        n += (((start << 6) + (step > 0 ? 32 : 0) - m1) * step) >> 6;
        // The minor coordinate of the pixel at m is (n + (m - start) * step) >> 16, as the stroker
        // adds the step pixel by pixel.
        const auto minor = [&](long long m) { return (n + (m - start) * step) >> 16; };
        const auto floor_div = [](long long p, long long q) { return p / q - ((p % q != 0) && ((p < 0) != (q < 0))); };
        // The dashes start at the line's first end, half a pixel before the first pixel's centre;
        // a line walked backwards runs through the pattern from its far end. Each pixel moves
        // on one pixel's length, and at most one dash or gap however short they are.
        const int* ends = backwards ? pen.backward : pen.forward;
        const int on = backwards ? 0 : 1;
        long long offset0 = 0;
        if (pen.dashes) {
            offset0 = backwards ? pen.length - (end - start) * 64 + 32 : 32;
            offset0 %= pen.length;
            if (offset0 < 0) offset0 += pen.length;
        }
        if (pen.dashes && !pen.whole_pixels) {
            // A dash or gap shorter than a pixel holds the pattern back a pixel: walked from the start.
            long long offset = offset0;
            int index = 0;
            while (offset >= ends[index])
                ++index;
            for (long long m = start; m < end; ++m) {
                if ((index + on) & 1) {
                    const long long v = minor(m);
                    for (int i = 0; i < count; ++i) {
                        const auto [m_lo, m_hi, n_lo, n_hi] = extent(pieces[i]);
                        if (m >= m_lo && m <= m_hi && v >= n_lo && v <= n_hi) {
                            set(m, v);
                            break;
                        }
                    }
                }
                offset += 64;
                if (offset >= ends[index] && ++index == pen.dashes) index = 0;
                while (offset >= pen.length)
                    offset -= pen.length;
            }
            return;
        }
        // Dashes and gaps all of whole pixels from the pattern's start (the common dotted and
        // dashed lines): which pixels of the pattern are lit is known from the pen, and the walk
        // goes a dash or a gap at a time through that, where finding each dash's end costs more
        // than its pixels.
        const int period = pen.period;
        const std::uint8_t* lit = pen.lit[backwards ? 1 : 0];
        const std::uint8_t* alike = pen.alike[backwards ? 1 : 0];
        const int first_place = period ? static_cast<int>((offset0 - 32) / 64) : 0;
        for (int i = 0; i < count; ++i) {
            const auto [m_lo, m_hi, n_lo, n_hi] = extent(pieces[i]);
            // The `count` pixels from `from` on within the piece: the minor coordinate carried
            // from pixel to pixel, as the stroker adds the step.
            const auto pixels = [&, n_lo = n_lo, n_hi = n_hi](long long from, long long count) {
                const unsigned long long across = static_cast<unsigned long long>(n_hi - n_lo);
                long long at = n + (from - start) * step;
                // The minor coordinate only rises or only falls: when the first and the last
                // pixel are inside the piece, so are all between.
                const long long first = at >> 16, last = (at + (count - 1) * step) >> 16;
                if (static_cast<unsigned long long>(first - n_lo) <= across &&
                    static_cast<unsigned long long>(last - n_lo) <= across) {
                    set_steps(from, count, at, step);
                    return;
                }
                for (long long m = from; m < from + count; ++m, at += step) {
                    const long long v = at >> 16;
                    if (static_cast<unsigned long long>(v - n_lo) <= across) set(m, v);
                }
            };
            long long lo = std::max(start, m_lo), hi = std::min(end - 1, m_hi);
            // Where the minor coordinate is within the piece, give or take a pixel.
            if (step > 0) {
                lo = std::max(lo, start + floor_div((n_lo << 16) - n, step) - 1);
                hi = std::min(hi, start + floor_div(((n_hi + 1) << 16) - n, step) + 1);
            } else if (step < 0) {
                lo = std::max(lo, start + floor_div(((n_hi + 1) << 16) - n, step) - 1);
                hi = std::min(hi, start + floor_div((n_lo << 16) - n, step) + 1);
            }
            if (lo > hi) continue;
            if ((period || !pen.dashes) && std::abs(step) <= kSpanStep) {
                // A stretch at a time where the minor coordinate stays: its first pixel is where
                // the stroker's sum first reaches the next whole pixel (or falls below this one).
                // The ends of [lo, hi] may lie a pixel outside the piece: such a stretch is left.
                int place = period ? static_cast<int>((first_place + (lo - start)) % period) : 0;
                long long at = n + (lo - start) * step;
                for (long long m = lo; m <= hi;) {
                    const long long v = at >> 16;
                    long long run = hi - m + 1;
                    // Below 2^17 over at most kSpanStep: unsigned 32-bit division is exact here.
                    if (step > 0)
                        run = std::min<long long>(run, static_cast<std::uint32_t>(((v + 1) << 16) - at + step - 1) /
                                                           static_cast<std::uint32_t>(step));
                    else if (step < 0)
                        run = std::min<long long>(
                            run, static_cast<std::uint32_t>(at - (v << 16)) / static_cast<std::uint32_t>(-step) + 1);
                    if (v >= n_lo && v <= n_hi) set_span(m, run, v, place, backwards ? 1 : 0);
                    m += run;
                    at += run * step;
                    if (period) place = static_cast<int>((place + run) % period);
                }
                continue;
            }
            if (period) {
                int place = static_cast<int>((first_place + (lo - start)) % period);
                for (long long m = lo; m <= hi;) {
                    const int run = static_cast<int>(std::min<long long>(alike[place], hi - m + 1));
                    if (!lit[place]) {
                    } else if (step == 0) {
                        // A level line's dash: one row or column of pixels.
                        const long long v = minor(m);
                        if (v >= n_lo && v <= n_hi) set_run(m, run, v);
                    } else {
                        pixels(m, run);
                    }
                    m += run;
                    place += run;
                    if (place == period) place = 0;
                }
                continue;
            }
            // With dashes and gaps of whole pixels, the pattern's place at a pixel is its place
            // at the start moved on a pixel's length per pixel.
            long long offset = 0;
            int index = 0;
            if (pen.dashes) {
                offset = (offset0 + 64 * (lo - start)) % pen.length;
                while (offset >= ends[index])
                    ++index;
            }
            // A dash or gap at a time: its pixels all share its place in the pattern, and a gap's
            // pixels are passed over without a look at each.
            for (long long m = lo; m <= hi;) {
                long long run = hi - m + 1;
                if (pen.dashes) run = std::min(run, (ends[index] - offset + 63) / 64);
                if (!pen.dashes || ((index + on) & 1)) pixels(m, run);
                m += run;
                if (pen.dashes) {
                    offset += 64 * run;
                    if (offset >= ends[index] && ++index == pen.dashes) index = 0;
                    while (offset >= pen.length)
                        offset -= pen.length;
                }
            }
        }
    };
    const long long dx = std::abs(fx2 - fx1), dy = std::abs(fy2 - fy1);
    using Extent = std::array<long long, 4>;
    if (dx < dy)
        walk(
            fy1, fx1, fy2, fx2,
            [](const QRect& r) {
                return Extent{r.top(), r.bottom(), r.left(), r.right()};
            },
            [&](long long y, long long x) { put(x, y); },
            [&](long long y, int n, long long x) { put_run(x, y, n, false); },
            [&](long long y, long long n, long long at, long long step) { put_steps(y, n, at, step, false); },
            [&](long long y, long long n, long long x, int place, int dir) { put_span(x, y, n, false, place, dir); });
    else if (dx > 0)
        walk(
            fx1, fy1, fx2, fy2,
            [](const QRect& r) {
                return Extent{r.left(), r.right(), r.top(), r.bottom()};
            },
            [&](long long x, long long y) { put(x, y); },
            [&](long long x, int n, long long y) { put_run(x, y, n, true); },
            [&](long long x, long long n, long long at, long long step) { put_steps(x, n, at, step, true); },
            [&](long long x, long long n, long long y, int place, int dir) { put_span(x, y, n, true, place, dir); });
}
}  // namespace

namespace {
// Sets `n` pixels down a column from `d`, rows `stride` bytes apart, four a turn. Each row is a
// new cache line, often a new page, which the processor's own prefetching does not follow: the
// rows sixteen ahead are asked for early, which here beat four and eight ahead.
void fill_column(uchar* d, qsizetype stride, long long n, QRgb colour)
{
    long long k = 0;
    for (const qsizetype four = 4 * stride; k + 4 <= n; k += 4, d += four) {
        if (k + 20 <= n) {
            __builtin_prefetch(d + 16 * stride, 1);
            __builtin_prefetch(d + 17 * stride, 1);
            __builtin_prefetch(d + 18 * stride, 1);
            __builtin_prefetch(d + 19 * stride, 1);
        }
        *reinterpret_cast<QRgb*>(d) = colour;
        *reinterpret_cast<QRgb*>(d + stride) = colour;
        *reinterpret_cast<QRgb*>(d + 2 * stride) = colour;
        *reinterpret_cast<QRgb*>(d + 3 * stride) = colour;
    }
    for (; k < n; ++k, d += stride)
        *reinterpret_cast<QRgb*>(d) = colour;
}

bool fill_level_line(DcObject& dc, const ThinLine& t, QPoint a, QPoint b)
{
    QImage* img = t.img;
    constexpr int kLimit = 1 << 24;
    for (const int v : {a.x(), a.y(), b.x(), b.y()})
        if (v < -kLimit || v > kLimit) return false;
    // Whichever way it runs, the stroker sets the pixels from the lower end up to the higher one,
    // which a flat end leaves out (a line without length sets its one pixel) and a square or
    // round end keeps.
    const bool last = t.caps;
    const int x0 = std::min(a.x(), b.x()), y0 = std::min(a.y(), b.y());
    const int x1 = std::max(std::max(a.x(), b.x()) - (last ? 0 : 1), x0);
    const int y1 = std::max(std::max(a.y(), b.y()) - (last ? 0 : 1), y0);
    const QRect line = QRect(QPoint(x0, y0), QPoint(x1, y1)).intersected(QRect(QPoint(0, 0), img->size()));
    if (line.isEmpty()) return true;
    const QRgb colour = t.colour;
    const auto fill = [&](const QRect& part) {
        if (part.isEmpty()) return;
        // An upright line: a column, without a row's set-up for each of its pixels.
        if (part.width() == 1)
            fill_column(img->bits() + part.top() * img->bytesPerLine() + part.left() * qsizetype(sizeof(QRgb)),
                        img->bytesPerLine(), part.height(), colour);
        else
            for_each_row(*img, part, [&](QRgb* d, int) { fill_pixels(d, part.width(), colour); });
    };
    if (!dc.st.has_clip) {
        fill(line);
        return true;
    }
    if (!dc.st.clip.boundingRect().intersects(line)) return true;
    for (const QRect& piece : dc.st.clip)
        fill(piece.intersected(line));
    return true;
}

// Sets the lit ones of `n` pixels from `d` on, `step` bytes apart, the first at `place` in the
// pen's pattern walked the way `dir` says: up to the pattern's start a pixel at a time, then each
// lit place of the pattern in every whole pattern after that.
void fill_dashed(uchar* d, qsizetype step, long long n, int place, const ThinLine& t, int dir, QRgb colour)
{
    const std::uint8_t* lit = t.lit[dir];
    long long k = 0;
    for (; k < n && place != 0; ++k) {
        if (lit[place]) *reinterpret_cast<QRgb*>(d + k * step) = colour;
        if (++place == t.period) place = 0;
    }
    const qsizetype period = t.period * step, end = n * step;
    for (int j = 0; j < t.lit_count[dir]; ++j)
        for (qsizetype at = (k + t.lit_at[dir][j]) * step; at < end; at += period)
            *reinterpret_cast<QRgb*>(d + at) = colour;
}

bool stroke_thin_line(DcObject& dc, const ThinLine& t, QPointF a, QPointF b)
{
    QImage& img = *t.img;
    const QRect device(QPoint(0, 0), img.size());
    // The pieces of the clip the line can reach; a clip of many pieces is left to the painter,
    // which walks it row by row.
    constexpr int kMaxPieces = 32;
    QVarLengthArray<QRect, kMaxPieces> pieces;  // made as they are found, not all up front
    // Two pixels round the whole pixels the line's box touches, within the device, and a pixel
    // more: cutting towards zero is a floor or a ceiling give or take one, and cheaper than either.
    const auto reach_along = [](double p, double q, int size) {
        const int lo = static_cast<int>(std::clamp(std::min(p, q), -8., size + 8.)) - 3;
        const int hi = static_cast<int>(std::clamp(std::max(p, q), -8., size + 8.)) + 2;
        return std::pair{std::max(lo, 0), std::min(hi, size - 1)};
    };
    const auto [left, right] = reach_along(a.x(), b.x(), device.width());
    const auto [top, bottom] = reach_along(a.y(), b.y(), device.height());
    if (left > right || top > bottom) return true;
    const QRect reach(QPoint(left, top), QPoint(right, bottom));
    if (!dc.st.has_clip) {
        pieces.append(device);
    } else {
        if (!dc.st.clip.boundingRect().intersects(reach)) return true;
        if (dc.st.clip.rectCount() > kMaxPieces) return false;
        for (const QRect& piece : dc.st.clip) {
            const QRect r = piece.intersected(reach);
            if (!r.isEmpty()) pieces.append(r);
        }
        if (pieces.isEmpty()) return true;
    }
    uchar* const bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    const QRgb colour = t.colour;
    walk_thin_line(
        a, b, t, img.size(), pieces.constData(), static_cast<int>(pieces.size()),
        [&](long long x, long long y) { reinterpret_cast<QRgb*>(bits + y * stride)[x] = colour; },
        [&](long long x, long long y, int n, bool along_x) {
            uchar* at = bits + y * stride + x * qsizetype(sizeof(QRgb));
            if (along_x)
                fill_pixels(reinterpret_cast<QRgb*>(at), n, colour);
            else
                fill_column(at, stride, n, colour);
        },
        [&](long long m, long long n, long long at, long long step, bool along_x) {
            if (along_x) {
                for (const long long last = m + n; m < last; ++m, at += step)
                    reinterpret_cast<QRgb*>(bits + (at >> 16) * stride)[m] = colour;
                return;
            }
            uchar* row = bits + m * stride;
            for (long long k = 0; k < n; ++k, at += step, row += stride)
                reinterpret_cast<QRgb*>(row)[at >> 16] = colour;
        },
        [&](long long x, long long y, long long n, bool along_x, int place, int dir) {
            uchar* at = bits + y * stride + x * qsizetype(sizeof(QRgb));
            if (t.period)
                fill_dashed(at, along_x ? qsizetype(sizeof(QRgb)) : stride, n, place, t, dir, colour);
            else if (along_x)
                fill_pixels(reinterpret_cast<QRgb*>(at), static_cast<int>(n), colour);
            else
                fill_column(at, stride, n, colour);
        });
    return true;
}
}  // namespace

bool draw_thin_line(DcObject& dc, QPointF a, QPointF b)
{
    // What the pen and the raster allow, as the context keeps it for either kind of line.
    const ThinLine& t = thin_line_target(dc);
    if (!t.img) return false;
    const QPoint pa = a.toPoint(), pb = b.toPoint();
    if (!t.styled && (pa.x() == pb.x() || pa.y() == pb.y())) return fill_level_line(dc, t, pa, pb);
    if (a == b) return false;
    return stroke_thin_line(dc, t, a, b);
}

bool pen_styled(const DcObject& dc)
{
    return dc.st.pen && pen_geometry(dc, dc.st.pen).styled;
}

int stroke_margin(const DcObject& dc, double factor)
{
    // A pen of any width reaches out at most as far as a device can address; larger margins
    // would only overflow the rectangle arithmetic.
    constexpr double kLimit = 1 << 24;
    return static_cast<int>(std::min(std::ceil(pen_device_width(dc) * factor), kLimit)) + 2;
}

double pen_device_width(const DcObject& dc)
{
    if (!dc.st.pen) return 1;
    const PenGeometry g = pen_geometry(dc, dc.st.pen);
    return g.cosmetic ? 1 : g.width;
}

namespace {
QPen build_pen(const DcObject& dc, const PenObject* pen, bool for_background)
{
    const PenGeometry g = pen_geometry(dc, pen);
    COLORREF c = for_background ? dc.st.bk_color : (pen->dc_pen ? dc.st.dc_pen : pen->color);
    QPen q{QColor(to_rgb(resolve_color(c)))};
    if (g.cosmetic) {
        q.setWidth(0);
        q.setCapStyle(Qt::FlatCap);  // the last pixel of a line is not drawn
        q.setJoinStyle(Qt::MiterJoin);
    } else {
        q.setWidthF(g.width);
        if (!pen->extended) {
            q.setCapStyle(Qt::RoundCap);
            q.setJoinStyle(Qt::RoundJoin);
        } else {
            switch (pen->style & PS_ENDCAP_MASK) {
            case PS_ENDCAP_SQUARE:
                q.setCapStyle(Qt::SquareCap);
                break;
            case PS_ENDCAP_FLAT:
                q.setCapStyle(Qt::FlatCap);
                break;
            default:
                q.setCapStyle(Qt::RoundCap);
                break;
            }
            switch (pen->style & PS_JOIN_MASK) {
            case PS_JOIN_BEVEL:
                q.setJoinStyle(Qt::BevelJoin);
                break;
            case PS_JOIN_MITER:
                q.setJoinStyle(Qt::MiterJoin);
                q.setMiterLimit(10);
                break;
            default:
                q.setJoinStyle(Qt::RoundJoin);
                break;
            }
        }
    }
    if (g.styled && !for_background) {
        auto d = dash_pattern(pen, g.cosmetic, g.width, dc.st);
        bool any = false;
        for (qreal& v : d) {
            any = any || v > 0;
            v = std::max<qreal>(v, 0.0001);
        }
        if (!d.empty() && any) q.setDashPattern(QList<qreal>(d.begin(), d.end()));
    }
    return q;
}

// The Qt pens a thread made last. A pen never changes once made, so its Qt pen depends only on
// what it takes from the context: the horizontal scale (width and dashes) and the colour.
struct MadePen {
    std::uint64_t serial = 0;
    double sx = 0;
    COLORREF colour = 0;
    bool background = false;
    QPen pen;
};
thread_local MadePen t_made_pens[16];
}  // namespace

QPen make_pen(const DcObject& dc, const PenObject* pen, bool for_background)
{
    if (!pen || (pen->style & PS_STYLE_MASK) == PS_NULL) return Qt::NoPen;
    const double sx = scale_of(dc.st).sx;
    const COLORREF colour = for_background ? dc.st.bk_color : (pen->dc_pen ? dc.st.dc_pen : pen->color);
    MadePen& made = t_made_pens[pen->serial % std::size(t_made_pens)];
    if (made.serial == pen->serial && made.sx == sx && made.colour == colour && made.background == for_background)
        return made.pen;
    made.pen = build_pen(dc, pen, for_background);
    made.serial = pen->serial;
    made.sx = sx;
    made.colour = colour;
    made.background = for_background;
    return made.pen;
}

namespace {
// The colour of a solid brush as brush_pattern's one pixel holds it, without the image.
QRgb solid_brush_rgb(const DcObject& dc, const BrushObject* brush)
{
    const COLORREF c = brush->dc_brush ? dc.st.dc_brush : brush->color;
    return to_rgb(resolve_color(brush->style == BS_NULL ? 0 : c)) & 0xFFFFFF;
}
}  // namespace

QImage brush_pattern(const DcObject& dc, const BrushObject* brush)
{
    if (!brush) return {};
    if (brush->style == BS_HATCHED) {
        QImage img(8, 8, QImage::Format_RGB32);
        const QRgb fg = to_rgb(resolve_color(brush->color)), bg = to_rgb(resolve_color(dc.st.bk_color));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                img.setPixel(x, y, hatch_on(brush->hatch, x, y) ? fg : bg);
        return img;
    }
    if (brush->style == BS_PATTERN) {
        if (!brush->mono_pattern) return brush->pattern;
        // Monochrome patterns draw their 0 bits in the text colour and 1 bits in the background.
        QImage img = brush->pattern.copy();
        const QRgb fg = to_rgb(resolve_color(dc.st.text_color)), bg = to_rgb(resolve_color(dc.st.bk_color));
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                line[x] = qGray(line[x]) >= 128 ? bg : fg;
        }
        return img;
    }
    QImage img(1, 1, QImage::Format_RGB32);
    const COLORREF c = brush->dc_brush ? dc.st.dc_brush : brush->color;
    img.setPixel(0, 0, to_rgb(resolve_color(brush->style == BS_NULL ? 0 : c)));
    return img;
}

namespace {
// The solid Qt brushes a thread made last, by colour: making one allocates, and the figures of a
// drawing fill with a few colours over and over. A solid brush is its colour and nothing else.
struct MadeSolidBrush {
    QRgb colour = 0;
    QBrush brush;
};
thread_local MadeSolidBrush t_made_solid_brushes[16];
}  // namespace

QBrush make_brush(const DcObject& dc, const BrushObject* brush, bool)
{
    if (!brush || brush->style == BS_NULL) return Qt::NoBrush;
    if (brush->style == BS_SOLID) {
        const COLORREF c = brush->dc_brush ? dc.st.dc_brush : brush->color;
        const QRgb colour = to_rgb(resolve_color(c));
        MadeSolidBrush& made = t_made_solid_brushes[(colour ^ (colour >> 7) ^ (colour >> 15)) % 16];
        if (made.brush.style() != Qt::SolidPattern || made.colour != colour) {
            made.brush = QBrush(QColor(colour));
            made.colour = colour;
        }
        return made.brush;
    }
    QImage tex;
    if (brush->style == BS_HATCHED) {
        // Hatch lines in the brush colour; the spaces show the background colour only in
        // opaque mode.
        tex = QImage(8, 8, QImage::Format_ARGB32);
        const QRgb fg = to_rgb(resolve_color(brush->color));
        const QRgb bg = dc.st.bk_mode == OPAQUE ? to_rgb(resolve_color(dc.st.bk_color)) : 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tex.setPixel(x, y, hatch_on(brush->hatch, x, y) ? fg : bg);
    } else {
        tex = brush_pattern(dc, brush);
    }
    QBrush b(tex);
    b.setTransform(QTransform::fromTranslate(dc.st.brush_org.x, dc.st.brush_org.y));
    return b;
}

void render(DcObject& dc, const std::function<void(QPainter&)>& fn, bool use_rop2, const QRect* bounds, const QPen* pen,
            const QFont* font)
{
    const int rop = use_rop2 ? dc.st.rop2 : R2_COPYPEN;
    if (rop == R2_NOP) return;
    if (QImage* img = dc.raster()) {
        const bool mono = dc.st.bitmap && dc.st.bitmap->mono;
        if (bounds) {
            // A drawing whose bounds miss the raster or the clip changes no pixel: the painter's
            // set-up and clipping are spared.
            QRect area = bounds->intersected(QRect(QPoint(0, 0), img->size()));
            if (dc.st.has_clip) area = area.intersected(dc.st.clip.boundingRect());
            if (area.isEmpty()) return;
        }
        if (rop == R2_COPYPEN) {
            QPainter& p = dc.surface_painter();
            if (!p.isActive()) return;
            settle_kept(p, dc);
            p.save();
            fn(p);
            p.restore();
        } else {
            // Draw what the call covers into a layer, then combine every covered pixel once
            // with the destination: the raster operation is then exact, and drawing the same
            // thing twice with an inverting operation restores the image.
            QRect area(QPoint(0, 0), img->size());
            if (bounds) area = area.intersected(*bounds);
            if (dc.st.has_clip) area = area.intersected(dc.st.clip.boundingRect());
            if (area.isEmpty()) return;
            QImage layer(area.size(), QImage::Format_ARGB32);
            layer.fill(0);
            {
                QPainter p(&layer);
                p.setRenderHint(QPainter::Antialiasing, false);
                p.translate(-area.left(), -area.top());
                if (dc.st.has_clip) p.setClipRegion(dc.st.clip);
                p.setCompositionMode(QPainter::CompositionMode_Source);
                fn(p);
            }
            for (int y = 0; y < area.height(); ++y) {
                const auto* src = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
                auto* dst = reinterpret_cast<QRgb*>(img->scanLine(y + area.top())) + area.left();
                for (int x = 0; x < area.width(); ++x)
                    if (qAlpha(src[x])) dst[x] = 0xFF000000u | rop2_apply(rop, src[x] & 0xFFFFFF, dst[x] & 0xFFFFFF);
            }
        }
        if (mono) quantize_mono(*img);
        return;
    }
    QPainter* p = dc.device_painter();
    if (!p) return;
    const bool picture = dc.target == Target::Picture;
    if (picture) {
        settle_picture(*p, dc);
        if (pen && p->pen() != *pen) p->setPen(*pen);
        if (font && p->font() != *font) p->setFont(*font);
        p->save();
    } else {
        p->save();
        p->setWorldTransform(dc.base_transform);
        setup(*p, dc, true);
    }
    if (rop != R2_COPYPEN) p->setCompositionMode(composition_for(rop));
    fn(*p);
    if (!picture) {
        p->restore();
        return;
    }
    // Every drawing that strokes sets the pen it draws with, and the next one mostly sets the
    // same again: kept at the picture's level, a pen is recorded once for a run of calls rather
    // than set and set back around each.
    const QPen used = p->pen();
    p->restore();
    if (p->pen() != used) p->setPen(used);
}

namespace {

// Combines the covered pixels of `layer` (drawn at `area`'s origin) within `margin` of the
// segment a-b with the raster, row by row, and clears them in the layer.
void combine_near_segment(QImage& img, QImage& layer, const QRect& area, QPointF a, QPointF b, int margin, int rop)
{
    if (a.y() > b.y()) std::swap(a, b);
    // The x of the segment at height t, t held to the segment's rows.
    auto x_at = [&](double t) {
        if (b.y() - a.y() < 1e-9) return a.x();
        t = std::clamp(t, a.y(), b.y());
        return a.x() + (b.x() - a.x()) * (t - a.y()) / (b.y() - a.y());
    };
    const int y0 = std::max(area.top(), static_cast<int>(std::floor(a.y())) - margin);
    const int y1 = std::min(area.bottom(), static_cast<int>(std::ceil(b.y())) + margin);
    for (int y = y0; y <= y1; ++y) {
        // Every point within `margin` of the segment lies between the segment's x at y - margin
        // and y + margin, give or take the margin.
        double lo = x_at(y - margin), hi = x_at(y + margin);
        if (lo > hi) std::swap(lo, hi);
        if (b.y() - a.y() < 1e-9) lo = std::min(a.x(), b.x()), hi = std::max(a.x(), b.x());
        const int x0 = std::max(area.left(), static_cast<int>(std::floor(lo)) - margin);
        const int x1 = std::min(area.right(), static_cast<int>(std::ceil(hi)) + margin);
        if (x0 > x1) continue;
        auto* src = reinterpret_cast<QRgb*>(layer.scanLine(y - area.top()));
        auto* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = x0; x <= x1; ++x) {
            QRgb& s = src[x - area.left()];
            if (!qAlpha(s)) continue;
            dst[x] = 0xFF000000u | rop2_apply(rop, s & 0xFFFFFF, dst[x] & 0xFFFFFF);
            s = 0;
        }
    }
}

}  // namespace

void render_stroke(DcObject& dc, const std::function<void(QPainter&)>& fn, const QPainterPath& outline, int margin,
                   const QPen* pen)
{
    const QRect bounds = outline.controlPointRect().toAlignedRect().adjusted(-margin, -margin, margin, margin);
    QImage* img = dc.raster();
    const int rop = dc.st.rop2;
    if (!img || rop == R2_COPYPEN || rop == R2_NOP) {
        render(dc, fn, true, &bounds, pen);
        return;
    }
    QRect area = bounds.intersected(QRect(QPoint(0, 0), img->size()));
    if (dc.st.has_clip) area = area.intersected(dc.st.clip.boundingRect());
    if (area.isEmpty()) return;
    QImage& layer = dc.stroke_layer;
    if (layer.width() < area.width() || layer.height() < area.height()) {
        // Grown to the largest area a stroke has needed, never beyond the raster.
        layer = QImage(area.size().expandedTo(layer.size()), QImage::Format_ARGB32);
        if (layer.isNull()) return;
        layer.fill(0);
    }
    {
        // The same drawing as on a layer of the area's own size: the area's origin at the
        // layer's, and nothing drawn past the area.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setClipRect(QRect(QPoint(0, 0), area.size()));
        p.translate(-area.left(), -area.top());
        if (dc.st.has_clip) p.setClipRegion(dc.st.clip, Qt::IntersectClip);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        fn(p);
    }
    // Curves are followed by their flattened segments, which stay within a pixel of them.
    for (const QPolygonF& poly : outline.toSubpathPolygons()) {
        for (qsizetype i = 0; i < poly.size(); ++i)
            combine_near_segment(*img, layer, area, poly[i], poly[i + 1 < poly.size() ? i + 1 : i], margin + 1, rop);
    }
    if (dc.st.bitmap && dc.st.bitmap->mono) quantize_mono(*img);
}

namespace {

// A small shape with whole-pixel corners (a node's circle, an arrowhead, a route's rounded
// corner) as Qt draws it with a solid pen of one pixel or none and a solid brush or none: the colour it sets at each
// pixel of a box from its path's first corner. Drawn again at another whole-pixel place it sets the same pixels moved
// by as much: every coordinate Qt works with (the corners, the halvings that flatten its curves, its fixed-point steps)
// is then a sum of whole numbers and a few binary places, which a move by whole pixels shifts exactly, and nothing
// depends on where the raster's edges are when the shape lies wholly inside it. Each pixel is set outright, to the
// pen's or the brush's colour.
struct Stamp {
    std::vector<int> key;  // fill rule, what is drawn, and the path's elements from its origin
    QPen pen;
    QBrush brush;
    bool usable = false;  // false: Qt's drawing of it left a pixel not set outright
    struct Span {
        int y, x, n;
        size_t at;  // first colour
    };
    std::vector<Span> spans;  // from the box's corner
    std::vector<QRgb> colours;
};

constexpr int kStampMargin = 3;  // room around the path's box for the pen's pixel

// A thread's stamps, and the room its lookups work in (one thread-local, reached once a call).
struct Stamps {
    std::unordered_map<quint64, Stamp> kept;
    std::vector<int> key;
    std::vector<QRect> pieces;
};
thread_local Stamps t_stamps;

// The stamp of `path` drawn with `pen` and `brush`, or null when it cannot be set as one: `origin`
// is the path's box's corner on the device.
const Stamp* stamp_for(Stamps& stamps, const QPainterPath& path, const QPen& pen, const QBrush& brush, bool fill,
                       bool stroke, QPoint& origin)
{
    const int n = path.elementCount();
    if (n == 0 || n > 64) return nullptr;
    constexpr double kLimit = 1 << 20;
    double left = kLimit, top = kLimit;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        if (e.x != std::floor(e.x) || e.y != std::floor(e.y) || std::abs(e.x) >= kLimit || std::abs(e.y) >= kLimit)
            return nullptr;
        left = std::min(left, e.x);
        top = std::min(top, e.y);
    }
    // Small shapes only: a large one is seldom drawn twice alike.
    const QRectF box = path.controlPointRect();
    if (box.width() > 64 || box.height() > 64) return nullptr;
    origin = QPoint(static_cast<int>(left), static_cast<int>(top));
    std::vector<int>& key = stamps.key;
    key.clear();
    key.push_back(path.fillRule());
    key.push_back(int(fill) | int(stroke) << 1);
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        key.push_back(e.type);
        key.push_back(static_cast<int>(e.x) - origin.x());
        key.push_back(static_cast<int>(e.y) - origin.y());
    }
    const QRgb pen_rgb = pen.style() == Qt::NoPen ? 0 : pen.color().rgba();
    const QRgb brush_rgb = brush.style() == Qt::NoBrush ? 0 : brush.color().rgba();
    const quint64 hash = qHashBits(key.data(), key.size() * sizeof(int), pen_rgb ^ (quint64(brush_rgb) << 32));
    auto& kept = stamps.kept;
    if (auto it = kept.find(hash); it != kept.end()) {
        const Stamp& s = it->second;
        if (s.key == key && s.pen == pen && s.brush == brush) return s.usable ? &s : nullptr;
    }
    if (kept.size() >= 512) kept.clear();
    Stamp& s = kept[hash];
    s = Stamp{};
    s.key = key;
    s.pen = pen;
    s.brush = brush;
    const QSize size(static_cast<int>(box.width()) + 1 + 2 * kStampMargin,
                     static_cast<int>(box.height()) + 1 + 2 * kStampMargin);
    QImage layer(size, QImage::Format_ARGB32);
    if (layer.isNull()) return nullptr;
    layer.fill(0);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(pen);
        p.setBrush(brush);
        p.drawPath(path.translated(kStampMargin - origin.x(), kStampMargin - origin.y()));
    }
    for (int y = 0; y < layer.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        for (int x = 0; x < layer.width();) {
            if (!qAlpha(row[x])) {
                ++x;
                continue;
            }
            Stamp::Span span{y - kStampMargin, x - kStampMargin, 0, s.colours.size()};
            for (; x < layer.width() && qAlpha(row[x]); ++x) {
                if (qAlpha(row[x]) != 255) return nullptr;
                s.colours.push_back(row[x]);
            }
            span.n = static_cast<int>(s.colours.size() - span.at);
            s.spans.push_back(span);
        }
    }
    s.usable = true;
    return &s;
}

// Draws the shape as the painter would, from its stamp, when it can: true when drawn.
bool draw_stamped(DcObject& dc, const QPainterPath& path, bool fill, bool stroke)
{
    QImage* img = dc.raster();
    if (!img || img->format() != QImage::Format_RGB32 || (dc.st.bitmap && dc.st.bitmap->mono) ||
        dc.st.rop2 != R2_COPYPEN)
        return false;
    const QPen pen = stroke ? make_pen(dc, dc.st.pen) : QPen(Qt::NoPen);
    const QBrush brush = fill ? make_brush(dc, dc.st.brush) : QBrush();
    // A dashed pen's dashes run from the path's start and move with it; its gaps set nothing (the
    // opaque background mode, which fills them, is drawn by the painter).
    if (pen.style() != Qt::NoPen &&
        (pen.widthF() > 1 || pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255))
        return false;
    if (brush.style() != Qt::NoBrush && (brush.style() != Qt::SolidPattern || brush.color().alpha() != 255))
        return false;
    Stamps& stamps = t_stamps;
    QPoint origin;
    const Stamp* s = stamp_for(stamps, path, pen, brush, fill, stroke, origin);
    if (!s) return false;
    // Only wholly inside the raster: Qt clips a shape at the raster's edges on its own terms.
    const QRectF cp = path.controlPointRect();
    const QRect reach(origin - QPoint(kStampMargin, kStampMargin),
                      QSize(static_cast<int>(cp.width()) + 1 + 2 * kStampMargin,
                            static_cast<int>(cp.height()) + 1 + 2 * kStampMargin));
    if (!QRect(QPoint(0, 0), img->size()).contains(reach)) return false;
    uchar* const bits = img->bits();
    const qsizetype stride = img->bytesPerLine();
    if (!dc.st.has_clip) {
        for (const Stamp::Span& span : s->spans) {
            QRgb* d = reinterpret_cast<QRgb*>(bits + (origin.y() + span.y) * stride) + origin.x() + span.x;
            const QRgb* c = s->colours.data() + span.at;
            for (int k = 0; k < span.n; ++k)
                d[k] = c[k];
        }
        return true;
    }
    std::vector<QRect>& pieces = stamps.pieces;
    pieces.clear();
    if (!dc.st.clip.boundingRect().intersects(reach)) return true;
    for (const QRect& r : dc.st.clip) {
        const QRect a = r.intersected(reach);
        if (!a.isEmpty()) pieces.push_back(a);
    }
    for (const Stamp::Span& span : s->spans) {
        const int y = origin.y() + span.y, x = origin.x() + span.x;
        for (const QRect& a : pieces) {
            if (y < a.top() || y > a.bottom()) continue;
            const int from = std::max(x, a.left()), to = std::min(x + span.n - 1, a.right());
            if (from > to) continue;
            std::memcpy(reinterpret_cast<QRgb*>(bits + y * stride) + from, s->colours.data() + span.at + (from - x),
                        size_t(to - from + 1) * sizeof(QRgb));
        }
    }
    return true;
}

}  // namespace

void draw_paths(DcObject& dc, const QPainterPath* fill, const QPainterPath* stroke)
{
    const bool do_fill = fill && brush_visible(dc, dc.st.brush);
    const bool do_stroke = stroke && pen_visible(dc);
    if (!do_fill && !do_stroke) return;
    const int margin = stroke_margin(dc, 5);  // miters reach out
    if (const QImage* img = dc.raster()) {
        // A figure that misses the raster or the clip sets no pixel, whichever way it would be
        // drawn: a view passes many such over (the parts of its network scrolled away).
        QRect reach = (do_fill ? fill : stroke)->controlPointRect().toAlignedRect();
        if (do_fill && do_stroke && stroke != fill) reach = reach.united(stroke->controlPointRect().toAlignedRect());
        reach.adjust(-margin, -margin, margin, margin);
        reach = reach.intersected(QRect(QPoint(0, 0), img->size()));
        if (dc.st.has_clip) reach = reach.intersected(dc.st.clip.boundingRect());
        if (reach.isEmpty()) return;
    }
    if (do_fill && do_stroke && fill != stroke && dc.raster() && dc.st.rop2 != R2_COPYPEN) {
        // Other raster operations combine each drawing with the raster once: the fill and the
        // outline of different paths stay two drawings, as they are two calls.
        draw_paths(dc, fill, nullptr);
        draw_paths(dc, nullptr, stroke);
        return;
    }
    const bool gaps = do_stroke && dc.st.bk_mode == OPAQUE && pen_styled(dc);
    if (!gaps && (do_fill ? (!do_stroke || fill == stroke) && draw_stamped(dc, *fill, true, do_stroke)
                          : draw_stamped(dc, *stroke, false, true)))
        return;
    // The pen the drawing ends with.
    const QPen pen = do_stroke ? make_pen(dc, dc.st.pen) : QPen(Qt::NoPen);
    const auto draw = [&](QPainter& p) {
        if (do_fill && do_stroke && fill == stroke && !gaps) {
            // One path filled and outlined: the painter fills it, then strokes it, in one call.
            p.setPen(pen);
            p.setBrush(make_brush(dc, dc.st.brush));
            p.drawPath(*fill);
            return;
        }
        if (do_fill) {
            p.setPen(Qt::NoPen);
            p.setBrush(make_brush(dc, dc.st.brush));
            p.drawPath(*fill);
        }
        if (do_stroke) {
            p.setBrush(Qt::NoBrush);
            if (gaps) {
                // Opaque background mode fills the gaps of a styled line.
                p.setPen(make_pen(dc, dc.st.pen, true));
                p.drawPath(*stroke);
            }
            p.setPen(pen);
            p.drawPath(*stroke);
        }
    };
    if (do_fill) {
        QRect bounds = fill->controlPointRect().toAlignedRect();
        if (do_stroke && stroke != fill) bounds = bounds.united(stroke->controlPointRect().toAlignedRect());
        bounds.adjust(-margin, -margin, margin, margin);
        render(dc, draw, true, &bounds, &pen);
    } else {
        render_stroke(dc, draw, *stroke, margin, &pen);
    }
}

void draw_path(DcObject& dc, const QPainterPath& path, bool fill, bool stroke)
{
    draw_paths(dc, fill ? &path : nullptr, stroke ? &path : nullptr);
}

void fill_region(DcObject& dc, const QRegion& rgn, BrushObject* brush)
{
    if (!brush || brush->style == BS_NULL || rgn.isEmpty()) return;
    render(
        dc,
        [&](QPainter& p) {
            const QBrush b = make_brush(dc, brush);
            for (const QRect& r : rgn)
                p.fillRect(r, b);
        },
        false);
}

namespace {

// Four pixels in one of the compilers' generic vectors (plain loops are not vectorised at the
// default optimisation level).
using Pixels4 = std::uint32_t __attribute__((vector_size(16)));

// A piece of a transfer on a raster as rows of pixels: the piece's first pixel and the bytes
// from one row to the next, the same for the source where the operation reads one, and the
// piece's width and height in pixels.
struct RowPiece {
    uchar* d;
    qsizetype d_step;
    const uchar* s;
    qsizetype s_step;
    int n, rows;
};

// Every transfer of the quick paths below is one mix of the destination pixel (kDst), the
// source pixel's colour (kSrc) and a constant: (d ^ (s & 0xFFFFFF) ^ k) | opaque. An inversion by
// a colour is kDst with the colour, a copy kSrc alone, a solid fill the constant alone.
template <bool kDst, bool kSrc> [[gnu::always_inline]] inline QRgb mix_pixel(const QRgb* d, const QRgb* s, QRgb k)
{
    QRgb v = k;
    if constexpr (kDst) v ^= *d;
    if constexpr (kSrc) v ^= *s & 0xFFFFFFu;
    return v | 0xFF000000u;
}

using Pixels8 = std::uint32_t __attribute__((vector_size(32)));
template <int kLanes> struct LanesOf;
template <> struct LanesOf<4> {
    using type = Pixels4;
};
template <> struct LanesOf<8> {
    using type = Pixels8;
};

// The constant of a mix in every lane.
template <int kLanes> [[gnu::always_inline]] inline void splat(typename LanesOf<kLanes>::type& v, QRgb k)
{
    if constexpr (kLanes == 4)
        v = Pixels4{k, k, k, k};
    else
        v = Pixels8{k, k, k, k, k, k, k, k};
}

// The mix of `kLanes` pixels from `d` and `s` with the constant `k` in each lane, left in `v`.
// Vectors go in and out by reference: passed or returned by value they would change the calling
// convention outside the wide instruction set.
template <int kLanes, bool kDst, bool kSrc>
[[gnu::always_inline]] inline void mix_block(typename LanesOf<kLanes>::type& v, const QRgb* d, const QRgb* s,
                                             const typename LanesOf<kLanes>::type& k)
{
    using V = typename LanesOf<kLanes>::type;
    v = k;
    if constexpr (kDst) {
        V x;
        std::memcpy(&x, d, sizeof x);
        v ^= x;
    }
    if constexpr (kSrc) {
        V y;
        std::memcpy(&y, s, sizeof y);
        v ^= y & 0xFFFFFFu;
    }
    v |= 0xFF000000u;
}

template <int kLanes> [[gnu::always_inline]] inline void put_block(QRgb* d, const typename LanesOf<kLanes>::type& v)
{
    std::memcpy(d, &v, sizeof v);
}

// How a piece's rows are cut into blocks, chosen once for the piece: the marks of the network view
// are thin bands (eight pixels wide down a route, a rectangle a row down a slant or a bend), so
// the row's own overhead, not its pixels, is what a mark costs. A row of four to eight pixels is
// two blocks of four that may overlap, a row of eight one block of eight, a wider row blocks of
// `kLanes` and a last block ending at the row's end. Overlapping blocks are all read before
// either is written, so each pixel gets the mix of its own earlier value.
enum class RowCut { Few, Quad, Eight, Wide };

template <RowCut kCut, int kLanes, bool kDst, bool kSrc>
[[gnu::always_inline]] inline void mix_row(QRgb* d, const QRgb* s, int n, QRgb k, const Pixels4& k4,
                                           const typename LanesOf<kLanes>::type& kk)
{
    const auto src = [s](int x) { return kSrc ? s + x : nullptr; };
    if constexpr (kCut == RowCut::Few) {
        for (int x = 0; x < n; ++x)
            d[x] = mix_pixel<kDst, kSrc>(d + x, src(x), k);
    } else if constexpr (kCut == RowCut::Quad || (kCut == RowCut::Eight && kLanes == 4)) {
        typename LanesOf<4>::type a{}, b{};
        mix_block<4, kDst, kSrc>(a, d, src(0), k4);
        mix_block<4, kDst, kSrc>(b, d + n - 4, src(n - 4), k4);
        put_block<4>(d, a);
        put_block<4>(d + n - 4, b);
    } else if constexpr (kCut == RowCut::Eight) {
        typename LanesOf<8>::type a{};
        mix_block<8, kDst, kSrc>(a, d, src(0), kk);
        put_block<8>(d, a);
    } else {
        typename LanesOf<kLanes>::type last{}, v{};
        mix_block<kLanes, kDst, kSrc>(last, d + n - kLanes, src(n - kLanes), kk);
        for (int x = 0; x + kLanes < n; x += kLanes) {
            mix_block<kLanes, kDst, kSrc>(v, d + x, src(x), kk);
            put_block<kLanes>(d + x, v);
        }
        put_block<kLanes>(d + n - kLanes, last);
    }
}

// The rows of a piece, first to last. For a narrow piece the rows a few ahead are asked for
// early: each row touches a new cache line, often a new page, which the processor's own
// prefetching does not follow; a wide row is a stream it follows by itself.
template <RowCut kCut, int kLanes, bool kDst, bool kSrc>
[[gnu::always_inline]] inline void mix_rows(const RowPiece& p, QRgb k, const Pixels4& k4,
                                            const typename LanesOf<kLanes>::type& kk)
{
    constexpr int kAhead = 6, kNarrow = 64;
    // Held apart from the piece, which the stores might otherwise be taken to change.
    uchar* d = p.d;
    const uchar* s = p.s;
    const qsizetype d_step = p.d_step, s_step = p.s_step;
    const int n = p.n, rows = p.rows;
    const qsizetype ahead = kAhead * d_step, last = ahead + 4 * (qsizetype(n) - 1);
    const int early = n < kNarrow ? std::max(rows - kAhead, 0) : 0;
    const auto row = [&] {
        mix_row<kCut, kLanes, kDst, kSrc>(reinterpret_cast<QRgb*>(d), reinterpret_cast<const QRgb*>(s), n, k, k4, kk);
        d += d_step;
        if constexpr (kSrc) s += s_step;
    };
    for (int y = 0; y < early; ++y) {
        __builtin_prefetch(d + ahead, 1);
        __builtin_prefetch(d + last, 1);
        row();
    }
    for (int y = early; y < rows; ++y)
        row();
}

// A batch of pieces mixed with one constant. Most pieces of a mark are a row or a few, so what
// a call and the constant's set-up cost is shared by the batch.
template <int kLanes, bool kDst, bool kSrc>
[[gnu::always_inline]] inline void mix_batch(const RowPiece* pieces, int count, QRgb k)
{
    Pixels4 k4;
    typename LanesOf<kLanes>::type kk;
    splat<4>(k4, k);
    splat<kLanes>(kk, k);
    for (const RowPiece* p = pieces; p != pieces + count; ++p) {
        if (p->n < 4)
            mix_rows<RowCut::Few, kLanes, kDst, kSrc>(*p, k, k4, kk);
        else if (p->n < 8)
            mix_rows<RowCut::Quad, kLanes, kDst, kSrc>(*p, k, k4, kk);
        else if (p->n == 8)
            mix_rows<RowCut::Eight, kLanes, kDst, kSrc>(*p, k, k4, kk);
        else
            mix_rows<RowCut::Wide, kLanes, kDst, kSrc>(*p, k, k4, kk);
    }
}

template <bool kDst, bool kSrc> void mix_batch_plain(const RowPiece* pieces, int count, QRgb k)
{
    mix_batch<4, kDst, kSrc>(pieces, count, k);
}

#if defined(__x86_64__)
// The same with blocks of eight where the processor has the wide registers.
template <bool kDst, bool kSrc> [[gnu::target("avx2")]] void mix_batch_avx2(const RowPiece* pieces, int count, QRgb k)
{
    mix_batch<8, kDst, kSrc>(pieces, count, k);
}
#endif

using MixBatch = void (*)(const RowPiece*, int, QRgb);

template <bool kDst, bool kSrc> MixBatch mix_kernel()
{
#if defined(__x86_64__)
    static const MixBatch kernel =
        __builtin_cpu_supports("avx2") ? mix_batch_avx2<kDst, kSrc> : mix_batch_plain<kDst, kSrc>;
    return kernel;
#else
    return mix_batch_plain<kDst, kSrc>;
#endif
}

// The common part of two rectangles, inline: a mark's clip has a piece for each row of a
// slant, and the library's own intersection is a call for each.
inline QRect meet(const QRect& a, const QRect& b)
{
    return QRect(QPoint(std::max(a.left(), b.left()), std::max(a.top(), b.top())),
                 QPoint(std::min(a.right(), b.right()), std::min(a.bottom(), b.bottom())));
}

// Calls `fn` with each piece of the device rectangle `r` that lies on the raster and inside the
// context's clip. The clip's rectangles do not overlap, so every pixel comes once, as it would
// from the region the three make, without building that region.
template <class Fn> void for_each_piece(const DcObject& dc, const QImage& img, const QRect& r, Fn fn)
{
    const QRect on = meet(r, QRect(QPoint(0, 0), img.size()));
    if (on.isEmpty()) return;
    if (!dc.st.has_clip) {
        fn(on);
        return;
    }
    if (meet(dc.st.clip.boundingRect(), on).isEmpty()) return;
    for (const QRect& piece : dc.st.clip) {
        const QRect a = meet(piece, on);
        if (!a.isEmpty()) fn(a);
    }
}

// Mixes each piece of the device rectangle `r` on the raster and in the clip by `kernel` with the
// constant `k`; `src`, where the operation reads one, holds the pixels for `r` from its top left.
void mix_pieces(const DcObject& dc, QImage& img, const QRect& r, const SourceRows* src, MixBatch kernel, QRgb k)
{
    constexpr int kBatch = 32;
    RowPiece batch[kBatch];  // filled before use
    int count = 0;
    uchar* bits = nullptr;  // the raster is detached once, and only when a piece is drawn
    const qsizetype step = img.bytesPerLine();
    const uchar* const from = src ? src->first : nullptr;
    const qsizetype from_step = src ? src->step : 0;
    for_each_piece(dc, img, r, [&](const QRect& a) {
        if (!bits) bits = img.bits();
        RowPiece& p = batch[count];
        p.d = bits + a.top() * step + 4 * qsizetype(a.left());
        p.d_step = step;
        p.s = from ? from + (a.top() - r.top()) * from_step + 4 * qsizetype(a.left() - r.left()) : nullptr;
        p.s_step = from_step;
        p.n = a.width();
        p.rows = a.height();
        if (++count == kBatch) {
            kernel(batch, count, k);
            count = 0;
        }
    });
    if (count) kernel(batch, count, k);
}

// The operations behind nearly every transfer on a colour raster, done as whole rows or through
// the painter's fill, with the same pixels the truth-table loop below gives: opaque results,
// the clip region honoured.
bool raster_fast_path(DcObject& dc, const QRect& r, const QImage* src, DWORD rop, bool src_opaque)
{
    QImage* img = dc.raster();
    if (!img || (dc.st.bitmap && dc.st.bitmap->mono)) return false;
    const BrushObject* brush = dc.st.brush;
    const SourceRows rows{src ? src->constBits() : nullptr, src ? src->bytesPerLine() : 0};
    QRgb fill = 0;
    switch (rop) {
    case BLACKNESS:
        fill = 0xFF000000u;
        break;
    case WHITENESS:
        fill = 0xFFFFFFFFu;
        break;
    case PATCOPY:
        if (!brush || brush->style != BS_SOLID) return false;
        fill = 0xFF000000u | solid_brush_rgb(dc, brush);
        break;
    case DSTINVERT:
    case SRCCOPY:
        if (rop == SRCCOPY && (!src || src->format() != QImage::Format_RGB32 || src->size() != r.size())) return false;
        if (rop == SRCCOPY && src_opaque) {
            // Every source pixel is already opaque: the painter's own image copy gives the same.
            render(
                dc,
                [&](QPainter& p) {
                    p.setCompositionMode(QPainter::CompositionMode_Source);
                    p.drawImage(r.topLeft(), *src);
                },
                false);
            return true;
        }
        // The fourth byte of every result is opaque whatever the pixel held, which the painter's
        // own raster operations and image copies would leave as it was.
        if (rop == DSTINVERT)
            mix_pieces(dc, *img, r, nullptr, mix_kernel<true, false>(), 0xFFFFFFFFu);
        else
            mix_pieces(dc, *img, r, &rows, mix_kernel<false, true>(), 0);
        return true;
    case SRCINVERT:
    case PATINVERT: {
        // The inverting marks: a source picture or a solid brush combined into the destination.
        const bool pattern = rop == PATINVERT;
        if (pattern && (!brush || brush->style != BS_SOLID)) return false;
        if (!pattern && (!src || src->depth() != 32 || src->size() != r.size())) return false;
        if (pattern)
            mix_pieces(dc, *img, r, nullptr, mix_kernel<true, false>(), solid_brush_rgb(dc, brush));
        else
            mix_pieces(dc, *img, r, &rows, mix_kernel<true, true>(), 0);
        return true;
    }
    default:
        return false;
    }
    const QImage::Format format = img->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied) {
        render(
            dc,
            [&](QPainter& p) {
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.fillRect(r, QColor::fromRgb(fill));
            },
            false);
        return true;
    }
    // An opaque colour is the same word in each of these formats: the rows are written as the
    // painter's fill writes them.
    mix_pieces(dc, *img, r, nullptr, mix_kernel<false, false>(), fill);
    return true;
}

}  // namespace

bool raster_op_rows(DcObject& dc, const QRect& r, const SourceRows& src, DWORD rop)
{
    if (rop != SRCCOPY && rop != SRCINVERT) return false;
    QImage* img = dc.raster();
    if (!img || (dc.st.bitmap && dc.st.bitmap->mono)) return false;
    if (!r.isEmpty())
        mix_pieces(dc, *img, r, &src, rop == SRCCOPY ? mix_kernel<false, true>() : mix_kernel<true, true>(), 0);
    return true;
}

void raster_op(DcObject& dc, const QRect& r, const QImage* src, DWORD rop, bool src_opaque)
{
    if (r.isEmpty()) return;
    const unsigned table = (rop >> 16) & 0xFF;
    const bool uses_pat = ((table >> 4) & 0xF) != (table & 0xF);
    if (raster_fast_path(dc, r, src, rop, src_opaque)) return;
    const QImage pat = uses_pat ? brush_pattern(dc, dc.st.brush) : QImage();
    if (QImage* img = dc.raster()) {
        QRegion area = QRegion(r).intersected(QRect(QPoint(0, 0), img->size()));
        if (dc.st.has_clip) area = area.intersected(dc.st.clip);
        const int pw = pat.isNull() ? 1 : pat.width(), ph = pat.isNull() ? 1 : pat.height();
        for (const QRect& a : area) {
            for (int y = a.top(); y <= a.bottom(); ++y) {
                auto* dst = reinterpret_cast<QRgb*>(img->scanLine(y));
                const QRgb* s = src ? reinterpret_cast<const QRgb*>(src->constScanLine(y - r.top())) : nullptr;
                const QRgb* pl = nullptr;
                if (!pat.isNull()) {
                    const int py = ((y - dc.st.brush_org.y) % ph + ph) % ph;
                    pl = reinterpret_cast<const QRgb*>(pat.constScanLine(py));
                }
                for (int x = a.left(); x <= a.right(); ++x) {
                    const std::uint32_t P = pl ? pl[((x - dc.st.brush_org.x) % pw + pw) % pw] & 0xFFFFFF : 0;
                    const std::uint32_t S = s ? s[x - r.left()] & 0xFFFFFF : 0;
                    const std::uint32_t D = dst[x] & 0xFFFFFF;
                    // The inverting codes the marks use most, without the general truth table.
                    const std::uint32_t out = rop == SRCINVERT   ? S ^ D
                                              : rop == PATINVERT ? P ^ D
                                                                 : rop3_apply(rop, P, S, D);
                    dst[x] = 0xFF000000u | out;
                }
            }
        }
        if (dc.st.bitmap && dc.st.bitmap->mono) quantize_mono(*img);
        return;
    }
    // Other surfaces offer Qt's raster operations on a whole source or pattern.
    render(
        dc,
        [&](QPainter& p) {
            QImage s = src ? *src : QImage();
            QBrush pb = uses_pat ? make_brush(dc, dc.st.brush) : QBrush();
            switch (rop) {
            case BLACKNESS:
                p.fillRect(r, Qt::black);
                return;
            case WHITENESS:
                p.fillRect(r, Qt::white);
                return;
            case PATCOPY:
                p.fillRect(r, pb);
                return;
            case DSTINVERT:
                p.setCompositionMode(QPainter::RasterOp_NotDestination);
                p.fillRect(r, Qt::white);
                return;
            case PATINVERT:
                p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                p.fillRect(r, pb);
                return;
            default:
                break;
            }
            if (s.isNull()) return;
            switch (rop) {
            case SRCAND:
                p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
                break;
            case SRCPAINT:
                p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
                break;
            case SRCINVERT:
                p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                break;
            case NOTSRCCOPY:
                s.invertPixels();
                break;
            case MERGECOPY:
                for (int y = 0; y < s.height(); ++y)
                    for (int x = 0; x < s.width(); ++x) {
                        const QRgb P =
                            pat.pixel(((x + r.left() - dc.st.brush_org.x) % pat.width() + pat.width()) % pat.width(),
                                      ((y + r.top() - dc.st.brush_org.y) % pat.height() + pat.height()) % pat.height());
                        s.setPixel(x, y, 0xFF000000u | (s.pixel(x, y) & P));
                    }
                break;
            default:
                break;
            }
            draw_image_over(p, r, s);  // a large stretch comes at the source's size
        },
        false);
}

}  // namespace platform::gdi
