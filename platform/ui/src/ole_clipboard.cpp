// The OLE clipboard over QClipboard: a data object put there renders its formats when a reader
// asks, and a data object taken from there reads whatever the clipboard holds.
#include <platform/com/object.h>
#include <platform/gdi/api.h>
#include <platform/gdi/qt.h>
#include <platform/ui/data_transfer.h>
#include <platform/ui/qt.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPicture>

#include <algorithm>

#include "internal.h"

namespace platform::ui {

namespace {

constexpr DWORD kTravelMedia = TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_ISTORAGE | TYMED_ENHMF;

QClipboard* ole_board()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

QByteArray render(IDataObject* data, CLIPFORMAT format)
{
    FORMATETC f{format, nullptr, DVASPECT_CONTENT, -1, kTravelMedia};
    STGMEDIUM m{};
    if (FAILED(data->GetData(&f, &m))) return {};
    std::vector<std::uint8_t> bytes;
    const HRESULT hr = bytes_of_medium(m, bytes);
    ReleaseStgMedium(&m);
    if (FAILED(hr)) return {};
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QString unicode_text(const QByteArray& b)
{
    const auto* p = reinterpret_cast<const char16_t*>(b.constData());
    const qsizetype n = b.size() / 2;
    qsizetype len = 0;
    while (len < n && p[len] != 0)
        ++len;
    return QString::fromUtf16(p, len);
}

// Other programs cannot read the suite's metafiles: a picture is also offered to them as an
// image (PNG), played at the metafile's own size.
void offer_picture(QMimeData& out, const QByteArray& bytes)
{
    HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.constData()));
    if (!emf) return;
    if (const QPicture* picture = platform::MetaFilePicture(emf)) {
        const QRect box = picture->boundingRect();
        // The size is taken in 64 bits: a metafile's bounds can span more than an int holds,
        // and QRect's own width and height would overflow.
        const qint64 width = qint64(box.right()) - box.left() + 1;
        const qint64 height = qint64(box.bottom()) - box.top() + 1;
        if (width > 0 && height > 0 && width <= 8192 && height <= 8192) {
            QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.translate(-box.topLeft());
            painter.drawPicture(0, 0, *picture);
            painter.end();
            out.setImageData(image);
        }
    }
    DeleteEnhMetaFile(emf);
}

// The clipboard content while a data object of this process owns the clipboard.
class OleMime final : public QMimeData {
public:
    OleMime(IDataObject* data, std::vector<CLIPFORMAT> formats) : data_(data), formats_(std::move(formats)) {}
    ~OleMime() override;

    IDataObject* data() const { return data_.get(); }
    const std::vector<CLIPFORMAT>& clip_formats() const { return formats_; }

    QStringList formats() const override
    {
        QStringList out;
        for (CLIPFORMAT f : formats_)
            out << clipboard_mime_type(f);
        if (has_text()) out << QStringLiteral("text/plain");
        return out;
    }
    bool hasFormat(const QString& mime) const override { return formats().contains(mime); }

protected:
    QVariant retrieveData(const QString& mime, QMetaType) const override
    {
        if (mime == QLatin1String("text/plain")) {
            if (!has_text()) return {};
            return unicode_text(render(data_.get(), CF_UNICODETEXT));
        }
        for (CLIPFORMAT f : formats_)
            if (clipboard_mime_type(f) == mime) return render(data_.get(), f);
        return {};
    }

private:
    bool has_text() const { return std::find(formats_.begin(), formats_.end(), CF_UNICODETEXT) != formats_.end(); }

    ComPtr<IDataObject> data_;
    std::vector<CLIPFORMAT> formats_;
};

OleMime* g_current = nullptr;

OleMime::~OleMime()
{
    if (g_current == this) g_current = nullptr;
}

// The owner's mime data when it is still what the clipboard shows.
OleMime* owned()
{
    QClipboard* cb = ole_board();
    if (!g_current || !cb || cb->mimeData() != g_current) return nullptr;
    return g_current;
}

std::vector<CLIPFORMAT> formats_of(IDataObject* data)
{
    std::vector<CLIPFORMAT> out;
    ComPtr<IEnumFORMATETC> e;
    if (FAILED(data->EnumFormatEtc(DATADIR_GET, e.put())) || !e) return out;
    FORMATETC f{};
    ULONG got = 0;
    // The enumerator lends its target devices: nothing to free here.
    while (e->Next(1, &f, &got) == S_OK && got == 1)
        if (std::find(out.begin(), out.end(), f.cfFormat) == out.end()) out.push_back(f.cfFormat);
    return out;
}

// The members every read-only data object here shares: a derived class answers GetData, whether
// it holds a format (`holds`) and the formats it lists (`listed_formats`).
template <typename Derived> class ReadOnlyData : public ComObject<Derived, IDataObject> {
public:
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* f) override
    {
        if (!f) return E_POINTER;
        return static_cast<Derived*>(this)->holds(f->cfFormat) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        if (out) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD dir, IEnumFORMATETC** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (dir != DATADIR_GET) return E_NOTIMPL;
        std::vector<FORMATETC> formats;
        for (CLIPFORMAT fmt : static_cast<Derived*>(this)->listed_formats())
            formats.push_back(FORMATETC{fmt, nullptr, DVASPECT_CONTENT, -1, kTravelMedia});
        return create_format_enumerator(formats, out);
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

// A text as the 16-bit, zero-ended bytes of CF_UNICODETEXT.
QByteArray unicode_text_bytes(const QString& t)
{
    QByteArray bytes(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
    bytes.append(2, '\0');
    return bytes;
}

// Reads what the clipboard holds, whoever put it there.
class ClipboardReader final : public ReadOnlyData<ClipboardReader> {
public:
    HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override
    {
        if (!f || !m) return E_POINTER;
        *m = STGMEDIUM{};
        QClipboard* cb = ole_board();
        const QMimeData* md = cb ? cb->mimeData() : nullptr;
        if (!md) return DV_E_FORMATETC;
        QByteArray bytes;
        const QString mime = clipboard_mime_type(f->cfFormat);
        if (md->hasFormat(mime)) {
            bytes = md->data(mime);
        } else if (f->cfFormat == CF_UNICODETEXT && md->hasText()) {
            bytes = unicode_text_bytes(md->text());
        } else if (f->cfFormat == CF_BITMAP && md->hasImage()) {
            bytes = detail::image_bytes(*md);
            if (bytes.isEmpty()) return DV_E_FORMATETC;
        } else {
            return DV_E_FORMATETC;
        }
        return medium_of_bytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                               static_cast<std::size_t>(bytes.size()), f->tymed, *m);
    }
    bool holds(CLIPFORMAT fmt) const { return IsClipboardFormatAvailable(fmt); }
    std::vector<CLIPFORMAT> listed_formats() const
    {
        std::vector<CLIPFORMAT> out;
        for (UINT fmt : detail::clipboard_formats())
            out.push_back(static_cast<CLIPFORMAT>(fmt));
        return out;
    }
};

// A copy of a mime data's formats, read as the clipboard reader reads the clipboard.
class MimeSnapshot final : public ReadOnlyData<MimeSnapshot> {
public:
    void take(const QMimeData& md)
    {
        for (UINT fmt : detail::formats_in(md)) {
            const QString mime = clipboard_mime_type(fmt);
            if (md.hasFormat(mime)) formats_.emplace_back(static_cast<CLIPFORMAT>(fmt), md.data(mime));
        }
        if (md.hasText() && !find(CF_UNICODETEXT)) {
            formats_.emplace_back(static_cast<CLIPFORMAT>(CF_UNICODETEXT), unicode_text_bytes(md.text()));
        }
        if (!find(CF_BITMAP))
            if (QByteArray image = detail::image_bytes(md); !image.isEmpty())
                formats_.emplace_back(static_cast<CLIPFORMAT>(CF_BITMAP), std::move(image));
    }
    HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override
    {
        if (!f || !m) return E_POINTER;
        *m = STGMEDIUM{};
        const QByteArray* bytes = find(f->cfFormat);
        if (!bytes) return DV_E_FORMATETC;
        return medium_of_bytes(reinterpret_cast<const std::uint8_t*>(bytes->constData()),
                               static_cast<std::size_t>(bytes->size()), f->tymed, *m);
    }
    bool holds(CLIPFORMAT fmt) const { return find(fmt) != nullptr; }
    std::vector<CLIPFORMAT> listed_formats() const
    {
        std::vector<CLIPFORMAT> out;
        for (const auto& [fmt, bytes] : formats_)
            out.push_back(fmt);
        return out;
    }

private:
    const QByteArray* find(CLIPFORMAT fmt) const
    {
        for (const auto& [f, bytes] : formats_)
            if (f == fmt) return &bytes;
        return nullptr;
    }
    std::vector<std::pair<CLIPFORMAT, QByteArray>> formats_;
};

}  // namespace

QMimeData* detail::rendered_mime_data(IDataObject* data)
{
    auto* flat = new QMimeData();
    if (!data) return flat;
    // A format the object offers but does not render is left out, as a reader would find it.
    for (CLIPFORMAT f : formats_of(data)) {
        QByteArray bytes = render(data, f);
        if (bytes.isEmpty()) continue;
        if (f == CF_UNICODETEXT) flat->setText(unicode_text(bytes));
        if (f == CF_ENHMETAFILE) offer_picture(*flat, bytes);
        flat->setData(clipboard_mime_type(f), bytes);
    }
    return flat;
}

ComPtr<IDataObject> detail::mime_data_object(const QMimeData& md)
{
    auto snapshot = MimeSnapshot::make();
    snapshot->take(md);
    return ComPtr<IDataObject>(static_cast<IDataObject*>(snapshot.get()));
}

}  // namespace platform::ui

using namespace platform::ui;

HRESULT OleSetClipboard(IDataObject* pDataObj)
{
    QClipboard* cb = ole_board();
    if (!cb) return CLIPBRD_E_CANT_OPEN;
    if (!pDataObj) {
        if (owned()) cb->clear();
        return S_OK;
    }
    std::vector<CLIPFORMAT> formats = formats_of(pDataObj);
    auto* md = new OleMime(pDataObj, std::move(formats));  // the clipboard takes ownership
    g_current = md;
    cb->setMimeData(md);
    return S_OK;
}

HRESULT OleGetClipboard(IDataObject** ppDataObj)
{
    if (!ppDataObj) return E_INVALIDARG;
    *ppDataObj = nullptr;
    if (!ole_board()) return CLIPBRD_E_CANT_OPEN;
    *ppDataObj = ClipboardReader::make().detach();
    return S_OK;
}

HRESULT OleFlushClipboard()
{
    QClipboard* cb = ole_board();
    if (!cb) return CLIPBRD_E_CANT_OPEN;
    OleMime* current = owned();
    if (!current) return S_OK;
    // The owner's mime data goes, and with it the data object.
    cb->setMimeData(detail::rendered_mime_data(current->data()));
    return S_OK;
}

HRESULT OleIsCurrentClipboard(IDataObject* pDataObj)
{
    OleMime* current = owned();
    if (!pDataObj || !current) return S_FALSE;
    return platform::same_object(current->data(), pDataObj) ? S_OK : S_FALSE;
}
