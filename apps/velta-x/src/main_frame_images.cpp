// The main frame's pictures (see main_frame_images.h).
#include "main_frame_images.h"

#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/frame/command_bar.h>
#include <platform/gdi/api.h>
#include <platform/gdi/qt.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/qt.h>

#include <penline/ids.h>
#include <penline/iqline2.h>
#include <penline/iqrect2.h>
#include <penline/iveltadrawhelper.h>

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

}  // namespace

void DrawStripItem(QPainter& p, UINT resource, int index, const QRect& box)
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

HIMAGELIST MakeImageStrip(UINT resource, int item_width, int height, int count)
{
    HIMAGELIST list = ImageList_Create(item_width, height, ILC_COLOR32, count, 0);
    // Each mark is drawn when it is first shown: most of a strip's items take their icons from
    // the icon set. A mark stays inside its own box, so drawing it alone gives the pixels it has
    // in the whole strip.
    platform::ui::image_list_add_drawn(list, count, [resource, item_width, height](QImage& image, int i) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        DrawStripItem(p, resource, i, QRect(0, 0, item_width, height));
    });
    return list;
}

// ---- the attribute galleries, drawn by the draw helper ----

namespace {

constexpr int kChoiceScale = 2;
constexpr COLORREF kChoiceInk = 0x3C2E22;      // dark slate (0x00BBGGRR)
constexpr COLORREF kChoiceBar = 0xBD814F;      // the bars' blue
constexpr COLORREF kChoiceBarFill = 0xF6E8DB;  // light blue
constexpr COLORREF kChoiceWhite = 0xFFFFFF;

template <typename Face> platform::ComPtr<Face> make_object(REFCLSID clsid)
{
    platform::ComPtr<Face> object;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<Face>(), object.put_void()))) return {};
    return object;
}

// One choice: `draw` paints into the box (device pixels at the doubled scale) of a transparent
// picture; the icon holds it for doubled screens and a smooth reduction for normal ones.
template <typename Draw> QIcon draw_choice(QSize size, Draw draw)
{
    QImage image(size * kChoiceScale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (HDC dc = platform::CreateDCForPaintDevice(&image)) {
        SetBkMode(dc, TRANSPARENT);
        draw(dc, RECT{0, 0, image.width(), image.height()});
        DeleteDC(dc);
    }
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    image.setDevicePixelRatio(kChoiceScale);
    icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

// The pen and brush of a drawing for the life of a scope.
class ChoiceTools {
public:
    ChoiceTools(HDC dc, COLORREF pen, int width, COLORREF brush) : dc_(dc)
    {
        pen_ = CreatePen(PS_SOLID, width, pen);
        brush_ = CreateSolidBrush(brush);
        old_pen_ = SelectObject(dc, pen_);
        old_brush_ = SelectObject(dc, brush_);
    }
    ~ChoiceTools()
    {
        SelectObject(dc_, old_pen_);
        SelectObject(dc_, old_brush_);
        DeleteObject(pen_);
        DeleteObject(brush_);
    }
    ChoiceTools(const ChoiceTools&) = delete;
    ChoiceTools& operator=(const ChoiceTools&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    HBRUSH brush_;
    HGDIOBJ old_pen_, old_brush_;
};

// A line of the attribute's width (0.1 mm) and style across the box.
QIcon line_choice(IVeltaDrawHelper* helper, QSize size, SHORT width, SHORT style)
{
    return draw_choice(size, [&](HDC dc, RECT box) {
        auto line = make_object<IQLine2>(CLSID_QLine2);
        if (!line) return;
        // The frame lines' own pens: 0 solid, 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot, 5 none.
        line->put_IsExType(1);
        line->put_Style(style);
        line->put_Width(width);
        line->put_Color(kChoiceInk);
        const LONG y = (box.top + box.bottom) / 2;
        helper->DrawQLine2(dc, POINT{box.left + 8, y}, POINT{box.right - 8, y}, line.get());
    });
}

// A bar with its ends (0 square, 1 pointed, 2 rounded, 3 bracketed) and height (percent).
QIcon bar_choice(IVeltaDrawHelper* helper, QSize size, SHORT left, SHORT right, SHORT height)
{
    return draw_choice(size, [&](HDC dc, RECT box) {
        ChoiceTools tools(dc, kChoiceBar, 2, kChoiceBarFill);
        helper->put_DispMode(2);
        helper->put_LineShape(6);
        helper->put_LineStyle(0);
        helper->put_LeftLim(left);
        helper->put_RightLim(right);
        helper->put_UnitWidth((box.bottom - box.top) / 2);
        helper->put_BarOffset(static_cast<SHORT>((box.bottom - box.top) * 4 / 10));
        helper->put_BarHeight1(height);
        const LONG y = (box.top + box.bottom) / 2;
        helper->DrawActivity(dc, POINT{box.left + 8, y}, POINT{box.right - 7, y}, 0);
    });
}

// A box of the fill (0 single colour, 1 gradient, 2 hatching, 3 transparent) and variant.
QIcon pattern_choice(IVeltaDrawHelper* helper, QSize size, SHORT fill, SHORT variant)
{
    // The box's own fill patterns for the four fills of the bar commands.
    static constexpr SHORT kBoxPatterns[] = {0, 1, 3, 5};
    const SHORT pattern = kBoxPatterns[fill & 3];
    return draw_choice(size, [&](HDC dc, RECT box) {
        auto rect = make_object<IQRect2>(CLSID_QRect2);
        if (!rect) return;
        rect->put_LineColor(kChoiceInk);
        rect->put_ForeColor(kChoiceBar);
        rect->put_BackColor(kChoiceWhite);
        rect->put_FillPattern(pattern);
        rect->put_PatternExt(variant);
        // The box keeps its brush until told its settings changed.
        rect->UpdateCache();
        ChoiceTools tools(dc, kChoiceInk, 2, kChoiceWhite);
        platform::ComPtr<IUnknown> unknown;
        rect->QueryInterface(IID_IUnknown, unknown.put_void());
        helper->put_HideType(3);
        helper->put_SelectedQRect2(unknown.get());
        RECT r{box.left + 6, box.top + 6, box.right - 6, box.bottom - 6};
        helper->DrawComment2(dc, &r, 0, 0);
        helper->put_SelectedQRect2(nullptr);
    });
}

// A comment's frame with its ends, and a comment's text at a place (row 0..2, column 0..2 as the
// text writer's alignment bits: 1 centre, 2 right, 4 middle, 8 bottom; -1 for no text).
QIcon comment_choice(IVeltaDrawHelper* helper, QSize size, SHORT left, SHORT right, int text_place)
{
    return draw_choice(size, [&](HDC dc, RECT box) {
        ChoiceTools tools(dc, kChoiceInk, 2, kChoiceWhite);
        const int h = box.bottom - box.top;
        helper->put_UnitWidth(h / 3);
        RECT frame{box.left + 4, box.top + h / 5, box.right - 4, box.bottom - h / 5};
        helper->DrawComment(dc, &frame, left, right);
        if (text_place < 0) return;
        LOGFONTW font{};
        font.lfHeight = -h / 4;
        font.lfWeight = 700;
        HFONT face = CreateFontIndirect(&font);
        HGDIOBJ old = SelectObject(dc, face);
        SetTextColor(dc, kChoiceBar);
        RECT inner{frame.left + 5, frame.top + 3, frame.right - 5, frame.bottom - 3};
        char16_t text[] = u"Aa";
        helper->MultiLineTextOut(dc, text, 2, &inner, static_cast<SHORT>(text_place), static_cast<SHORT>(h / 4));
        SelectObject(dc, old);
        DeleteObject(face);
    });
}

}  // namespace

std::vector<QIcon> MakeAttributePictures(AttributeChoices choices, QSize size)
{
    // A helper of its own: its settings are changed for each picture.
    auto helper = make_object<IVeltaDrawHelper>(CLSID_VeltaDrawHelper);
    std::vector<QIcon> out;
    auto add = [&](int count, auto make) {
        for (int i = 0; i < count; ++i)
            out.push_back(helper ? make(i) : QIcon());
    };
    static constexpr SHORT kWidths[] = {1, 2, 3, 5, 7, 10, 12, 15, 20, 30};
    static constexpr SHORT kBarHeights[] = {25, 30, 50, 75, 100};
    static constexpr SHORT kFormTypes[] = {0, 2, 1, 3, 4, 5};
    IVeltaDrawHelper* h = helper.get();
    switch (choices) {
    case AttributeChoices::line_widths:
        add(10, [&](int i) { return line_choice(h, size, kWidths[i], 0); });
        break;
    case AttributeChoices::line_types:
        add(6, [&](int i) { return line_choice(h, size, 6, static_cast<SHORT>(i)); });
        break;
    case AttributeChoices::form_line_types:
        add(6, [&](int i) { return line_choice(h, size, 6, kFormTypes[i]); });
        break;
    case AttributeChoices::bar_ends:
        add(8, [&](int i) { return bar_choice(h, size, static_cast<SHORT>(i / 4), static_cast<SHORT>(i % 4), 100); });
        break;
    case AttributeChoices::bar_widths:
        add(5, [&](int i) { return bar_choice(h, size, 0, 0, kBarHeights[i]); });
        break;
    case AttributeChoices::patterns_solid:
        add(1, [&](int) { return pattern_choice(h, size, 0, 0); });
        break;
    case AttributeChoices::patterns_gradient:
        add(8, [&](int i) { return pattern_choice(h, size, 1, static_cast<SHORT>(i)); });
        break;
    case AttributeChoices::patterns_hatch:
        add(6, [&](int i) { return pattern_choice(h, size, 2, static_cast<SHORT>(i)); });
        break;
    case AttributeChoices::patterns_clear:
        add(1, [&](int) { return pattern_choice(h, size, 3, 0); });
        break;
    case AttributeChoices::comment_shapes:
        add(9, [&](int i) { return comment_choice(h, size, static_cast<SHORT>(i / 3), static_cast<SHORT>(i % 3), -1); });
        break;
    case AttributeChoices::text_positions:
        add(9, [&](int i) {
            static constexpr int kRows[] = {0, 4, 8};
            return comment_choice(h, size, 0, 0, kRows[i / 3] | i % 3);
        });
        break;
    }
    return out;
}

// ---- the command bar's icons ----

QIcon SuiteIcon(const char16_t* name)
{
    return platform::ui::suite_icon(name);
}

std::map<int, QIcon> LineShapeIcons()
{
    // In the order of the shape commands: straight, arcs above and below, routed along a row
    // above and below, fixed at the start (L) and at the end (reversed L).
    static constexpr const char16_t* kShapes[] = {
        u"line-shape-straight",   u"line-shape-arc-up",      u"line-shape-arc-down", u"line-shape-fixed-up",
        u"line-shape-fixed-down", u"line-shape-fixed-start", u"line-shape-fixed-end"};
    std::map<int, QIcon> icons;
    for (int i = 0; i < static_cast<int>(std::size(kShapes)); ++i)
        icons[i + 2] = SuiteIcon(kShapes[i]);
    icons[28] = SuiteIcon(u"line-shape");
    return icons;
}

std::map<int, QIcon> LineStyleIcons()
{
    // In the order of the line-type commands: solid, dotted, dash-dot, double, wavy, thick.
    static constexpr const char16_t* kStyles[] = {u"line-style-solid",  u"line-style-dotted", u"line-style-dash-dot",
                                                  u"line-style-double", u"line-style-wave",   u"line-style-thick"};
    std::map<int, QIcon> icons;
    for (int i = 0; i < static_cast<int>(std::size(kStyles)); ++i)
        icons[i + 22] = SuiteIcon(kStyles[i]);
    icons[55] = SuiteIcon(u"line-type");
    return icons;
}

void SetCommandIcons(platform::frame::CommandCategory* category, bool design)
{
    if (!category) return;
    struct Entry {
        int index;
        const char16_t* name;
    };
    // The main strips: the input modes, the help links and the home category's elements.
    static constexpr Entry kMain[] = {
        {5, u"input-select"},   {6, u"input-single"},  {7, u"input-multi"},   {8, u"input-comment"},
        {9, u"input-milestone"}, {10, u"input-thunder"}, {11, u"input-outline"}, {20, u"help-start"},
        {21, u"help-manual"},   {22, u"help-video"},   {23, u"help-json"},    {24, u"help-tech"},
        {25, u"help-support"},  {26, u"help-version"}, {60, u"font-color"},   {54, u"line-width"},
        {53, u"line-color"},    {29, u"bar-shape"},    {97, u"bar-width"},
        {28, u"pattern"},       {52, u"fill-color"},   {51, u"comment-shape"}, {41, u"text-align"},
        {55, u"line-type"},     {61, u"font"},
    };
    static constexpr Entry kDesign[] = {
        {1, u"form-sample"}, {8, u"font-color"}, {12, u"fill-color"}, {13, u"frame-color"},
        {14, u"line-width"}, {15, u"line-type"},
    };
    for (const Entry& e : design ? std::span<const Entry>(kDesign) : std::span<const Entry>(kMain))
        category->SetIcon(e.index, SuiteIcon(e.name));
}

QImage MakeCaptionImage()
{
    // The information mark of the icon set on white, white being the bar's transparent colour.
    if (QIcon icon = SuiteIcon(u"caption-info"); !icon.isNull()) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        icon.paint(&p, QRect(0, 0, 16, 16));
        p.end();
        return image;
    }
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
    // The panes' icons come from the icon set; a set without them leaves the drawn marks.
    const char16_t* name = resource == IDI_PRINT_PANE || resource == IDI_PRINT_PANE_LOW         ? u"pane-print"
                           : resource == IDI_DATA_PANE                                          ? u"pane-data"
                           : resource == IDI_SUBITEM_PANE                                       ? u"pane-subitem"
                           : resource == IDI_WEB_PANE || resource == IDI_WEB_PANE_LOW           ? u"pane-web"
                           : resource == IDI_PROPERTY_PANE || resource == IDI_PROPERTY_PANE_LOW ? u"pane-property"
                                                                                                : nullptr;
    if (name)
        if (QIcon icon = SuiteIcon(name); !icon.isNull()) return icon;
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
