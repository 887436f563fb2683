// Enhanced-metafile reader and player. parse() walks the whole buffer once before anything is
// made from it; play() re-checks every field against its record while it draws, so a record
// that lies about its contents stops the playback instead of reading past it.
#include "emf_player.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <tuple>
#include <unordered_map>

#include "emf_format.h"
#include "internal.h"

namespace platform::gdi::emf {
namespace {

constexpr std::uint32_t kMinHeader = 88;
constexpr std::uint32_t kMaxDescription = 1u << 16;
constexpr std::uint32_t kMaxUserStyles = 16;
constexpr std::uint32_t kHandleSlack = 64;
// Pen widths and font sizes beyond these are no drawing anyone made; they are cut back so that
// a damaged record cannot ask for an enormous stroke or glyph.
constexpr std::int32_t kMaxPenWidth = 1 << 16;
constexpr std::int32_t kMaxFontSize = 1 << 16;
// What a transfer or blend record may cover, in reference pixels: a few frames' reach on each
// side (a drawing may run past its frame, to be clipped) and a fixed budget of pixels.
constexpr double kFrameReach = 4;
constexpr double kExtentSlack = 4096;
constexpr double kMaxRecordPixels = 1 << 26;
constexpr double kMaxGradientPixels = 4 * kMaxRecordPixels;  // all the fills of one gradient record

std::int32_t clamp_size(std::int32_t v, std::int32_t limit)
{
    return std::clamp(v, -limit, limit);
}

bool creates_object(std::uint32_t type)
{
    return type == EMR_CREATEPEN || type == EMR_CREATEBRUSHINDIRECT || type == EMR_EXTCREATEFONTINDIRECTW ||
           type == EMR_EXTCREATEPEN || type == EMR_CREATEDIBPATTERNBRUSHPT || type == EMR_CREATEMONOBRUSH;
}

double dpi_from(LONG px, LONG mm, LONG um)
{
    double dpi = 0;
    if (px > 0 && um > 0)
        dpi = px * 25400.0 / um;
    else if (px > 0 && mm > 0)
        dpi = px * 25.4 / mm;
    return (dpi >= 1 && dpi <= 100000) ? dpi : 96.0;
}

// A device-independent bitmap inside a record (header, colour table, bits at their offsets),
// decoded to a top-down RGB32 image; a null image when anything does not fit the record.
// With `keep_alpha` the fourth byte of 32-bit pixels stays in the image's fourth byte, where a
// blend with per-pixel alpha reads it.
QImage decode_dib(Reader& r, std::uint32_t off_bmi, std::uint32_t cb_bmi, std::uint32_t off_bits, std::uint32_t cb_bits,
                  bool keep_alpha = false)
{
    if (cb_bmi < 40 || !r.has(off_bmi, cb_bmi) || !r.has(off_bits, cb_bits)) return {};
    const std::uint32_t header = r.u32(off_bmi);
    const std::int32_t w = r.i32(off_bmi + 4), h = r.i32(off_bmi + 8);
    const std::uint16_t planes = r.u16(off_bmi + 12), bpp = r.u16(off_bmi + 14);
    const std::uint32_t compression = r.u32(off_bmi + 16), used = r.u32(off_bmi + 32);
    if (!r.ok() || header < 40 || header > cb_bmi || planes != 1 || compression != BI_RGB) return {};
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return {};
    const long long height = h < 0 ? -static_cast<long long>(h) : h;
    if (w <= 0 || height <= 0 || w > 32768 || height > 32768 || w * height > (1LL << 26)) return {};
    const long long stride = ((static_cast<long long>(w) * bpp + 31) / 32) * 4;
    if (stride * height > cb_bits) return {};
    std::vector<QRgb> palette;
    if (bpp <= 8) {
        const std::uint32_t n = used ? used : (1u << bpp);
        if (n > 256 || static_cast<std::uint64_t>(header) + 4ull * n > cb_bmi) return {};
        for (std::uint32_t i = 0; i < n; ++i) {
            const size_t at = off_bmi + header + 4 * static_cast<size_t>(i);
            palette.push_back(qRgb(r.u8(at + 2), r.u8(at + 1), r.u8(at)));
        }
    }
    QImage img(w, static_cast<int>(height), QImage::Format_RGB32);
    if (img.isNull()) return {};
    for (long long row = 0; row < height; ++row) {
        const size_t line = off_bits + static_cast<size_t>(row * stride);
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(static_cast<int>(h < 0 ? row : height - 1 - row)));
        for (int x = 0; x < w; ++x) {
            QRgb px = 0;
            switch (bpp) {
            case 1:
            case 4:
            case 8: {
                const size_t bit = static_cast<size_t>(x) * bpp;
                const unsigned byte = r.u8(line + bit / 8);
                const unsigned index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                px = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
                break;
            }
            case 16: {
                const unsigned v = r.u16(line + 2 * static_cast<size_t>(x));
                px = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
                break;
            }
            default: {
                const size_t at = line + static_cast<size_t>(x) * (bpp / 8);
                px = qRgba(r.u8(at + 2), r.u8(at + 1), r.u8(at), keep_alpha && bpp == 32 ? r.u8(at + 3) : 255);
                break;
            }
            }
            out[x] = px;
        }
    }
    return r.ok() ? img : QImage();
}

struct Mapping {
    int mode = MM_TEXT;
    POINT wo{0, 0}, vo{0, 0};
    SIZE we{1, 1}, ve{1, 1};
    // The world transform, kept where it only scales and moves (x' = m11 x + dx, y' = m22 y + dy):
    // the drawing layer has no rotation or shear.
    double m11 = 1, m22 = 1, dx = 0, dy = 0;
};

class Player {
public:
    Player(HDC hdc, const std::uint8_t* data, const Info& info, const RECT& dest)
        : hdc_(hdc), data_(data), info_(info), dest_(dest)
    {}
    bool run();

private:
    // One record; false stops the playback. Each kind of record has its own handler.
    bool record(std::uint32_t type, Reader& r);
    bool mapping_record(std::uint32_t type, Reader& r);
    bool world_transform(std::uint32_t type, Reader& r);
    bool attribute(std::uint32_t type, Reader& r);
    bool saved_state(std::uint32_t type, Reader& r);
    bool object_record(std::uint32_t type, Reader& r);
    bool ext_create_pen(Reader& r);
    bool create_font(Reader& r);
    bool pattern_brush(std::uint32_t type, Reader& r);
    bool figure(std::uint32_t type, Reader& r);
    bool poly(std::uint32_t type, Reader& r);
    bool poly_draw(std::uint32_t type, Reader& r);
    bool path_record(std::uint32_t type, Reader& r);
    bool transfer(std::uint32_t type, Reader& r);
    bool dib_transfer(Reader& r);
    void apply_mapping();
    std::pair<double, double> fixed_scale(int mode) const;
    std::pair<double, double> logical_scale() const;  // reference pixels per logical unit
    bool plausible(std::int32_t cx, std::int32_t cy) const;
    double reference_area(std::int32_t cx, std::int32_t cy) const;  // in reference pixels
    static bool scalable(int mode) { return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC; }
    void put(std::uint32_t ih, HGDIOBJ obj);
    HGDIOBJ object(std::uint32_t ih);
    bool points(Reader& r, size_t count_at, size_t first, bool small, std::vector<POINT>& out);
    bool text(Reader& r);
    bool blit(Reader& r, int x, int y, int cx, int cy, DWORD rop, std::uint32_t off_bmi, std::uint32_t cb_bmi,
              std::uint32_t off_bits, std::uint32_t cb_bits, QRect src);
    bool poly_poly(Reader& r, bool small, bool polygon);
    void scale_ext(Reader& r, SIZE& ext);
    bool clip_region(Reader& r);
    platform::GdiOwner<HRGN> read_region(Reader& r, size_t at, std::uint32_t size, bool logical = false);
    bool region_record(std::uint32_t type, Reader& r);
    bool gradient(Reader& r);
    bool alpha_blend(Reader& r);
    platform::GdiOwner<HRGN> outer_clip_;  // the target's own clipping, which the metafile's stays inside

    HDC hdc_;
    const std::uint8_t* data_;
    const Info& info_;
    RECT dest_;
    int base_ = 0;
    Mapping map_;
    std::vector<Mapping> saved_;
    std::unordered_map<std::uint32_t, platform::GdiOwner<HGDIOBJ>> objects_;
};

std::pair<double, double> Player::fixed_scale(int mode) const
{
    // Reference device pixels per logical unit in the fixed modes; y grows upwards but in MM_TEXT.
    const double dx = info_.dpi_x, dy = info_.dpi_y;
    switch (mode) {
    case MM_LOMETRIC:
        return {dx / 254, -dy / 254};
    case MM_HIMETRIC:
        return {dx / 2540, -dy / 2540};
    case MM_LOENGLISH:
        return {dx / 100, -dy / 100};
    case MM_HIENGLISH:
        return {dx / 1000, -dy / 1000};
    case MM_TWIPS:
        return {dx / 1440, -dy / 1440};
    default:
        return {1, 1};
    }
}

std::pair<double, double> Player::logical_scale() const
{
    double kx = 1, ky = 1;
    if (scalable(map_.mode)) {
        kx = static_cast<double>(map_.ve.cx) / (map_.we.cx ? map_.we.cx : 1);
        ky = static_cast<double>(map_.ve.cy) / (map_.we.cy ? map_.we.cy : 1);
        if (map_.mode == MM_ISOTROPIC) {
            const double m = std::min(std::abs(kx), std::abs(ky));
            kx = std::copysign(m, kx);
            ky = std::copysign(m, ky);
        }
    } else {
        std::tie(kx, ky) = fixed_scale(map_.mode);
    }
    return {kx, ky};
}

double Player::reference_area(std::int32_t cx, std::int32_t cy) const
{
    const auto [kx, ky] = logical_scale();
    return std::abs(cx * map_.m11 * kx) * std::abs(cy * map_.m22 * ky);
}

bool Player::plausible(std::int32_t cx, std::int32_t cy) const
{
    // A rectangle a record fills: in the reference device's pixels, no side far beyond the frame
    // and no more pixels than any picture holds.
    const auto [kx, ky] = logical_scale();
    const double w = std::abs(cx * map_.m11 * kx), h = std::abs(cy * map_.m22 * ky);
    const RECT& f = info_.frame_px;
    const double side =
        kFrameReach * std::max(static_cast<double>(f.right) - f.left, static_cast<double>(f.bottom) - f.top) +
        kExtentSlack;
    return w <= side && h <= side && w * h <= kMaxRecordPixels;
}

void Player::apply_mapping()
{
    // Metafile logical units -> reference device pixels -> the destination rectangle.
    const RECT& f = info_.frame_px;
    auto span = [](LONG a, LONG b) { return static_cast<double>(b) - static_cast<double>(a); };
    const double sx = span(dest_.left, dest_.right) / std::max(1.0, span(f.left, f.right));
    const double sy = span(dest_.top, dest_.bottom) / std::max(1.0, span(f.top, f.bottom));
    const auto [kx, ky] = logical_scale();
    constexpr double kBase = 1 << 16;
    auto ext = [&](double v) {
        const double e = std::clamp(v * kBase, -1e8, 1e8);
        const long r = std::lround(e);
        return static_cast<int>(r == 0 ? (v < 0 ? -1 : 1) : r);
    };
    auto org = [](double v) { return static_cast<int>(std::llround(std::clamp(v, -1073741824.0, 1073741824.0))); };
    // device = dest + ((m11 x + dx - wo) k + vo - frame) s, folded into one window-to-viewport mapping.
    SetMapMode(hdc_, MM_ANISOTROPIC);
    SetWindowExtEx(hdc_, static_cast<int>(kBase), static_cast<int>(kBase), nullptr);
    SetViewportExtEx(hdc_, ext(map_.m11 * kx * sx), ext(map_.m22 * ky * sy), nullptr);
    SetWindowOrgEx(hdc_, 0, 0, nullptr);
    SetViewportOrgEx(hdc_, org(dest_.left + span(f.left, map_.vo.x) * sx + (map_.dx - map_.wo.x) * kx * sx),
                     org(dest_.top + span(f.top, map_.vo.y) * sy + (map_.dy - map_.wo.y) * ky * sy), nullptr);
}

void Player::put(std::uint32_t ih, HGDIOBJ obj)
{
    objects_.erase(ih);
    if (obj) objects_[ih].reset(obj);
}

HGDIOBJ Player::object(std::uint32_t ih)
{
    if (ih & kStockFlag) {
        const std::uint32_t i = ih & ~kStockFlag;
        return (i <= static_cast<std::uint32_t>(DC_PEN) && i != 9) ? GetStockObject(static_cast<int>(i)) : nullptr;
    }
    auto it = objects_.find(ih);
    return it == objects_.end() ? nullptr : it->second.get();
}

bool Player::points(Reader& r, size_t count_at, size_t first, bool small, std::vector<POINT>& out)
{
    const std::uint32_t n = r.u32(count_at);
    const size_t each = small ? 4 : 8;
    if (!r.ok() || first > r.size() || n > (r.size() - first) / each) return false;
    out.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const size_t at = first + i * each;
        out[i] = small ? POINT{r.i16(at), r.i16(at + 2)} : r.point(at);
    }
    return r.ok();
}

bool Player::text(Reader& r)
{
    // Bounds (8), graphics mode (24), scales (28, 32), then the text object at 36.
    const POINT ref = r.point(36);
    const std::uint32_t chars = r.u32(44), off_string = r.u32(48), options = r.u32(52);
    const RECT rc = r.rect(56);
    const std::uint32_t off_dx = r.u32(72);
    if (!r.ok()) return false;
    if (chars > (1u << 20)) return false;
    if (chars && !r.has(off_string, static_cast<size_t>(chars) * 2)) return false;
    const bool pdy = options & ETO_PDY;
    const size_t dx_size = static_cast<size_t>(chars) * (pdy ? 8 : 4);
    const bool has_dx = off_dx != 0 && chars > 0;
    if (has_dx && !r.has(off_dx, dx_size)) return false;
    std::u16string s(chars, u'\0');
    for (std::uint32_t i = 0; i < chars; ++i)
        s[i] = static_cast<char16_t>(r.u16(off_string + 2 * static_cast<size_t>(i)));
    std::vector<INT> dx;
    if (has_dx) {
        dx.resize(chars);
        for (std::uint32_t i = 0; i < chars; ++i)
            dx[i] = r.i32(off_dx + static_cast<size_t>(i) * (pdy ? 8 : 4));
    }
    const UINT opts = options & ~static_cast<UINT>(ETO_PDY | ETO_GLYPH_INDEX);
    const bool use_rc = opts & (ETO_OPAQUE | ETO_CLIPPED);
    if (options & ETO_GLYPH_INDEX) return true;  // glyph indices of a font we do not have
    ExtTextOutW(hdc_, ref.x, ref.y, opts, use_rc ? &rc : nullptr, s.data(), chars, has_dx ? dx.data() : nullptr);
    return r.ok();
}

bool Player::blit(Reader& r, int x, int y, int cx, int cy, DWORD rop, std::uint32_t off_bmi, std::uint32_t cb_bmi,
                  std::uint32_t off_bits, std::uint32_t cb_bits, QRect src)
{
    const QImage img = decode_dib(r, off_bmi, cb_bmi, off_bits, cb_bits);
    if (img.isNull()) return false;
    if (src.isEmpty()) src = img.rect();
    const platform::GdiOwner<HBITMAP> bitmap(platform::CreateBitmapFromImage(img));
    const platform::GdiOwner<HDC> mem(CreateCompatibleDC(hdc_));
    if (!bitmap || !mem) return false;
    const platform::GdiSelection selected(mem.get(), bitmap.get());
    StretchBlt(hdc_, x, y, cx, cy, mem.get(), src.x(), src.y(), src.width(), src.height(), rop);
    return true;
}

bool Player::poly_poly(Reader& r, bool small, bool polygon)
{
    // Bounds, number of polygons, total points, the counts, then every point.
    const std::uint32_t polys = r.u32(24), total = r.u32(28);
    if (!r.ok() || polys > (r.size() - 32) / 4) return false;
    const size_t first = 32 + static_cast<size_t>(polys) * 4;
    const size_t each = small ? 4 : 8;
    if (first > r.size() || total > (r.size() - first) / each) return false;
    std::vector<INT> counts(polys);
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < polys; ++i) {
        counts[i] = static_cast<INT>(r.u32(32 + 4 * static_cast<size_t>(i)));
        sum += r.u32(32 + 4 * static_cast<size_t>(i));
    }
    if (sum != total) return false;
    std::vector<POINT> pts(total);
    for (std::uint32_t i = 0; i < total; ++i) {
        const size_t at = first + i * each;
        pts[i] = small ? POINT{r.i16(at), r.i16(at + 2)} : r.point(at);
    }
    if (!r.ok()) return false;
    if (polygon) {
        PolyPolygon(hdc_, pts.data(), counts.data(), static_cast<int>(polys));
    } else {
        std::vector<DWORD> dcounts(counts.begin(), counts.end());
        PolyPolyline(hdc_, pts.data(), dcounts.data(), polys);
    }
    return true;
}

bool Player::clip_region(Reader& r)
{
    const std::uint32_t size = r.u32(8), mode = r.u32(12);
    if (!r.ok() || mode < RGN_AND || mode > RGN_COPY) return r.ok();
    if (size == 0) {
        // A copy of no region: back to the target's own clipping.
        if (mode == RGN_COPY) SelectClipRgn(hdc_, outer_clip_.get());
        return true;
    }
    const platform::GdiOwner<HRGN> rgn = read_region(r, 16, size);
    if (!rgn) return false;
    if (outer_clip_ && (mode == RGN_COPY || mode == RGN_OR || mode == RGN_XOR))
        CombineRgn(rgn.get(), rgn.get(), outer_clip_.get(), RGN_AND);
    ExtSelectClipRgn(hdc_, rgn.get(), static_cast<int>(mode));
    return r.ok();
}

// RegionData at `at`: a 32-byte header with the rectangle count, then the rectangles, in the
// recording device's units (or, with `logical`, in the metafile's logical units); they are
// mapped onto the destination. Null when it does not fit.
platform::GdiOwner<HRGN> Player::read_region(Reader& r, size_t at, std::uint32_t size, bool logical)
{
    if (!r.has(at, size) || size < 32) return nullptr;
    const std::uint32_t count = r.u32(at + 8);
    if (r.u32(at) < 32 || r.u32(at) > size || count > (size - r.u32(at)) / 16) return nullptr;
    const size_t first = at + r.u32(at);
    if (!r.ok() || !r.has(first, static_cast<size_t>(count) * 16)) return nullptr;
    const RECT& f = info_.frame_px;
    const double sx =
        (static_cast<double>(dest_.right) - dest_.left) / std::max(1.0, static_cast<double>(f.right) - f.left);
    const double sy =
        (static_cast<double>(dest_.bottom) - dest_.top) / std::max(1.0, static_cast<double>(f.bottom) - f.top);
    auto map = [](double origin, double v, double from, double scale) {
        return static_cast<int>(std::llround(std::clamp(origin + (v - from) * scale, -1e8, 1e8)));
    };
    platform::GdiOwner<HRGN> rgn(CreateRectRgn(0, 0, 0, 0));
    for (std::uint32_t i = 0; i < count; ++i) {
        const RECT q = r.rect(first + 16 * static_cast<size_t>(i));
        if (logical) {
            POINT c[2] = {{q.left, q.top}, {q.right, q.bottom}};
            LPtoDP(hdc_, c, 2);
            const platform::GdiOwner<HRGN> part(CreateRectRgn(std::min(c[0].x, c[1].x), std::min(c[0].y, c[1].y),
                                                              std::max(c[0].x, c[1].x), std::max(c[0].y, c[1].y)));
            CombineRgn(rgn.get(), rgn.get(), part.get(), RGN_OR);
            continue;
        }
        const platform::GdiOwner<HRGN> part(
            CreateRectRgn(map(dest_.left, q.left, f.left, sx), map(dest_.top, q.top, f.top, sy),
                          map(dest_.left, q.right, f.left, sx), map(dest_.top, q.bottom, f.top, sy)));
        CombineRgn(rgn.get(), rgn.get(), part.get(), RGN_OR);
    }
    return rgn;
}

// Region fills: bounds (8), region data size (24), then the brush (28) for a fill or frame,
// the frame's width and height (32, 36), and the region data.
bool Player::region_record(std::uint32_t type, Reader& r)
{
    const bool brushed = type == EMR_FILLRGN || type == EMR_FRAMERGN;
    const size_t at = type == EMR_FRAMERGN ? 40 : brushed ? 32 : 28;
    const std::uint32_t size = r.u32(24);
    if (!r.ok()) return false;
    HBRUSH brush = brushed ? static_cast<HBRUSH>(object(r.u32(28))) : nullptr;
    if (brushed && !brush) return r.ok();  // an unknown brush draws nothing
    const platform::GdiOwner<HRGN> owned = read_region(r, at, size, true);
    HRGN rgn = owned.get();
    if (!rgn) return false;
    switch (type) {
    case EMR_FILLRGN:
        FillRgn(hdc_, rgn, brush);
        break;
    case EMR_PAINTRGN:
        PaintRgn(hdc_, rgn);
        break;
    case EMR_INVERTRGN:
        InvertRgn(hdc_, rgn);
        break;
    default: {
        // The frame's size is in logical units; the drawing layer takes it in device pixels.
        POINT c[2] = {{0, 0}, {r.i32(32), r.i32(36)}};
        LPtoDP(hdc_, c, 2);
        const int w = static_cast<int>(std::clamp<long long>(std::llabs(1LL * c[1].x - c[0].x), 1, 1 << 20));
        const int h = static_cast<int>(std::clamp<long long>(std::llabs(1LL * c[1].y - c[0].y), 1, 1 << 20));
        FrameRgn(hdc_, rgn, brush, w, h);
        break;
    }
    }
    return r.ok();
}

// Bounds (8), vertex count (24), mesh count (28), mode (32), the vertices (16 bytes each) from
// 36, then the rectangles (8 bytes) or triangles (12 bytes).
bool Player::gradient(Reader& r)
{
    const std::uint32_t n_ver = r.u32(24), n_mesh = r.u32(28), mode = r.u32(32);
    if (!r.ok() || mode > GRADIENT_FILL_TRIANGLE || n_ver == 0) return false;
    const size_t mesh_size = mode == GRADIENT_FILL_TRIANGLE ? 12 : 8;
    if (n_ver > (r.size() - 36) / 16 || n_mesh > (r.size() - 36 - 16 * static_cast<size_t>(n_ver)) / mesh_size)
        return false;
    std::vector<TRIVERTEX> v(n_ver);
    for (std::uint32_t i = 0; i < n_ver; ++i) {
        const size_t at = 36 + 16 * static_cast<size_t>(i);
        v[i] = {r.i32(at), r.i32(at + 4), r.u16(at + 8), r.u16(at + 10), r.u16(at + 12), r.u16(at + 14)};
    }
    const size_t mesh_at = 36 + 16 * static_cast<size_t>(n_ver);
    // Every rectangle or triangle is a fill of its own: each must be plausible, and together they
    // may cover a few pictures' worth of pixels at most.
    double area = 0;
    auto claim = [&](std::initializer_list<std::uint32_t> corners) {
        std::int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
        for (std::uint32_t c : corners) {
            if (c >= n_ver) return true;  // the drawing call refuses the mesh
            x0 = std::min<std::int64_t>(x0, v[c].x), x1 = std::max<std::int64_t>(x1, v[c].x);
            y0 = std::min<std::int64_t>(y0, v[c].y), y1 = std::max<std::int64_t>(y1, v[c].y);
        }
        const auto w = static_cast<std::int32_t>(std::min<std::int64_t>(x1 - x0, INT32_MAX));
        const auto h = static_cast<std::int32_t>(std::min<std::int64_t>(y1 - y0, INT32_MAX));
        area += reference_area(w, h);
        return plausible(w, h) && area <= kMaxGradientPixels;
    };
    if (mode == GRADIENT_FILL_TRIANGLE) {
        std::vector<GRADIENT_TRIANGLE> m(n_mesh);
        for (std::uint32_t i = 0; i < n_mesh; ++i) {
            m[i] = {r.u32(mesh_at + 12 * i), r.u32(mesh_at + 12 * i + 4), r.u32(mesh_at + 12 * i + 8)};
            if (!claim({m[i].Vertex1, m[i].Vertex2, m[i].Vertex3})) return false;
        }
        if (r.ok() && n_mesh) GradientFill(hdc_, v.data(), n_ver, m.data(), n_mesh, mode);
    } else {
        std::vector<GRADIENT_RECT> m(n_mesh);
        for (std::uint32_t i = 0; i < n_mesh; ++i) {
            m[i] = {r.u32(mesh_at + 8 * i), r.u32(mesh_at + 8 * i + 4)};
            if (!claim({m[i].UpperLeft, m[i].LowerRight})) return false;
        }
        if (r.ok() && n_mesh) GradientFill(hdc_, v.data(), n_ver, m.data(), n_mesh, mode);
    }
    return r.ok();
}

// Laid out as EMR_STRETCHBLT with the blend function at 40; the bitmap is the source.
bool Player::alpha_blend(Reader& r)
{
    if (!r.has(8, 100)) return false;
    if (!plausible(r.i32(32), r.i32(36))) return false;
    BLENDFUNCTION bf{r.u8(40), r.u8(41), r.u8(42), r.u8(43)};
    const QImage img = decode_dib(r, r.u32(84), r.u32(88), r.u32(92), r.u32(96), (bf.AlphaFormat & AC_SRC_ALPHA) != 0);
    if (img.isNull()) return false;
    const platform::GdiOwner<HBITMAP> bitmap(platform::CreateBitmapFromImage(img));
    const platform::GdiOwner<HDC> mem(CreateCompatibleDC(hdc_));
    if (bitmap && mem) {
        const platform::GdiSelection selected(mem.get(), bitmap.get());
        AlphaBlend(hdc_, r.i32(24), r.i32(28), r.i32(32), r.i32(36), mem.get(), 0, 0, img.width(), img.height(), bf);
    }
    return r.ok();
}

void Player::scale_ext(Reader& r, SIZE& ext)
{
    const long long xn = r.i32(8), xd = r.i32(12), yn = r.i32(16), yd = r.i32(20);
    if (!r.ok() || !xd || !yd) return;
    const long long cx = ext.cx * xn / xd, cy = ext.cy * yn / yd;
    if (cx && cy && std::llabs(cx) < (1LL << 30) && std::llabs(cy) < (1LL << 30))
        ext = {static_cast<LONG>(cx), static_cast<LONG>(cy)};
}

// Window and viewport: the mapping of the metafile's logical units.
bool Player::mapping_record(std::uint32_t type, Reader& r)
{
    auto v = [&](size_t at) { return r.i32(at); };
    switch (type) {
    case EMR_SETMAPMODE: {
        const int mode = v(8);
        if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return r.ok();
        if (!scalable(map_.mode) && scalable(mode)) {
            // A scalable mode starts from the scale of the fixed mode it replaces.
            const auto [kx, ky] = fixed_scale(map_.mode);
            map_.we = {10000, 10000};
            map_.ve = {static_cast<LONG>(std::lround(kx * 10000)), static_cast<LONG>(std::lround(ky * 10000))};
            if (!map_.ve.cx) map_.ve.cx = 1;
            if (!map_.ve.cy) map_.ve.cy = 1;
        }
        map_.mode = mode;
        break;
    }
    case EMR_SETWINDOWEXTEX:
        if (scalable(map_.mode) && v(8) && v(12)) map_.we = {v(8), v(12)};
        break;
    case EMR_SETVIEWPORTEXTEX:
        if (scalable(map_.mode) && v(8) && v(12)) map_.ve = {v(8), v(12)};
        break;
    case EMR_SETWINDOWORGEX:
        map_.wo = {v(8), v(12)};
        break;
    case EMR_SETVIEWPORTORGEX:
        map_.vo = {v(8), v(12)};
        break;
    case EMR_SCALEVIEWPORTEXTEX:
        if (scalable(map_.mode)) scale_ext(r, map_.ve);
        break;
    case EMR_SCALEWINDOWEXTEX:
        if (scalable(map_.mode)) scale_ext(r, map_.we);
        break;
    default:
        break;
    }
    apply_mapping();
    return r.ok();
}

// The world transform, where it only scales and moves.
bool Player::world_transform(std::uint32_t type, Reader& r)
{
    if (!r.has(8, type == EMR_SETWORLDTRANSFORM ? 24 : 28)) return false;
    const double m11 = r.f32(8), m12 = r.f32(12), m21 = r.f32(16), m22 = r.f32(20), dx = r.f32(24), dy = r.f32(28);
    const std::uint32_t mode = type == EMR_SETWORLDTRANSFORM ? 4 : r.u32(32);
    if (mode == 1) {  // identity
        map_.m11 = map_.m22 = 1;
        map_.dx = map_.dy = 0;
    } else if (std::isfinite(m11) && std::isfinite(m22) && std::isfinite(dx) && std::isfinite(dy) &&
               std::abs(m12) < 1e-6 && std::abs(m21) < 1e-6 && std::abs(m11) > 1e-6 && std::abs(m22) > 1e-6 &&
               std::abs(m11) < 1e6 && std::abs(m22) < 1e6 && std::abs(dx) < 1e9 && std::abs(dy) < 1e9) {
        if (mode == 4) {  // set
            map_.m11 = m11, map_.m22 = m22, map_.dx = dx, map_.dy = dy;
        } else if (mode == 2) {  // the new transform first, then the current one
            map_.dx += dx * map_.m11;
            map_.dy += dy * map_.m22;
            map_.m11 *= m11;
            map_.m22 *= m22;
        } else if (mode == 3) {  // the current transform first, then the new one
            map_.dx = map_.dx * m11 + dx;
            map_.dy = map_.dy * m22 + dy;
            map_.m11 *= m11;
            map_.m22 *= m22;
        }
    }
    apply_mapping();
    return r.ok();
}

// Modes and colours the drawing calls read from the DC.
bool Player::attribute(std::uint32_t type, Reader& r)
{
    const std::int32_t value = r.i32(8);
    switch (type) {
    case EMR_SETBKMODE:
        SetBkMode(hdc_, value);
        break;
    case EMR_SETBKCOLOR:
        SetBkColor(hdc_, r.u32(8));
        break;
    case EMR_SETTEXTCOLOR:
        SetTextColor(hdc_, r.u32(8));
        break;
    case EMR_SETTEXTALIGN:
        SetTextAlign(hdc_, r.u32(8));
        break;
    case EMR_SETROP2:
        SetROP2(hdc_, value);
        break;
    case EMR_SETPOLYFILLMODE:
        SetPolyFillMode(hdc_, value);
        break;
    case EMR_SETSTRETCHBLTMODE:
        SetStretchBltMode(hdc_, value);
        break;
    case EMR_SETARCDIRECTION:
        SetArcDirection(hdc_, value);
        break;
    default:  // EMR_SETBRUSHORGEX
        SetBrushOrgEx(hdc_, value, r.i32(12), nullptr);
        break;
    }
    return r.ok();
}

bool Player::saved_state(std::uint32_t type, Reader& r)
{
    if (type == EMR_SAVEDC) {
        SaveDC(hdc_);
        saved_.push_back(map_);
        return r.ok();
    }
    // Only levels this metafile saved itself can be restored.
    const std::int32_t relative = r.i32(8);
    const long long level = static_cast<long long>(saved_.size()) + 1 + relative;
    if (relative >= 0 || level < 1) return r.ok();
    RestoreDC(hdc_, base_ + static_cast<int>(level));
    map_ = saved_[static_cast<size_t>(level - 1)];
    saved_.resize(static_cast<size_t>(level - 1));
    return r.ok();
}

// Objects: made into a handle slot, selected, deleted.
bool Player::object_record(std::uint32_t type, Reader& r)
{
    auto v = [&](size_t at) { return r.i32(at); };
    switch (type) {
    case EMR_SELECTOBJECT:
        if (HGDIOBJ h = object(r.u32(8))) SelectObject(hdc_, h);
        break;
    case EMR_DELETEOBJECT:
        if (!(r.u32(8) & kStockFlag)) put(r.u32(8), nullptr);
        break;
    case EMR_CREATEPEN:
        if (r.ok() && r.has(8, 20)) put(r.u32(8), CreatePen(v(12), clamp_size(v(16), kMaxPenWidth), r.u32(24)));
        break;
    case EMR_EXTCREATEPEN:
        return ext_create_pen(r);
    case EMR_CREATEBRUSHINDIRECT: {
        UINT bs = r.u32(12);
        if (bs != BS_SOLID && bs != BS_NULL && bs != BS_HATCHED) bs = BS_SOLID;
        const LOGBRUSH lb{bs, r.u32(16), r.u32(20) % 6};
        if (r.ok()) put(r.u32(8), CreateBrushIndirect(&lb));
        break;
    }
    case EMR_EXTCREATEFONTINDIRECTW:
        return create_font(r);
    default:  // EMR_CREATEDIBPATTERNBRUSHPT, EMR_CREATEMONOBRUSH
        return pattern_brush(type, r);
    }
    return r.ok();
}

bool Player::ext_create_pen(Reader& r)
{
    const std::uint32_t n = r.u32(48);
    if (!r.ok() || n > kMaxUserStyles || !r.has(52, static_cast<size_t>(n) * 4)) return false;
    std::vector<DWORD> styles(n);
    for (std::uint32_t i = 0; i < n; ++i)
        styles[i] = r.u32(52 + 4 * static_cast<size_t>(i));
    UINT bs = r.u32(36);
    if (bs != BS_SOLID && bs != BS_NULL && bs != BS_HATCHED) bs = BS_SOLID;
    const LOGBRUSH lb{bs, r.u32(40), r.u32(44)};
    const DWORD width = std::min<std::uint32_t>(r.u32(32), kMaxPenWidth);
    for (DWORD& d : styles)
        d = std::min<DWORD>(d, kMaxPenWidth);
    HPEN pen = ExtCreatePen(r.u32(28), width, &lb, n, n ? styles.data() : nullptr);
    if (!pen) pen = CreatePen(static_cast<int>(r.u32(28) & PS_STYLE_MASK), 0, lb.lbColor);
    put(r.u32(8), pen);
    return r.ok();
}

bool Player::create_font(Reader& r)
{
    if (!r.has(12, kLogFontSize)) return false;
    LOGFONTW lf{};
    lf.lfHeight = clamp_size(r.i32(12), kMaxFontSize);
    lf.lfWidth = clamp_size(r.i32(16), kMaxFontSize);
    lf.lfEscapement = r.i32(20);
    lf.lfOrientation = r.i32(24);
    lf.lfWeight = r.i32(28);
    lf.lfItalic = r.u8(32);
    lf.lfUnderline = r.u8(33);
    lf.lfStrikeOut = r.u8(34);
    lf.lfCharSet = r.u8(35);
    lf.lfOutPrecision = r.u8(36);
    lf.lfClipPrecision = r.u8(37);
    lf.lfQuality = r.u8(38);
    lf.lfPitchAndFamily = r.u8(39);
    for (int i = 0; i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = static_cast<WCHAR>(r.u16(40 + 2 * static_cast<size_t>(i)));
    put(r.u32(8), CreateFontIndirectW(&lf));
    return r.ok();
}

bool Player::pattern_brush(std::uint32_t type, Reader& r)
{
    if (!r.has(8, 24)) return false;
    const QImage img = decode_dib(r, r.u32(16), r.u32(20), r.u32(24), r.u32(28));
    if (img.isNull()) return false;
    platform::GdiOwner<HBITMAP> bitmap;
    if (type == EMR_CREATEMONOBRUSH) {
        // A monochrome bitmap, so that the brush takes the text and background colours
        // where it is used: light pixels are the 1 bits. Rows are padded to 16 bits.
        const int stride = ((img.width() + 15) / 16) * 2;
        std::vector<BYTE> bits(static_cast<size_t>(stride) * static_cast<size_t>(img.height()), 0);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) >= 128)
                    bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x / 8)] |=
                        static_cast<BYTE>(0x80 >> (x % 8));
        bitmap.reset(CreateBitmap(img.width(), img.height(), 1, 1, bits.data()));
    } else {
        bitmap.reset(platform::CreateBitmapFromImage(img));
    }
    if (!bitmap) return false;
    put(r.u32(8), CreatePatternBrush(bitmap.get()));
    return r.ok();
}

// Single figures from their corner and control points.
bool Player::figure(std::uint32_t type, Reader& r)
{
    auto v = [&](size_t at) { return r.i32(at); };
    switch (type) {
    case EMR_MOVETOEX:
        MoveToEx(hdc_, v(8), v(12), nullptr);
        break;
    case EMR_LINETO:
        LineTo(hdc_, v(8), v(12));
        break;
    case EMR_SETPIXELV:
        SetPixel(hdc_, v(8), v(12), r.u32(16));
        break;
    case EMR_RECTANGLE:
        if (r.has(8, 16)) Rectangle(hdc_, v(8), v(12), v(16), v(20));
        break;
    case EMR_ELLIPSE:
        if (r.has(8, 16)) Ellipse(hdc_, v(8), v(12), v(16), v(20));
        break;
    case EMR_ROUNDRECT:
        if (r.has(8, 24)) RoundRect(hdc_, v(8), v(12), v(16), v(20), v(24), v(28));
        break;
    default: {  // the arcs
        if (!r.has(8, 32)) return false;
        auto fn = type == EMR_ARC ? Arc : type == EMR_ARCTO ? ArcTo : type == EMR_PIE ? Pie : Chord;
        fn(hdc_, v(8), v(12), v(16), v(20), v(24), v(28), v(32), v(36));
        break;
    }
    }
    return r.ok();
}

// Lines, polygons and Béziers through a list of points (16-bit or 32-bit).
bool Player::poly(std::uint32_t type, Reader& r)
{
    const bool small = type >= EMR_POLYBEZIER16;
    std::vector<POINT> pts;
    if (!points(r, 24, 28, small, pts)) return false;
    const int n = static_cast<int>(pts.size());
    const DWORD dn = static_cast<DWORD>(pts.size());
    switch (type) {
    case EMR_POLYLINE16:
    case EMR_POLYLINE:
        Polyline(hdc_, pts.data(), n);
        break;
    case EMR_POLYGON16:
    case EMR_POLYGON:
        Polygon(hdc_, pts.data(), n);
        break;
    case EMR_POLYBEZIER16:
    case EMR_POLYBEZIER:
        PolyBezier(hdc_, pts.data(), dn);
        break;
    case EMR_POLYLINETO16:
    case EMR_POLYLINETO:
        PolylineTo(hdc_, pts.data(), dn);
        break;
    default:
        PolyBezierTo(hdc_, pts.data(), dn);
        break;
    }
    return r.ok();
}

bool Player::poly_draw(std::uint32_t type, Reader& r)
{
    const bool small = type == EMR_POLYDRAW16;
    std::vector<POINT> pts;
    if (!points(r, 24, 28, small, pts)) return false;
    const size_t types_at = 28 + pts.size() * (small ? 4 : 8);
    if (!r.has(types_at, pts.size())) return false;
    std::vector<BYTE> kinds(pts.size());
    for (size_t i = 0; i < pts.size(); ++i)
        kinds[i] = r.u8(types_at + i);
    PolyDraw(hdc_, pts.data(), kinds.data(), static_cast<int>(pts.size()));
    return r.ok();
}

// Paths and the clipping made from rectangles and paths.
bool Player::path_record(std::uint32_t type, Reader& r)
{
    auto v = [&](size_t at) { return r.i32(at); };
    switch (type) {
    case EMR_BEGINPATH:
        BeginPath(hdc_);
        break;
    case EMR_ENDPATH:
        EndPath(hdc_);
        break;
    case EMR_CLOSEFIGURE:
        CloseFigure(hdc_);
        break;
    case EMR_ABORTPATH:
        AbortPath(hdc_);
        break;
    case EMR_FILLPATH:
        FillPath(hdc_);
        break;
    case EMR_STROKEPATH:
        StrokePath(hdc_);
        break;
    case EMR_STROKEANDFILLPATH:
        StrokeAndFillPath(hdc_);
        break;
    case EMR_SELECTCLIPPATH:
        SelectClipPath(hdc_, v(8));
        break;
    case EMR_INTERSECTCLIPRECT:
        if (r.has(8, 16)) IntersectClipRect(hdc_, v(8), v(12), v(16), v(20));
        break;
    default:  // EMR_EXCLUDECLIPRECT
        if (r.has(8, 16)) ExcludeClipRect(hdc_, v(8), v(12), v(16), v(20));
        break;
    }
    return r.ok();
}

// EMR_BITBLT and EMR_STRETCHBLT: a pattern transfer without a bitmap, else the bitmap holds
// the source rectangle itself.
bool Player::transfer(std::uint32_t type, Reader& r)
{
    if (!r.has(8, type == EMR_BITBLT ? 92 : 100)) return false;
    auto v = [&](size_t at) { return r.i32(at); };
    if (!plausible(v(32), v(36))) return false;
    const DWORD rop = r.u32(40);
    if (r.u32(88) == 0) {
        PatBlt(hdc_, v(24), v(28), v(32), v(36), rop);
        return r.ok();
    }
    return blit(r, v(24), v(28), v(32), v(36), rop, r.u32(84), r.u32(88), r.u32(92), r.u32(96), {});
}

bool Player::dib_transfer(Reader& r)
{
    if (!r.has(8, 72)) return false;
    auto v = [&](size_t at) { return r.i32(at); };
    // The source rectangle counts from the bitmap's lower-left corner when it is bottom-up.
    const std::int32_t xs = v(32), ys = v(36), cxs = v(40), cys = v(44);
    if (!plausible(v(72), v(76)) || std::abs(1.0 * cxs * cys) > kMaxRecordPixels) return false;
    // A source rectangle lies in a bitmap of at most 32768 pixels a side; far larger values would
    // only overflow the rectangle's arithmetic.
    constexpr std::int32_t kMaxSource = 1 << 24;
    for (std::int32_t value : {xs, ys, cxs, cys})
        if (value < -kMaxSource || value > kMaxSource) return false;
    const size_t bmi_height = static_cast<size_t>(r.u32(48)) + 8;
    const std::int32_t h = r.has(bmi_height, 4) ? r.i32(bmi_height) : 0;
    const long long top = h > 0 ? static_cast<long long>(h) - ys - cys : ys;
    if (std::llabs(top) > 2LL * kMaxSource) return false;
    return blit(r, v(24), v(28), v(72), v(76), r.u32(68), r.u32(48), r.u32(52), r.u32(56), r.u32(60),
                QRect(xs, static_cast<int>(top), cxs, cys));
}

bool Player::record(std::uint32_t type, Reader& r)
{
    switch (type) {
    case EMR_HEADER:
        return true;
    case EMR_SETMAPMODE:
    case EMR_SETWINDOWEXTEX:
    case EMR_SETVIEWPORTEXTEX:
    case EMR_SETWINDOWORGEX:
    case EMR_SETVIEWPORTORGEX:
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX:
        return mapping_record(type, r);
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM:
        return world_transform(type, r);
    case EMR_SETBKMODE:
    case EMR_SETBKCOLOR:
    case EMR_SETTEXTCOLOR:
    case EMR_SETTEXTALIGN:
    case EMR_SETROP2:
    case EMR_SETPOLYFILLMODE:
    case EMR_SETSTRETCHBLTMODE:
    case EMR_SETARCDIRECTION:
    case EMR_SETBRUSHORGEX:
        return attribute(type, r);
    case EMR_SAVEDC:
    case EMR_RESTOREDC:
        return saved_state(type, r);
    case EMR_SELECTOBJECT:
    case EMR_DELETEOBJECT:
    case EMR_CREATEPEN:
    case EMR_EXTCREATEPEN:
    case EMR_CREATEBRUSHINDIRECT:
    case EMR_EXTCREATEFONTINDIRECTW:
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_CREATEMONOBRUSH:
        return object_record(type, r);
    case EMR_MOVETOEX:
    case EMR_LINETO:
    case EMR_SETPIXELV:
    case EMR_RECTANGLE:
    case EMR_ELLIPSE:
    case EMR_ROUNDRECT:
    case EMR_ARC:
    case EMR_ARCTO:
    case EMR_PIE:
    case EMR_CHORD:
        return figure(type, r);
    case EMR_POLYLINE16:
    case EMR_POLYLINE:
    case EMR_POLYGON16:
    case EMR_POLYGON:
    case EMR_POLYBEZIER16:
    case EMR_POLYBEZIER:
    case EMR_POLYLINETO16:
    case EMR_POLYLINETO:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYBEZIERTO:
        return poly(type, r);
    case EMR_POLYDRAW16:
    case EMR_POLYDRAW:
        return poly_draw(type, r);
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON16:
    case EMR_POLYPOLYGON:
        return poly_poly(r, type == EMR_POLYPOLYLINE16 || type == EMR_POLYPOLYGON16,
                         type == EMR_POLYPOLYGON16 || type == EMR_POLYPOLYGON);
    case EMR_BEGINPATH:
    case EMR_ENDPATH:
    case EMR_CLOSEFIGURE:
    case EMR_ABORTPATH:
    case EMR_FILLPATH:
    case EMR_STROKEPATH:
    case EMR_STROKEANDFILLPATH:
    case EMR_SELECTCLIPPATH:
    case EMR_INTERSECTCLIPRECT:
    case EMR_EXCLUDECLIPRECT:
        return path_record(type, r);
    case EMR_EXTSELECTCLIPRGN:
        return clip_region(r);
    case EMR_FILLRGN:
    case EMR_PAINTRGN:
    case EMR_FRAMERGN:
    case EMR_INVERTRGN:
        return region_record(type, r);
    case EMR_EXTTEXTOUTW:
        return text(r);
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
        return transfer(type, r);
    case EMR_STRETCHDIBITS:
        return dib_transfer(r);
    case EMR_GRADIENTFILL:
        return gradient(r);
    case EMR_ALPHABLEND:
        return alpha_blend(r);
    default:
        return r.ok();  // records this layer does not draw are skipped
    }
}

bool Player::run()
{
    base_ = SaveDC(hdc_);
    if (!base_) return false;
    // The target's state comes back however the playback ends, then the metafile's objects go.
    struct Restore {
        Player& p;
        ~Restore()
        {
            RestoreDC(p.hdc_, p.base_);
            p.outer_clip_.reset();
            p.objects_.clear();
        }
    } restore{*this};
    outer_clip_.reset(CreateRectRgn(0, 0, 0, 0));
    if (GetClipRgn(hdc_, outer_clip_.get()) != 1) outer_clip_.reset();
    apply_mapping();
    bool ok = true;
    size_t pos = 0;
    while (pos + 8 <= info_.bytes) {
        Reader head(data_ + pos, info_.bytes - pos);
        const std::uint32_t type = head.u32(0), size = head.u32(4);
        if (size < 8 || size > info_.bytes - pos) {
            ok = false;
            break;
        }
        if (type == EMR_EOF) break;
        Reader r(data_ + pos, size);
        if (!record(type, r)) {
            ok = false;
            break;
        }
        pos += size;
    }
    return ok;
}

}  // namespace

bool parse(const std::uint8_t* data, size_t size, Info& info)
{
    if (!data || size < kMinHeader) return false;
    Reader h(data, size);
    const std::uint32_t header_size = h.u32(4);
    if (h.u32(0) != EMR_HEADER || header_size < kMinHeader || header_size % 4 || header_size > size) return false;
    if (h.u32(40) != kSignature) return false;
    Info out;
    out.bounds = h.rect(8);
    out.frame = h.rect(24);
    out.bytes = h.u32(48);
    out.records = h.u32(52);
    out.handles = h.u16(56);
    const std::uint32_t n_desc = h.u32(60), off_desc = h.u32(64);
    out.device_px = {h.i32(72), h.i32(76)};
    out.device_mm = {h.i32(80), h.i32(84)};
    if (out.bytes < header_size || out.bytes > size || out.bytes % 4 || out.handles == 0) return false;
    if (n_desc) {
        if (n_desc > kMaxDescription || off_desc < kMinHeader ||
            static_cast<std::uint64_t>(off_desc) + 2ull * n_desc > header_size)
            return false;
        for (std::uint32_t i = 0; i < n_desc; ++i)
            out.description.push_back(static_cast<char16_t>(h.u16(off_desc + 2 * static_cast<size_t>(i))));
        // Kept as the strings with their own nulls: the final extra null goes.
        if (out.description.size() >= 2 && out.description.back() == 0 &&
            out.description[out.description.size() - 2] == 0)
            out.description.pop_back();
    }
    // The second header extension (micrometres) is there when the header reaches it and the
    // description does not start inside it.
    if (header_size >= 108 && (n_desc == 0 || off_desc >= 108)) out.device_um = {h.i32(100), h.i32(104)};
    if (!h.ok()) return false;

    // Every record fits, is aligned, and names handle slots inside the table; the last is EOF.
    size_t pos = header_size;
    std::uint32_t creates = 0;
    bool eof = false;
    while (pos < out.bytes) {
        if (out.bytes - pos < 8) return false;
        Reader r(data + pos, out.bytes - pos);
        const std::uint32_t type = r.u32(0), rsize = r.u32(4);
        if (rsize < 8 || rsize % 4 || rsize > out.bytes - pos) return false;
        if (type == EMR_HEADER) return false;
        if (creates_object(type) || type == EMR_SELECTOBJECT || type == EMR_DELETEOBJECT) {
            if (rsize < 12) return false;
            const std::uint32_t ih = r.u32(8);
            if (!(ih & kStockFlag) && (ih == 0 || ih >= out.handles)) return false;
            if (creates_object(type)) {
                if (ih & kStockFlag) return false;
                ++creates;
            }
        }
        pos += rsize;
        if (type == EMR_EOF) {
            eof = true;
            break;
        }
    }
    // A handle table far larger than every object the records create is not one a writer made
    // (writers reuse freed slots; a little slack is left for loose ones).
    if (!eof || out.handles - 1 > creates + kHandleSlack) return false;

    out.dpi_x = dpi_from(out.device_px.cx, out.device_mm.cx, out.device_um.cx);
    out.dpi_y = dpi_from(out.device_px.cy, out.device_mm.cy, out.device_um.cy);
    const RECT& f = out.frame;
    auto px = [](LONG v, double dpi) {
        return static_cast<LONG>(std::clamp(std::llround(v * dpi / 2540.0), -(1LL << 30), 1LL << 30));
    };
    if (f.right > f.left && f.bottom > f.top) {
        out.frame_px = {px(f.left, out.dpi_x), px(f.top, out.dpi_y), px(f.right, out.dpi_x), px(f.bottom, out.dpi_y)};
    } else if (out.bounds.right >= out.bounds.left && out.bounds.bottom >= out.bounds.top) {
        out.frame_px = {out.bounds.left, out.bounds.top, out.bounds.right + 1, out.bounds.bottom + 1};
    } else {
        out.frame_px = {0, 0, 1, 1};
    }
    info = std::move(out);
    return true;
}

bool play(HDC hdc, const std::uint8_t* data, const Info& info, const RECT& dest)
{
    if (!dc_of(hdc) || !data) return false;
    Player p(hdc, data, info, dest);
    return p.run();
}

}  // namespace platform::gdi::emf
