// Hit testing of the network pane: what lies under a point (progress-line handles and vertices,
// the texts, anchors and handles of activities, node names, nodes, event nodes, activity lines),
// and the hover test that turns it into a code for the cursor and highlights the object.
#include <platform/com/memory.h>
#include <platform/ui/capture.h>
#include <platform/gdi/api.h>
#include <platform/storage/font.h>
#include <platform/ui/window.h>

#include <cstdlib>
#include <functional>
#include <penline/iqrect2.h>
#include <penline/iveltadrawhelper.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayerindex.h>
#include <schedra/iprojleader.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>
#include <schedra/iqsheetdc.h>
#include <schedra/iqthunderline.h>

#include "proj_view.h"
#include "view_geometry.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

bool hit_in_rect(const RECT& r, POINT pt)
{
    return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

// Whether the point lies within `reach` pixels of the centre, both ways.
bool hit_near(POINT centre, POINT pt, LONG reach)
{
    return std::labs(pt.x - centre.x) <= reach && std::labs(pt.y - centre.y) <= reach;
}

// Selects a font of an object model font into a device context for the scope; the object keeps
// its handle.
class HitFontScope {
public:
    HitFontScope(HDC hdc, IUnknown* font) : hdc_(hdc)
    {
        auto face = ComPtr<IUnknown>(font).query<IFont>();
        HFONT handle = nullptr;
        if (hdc_ && face && SUCCEEDED(face->get_hFont(&handle)) && handle) {
            old_ = SelectObject(hdc_, handle);
            selected_ = true;
        }
    }
    ~HitFontScope()
    {
        if (selected_) SelectObject(hdc_, old_ ? old_ : GetStockObject(DEVICE_DEFAULT_FONT));
    }
    HitFontScope(const HitFontScope&) = delete;
    HitFontScope& operator=(const HitFontScope&) = delete;

private:
    HDC hdc_;
    HGDIOBJ old_ = nullptr;
    bool selected_ = false;
};

ComPtr<IUnknown> hit_document_font(IUnknown* document)
{
    ComPtr<IFontDisp> font;
    if (auto plan = ComPtr<IUnknown>(document).query<IPlanwork>()) plan->get_ActivityFont(font.put());
    return font.query<IUnknown>();
}

template <typename O> ComPtr<IProjLeader> hit_leader_of(O* object)
{
    ComPtr<IUnknown> leader;
    if (object && SUCCEEDED(object->get_Leader(leader.put())) && leader) return leader.template query<IProjLeader>();
    return {};
}

LONG hit_leader_offset(IProjLeader* leader)
{
    LONG offset = 0;
    if (leader) leader->get_Offset(&offset);
    return offset;
}

// The leader keeps the measured size of its text, which places its box.
void hit_write_leader_size(IProjLeader* leader, const RECT& r)
{
    const LONG w = r.right - r.left + 1, h = r.bottom - r.top + 2;
    leader->put_Size(static_cast<LONG>(MAKELONG(static_cast<WORD>(w), static_cast<WORD>(h))));
}

SHORT hit_first_line_width(IProjAct* act)
{
    SHORT width = 1;
    ComPtr<IUnknown> attribute;
    if (SUCCEEDED(act->get_DrawAttribute(0, attribute.put())) && attribute) {
        if (auto box = attribute.query<IQRect2>()) box->get_LineWidth(&width);
    }
    return width;
}

// Sets the drawing helper up for the shapes of a layer's objects at the view's metrics (the
// layer's activity style; 0 without a layer).
void hit_prepare_helper(IVeltaDrawHelper* helper, IProjLayer* layer, const ViewLayout& layout)
{
    if (!helper) return;
    SHORT style = 0;
    if (layer) layer->get_ActivityStyle(&style);
    const SHORT r = layout.node_radius;
    helper->put_DispMode(style);
    helper->put_PrintImage(0);
    helper->put_NodeRadius(r);
    helper->put_BarOffset(layout.bar_offset);
    helper->put_ArrowLength(static_cast<SHORT>(3 * r));
    helper->put_UnitWidth(layout.column_width);
    helper->put_UnitHeight(layout.row_height);
}


}  // namespace

RECT CProjView::NetworkPaneRect() const
{
    return RECT{layout_.item_area_width, layout_.header_height, layout_.draw_right, layout_.draw_bottom};
}

bool CProjView::IsSheetPoint(POINT pt)
{
    const RECT pane = NetworkPaneRect();
    if (pt.x < pane.left || pt.x >= pane.right || pt.y < pane.top || pt.y >= pane.bottom) return false;
    HWND hwnd = control_window();
    return !IsWindow(hwnd) || ChildWindowFromPoint(hwnd, pt) == hwnd;
}

// ---- the progress line ----

namespace {

// Walks the progress line from its top point over its vertices to its bottom point. `segments`
// says whether the lines between them count; answers the hit, with the activity of a vertex.
bool hit_walk_progress(CProjView& view, IProjLayer* layer, IQSheetDC* sheet, IVeltaDrawHelper* helper,
                       const ViewLayout& layout, POINT pt, bool segments, ComPtr<IUnknown>* act_out)
{
    if (act_out) *act_out = nullptr;
    auto line = ComPtr<IProjLayer>(layer).query<IQThunderLine>();
    if (!line || !sheet) return false;
    LONG column = 0;
    line->get_ID(&column);
    POINT top{};
    if (FAILED(sheet->SHtoLP(column, 0, 0, 0, &top.x, &top.y, 0))) return false;
    const POINT bottom{top.x, layout.draw_bottom};
    if (hit_near(top, pt, 5)) return true;
    const auto on_segment = [&](POINT a, POINT b) {
        return segments && helper && helper->PtOnLine(a, b, 5, pt) == S_OK;
    };
    POINT previous = top;
    bool hit = false;
    ForEachInEnum(line.get(), [&](IUnknown* member) {
        ComPtr<IProjAct> act;
        POINT vertex{};
        if (FAILED(member->QueryInterface(IID_IProjAct, act.put_void())) ||
            FAILED(view.GetProgressPoint(act.get(), &vertex)))
            return true;
        if (on_segment(previous, vertex)) {
            hit = true;
            return false;
        }
        if (hit_near(vertex, pt, 3)) {
            if (act_out) *act_out = ComPtr<IUnknown>(member);
            hit = true;
            return false;
        }
        previous = vertex;
        return true;
    });
    if (hit) return true;
    return on_segment(previous, bottom) || hit_near(bottom, pt, 5);
}

}  // namespace

bool CProjView::HitProgressHandle(POINT pt, ComPtr<IUnknown>* act)
{
    auto layer = CurrentLayer();
    return layer && hit_walk_progress(*this, layer.get(), sheet_.get(), draw_helper_.get(), layout_, pt, false, act);
}

bool CProjView::HitProgressLine(POINT pt, ComPtr<IUnknown>* act)
{
    auto layer = CurrentLayer();
    return layer && hit_walk_progress(*this, layer.get(), sheet_.get(), draw_helper_.get(), layout_, pt, true, act);
}

// ---- texts and anchors of activities ----

namespace {

// The placement code of an activity's text against its anchor by the layer's text style and
// which side of the line its leader puts it.
int hit_act_text_code(SHORT text_style, LONG leader_offset)
{
    const bool below = static_cast<short>(HIWORD(leader_offset)) > 0;
    if (text_style == 3) return below ? 14 : 6;
    return below ? 6 : 14;
}

}  // namespace

namespace {

struct AnchoredAct {
    IUnknown* member;  // as the layer's list lends it
    IProjAct* act;
    POINT anchor;  // where its text stands
};

// Walks the activities of the layer that show in the pane with the anchors of their texts, by
// the layer's activity and text styles, until fn answers false. Nothing for a text style without
// texts (0) or unknown to the painter (above 3).
void hit_walk_anchored_acts(CProjView& view, IProjLayer* layer, const RECT& pane, SHORT* text_style_out,
                            const std::function<bool(const AnchoredAct&)>& fn)
{
    SHORT text_style = 0, act_style = 0;
    layer->get_TextStyle(&text_style);
    layer->get_ActivityStyle(&act_style);
    if (text_style_out) *text_style_out = text_style;
    if (text_style < 1 || text_style > 3) return;
    ForEachMember<IProjActs>(layer, [&](IUnknown* member) {
        ComPtr<IProjAct> act;
        if (FAILED(member->QueryInterface(IID_IProjAct, act.put_void())) || !ActivityCrossesSpan(pane, act.get()))
            return true;
        POINT p1{}, p2{}, anchor{};
        if (!ActivityEndPoints(act.get(), &p1, &p2) ||
            !view.GetActivityTextAnchor(act.get(), p1, p2, &anchor, act_style, text_style))
            return true;
        return fn(AnchoredAct{member, act.get(), anchor});
    });
}

// The box of an activity's name as the painter places it at its anchor: the leader's box when it
// has a leader (whose size is written first); otherwise as the text style puts it, and with
// `clear_line` moved off the line by half the line's width (up for styles 1 and 2, down for 3).
// Style 3 without a font of the activity's own measures the name in the selected font.
RECT hit_act_text_box(const CProjView& view, HDC hdc, const AnchoredAct& a, std::u16string_view name, SHORT text_style,
                      bool clear_line)
{
    LONG vertical = 0;
    a.act->get_IsVert(&vertical);
    ComPtr<IFontDisp> own;
    a.act->get_TextFont(own.put());
    auto leader = hit_leader_of(a.act);
    const LONG offset = hit_leader_offset(leader.get());
    RECT r{};
    if (text_style != 3 || own || !clear_line) {
        HitFontScope act_font(hdc, own.query<IUnknown>().get());
        r = view.GetTextRect(hdc, a.anchor, name, hit_act_text_code(text_style, offset), vertical != 0);
    } else {
        // The box hangs from the anchor or stands on it.
        const SIZE ext = TextExtent(hdc, name);
        const LONG w = vertical ? ext.cy : ext.cx + 4, h = vertical ? ext.cx : ext.cy;
        const bool above = static_cast<short>(HIWORD(offset)) > 0;
        const LONG x = a.anchor.x - w / 2, y = above ? a.anchor.y - h : a.anchor.y;
        r = RECT{x - 1, y - 1, x + w + 1, y + h + 1};
    }
    if (leader) {
        hit_write_leader_size(leader.get(), r);
        return view.GetLeaderTextRect(leader.get(), a.anchor);
    }
    if (clear_line) {
        const LONG half_line = hit_first_line_width(a.act) / 2;
        const LONG shift = text_style == 3 ? half_line : -half_line;
        r.top += shift;
        r.bottom += shift;
    }
    return r;
}

}  // namespace

namespace {

// The name tests of activities: the name's box, or the text handle right of it at its bottom.
// A hit makes the activity the layer's current one.
bool hit_act_label(CProjView& view, IProjLayer* layer, IUnknown* document, HDC hdc, const RECT& pane, POINT pt,
                   bool handle, RECT* rect, ComPtr<IUnknown>* act_out)
{
    HitFontScope font(hdc, hit_document_font(document).get());
    bool hit = false;
    SHORT text_style = 0;
    hit_walk_anchored_acts(view, layer, pane, &text_style, [&](const AnchoredAct& a) {
        platform::Bstr name;
        a.act->get_Name(name.put());
        const bool named = name.get() && *name.get();
        if (!handle && !named) return true;
        RECT r = hit_act_text_box(view, hdc, a, named ? name.get() : u"", text_style, !handle);
        if (handle) r = RECT{r.right + 2, r.bottom - 9, r.right + 9, r.bottom - 2};
        if (!hit_in_rect(r, pt)) return true;
        if (rect) *rect = r;
        if (act_out) *act_out = ComPtr<IUnknown>(a.member);
        layer->put_CurrentActivity(a.member);
        hit = true;
        return false;
    });
    return hit;
}

}  // namespace

bool CProjView::HitActTextHandle(HDC hdc, const RECT& pane, POINT pt, RECT* rect)
{
    auto layer = CurrentLayer();
    return layer && hit_act_label(*this, layer.get(), document_.get(), hdc, pane, pt, true, rect, nullptr);
}

bool CProjView::HitActText(HDC hdc, const RECT& pane, POINT pt, RECT* rect, ComPtr<IUnknown>* act_out)
{
    auto layer = CurrentLayer();
    return layer && hit_act_label(*this, layer.get(), document_.get(), hdc, pane, pt, false, rect, act_out);
}

bool CProjView::HitActAnchor(HDC, const RECT& pane, POINT pt, ComPtr<IUnknown>* act_out)
{
    auto layer = CurrentLayer();
    if (!layer) return false;
    bool hit = false;
    hit_walk_anchored_acts(*this, layer.get(), pane, nullptr, [&](const AnchoredAct& a) {
        if (!hit_near(a.anchor, pt, 3)) return true;
        if (act_out) *act_out = ComPtr<IUnknown>(a.member);
        hit = true;
        return false;
    });
    return hit;
}

// ---- nodes ----

bool CProjView::HitNodeText(HDC hdc, const RECT& pane, POINT pt, RECT* rect, ComPtr<IUnknown>* node_out)
{
    auto layer = CurrentLayer();
    if (!layer) return false;
    HitFontScope font(hdc, hit_document_font(document_.get()).get());
    bool hit = false;
    ForEachMember<IProjNodes>(layer.get(), [&](IUnknown* member) {
        ComPtr<IProjNode> node;
        if (FAILED(member->QueryInterface(IID_IProjNode, node.put_void()))) return true;
        LONG event = 0, vertical = 0;
        SHORT style = 0;
        platform::Bstr name;
        node->get_IsEvent(&event);
        node->get_Style(&style);
        node->get_Name(name.put());
        POINT anchor = NodePoint(node.get(), false);
        if (event || style == 0 || !name.get() || !*name.get() || !hit_in_rect(pane, anchor)) return true;
        node->get_IsVert(&vertical);
        int code = 14;
        GetNodeTextAnchor(node.get(), anchor, code, layout_.node_radius);
        auto leader = hit_leader_of(node.get());
        const LONG offset = hit_leader_offset(leader.get());
        if (!leader)
            code = 14;
        else if (HIWORD(offset) != 0)
            code = 6;
        else if (LOWORD(offset) != 0)
            code = 14;
        ComPtr<IFontDisp> own;
        node->get_TextFont(own.put());
        RECT r{};
        {
            HitFontScope node_font(hdc, own.query<IUnknown>().get());
            r = GetTextRect(hdc, anchor, name.get(), code, vertical != 0);
        }
        if (leader) hit_write_leader_size(leader.get(), r);
        if (leader && offset != 0)
            r = GetLeaderTextRect(leader.get(), anchor);
        else
            OffsetNodeTextRect(node.get(), r);
        if (!hit_in_rect(r, pt)) return true;
        if (rect) *rect = r;
        if (node_out) *node_out = ComPtr<IUnknown>(member);
        layer->put_CurrentNode(member);
        hit = true;
        return false;
    });
    return hit;
}

namespace {

// Whether the point lies in a node's region, grown for columns wide enough to take it.
bool hit_node_region(CProjView& view, HDC hdc, const RECT& pane, POINT pt, IUnknown* member)
{
    ComPtr<IProjNode> node;
    if (FAILED(member->QueryInterface(IID_IProjNode, node.put_void())) || !NodeNearRect(pane, node.get())) return false;
    const ViewLayout& l = view.layout();
    const double factor = l.column_width / 2 < l.node_radius ? 1.0 : 2.0;
    platform::GdiOwner<HRGN> region(view.CreateNodeRegion(hdc, node.get(), factor));
    return region && PtInRegion(region.get(), pt.x, pt.y);
}

}  // namespace

bool CProjView::HitCandidates(IProjLayer* layer, POINT pt, std::vector<IUnknown*>* nodes,
                              std::vector<IUnknown*>* acts)
{
    auto index = paint_.use_layer_index && IndexSharesSheet(layer) ? ComPtr<IProjLayer>(layer).query<IProjLayerIndex>()
                                                                    : nullptr;
    if (!index) return false;
    // A node's or an activity's region keeps within the reach of the painter's test about its
    // point or route: what the index finds within it of the point, in the lists' order, gives
    // the same first hit as a walk over everything.
    const LONG reach = ActivityReachBound(layer);
    const RECT around{pt.x - reach, pt.y - reach, pt.x + reach + 1, pt.y + reach + 1};
    std::vector<BYTE> kinds;
    std::vector<IUnknown*> found;
    if (index->FindInRectSplit(0, &around, 0, nodes, acts ? &found : nullptr, &kinds, nullptr, nullptr) != S_OK) return false;
    if (acts) {
        acts->clear();
        for (std::size_t i = 0; i < found.size() && i < kinds.size(); ++i)
            if (kinds[i] == 0) acts->push_back(found[i]);
    }
    return true;
}

bool CProjView::HitNode(HDC hdc, const RECT& pane, POINT pt, ComPtr<IUnknown>* node_out)
{
    auto layer = CurrentLayer();
    if (!layer || !draw_helper_) return false;
    hit_prepare_helper(draw_helper_.get(), layer.get(), layout_);
    bool hit = false;
    auto one = [&](IUnknown* member) {
        hit = hit_node_region(*this, hdc, pane, pt, member);
        if (hit && node_out) *node_out = ComPtr<IUnknown>(member);
        return !hit;
    };
    std::vector<IUnknown*> nodes;
    if (HitCandidates(layer.get(), pt, &nodes, nullptr)) {
        for (IUnknown* member : nodes)
            if (!one(member)) break;
        return hit;
    }
    ForEachMember<IProjNodes>(layer.get(), one);
    return hit;
}

bool CProjView::HitEventNode(HDC hdc, const RECT& pane, POINT pt, ComPtr<IUnknown>* node_out)
{
    auto plan = document_.query<IPlanwork>();
    if (!plan || !draw_helper_) return false;
    ComPtr<IUnknown> events;
    plan->get_EventLayer(events.put());
    hit_prepare_helper(draw_helper_.get(), events.query<IProjLayer>().get(), layout_);
    for (SHORT type : {SHORT(0), SHORT(1)}) {
        ComPtr<IUnknown> node;
        if (FAILED(plan->get_Event(type, node.put())) || !node) continue;
        if (hit_node_region(*this, hdc, pane, pt, node.get())) {
            if (node_out) *node_out = node;
            return true;
        }
    }
    return false;
}

bool CProjView::HitAct(HDC hdc, const RECT& pane, POINT pt, ComPtr<IUnknown>* act_out)
{
    auto layer = CurrentLayer();
    if (!layer || !draw_helper_) return false;
    hit_prepare_helper(draw_helper_.get(), layer.get(), layout_);
    bool hit = false;
    auto one = [&](IUnknown* member) {
        ComPtr<IProjAct> act;
        if (FAILED(member->QueryInterface(IID_IProjAct, act.put_void())) || !ActivityCrossesSpan(pane, act.get()))
            return true;
        platform::GdiOwner<HRGN> region(CreateActRegion(hdc, act.get()));
        hit = region && PtInRegion(region.get(), pt.x, pt.y);
        if (hit && act_out) *act_out = ComPtr<IUnknown>(member);
        return !hit;
    };
    std::vector<IUnknown*> acts;
    if (HitCandidates(layer.get(), pt, nullptr, &acts)) {
        for (IUnknown* member : acts)
            if (!one(member)) break;
        return hit;
    }
    ForEachMember<IProjActs>(layer.get(), one);
    return hit;
}

HRGN CProjView::CreateActRegion(HDC hdc, IProjAct* act)
{
    return CreateActivityRegion(hdc, act, -1);
}

// ---- the hover test ----

int CProjView::HoverHitTest(HDC hdc, POINT pt)
{
    const auto clear = [&] {
        HRGN empty = nullptr;
        SetHoverRegion(hdc, empty);
    };
    const auto highlight = [&](HRGN region) {
        SetHoverRegion(hdc, region);
        if (region) DeleteObject(region);  // an equal region stays with the caller
    };
    // Off the window, and over its scroll bars, nothing is hovered: the capture goes, so that a
    // press there reaches the bar instead of making something on the sheet.
    HWND hwnd = control_window();
    RECT client{0, 0, 0, 0};
    GetClientRect(hwnd, &client);
    const bool inside = hit_in_rect(client, pt) && (!IsWindow(hwnd) || ChildWindowFromPoint(hwnd, pt) == hwnd);
    if (!inside) {
        clear();
        return -1;
    }
    if (input_mode_ == 4) {
        clear();
        if (HitProgressHandle(pt, nullptr)) return 18;
        return HitProgressLine(pt, nullptr) ? 21 : 17;
    }
    const RECT pane = NetworkPaneRect();
    const auto outline = [&] {
        ComPtr<IUnknown> node;
        if (HitNode(hdc, pane, pt, &node)) {
            highlight(CreateNodeRegion(hdc, ComPtr<IUnknown>(node).query<IProjNode>().get(), 1.0));
            return outline_nodes_.empty() ? 27 : 28;
        }
        clear();
        return outline_nodes_.empty() ? -1 : 29;
    };
    if (inside && input_mode_ == 7) return outline();
    if (inside && view_mode_ == 0) {
        switch (input_mode_) {
        case 1:
            return HitNode(hdc, pane, pt, nullptr) ? 22 : 14;
        case 2:
            return 15;
        case 3:
            return 16;
        case 8:
            return 30;
        default:
            break;
        }
    }
    RECT r{};
    int part = -1;
    ComPtr<IUnknown> object;
    if (HitActTextHandle(hdc, pane, pt, &r)) {
        clear();
        return 13;
    }
    if (HitTestComment(pane, pt, &part, &object)) {
        RECT frame{};
        CommentFrame(object.query<IProjComment>().get(), &frame);
        highlight(CreateRectRgnIndirect(&frame));
        return part == 0 ? 19 : part == 1 ? 20 : 12;
    }
    if (HitNodeText(hdc, pane, pt, &r, nullptr)) {
        highlight(CreateRectRgnIndirect(&r));
        return 9;
    }
    if (HitActAnchor(hdc, pane, pt, &object)) {
        highlight(CreateActRegion(hdc, object.query<IProjAct>().get()));
        return 10;
    }
    if (HitActText(hdc, pane, pt, &r, nullptr)) {
        highlight(CreateRectRgnIndirect(&r));
        return 11;
    }
    if (HitEventNode(hdc, pane, pt, &object) || HitNode(hdc, pane, pt, &object)) {
        highlight(CreateNodeRegion(hdc, object.query<IProjNode>().get(), 1.0));
        return 8;
    }
    if (HitAct(hdc, pane, pt, &object)) {
        highlight(CreateActRegion(hdc, object.query<IProjAct>().get()));
        return 0;
    }
    clear();
    return -1;
}

void CProjView::SetHoverRegion(HDC hdc, HRGN& region)
{
    HRGN current = hover_region_.get();
    if (current && region && EqualRgn(current, region)) return;  // the same object: nothing flickers
    if (!current && !region) return;
    HWND hwnd = control_window();
    RECT client{0, 0, 0, 0};
    GetClientRect(hwnd, &client);
    if (!hover_bitmap_ && client.right > 0 && client.bottom > 0)
        hover_bitmap_.reset(CreateCompatibleBitmap(hdc, client.right, client.bottom));
    platform::GdiOwner<HDC> memory(hdc ? CreateCompatibleDC(hdc) : nullptr);
    HGDIOBJ old_bitmap = memory && hover_bitmap_ ? SelectObject(memory.get(), hover_bitmap_.get()) : nullptr;
    // XOR drawing: the same region drawn twice leaves the window as it was.
    const auto invert = [&](HRGN r) {
        RECT box{};
        if (!memory || !hover_bitmap_ || GetRgnBox(r, &box) == NULLREGION) return;
        box.left = std::max(box.left, layout_.item_area_width);
        box.top = std::max(box.top, layout_.header_height);
        if (box.left >= box.right || box.top >= box.bottom) return;
        PatBlt(memory.get(), box.left, box.top, box.right - box.left, box.bottom - box.top, BLACKNESS);
        FillRgn(memory.get(), r, brushes_[1].get());
        BitBlt(hdc, box.left, box.top, box.right - box.left, box.bottom - box.top, memory.get(), box.left, box.top,
               SRCINVERT);
    };
    if (current) invert(current);
    hover_region_.reset();
    if (region) {
        hover_region_.reset(region);
        region = nullptr;
        invert(hover_region_.get());
    }
    if (old_bitmap) SelectObject(memory.get(), old_bitmap);
}

}  // namespace arrowpane
