// The layer painter: the draw helper's settings from the layer, the offset of a non-current
// layer, and the order in which the elements are painted.
#include "layer_painter.h"

#include <platform/com/color.h>
#include <platform/gdi/api.h>

#include <schedra/iprojacts.h>
#include <schedra/iprojcomments.h>
#include <schedra/iprojlayerindex.h>
#include <schedra/iprojnodes.h>
#include <schedra/iqthunderline.h>
#include <unordered_set>

#include "net_geometry.h"
#include "render_util.h"

namespace schedra {

using platform::ComPtr;

namespace {

template <typename Coll, typename Item, typename Visit>
void each_member(IUnknown* collection, REFIID coll_iid, REFIID item_iid, Visit&& visit)
{
    ComPtr<Coll> coll;
    if (!collection || FAILED(collection->QueryInterface(coll_iid, coll.put_void())) || !coll) return;
    SHORT count = 0;
    coll->get_Count(&count);
    for (SHORT i = 0; i < count; ++i) {
        ComPtr<IDispatch> disp;
        if (FAILED(coll->Item(i, disp.put())) || !disp) continue;
        ComPtr<Item> item;
        if (SUCCEEDED(disp->QueryInterface(item_iid, item.put_void())) && item) visit(item.get());
    }
}

ComPtr<IUnknown> layer_part(IProjLayer* layer, HRESULT (STDMETHODCALLTYPE IProjLayer::*get)(IUnknown**))
{
    ComPtr<IUnknown> part;
    if (layer) (layer->*get)(part.put());
    return part;
}

SHORT act_count(IUnknown* acts)
{
    ComPtr<IProjActs> list;
    SHORT count = 0;
    if (acts && SUCCEEDED(acts->QueryInterface(IID_IProjActs, list.put_void())) && list) list->get_Count(&count);
    return count;
}

// What of a layer can fall on the clip of one drawing, by the layer's index: its nodes that can
// show there, and the activities whose route can, each in its list's order; false when the index
// cannot tell. The index also names activities that only the visibility rules of their shapes
// show (their texts on a screen's bands): their ends lie beyond one edge of the clip, where the
// print draws nothing of them, not even their texts. They are left out before anything of
// theirs is worked out: on a large network they are most of what the index finds.
struct ShownPart {
    std::vector<IUnknown*> nodes, acts;
};

bool shown_part(IProjLayer* layer, const RECT& clip, ShownPart& out)
{
    ComPtr<IProjLayerIndex> index;
    if (!layer || FAILED(layer->QueryInterface(IID_IProjLayerIndex, index.put_void())) || !index) return false;
    std::vector<BYTE> kinds;
    if (index->FindInRectSplit(1, &clip, 0, &out.nodes, &out.acts, &kinds, nullptr, nullptr) != S_OK ||
        kinds.size() != out.acts.size())
        return false;
    constexpr BYTE kRoute = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < out.acts.size(); ++i)
        if (kinds[i] == kRoute) out.acts[kept++] = out.acts[i];
    out.acts.resize(kept);
    return true;
}

// Places for print the ends of the activities to be drawn: the drawing reads their points.
// Most nodes end two activities or more; placing one again gives the point it was given, so each
// is placed once. A node whose placing brought it back from a row beyond the sheet would stand
// elsewhere when placed again: it is placed at each of its activities, as it always was.
void place_ends(const std::vector<IUnknown*>& acts)
{
    std::unordered_set<IUnknown*> placed;
    placed.reserve(2 * acts.size());
    for (IUnknown* member : acts) {
        const ComPtr<IProjAct> act = render::query<IProjAct>(member, IID_IProjAct);
        if (!act) continue;
        for (auto get : {&IProjAct::get_StartNode, &IProjAct::get_EndNode}) {
            ComPtr<IUnknown> unk;
            (act.get()->*get)(unk.put());
            if (!unk || placed.count(unk.get())) continue;
            if (const ComPtr<IProjNode> node = render::query<IProjNode>(unk.get(), IID_IProjNode)) {
                SHORT row = 0, row_after = 0;
                node->get_HeadingPosition(&row);
                LONG x = 0, y = 0;
                CalcNodePoint(node.get(), x, y, 1, true);
                node->get_HeadingPosition(&row_after);
                if (row_after == row) placed.insert(unk.get());
            }
        }
    }
}

}  // namespace

void EachNode(IProjLayer* layer, const std::function<void(IProjNode*)>& visit)
{
    each_member<IProjNodes, IProjNode>(layer_part(layer, &IProjLayer::get_Nodes).get(), IID_IProjNodes, IID_IProjNode,
                                       visit);
}

void EachActivity(IProjLayer* layer, const std::function<void(IProjAct*)>& visit)
{
    each_member<IProjActs, IProjAct>(layer_part(layer, &IProjLayer::get_Activities).get(), IID_IProjActs, IID_IProjAct,
                                     visit);
}

void EachComment(IProjLayer* layer, const std::function<void(IUnknown*)>& visit)
{
    each_member<IProjComments, IUnknown>(layer_part(layer, &IProjLayer::get_Comments).get(), IID_IProjComments,
                                         IID_IUnknown, visit);
}

LONG PrintVisibilityInRect(IProjNode* node, const RECT& clip)
{
    if (!node) return 0;
    LONG x = 0, y = 0;
    CalcNodePoint(node, x, y, 1, true);
    if (x < clip.left - 1 || x > clip.right + 1 || y < clip.top - 1 || y > clip.bottom + 1) return 0;
    if (x == clip.right && !NodeHasActs(node, true)) return 0;
    if (x == clip.left && !NodeHasActs(node, false)) return 0;
    return 1;
}

bool NodeHasActs(IProjNode* node, bool incoming)
{
    ComPtr<IUnknown> acts;
    if (incoming)
        node->get_PrevActs(acts.put());
    else
        node->get_NextActs(acts.put());
    return act_count(acts.get()) > 0;
}

void UpdateNodePointsInRect(IProjLayer* layer, const RECT& clip)
{
    ShownPart part;
    if (shown_part(layer, clip, part)) {
        for (IUnknown* member : part.nodes)
            if (const ComPtr<IProjNode> node = render::query<IProjNode>(member, IID_IProjNode))
                node->put_IsVisible(1, PrintVisibilityInRect(node.get(), clip));
        place_ends(part.acts);
        return;
    }
    EachNode(layer, [&](IProjNode* node) { node->put_IsVisible(1, PrintVisibilityInRect(node, clip)); });
}

void DrawLayerActivities(HDC dc, const FormDrawState& state, ElementPainter& painter, IProjLayer* layer,
                         const RECT& clip, bool is_actual_line, int mode)
{
    if (!layer) return;
    const bool is_current = render::same_object(layer, state.currentLayer);
    OLE_COLOR color = 0;
    layer->get_Color(&color);
    COLORREF layer_color = 0;
    OleTranslateColor(color, nullptr, &layer_color);
    EachActivity(layer, [&](IProjAct* act) {
        painter.PaintActivity(dc, act, clip, is_current, layer_color, mode, state.showHoliday);
        if (mode == 0 && is_actual_line) layer->CheckActualLine(act);
    });
}

void DrawLayer(HDC dc, const FormDrawState& state, ElementPainter& painter, IProjLayer* layer, const RECT& clip,
               int mode)
{
    if (!layer) return;
    LONG actual = 0;
    layer->get_IsActualLine(&actual);
    if (mode == 0 && actual) layer->InitActualLine(0);

    // A layer other than the current one is drawn lower by two units per offset step.
    LONG shift = 0;
    if (!render::same_object(layer, state.currentLayer)) {
        SHORT offset = 0;
        layer->get_Offset(&offset);
        shift = (2 * state.barOffset * offset) / 3;
        if (shift) OffsetWindowOrgEx(dc, 0, -shift, nullptr);
    }

    SHORT style = 0, arrow = 0, bar_height = 0, bar_left = 0, bar_right = 0;
    LONG bar_net = 0, slant = 0;
    layer->get_ActivityStyle(&style);
    layer->get_ArrowType(&arrow);
    layer->get_BarHeight1(&bar_height);
    layer->get_BarLeft(&bar_left);
    layer->get_BarRight(&bar_right);
    layer->get_IsBarNet(&bar_net);
    layer->get_IsSlant(&slant);
    if (IVeltaDrawHelper* helper = state.drawHelper.get()) {
        const SHORT radius = state.nodeRadius ? state.nodeRadius : state.unit;
        helper->put_PrintImage(1);
        helper->put_DispMode(style);
        helper->put_BarOffset(state.barOffset);
        helper->put_NodeRadius(radius);
        helper->put_ArrowLength(static_cast<SHORT>(3 * radius));
        helper->put_ArrowType(arrow);
        helper->put_UnitWidth(state.columnUnitWidth);
        helper->put_UnitHeight(state.rowUnitHeight);
        helper->put_BarHeight1(bar_height);
        helper->put_LeftLim(bar_left);
        helper->put_RightLim(bar_right);
        helper->put_IsBarNet(bar_net);
        helper->put_IsSlant(slant);
    }

    // A page draws what can fall on it: the layer's index gives that, and the rest is not
    // visited (only the progress line hears of every activity). Without an index, everything.
    ShownPart part;
    if (shown_part(layer, clip, part)) {
        if (mode == 0) {
            for (IUnknown* member : part.nodes)
                if (const ComPtr<IProjNode> node = render::query<IProjNode>(member, IID_IProjNode))
                    painter.PaintNode(dc, node.get(), clip);
        } else {
            for (IUnknown* member : part.nodes)
                if (const ComPtr<IProjNode> node = render::query<IProjNode>(member, IID_IProjNode))
                    node->put_IsVisible(1, PrintVisibilityInRect(node.get(), clip));
        }
        place_ends(part.acts);
        const bool is_current = render::same_object(layer, state.currentLayer);
        OLE_COLOR color = 0;
        layer->get_Color(&color);
        COLORREF layer_color = 0;
        OleTranslateColor(color, nullptr, &layer_color);
        for (IUnknown* member : part.acts)
            if (const ComPtr<IProjAct> act = render::query<IProjAct>(member, IID_IProjAct))
                painter.PaintActivity(dc, act.get(), clip, is_current, layer_color, mode, state.showHoliday);
        if (mode == 0 && actual) {
            const ComPtr<IProjLayerIndex> index = render::query<IProjLayerIndex>(layer, IID_IProjLayerIndex);
            if (!index || FAILED(index->CheckActualLines()))
                EachActivity(layer, [&](IProjAct* act) { layer->CheckActualLine(act); });
            // The progress line passes through activities anywhere in the layer: their ends are
            // placed for this page too.
            std::vector<IUnknown*> on_line;
            const ComPtr<IQThunderLine> thunder = render::query<IQThunderLine>(layer, IID_IQThunderLine);
            if (const ComPtr<IEnumVARIANT> walk = render::query<IEnumVARIANT>(thunder.get(), IID_IEnumVARIANT)) {
                walk->Reset();
                VARIANT v{};
                ULONG fetched = 0;
                while (walk->Next(1, &v, &fetched) == S_OK && fetched == 1)
                    if (v.punkVal) on_line.push_back(v.punkVal);
            }
            place_ends(on_line);
        }
    } else if (mode == 0) {
        EachNode(layer, [&](IProjNode* node) { painter.PaintNode(dc, node, clip); });
        DrawLayerActivities(dc, state, painter, layer, clip, actual != 0, 0);
    } else {
        UpdateNodePointsInRect(layer, clip);
        DrawLayerActivities(dc, state, painter, layer, clip, actual != 0, 1);
    }

    if (shift) OffsetWindowOrgEx(dc, 0, shift, nullptr);

    if (mode == 0) {
        EachComment(layer, [&](IUnknown* comment) { painter.PaintComment(dc, comment, clip); });
        if (actual) painter.PaintProgressLine(dc, layer, clip);
    }
}

}  // namespace schedra
