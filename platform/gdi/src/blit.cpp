// Rectangle fills, block transfers with raster operations, gradients, blending and pixels.
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "emf_writer.h"
#include "internal.h"
#include "raster_rows.h"

using namespace platform::gdi;

namespace {

// A brush argument may also be a system colour index plus one.
BrushObject* brush_arg(HBRUSH h, BrushObject& scratch)
{
    const auto value = reinterpret_cast<std::uintptr_t>(h);
    if (value >= 1 && value <= 64) {
        scratch.style = BS_SOLID;
        scratch.color = GetSysColor(static_cast<int>(value - 1));
        return &scratch;
    }
    return as<BrushObject>(h);
}

// The device rectangle of a transfer. A negative extent runs from the given corner backwards
// and includes it: (w-1, 0, -w, h) mirrors into columns 0 .. w-1.
QRect mirrored_rect(const DcState& s, int x, int y, int w, int h)
{
    const POINT a = to_device(s, {x, y}), b = to_device(s, {far_edge(x, w), far_edge(y, h)});
    const int x0 = b.x < a.x ? b.x + 1 : a.x, x1 = b.x < a.x ? a.x + 1 : b.x;
    const int y0 = b.y < a.y ? b.y + 1 : a.y, y1 = b.y < a.y ? a.y + 1 : b.y;
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

// Destinations beyond this many pixels are not materialised at their own size: the painter
// scales the source while it draws (and only the visible part of a raster is computed).
constexpr long long kMaxStretchPixels = 1LL << 24;
// A source rectangle reaches this far at most (the largest bitmap); beyond it is no transfer.
constexpr long long kMaxSourcePixels = 1LL << 28;

bool large(const QRect& r)
{
    return static_cast<long long>(r.width()) * r.height() > kMaxStretchPixels;
}

// The source pixels of a transfer as they combine with the destination: a colour raster of
// the destination rectangle's size (or, with `at_source_size`, of the source's own size).
std::optional<QImage> source_pixels(DcObject& dst, DcObject& src, int sx, int sy, int sw, int sh, const QRect& to,
                                    bool mirror_x, bool mirror_y, bool at_source_size = false)
{
    QImage* img = src.raster();
    if (!img) return std::nullopt;
    const QRect from = mirrored_rect(src.st, sx, sy, sw, sh);
    if (from.isEmpty() || static_cast<long long>(from.width()) * from.height() > kMaxSourcePixels) return std::nullopt;
    // Pixels outside the source surface read as black.
    QImage part(from.size(), QImage::Format_RGB32);
    part.fill(Qt::black);
    {
        QPainter p(&part);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), *img, from);
    }
    const bool src_mono = src.st.bitmap && src.st.bitmap->mono;
    const bool dst_mono = dst.st.bitmap && dst.st.bitmap->mono && dst.raster();
    if (src_mono && !dst_mono) {
        const QRgb fg = to_rgb(resolve_color(dst.st.text_color)), bg = to_rgb(resolve_color(dst.st.bk_color));
        for (int y = 0; y < part.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
            for (int x = 0; x < part.width(); ++x)
                line[x] = (line[x] & 0xFFFFFF) ? bg : fg;
        }
    } else if (!src_mono && dst_mono) {
        const QRgb key = to_rgb(resolve_color(src.st.bk_color)) & 0xFFFFFF;
        for (int y = 0; y < part.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
            for (int x = 0; x < part.width(); ++x)
                line[x] = (line[x] & 0xFFFFFF) == key ? 0xFFFFFFFF : 0xFF000000;
        }
    }
    if (mirror_x || mirror_y) part = part.mirrored(mirror_x, mirror_y);
    if (!at_source_size && part.size() != to.size()) {
        const bool smooth = dst.st.stretch_mode == HALFTONE;
        part = part.scaled(to.size(), Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation)
                   .convertToFormat(QImage::Format_RGB32);
    }
    return part;
}

// The pixels a destination draws on, where they are an image: a memory DC's bitmap, or the
// image a window or printer DC paints on. Null for other devices (PDF, pictures, recordings).
const QImage* target_image(DcObject& dc)
{
    if (const QImage* img = dc.raster()) return img;
    if (dc.target == Target::Device && dc.device && dc.device->devType() == QInternal::Image)
        return static_cast<const QImage*>(dc.device);
    return nullptr;
}

// The source pixels read in place, without a copy, when they need no conversion: same size, no
// mirror, colour on both sides, inside the source surface and not the destination's own pixels.
// A window's surface takes them so as well: a whole-window copy would otherwise make (and fault
// in) a new image of the window's size on every paint.
std::optional<SourceRows> plain_source(DcObject& dst, DcObject& src, int sx, int sy, int sw, int sh, const QRect& to,
                                       bool mirrored)
{
    const QImage* img = src.raster();
    const QImage* out = target_image(dst);
    if (!img || !out || mirrored || img->format() != QImage::Format_RGB32) return std::nullopt;
    if ((src.st.bitmap && src.st.bitmap->mono) || (dst.raster() && dst.st.bitmap && dst.st.bitmap->mono))
        return std::nullopt;
    if (img->constBits() == out->constBits()) return std::nullopt;
    const QRect from = mirrored_rect(src.st, sx, sy, sw, sh);
    if (from.size() != to.size() || !QRect(QPoint(0, 0), img->size()).contains(from)) return std::nullopt;
    return SourceRows{img->constScanLine(from.top()) + static_cast<qsizetype>(from.left()) * 4, img->bytesPerLine()};
}

bool rop_uses_source(DWORD rop)
{
    const unsigned t = (rop >> 16) & 0xFF;
    return ((t >> 2) & 0x33) != (t & 0x33);
}

// A stretch onto a large destination: on a raster only the part that can show is scaled out;
// other surfaces get the source at its own size and the painter scales it as it draws.
// The part of a device rectangle a fill can change: on a raster, what lies on it.
QRect drawn_part(DcObject& dc, const QRect& r)
{
    const QImage* img = dc.raster();
    return img ? r.intersected(QRect(QPoint(0, 0), img->size())) : r;
}

// A gradient over a large area of a surface without pixels of its own is computed at a reduced
// size `f` and scaled as it is drawn.
double reduction(const QRect& r)
{
    return large(r) ? std::sqrt(static_cast<double>(kMaxStretchPixels) / (static_cast<double>(r.width()) * r.height()))
                    : 1.0;
}
QSize reduced(const QSize& s, double f)
{
    return f == 1 ? s
                  : QSize(std::max(1, static_cast<int>(s.width() * f)), std::max(1, static_cast<int>(s.height() * f)));
}

BOOL large_stretch(DcObject& dst, DcObject& src, int sx, int sy, int sw, int sh, const QRect& to, bool mirror_x,
                   bool mirror_y, DWORD rop)
{
    auto pixels = source_pixels(dst, src, sx, sy, sw, sh, to, mirror_x, mirror_y, true);
    if (!pixels) return FALSE;
    const QImage* img = dst.raster();
    if (!img) {
        raster_op(dst, to, &*pixels, rop);
        return TRUE;
    }
    QRect visible = to.intersected(QRect(QPoint(0, 0), img->size()));
    if (dst.st.has_clip) visible = visible.intersected(dst.st.clip.boundingRect());
    if (visible.isEmpty()) return TRUE;
    QImage part(visible.size(), QImage::Format_RGB32);
    if (part.isNull()) return FALSE;
    {
        QPainter p(&part);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setRenderHint(QPainter::SmoothPixmapTransform, dst.st.stretch_mode == HALFTONE);
        p.drawImage(QRectF(to.translated(-visible.topLeft())), *pixels);
    }
    raster_op(dst, visible, &part, rop);
    return TRUE;
}

BOOL stretch(const char* name, HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh,
             DWORD rop)
{
    DcObject* dst = dc_of(hdst);
    if (!dst) return FALSE;
    if (emf::records_emf(*dst) && rop_uses_source(rop)) {
        // The metafile keeps the source pixels; a mirrored source is mirrored in them. A large
        // destination keeps them at the source's size, and the record stretches them.
        const QRect to = mirrored_rect(dst->st, x, y, w, h);
        DcObject* src = dc_of(hsrc);
        if (!to.isEmpty() && src)
            if (auto px = source_pixels(*dst, *src, sx, sy, sw, sh, to, sw < 0, sh < 0, large(to)))
                emf::hook_blit(*dst, x, y, w, h, *px, rop);
    }
    GDI_RECORD(dst, name, x, y, w, h, sx, sy, sw, sh, rop);
    const QRect to = mirrored_rect(dst->st, x, y, w, h);
    if (to.isEmpty()) return TRUE;
    if (!rop_uses_source(rop)) {
        raster_op(*dst, to, nullptr, rop);
        return TRUE;
    }
    DcObject* src = dc_of(hsrc);
    if (!src) return FALSE;
    const bool mirror_x = (static_cast<long long>(w) * sw) < 0, mirror_y = (static_cast<long long>(h) * sh) < 0;
    if (const auto rows = plain_source(*dst, *src, sx, sy, sw, sh, to, mirror_x || mirror_y)) {
        // A copy of pixels known to be opaque goes to the painter's image copy; the rest of the
        // copies and inversions onto a raster are read from the source's rows where they lie
        // (the symbols of a network are a small copy each, many times a paint).
        const bool opaque = src->st.bitmap && src->st.bitmap->dib.empty();
        if (!(rop == SRCCOPY && opaque) && raster_op_rows(*dst, to, *rows, rop)) return TRUE;
        const QImage view(rows->first, to.width(), to.height(), rows->step, QImage::Format_RGB32);
        raster_op(*dst, to, &view, rop, opaque);
        return TRUE;
    }
    if (large(to)) return large_stretch(*dst, *src, sx, sy, sw, sh, to, mirror_x, mirror_y, rop);
    auto pixels = source_pixels(*dst, *src, sx, sy, sw, sh, to, mirror_x, mirror_y);
    if (!pixels) return FALSE;
    raster_op(*dst, to, &*pixels, rop);
    return TRUE;
}

}  // namespace

int FillRect(HDC hdc, const RECT* rc, HBRUSH brush)
try {
    DcObject* dc = dc_of(hdc);
    BrushObject scratch;
    BrushObject* b = brush_arg(brush, scratch);
    if (!dc || !rc || !b) return FALSE;
    if (b != &scratch) emf::hook_pattern(*dc, *b);
    GDI_RECORD(dc, "FillRect", rc, describe(b == &scratch ? nullptr : brush));
    const QRect r = device_rect(dc->st, rc->left, rc->top, rc->right, rc->bottom);
    if (rc->right <= rc->left || rc->bottom <= rc->top) return TRUE;  // an empty or inverted rectangle fills nothing
    fill_region(*dc, QRegion(r), b);
    return TRUE;
} catch (...) {
    return 0;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush)
try {
    DcObject* dc = dc_of(hdc);
    BrushObject scratch;
    BrushObject* b = brush_arg(brush, scratch);
    if (!dc || !rc || !b) return FALSE;
    if (b != &scratch) emf::hook_pattern(*dc, *b);
    GDI_RECORD(dc, "FrameRect", rc, describe(b == &scratch ? nullptr : brush));
    if (rc->right <= rc->left || rc->bottom <= rc->top) return TRUE;
    // The border is one logical unit wide.
    const QRect outer = device_rect(dc->st, rc->left, rc->top, rc->right, rc->bottom);
    const QRect inner = device_rect(dc->st, rc->left + 1, rc->top + 1, rc->right - 1, rc->bottom - 1);
    QRegion frame(outer);
    if (rc->right - rc->left > 2 && rc->bottom - rc->top > 2) frame = frame.subtracted(inner);
    fill_region(*dc, frame, b);
    return TRUE;
} catch (...) {
    return 0;
}

BOOL InvertRect(HDC hdc, const RECT* rc)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !rc) return FALSE;
    GDI_RECORD(dc, "InvertRect", rc);
    raster_op(*dc, device_rect(dc->st, rc->left, rc->top, rc->right, rc->bottom), nullptr, DSTINVERT);
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rc)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !rc) return FALSE;
    GDI_RECORD(dc, "DrawFocusRect", rc);
    const QRect r = device_rect(dc->st, rc->left, rc->top, rc->right, rc->bottom);
    if (r.isEmpty()) return TRUE;
    // A dotted frame drawn by inverting every other pixel: drawing it again removes it.
    QRegion frame(r);
    if (r.width() > 2 && r.height() > 2) frame = frame.subtracted(r.adjusted(1, 1, -1, -1));
    if (QImage* img = dc->raster()) {
        QRegion area = frame.intersected(QRect(QPoint(0, 0), img->size()));
        if (dc->st.has_clip) area = area.intersected(dc->st.clip);
        for (const QRect& a : area)
            for (int y = a.top(); y <= a.bottom(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(img->scanLine(y));
                for (int x = a.left(); x <= a.right(); ++x)
                    if (((x + y) & 1) == 0) line[x] ^= 0x00FFFFFF;
            }
        return TRUE;
    }
    render(
        *dc,
        [&](QPainter& p) {
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            for (const QRect& a : frame)
                for (int y = a.top(); y <= a.bottom(); ++y)
                    for (int x = a.left(); x <= a.right(); ++x)
                        if (((x + y) & 1) == 0) p.fillRect(QRect(x, y, 1, 1), Qt::white);
        },
        false);
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || rop_uses_source(rop)) return FALSE;
    GDI_RECORD(dc, "PatBlt", x, y, w, h, rop);
    raster_op(*dc, device_rect(dc->st, x, y, far_edge(x, w), far_edge(y, h)), nullptr, rop);
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop)
try {
    // The source rectangle has the destination's size in the source's logical units.
    DcObject* d = dc_of(dst);
    DcObject* s = dc_of(src);
    if (d && s && rop_uses_source(rop)) {
        const QRect to = device_rect(d->st, x, y, far_edge(x, w), far_edge(y, h));
        const POINT a = to_device(s->st, {sx, sy});
        const POINT b = to_logical(s->st, {a.x + to.width(), a.y + to.height()});
        auto span = [](LONG to, int from) {
            return static_cast<int>(std::clamp<long long>(static_cast<long long>(to) - from, INT32_MIN, INT32_MAX));
        };
        return stretch("BitBlt", dst, x, y, w, h, src, sx, sy, span(b.x, sx), span(b.y, sy), rop);
    }
    return stretch("BitBlt", dst, x, y, w, h, src, sx, sy, w, h, rop);
} catch (...) {
    return FALSE;
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop)
try {
    return stretch("StretchBlt", dst, x, y, w, h, src, sx, sy, sw, sh, rop);
} catch (...) {
    return FALSE;
}

int StretchDIBits(HDC hdc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* bmi, UINT usage, DWORD rop)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !bits || !bmi || usage != DIB_RGB_COLORS) return 0;
    const BITMAPINFOHEADER& hd = bmi->bmiHeader;
    if (hd.biSize < sizeof(BITMAPINFOHEADER) || hd.biPlanes != 1 || (hd.biBitCount != 24 && hd.biBitCount != 32) ||
        hd.biCompression != BI_RGB)
        return 0;
    const long long width = hd.biWidth, height = hd.biHeight < 0 ? -static_cast<long long>(hd.biHeight) : hd.biHeight;
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768 || width * height > (1LL << 26)) return 0;
    const long long stride = ((width * hd.biBitCount + 31) / 32) * 4;
    // A stated image size smaller than the rows need means the bits are shorter than that.
    if (hd.biSizeImage != 0 && hd.biSizeImage < stride * height) return 0;
    const auto* data = static_cast<const std::uint8_t*>(bits);
    // Rows are stored bottom-up unless the height is negative.
    QImage img(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (img.isNull()) return 0;
    const int bytes_px = hd.biBitCount / 8;
    for (long long row = 0; row < height; ++row) {
        const std::uint8_t* in = data + row * stride;
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(static_cast<int>(hd.biHeight < 0 ? row : height - 1 - row)));
        for (long long col = 0; col < width; ++col)
            out[col] = qRgb(in[col * bytes_px + 2], in[col * bytes_px + 1], in[col * bytes_px]);
    }
    emf::hook_dib(*dc, x, y, w, h, sx, sy, sw, sh, hd, data, static_cast<size_t>(stride * height), rop);
    GDI_RECORD(dc, "StretchDIBits", x, y, w, h, sx, sy, sw, sh, rop);
    // The source rectangle counts from the lower-left corner of a bottom-up bitmap.
    const long long from_top = hd.biHeight > 0 ? height - sy - sh : sy;
    const int top = static_cast<int>(std::clamp<long long>(from_top, INT32_MIN, INT32_MAX));
    const platform::GdiOwner<HBITMAP> bm(platform::CreateBitmapFromImage(img));
    const platform::GdiOwner<HDC> mem(CreateCompatibleDC(hdc));
    if (!bm || !mem) return 0;
    const platform::GdiSelection selected(mem.get(), bm.get());
    // The transfer is this call's drawing: it is not recorded again.
    const bool recording = dc->recording;
    dc->recording = false;
    const BOOL done = StretchBlt(hdc, x, y, w, h, mem.get(), sx, top, sw, sh, rop);
    dc->recording = recording;
    return done ? static_cast<int>(height) : 0;
} catch (...) {
    return 0;
}

BOOL GradientFill(HDC hdc, const TRIVERTEX* v, ULONG nVertices, const void* mesh, ULONG nMesh, ULONG mode)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc || !v || !mesh || nVertices == 0 || nVertices > (1u << 20) || nMesh > (1u << 20) ||
        mode > GRADIENT_FILL_TRIANGLE)
        return FALSE;
    if (emf::records_emf(*dc)) {
        bool valid = true;
        for (ULONG m = 0; m < nMesh && valid; ++m) {
            if (mode == GRADIENT_FILL_TRIANGLE) {
                const auto& t = static_cast<const GRADIENT_TRIANGLE*>(mesh)[m];
                valid = t.Vertex1 < nVertices && t.Vertex2 < nVertices && t.Vertex3 < nVertices;
            } else {
                const auto& r = static_cast<const GRADIENT_RECT*>(mesh)[m];
                valid = r.UpperLeft < nVertices && r.LowerRight < nVertices;
            }
        }
        if (valid) emf::hook_gradient(*dc, v, nVertices, mesh, nMesh, mode);
    }
    GDI_RECORD(dc, "GradientFill", nVertices, nMesh, mode);
    auto channel = [](COLOR16 c) { return c >> 8; };
    auto colour_at = [&](const TRIVERTEX& a, const TRIVERTEX& b, double t) {
        auto mix = [&](COLOR16 p, COLOR16 q) { return static_cast<int>(channel(p) + (channel(q) - channel(p)) * t); };
        return qRgb(mix(a.Red, b.Red), mix(a.Green, b.Green), mix(a.Blue, b.Blue));
    };
    for (ULONG m = 0; m < nMesh; ++m) {
        if (mode != GRADIENT_FILL_TRIANGLE) {
            const auto& gr = static_cast<const GRADIENT_RECT*>(mesh)[m];
            if (gr.UpperLeft >= nVertices || gr.LowerRight >= nVertices) return FALSE;
            TRIVERTEX a = v[gr.UpperLeft], b = v[gr.LowerRight];
            const POINT pa = to_device(dc->st, {a.x, a.y}), pb = to_device(dc->st, {b.x, b.y});
            // Colours run from the vertex with the smaller coordinate.
            if ((mode == GRADIENT_FILL_RECT_H && pa.x > pb.x) || (mode == GRADIENT_FILL_RECT_V && pa.y > pb.y))
                std::swap(a, b);
            const QRect r(QPoint(std::min(pa.x, pb.x), std::min(pa.y, pb.y)),
                          QPoint(std::max(pa.x, pb.x) - 1, std::max(pa.y, pb.y) - 1));
            const QRect part = drawn_part(*dc, r);
            if (part.isEmpty()) continue;
            const double f = dc->raster() ? 1.0 : reduction(part);
            QImage img(reduced(part.size(), f), QImage::Format_RGB32);
            if (img.isNull()) return FALSE;
            const bool horizontal = mode == GRADIENT_FILL_RECT_H;
            const int span = horizontal ? r.width() : r.height();
            const int skipped = horizontal ? part.left() - r.left() : part.top() - r.top();
            // A colour depends on one coordinate only: a horizontal run is worked out once and copied
            // to every row, a vertical one fills each row with its own colour.
            const int iw = img.width();
            for (int y = 0; y < img.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                if (horizontal && y > 0) {
                    std::copy_n(reinterpret_cast<const QRgb*>(img.constScanLine(0)), iw, line);
                } else if (horizontal) {
                    for (int x = 0; x < iw; ++x)
                        line[x] = colour_at(a, b, (x / f + skipped) / span);
                } else {
                    std::fill_n(line, iw, colour_at(a, b, (y / f + skipped) / span));
                }
            }
            render(
                *dc, [&](QPainter& p) { draw_image_over(p, part, img); }, false);
        } else {
            const auto& gt = static_cast<const GRADIENT_TRIANGLE*>(mesh)[m];
            if (gt.Vertex1 >= nVertices || gt.Vertex2 >= nVertices || gt.Vertex3 >= nVertices) return FALSE;
            const TRIVERTEX* t[3] = {&v[gt.Vertex1], &v[gt.Vertex2], &v[gt.Vertex3]};
            QPointF p[3];
            for (int i = 0; i < 3; ++i) {
                const POINT d = to_device(dc->st, {t[i]->x, t[i]->y});
                p[i] = QPointF(d.x, d.y);
            }
            const QPolygonF tri({p[0], p[1], p[2]});
            const QRect box = tri.boundingRect().toAlignedRect();
            const double det =
                (p[1].y() - p[2].y()) * (p[0].x() - p[2].x()) + (p[2].x() - p[1].x()) * (p[0].y() - p[2].y());
            if (box.isEmpty() || std::abs(det) < 1e-9) continue;
            const QRect part = drawn_part(*dc, box);
            if (part.isEmpty()) continue;
            const double f = dc->raster() ? 1.0 : reduction(part);
            QImage img(reduced(part.size(), f), QImage::Format_ARGB32);
            if (img.isNull()) return FALSE;
            img.fill(0);
            {
                QPainter mp(&img);
                mp.setPen(Qt::NoPen);
                mp.setBrush(Qt::black);
                mp.scale(f, f);
                mp.translate(-part.left(), -part.top());
                mp.drawPolygon(tri);
            }
            for (int y = 0; y < img.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x) {
                    if (!qAlpha(line[x])) continue;
                    const double px = x / f + part.left(), py = y / f + part.top();
                    double w0 =
                        ((p[1].y() - p[2].y()) * (px - p[2].x()) + (p[2].x() - p[1].x()) * (py - p[2].y())) / det;
                    double w1 =
                        ((p[2].y() - p[0].y()) * (px - p[2].x()) + (p[0].x() - p[2].x()) * (py - p[2].y())) / det;
                    w0 = std::clamp(w0, 0.0, 1.0);
                    w1 = std::clamp(w1, 0.0, 1.0 - w0);
                    const double w2 = 1.0 - w0 - w1;
                    auto mix = [&](COLOR16 a, COLOR16 b, COLOR16 c) {
                        return std::clamp(static_cast<int>(channel(a) * w0 + channel(b) * w1 + channel(c) * w2), 0,
                                          255);
                    };
                    line[x] = qRgb(mix(t[0]->Red, t[1]->Red, t[2]->Red), mix(t[0]->Green, t[1]->Green, t[2]->Green),
                                   mix(t[0]->Blue, t[1]->Blue, t[2]->Blue));
                }
            }
            render(
                *dc, [&](QPainter& pp) { draw_image_over(pp, part, img); }, false);
        }
    }
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL AlphaBlend(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, BLENDFUNCTION bf)
try {
    DcObject* dst = dc_of(hdst);
    DcObject* src = dc_of(hsrc);
    if (!dst || !src || w < 0 || h < 0 || sw < 0 || sh < 0 || bf.BlendOp != AC_SRC_OVER) return FALSE;
    if (emf::records_emf(*dst)) {
        const QImage* img = src->raster();
        const QRect from = device_rect(src->st, sx, sy, far_edge(sx, sw), far_edge(sy, sh));
        if (img && !from.isEmpty() && QRect(QPoint(0, 0), img->size()).contains(from)) {
            const QImage part = (bf.AlphaFormat & AC_SRC_ALPHA)
                                    ? QImage(img->constBits(), img->width(), img->height(), img->bytesPerLine(),
                                             QImage::Format_ARGB32_Premultiplied)
                                          .copy(from)
                                    : img->copy(from);
            emf::hook_alpha_blend(*dst, x, y, w, h, part, bf);
        }
    }
    GDI_RECORD(dst, "AlphaBlend", x, y, w, h, sx, sy, sw, sh, static_cast<int>(bf.SourceConstantAlpha),
               static_cast<int>(bf.AlphaFormat));
    QImage* img = src->raster();
    const QRect to = device_rect(dst->st, x, y, far_edge(x, w), far_edge(y, h));
    const QRect from = device_rect(src->st, sx, sy, far_edge(sx, sw), far_edge(sy, sh));
    if (!img || !QRect(QPoint(0, 0), img->size()).contains(from))
        return FALSE;  // the source rectangle must lie inside the source surface
    if (to.isEmpty() || from.isEmpty()) return TRUE;
    QImage part;
    // The source carries premultiplied per-pixel alpha in its fourth byte when asked to.
    const QImage::Format format = (bf.AlphaFormat & AC_SRC_ALPHA) ? QImage::Format_ARGB32_Premultiplied : img->format();
    if (img->depth() == 32 && img != dst->raster()) {
        // Another surface's pixels are read in place: a whole picture blended at once (the
        // dimmed copy of a view) would otherwise be copied first.
        part = QImage(img->constScanLine(from.top()) + 4 * from.left(), from.width(), from.height(),
                      img->bytesPerLine(), format);
    } else if (bf.AlphaFormat & AC_SRC_ALPHA) {
        const QImage alpha(img->constBits(), img->width(), img->height(), img->bytesPerLine(), format);
        part = alpha.copy(from);
    } else {
        part = img->copy(from);
    }
    render(
        *dst,
        [&](QPainter& p) {
            p.setOpacity(bf.SourceConstantAlpha / 255.0);
            p.setRenderHint(QPainter::SmoothPixmapTransform, dst->st.stretch_mode == HALFTONE);
            p.drawImage(QRectF(to), part);
        },
        false);
    return TRUE;
} catch (...) {
    return FALSE;
}

namespace {

// The constant opacity Qt's painter blends an opaque image with, drawn whole inside a raster, for
// AlphaBlend's `alpha`: the opacity alpha / 255 cut to 256ths, then to 255ths for its blend.
// (An image reaching past the raster's edge goes through the painter's spans, which round the
// 256ths instead: that case is left to the painter.)
unsigned painter_alpha(BYTE alpha)
{
    const int in_256ths = static_cast<int>(alpha / 255.0 * 256);
    return in_256ths >= 256 ? 255u : static_cast<unsigned>(in_256ths * 255) >> 8;
}

// Each channel of `n` opaque source pixels weighted by `a` (of 255) over the colour `under` by the
// rest, rounded as the painter's blend rounds: r = (t + (t >> 8) + 0x80) >> 8 for t = s * a + u * b,
// where `part` holds u * b for each channel. From `x` on, pixel by pixel.
void blend_tail_over(QRgb* d, const QRgb* s, int x, int n, unsigned a, const std::uint16_t (&part)[4])
{
    for (; x < n; ++x) {
        QRgb r = 0;
        for (int c = 0; c < 4; ++c) {
            const unsigned t = ((s[x] >> (8 * c)) & 0xFF) * a + part[c];
            r |= ((t + (t >> 8) + 0x80) >> 8) << (8 * c);
        }
        d[x] = r;
    }
}

#if defined(__x86_64__)
// The same, eight pixels a step in sixteen-bit lanes (which hold every t and the sums made of it)
// where the processor has them.
[[gnu::target("avx2")]] void blend_rows_over_avx2(QRgb* d, const QRgb* s, int n, unsigned a,
                                                  const std::uint16_t (&part)[4])
{
    const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(0x80);
    const __m256i weight = _mm256_set1_epi16(static_cast<short>(a));
    const __m256i base =
        _mm256_set1_epi64x(static_cast<long long>(part[0]) | static_cast<long long>(part[1]) << 16 |
                           static_cast<long long>(part[2]) << 32 | static_cast<long long>(part[3]) << 48);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
        // Unpacking and packing both work within each half, so the pixels keep their order.
        __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), weight), base);
        __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), weight), base);
        lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), half), 8);
        hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), half), 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_packus_epi16(lo, hi));
    }
    blend_tail_over(d, s, x, n, a, part);
}
#endif

// Whether the one pass is made here: elsewhere the painter's own blend is used.
bool blend_in_one_pass()
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

void blend_rows_over(QRgb* d, const QRgb* s, int n, unsigned a, QRgb under)
{
    const unsigned b = 255 - a;
    std::uint16_t part[4];
    for (int c = 0; c < 4; ++c)
        part[c] = static_cast<std::uint16_t>(((under >> (8 * c)) & 0xFF) * b);
#if defined(__x86_64__)
    blend_rows_over_avx2(d, s, n, a, part);
#else
    blend_tail_over(d, s, 0, n, a, part);
#endif
}

}  // namespace

BOOL AlphaBlendOverColor(HDC hdst, int x, int y, int w, int h, COLORREF under, HDC hsrc, int sx, int sy, BYTE alpha)
try {
    DcObject* dst = dc_of(hdst);
    DcObject* src = dc_of(hsrc);
    if (!dst || !src || w < 0 || h < 0) return FALSE;
    QImage* out = dst->raster();
    const QImage* in = src->raster();
    const QRect to = device_rect(dst->st, x, y, far_edge(x, w), far_edge(y, h));
    const QRect from = device_rect(src->st, sx, sy, far_edge(sx, w), far_edge(sy, h));
    // One pass where both are plain colour rasters of the painter's own pixels (a DIB section's
    // pixels may carry any fourth byte), apart, with one size on both sides, the destination
    // wholly on its raster and a clip of one rectangle at most: the cases whose pixels the pass
    // is proven to give.
    const bool one_pass = blend_in_one_pass() && out && in && !dst->recording && !emf::records_emf(*dst) &&
                          out->format() == QImage::Format_RGB32 && in->format() == QImage::Format_RGB32 &&
                          !(dst->st.bitmap && dst->st.bitmap->mono) && !(src->st.bitmap && src->st.bitmap->mono) &&
                          src->st.bitmap && src->st.bitmap->dib.empty() && in->constBits() != out->constBits() &&
                          to.size() == from.size() && QRect(QPoint(0, 0), in->size()).contains(from) &&
                          QRect(QPoint(0, 0), out->size()).contains(to) &&
                          (!dst->st.has_clip || dst->st.clip.rectCount() <= 1);
    if (!one_pass) {
        const int saved = SaveDC(hdst);
        const platform::GdiOwner<HBRUSH> brush(CreateSolidBrush(under));
        SelectObject(hdst, brush.get());
        const BOOL filled = PatBlt(hdst, x, y, w, h, PATCOPY);
        RestoreDC(hdst, saved);
        const BLENDFUNCTION bf{AC_SRC_OVER, 0, alpha, 0};
        return filled && AlphaBlend(hdst, x, y, w, h, hsrc, sx, sy, w, h, bf);
    }
    if (to.isEmpty()) return TRUE;
    const unsigned a = painter_alpha(alpha);
    const QRgb colour = 0xFF000000u | to_rgb(resolve_color(under));
    QRect area = to;
    if (dst->st.has_clip) area = area.intersected(dst->st.clip.boundingRect());
    if (area.isEmpty()) return TRUE;
    const qsizetype in_stride = in->bytesPerLine(), out_stride = out->bytesPerLine();
    const uchar* in_row = in->constBits() + (from.top() + area.top() - to.top()) * in_stride +
                          4 * qsizetype(from.left() + area.left() - to.left());
    uchar* out_row = out->bits() + area.top() * out_stride + 4 * qsizetype(area.left());
    for (int row = 0; row < area.height(); ++row, in_row += in_stride, out_row += out_stride)
        blend_rows_over(reinterpret_cast<QRgb*>(out_row), reinterpret_cast<const QRgb*>(in_row), area.width(), a,
                        colour);
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL TransparentBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, UINT transparent)
try {
    DcObject* dst = dc_of(hdst);
    DcObject* src = dc_of(hsrc);
    if (!dst || !src || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return FALSE;
    GDI_RECORD(dst, "TransparentBlt", x, y, w, h, sx, sy, sw, sh, hex(transparent));
    const QRect to = device_rect(dst->st, x, y, far_edge(x, w), far_edge(y, h));
    auto pixels = source_pixels(*dst, *src, sx, sy, sw, sh, to, false, false, large(to));
    if (!pixels) return FALSE;
    QImage keyed = pixels->convertToFormat(QImage::Format_ARGB32);
    const QRgb key = to_rgb(resolve_color(transparent)) & 0xFFFFFF;
    for (int yy = 0; yy < keyed.height(); ++yy) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(yy));
        for (int xx = 0; xx < keyed.width(); ++xx)
            if ((line[xx] & 0xFFFFFF) == key) line[xx] = 0;
    }
    render(
        *dst, [&](QPainter& p) { draw_image_over(p, to, keyed); }, false);
    return TRUE;
} catch (...) {
    return FALSE;
}

COLORREF GetPixel(HDC hdc, int x, int y)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return CLR_INVALID;
    QImage* img = dc->raster();
    const POINT d = to_device(dc->st, {x, y});
    if (!img || !img->valid(d.x, d.y) || (dc->st.has_clip && !dc->st.clip.contains(QPoint(d.x, d.y))))
        return CLR_INVALID;
    return to_colorref(img->pixel(d.x, d.y));
} catch (...) {
    return CLR_INVALID;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
try {
    DcObject* dc = dc_of(hdc);
    if (!dc) return CLR_INVALID;
    GDI_RECORD(dc, "SetPixel", x, y, hex(color));
    const POINT d = to_device(dc->st, {x, y});
    if (dc->st.has_clip && !dc->st.clip.contains(QPoint(d.x, d.y))) return CLR_INVALID;
    const QRgb c = to_rgb(resolve_color(color));
    if (QImage* img = dc->raster()) {
        if (!img->valid(d.x, d.y)) return CLR_INVALID;
        const bool mono = dc->st.bitmap && dc->st.bitmap->mono;
        img->setPixel(d.x, d.y, mono ? (qGray(c) >= 128 ? 0xFFFFFFFF : 0xFF000000) : c);
        return to_colorref(img->pixel(d.x, d.y));
    }
    render(
        *dc, [&](QPainter& p) { p.fillRect(QRect(d.x, d.y, 1, 1), QColor(c)); }, false);
    return resolve_color(color);
} catch (...) {
    return CLR_INVALID;
}

BOOL PlgBlt(HDC hdst, const POINT* pts, HDC hsrc, int sx, int sy, int w, int h, HBITMAP mask, int mx, int my)
try {
    DcObject* dst = dc_of(hdst);
    DcObject* src = dc_of(hsrc);
    if (!dst || !src || !pts || w <= 0 || h <= 0) return FALSE;
    GDI_RECORD(dst, "PlgBlt", rec_points(pts, 3), sx, sy, w, h);
    QImage* img = src->raster();
    if (!img) return FALSE;
    const QRect from = device_rect(src->st, sx, sy, far_edge(sx, w), far_edge(sy, h));
    if (from.isEmpty()) return TRUE;
    QImage part = img->copy(from).convertToFormat(QImage::Format_ARGB32);
    if (mask) {
        // Only pixels whose mask bit is 1 are copied.
        const QImage* m = platform::BitmapImage(mask);
        if (!m) return FALSE;
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x) {
                const int px = mx + x, py = my + y;
                if (!m->valid(px, py) || qGray(m->pixel(px, py)) < 128) part.setPixel(x, y, 0);
            }
    }
    // The source's upper left, upper right and lower left corners go to the three points.
    QPointF p[3];
    for (int i = 0; i < 3; ++i) {
        const POINT d = to_device(dst->st, pts[i]);
        p[i] = QPointF(d.x, d.y);
    }
    const double fw = part.width(), fh = part.height();
    const QTransform t((p[1].x() - p[0].x()) / fw, (p[1].y() - p[0].y()) / fw, (p[2].x() - p[0].x()) / fh,
                       (p[2].y() - p[0].y()) / fh, p[0].x(), p[0].y());
    render(
        *dst,
        [&](QPainter& painter) {
            painter.setTransform(t, true);
            painter.drawImage(QPointF(0, 0), part);
        },
        false);
    return TRUE;
} catch (...) {
    return FALSE;
}
