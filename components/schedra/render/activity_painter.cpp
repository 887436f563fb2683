// The print painter of an activity: its line or bar through the draw helper, then its name and
// its duration figures.
#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/storage/font.h>
#include <platform/text/number.h>

#include <algorithm>
#include <penline/iqrect2.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojleader.h>
#include <schedra/iqsheetdc.h>

#include "draw_text_helpers.h"
#include "element_geometry.h"
#include "net_geometry.h"
#include "print_element_painter.h"
#include "render_util.h"

namespace schedra {

using platform::ComPtr;
using render::font_handle;
using render::font_points;
using render::estimates_text;
using render::is_metafile;
using render::query;

// Looks for the box attribute in three places: the activity's own, the document's first, then the
// first of the document's system. The later places are tried only if the earlier interface is
// missing, not if it yields no attribute. have_any is set when a source exists, even if the result
// is null, and is never cleared here, so the caller must start it at false.
ComPtr<IQRect2> BoxAttributeOf(IUnknown* own, IUnknown* doc, bool& have_any)
{
    if (ComPtr<IQRect2> r = query<IQRect2>(own, IID_IQRect2)) {
        have_any = true;
        return r;
    }
    // Not released here, because the getter hands it out without a reference; the final query
    // takes one for the caller.
    IUnknown* first = nullptr;  // lent
    if (const ComPtr<IVeltaDrawAttr> attr = query<IVeltaDrawAttr>(doc, IID_IVeltaDrawAttr)) {
        have_any = true;
        attr->get_QRects(0, &first);
    } else if (const ComPtr<IVeltaSystem> system = query<IVeltaSystem>(doc, IID_IVeltaSystem)) {
        have_any = true;
        ComPtr<IVeltaDrawAttr> sys_attr = query<IVeltaDrawAttr>(system.get(), IID_IVeltaDrawAttr);
        if (sys_attr) sys_attr->get_QRects(0, &first);
    }
    return query<IQRect2>(first, IID_IQRect2);
}

namespace {

LONG clamp32000(LONG v)
{
    return std::clamp<LONG>(v, -32000, 32000);
}

}  // namespace

// Measures through GDI where the device can, otherwise estimates. With a 10-point font the height
// is 13 and a character counts as 7, so five characters give 35, widened by a tenth and rounded to
// 39.
SIZE PrintElementPainter::text_size(HDC dc, const std::u16string& text, IFontDisp* font) const
{
    SIZE size{};
    if (!estimates_text(dc)) {
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size;
    }
    // A recorder that cannot measure: sizes come from the font's points.
    LONG points = font_points(font);
    // Without a usable point size the row unit height stands in, so that the text does not get an
    // empty box.
    if (points == 0) points = state_.rowUnitHeight;
    const LONG h = MulDiv(points, 130, 100);
    size.cy = h;
    size.cx = MulDiv(static_cast<int>(text.size()) * ((h + 1) / 2), 110, 100);
    return size;
}

// Shifts the box sideways without changing its width. The right edge is handled last and so wins:
// with a header width of 100 and a clip right of 150, a box from 80 to 140 first moves to 100 to
// 160, then back to 90 to 150.
void PrintElementPainter::clamp_label(RECT& box, const RECT& clip, bool relocate) const
{
    if (!relocate) return;
    if (box.left < state_.rowHeaderWidth) {
        const LONG d = state_.rowHeaderWidth - box.left;
        box.left += d, box.right += d;
    }
    if (box.right > clip.right) {
        const LONG d = box.right - clip.right;
        box.left -= d, box.right -= d;
    }
}

// Draws the line or bar first and restores the pen, brush and helper, then places the name and the
// figures around it. Mode 0 draws everything; any other mode draws just the line or bar, and only
// for an activity that is no dummy and has the across-holiday flag set. Nothing is drawn when the
// geometry reports nothing to draw.
void PrintElementPainter::PaintActivity(HDC dc, IProjAct* act, const RECT& clip, bool, COLORREF, int mode,
                                        bool show_holiday)
{
    if (!dc || !act) return;
    LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0, draw = 0;
    if (FAILED(CalcActDrawGeometry(act, x1, y1, x2, y2, &clip, draw)) || !draw) return;
    IVeltaDrawHelper* helper = state_.drawHelper.get();
    const bool metafile = is_metafile(dc);

    ComPtr<IUnknown> layer_unk;
    act->get_Layer(layer_unk.put());
    const ComPtr<IProjLayer> layer = query<IProjLayer>(layer_unk.get(), IID_IProjLayer);
    const ComPtr<IUnknown> doc = GetDocumentFromAct(act);
    SHORT style = 0, text_style = 0, date_format = 0, holiday_style = 3;
    if (layer) {
        layer->get_ActivityStyle(&style);
        layer->get_TextStyle(&text_style);
        layer->get_DateFormat(&date_format);
        layer->get_HolidayStyle(&holiday_style);
    }
    // Style 3 stands for no hiding throughout this method, so it also switches hiding off when
    // holidays are not shown.
    if (!show_holiday) holiday_style = 3;
    SHORT line_style = 0, shape = 0, bar_height = 50, bar_left = 0, bar_right = 0;
    LONG across = 0, work = 0, term = 0, term_wo = 0;
    act->get_LineStyle(&line_style);
    act->get_Shape(&shape);
    act->get_IsAccrossHoliday(&across);
    act->get_Work(&work);
    act->get_Term(&term);
    act->get_TermWithoutHoliday(&term_wo);
    ComPtr<IUnknown> own;
    act->get_DrawAttribute(0, own.put());
    // Styles from 2 up are drawn as bars with a rectangle attribute, lower ones as lines with a
    // line attribute. This choice also decides the brush and how far the texts keep away.
    const bool bars = style >= 2;
    LONG bar_net = 0;
    act->get_BarHeight1(&bar_height);
    bar_height = EffectiveBarHeight(bar_height);
    if (helper) {
        if (!bars) {
            helper->put_SelectedQLine2(own.get());
            helper->put_DispMode(0);
        } else {
            act->get_BarLeft(&bar_left);
            act->get_BarRight(&bar_right);
            helper->put_SelectedQRect2(own.get());
            helper->put_BarHeight1(bar_height);
            helper->put_LeftLim(bar_left);
            helper->put_RightLim(bar_right);
            helper->put_DispMode(2);
            helper->get_IsBarNet(&bar_net);
        }
    }
    bool hide = mode == 0 && across && holiday_style != 3;
    SHORT hide_type = holiday_style;
    int width_factor = 1;
    // Style 5 is drawn as style 0 at double width, so a line width of 3 becomes 6.
    if (line_style == 5) line_style = 0, width_factor = 2;
    // A zero-length activity is forced to line style 1, which makes it a dummy below. The helper
    // is still given hide type 1, but the hide pen is not used, as that is kept from dummies.
    if (x1 == x2) line_style = 1, hide = true, hide_type = 1;
    // Must follow the two adjustments above, which can change the line style.
    const bool dummy = line_style == 1 || line_style == 2;

    bool have_attributes = false;
    const ComPtr<IQRect2> attr = BoxAttributeOf(own.get(), doc.get(), have_attributes);
    // These stock objects serve when no attribute source is found; otherwise the pen and brush
    // come from the attribute.
    HGDIOBJ pen = GetStockObject(BLACK_PEN), brush = GetStockObject(LTGRAY_BRUSH);
    SHORT width = 1;
    COLORREF color = 0;
    if (have_attributes && attr) {
        // Both settings are made before the attribute is asked for a pen or brush. The print
        // setting is taken back once drawing is done.
        attr->put_IsPrint(1);
        attr->put_IsMeta(metafile ? 1 : 0);
        LONG_PTR handle = 0;
        const bool hide_pen = hide && !dummy;
        if (hide_pen ? SUCCEEDED(attr->CreateHidePen(hide_type, &handle)) : SUCCEEDED(attr->CreatePen(&handle)))
            pen = handle ? reinterpret_cast<HGDIOBJ>(handle) : GetStockObject(BLACK_PEN);
        // Stays null for lines, and for bars whose brush cannot be made; then no brush is selected
        // and the device context keeps its own.
        brush = nullptr;
        if (bars) {
            LONG_PTR b = 0;
            if (hide_pen)
                brush = GetStockObject(NULL_BRUSH);
            else if (SUCCEEDED(attr->CreateBrush(&b)) && b)
                brush = reinterpret_cast<HGDIOBJ>(b);
        }
        attr->get_LineWidth(&width);
        OLE_COLOR c = 0;
        attr->get_LineColor(&c);
        OleTranslateColor(c, nullptr, &color);
    }
    // The scaled width is used for the arrow weight and again below for the distance between the
    // line and its texts.
    width = static_cast<SHORT>(width * width_factor);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    HGDIOBJ old_brush = (bars && brush) ? SelectObject(dc, brush) : nullptr;

    SHORT old_arrow = 0;
    OLE_COLOR old_color = 0;
    bool drawn = false;
    if (helper) {
        // The helper outlives this call, so its arrow colour and arrow type are read before they
        // change and put back after drawing.
        helper->get_ArrowColor(&old_color);
        helper->put_HideType(hide ? hide_type : 3);
        helper->put_LineShape(shape);
        helper->put_LineStyle(line_style);
        helper->put_ArrowColor(color);
        helper->put_ArrowWeight(width);
        // Has to be read before ApplyNodeOffsets, which may set another arrow type.
        helper->get_ArrowType(&old_arrow);
        ApplyNodeOffsets(act);
        // Only these two shapes need the additional point from CalcActLinePoints, and it must be
        // set before the draw call.
        if (shape == 3 || shape == 4) {
            LONG sx = 0, sy = 0;
            CalcActLinePoints(act, sx, sy, 1);
            helper->put_STDx(sx);
            helper->put_STDy(sy);
        }
        if (mode == 0 || (!dummy && across)) {
            helper->DrawActivity2(dc, POINT{x1, y1}, POINT{x2, y2}, across);
            drawn = true;
        }
        // Draws a plain line between the node points over the bar. bar_net is read only for bars,
        // so returning to display mode 2 afterwards restores what was set above.
        if (bar_net && drawn) {
            LONG nx1 = 0, ny1 = 0, nx2 = 0, ny2 = 0;
            if (SUCCEEDED(GetActNodePoints(act, nx1, ny1, nx2, ny2, 1))) {
                helper->put_DispMode(0);
                helper->DrawActivity2(dc, POINT{nx1, ny1}, POINT{nx2, ny2}, across);
                helper->put_DispMode(2);
            }
        }
        helper->put_ArrowType(old_arrow);
        helper->put_ArrowColor(old_color);
    }
    // The old pen and brush go back before the cache is cleared: GDI objects must not be deleted
    // while selected in a device context.
    SelectObject(dc, old_pen ? old_pen : GetStockObject(BLACK_PEN));
    if (old_brush || (bars && brush)) SelectObject(dc, old_brush ? old_brush : GetStockObject(WHITE_BRUSH));
    // The attribute keeps the pens and brushes it hands out; clearing its cache lets them go.
    if (attr) {
        attr->put_IsPrint(0);
        attr->ClearCache();
    }
    // Stands after the restoring and the clearing, so the other modes leave nothing selected or
    // cached either.
    if (mode != 0) return;
    // Labels are kept inside the page unless a document that offers IPlanwork says otherwise.
    LONG relocate_flag = 1;
    if (const ComPtr<IPlanwork> plan = query<IPlanwork>(doc.get(), IID_IPlanwork))
        plan->get_IsAutoRelocate(&relocate_flag);
    const bool relocate = relocate_flag != 0;

    // ---- name ----
    if (x1 == x2) return;  // a zero-length activity has no name and no figures
    ComPtr<IFontDisp> font;
    act->get_TextFont(font.put());
    LONG vertical = 0;
    act->get_IsVert(&vertical);
    BSTR name_b = nullptr;
    act->get_Name(&name_b);
    // The copy uses the length the BSTR carries and is made before the string is freed; a null
    // name becomes an empty one and is not drawn.
    const std::u16string name = name_b ? std::u16string(name_b, SysStringLen(name_b)) : std::u16string();
    SysFreeString(name_b);
    OLE_COLOR text_color = 0;
    act->get_TextColor(&text_color);
    COLORREF text_ref = 0;
    OleTranslateColor(text_color, nullptr, &text_ref);
    const COLORREF old_text = SetTextColor(dc, text_ref);
    HFONT hfont = font_handle(font.get());
    // Without a font handle the texts use the font already selected, and there is none to restore
    // at the end.
    HGDIOBJ old_font = hfont ? SelectObject(dc, hfont) : nullptr;

    const ComPtr<IProjLeader> leader = query<IProjLeader>(act, IID_IProjLeader);
    LONG offset = 0;
    if (leader) leader->get_Offset(&offset);
    const LONG dy = LeaderDy(offset);
    // The midpoint is limited to 32000 either way; the shape cases below may then replace or shift
    // its y.
    POINT anchor{clamp32000((x1 + x2) / 2), clamp32000((y1 + y2) / 2)};
    SHORT act_bar = 50;
    act->get_BarHeight1(&act_bar);
    const LONG bar_pix = MulDiv(state_.barOffset, act_bar, 100);
    // The name of a bar stands clear of its edge by 3: a barOffset of 20 at height 50 gives a
    // bar_pix of 10 and a distance of 13. A line needs no such distance.
    const LONG d = bars ? bar_pix + 3 : 0;
    // y grows downwards here, so text style 3 puts the name below the line and the figures above
    // it; other styles do the reverse.
    const LONG sign = text_style == 3 ? 1 : -1;
    switch (shape) {
    case 0:
        // A sloping line keeps the plain midpoint; only a level one moves the name off by the bar
        // distance.
        if (y1 == y2) anchor.y += sign * d;
        break;
    case 3:
    case 4: {
        // These shapes take the height of the activity's heading row instead of the midpoint. If
        // the sheet cannot convert the row, the upper end of the line serves, with a fixed
        // distance of 3.
        SHORT row = 0;
        LONG sub = 0, row_y = 0;
        act->get_HeadingPosition(&row);
        act->get_HeadingPositionY(&sub);
        const ComPtr<IQSheetDC> sheet = query<IQSheetDC>(doc.get(), IID_IQSheetDC);
        if (sheet && SUCCEEDED(sheet->_SHtoLP(1, row, sub, &row_y, 1)))
            anchor.y = row_y + sign * d;
        else
            anchor.y = std::min(y1, y2) + sign * 3;
        break;
    }
    case 5:
        // Shape 5 places the name at the height of the second end, shape 6 at that of the first.
        anchor.y = y2 + sign * d;
        break;
    case 6:
        anchor.y = y1 + sign * d;
        break;
    default:
        break;
    }
    if (!name.empty()) {
        // The side follows the sign of the leader's dy, but a dy of 0 depends on the style: text
        // style 3 then gets 6, the others 14.
        const UINT flags = text_style == 3 ? (dy < 1 ? 6 : 14) : (dy > 0 ? 6 : 14);
        RECT box = PlaceTextBox(anchor, text_size(dc, name, font.get()), flags, vertical != 0);
        if (!leader) {
            // Without a leader the box moves away from the line by half its width, so a thick line
            // does not run into the name.
            const LONG half = width / 2;
            box.top += sign * half, box.bottom += sign * half;
        } else if (offset != 0) {
            // The box keeps its size and takes a new place from the leader's offset. With an
            // offset of 0 it stays at the anchor and no leader is drawn.
            box = LeaderBox(offset, anchor, SIZE{box.right - box.left, box.bottom - box.top}, state_.columnUnitWidth,
                            state_.rowUnitHeight);
            if (helper) {
                SHORT frame_style = 0, leader_style = 0, leader_align = 0;
                leader->get_FrameStyle(&frame_style);
                leader->get_Style(&leader_style);
                leader->get_Align(&leader_align);
                HPEN leader_pen = CreatePen(PS_SOLID, 1, color);
                HGDIOBJ before = SelectObject(dc, leader_pen);
                // The leader is drawn with weight 1, then the activity's own weight is set again.
                helper->put_ArrowWeight(1);
                helper->DrawLeader(dc, &box, anchor, text_style, frame_style, leader_style, leader_align);
                helper->put_ArrowWeight(width);
                // The leader pen must leave the device context before it can be deleted.
                SelectObject(dc, before);
                DeleteObject(leader_pen);
            }
        }
        clamp_label(box, clip, relocate);
        if (helper) {
            // The helper takes a writable buffer, so it gets a copy and the name stays unchanged.
            std::u16string copy = name;
            helper->DrawAttrText(dc, &box, copy.data(), static_cast<SHORT>(dy > 0 ? 6 : 8), vertical, text_style);
        }
    }

    // ---- duration figures ----
    if (!(dummy && work < 1)) {
        const std::u16string figures = DurationFigures(date_format, work, term_wo, term);
        if (!figures.empty() && helper) {
            // Doubled below, because the anchor already lies on the name's side of the line. With
            // a bar_pix of 10 on a level bar the gap is 14: the anchor is 13 above the line, and
            // 28 further down is 15 below it, clear of the bar.
            const LONG gap = (bars && (shape >= 3 || (shape == 0 && y1 == y2))) ? bar_pix + 4 : 1;
            const SIZE size = text_size(dc, figures, font.get());
            RECT box{};
            if (text_style != 3) {
                // Half the line width is added to the gap, and the box is one unit wider than the
                // text on either side.
                const LONG top = anchor.y + width / 2 + 2 * gap;
                box = RECT{anchor.x - size.cx / 2 - 1, top, anchor.x + size.cx / 2 + 1, top + size.cy};
            } else {
                // Mirrors the other case: the bottom edge is fixed and the box grows upwards from
                // it.
                const LONG bottom = anchor.y - (2 * gap + width / 2);
                box = RECT{anchor.x - size.cx / 2 - 1, bottom - size.cy, anchor.x + size.cx / 2 + 1, bottom};
            }
            clamp_label(box, clip, relocate);
            std::u16string copy = figures;
            helper->DrawAttrText(dc, &box, copy.data(), static_cast<SHORT>(text_style != 3 ? 8 : 6), 0,
                                 static_cast<SHORT>(text_style != 3 ? 2 : 3));
        }
    }
    // Reached on every path that changed the font and text colour, since nothing returns after
    // they were set.
    if (old_font) SelectObject(dc, old_font);
    SetTextColor(dc, old_text);
}

// Decides whether the line is set off from its nodes at either end. It changes the helper's arrow
// type without restoring it, so the caller must save that first.
void PrintElementPainter::ApplyNodeOffsets(IProjAct* act)
{
    IVeltaDrawHelper* helper = state_.drawHelper.get();
    if (!helper || !act) return;
    // Both offsets are switched on anew each time, because the helper may still hold what the
    // previous activity left.
    helper->put_IsStartNodeOffset(1);
    helper->put_IsEndNodeOffset(1);
    ComPtr<IUnknown> s_unk, e_unk;
    act->get_StartNode(s_unk.put());
    act->get_EndNode(e_unk.put());
    if (const ComPtr<IProjNode> s = query<IProjNode>(s_unk.get(), IID_IProjNode)) {
        SHORT style = 0, row = 0, act_row = 0;
        LONG sub = 0, act_sub = 0;
        s->get_Style(&style);
        s->get_HeadingPosition(&row);
        s->get_VertID(&sub);
        act->get_HeadingPosition(&act_row);
        act->get_HeadingPositionY(&act_sub);
        // The offset at the start is dropped only if a style 10 node lies on the activity's own
        // heading row and sub-position; on another row it stays.
        if (style == 10 && row == act_row && sub == act_sub) helper->put_IsStartNodeOffset(0);
    }
    if (const ComPtr<IProjNode> e = query<IProjNode>(e_unk.get(), IID_IProjNode)) {
        SHORT style = 0;
        e->get_Style(&style);
        // At the end the node's style alone decides, whatever row it is on, and the arrow type
        // changes with it.
        if (style == 10) {
            helper->put_IsEndNodeOffset(0);
            helper->put_ArrowType(2);
        }
    }
}

}  // namespace schedra
