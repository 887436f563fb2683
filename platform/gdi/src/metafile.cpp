// Metafile device contexts. Drawing is recorded twice: as a picture that replays at any size
// with everything the drawing layer can do, and as the log of calls from which the
// enhanced-metafile bytes are written at close. Metafiles read from bytes are played record by
// record through the drawing functions.
#include <QBuffer>
#include <QFile>
#include <QSvgGenerator>

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "emf_player.h"
#include "emf_writer.h"
#include "internal.h"

using namespace platform::gdi;

namespace {

// The bytes of every live metafile, beside the object (its layout is shared with the rest of
// the layer). Entries are made when a metafile object is made here and go with
// DeleteEnhMetaFile, the only way a metafile object ends.
struct Bits {
    std::vector<std::uint8_t> bytes;
    emf::Info info;
    bool from_bytes = false;  // read from outside: played record by record
};

std::unordered_map<const MetaFileObject*, Bits>& bits_table()
{
    static std::unordered_map<const MetaFileObject*, Bits> table;
    return table;
}

const Bits* bits_of(const MetaFileObject* m)
{
    auto& t = bits_table();
    auto it = t.find(m);
    return it == t.end() ? nullptr : &it->second;
}

// The drawn extent of a picture just recorded. Ending the recording wrote it into the picture's
// header; asking the picture for it would check the whole recording's checksum again first, a
// second pass over data that can run to megabytes. The header is read directly when it has the
// expected form (tag, checksum, two version words, the begin record, then left, top, width
// and height as big-endian 32-bit numbers), else the picture is asked.
QRect recorded_bounds(const QPicture& picture)
{
    constexpr std::size_t kBoundsAt = 12, kHeader = kBoundsAt + 16;
    const char* data = picture.data();
    if (!data || picture.size() < kHeader || std::memcmp(data, "QPIC", 4) != 0) return picture.boundingRect();
    const auto u8 = [&](std::size_t at) { return static_cast<std::uint8_t>(data[at]); };
    if (((u8(6) << 8) | u8(7)) < 4) return picture.boundingRect();  // no bounds before version 4
    const auto i32 = [&](std::size_t at) {
        return static_cast<std::int32_t>((std::uint32_t{u8(at)} << 24) | (std::uint32_t{u8(at + 1)} << 16) |
                                         (std::uint32_t{u8(at + 2)} << 8) | std::uint32_t{u8(at + 3)});
    };
    return QRect(i32(kBoundsAt), i32(kBoundsAt + 4), i32(kBoundsAt + 8), i32(kBoundsAt + 12));
}

bool write_file(const std::u16string& path, const std::vector<std::uint8_t>& data)
{
    QFile f(QString::fromUtf16(path.data(), static_cast<qsizetype>(path.size())));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const auto n = static_cast<qint64>(data.size());
    return f.write(reinterpret_cast<const char*>(data.data()), n) == n && f.flush();
}

HDC create_meta_dc(HDC reference, LPCWSTR file, const RECT* bounds, LPCWSTR description, bool enhanced)
{
    DcObject* ref = reference ? dc_of(reference) : nullptr;
    if (reference && !ref) return nullptr;
    const platform::GdiOwner<HDC> screen(ref ? nullptr : CreateCompatibleDC(nullptr));
    DcObject* metrics = ref ? ref : dc_of(screen.get());
    if (!metrics) return nullptr;
    auto* dc = make_object<DcObject>();
    dc->target = Target::Picture;
    dc->object_type = enhanced ? OBJ_ENHMETADC : OBJ_METADC;
    dc->dpi_x = metrics->dpi_x;
    dc->dpi_y = metrics->dpi_y;
    dc->width_px = metrics->width_px;
    dc->height_px = metrics->height_px;
    dc->phys_w = metrics->phys_w;
    dc->phys_h = metrics->phys_h;
    dc->technology = enhanced ? metrics->technology : DT_METAFILE;
    dc->picture = std::make_unique<QPicture>();
    dc->painter_own = std::make_unique<QPainter>();
    dc->painter_own->begin(dc->picture.get());
    dc->picture_pen = dc->painter_own->pen();
    // The call log is what the metafile bytes are written from.
    dc->recording = true;
    if (bounds) dc->meta_bounds = *bounds;
    if (description) {
        // The description is two strings, each ending in a null, then a second null.
        const char16_t* p = description;
        for (int part = 0; part < 2 && *p; ++part) {
            const size_t n = std::char_traits<char16_t>::length(p);
            dc->meta_desc.append(p, n + 1);
            p += n + 1;
        }
    }
    if (file) dc->meta_file = file;
    init_dc(*dc);
    return dc;
}

// Ends the recording. With `write_bits` the call log becomes the metafile bytes (and the file,
// if one was named); without it the caller supplies the bytes.
MetaFileObject* close_meta_dc(HDC hdc, bool enhanced, bool write_bits)
{
    DcObject* dc = dc_of(hdc);
    if (!dc || dc->target != Target::Picture || (dc->object_type == OBJ_ENHMETADC) != enhanced) return nullptr;
    dc->end_picture_level();
    dc->painter_own->end();
    auto* m = make_object<MetaFileObject>();
    m->enhanced = enhanced;
    m->picture = *dc->picture;
    m->bounds = dc->meta_bounds;
    m->description = dc->meta_desc;
    const RECT& b = dc->meta_bounds;
    const QRect drawn = recorded_bounds(m->picture);
    if (b.right > b.left && b.bottom > b.top) {
        // Bounds in 0.01 mm, converted to the reference device's pixels.
        auto px = [](LONG v, int dpi) { return static_cast<LONG>(std::lround(v * dpi / 2540.0)); };
        m->frame_px = {px(b.left, dc->dpi_x), px(b.top, dc->dpi_y), px(b.right, dc->dpi_x), px(b.bottom, dc->dpi_y)};
    } else {
        const QRect r = drawn;
        m->frame_px = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        m->bounds = {static_cast<LONG>(std::lround(r.left() * 2540.0 / dc->dpi_x)),
                     static_cast<LONG>(std::lround(r.top() * 2540.0 / dc->dpi_y)),
                     static_cast<LONG>(std::lround((r.right() + 1) * 2540.0 / dc->dpi_x)),
                     static_cast<LONG>(std::lround((r.bottom() + 1) * 2540.0 / dc->dpi_y))};
    }
    Bits bits;
    if (write_bits) {
        emf::HeaderInfo h;
        if (!drawn.isEmpty()) h.bounds_px = {drawn.left(), drawn.top(), drawn.right(), drawn.bottom()};
        h.frame = m->bounds;
        h.device_px = {std::max(1, dc->width_px), std::max(1, dc->height_px)};
        h.dpi_x = std::max(1, dc->dpi_x);
        h.dpi_y = std::max(1, dc->dpi_y);
        h.description = dc->meta_desc;
        const platform::GdiOwner<HDC> shadow(CreateCompatibleDC(hdc));
        bits.bytes = emf::write_from_calls(dc->log, shadow.get(), h, &dc->emf_data);
        emf::parse(bits.bytes.data(), bits.bytes.size(), bits.info);
    }
    const std::u16string file = dc->meta_file;
    DeleteDC(hdc);
    if (write_bits && !file.empty() && !write_file(file, bits.bytes)) {
        destroy_object(m);
        return nullptr;
    }
    bits_table()[m] = std::move(bits);
    return m;
}

// The destination rectangle in the target's device units (a mirrored rectangle stays mirrored).
RECT device_dest(const DcObject& dc, const RECT& rc)
{
    const POINT a = to_device(dc.st, {rc.left, rc.top}), c = to_device(dc.st, {rc.right, rc.bottom});
    return {a.x, a.y, c.x, c.y};
}

// A metafile read from bytes: the records are played once into a picture, so that the picture
// forms (SVG, sizes) work as for a recorded one.
MetaFileObject* from_bytes(const std::uint8_t* data, size_t size)
{
    emf::Info info;
    if (!emf::parse(data, size, info)) return nullptr;
    HDC pdc = create_meta_dc(nullptr, nullptr, nullptr, nullptr, true);
    if (!pdc) return nullptr;
    const bool played = emf::play(pdc, data, info, info.frame_px);
    MetaFileObject* m = close_meta_dc(pdc, true, false);
    if (!m) return nullptr;
    if (!played) {
        bits_table().erase(m);
        destroy_object(m);
        return nullptr;
    }
    m->bounds = info.frame;
    m->frame_px = info.frame_px;
    m->description = info.description;
    const RECT& b = info.bounds;
    if (b.right >= b.left && b.bottom >= b.top)
        m->picture.setBoundingRect(QRect(QPoint(b.left, b.top), QPoint(b.right, b.bottom)));
    Bits& bits = bits_table()[m];
    bits.bytes.assign(data, data + info.bytes);
    bits.info = std::move(info);
    bits.from_bytes = true;
    return m;
}

}  // namespace

HDC CreateEnhMetaFileW(HDC reference, LPCWSTR file, const RECT* bounds, LPCWSTR description)
try {
    return create_meta_dc(reference, file, bounds, description, true);
} catch (...) {
    return nullptr;
}

HENHMETAFILE CloseEnhMetaFile(HDC hdc)
try {
    return close_meta_dc(hdc, true, true);
} catch (...) {
    return nullptr;
}

HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE emf, LPCWSTR file)
try {
    auto* m = as<MetaFileObject>(emf);
    const Bits* bits = bits_of(m);
    if (!m || !bits) return nullptr;
    if (file && !write_file(file, bits->bytes)) return nullptr;
    auto* copy = make_object<MetaFileObject>();
    copy->picture = m->picture;
    copy->bounds = m->bounds;
    copy->frame_px = m->frame_px;
    copy->description = m->description;
    copy->enhanced = m->enhanced;
    Bits copied = *bits;
    bits_table()[copy] = std::move(copied);
    return copy;
} catch (...) {
    return nullptr;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE emf)
try {
    auto* m = as<MetaFileObject>(emf);
    if (!m) return FALSE;
    bits_table().erase(m);
    destroy_object(emf);
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE emf, const RECT* rc)
try {
    DcObject* dc = dc_of(hdc);
    auto* m = as<MetaFileObject>(emf);
    if (!dc || !m || !rc) return FALSE;
    GDI_RECORD(dc, "PlayEnhMetaFile", rc);
    // Records play through the drawing functions when they came from outside, and when the
    // target is itself a metafile, so that its own bytes hold the drawing.
    const Bits* bits = bits_of(m);
    if (bits && !bits->bytes.empty() && (bits->from_bytes || dc->target == Target::Picture))
        return emf::play(hdc, bits->bytes.data(), bits->info, device_dest(*dc, *rc)) ? TRUE : FALSE;
    const QRect to = device_rect(dc->st, rc->left, rc->top, rc->right, rc->bottom);
    const RECT& f = m->frame_px;
    const double fw = std::max<LONG>(1, f.right - f.left), fh = std::max<LONG>(1, f.bottom - f.top);
    render(
        *dc,
        [&](QPainter& p) {
            p.translate(to.left(), to.top());
            p.scale(to.width() / fw, to.height() / fh);
            p.translate(-f.left, -f.top);
            if (dc->target == Target::Picture) p.setPen(dc->picture_pen);
            p.drawPicture(0, 0, m->picture);
        },
        false);
    return TRUE;
} catch (...) {
    return FALSE;
}

UINT GetEnhMetaFileBits(HENHMETAFILE emf, UINT size, BYTE* data)
try {
    const Bits* bits = bits_of(as<MetaFileObject>(emf));
    if (!bits || bits->bytes.empty()) return 0;
    const auto n = static_cast<UINT>(bits->bytes.size());
    if (!data) return n;
    if (size < n) return 0;
    std::memcpy(data, bits->bytes.data(), bits->bytes.size());
    return n;
} catch (...) {
    return 0;
}

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data)
try {
    if (!data || size == 0 || size > (1u << 30)) return nullptr;
    return from_bytes(data, size);
} catch (...) {
    return nullptr;
}

HDC CreateMetaFileW(LPCWSTR file)
try {
    return create_meta_dc(nullptr, file, nullptr, nullptr, false);
} catch (...) {
    return nullptr;
}

HMETAFILE CloseMetaFile(HDC hdc)
try {
    return close_meta_dc(hdc, false, true);
} catch (...) {
    return nullptr;
}

BOOL PlayMetaFile(HDC hdc, HMETAFILE mf)
try {
    DcObject* dc = dc_of(hdc);
    auto* m = as<MetaFileObject>(mf);
    if (!dc || !m) return FALSE;
    GDI_RECORD(dc, "PlayMetaFile");
    // An old-style metafile replays in the target's current coordinates.
    render(
        *dc,
        [&](QPainter& p) {
            const Scale k = scale_of(dc->st);
            const POINT o = to_device(dc->st, {0, 0});
            p.translate(o.x, o.y);
            p.scale(k.sx, k.sy);
            if (dc->target == Target::Picture) p.setPen(dc->picture_pen);
            p.drawPicture(0, 0, m->picture);
        },
        false);
    return TRUE;
} catch (...) {
    return FALSE;
}

BOOL DeleteMetaFile(HMETAFILE mf)
try {
    return DeleteEnhMetaFile(mf);
} catch (...) {
    return FALSE;
}

namespace platform {

bool SaveMetaFileAsSvg(HENHMETAFILE emf, const std::u16string& path)
try {
    auto* m = as<MetaFileObject>(emf);
    if (!m || path.empty()) return false;
    const RECT& f = m->frame_px;
    const int w = std::max<LONG>(1, f.right - f.left), h = std::max<LONG>(1, f.bottom - f.top);
    QSvgGenerator svg;
    svg.setFileName(QString::fromUtf16(path.data(), static_cast<qsizetype>(path.size())));
    svg.setSize(QSize(w, h));
    svg.setViewBox(QRect(0, 0, w, h));
    svg.setDescription(QString::fromUtf16(m->description.data(), static_cast<qsizetype>(m->description.size()))
                           .replace(QChar(0), QChar(u' '))
                           .trimmed());
    QPainter p;
    if (!p.begin(&svg)) return false;
    p.translate(-f.left, -f.top);
    p.drawPicture(0, 0, m->picture);
    return p.end();
} catch (...) {
    return false;
}

const QPicture* MetaFilePicture(HENHMETAFILE emf)
try {
    auto* m = as<MetaFileObject>(emf);
    return m ? &m->picture : nullptr;
} catch (...) {
    return nullptr;
}
}  // namespace platform
