// Nodes, comments and the progress line of a layer on a printed sheet.
#include "print_element_painter.h"

#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/storage/font.h>
#include <platform/text/number.h>
#include <platform/ui/monitor.h>

#include <penline/iqline2.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojcomment.h>
#include <schedra/iqsheetdc.h>
#include <schedra/iqthunderline.h>

#include "draw_text_helpers.h"
#include "element_geometry.h"
#include "layer_painter.h"
#include "net_geometry.h"
#include "render_util.h"

namespace schedra {

using platform::ComPtr;
using render::font_points;
using render::estimates_text;
using render::is_metafile;
using render::query;
using render::same_object;

namespace {

// An OLE_COLOR may hold a system colour index instead of an RGB value, and GDI takes only the
// latter. The result code is not looked at: if the conversion fails, the colour stays 0, which is
// black.
COLORREF translate(OLE_COLOR c)
{
    COLORREF out = 0;
    OleTranslateColor(c, nullptr, &out);
    return out;
}

// Null when the document offers no IQSheetDC, so the caller has to test the result before it maps
// columns or rows.
ComPtr<IQSheetDC> sheet_of_layer(IUnknown* layer)
{
    const ComPtr<IUnknown> doc = GetDocumentFromLayer(layer);
    return query<IQSheetDC>(doc.get(), IID_IQSheetDC);
}

}  // namespace

// Places the node, skips it when it lies off the page, then draws the fixed or start mark, the
// node shape and its label in that order. A node whose point cannot be calculated, or that lies
// outside the clip, returns before its visible flag is touched.
void PrintElementPainter::PaintNode(HDC dc, IProjNode* node, const RECT& clip)
{
    if (!dc || !node) return;
    LONG x = 0, y = 0;
    if (FAILED(CalcNodePoint(node, x, y, 1, true))) return;
    // One unit of slack on each side keeps a node whose centre sits on the page edge: with
    // clip.right 500, x 501 is still drawn and 502 is not.
    if (x < clip.left - 1 || x > clip.right + 1 || y < clip.top - 1 || y > clip.bottom + 1) return;
    // A node exactly on the right edge is dropped when NodeHasActs finds nothing for it, and it is
    // flagged invisible so that the flag agrees with the sheet.
    if (x == clip.right && !NodeHasActs(node, true)) {
        node->put_IsVisible(1, 0);
        return;
    }
    node->put_IsVisible(1, 1);
    const int r = state_.nodeRadius ? state_.nodeRadius : state_.unit;

    ComPtr<IUnknown> layer_unk;
    node->get_Layer(layer_unk.put());
    const ComPtr<IProjLayer> layer = query<IProjLayer>(layer_unk.get(), IID_IProjLayer);
    SHORT style = 0, node_style = 0;
    OLE_COLOR layer_color = 0;
    LONG fixed = 0;
    bool is_start = false;
    if (layer) {
        layer->get_ActivityStyle(&style);
        layer->get_Color(&layer_color);
        ComPtr<IUnknown> start;
        layer->get_StartNode(start.put());
        is_start = same_object(start.get(), node);
    }
    node->get_IsFix(&fixed);
    node->get_Style(&node_style);
    // Compared by COM identity, since two interface pointers to one layer may differ in value. A
    // node without a layer counts as not current.
    const bool current = same_object(layer_unk.get(), state_.currentLayer);

    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    // Nodes of the current layer are filled in the window text colour, others in their layer's
    // colour. Without a layer, layer_color is still 0 and the fill is black.
    HBRUSH brush = CreateSolidBrush(current ? GetSysColor(COLOR_WINDOWTEXT) : translate(layer_color));
    HGDIOBJ old_pen = SelectObject(dc, pen);
    // The mark is drawn before the node brush is selected and before the node itself, so the node
    // shape lies over it where they overlap.
    if ((fixed || is_start) && style < 2) {
        const NodeMark mark = FixedNodeMark(POINT{x, y}, r, node_style);
        PolyDraw(dc, mark.points.data(), mark.types.data(), static_cast<int>(mark.points.size()));
    }
    HGDIOBJ old_brush = SelectObject(dc, brush);
    if (IVeltaDrawHelper* helper = state_.drawHelper.get()) {
        // A half node needs the extra code read from the node to be drawn, so style 10 takes its
        // own helper call.
        if (node_style == 10) {
            SHORT code = 0;
            node->GetHalfNodeCode(&code);
            helper->DrawHalfNode(dc, node_style, POINT{x, y}, style, code);
        } else {
            helper->DrawNode(dc, node_style, POINT{x, y}, style);
        }
    }
    // Pen and brush must leave the DC before they are deleted, because GDI does not delete an
    // object that is still selected. The label comes afterwards and so does not inherit the node's
    // pen or brush.
    SelectObject(dc, old_brush ? old_brush : GetStockObject(WHITE_BRUSH));
    SelectObject(dc, old_pen ? old_pen : GetStockObject(BLACK_PEN));
    DeleteObject(brush);
    DeleteObject(pen);
    paint_node_label(dc, node, POINT{x, y}, r, layer.get(), clip);
}

// Draws the box first and the text over it, each with the comment's own attributes. An empty or
// inverted frame draws nothing.
void PrintElementPainter::PaintComment(HDC dc, IUnknown* comment_unk, const RECT& clip)
{
    const ComPtr<IProjComment> comment = query<IProjComment>(comment_unk, IID_IProjComment);
    if (!dc || !comment) return;
    RECT frame{};
    comment->GetFrameRect(1, &frame.left, &frame.top, &frame.right, &frame.bottom);
    if (frame.left >= frame.right || frame.top >= frame.bottom) return;
    // A comment on another page would be clipped away whole: a print of many pages is spared
    // drawing (and a metafile recording) every comment on every page.
    if (frame.right < clip.left || frame.left > clip.right || frame.bottom < clip.top || frame.top > clip.bottom)
        return;

    LONG framed = 0, transparent = 0;
    OLE_COLOR back = 0, text_color = 0;
    SHORT left_limit = 0, right_limit = 0, align = 0;
    comment->get_IsFrame(&framed);
    comment->get_IsTransparent(&transparent);
    comment->get_BackColor(&back);
    comment->get_LeftLimit(&left_limit);
    comment->get_RightLimit(&right_limit);
    comment->get_Align(&align);
    comment->get_TextColor(&text_color);

    const ComPtr<IQLine2> line = query<IQLine2>(comment_unk, IID_IQLine2);
    HPEN pen = nullptr;
    if (framed && line) {
        // The cache is refreshed and the target flags are set before CreatePenEx, so the pen is
        // made from current values. If that fails, pen stays null and the box is drawn without an
        // outline.
        line->UpdateCache();
        line->put_IsMeta(0);
        line->put_IsPrint(1);
        LONG_PTR p = 0;
        if (SUCCEEDED(line->CreatePenEx(&p))) pen = reinterpret_cast<HPEN>(p);
    }
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    HBRUSH brush = transparent ? nullptr : CreateSolidBrush(translate(back));
    // Stock null objects stand in for a missing outline or fill, so the helper call is the same
    // for framed, unframed and transparent comments.
    HGDIOBJ old_pen = SelectObject(dc, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(NULL_PEN));
    HGDIOBJ old_brush = SelectObject(dc, brush ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
    if (state_.drawHelper) state_.drawHelper->DrawComment(dc, &frame, left_limit, right_limit);
    SelectObject(dc, old_pen ? old_pen : GetStockObject(BLACK_PEN));
    SelectObject(dc, old_brush ? old_brush : GetStockObject(WHITE_BRUSH));
    if (brush) DeleteObject(brush);
    // Called only after the pen has been taken out of the DC.
    if (line) line->ClearCache();

    RECT area = frame;
    // A side whose limit is 1 or 2 gives up half a column, and each side then loses 2 more. For a
    // frame from 100 to 300, a column width of 20, left limit 1 and right limit 0, the text area
    // runs from 112 to 298.
    if (left_limit == 1 || left_limit == 2) area.left += state_.columnUnitWidth / 2;
    if (right_limit == 1 || right_limit == 2) area.right -= state_.columnUnitWidth / 2;
    area.left += 2, area.top += 2, area.right -= 2, area.bottom -= 2;
    const UINT flags = CommentTextFlags(align);

    BSTR text = nullptr;
    comment->get_Text(&text);
    // Copied by the BSTR's stored length, so embedded nulls survive, and a null BSTR becomes an
    // empty string. The BSTR belongs to this method and is freed once copied.
    const std::u16string body = text ? std::u16string(text, SysStringLen(text)) : std::u16string();
    SysFreeString(text);
    ComPtr<IFontDisp> font_disp;
    comment->get_TextFont(font_disp.put());
    HFONT hfont = nullptr;
    // The handle remains the font object's property. It is selected and later deselected here, but
    // must not be deleted.
    if (const ComPtr<IFont> font = query<IFont>(font_disp.get(), IID_IFont)) font->get_hFont(&hfont);
    HGDIOBJ old_font = hfont ? SelectObject(dc, hfont) : nullptr;
    const COLORREF old_color = SetTextColor(dc, translate(text_color));
    const UINT old_align = GetTextAlign(dc);
    if (!body.empty()) {
        if (estimates_text(dc) && state_.drawHelper) {
            // Without a font size the caption height serves as the size. The line height passed on
            // is 130 percent of it: 10 points give 13, and 9 give 12 after rounding.
            LONG points = font_points(font_disp.get());
            if (points == 0) points = GetSystemMetrics(SM_CYCAPTION);
            std::u16string copy = body;
            state_.drawHelper->MultiLineTextOut(dc, copy.data(), static_cast<SHORT>(copy.size()), &area,
                                                static_cast<SHORT>(flags),
                                                static_cast<SHORT>(MulDiv(points, 130, 100)));
        } else {
            // DrawTextW honours vertical centring and bottom alignment only for single lines, so
            // the height is measured first and the top is moved by hand. With an area from 10 to
            // 110 and text 30 high, centring gives 60 - 25 + 10 = 45 and bottom alignment gives
            // 80.
            if (flags & (DT_VCENTER | DT_BOTTOM)) {
                // Measured on a copy, because DT_CALCRECT overwrites the rectangle and the area
                // must keep its width for wrapping.
                RECT measured = area;
                DrawTextW(dc, body.c_str(), static_cast<int>(body.size()), &measured, flags | DT_CALCRECT);
                if (flags & DT_VCENTER)
                    area.top = (area.top + area.bottom) / 2 - (measured.top + measured.bottom) / 2 + measured.top;
                else
                    area.top = area.bottom - (measured.bottom - measured.top);
            }
            DrawTextW(dc, body.c_str(), static_cast<int>(body.size()), &area, flags);
        }
    }
    SetTextAlign(dc, old_align);
    SetTextColor(dc, old_color);
    if (old_font) SelectObject(dc, old_font);
    SetBkMode(dc, old_mode);
}

// Draws one connected path from the top of the line's column through a point for each activity and
// down to the clip bottom, then returns to the top in a straight line with a second pen. Each
// LineTo starts where the previous one ended, so nothing in between may move the current position.
void PrintElementPainter::PaintProgressLine(HDC dc, IProjLayer* layer, const RECT& clip)
{
    if (!dc || !layer) return;
    const ComPtr<IQThunderLine> thunder = query<IQThunderLine>(layer, IID_IQThunderLine);
    const ComPtr<IQLine2> line = query<IQLine2>(thunder.get(), IID_IQLine2);
    if (!thunder || !line) return;
    SHORT pen_style = 0, width = 1;
    OLE_COLOR color = 0;
    line->GetProperty(&pen_style, &width, &color);
    line->UpdateCache();
    line->put_IsMeta(is_metafile(dc) ? 1 : 0);
    line->put_IsPrint(1);
    LONG_PTR p = 0;
    line->CreatePenEx(&p);
    HPEN pen = reinterpret_cast<HPEN>(p);
    // If no pen was made, the path is drawn with whatever pen the DC already holds.
    HGDIOBJ old_pen = pen ? SelectObject(dc, pen) : nullptr;

    const ComPtr<IQSheetDC> sheet = sheet_of_layer(layer);
    LONG column = 0, x0 = 0, y0 = 0, row_height = 0;
    thunder->get_ID(&column);
    if (sheet) {
        sheet->SHtoLP(column, 0, 0, 0, &x0, &y0, 1);
        sheet->get_RowUnitHeight(1, &row_height);
    }
    MoveToEx(dc, x0, y0, nullptr);

    const ComPtr<IEnumVARIANT> acts = query<IEnumVARIANT>(thunder.get(), IID_IEnumVARIANT);
    if (acts) {
        acts->Reset();
        // The line lends its activities: no type tag and no reference come with them.
        VARIANT v{};
        ULONG fetched = 0;
        while (acts->Next(1, &v, &fetched) == S_OK && fetched == 1) {
            const ComPtr<IProjAct> act = query<IProjAct>(v.punkVal, IID_IProjAct);
            // query has taken its own reference for act, so the borrowed pointer is simply dropped
            // and the VARIANT is not cleared, which would be wrong for a reference it does not
            // own.
            v.punkVal = nullptr;
            if (!act) continue;
            LONG sx = 0, sy = 0, ex = 0, ey = 0;
            // An activity without node points adds no vertex: the line runs straight on to the
            // next one that has them.
            if (FAILED(GetActNodePoints(act.get(), sx, sy, ex, ey, 1))) continue;
            SHORT ratio = 0, shape = 0, row = 0;
            LONG sub = 0, row_y = 0;
            act->get_Ratio(&ratio);
            act->get_Shape(&shape);
            // Shapes 3 and 4 get their height from the heading position, which needs the sheet.
            // For other shapes row_y stays 0.
            if ((shape == 3 || shape == 4) && sheet) {
                act->get_HeadingPosition(&row);
                act->get_HeadingPositionY(&sub);
                sheet->_SHtoLP(1, row, sub, &row_y, 1);
            }
            const auto point = ProgressPoint(shape, POINT{sx, sy}, POINT{ex, ey}, ratio, row_height, row_y);
            if (point) LineTo(dc, point->x, point->y);
        }
    }
    LineTo(dc, x0, clip.bottom);
    HPEN base = CreateLinePen(width, translate(color), is_metafile(dc));
    // Replaces the path's pen for the straight return stroke. The pen the DC had at the start is
    // still in old_pen and is put back before base is deleted.
    SelectObject(dc, base);
    LineTo(dc, x0, y0);
    SelectObject(dc, old_pen ? old_pen : GetStockObject(BLACK_PEN));
    line->ClearCache();
    DeleteObject(base);
}

}  // namespace schedra
