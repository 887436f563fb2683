/*
 * Builds the picture of a file record as a Qt image and copies it to a device context. Rendering
 * tries a thumbnail first and falls back to the type's icon whenever the thumbnail comes back
 * null, then puts the name underneath. Nothing is kept between calls, so a picture file is decoded
 * again for each drawing.
 */
#include "file_view.h"

#include <platform/gdi.h>
#include <platform/gdi/owner.h>
#include <platform/gdi/qt.h>
#include <platform/ui/qt.h>

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>

namespace fileobject {

namespace {

// A picture larger than this is drawn as its type's icon rather than decoded.
constexpr int kMaxThumbnailPixels = 40'000'000;

// The desktop theme's icon of the type when the theme has one, else the suite's own.
QIcon type_icon(const std::string& mime)
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(QString::fromStdString(mime));
    if (type.isValid()) {
        // The type's specific icon is tried before its generic one.
        for (const QString& name : {type.iconName(), type.genericIconName()})
            if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    }
    const std::string_view m = mime;
    // The first match wins. "spreadsheet" may stand anywhere in the type, as in
    // "application/vnd.oasis.opendocument.spreadsheet".
    const char16_t* own = m.starts_with("image/")           ? u"file-image"
                          : m == "application/pdf"          ? u"file-pdf"
                          : m.starts_with("text/")          ? u"file-text"
                          : m.find("spreadsheet") != m.npos ? u"file-sheet"
                                                            : u"file-generic";
    return platform::ui::suite_icon(own);
}

QImage thumbnail(const FileRecord& record)
{
    if (!std::string_view(record.mime).starts_with("image/")) return {};
    // The array borrows the record's bytes without copying them, so the record must stay unchanged
    // while the reader works.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(record.bytes.data()),
                                              static_cast<qsizetype>(record.bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    // The size is asked for before decoding, so an oversized picture costs no pixel memory. 8000
    // by 5000 is exactly the limit and still passes; the 64-bit product cannot overflow.
    const QSize size = reader.size();
    if (!size.isValid() || qint64{size.width()} * size.height() > kMaxThumbnailPixels) return {};
    // A failed decode gives a null image, which the caller answers with the icon.
    return reader.read();
}

}  // namespace

SIZEL PreferredExtent()
{
    // 96 by 80 pixels at 96 dots per inch, in hundredths of a millimetre.
    return SIZEL{2540, 2117};
}

QImage RenderFileObject(const FileRecord& record, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so the fill must come before any drawing.
    image.fill(Qt::white);
    if (size.isEmpty()) return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font = painter.font();
    // A sixth of the height, held between 9 and 12 pixels: height 80 gives 13, so 12; height 60
    // gives 10; height 30 gives 5, so 9.
    font.setPixelSize(std::max(9, std::min(12, size.height() / 6)));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int text_height = metrics.height() + 2;
    // The name's strip is taken off first; the lower bound of 0 applies when the text needs more
    // height than there is.
    const QRect picture(2, 2, size.width() - 4, std::max(0, size.height() - text_height - 4));
    if (const QImage thumb = thumbnail(record); !thumb.isNull()) {
        // Small pictures are enlarged too. A 120 by 60 picture in a 92 by 60 area becomes 92 by
        // 46, placed 7 pixels down.
        const QSize fitted = thumb.size().scaled(picture.size(), Qt::KeepAspectRatio);
        const QRect place(picture.x() + (picture.width() - fitted.width()) / 2,
                          picture.y() + (picture.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        painter.drawImage(place, thumb);
    } else {
        const int side = std::min({picture.width(), picture.height(), 64});
        const QRect place(picture.x() + (picture.width() - side) / 2, picture.y() + (picture.height() - side) / 2, side,
                          side);
        type_icon(record.mime).paint(&painter, place);
    }
    const QString name = QString::fromUtf16(record.name.data(), static_cast<qsizetype>(record.name.size()));
    const QRect label(2, size.height() - text_height, size.width() - 4, text_height);
    painter.setPen(Qt::black);
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter,
                     metrics.elidedText(name, Qt::ElideMiddle, label.width()));
    return image;
}

HRESULT DrawFileObject(const FileRecord& record, HDC dc, const RECT& bounds)
{
    const int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
    // Empty or inverted bounds count as drawn.
    if (w <= 0 || h <= 0) return S_OK;
    // Caps the image at 4096 by 4096 pixels of 4 bytes, 64 MiB.
    if (w > 4096 || h > 4096) return E_INVALIDARG;
    const QImage picture = RenderFileObject(record, QSize(w, h));
    platform::GdiOwner<HBITMAP> bitmap(platform::CreateBitmapFromImage(picture));
    platform::GdiOwner<HDC> source(CreateCompatibleDC(dc));
    if (!bitmap || !source) return E_OUTOFMEMORY;
    // Declared after both owners so that it is destroyed before them: GDI does not delete a bitmap
    // that is still selected into a device context.
    platform::GdiSelection chosen(source.get(), bitmap.get());
    return BitBlt(dc, bounds.left, bounds.top, w, h, source.get(), 0, 0, SRCCOPY) ? S_OK : E_FAIL;
}

}  // namespace fileobject
