/*
 * Draws a form, object by object, onto a device context that may be a screen, a printer or a
 * metafile. paint_form is the view's entry: it saves the DC, sets the mapping, paints the paper,
 * and lays the grid beneath the objects and the other guide lines above them. draw_document first
 * records the kind of target, then walks the document's enumerator and hands each object to
 * draw_object, which picks strokes, a shape with text, an embedded drawing or a group to walk in
 * turn. Shapes share the point and type buffers points_ and types_, so each is filled and drawn
 * before the next begins. Old-format metafiles get plain GDI calls where other targets get Bézier
 * paths.
 */
#include "tablon_render.h"

#include <common/date_format.h>
#include <common/text_pattern.h>
#include <platform/com/color.h>
#include <platform/com/enum.h>
#include <platform/com/variant.h>
#include <platform/gdi/api.h>

#include <QDateTime>

#include <algorithm>
#include <cstdlib>
#include <penline/iqline.h>
#include <string>
#include <vector>
#include <sysquote/iqsysobj.h>
#include <tablonpreset/itablonsystem.h>

#include "system_field.h"
#include "tablonpane_strings.h"

namespace tablonpane {

namespace {

// draw_object tests these as ranges, 1 to 3 for strokes and 4 to 9 for shapes that can carry text,
// so the order of the values matters. A kind of 2 has no name here but is still drawn as a line.
constexpr SHORT kKindHLine = 1, kKindLine = 3, kKindRect = 4, kKindRoundRect = 5, kKindEllipse = 6, kKindArc = 7,
                kKindText = 8, kKindDate = 9, kKindObject = 10, kKindPicture = 11, kKindGroup = 15;
// Counted in UTF-16 units. Longer text is cut before drawing, and a host value above this length
// is not shortened as a path.
constexpr size_t kTextLimit = 2047;
// The line height used until the object's font reports one, and the last resort when no font can
// be measured.
constexpr int kPresetLineHeight = 18;

// A null BSTR becomes an empty string, so callers need test only for emptiness.
std::u16string text_of(const platform::Bstr& b)
{
    return b.get() ? std::u16string(b.get(), b.length()) : std::u16string();
}

// The current local date and time, to the second, as a DATE.
DATE local_now()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // A DATE counts days from 30 December 1899 with the time as a fraction of a day: 18:00 is
    // 64800 seconds, which adds 0.75.
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(d));
    return days + (t.hour() * 3600 + t.minute() * 60 + t.second()) / 86400.0;
}

// Calls f(object) for each object an IEnumVARIANT hands out (held, without a reference).
template <typename F> void for_each_item(IUnknown* owner, F&& f)
{
    platform::ComPtr<IEnumVARIANT> items;
    if (!owner || FAILED(owner->QueryInterface(IID_IEnumVARIANT, items.put_void())) || !items) return;
    // The enumerator is an interface of the owner itself, so its position can outlast an earlier
    // walk. Without the reset a second paint could start at the end and draw nothing. For the same
    // reason f must not walk the same owner again.
    items->Reset();
    for (;;) {
        VARIANT v;
        VariantInit(&v);
        ULONG got = 0;
        if (items->Next(1, &v, &got) != S_OK || got != 1) break;
        platform::ComPtr<IQDrawObj> draw;
        // An item that is not a drawing object is passed over and the walk goes on; only a failed
        // or empty Next ends it.
        if ((v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH) && v.punkVal &&
            SUCCEEDED(v.punkVal->QueryInterface(IID_IQDrawObj, draw.put_void())) && draw)
            f(draw.get());
    }
}

// Stands in when the caller has no positive line height. It asks the stock font first, then the
// font selected in the DC, and settles for the preset when both fail.
int default_font_height(HDC dc)
{
    LOGFONTW lf{};
    HGDIOBJ font = GetStockObject(DEVICE_DEFAULT_FONT);
    // lfHeight is negative when it states the character height rather than the cell height, so
    // only its size is used.
    if (font && GetObjectW(font, sizeof lf, &lf) > 0 && lf.lfHeight != 0)
        return std::abs(static_cast<int>(lf.lfHeight));
    TEXTMETRICW tm{};
    if (GetTextMetricsW(dc, &tm)) return tm.tmHeight;
    return kPresetLineHeight;
}

// The width of a line of text in the DC's font, in logical units.
int text_width(HDC dc, std::u16string_view text)
{
    // Stays zero if the measuring fails, which makes the text count as fitting.
    SIZE size{};
    GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()), &size);
    return size.cx;
}

// A host's value that is a file path, in a field of one line too narrow for it, loses folders
// from its middle (「ファイル名：/home/…/工程/駅前ビル.veltax」): its start and the file's name
// stay readable where the box would cut the name off. `shown` is the field's text, the value set
// into its pattern; the field's text as it fits, or `shown` as it was.
std::u16string fit_path_value(HDC dc, const std::u16string& shown, std::u16string_view pattern,
                              const std::u16string& value, int width)
{
    // Text of several lines is left alone, because a single width says nothing about which line is
    // too long.
    if (width <= 0 || shown.find(u'\n') != std::u16string::npos || text_width(dc, shown) <= width) return shown;
    const size_t file_at = value.find_last_of(u"/\\");
    // Without a separator, or with the only one at the start as in "/a.veltax", there is no folder
    // to drop.
    if (file_at == std::u16string::npos || file_at == 0) return shown;
    // FormatTextWithPattern rewrites its second argument in place, so every attempt starts from a
    // fresh copy of the pattern. An empty pattern means the bare value.
    const auto with_value = [&](const std::u16string& v) {
        std::u16string text(pattern);
        if (text.empty()) return v;
        common::FormatTextWithPattern(v, text);
        return text;
    };
    // Folders go from the end of the folder part backwards; the separators stay as they were.
    const std::u16string folders = value.substr(0, file_at);
    const std::u16string file = value.substr(file_at);
    std::u16string fitted;
    // For "/home/a/b/c.veltax" the attempts are "/home/a/…/c.veltax", then "/home/…/c.veltax"; the
    // first that fits wins. The separator at index 0 ends the loop, which also keeps keep - 1 from
    // wrapping round.
    for (size_t keep = folders.find_last_of(u"/\\"); keep != std::u16string::npos && keep > 0;
         keep = folders.find_last_of(u"/\\", keep - 1)) {
        fitted = with_value(folders.substr(0, keep + 1) + u"…" + file);
        if (text_width(dc, fitted) <= width) return fitted;
    }
    // The shortest form, such as "…/c.veltax", is returned without measuring; if it is still too
    // wide, the clipping in draw_form_text cuts it.
    return with_value(u"…" + file);
}

}  // namespace

// Accepts one horizontal bit (1 or 2), one vertical bit (4 or 8), or one of each, such as 5 or 10.
// Zero and contradictory values such as 3 or 12 give kTextAlways alone.
UINT text_flags(SHORT text_align)
{
    switch (text_align) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
        return kTextAlways | static_cast<UINT>(text_align);
    default:
        return kTextAlways;
    }
}

// Splits the text at line feeds, works out one anchor for the whole block from the flags, and
// draws each line clipped to the rectangle. An empty text or rectangle draws nothing.
void draw_form_text(HDC dc, std::u16string_view text, const RECT* rect, UINT flags, int line_height)
{
    if (text.empty() || !rect || rect->right <= rect->left || rect->bottom <= rect->top) return;
    std::vector<std::u16string_view> lines;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find(u'\n', start), text.size());
        // Empty pieces take no line, so "a\n\nb" gives two lines. In "a\r\n\r\nb" the middle piece
        // still holds its carriage return, so it counts and leaves a blank line.
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty()) return;
    const int n = static_cast<int>(lines.size());
    const int height = line_height > 0 ? line_height : default_font_height(dc);

    // With TA_RIGHT or TA_CENTER, GDI reads x as the right end or the middle of the line, so the
    // anchor moves together with the alignment.
    int x = rect->left;
    UINT align = TA_LEFT;
    if (flags & kTextRight) {
        x = rect->right;
        align = TA_RIGHT;
    } else if (flags & kTextCentre) {
        x = (rect->left + rect->right) / 2;
        align = TA_CENTER;
    }
    int y = rect->top;
    // With a rectangle from 0 to 100 and three lines of 20, bottom alignment starts at 60, the
    // bottom of the first line, and middle alignment at 20, the top of it. A block taller than the
    // rectangle starts above it when centred and is clipped at both ends.
    if (flags & kTextBottom)
        y = rect->bottom - height * (n - 1);
    else if (flags & kTextMiddle)
        y += (rect->bottom - n * height - rect->top) / 2;
    // A bottom-aligned last line sits on the rectangle's bottom edge.
    SetTextAlign(dc, align | ((flags & kTextBottom) ? TA_BOTTOM : TA_TOP));
    for (int i = 0; i < n; ++i) {
        std::u16string_view line = lines[static_cast<size_t>(i)];
        // The carriage return of a CR LF pair stays on the line it ends; it is not drawn.
        if (i + 1 < n && !line.empty() && line.back() < 32) line.remove_suffix(1);
        ExtTextOutW(dc, x, y, ETO_CLIPPED, rect, reinterpret_cast<LPCWSTR>(line.data()), static_cast<UINT>(line.size()),
                    nullptr);
        y += height;
    }
    // Leaves the DC at left and top alignment, whatever it had before the call.
    SetTextAlign(dc, TA_LEFT);
}

// ---- guide pens ------------------------------------------------------------------------------

GuidePens::GuidePens()
{
    // Until the form-editor defaults are read: a solid grid in the button-face colour, dotted red
    // margins, and dash-dot blue centre lines and sheet division.
    set(0, PS_SOLID, 0, static_cast<COLORREF>(GetSysColor(COLOR_BTNFACE)));
    set(1, PS_DOT, 0, RGB(255, 0, 0));
    set(2, PS_DASHDOT, 0, RGB(0, 0, 255));
    set(3, PS_DASHDOT, 0, RGB(0, 0, 255));
}

// The index is 0 for the grid, 1 for the margins, 2 for the centre lines and 3 for the sheet
// division. The colour is kept beside the pen because draw_sheet_division makes a second, dotted
// pen from it. A width of 0 gives a one-pixel line under any mapping.
void GuidePens::set(int index, SHORT style, SHORT width, COLORREF colour)
{
    pens_[static_cast<size_t>(index)].reset(CreatePen(style, width, colour));
    colours_[static_cast<size_t>(index)] = colour;
}

// Replaces the pens one by one with the system's line settings. A slot whose line cannot be read
// keeps the pen it had, so a partial failure still leaves four usable pens.
void GuidePens::load(ITablonSystem* system)
{
    if (!system) return;
    for (SHORT i = 0; i < 4; ++i) {
        IUnknown* lent = nullptr;  // lent without a reference
        platform::ComPtr<IQLine> line;
        if (FAILED(system->get_QLines(i, &lent)) || !lent ||
            FAILED(lent->QueryInterface(IID_IQLine, line.put_void())) || !line)
            continue;
        SHORT style = 0, width = 0;
        OLE_COLOR colour = 0;
        if (FAILED(line->GetProperty(&style, &width, &colour))) continue;
        COLORREF rgb = 0;
        // A colour that cannot be translated becomes black, while the style and width are still
        // taken over.
        if (FAILED(OleTranslateColor(colour, nullptr, &rgb))) rgb = 0;
        set(i, style, width, rgb);
    }
}

// ---- the renderer ----------------------------------------------------------------------------

void FormRenderer::set_target(HDC dc)
{
    // The shape and text code branches on these flags, so they have to describe the DC before an
    // object is drawn on it; draw_document sees to that.
    const DWORD type = GetObjectType(reinterpret_cast<HGDIOBJ>(dc));
    metafile_ = type == OBJ_METADC || type == OBJ_ENHMETADC;
    enhanced_ = type == OBJ_ENHMETADC;
}

// The mark is called right after each top-level object, so it lies over that object but under
// later ones. It is called for a hidden system field too, but not for the members of a group.
void FormRenderer::draw_document(HDC dc, ITablonDocument* document, const SelectionMark& mark)
{
    set_target(dc);
    for_each_item(document, [&](IQDrawObj* object) {
        draw_object(dc, object);
        if (mark) mark(dc, object);
    });
}

// Draws the first count entries of points_ and types_ as one figure, outlined with the current pen
// and filled with the current brush. Callers fill both buffers first.
void FormRenderer::run_path(HDC dc, int count)
{
    BeginPath(dc);
    PolyDraw(dc, points_.data(), types_.data(), count);
    EndPath(dc);
    StrokeAndFillPath(dc);
}

void FormRenderer::draw_arc(HDC dc, SHORT arc_type, const RECT& r)
{
    const LONG l = r.left, t = r.top, rr = r.right, b = r.bottom;
    // Old-format metafiles cannot record paths or Bézier curves, so the arc is given as part of a
    // whole ellipse. A rectangle of (100, 50, 200, 150) yields the ellipse (0, 50, 200, 250),
    // whose centre is (100, 150).
    if (old_metafile()) {
        // The rectangle is the upper right quarter of the ellipse centred on (l, b).
        const LONG el = 2 * l - rr, eb = 2 * b - t;
        if (arc_type == 0) Arc(dc, el, t, rr, eb, l, t, rr, b);
        if (arc_type == 1) Pie(dc, el, t, rr, eb, l, t, rr, b);
        if (arc_type == 2) Chord(dc, el, t, rr, eb, l, t, rr, b);
        return;
    }
    if (arc_type < 0 || arc_type > 2) return;
    // One Bézier curve from the upper left to the lower right corner, with its control points
    // halfway along the top and right edges. All three arc types share it and differ in how it is
    // closed.
    points_[0] = {l, t};
    points_[1] = {l + (rr - l) / 2, t};
    points_[2] = {rr, t + (b - t) / 2};
    points_[3] = {rr, b};
    // The open arc goes through PolyBezier, which uses the pen alone, so nothing is filled.
    if (arc_type == 0) {
        PolyBezier(dc, points_.data(), 4);
        return;
    }
    types_[0] = PT_MOVETO;
    types_[1] = types_[2] = PT_BEZIERTO;
    // Type 1 adds a line to the lower left corner, the centre of the ellipse, and closes into a
    // wedge. Type 2 closes straight from the curve's end to its start.
    if (arc_type == 1) {
        types_[3] = PT_BEZIERTO;
        points_[4] = {l, b};
        types_[4] = PT_LINETO | PT_CLOSEFIGURE;
        run_path(dc, 5);
    } else {
        types_[3] = PT_BEZIERTO | PT_CLOSEFIGURE;
        run_path(dc, 4);
    }
}

// Expects the object's pen and brush to be selected already. Kinds other than the ellipse and the
// arc end as a rounded or a plain box.
void FormRenderer::draw_shape(HDC dc, IQDrawObj* object, SHORT kind, const RECT& r, bool corner)
{
    const LONG l = r.left, t = r.top, rr = r.right, b = r.bottom;
    if (kind == kKindEllipse) {
        if (old_metafile()) {
            Ellipse(dc, l, t, rr, b);
            return;
        }
        // A start point and four curves of three points each make 13. The second half is measured
        // back from the right and bottom edges, so rounding stays symmetric: with a height of 101,
        // a is 50, the figure starts at t + 50 and ends at t + 51, and the close joins the two.
        const LONG a = (b - t) / 2, q = (b - t) / 4, e = (rr - l) / 4, m = (rr - l) / 2;
        points_[0] = {l, t + a};
        points_[1] = {l, t + q};
        points_[2] = {l + e, t};
        points_[3] = {l + m, t};
        points_[4] = {rr - e, t};
        points_[5] = {rr, t + q};
        points_[6] = {rr, t + a};
        points_[7] = {rr, b - q};
        points_[8] = {rr - e, b};
        points_[9] = {rr - m, b};
        points_[10] = {l + e, b};
        points_[11] = {l, b - q};
        points_[12] = {l, b - a};
        types_[0] = PT_MOVETO;
        for (int i = 1; i < 13; ++i)
            types_[static_cast<size_t>(i)] = PT_BEZIERTO;
        types_[12] |= PT_CLOSEFIGURE;
        run_path(dc, 13);
        return;
    }
    if (kind == kKindArc) {
        SHORT arc_type = 0;
        object->get_ArcType(&arc_type);
        draw_arc(dc, arc_type, r);
        return;
    }
    if (corner) {
        SHORT cx = 0, cy = 0;
        object->get_CornerX(&cx);
        object->get_CornerY(&cy);
        if (old_metafile()) {
            RoundRect(dc, l, t, rr, b, cx, cy);
            return;
        }
        if (cx != 0 && cy != 0) {
            // The corner sizes are whole ellipse diameters, as RoundRect takes them, and are
            // limited to the box so that opposite corners cannot cross. A corner of 80 on a box 50
            // wide becomes 50, and the two curves meet in the middle at 25.
            const LONG w = std::min<LONG>(cx, std::abs(rr - l)), h = std::min<LONG>(cy, std::abs(b - t));
            const LONG h2 = h / 2, h4 = h / 4, w2 = w / 2, w4 = w / 4;
            const POINT pts[16] = {{l, t + h2},  {l, t + h4},  {l + w4, t},  {l + w2, t},  {rr - w2, t}, {rr - w4, t},
                                   {rr, t + h4}, {rr, t + h2}, {rr, b - h2}, {rr, b - h4}, {rr - w4, b}, {rr - w2, b},
                                   {l + w2, b},  {l + w4, b},  {l, b - h4},  {l, b - h2}};
            std::copy(std::begin(pts), std::end(pts), points_.begin());
            constexpr BYTE M = PT_MOVETO, C = PT_BEZIERTO, L = PT_LINETO;
            // Each C triple is one corner and each L a straight edge. The left edge has no entry
            // of its own; closing the figure draws it.
            const BYTE kinds[16] = {M, C, C, C, L, C, C, C, L, C, C, C, L, C, C, C | PT_CLOSEFIGURE};
            std::copy(std::begin(kinds), std::end(kinds), types_.begin());
            run_path(dc, 16);
            return;
        }
    }
    // Also reached by a box whose corner width or height is zero, since such a corner has no
    // curve.
    points_[0] = {l, t};
    points_[1] = {rr, t};
    points_[2] = {rr, b};
    points_[3] = {l, b};
    Polygon(dc, points_.data(), 4);
}

// Chooses the text, then sets colour and font, fits and draws it, and puts the DC's state back.
// Text wins over the date: a date object with its text flag on shows the text.
void FormRenderer::draw_text_of(HDC dc, IQDrawObj* object, SHORT kind, bool system, bool with_text, SHORT sys_id,
                                IQSysObj* host, const RECT& r)
{
    std::u16string shown;
    std::u16string host_value, host_pattern;  // a system text's value and pattern
    if (with_text) {
        if (!system) {
            platform::Bstr text;
            object->get_Text(text.put());
            shown = text_of(text);
        } else if (host) {
            platform::Bstr value, pattern;
            host->GetSysText(sys_id, value.put());
            // If the host gives no pattern the placeholder label is shown and host_value stays
            // empty, which also keeps the path shortening below from touching the label.
            if (FAILED(host->GetSysFormat(sys_id, pattern.put()))) {
                shown = strings::kSystemText;
            } else {
                host_value = text_of(value);
                host_pattern = text_of(pattern);
                shown = host_pattern;
                if (shown.empty())
                    shown = host_value;
                else
                    common::FormatTextWithPattern(host_value, shown);
            }
        } else {
            shown = strings::kSystemText;
        }
    } else if (kind == kKindDate) {
        LONG print_date = 0;
        object->get_WithPrintDate(&print_date);
        platform::Bstr format_b;
        object->get_DateFormat(format_b.put());
        std::u16string format = text_of(format_b);
        DATE date = 0;
        bool label = false;
        if (system) {
            platform::Bstr host_format;
            if (!host || FAILED(host->GetSysFormat(sys_id, host_format.put()))) {
                label = true;
            } else {
                host->GetSysDate(sys_id, &date);
                format = text_of(host_format);
            }
        } else {
            object->get_Date(&date);
        }
        if (label) {
            shown = strings::kSystemDate;
        } else {
            if (format.empty()) format = u"%Y/%mm/%dd";
            // The printing date replaces the object's own date and the host's alike, but not the
            // label of a field that has no host.
            if (print_date) date = local_now();
            shown = common::FormatDate(date, format);
        }
    }
    if (shown.size() > kTextLimit) shown.resize(kTextLimit);

    OLE_COLOR text_colour = 0;
    COLORREF rgb = 0;
    if (FAILED(object->get_TextColor(&text_colour)) || FAILED(OleTranslateColor(text_colour, nullptr, &rgb))) rgb = 0;
    const COLORREF old_colour = SetTextColor(dc, rgb);
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    HFONT old_font = nullptr;
    INT line_height = kPresetLineHeight;
    // The font must be selected before fit_path_value runs, because that measures with whatever
    // font the DC holds. If no line height comes back, the preset remains.
    object->SelectFont(dc, old_metafile() ? 1 : 0, &old_font, &line_height);
    SHORT align = 0;
    object->get_TextAlign(&align);
    RECT inner{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    // Only a system text formatted through its host has a value here. The fitting rebuilds the
    // text from the full value and pattern.
    if (!host_value.empty() && host_value.size() <= kTextLimit)
        shown = fit_path_value(dc, shown, host_pattern, host_value, inner.right - inner.left);
    draw_form_text(dc, shown, &inner, text_flags(align), line_height);
    // Takes the object's font out of the DC even when no former font was handed back.
    SelectObject(dc, old_font ? reinterpret_cast<HGDIOBJ>(old_font) : GetStockObject(DEVICE_DEFAULT_FONT));
    SetBkMode(dc, old_mode);
    SetTextColor(dc, old_colour);
}

// Draws one object and, for a group, its members by calling itself. Kinds outside the known ones
// draw nothing.
void FormRenderer::draw_object(HDC dc, IQDrawObj* object)
{
    if (!object) return;
    SHORT kind = 0;
    object->get_Type(&kind);
    // The flags start at zero, so a property that cannot be read counts as switched off.
    LONG system = 0, with_frame = 0, with_corner = 0, with_text = 0;
    object->get_System(&system);
    object->get_WithFrame(&with_frame);
    object->get_WithCorner(&with_corner);
    object->get_WithText(&with_text);
    RECT r{};
    object->GetPosition(&r);

    SHORT sys_id = -1;
    platform::ComPtr<IQSysObj> host;
    if (system) {
        SystemField field = system_field(object);
        // A hidden field leaves nothing at all, neither frame nor fill, and returns before a pen
        // or brush has been selected.
        if (field.hidden) return;
        sys_id = field.id;
        host = std::move(field.host);
    }

    const LONG old_meta = old_metafile() ? 1 : 0;
    if (kind >= kKindHLine && kind <= kKindLine) {
        HPEN old_pen = nullptr;
        HBRUSH old_brush = nullptr;
        object->SelectPenBrush(dc, old_meta, &old_pen, &old_brush);
        MoveToEx(dc, r.left, r.top, nullptr);
        LineTo(dc, r.right, r.bottom);
        SelectObject(dc, old_brush ? reinterpret_cast<HGDIOBJ>(old_brush) : GetStockObject(WHITE_BRUSH));
        SelectObject(dc, old_pen ? reinterpret_cast<HGDIOBJ>(old_pen) : GetStockObject(BLACK_PEN));
        return;
    }
    if (kind >= kKindRect && kind <= kKindDate) {
        HPEN old_pen = nullptr;
        HBRUSH old_brush = nullptr;
        object->SelectPenBrush(dc, old_meta, &old_pen, &old_brush);
        const bool boxed = kind == kKindRect || kind == kKindRoundRect || kind == kKindText || kind == kKindDate;
        draw_shape(dc, object, kind, r, boxed && with_corner);
        // The text comes after the shape, whose fill would otherwise cover it. A date object gets
        // here even without its text flag.
        if (with_text || kind == kKindDate)
            draw_text_of(dc, object, kind, system != 0, with_text != 0, sys_id, host.get(), r);
        SelectObject(dc, old_brush ? reinterpret_cast<HGDIOBJ>(old_brush) : GetStockObject(WHITE_BRUSH));
        SelectObject(dc, old_pen ? reinterpret_cast<HGDIOBJ>(old_pen) : GetStockObject(BLACK_PEN));
        return;
    }
    if (kind == kKindObject || kind == kKindPicture) {
        object->ObjectDraw(dc);
        if (!with_frame) return;
        HPEN old_pen = nullptr;
        HBRUSH old_brush = nullptr;
        object->SelectPenBrush(dc, old_meta, &old_pen, &old_brush);
        SHORT width = 10;
        if (FAILED(object->get_LineWidth(&width))) width = 10;
        // The frame is drawn over the finished picture, so the object's own brush is swapped for a
        // hollow one that leaves the picture visible.
        SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
        // Half the line width moves the frame outwards so that it surrounds the picture: with a
        // width of 10 and a left edge of 100, the line is centred on 95 and reaches from 90 to
        // 100.
        const LONG half = width / 2;
        points_[0] = {r.left - half, r.top - half};
        points_[1] = {r.right + half, r.top - half};
        points_[2] = {r.right + half, r.bottom + half};
        points_[3] = {r.left - half, r.bottom + half};
        Polygon(dc, points_.data(), 4);
        SelectObject(dc, old_brush ? reinterpret_cast<HGDIOBJ>(old_brush) : GetStockObject(WHITE_BRUSH));
        SelectObject(dc, old_pen ? reinterpret_cast<HGDIOBJ>(old_pen) : GetStockObject(BLACK_PEN));
        return;
    }
    if (kind == kKindGroup) for_each_item(object, [&](IQDrawObj* member) { draw_object(dc, member); });
}

// ---- guide lines -----------------------------------------------------------------------------

namespace {

// Draws the grid of a thin solid pen on a raster as one-pixel bands filled in device units: the
// same pixels as its lines (each runs from its first end up to, not including, its second), set
// a span at a time rather than a pixel at a time. False when the pen, the raster operation or
// the target asks for real lines (styled or wide pens, other operations, metafiles, a mapping
// that turns the lines off the device axes).
bool fill_grid(HDC dc, const GuideGeometry& g, HPEN pen)
{
    // FillRect ignores the DC's drawing mode, so bands can replace lines only while that mode
    // simply copies the pen.
    const DWORD type = GetObjectType(reinterpret_cast<HGDIOBJ>(dc));
    if (type == OBJ_METADC || type == OBJ_ENHMETADC || GetROP2(dc) != R2_COPYPEN) return false;
    LOGPEN lp{};
    if (!pen || GetObjectW(reinterpret_cast<HGDIOBJ>(pen), sizeof lp, &lp) != sizeof lp) return false;
    if (lp.lopnStyle != PS_SOLID || lp.lopnWidth.x > 0) return false;

    // The device ends of every line, mapped in one call.
    std::vector<POINT> ends;
    // Two ends for each line. The divisions need grid steps above zero, which draw_grid checks
    // before calling.
    ends.reserve(static_cast<size_t>(2 * (g.paper_width / g.grid_width + g.paper_height / g.grid_height + 2)));
    // Lines start one step in and stop short of the paper's edge: a width of 2100 with a step of
    // 100 gives 20 lines, from 100 to 2000.
    for (LONG x = g.grid_width; x < g.paper_width; x += g.grid_width) {
        ends.push_back({x, 0});
        ends.push_back({x, g.paper_height});
    }
    for (LONG y = g.grid_height; y < g.paper_height; y += g.grid_height) {
        ends.push_back({0, y});
        ends.push_back({g.paper_width, y});
    }
    if (ends.empty()) return true;
    if (!LPtoDP(dc, ends.data(), static_cast<int>(ends.size()))) return false;
    std::vector<RECT> bands;
    bands.reserve(ends.size() / 2);
    for (size_t i = 0; i < ends.size(); i += 2) {
        // When the mapping turns an axis round, b lies before a: from y 100 to y 0 the band is 1
        // to 101, which covers the pixels 1 to 100. A slanted line returns false before anything
        // is painted, so the caller can draw the whole grid afresh.
        const POINT a = ends[i], b = ends[i + 1];
        // The band holds the pixels from a towards b, b itself left out.
        if (a.x == b.x) {
            if (a.y == b.y) continue;
            bands.push_back(a.y < b.y ? RECT{a.x, a.y, a.x + 1, b.y} : RECT{a.x, b.y + 1, a.x + 1, a.y + 1});
        } else if (a.y == b.y) {
            bands.push_back(a.x < b.x ? RECT{a.x, a.y, b.x, a.y + 1} : RECT{b.x + 1, a.y, a.x + 1, a.y + 1});
        } else {
            return false;
        }
    }
    platform::GdiOwner<HBRUSH> brush(CreateSolidBrush(lp.lopnColor));
    if (!brush) return false;
    // Device units for the fills; the view's mapping comes back with the saved state.
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    for (const RECT& band : bands)
        FillRect(dc, &band, brush.get());
    RestoreDC(dc, saved);
    return true;
}

}  // namespace

// Tries the quick fill first and draws real lines only if that reports false. A step of zero or
// less is refused here, as it would make the loops endless.
void FormRenderer::draw_grid(HDC dc, const GuideGeometry& g, HPEN pen) const
{
    if (g.grid_width <= 0 || g.grid_height <= 0) return;
    if (fill_grid(dc, g, pen)) return;
    platform::GdiSelection use(dc, reinterpret_cast<HGDIOBJ>(pen));
    for (LONG x = g.grid_width; x < g.paper_width; x += g.grid_width) {
        MoveToEx(dc, x, 0, nullptr);
        LineTo(dc, x, g.paper_height);
    }
    for (LONG y = g.grid_height; y < g.paper_height; y += g.grid_height) {
        MoveToEx(dc, 0, y, nullptr);
        LineTo(dc, g.paper_width, y);
    }
}

void FormRenderer::draw_margins(HDC dc, const GuideGeometry& g, HPEN pen) const
{
    platform::GdiSelection use(dc, reinterpret_cast<HGDIOBJ>(pen));
    // The bottom and right margins are measured inwards from the far edges, while the lines
    // themselves run across the whole paper.
    const LONG top = g.margins.top, bottom = g.paper_height - g.margins.bottom;
    const LONG left = g.margins.left, right = g.paper_width - g.margins.right;
    MoveToEx(dc, 0, top, nullptr);
    LineTo(dc, g.paper_width, top);
    MoveToEx(dc, 0, bottom, nullptr);
    LineTo(dc, g.paper_width, bottom);
    MoveToEx(dc, left, 0, nullptr);
    LineTo(dc, left, g.paper_height);
    MoveToEx(dc, right, 0, nullptr);
    LineTo(dc, right, g.paper_height);
}

void FormRenderer::draw_centre(HDC dc, const GuideGeometry& g, HPEN pen) const
{
    platform::GdiSelection use(dc, reinterpret_cast<HGDIOBJ>(pen));
    MoveToEx(dc, g.paper_width / 2, 0, nullptr);
    LineTo(dc, g.paper_width / 2, g.paper_height);
    MoveToEx(dc, 0, g.paper_height / 2, nullptr);
    LineTo(dc, g.paper_width, g.paper_height / 2);
}

// Marks where the printed sheets meet on a form larger than one sheet. Neighbouring sheets share a
// strip as wide as the overlap, bounded by a line on each side.
void FormRenderer::draw_sheet_division(HDC dc, const GuideGeometry& g, HPEN pen, COLORREF colour) const
{
    const SheetLayout& l = g.layout;
    if (l.columns <= 1 && l.rows <= 1) return;
    LONG w = l.sheet_width, h = l.sheet_height;
    if (l.orientation != 1) std::swap(w, h);
    // The distance from one sheet's start to the next. With a width of 2100, an overlap of 100 and
    // three columns, the step is 2000: far edges fall at 2100 and 4100, near edges at 2000 and
    // 4000.
    const LONG sx = w - l.overlap_width, sy = h - l.overlap_height;
    {
        // The far edges of the sheets.
        platform::GdiSelection use(dc, reinterpret_cast<HGDIOBJ>(pen));
        for (LONG i = 0; i <= l.columns - 2; ++i) {
            MoveToEx(dc, w + i * sx, 0, nullptr);
            LineTo(dc, w + i * sx, g.paper_height);
        }
        for (LONG i = 0; i <= l.rows - 2; ++i) {
            MoveToEx(dc, 0, h + i * sy, nullptr);
            LineTo(dc, g.paper_width, h + i * sy);
        }
    }
    // The near edges of the following sheets, dotted.
    platform::GdiOwner<HPEN> dotted(CreatePen(PS_DOT, 1, colour));
    platform::GdiSelection use(dc, reinterpret_cast<HGDIOBJ>(dotted.get()));
    for (LONG k = 1; k <= l.columns - 1; ++k) {
        MoveToEx(dc, k * sx, 0, nullptr);
        LineTo(dc, k * sx, g.paper_height);
    }
    for (LONG k = 1; k <= l.rows - 1; ++k) {
        MoveToEx(dc, 0, k * sy, nullptr);
        LineTo(dc, g.paper_width, k * sy);
    }
}

// ---- the view's paint ------------------------------------------------------------------------

void paint_form(FormRenderer& renderer, HDC dc, const RECT& client, PaintRequest& request)
{
    HBRUSH grey = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    // Without a document the client is plain grey, unless the request leaves the surroundings to
    // the caller.
    if (!request.document) {
        if (request.outside) return;
        FillRect(dc, &client, grey);
        return;
    }
    // Only a raster display reports its resolution to the document; printers and metafiles leave
    // the document's value as it is.
    if (GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY)
        request.document->put_Dpi(static_cast<SHORT>(GetDeviceCaps(dc, LOGPIXELSY)));
    const int saved = SaveDC(dc);
    map_form(dc, request.view, request.bounds, client);
    const LONG pw = request.view.paper_width, ph = request.view.paper_height;
    if (!request.outside) {
        // The grey around the paper, then the paper with the context's pen and brush.
        POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
        // The mapping is already set, so the client's corners are turned into form units to be
        // compared with the paper.
        DPtoLP(dc, corners, 2);
        const RECT around{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        // The bands of the client outside the paper (0, 0, paper width, paper height + 1).
        const RECT bands[4] = {{around.left, around.top, around.right, 0},
                               {around.left, ph + 1, around.right, around.bottom},
                               {around.left, 0, 0, ph + 1},
                               {pw, 0, around.right, ph + 1}};
        // A band comes out empty or inverted where the paper reaches past that side of the client,
        // and is then skipped.
        for (const RECT& band : bands)
            if (band.right > band.left && band.bottom > band.top) FillRect(dc, &band, grey);
        Rectangle(dc, 0, 0, pw, ph);
    } else {
        RECT paper{0, 0, pw, ph};
        FillRect(dc, &paper, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    // Guide lines belong to editing and are left out when the view is printing, whatever the
    // single switches say.
    const bool guides = request.can_edit && !request.view.printing && request.pens;
    if (guides && request.grid) renderer.draw_grid(dc, request.guides, request.pens->pen(0));
    renderer.draw_document(dc, request.document, request.mark);
    if (guides) {
        if (request.printer_offset) renderer.draw_margins(dc, request.guides, request.pens->pen(1));
        if (request.center_line) renderer.draw_centre(dc, request.guides, request.pens->pen(2));
        if (request.multi_paper)
            renderer.draw_sheet_division(dc, request.guides, request.pens->pen(3), request.pens->colour(3));
    }
    RestoreDC(dc, saved);
}

}  // namespace tablonpane
