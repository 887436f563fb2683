// Metafile device contexts: drawing is recorded as a picture that replays at any size.
#include <QBuffer>
#include <QFile>
#include <QSvgGenerator>

#include <cmath>

#include "internal.h"

using namespace platform::gdi;

namespace {

constexpr char kMagic[4] = {'V', 'E', 'M', 'F'};
constexpr quint32 kMaxDescription = 4096;

void put32(QByteArray& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool get32(const QByteArray& in, qsizetype& pos, std::uint32_t& v)
{
    if (pos + 4 > in.size()) return false;
    v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[pos + i])) << (8 * i);
    pos += 4;
    return true;
}

// The stored form: magic, bounds (0.01 mm), recorded frame (pixels), description, picture.
QByteArray serialise(const MetaFileObject& m)
{
    QByteArray out(kMagic, 4);
    for (LONG v : {m.bounds.left, m.bounds.top, m.bounds.right, m.bounds.bottom, m.frame_px.left, m.frame_px.top,
                   m.frame_px.right, m.frame_px.bottom})
        put32(out, static_cast<std::uint32_t>(v));
    put32(out, static_cast<std::uint32_t>(m.description.size()));
    for (char16_t c : m.description) {
        out.append(static_cast<char>(c & 0xFF));
        out.append(static_cast<char>(c >> 8));
    }
    out.append(QByteArray(m.picture.data(), static_cast<qsizetype>(m.picture.size())));
    return out;
}

MetaFileObject* deserialise(const QByteArray& in)
{
    if (in.size() < 4 + 9 * 4 || std::memcmp(in.constData(), kMagic, 4) != 0) return nullptr;
    qsizetype pos = 4;
    std::uint32_t v[8];
    for (auto& x : v)
        if (!get32(in, pos, x)) return nullptr;
    std::uint32_t len = 0;
    if (!get32(in, pos, len) || len > kMaxDescription || pos + static_cast<qsizetype>(len) * 2 > in.size())
        return nullptr;
    std::u16string desc;
    for (std::uint32_t i = 0; i < len; ++i, pos += 2)
        desc.push_back(static_cast<char16_t>(static_cast<unsigned char>(in[pos]) |
                                             (static_cast<unsigned char>(in[pos + 1]) << 8)));
    QPicture pic;
    const QByteArray rest = in.mid(pos);
    if (!rest.isEmpty()) {
        // QPicture checks the stream's own header and stays empty when it is not one.
        pic.setData(rest.constData(), static_cast<uint>(rest.size()));
        if (pic.isNull()) return nullptr;
    }
    auto* m = make_object<MetaFileObject>();
    m->bounds = {static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]), static_cast<LONG>(v[3])};
    m->frame_px = {static_cast<LONG>(v[4]), static_cast<LONG>(v[5]), static_cast<LONG>(v[6]), static_cast<LONG>(v[7])};
    m->description = std::move(desc);
    m->picture = pic;
    return m;
}

bool write_file(const std::u16string& path, const QByteArray& data)
{
    QFile f(QString::fromUtf16(path.data(), static_cast<qsizetype>(path.size())));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(data) == data.size() && f.flush();
}

HDC create_meta_dc(HDC reference, LPCWSTR file, const RECT* bounds, LPCWSTR description, bool enhanced)
{
    DcObject* ref = reference ? dc_of(reference) : nullptr;
    if (reference && !ref) return nullptr;
    HDC screen = ref ? nullptr : CreateCompatibleDC(nullptr);
    DcObject* metrics = ref ? ref : dc_of(screen);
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
    if (screen) DeleteDC(screen);
    dc->picture = std::make_unique<QPicture>();
    dc->painter_own = std::make_unique<QPainter>();
    dc->painter_own->begin(dc->picture.get());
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

HENHMETAFILE close_meta_dc(HDC hdc, bool enhanced)
{
    DcObject* dc = dc_of(hdc);
    if (!dc || dc->target != Target::Picture || (dc->object_type == OBJ_ENHMETADC) != enhanced) return nullptr;
    dc->painter_own->end();
    auto* m = make_object<MetaFileObject>();
    m->enhanced = enhanced;
    m->picture = *dc->picture;
    m->bounds = dc->meta_bounds;
    m->description = dc->meta_desc;
    const RECT& b = dc->meta_bounds;
    if (b.right > b.left && b.bottom > b.top) {
        // Bounds in 0.01 mm, converted to the reference device's pixels.
        auto px = [](LONG v, int dpi) { return static_cast<LONG>(std::lround(v * dpi / 2540.0)); };
        m->frame_px = {px(b.left, dc->dpi_x), px(b.top, dc->dpi_y), px(b.right, dc->dpi_x), px(b.bottom, dc->dpi_y)};
    } else {
        const QRect r = m->picture.boundingRect();
        m->frame_px = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        m->bounds = {static_cast<LONG>(std::lround(r.left() * 2540.0 / dc->dpi_x)),
                     static_cast<LONG>(std::lround(r.top() * 2540.0 / dc->dpi_y)),
                     static_cast<LONG>(std::lround((r.right() + 1) * 2540.0 / dc->dpi_x)),
                     static_cast<LONG>(std::lround((r.bottom() + 1) * 2540.0 / dc->dpi_y))};
    }
    const std::u16string file = dc->meta_file;
    DeleteDC(hdc);
    if (!file.empty() && !write_file(file, serialise(*m))) {
        destroy_object(m);
        return nullptr;
    }
    return m;
}

}  // namespace

HDC CreateEnhMetaFileW(HDC reference, LPCWSTR file, const RECT* bounds, LPCWSTR description)
{
    return create_meta_dc(reference, file, bounds, description, true);
}

HENHMETAFILE CloseEnhMetaFile(HDC hdc)
{
    return close_meta_dc(hdc, true);
}

HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE emf, LPCWSTR file)
{
    auto* m = as<MetaFileObject>(emf);
    if (!m) return nullptr;
    const QByteArray bits = serialise(*m);
    if (file && !write_file(file, bits)) return nullptr;
    MetaFileObject* copy = deserialise(bits);
    if (copy) copy->enhanced = m->enhanced;
    return copy;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE emf)
{
    if (!as<MetaFileObject>(emf)) return FALSE;
    destroy_object(emf);
    return TRUE;
}

BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE emf, const RECT* rc)
{
    DcObject* dc = dc_of(hdc);
    auto* m = as<MetaFileObject>(emf);
    if (!dc || !m || !rc) return FALSE;
    GDI_RECORD(dc, "PlayEnhMetaFile", rc);
    const QRect to = device_rect(dc->st, rc->left, rc->top, rc->right, rc->bottom);
    const RECT& f = m->frame_px;
    const double fw = std::max<LONG>(1, f.right - f.left), fh = std::max<LONG>(1, f.bottom - f.top);
    render(
        *dc,
        [&](QPainter& p) {
            p.translate(to.left(), to.top());
            p.scale(to.width() / fw, to.height() / fh);
            p.translate(-f.left, -f.top);
            p.drawPicture(0, 0, m->picture);
        },
        false);
    return TRUE;
}

UINT GetEnhMetaFileBits(HENHMETAFILE emf, UINT size, BYTE* data)
{
    auto* m = as<MetaFileObject>(emf);
    if (!m) return 0;
    const QByteArray bits = serialise(*m);
    if (!data) return static_cast<UINT>(bits.size());
    if (size < static_cast<UINT>(bits.size())) return 0;
    std::memcpy(data, bits.constData(), static_cast<size_t>(bits.size()));
    return static_cast<UINT>(bits.size());
}

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data)
{
    if (!data || size == 0 || size > (1u << 30)) return nullptr;
    return deserialise(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
}

HDC CreateMetaFileW(LPCWSTR file)
{
    return create_meta_dc(nullptr, file, nullptr, nullptr, false);
}

HMETAFILE CloseMetaFile(HDC hdc)
{
    return close_meta_dc(hdc, false);
}

BOOL PlayMetaFile(HDC hdc, HMETAFILE mf)
{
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
            p.drawPicture(0, 0, m->picture);
        },
        false);
    return TRUE;
}

BOOL DeleteMetaFile(HMETAFILE mf)
{
    return DeleteEnhMetaFile(mf);
}

namespace platform {

bool SaveMetaFileAsSvg(HENHMETAFILE emf, const std::u16string& path)
{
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
}

const QPicture* MetaFilePicture(HENHMETAFILE emf)
{
    auto* m = as<MetaFileObject>(emf);
    return m ? &m->picture : nullptr;
}
}  // namespace platform
