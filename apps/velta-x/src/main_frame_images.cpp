// The main frame's pictures (see main_frame_images.h).
#include "main_frame_images.h"

#include <platform/ui/imagelist.h>
#include <platform/ui/qt.h>

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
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

// ---- the print-form pane's toolbar pictures ----
// Each is drawn on a 16-unit grid and scaled to the strip's size. Letters are drawn as strokes so
// that the pictures do not depend on the fonts installed.

namespace {

const QColor kFormGlyphInk(0x30, 0x30, 0x30);
const QColor kFormGlyphAccent(0x1F, 0x6F, 0xBD);
const QColor kFormGlyphFill(0xD6, 0xE6, 0xF7);

QPen form_glyph_pen(const QColor& color, double width = 1.2)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A capital A in the box.
void form_glyph_letter(QPainter& p, const QRectF& box)
{
    p.setPen(form_glyph_pen(kFormGlyphInk, 1.6));
    const double mid = box.center().x();
    p.drawLine(QPointF(box.left(), box.bottom()), QPointF(mid, box.top()));
    p.drawLine(QPointF(mid, box.top()), QPointF(box.right(), box.bottom()));
    const double bar = box.top() + box.height() * 0.62;
    p.drawLine(QPointF(box.left() + box.width() * 0.22, bar), QPointF(box.right() - box.width() * 0.22, bar));
}

// A calendar leaf with its red heading and rings.
void form_glyph_calendar(QPainter& p, const QRectF& box)
{
    p.setPen(form_glyph_pen(kFormGlyphInk, 1));
    p.setBrush(Qt::white);
    p.drawRect(box);
    p.fillRect(QRectF(box.left(), box.top(), box.width(), box.height() * 0.3), QColor(0xC8, 0x3C, 0x3C));
    p.drawLine(QPointF(box.left() + box.width() * 0.3, box.top() - 1.5),
               QPointF(box.left() + box.width() * 0.3, box.top() + 1.5));
    p.drawLine(QPointF(box.right() - box.width() * 0.3, box.top() - 1.5),
               QPointF(box.right() - box.width() * 0.3, box.top() + 1.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kFormGlyphInk);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            p.drawRect(QRectF(box.left() + box.width() * (0.18 + 0.26 * column),
                              box.top() + box.height() * (0.45 + 0.27 * row), 1.4, 1.4));
}

// The blue tag of the system fields, in the lower right corner.
void form_glyph_system_tag(QPainter& p)
{
    p.setPen(form_glyph_pen(Qt::white, 1));
    p.setBrush(kFormGlyphAccent);
    p.drawEllipse(QRectF(9.5, 9.5, 6, 6));
    p.drawPoint(QPointF(12.5, 12.5));
}

void form_glyph_magnifier(QPainter& p, bool plus)
{
    p.setPen(form_glyph_pen(kFormGlyphInk, 2.4));
    p.drawLine(QPointF(10.5, 10.5), QPointF(14.5, 14.5));
    p.setPen(form_glyph_pen(kFormGlyphInk, 1.3));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(6.5, 6.5), 5, 5);
    p.setPen(form_glyph_pen(kFormGlyphAccent, 1.5));
    p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
    if (plus) p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
}

// A turning arrow pointing to the left (undo); mirrored it is redo.
void form_glyph_turn(QPainter& p)
{
    QPainterPath path;
    path.moveTo(12.5, 13.5);
    path.cubicTo(15.5, 8.5, 12.5, 5, 6, 5.5);
    p.setPen(form_glyph_pen(kFormGlyphAccent, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(kFormGlyphAccent);
    p.drawPolygon(QPolygonF({QPointF(1.5, 5.5), QPointF(7, 1.5), QPointF(7, 9.5)}));
}

// A triangle pointing to the left (previous page); mirrored it points to the next one.
void form_glyph_page_step(QPainter& p)
{
    p.setPen(form_glyph_pen(kFormGlyphAccent.darker(130), 1));
    p.setBrush(kFormGlyphAccent);
    p.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(12, 2.5), QPointF(12, 13.5)}));
}

void form_glyph_mirrored(QPainter& p, void (*draw)(QPainter&))
{
    p.save();
    p.translate(16, 0);
    p.scale(-1, 1);
    draw(p);
    p.restore();
}

void draw_form_glyph(QPainter& p, FormGlyph glyph)
{
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case FormGlyph::select:
        p.setPen(form_glyph_pen(kFormGlyphInk, 1));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(4, 1.5), QPointF(4, 13), QPointF(6.8, 10.3), QPointF(8.8, 14.5),
                                 QPointF(10.8, 13.6), QPointF(8.8, 9.5), QPointF(12.5, 9.5)}));
        return;
    case FormGlyph::horizontal_line:
        p.setPen(form_glyph_pen(kFormGlyphInk, 1.8));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        return;
    case FormGlyph::vertical_line:
        p.setPen(form_glyph_pen(kFormGlyphInk, 1.8));
        p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
        return;
    case FormGlyph::slanted_line:
        p.setPen(form_glyph_pen(kFormGlyphInk, 1.8));
        p.drawLine(QPointF(2, 14), QPointF(14, 2));
        return;
    case FormGlyph::rectangle:
        p.setPen(form_glyph_pen(kFormGlyphInk, 1.2));
        p.setBrush(kFormGlyphFill);
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        return;
    case FormGlyph::rounded_rectangle:
        p.setPen(form_glyph_pen(kFormGlyphInk, 1.2));
        p.setBrush(kFormGlyphFill);
        p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 3.5, 3.5);
        return;
    case FormGlyph::ellipse:
        p.setPen(form_glyph_pen(kFormGlyphInk, 1.2));
        p.setBrush(kFormGlyphFill);
        p.drawEllipse(QRectF(1.5, 3, 13, 10));
        return;
    case FormGlyph::sector:
        // A quarter of a circle whose centre is the lower left corner.
        p.setPen(form_glyph_pen(kFormGlyphInk, 1.2));
        p.setBrush(kFormGlyphFill);
        p.drawPie(QRectF(-10.5, 1.5, 25, 25), 0, 90 * 16);
        return;
    case FormGlyph::text:
        form_glyph_letter(p, QRectF(2.5, 2, 11, 12));
        return;
    case FormGlyph::date:
        form_glyph_calendar(p, QRectF(2, 3, 12, 11));
        return;
    case FormGlyph::picture:
        p.setPen(form_glyph_pen(kFormGlyphInk, 1));
        p.setBrush(QColor(0xCF, 0xE8, 0xFF));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x4C, 0x9A, 0x3C));
        p.drawPolygon(QPolygonF({QPointF(2, 13), QPointF(6, 7), QPointF(9, 11), QPointF(11, 9), QPointF(14, 13)}));
        p.setBrush(QColor(0xF2, 0xB7, 0x05));
        p.drawEllipse(QPointF(11, 5.5), 1.6, 1.6);
        return;
    case FormGlyph::object:
        // Two shapes held together: an embedded object.
        p.setPen(form_glyph_pen(kFormGlyphInk, 1));
        p.setBrush(kFormGlyphFill);
        p.drawRect(QRectF(1.5, 6.5, 8, 8));
        p.setBrush(kFormGlyphAccent);
        p.drawEllipse(QRectF(6.5, 1.5, 8, 8));
        return;
    case FormGlyph::system_text:
        form_glyph_letter(p, QRectF(1.5, 1.5, 10, 11));
        form_glyph_system_tag(p);
        return;
    case FormGlyph::system_date:
        form_glyph_calendar(p, QRectF(1, 2.5, 11, 10));
        form_glyph_system_tag(p);
        return;
    case FormGlyph::graph:
        // Histogram bars with the cumulative line over them.
        p.setPen(Qt::NoPen);
        p.setBrush(kFormGlyphAccent);
        p.drawRect(QRectF(2, 10, 3, 5));
        p.drawRect(QRectF(6.5, 7, 3, 8));
        p.drawRect(QRectF(11, 9, 3, 6));
        p.setPen(form_glyph_pen(QColor(0xC8, 0x3C, 0x3C), 1.5));
        p.drawPolyline(QPolygonF({QPointF(1.5, 9), QPointF(6, 5.5), QPointF(10, 3.5), QPointF(14.5, 1.5)}));
        return;
    case FormGlyph::previous_page:
        form_glyph_page_step(p);
        return;
    case FormGlyph::next_page:
        form_glyph_mirrored(p, &form_glyph_page_step);
        return;
    case FormGlyph::zoom_in:
        form_glyph_magnifier(p, true);
        return;
    case FormGlyph::zoom_out:
        form_glyph_magnifier(p, false);
        return;
    case FormGlyph::whole_page:
        p.setPen(form_glyph_pen(kFormGlyphInk, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        p.setPen(form_glyph_pen(kFormGlyphAccent, 1));
        for (double y : {4.5, 7.0, 9.5, 12.0})
            p.drawLine(QPointF(5.5, y), QPointF(10.5, y));
        return;
    case FormGlyph::undo:
        form_glyph_turn(p);
        return;
    case FormGlyph::redo:
        form_glyph_mirrored(p, &form_glyph_turn);
        return;
    }
}

}  // namespace

HIMAGELIST MakeFormToolImages(std::span<const FormGlyph> glyphs, int size)
{
    const int count = static_cast<int>(glyphs.size());
    HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32, count, 0);
    if (count == 0) return list;
    QImage strip(size * count, size, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < count; ++i) {
        p.save();
        p.translate(i * size, 0);
        p.scale(size / 16.0, size / 16.0);
        // Each picture stays in its own cell.
        p.setClipRect(QRectF(0, 0, 16, 16));
        draw_form_glyph(p, glyphs[static_cast<std::size_t>(i)]);
        p.restore();
    }
    p.end();
    platform::ui::image_list_add(list, strip);
    return list;
}

}  // namespace veltax
