// The standard picture object. Images are decoded with Qt; the picture keeps the file bytes it
// was loaded from, so saving writes them back unchanged. A picture file read on its own is decoded
// at once, so a file that cannot be shown is refused there. A BMP, PNG or JPEG picture read back
// from its persisted form (a picture that was taken in once already) is only checked by its
// header and decoded when first drawn or asked for its bitmap: a form that is loaded and saved
// again never pays for decoding its pictures.
#include <platform/gdi/api.h>
#include <platform/gdi/qt.h>
#include <platform/storage/picture.h>
#include <platform/storage/storage.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPicture>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "builtin_classes.h"
#include "object_out.h"

namespace platform::storage_detail {
namespace {

constexpr std::uint32_t kTag = 0x0000746C;  // "lt\0\0"
constexpr HRESULT CTL_E_INVALIDPICTURE = hr_from(0x800A01E1);
// Pictures larger than this are refused rather than decoded.
constexpr std::uint64_t kMaxPictureBytes = 256ull << 20;
constexpr int kMaxPixels = 16384;
constexpr LONG kScreenDpi = 96;
// Pictures at least this large are kept in the stream's memory when it hands it out.
constexpr std::uint32_t kShareAtLeast = 64 * 1024;

// OLE_HANDLE numbers standing for bitmaps, process-wide.
std::mutex g_handles_mutex;
std::map<OLE_HANDLE, HBITMAP>& handles()
{
    static std::map<OLE_HANDLE, HBITMAP> h;
    return h;
}
OLE_HANDLE g_next_handle = 1;

OLE_HANDLE register_handle(HBITMAP b)
{
    std::lock_guard lock(g_handles_mutex);
    const OLE_HANDLE id = g_next_handle++;
    handles()[id] = b;
    return id;
}
void unregister_handle(OLE_HANDLE id)
{
    std::lock_guard lock(g_handles_mutex);
    handles().erase(id);
}

LONG himetric(int pixels)
{
    return static_cast<LONG>(std::lround(pixels * 2540.0 / kScreenDpi));
}

// The HIMETRIC extent of a drawing's bounds. A damaged metafile can draw at coordinates so far
// apart that the bounds' width is beyond an int (QRect::width would overflow), so the extent is
// taken in double and kept within a LONG.
LONG himetric_extent(int first, int last)
{
    const double extent = std::round((static_cast<double>(last) - first + 1.0) * 2540.0 / kScreenDpi);
    return static_cast<LONG>(std::clamp(extent, 0.0, static_cast<double>(std::numeric_limits<LONG>::max())));
}

// A byte vector whose growth leaves new bytes uninitialised: a picture's file bytes are read
// straight over them, so clearing them first would only cost a pass over megabytes.
template <typename T> struct UninitAllocator : std::allocator<T> {
    template <typename U> struct rebind {
        using other = UninitAllocator<U>;
    };
    UninitAllocator() = default;
    template <typename U> UninitAllocator(const UninitAllocator<U>&) noexcept {}
    template <typename U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using OwnBytes = std::vector<std::uint8_t, UninitAllocator<std::uint8_t>>;

// A picture's file bytes: its own, or a run of the stream it was read from, kept without a copy
// (a large picture in a compound file's stream; the stream's later changes go to a copy).
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(OwnBytes own) : own_(std::move(own)) {}
    explicit FileBytes(SharedBytes shared) : shared_(std::move(shared)) {}
    const std::uint8_t* data() const { return shared_.keep ? shared_.data : own_.data(); }
    std::size_t size() const { return shared_.keep ? shared_.size : own_.size(); }
    bool empty() const { return size() == 0; }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + size(); }

private:
    OwnBytes own_;
    SharedBytes shared_;
};

struct PictureData {
    SHORT type = PICTYPE_NONE;
    QImage image;                // bitmaps and icons (null while `pending`)
    bool pending = false;        // `file` is a bitmap not yet decoded into `image`
    HENHMETAFILE emf = nullptr;  // enhanced metafiles
    bool own_emf = false;
    FileBytes file;              // the bytes it was loaded from, or its encoding once saved
    LONG width = 0, height = 0;  // HIMETRIC
};

// The file bytes as Qt's byte array, without a copy (the bytes must outlive it).
QByteArray raw_bytes(const FileBytes& bytes)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Decodes a bitmap file's pixels, within the size limits.
QImage decode_image(const FileBytes& bytes)
{
    QByteArray data = raw_bytes(bytes);
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    QImage img = reader.read();
    if (img.isNull() || img.width() > kMaxPixels || img.height() > kMaxPixels) return {};
    return img;
}

// The format a BMP, PNG or JPEG file's signature names; empty for anything else.
QByteArray format_by_signature(const FileBytes& bytes)
{
    const auto starts = [&](std::initializer_list<std::uint8_t> sig) {
        return bytes.size() >= sig.size() && std::equal(sig.begin(), sig.end(), bytes.begin());
    };
    if (starts({'B', 'M'})) return "bmp";
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return "png";
    if (starts({0xFF, 0xD8, 0xFF})) return "jpeg";
    return {};
}

// Decodes picture file bytes. With `later`, a BMP, PNG or JPEG file whose header gives its size is
// only checked here; its pixels are decoded when first needed.
HRESULT decode(FileBytes bytes, PictureData& out, bool later)
{
    // A metafile, as a metafile picture saves it.
    if (HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data())) {
        const QPicture* pic = MetaFilePicture(emf);
        if (!pic) {
            DeleteEnhMetaFile(emf);
            return CTL_E_INVALIDPICTURE;
        }
        const QRect r = pic->boundingRect();
        out = PictureData{};
        out.type = PICTYPE_ENHMETAFILE;
        out.emf = emf;
        out.own_emf = true;
        out.width = himetric_extent(r.left(), r.right());
        out.height = himetric_extent(r.top(), r.bottom());
        out.file = std::move(bytes);
        return S_OK;
    }
    QByteArray data = raw_bytes(bytes);
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    // A persisted picture names its format in its first bytes: the reader goes to that format's
    // handler instead of asking each one in turn.
    QImageReader reader(&buf, later ? format_by_signature(bytes) : QByteArray());
    const QByteArray format = reader.format();
    if (format.isEmpty() || !(format == "bmp" || format == "png" || format == "jpeg" || format == "jpg" ||
                              format == "gif" || format == "ico" || format == "cur"))
        return CTL_E_INVALIDPICTURE;
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxPixels || size.height() > kMaxPixels)) return CTL_E_INVALIDPICTURE;
    later = later && size.isValid() && !size.isEmpty() &&
            (format == "bmp" || format == "png" || format == "jpeg" || format == "jpg");
    QImage img;
    if (!later) {
        img = reader.read();
        if (img.isNull() || img.width() > kMaxPixels || img.height() > kMaxPixels) return CTL_E_INVALIDPICTURE;
    }
    out = PictureData{};
    out.type = (format == "ico" || format == "cur") ? PICTYPE_ICON : PICTYPE_BITMAP;
    out.pending = later;
    out.width = himetric(later ? size.width() : img.width());
    out.height = himetric(later ? size.height() : img.height());
    out.image = std::move(img);
    out.file = std::move(bytes);
    return S_OK;
}

HRESULT read_exact(IStream* s, void* p, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        ULONG got = 0;
        HRESULT hr =
            s->Read(static_cast<char*>(p) + done, static_cast<ULONG>(std::min<std::size_t>(n - done, 1u << 30)), &got);
        if (FAILED(hr)) return hr;
        if (got == 0) return E_FAIL;
        done += got;
    }
    return S_OK;
}

std::uint64_t remaining(IStream* s)
{
    STATSTG st{};
    ULARGE_INTEGER pos{};
    if (FAILED(s->Stat(&st, STATFLAG_NONAME)) || FAILED(s->Seek(make_large(0), STREAM_SEEK_CUR, &pos))) return 0;
    return st.cbSize.QuadPart > pos.QuadPart ? st.cbSize.QuadPart - pos.QuadPart : 0;
}

// Reads the persisted form or a bare picture file (size bytes; 0: up to the end of the stream).
HRESULT read_picture(IStream* stm, std::uint64_t size, PictureData& out)
{
    const std::uint64_t left = remaining(stm);
    std::uint8_t head[8] = {};
    const std::size_t head_len = static_cast<std::size_t>(std::min<std::uint64_t>(8, left));
    if (head_len < 4) return CTL_E_INVALIDPICTURE;
    HRESULT hr = read_exact(stm, head, head_len);
    if (FAILED(hr)) return hr;
    const std::uint32_t tag = head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<std::uint32_t>(head[3]) << 24);
    OwnBytes bytes;
    if (tag == kTag && head_len == 8) {
        const std::uint32_t n =
            head[4] | (head[5] << 8) | (head[6] << 16) | (static_cast<std::uint32_t>(head[7]) << 24);
        if (n > left - 8 || n > kMaxPictureBytes) return CTL_E_INVALIDPICTURE;
        if (n == 0) {
            // An empty picture saves as the header alone and loads back empty.
            out = PictureData{};
            return S_OK;
        }
        // A large picture in a stream held in memory is kept where it is rather than copied.
        if (n >= kShareAtLeast) {
            ComPtr<IStreamBytesSharer> sharer;
            SharedBytes shared;
            if (SUCCEEDED(stm->QueryInterface(IID_IStreamBytesSharer, sharer.put_void())) && sharer &&
                sharer->ShareBytes(n, &shared) == S_OK) {
                if (!shared.keep || shared.size != n) return E_FAIL;
                return decode(FileBytes(std::move(shared)), out, true);
            }
        }
        bytes.resize(n);
    } else {
        std::uint64_t total = size ? std::min(size, left) : left;
        if (total > kMaxPictureBytes || total < head_len) return CTL_E_INVALIDPICTURE;
        bytes.assign(head, head + head_len);
        bytes.resize(static_cast<std::size_t>(total));
        if (FAILED(hr = read_exact(stm, bytes.data() + head_len, bytes.size() - head_len))) return hr;
        return decode(std::move(bytes), out, false);
    }
    if (FAILED(hr = read_exact(stm, bytes.data(), bytes.size()))) return hr;
    return decode(std::move(bytes), out, true);
}

HRESULT write_all(IStream* s, const void* p, std::size_t n)
{
    ULONG put = 0;
    HRESULT hr = s->Write(p, static_cast<ULONG>(n), &put);
    if (FAILED(hr)) return hr;
    return put == n ? S_OK : STG_E_MEDIUMFULL;
}

class StdPicture final
    : public ComObject<StdPicture, IPicture, DispatchImpl<StdPicture, IPictureDisp>, IPersistStream> {
public:
    StdPicture() = default;
    ~StdPicture() override { release_gdi(); }

    // Read-only properties; handles travel as signed 32-bit values.
    static std::span<const DispMember> dispatch_table(const IPictureDisp*)
    {
        using C = StdPicture;
        static const DispMember table[] = {
            disp_property_get_as<&C::get_Handle, VT_I4>(0, u"Handle"),
            disp_property_get_as<&C::get_hPal, VT_I4>(2, u"hPal"),
            disp_property_get<&C::get_Type>(3, u"Type", VT_I2),
            disp_property_get<&C::get_Width>(4, u"Width", VT_I4),
            disp_property_get<&C::get_Height>(5, u"Height", VT_I4),
        };
        return table;
    }

    void assign(PictureData d)
    {
        release_gdi();
        d_ = std::move(d);
        dirty_ = true;
    }

    // IPicture
    HRESULT get_Handle(OLE_HANDLE* p) override
    {
        if (!p) return E_POINTER;
        *p = 0;
        if (d_.type == PICTYPE_BITMAP || d_.type == PICTYPE_ICON) {
            if (!ensure_bitmap()) return E_OUTOFMEMORY;
            *p = handle_;
        }
        return S_OK;
    }
    HRESULT get_hPal(OLE_HANDLE* p) override
    {
        if (!p) return E_POINTER;
        *p = 0;
        return S_OK;
    }
    HRESULT get_Type(SHORT* p) override
    {
        if (!p) return E_POINTER;
        *p = d_.type;
        return S_OK;
    }
    HRESULT get_Width(OLE_XSIZE_HIMETRIC* p) override
    {
        if (!p) return E_POINTER;
        *p = d_.width;
        return S_OK;
    }
    HRESULT get_Height(OLE_YSIZE_HIMETRIC* p) override
    {
        if (!p) return E_POINTER;
        *p = d_.height;
        return S_OK;
    }
    HRESULT Render(HDC hdc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xs, OLE_YPOS_HIMETRIC ys,
                   OLE_XSIZE_HIMETRIC cxs, OLE_YSIZE_HIMETRIC cys, LPCRECT) override
    {
        if (!hdc) return E_INVALIDARG;
        if (d_.type == PICTYPE_ENHMETAFILE) {
            const RECT r{x, y, x + cx, y + cy};
            return PlayEnhMetaFile(hdc, d_.emf, &r) ? S_OK : E_FAIL;
        }
        if (d_.type != PICTYPE_BITMAP && d_.type != PICTYPE_ICON) return d_.type == PICTYPE_NONE ? S_OK : E_FAIL;
        if (!ensure_bitmap() || d_.width == 0 || d_.height == 0) return E_FAIL;
        // HIMETRIC source (y upwards from the bottom) to pixels (y downwards from the top).
        const double px_w = d_.image.width(), px_h = d_.image.height();
        const auto sx = static_cast<int>(std::lround(xs * px_w / d_.width));
        const auto sy = static_cast<int>(std::lround((d_.height - ys) * px_h / d_.height));
        const auto sw = static_cast<int>(std::lround(cxs * px_w / d_.width));
        const auto sh = static_cast<int>(std::lround(-cys * px_h / d_.height));
        HDC mem = CreateCompatibleDC(hdc);
        if (!mem) return E_FAIL;
        HGDIOBJ old = SelectObject(mem, reinterpret_cast<HGDIOBJ>(bitmap_));
        BOOL ok;
        if (d_.image.hasAlphaChannel()) {
            BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            ok = AlphaBlend(hdc, x, y, cx, cy, mem, sx, sy, sw, sh, bf);
        } else {
            ok = StretchBlt(hdc, x, y, cx, cy, mem, sx, sy, sw, sh, SRCCOPY);
        }
        SelectObject(mem, old);
        DeleteDC(mem);
        return ok ? S_OK : E_FAIL;
    }
    HRESULT set_hPal(OLE_HANDLE) override { return S_OK; }
    HRESULT get_CurDC(HDC* p) override
    {
        if (!p) return E_POINTER;
        *p = nullptr;
        return S_OK;
    }
    HRESULT SelectPicture(HDC, HDC*, OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT get_KeepOriginalFormat(BOOL* p) override
    {
        if (!p) return E_POINTER;
        *p = keep_original_ ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT put_KeepOriginalFormat(BOOL keep) override
    {
        keep_original_ = keep != FALSE;
        return S_OK;
    }
    HRESULT PictureChanged() override
    {
        dirty_ = true;
        return S_OK;
    }
    HRESULT SaveAsFile(IStream* stm, BOOL, LONG* pcb) override
    {
        if (!stm) return E_POINTER;
        const FileBytes* bytes = nullptr;
        HRESULT hr = file_bytes(bytes);
        if (FAILED(hr)) return hr;
        if (FAILED(hr = write_all(stm, bytes->data(), bytes->size()))) return hr;
        if (pcb) *pcb = static_cast<LONG>(bytes->size());
        return S_OK;
    }
    HRESULT get_Attributes(DWORD* p) override
    {
        if (!p) return E_POINTER;
        *p = 0;
        if (d_.type == PICTYPE_ICON || d_.type == PICTYPE_ENHMETAFILE) *p |= PICTURE_SCALABLE;
        if (d_.type == PICTYPE_ICON || (d_.type == PICTYPE_BITMAP && ensure_image() && d_.image.hasAlphaChannel()))
            *p |= PICTURE_TRANSPARENT;
        return S_OK;
    }

    // IPersistStream
    HRESULT GetClassID(CLSID* p) override
    {
        if (!p) return E_POINTER;
        *p = CLSID_StdPicture;
        return S_OK;
    }
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
    HRESULT Load(IStream* stm) override { return load(stm, 0); }
    HRESULT Save(IStream* stm, BOOL clear_dirty) override
    {
        if (!stm) return E_POINTER;
        const FileBytes* bytes = nullptr;
        HRESULT hr = file_bytes(bytes);
        if (FAILED(hr)) return hr;
        const auto n = static_cast<std::uint32_t>(bytes->size());
        const std::uint8_t head[8] = {0x6C,
                                      0x74,
                                      0,
                                      0,
                                      static_cast<std::uint8_t>(n),
                                      static_cast<std::uint8_t>(n >> 8),
                                      static_cast<std::uint8_t>(n >> 16),
                                      static_cast<std::uint8_t>(n >> 24)};
        if (FAILED(hr = write_all(stm, head, 8)) || FAILED(hr = write_all(stm, bytes->data(), bytes->size())))
            return hr;
        if (clear_dirty) dirty_ = false;
        return S_OK;
    }
    HRESULT GetSizeMax(ULARGE_INTEGER* p) override
    {
        if (!p) return E_POINTER;
        const FileBytes* bytes = nullptr;
        HRESULT hr = file_bytes(bytes);
        if (FAILED(hr)) return hr;
        p->QuadPart = 8 + bytes->size();
        return S_OK;
    }

    HRESULT load(IStream* stm, std::uint64_t size)
    {
        if (!stm) return E_POINTER;
        PictureData d;
        HRESULT hr = read_picture(stm, size, d);
        if (FAILED(hr)) return hr;
        assign(std::move(d));
        dirty_ = false;
        return S_OK;
    }

private:
    // Decodes a loaded bitmap's pixels on first need; a file whose pixels cannot be decoded
    // stays without them (it draws nothing and is saved back as it came).
    bool ensure_image()
    {
        if (d_.pending) {
            d_.pending = false;
            d_.image = decode_image(d_.file);
        }
        return !d_.image.isNull();
    }
    bool ensure_bitmap()
    {
        if (bitmap_) return true;
        if (!ensure_image()) return false;
        bitmap_ = CreateBitmapFromImage(d_.image);
        if (!bitmap_) return false;
        handle_ = register_handle(bitmap_);
        return true;
    }
    void release_gdi()
    {
        if (bitmap_) {
            unregister_handle(handle_);
            DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap_));
            bitmap_ = nullptr;
            handle_ = 0;
        }
        if (d_.emf && d_.own_emf) DeleteEnhMetaFile(d_.emf);
        d_.emf = nullptr;
    }
    // The picture as a file: the bytes it was loaded from, or a BMP (ICO for icons) made from the
    // image. A picture made in memory is encoded at its first save and keeps the encoding, as
    // its pixels do not change afterwards.
    HRESULT file_bytes(const FileBytes*& out)
    {
        out = &d_.file;
        if (!d_.file.empty() || d_.type == PICTYPE_NONE) return S_OK;
        OwnBytes made;
        if (d_.type == PICTYPE_ENHMETAFILE) {
            const UINT n = GetEnhMetaFileBits(d_.emf, 0, nullptr);
            if (n == 0) return E_FAIL;
            made.resize(n);
            if (GetEnhMetaFileBits(d_.emf, n, made.data()) != n) return E_FAIL;
        } else {
            QByteArray data;
            QBuffer buf(&data);
            buf.open(QIODevice::WriteOnly);
            if (!d_.image.save(&buf, d_.type == PICTYPE_ICON ? "ICO" : "BMP")) return E_FAIL;
            made.assign(data.begin(), data.end());
        }
        d_.file = std::move(made);
        return S_OK;
    }

    PictureData d_;
    HBITMAP bitmap_ = nullptr;
    OLE_HANDLE handle_ = 0;
    bool keep_original_ = true;
    bool dirty_ = false;
};

}  // namespace

HRESULT create_std_picture(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    auto pic = StdPicture::make();
    if (!pic) return E_OUTOFMEMORY;
    return pic->QueryInterface(riid, ppv);
}

}  // namespace platform::storage_detail

using platform::storage_detail::StdPicture;

HRESULT OleLoadPicture(IStream* lpstream, LONG lSize, BOOL, REFIID riid, LPVOID* lplpvObj)
{
    if (!lplpvObj) return E_POINTER;
    *lplpvObj = nullptr;
    if (!lpstream || lSize < 0) return E_INVALIDARG;
    auto pic = StdPicture::make();
    if (!pic) return E_OUTOFMEMORY;
    HRESULT hr = pic->load(lpstream, static_cast<std::uint64_t>(lSize));
    if (FAILED(hr)) return hr;
    return pic->QueryInterface(riid, lplpvObj);
}

HRESULT OleLoadPictureEx(IStream* lpstream, LONG lSize, BOOL fRunmode, REFIID riid, DWORD, DWORD, DWORD,
                         LPVOID* lplpvObj)
{
    return OleLoadPicture(lpstream, lSize, fRunmode, riid, lplpvObj);
}

HRESULT OleCreatePictureIndirect(LPPICTDESC d, REFIID riid, BOOL fOwn, LPVOID* lplpvObj)
{
    if (!lplpvObj) return E_POINTER;
    *lplpvObj = nullptr;
    platform::storage_detail::PictureData data;
    if (d) {
        if (d->cbSizeofstruct != sizeof(PICTDESC)) return E_INVALIDARG;
        switch (d->picType) {
        case static_cast<UINT>(PICTYPE_NONE):
        case static_cast<UINT>(PICTYPE_UNINITIALIZED):
            break;
        case PICTYPE_BITMAP: {
            const QImage* img = platform::BitmapImage(d->bmp.hbitmap);
            if (!img || img->isNull()) return E_INVALIDARG;
            data.type = PICTYPE_BITMAP;
            data.image = img->copy();
            data.width = platform::storage_detail::himetric(data.image.width());
            data.height = platform::storage_detail::himetric(data.image.height());
            if (fOwn) DeleteObject(reinterpret_cast<HGDIOBJ>(d->bmp.hbitmap));
            break;
        }
        case PICTYPE_ENHMETAFILE: {
            const QPicture* pic = platform::MetaFilePicture(d->emf.hemf);
            if (!pic) return E_INVALIDARG;
            data.type = PICTYPE_ENHMETAFILE;
            data.emf = d->emf.hemf;
            data.own_emf = fOwn != FALSE;
            const QRect r = pic->boundingRect();
            data.width = platform::storage_detail::himetric_extent(r.left(), r.right());
            data.height = platform::storage_detail::himetric_extent(r.top(), r.bottom());
            break;
        }
        default:
            return E_NOTIMPL;
        }
    }
    auto pic = StdPicture::make();
    if (!pic) return E_OUTOFMEMORY;
    pic->assign(std::move(data));
    return pic->QueryInterface(riid, lplpvObj);
}

namespace platform {

HBITMAP picture_bitmap(OLE_HANDLE handle)
{
    std::lock_guard lock(storage_detail::g_handles_mutex);
    auto it = storage_detail::handles().find(handle);
    return it == storage_detail::handles().end() ? nullptr : it->second;
}

}  // namespace platform
