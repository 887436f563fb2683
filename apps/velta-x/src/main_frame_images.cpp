// The main frame's pictures (see main_frame_images.h).
#include "main_frame_images.h"

#include <platform/ui/imagelist.h>
#include <platform/ui/qt.h>

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "velta_ids.h"

namespace veltax {

namespace {

// The pen widths of the line-width lists (0.1 mm ... 3.0 mm) drawn at a readable scale.
constexpr double kLineWidthPixels[] = {1, 1, 1.5, 2, 2.5, 3, 3.5, 4.5, 6, 8};
// The pen styles of the line-type lists, in the order of the frame-type list.
constexpr Qt::PenStyle kLineTypes[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                       Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};

void draw_item(QPainter& p, UINT resource, int index, const QRect& box)
{
    const QPointF left(box.left() + 4, box.center().y() + 0.5), right(box.right() - 4, box.center().y() + 0.5);
    switch (resource) {
    case IDB_LINE_WIDTHS:
        p.setPen(QPen(Qt::black, kLineWidthPixels[index % 10], Qt::SolidLine, Qt::FlatCap));
        p.drawLine(left, right);
        return;
    case IDB_LINE_TYPES:
        p.setPen(QPen(Qt::black, 1, kLineTypes[index % 6]));
        p.drawLine(left, right);
        return;
    case IDB_BAR_WIDTHS:
        p.fillRect(QRectF(box.left() + 4, box.center().y() - (index + 1), box.width() - 8, 2 * (index + 1)),
                   QColor(0x4F, 0x81, 0xBD));
        return;
    default:
        break;
    }
    // Distinct marks: a hue per item, a shape per strip.
    const QColor color = QColor::fromHsv(static_cast<int>((index * 47 + resource * 13) % 360), 170, 210);
    p.setPen(QPen(color.darker(150), 1));
    p.setBrush(color);
    const QRect inner = box.adjusted(3, 3, -4, -4);
    if (resource % 2)
        p.drawEllipse(inner);
    else
        p.drawRoundedRect(inner, 3, 3);
}

}  // namespace

HIMAGELIST MakeImageStrip(UINT resource, int item_width, int height, int count)
{
    HIMAGELIST list = ImageList_Create(item_width, height, ILC_COLOR32, count, 0);
    QImage strip(item_width * count, height, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < count; ++i)
        draw_item(p, resource, i, QRect(i * item_width, 0, item_width, height));
    p.end();
    platform::ui::image_list_add(list, strip);
    return list;
}

QImage MakeCaptionImage()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1F, 0x6F, 0xBD));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(QColor(0xFE, 0xFE, 0xFE), 2));
    p.drawLine(QPointF(8, 7), QPointF(8, 12));
    p.drawPoint(QPointF(8, 4.5));
    p.end();
    return image;
}

QIcon MakePaneIcon(UINT resource)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = QColor::fromHsv(static_cast<int>((resource * 37) % 360), 150, 200);
    p.setBrush(color);
    p.setPen(color.darker(160));
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    p.fillRect(QRectF(2, 3, 12, 3), color.darker(130));
    p.end();
    return QIcon(pixmap);
}

}  // namespace veltax
