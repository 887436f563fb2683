/*
 * Paints the item views' icons in code and hands them out by number. The first lookup draws all
 * ten into one table; later lookups only index it, so a returned reference stays good until the
 * program's statics are destroyed.
 */
#include "view_images.h"

#include <QPainter>
#include <QPixmap>

#include <array>

namespace rostelpane {

namespace {

enum class Shape { book, page, folder_open, folder_closed, frame };

QPixmap draw(Shape shape, bool linked)
{
    QPixmap pm(16, 16);
    // A new pixmap's pixels are undefined until filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(60, 60, 60));
    switch (shape) {
    case Shape::book:
        p.setBrush(QColor(70, 110, 180));
        p.drawRect(2, 1, 11, 13);
        p.drawLine(4, 1, 4, 14);
        break;
    case Shape::page:
        p.setBrush(Qt::white);
        p.drawRect(3, 1, 9, 13);
        p.drawLine(5, 5, 10, 5);
        p.drawLine(5, 8, 10, 8);
        break;
    case Shape::folder_open:
        p.setBrush(QColor(240, 210, 110));
        p.drawRect(1, 4, 12, 9);
        p.setBrush(QColor(250, 230, 150));
        p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)}));
        break;
    case Shape::folder_closed:
        p.setBrush(QColor(230, 190, 80));
        // The outline reaches one pixel past the given width: 1 + 14 ends in column 15, the last
        // of 16.
        p.drawRect(1, 4, 14, 9);
        p.drawRect(1, 2, 5, 2);
        break;
    case Shape::frame:
        p.setBrush(QColor(200, 220, 240));
        p.drawRect(1, 2, 13, 11);
        p.setBrush(QColor(120, 160, 90));
        p.drawEllipse(4, 5, 6, 5);
        break;
    }
    if (linked) {
        p.setBrush(QColor(40, 150, 220));
        p.setPen(QColor(20, 90, 150));
        p.drawEllipse(9, 9, 6, 6);
    }
    return pm;
}

}  // namespace

const QIcon& node_image(int index)
{
    // Built on first use because a QPixmap needs the GUI application to exist. Adding 4 to images
    // 0 to 3 gives their linked forms, but the frame pair is reversed: 8 linked, 9 plain.
    static const std::array<QIcon, 10> images = {
        QIcon(draw(Shape::book, false)),         QIcon(draw(Shape::page, false)),
        QIcon(draw(Shape::folder_open, false)),  QIcon(draw(Shape::folder_closed, false)),
        QIcon(draw(Shape::book, true)),          QIcon(draw(Shape::page, true)),
        QIcon(draw(Shape::folder_open, true)),   QIcon(draw(Shape::folder_closed, true)),
        QIcon(draw(Shape::frame, true)),         QIcon(draw(Shape::frame, false)),
    };
    // An index out of range, such as -1 or 10, gives the plain page.
    return images[static_cast<std::size_t>(index < 0 || index > 9 ? 1 : index)];
}

}  // namespace rostelpane
