#include "prop_images.h"

#include <platform/gdi/api.h>
#include <platform/gdi/qt.h>

#include <QPainter>
#include <QPolygon>

namespace rostelstore {

namespace {

const QColor kOutline(60, 60, 60);
const QColor kArrow(30, 110, 200);

// An arrow from `from` to `to` (straight or diagonal) with its head at `to`.
void arrow(QPainter& p, QPoint from, QPoint to)
{
    p.setPen(QPen(kArrow, 2));
    p.drawLine(from, to);
    const QPoint d = to - from;
    const QPoint unit(d.x() > 0 ? 1 : d.x() < 0 ? -1 : 0, d.y() > 0 ? 1 : d.y() < 0 ? -1 : 0);
    const QPoint side(-unit.y(), unit.x());
    p.setPen(Qt::NoPen);
    p.setBrush(kArrow);
    p.drawPolygon(QPolygon({to + unit * 2, to - unit * 3 + side * 4, to - unit * 3 - side * 4}));
}

void page(QPainter& p, int x, int y, int w, int h)
{
    p.setPen(kOutline);
    p.setBrush(Qt::white);
    p.drawRect(x, y, w, h);
}

void draw(QPainter& p, int index)
{
    switch (index) {
    case 2:  // new: a page with a green plus
        page(p, 2, 1, 9, 12);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 160, 60));
        p.drawRect(10, 7, 2, 8);
        p.drawRect(7, 10, 8, 2);
        break;
    case 3:  // delete: a red cross
        p.setPen(QPen(QColor(200, 30, 30), 3));
        p.drawLine(3, 3, 12, 12);
        p.drawLine(12, 3, 3, 12);
        break;
    case 4:  // show children: a parent with two children on a line
        p.setPen(kOutline);
        p.drawLine(4, 5, 4, 12);
        p.drawLine(4, 8, 8, 8);
        p.drawLine(4, 12, 8, 12);
        p.setBrush(QColor(230, 190, 80));
        p.drawRect(1, 1, 6, 4);
        p.setBrush(QColor(250, 230, 150));
        p.drawRect(8, 6, 6, 4);
        p.drawRect(8, 11, 6, 4);
        break;
    case 5:  // to the parent: up and to the left
        p.setPen(QPen(kArrow, 2));
        p.drawLine(12, 13, 12, 5);
        arrow(p, QPoint(12, 5), QPoint(4, 5));
        break;
    case 6:  // to a child: down and to the right
        p.setPen(QPen(kArrow, 2));
        p.drawLine(4, 2, 4, 10);
        arrow(p, QPoint(4, 10), QPoint(11, 10));
        break;
    case 7:  // previous: up
        arrow(p, QPoint(8, 14), QPoint(8, 4));
        break;
    case 8:  // next: down
        arrow(p, QPoint(8, 2), QPoint(8, 12));
        break;
    default:  // places no button shows
        break;
    }
}

}  // namespace

QImage page_image_strip()
{
    QImage strip(kPageImageSize * kPageImageCount, kPageImageSize, QImage::Format_RGB32);
    strip.fill(kPageImageKey);
    for (int i = 0; i < kPageImageCount; ++i) {
        QImage one(kPageImageSize, kPageImageSize, QImage::Format_RGB32);
        one.fill(kPageImageKey);
        {
            // No smoothing: a blended edge would leave pink pixels next to the key colour.
            QPainter p(&one);
            p.setRenderHint(QPainter::Antialiasing, false);
            draw(p, i);
        }
        QPainter(&strip).drawImage(i * kPageImageSize, 0, one);
    }
    return strip;
}

ImageListOwner make_page_images()
{
    ImageListOwner list(ImageList_Create(kPageImageSize, kPageImageSize, ILC_COLOR32 | ILC_MASK, kPageImageCount, 0));
    if (!list) return list;
    if (HBITMAP strip = platform::CreateBitmapFromImage(page_image_strip())) {
        ImageList_AddMasked(list.get(), strip, RGB(255, 0, 255));
        DeleteObject(strip);
    }
    return list;
}

}  // namespace rostelstore
