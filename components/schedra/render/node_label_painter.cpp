// The label of a node on a printed sheet: its name placed around the node by the node's text
// alignment, or in a leader box that the user has moved away from the node.
#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/storage/font.h>

#include <algorithm>
#include <penline/iqrect2.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojleader.h>

#include "element_geometry.h"
#include "layer_passes.h"
#include "net_geometry.h"
#include "print_element_painter.h"
#include "render_util.h"

namespace schedra {

using platform::ComPtr;
using render::estimates_text;
using render::query;

namespace {

// Where the label of each text alignment hangs from the node, and how its box lies around
// that point (PlaceTextBox flags).
struct NodeLabelPlace {
    int dx, dy;  // in node radii
    UINT flags;
};
constexpr NodeLabelPlace kNodeLabelPlaces[9] = {
    {-1, -1, 10}, {1, -1, 8}, {-1, 0, 10}, {0, 0, 14}, {1, 0, 8}, {-1, 1, 2}, {0, 1, 6}, {1, 1, 0}, {0, -1, 14},
};
// How a label without a leader offset moves off its anchor, in halves of the box's width and
// height.
constexpr POINT kNodeLabelShift[9] = {
    {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}, {-1, 2}, {0, 2}, {1, 2}, {0, 0},
};

}  // namespace

void PrintElementPainter::paint_node_label(HDC dc, IProjNode* node, POINT p, int radius, IProjLayer* layer,
                                           const RECT& clip)
{
    SHORT node_style = 0, align = 3;
    node->get_Style(&node_style);
    BSTR name_b = nullptr;
    node->get_Name(&name_b);
    std::u16string name = name_b ? std::u16string(name_b, SysStringLen(name_b)) : std::u16string();
    SysFreeString(name_b);
    if (node_style == 0 || name.empty()) return;

    node->get_TextAlign(&align);
    if (align < 0 || align > 8) align = 3;
    LONG vertical = 0;
    node->get_IsVert(&vertical);
    OLE_COLOR color = 0;
    node->get_TextColor(&color);
    ComPtr<IFontDisp> font;
    node->get_TextFont(font.put());

    // The font for the form's resolution lives only as long as this label.
    FormDrawState fonts;
    fonts.dpi = state_.dpi;
    // A vertical name without a font of its own is written in the document's activity font turned
    // upright, as the screen writes it.
    const ComPtr<IUnknown> doc = GetDocumentFromNode(node);
    HGDIOBJ old_font = !vertical ? SelectScaledFont(dc, fonts, font.get())
                       : font    ? SelectVerticalFont(dc, fonts, font.get())
                                 : SelectVerticalActivityFont(dc, fonts, doc.get());
    COLORREF text_color = 0;
    OleTranslateColor(color, nullptr, &text_color);
    const COLORREF old_color = SetTextColor(dc, text_color);

    const NodeLabelPlace& place = kNodeLabelPlaces[align];
    const POINT anchor{p.x + place.dx * radius, p.y + place.dy * radius};
    UINT flags = place.flags;
    SHORT text_align = align;
    const ComPtr<IProjLeader> leader = query<IProjLeader>(node, IID_IProjLeader);
    LONG offset = 0;
    if (!leader) {
        flags = 14;
    } else {
        leader->get_Offset(&offset);
        if (LeaderDy(offset) != 0)
            flags = 6, text_align = 8;
        else if (LeaderDx(offset) != 0)
            flags = 14, text_align = 6;
    }

    RECT box = PlaceTextBox(anchor, text_size(dc, name, font.get()), flags, vertical != 0);
    const LONG w = box.right - box.left, h = box.bottom - box.top;
    if (leader) leader->put_Size(((h + 2) << 16) | (w + 1));

    SHORT text_style = 0;
    if (layer) layer->get_TextStyle(&text_style);
    if (offset == 0) {
        const POINT shift = kNodeLabelShift[align];
        const LONG sx = shift.x * w / 2, sy = shift.y * h / 2;
        box.left += sx, box.right += sx, box.top += sy, box.bottom += sy;
    } else {
        ComPtr<IUnknown> own;
        if (layer) layer->get_DrawAttribute(0, own.put());
        bool have_attributes = false;
        const ComPtr<IQRect2> attr = BoxAttributeOf(own.get(), doc.get(), have_attributes);
        COLORREF line_color = 0;
        HGDIOBJ brush = GetStockObject(LTGRAY_BRUSH);
        LONG_PTR made_brush = 0;
        if (attr) {
            attr->put_IsPrint(1);
            attr->put_IsMeta(1);
            OLE_COLOR c = 0;
            attr->get_LineColor(&c);
            OleTranslateColor(c, nullptr, &line_color);
            if (SUCCEEDED(attr->CreateBrush(&made_brush)) && made_brush) brush = reinterpret_cast<HGDIOBJ>(made_brush);
        }
        LOGBRUSH lb{BS_SOLID, line_color, 0};
        HPEN pen = attr ? ExtCreatePen(PS_GEOMETRIC | PS_JOIN_BEVEL | PS_ENDCAP_SQUARE | PS_SOLID, 1, &lb, 0, nullptr)
                        : nullptr;
        HGDIOBJ old_pen = SelectObject(dc, pen ? static_cast<HGDIOBJ>(pen) : GetStockObject(BLACK_PEN));
        HGDIOBJ old_brush = SelectObject(dc, brush);
        box = LeaderBox(offset, anchor, SIZE{w + 1, h + 2}, state_.columnUnitWidth, state_.rowUnitHeight);
        if (IVeltaDrawHelper* helper = state_.drawHelper.get()) {
            SHORT frame_style = 0, leader_style = 0, leader_align = 0;
            leader->get_FrameStyle(&frame_style);
            leader->get_Style(&leader_style);
            leader->get_Align(&leader_align);
            helper->put_ArrowColor(line_color);
            helper->put_ArrowWeight(1);
            helper->DrawLeader(dc, &box, anchor, text_style, frame_style, leader_style, leader_align);
        }
        SelectObject(dc, old_brush ? old_brush : GetStockObject(WHITE_BRUSH));
        SelectObject(dc, old_pen ? old_pen : GetStockObject(BLACK_PEN));
        if (pen) DeleteObject(pen);
        // The attribute keeps the brush it hands out; clearing its cache lets it go.
        if (attr) {
            attr->put_IsPrint(0);
            attr->ClearCache();
        }
    }

    LONG relocate = 1;
    if (const ComPtr<IPlanwork> plan = query<IPlanwork>(doc.get(), IID_IPlanwork)) plan->get_IsAutoRelocate(&relocate);
    clamp_label(box, clip, relocate != 0);
    // A name written down from its box's top past the sheet's bottom (an event on the last row)
    // keeps only the characters the sheet shows whole: the page's text then holds what is drawn.
    const bool from_top = text_align == 5 || text_align == 6 || text_align == 7;
    if (vertical && from_top && box.bottom > clip.bottom && !estimates_text(dc)) {
        INT fit = 0;
        SIZE whole{};
        GetTextExtentExPointW(dc, name.c_str(), static_cast<int>(name.size()), std::max<LONG>(0, clip.bottom - box.top),
                              &fit, nullptr, &whole);
        name.resize(static_cast<std::size_t>(std::clamp<INT>(fit, 0, static_cast<INT>(name.size()))));
    }
    if (!name.empty())
        if (IVeltaDrawHelper* helper = state_.drawHelper.get())
            helper->DrawAttrText(dc, &box, name.data(), text_align, vertical, 2);

    SetTextColor(dc, old_color);
    if (old_font) SelectObject(dc, old_font);
    ReleaseTempFont(fonts);
}

}  // namespace schedra
