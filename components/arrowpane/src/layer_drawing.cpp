// The network of one layer in the view: nodes with their marks and names, activities through
// the draw helper with their names, date figures and status marks, comments, leaders and the
// progress line. The holiday pass draws only activities across holidays; the main pass draws
// everything.
#include <platform/com/color.h>
#include <platform/com/memory.h>
#include <platform/gdi/api.h>
#include <platform/storage/font.h>
#include <platform/text/number.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <limits>
#include <mutex>
#include <penline/iqline2.h>
#include <penline/iqrect2.h>
#include <penline/iveltadrawhelper.h>
#include <penline/iveltanodesymbols.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojcomments.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayerindex.h>
#include <schedra/iprojleader.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>
#include <schedra/iqsheetdc.h>
#include <schedra/iqthunderline.h>
#include <string>

#include "proj_view.h"
#include "view_geometry.h"
#include "view_paint.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

template <typename I> ComPtr<I> layer_face(IUnknown* unk)
{
    ComPtr<I> out;
    if (unk) unk->QueryInterface(uuidof<I>(), out.put_void());
    return out;
}

// The layer's identity: the key of what a paint keeps for each layer.
IUnknown* layer_identity(IProjLayer* layer)
{
    return ComPtr<IUnknown>(layer).query<IUnknown>().get();
}

LPWSTR layer_text_arg(std::u16string& text)
{
    return reinterpret_cast<LPWSTR>(text.data());
}

std::u16string layer_ascii(const char* s)
{
    std::u16string out;
    for (; *s; ++s)
        out.push_back(static_cast<char16_t>(*s));
    return out;
}

// The pens of one activity or leader: they belong to the attribute, which drops them when its
// cache is cleared.
struct LayerPens {
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    COLORREF colour = 0;
    SHORT width = 1;
    ComPtr<IQRect2> attribute;
};

}  // namespace

std::u16string ActivityDateText(SHORT format, LONG work, LONG term_without_holiday, LONG term)
{
    char text[64] = {};
    switch (format) {
    case 0:
        std::snprintf(text, sizeof text, "%d/%d/%d", static_cast<int>(work), static_cast<int>(term_without_holiday),
                      static_cast<int>(term));
        break;
    case 1:
        std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(work), static_cast<int>(term_without_holiday));
        break;
    case 2:
        std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(work), static_cast<int>(term));
        break;
    case 3:
        std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(term_without_holiday), static_cast<int>(term));
        break;
    case 4:
        std::snprintf(text, sizeof text, "%d", static_cast<int>(work));
        break;
    case 5:
        std::snprintf(text, sizeof text, "%d", static_cast<int>(term_without_holiday));
        break;
    case 6:
        std::snprintf(text, sizeof text, "%d", static_cast<int>(term));
        break;
    default:
        break;
    }
    return layer_ascii(text);
}

int ActivityHighlightType(LONG critical, LONG duration, LONG work)
{
    if (critical == 1) return 1;
    if (critical == 2) return duration < work ? 2 : 3;
    return duration < work ? 2 : 0;
}

namespace {

// The box attribute whose pens draw an activity: its own, else the first of the document's
// drawing attributes (or of the system defaults without them).
ComPtr<IQRect2> layer_pen_attribute(IUnknown* doc, IVeltaSystem* system, IUnknown* attribute, bool* from_defaults)
{
    *from_defaults = false;
    auto out = layer_face<IQRect2>(attribute);
    if (out) return out;
    IUnknown* first = nullptr;  // lent by the attributes
    if (auto attrs = layer_face<IVeltaDrawAttr>(doc))
        attrs->get_QRects(0, &first);
    else if (auto sys_attrs = layer_face<IVeltaDrawAttr>(system))
        sys_attrs->get_QRects(0, &first);
    *from_defaults = true;
    return layer_face<IQRect2>(first);
}

// The pens of the box attribute `pen_attribute` found by layer_pen_attribute.
LayerPens layer_make_pens(ComPtr<IQRect2> pen_attribute, bool from_defaults, SHORT act_style, SHORT line_style,
                          bool hide, SHORT hide_type)
{
    LayerPens out;
    out.attribute = std::move(pen_attribute);
    if (!out.attribute) return out;
    IQRect2* a = out.attribute.get();
    a->put_IsPrint(0);
    a->put_IsMeta(0);
    const bool dummy = line_style == 1 || line_style == 2;
    const bool bars = act_style == 2 || act_style == 3;
    LONG_PTR handle = 0;
    if (!hide || dummy) {
        if (SUCCEEDED(a->CreatePen(&handle))) out.pen = reinterpret_cast<HGDIOBJ>(handle);
        LONG_PTR brush = 0;
        if ((!from_defaults || bars) && SUCCEEDED(a->CreateBrush(&brush))) out.brush = reinterpret_cast<HGDIOBJ>(brush);
    } else {
        if (SUCCEEDED(a->CreateHidePen(hide_type, &handle))) out.pen = reinterpret_cast<HGDIOBJ>(handle);
        if (from_defaults && bars) out.brush = GetStockObject(NULL_BRUSH);
    }
    OLE_COLOR colour = 0;
    a->get_LineColor(&colour);
    out.colour = PaintColour(colour);
    a->get_LineWidth(&out.width);
    return out;
}

// The pens of an activity's attribute as layer_make_pens makes them, lent by `shared` where an
// attribute of the same value made them earlier in the pass. `*keep_cache` tells whether the
// attribute's cache must stay until the pass ends (it made pens that are lent); otherwise the
// caller clears it after the activity, as it does for pens made for the activity alone.
LayerPens layer_shared_pens(SharedPens* shared, ComPtr<IQRect2> pen_attribute, bool from_defaults, SHORT act_style,
                            SHORT line_style, bool hide, SHORT hide_type, bool* keep_cache)
{
    *keep_cache = false;
    if (!shared || !pen_attribute)
        return layer_make_pens(std::move(pen_attribute), from_defaults, act_style, line_style, hide, hide_type);
    SharedPens::Key key;
    SHORT pattern = 0, pattern_ext = 0, shadow_x = 0, shadow_y = 0;
    OLE_COLOR fore = 0, back = 0, shadow = 0;
    VARIANT_BOOL has_shadow = 0;
    if (pen_attribute->GetProperty(&key.line_style, &key.line_width, &key.line_colour, &fore, &back, &pattern,
                                   &pattern_ext, &has_shadow, &shadow, &shadow_x, &shadow_y) != S_OK)
        return layer_make_pens(std::move(pen_attribute), from_defaults, act_style, line_style, hide, hide_type);
    const bool dummy = line_style == 1 || line_style == 2;
    const bool bars = act_style == 2 || act_style == 3;
    if (!hide || dummy) {
        key.brush = !from_defaults || bars ? 1 : 0;
    } else {
        key.hide_type = hide_type;
        key.brush = from_defaults && bars ? 2 : 0;
    }
    if (key.brush == 1) {
        // The fill is told by its pattern, hatch and colour; a hatch the attribute answers
        // only as out of range does not tell which the brush takes, so it is not shared.
        if (pattern == 4 || (pattern == 3 && pattern_ext < 0))
            return layer_make_pens(std::move(pen_attribute), from_defaults, act_style, line_style, hide, hide_type);
        key.pattern = pattern;
        key.pattern_ext = pattern_ext;
        key.fore = fore;
    }
    for (const SharedPens::Entry& entry : shared->entries) {
        if (!(entry.key == key)) continue;
        // As layer_make_pens leaves the attribute, which the helper may still ask for pens.
        pen_attribute->put_IsPrint(0);
        pen_attribute->put_IsMeta(0);
        *keep_cache = entry.owner.get() == pen_attribute.get();
        LayerPens out;
        out.pen = entry.pen;
        out.brush = entry.brush;
        out.colour = entry.colour;
        out.width = entry.width;
        out.attribute = std::move(pen_attribute);
        return out;
    }
    LayerPens made = layer_make_pens(pen_attribute, from_defaults, act_style, line_style, hide, hide_type);
    shared->entries.push_back(SharedPens::Entry{key, made.pen, made.brush, made.colour, made.width, pen_attribute});
    *keep_cache = true;
    return made;
}

LayerPens layer_make_pens(IUnknown* doc, IVeltaSystem* system, SHORT act_style, SHORT line_style, bool hide,
                          SHORT hide_type, IUnknown* attribute)
{
    bool from_defaults = false;
    ComPtr<IQRect2> pen_attribute = layer_pen_attribute(doc, system, attribute, &from_defaults);
    return layer_make_pens(std::move(pen_attribute), from_defaults, act_style, line_style, hide, hide_type);
}

// The step between an activity's line and its texts: 1, or the bar's half height and 1 for bars
// whose texts sit against the bar.
LONG layer_text_step(IProjAct* act, SHORT act_style, SHORT shape, POINT p1, POINT p2, LONG bar_offset)
{
    const bool bars = act_style == 2 || act_style == 3;
    if (!bars || !((shape >= 3 && shape <= 6) || (shape == 0 && p1.y == p2.y))) return 1;
    SHORT height = 0;
    act->get_BarHeight1(&height);
    return MulDiv(bar_offset, height, 100) + 1;
}

}  // namespace

void CProjView::PlaceNodeForPaint(IUnknown* member, IProjNode* node, const RECT& rect,
                                  std::vector<ComPtr<IUnknown>>* to_draw)
{
    POINT pt{0, 0};
    const bool placed = SUCCEEDED(node->RecalcPosition(0, &pt));
    const bool inside = pt.x >= rect.left && pt.x < rect.right + 3 && pt.y >= rect.top && pt.y < rect.bottom;
    node->put_IsVisible(0, inside ? 1 : 0);
    if (!paint_.nodes_seen.active()) return;
    // The collections lend their nodes by identity as a rule, so the node is kept under the
    // pointer lent: an activity whose end is not found under it asks the node itself. A node
    // that could not be placed keeps its earlier point: the activities and the nodes' pass ask it.
    if (placed) {
        paint_.nodes_seen.put(member, NodeSeen{pt, inside});
        if (paint_.placing) paint_.placing->emplace_back(member, NodeSeen{pt, inside});
    }
    if (to_draw && (inside || !placed)) to_draw->push_back(ComPtr<IProjNode>(node).query<IUnknown>());
}

void CProjView::PlaceNodeOnce(IUnknown* member)
{
    if (!member || !paint_.nodes_seen.active() || paint_.nodes_seen.find(member)) return;
    if (auto node = layer_face<IProjNode>(member)) PlaceNodeForPaint(member, node.get(), paint_.network, nullptr);
}

namespace {

// How many times any view has placed the nodes of a layer afresh, by the layer's identity. The
// nodes keep the points and visible marks of the view that placed them last: a view's kept answer
// stands only while no view (a second one of the same document among them) has placed that
// layer's nodes since it was made. A layer gone leaves its count behind, which at worst costs a
// later layer at the same address one placing more.
struct NodePlacings {
    std::mutex lock;
    std::unordered_map<IUnknown*, ULONGLONG> counts;

    ULONGLONG now(IUnknown* layer)
    {
        std::lock_guard hold(lock);
        const auto at = counts.find(layer);
        return at == counts.end() ? 0 : at->second;
    }
    ULONGLONG placed(IUnknown* layer)
    {
        std::lock_guard hold(lock);
        return ++counts[layer];
    }
};

NodePlacings& node_placings()
{
    static NodePlacings placings;
    return placings;
}

}  // namespace

void CProjView::UpdateNodeVisibility(IProjLayer* layer, const RECT& rect)
{
    if (!layer) return;
    ComPtr<IUnknown> nodes;
    if (FAILED(layer->get_Nodes(nodes.put())) || !nodes) return;
    const bool painting = paint_.nodes_seen.active();
    std::vector<ComPtr<IUnknown>>* to_draw = nullptr;
    if (painting) {
        paint_.network = rect;
        to_draw = &paint_.nodes_to_draw[layer_identity(layer)];
        to_draw->clear();
        // The layer's index gives the nodes and activities that can show: only those are placed
        // and walked, with the ends of those activities that lie outside.
        std::vector<IUnknown*> shown, found;
        std::vector<BYTE> kinds;
        auto index = paint_.use_layer_index ? layer_face<IProjLayerIndex>(layer) : ComPtr<IProjLayerIndex>();
        ULONGLONG generation = 0;
        // Nothing the update reads has changed since the last paint: its answer stands, and the
        // nodes hold the points and marks it gave them.
        ViewPaintState::VisibilityKept key;
        if (index && SUCCEEDED(index->get_Generation(&key.generation)) &&
            SUCCEEDED(index->get_InputsGeneration(&key.inputs))) {
            key.rect = rect;
            key.reach = ActivityReachBound(layer);
            key.text_char_bound = paint_.text_char_bound;
            key.figure_width = paint_.figure_width;
            key.same_sheet = IndexSharesSheet(layer);
            key.sheet = paint_sheet_mapping();
            key.placings = node_placings().now(layer_identity(layer));
            const auto kept = paint_.visibilities.find(layer_identity(layer));
            if (kept != paint_.visibilities.end() && same_visibility_inputs(kept->second, key)) {
                for (const auto& [member, seen] : kept->second.seen)
                    paint_.nodes_seen.put(member, seen);
                to_draw->reserve(kept->second.to_draw.size());
                for (IUnknown* node : kept->second.to_draw)
                    to_draw->push_back(ComPtr<IUnknown>(node));
                paint_.acts_to_walk[layer_identity(layer)] = kept->second.acts;
                if (!kept->second.walked.empty())
                    paint_.acts_seen[layer_identity(layer)] = std::move(kept->second.walked);
                paint_.walks_to_keep.push_back(layer_identity(layer));
                return;
            }
        } else {
            key.inputs = 0;
        }
        paint_.visibilities.erase(layer_identity(layer));
        key.placings = node_placings().placed(layer_identity(layer));
        std::vector<std::pair<IUnknown*, NodeSeen>> placing;
        struct Recording {
            ViewPaintState& state;
            Recording(ViewPaintState& s, std::vector<std::pair<IUnknown*, NodeSeen>>* into) : state(s)
            {
                state.placing = into;
            }
            ~Recording() { state.placing = nullptr; }
        } recording(paint_, key.inputs ? &placing : nullptr);
        std::vector<LONG> gaps, name_lengths;
        if (index &&
            index->FindInRectSplit(0, &rect, ActivityReachBound(layer), &shown, &found, &kinds, &gaps, &name_lengths) ==
                S_OK &&
            gaps.size() == found.size() && name_lengths.size() == found.size() && kinds.size() == found.size() &&
            SUCCEEDED(index->get_Generation(&generation))) {
            ViewPaintState::LayerPlacement& before = paint_.placements[layer_identity(layer)];
            const bool kept = before.generation == generation && before.rect.left == rect.left &&
                              before.rect.top == rect.top && before.rect.right == rect.right &&
                              before.rect.bottom == rect.bottom;
            if (kept) {
                for (IUnknown* member : shown)
                    if (auto node = layer_face<IProjNode>(member)) PlaceNodeForPaint(member, node.get(), rect, to_draw);
            } else {
                // A changed network or pane: every node is placed once.
                ForEachMember<IProjNodes>(nodes.get(), [&](IUnknown* member) {
                    if (auto node = layer_face<IProjNode>(member)) PlaceNodeForPaint(member, node.get(), rect, to_draw);
                    return true;
                });
            }
            // Walked: every activity whose route can reach the network, those shown by their
            // shapes' rules whose texts stand on its rows near enough to reach it, and those
            // whose texts can stand anywhere (a leader, a font of their own, upright text),
            // which the index tells apart as it keeps them.
            std::vector<IUnknown*> acts;
            std::vector<std::size_t> walked_at;  // their places in `found`
            acts.reserve(found.size());
            walked_at.reserve(found.size());
            const bool same_sheet = IndexSharesSheet(layer);
            for (std::size_t i = 0; i < found.size(); ++i)
                if (kinds[i] == 0 || kinds[i] == 3 || !same_sheet ||
                    (kinds[i] == 1 && ActivityTextCanReach(found[i], gaps[i], name_lengths[i]))) {
                    acts.push_back(found[i]);
                    walked_at.push_back(i);
                }
            // The ends of the walked activities, placed now and kept for the next paint.
            std::vector<IUnknown*> ends;
            ends.reserve(2 * acts.size());
            for (IUnknown* member : acts) {
                auto act = layer_face<IProjAct>(member);
                if (!act) continue;
                ComPtr<IUnknown> start, end;
                act->get_StartNode(start.put());
                act->get_EndNode(end.put());
                PlaceNodeOnce(start.get());
                PlaceNodeOnce(end.get());
                ends.push_back(start.get());
                ends.push_back(end.get());
            }
            // The drawing helper keeps the settings of the last activity the visibility rules
            // show, which the marks and hit tests after the paint use: when that one is not
            // walked it is walked too (it draws nothing on the network).
            std::vector<IUnknown*> scanned;
            if (IUnknown* last = LastShownActivity(found, walked_at, rect, &scanned)) {
                const auto at = std::upper_bound(
                    walked_at.begin(), walked_at.end(),
                    static_cast<std::size_t>(std::find(found.begin(), found.end(), last) - found.begin()));
                acts.insert(acts.begin() + (at - walked_at.begin()), last);
            }
            // (The last shown activity, when it was added, has its ends among the scanned.)
            std::vector<IUnknown*> placed = std::move(shown);
            placed.insert(placed.end(), scanned.begin(), scanned.end());
            placed.insert(placed.end(), ends.begin(), ends.end());
            // The nodes the last paint placed that this one did not: their points move out of
            // the network now.
            if (kept)
                for (IUnknown* member : before.placed)
                    if (member && !paint_.nodes_seen.find(member))
                        if (auto node = layer_face<IProjNode>(member))
                            PlaceNodeForPaint(member, node.get(), rect, to_draw);
            before.generation = generation;
            before.rect = rect;
            before.placed = std::move(placed);
            // Kept only when the search was made for the generation the key read and nothing
            // changed while the nodes were placed; and not after every node was placed, which
            // the next paint would then put back one by one: the paint after it keeps the few
            // that can show.
            ULONGLONG inputs_after = 0;
            if (kept && key.inputs && generation == key.generation &&
                SUCCEEDED(index->get_InputsGeneration(&inputs_after)) && inputs_after == key.inputs) {
                key.seen = std::move(placing);
                key.to_draw.reserve(to_draw->size());
                for (const ComPtr<IUnknown>& node : *to_draw)
                    key.to_draw.push_back(node.get());
                key.acts = acts;
                paint_.visibilities[layer_identity(layer)] = std::move(key);
                paint_.walks_to_keep.push_back(layer_identity(layer));
            }
            paint_.acts_to_walk[layer_identity(layer)] = std::move(acts);
            return;
        }
        paint_.acts_to_walk.erase(layer_identity(layer));
        paint_.placements.erase(layer_identity(layer));
    } else {
        node_placings().placed(layer_identity(layer));
    }
    ForEachMember<IProjNodes>(nodes.get(), [&](IUnknown* member) {
        auto node = layer_face<IProjNode>(member);
        if (node) PlaceNodeForPaint(member, node.get(), rect, to_draw);
        return true;
    });
}

bool CProjView::same_visibility_inputs(const ViewPaintState::VisibilityKept& a, const ViewPaintState::VisibilityKept& b)
{
    return a.inputs == b.inputs && a.generation == b.generation && a.rect.left == b.rect.left &&
           a.rect.top == b.rect.top && a.rect.right == b.rect.right && a.rect.bottom == b.rect.bottom &&
           a.reach == b.reach && a.text_char_bound == b.text_char_bound && a.figure_width == b.figure_width &&
           a.same_sheet == b.same_sheet && a.sheet == b.sheet && a.placings == b.placings;
}

const std::vector<LONG>& CProjView::paint_sheet_mapping()
{
    if (!paint_.nodes_seen.active()) {
        paint_.sheet_map = sheet_mapping();
        return paint_.sheet_map;
    }
    if (!paint_.sheet_map_made) {
        paint_.sheet_map = sheet_mapping();
        paint_.sheet_map_made = true;
    }
    return paint_.sheet_map;
}

SIZE CProjView::ActivityTextExtent(HDC hdc, std::u16string_view text)
{
    ViewPaintState::TextSizes& kept = paint_.text_sizes;
    if (!kept.selected || GetCurrentObject(hdc, OBJ_FONT) != kept.selected) return TextExtent(hdc, text);
    if (const SIZE* found = kept.find(text)) return *found;
    const SIZE size = TextExtent(hdc, text);
    kept.put(text, size);
    return size;
}

namespace {

std::uint64_t text_hash(std::u16string_view text)
{
    return std::hash<std::u16string_view>{}(text);
}

}  // namespace

const SIZE* ViewPaintState::TextSizes::find(std::u16string_view text) const
{
    if (text.size() > Cell::kInline) {
        const auto at = longer.find(std::u16string(text));
        return at == longer.end() ? nullptr : &at->second;
    }
    if (cells.empty()) return nullptr;
    const std::uint64_t hash = text_hash(text);
    const std::size_t mask = cells.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Cell& cell = cells[i];
        if (cell.length == Cell::kEmpty) return nullptr;
        if (cell.hash == hash && cell.length == text.size() &&
            std::char_traits<char16_t>::compare(cell.text, text.data(), text.size()) == 0)
            return &cell.size;
    }
}

void ViewPaintState::TextSizes::put(std::u16string_view text, SIZE size)
{
    if (text.size() > Cell::kInline) {
        longer[std::u16string(text)] = size;
        return;
    }
    auto place = [](std::vector<Cell>& into, const Cell& cell) {
        const std::size_t mask = into.size() - 1;
        std::size_t i = cell.hash & mask;
        while (into[i].length != Cell::kEmpty)
            i = (i + 1) & mask;
        into[i] = cell;
    };
    if (2 * (cells_used + 1) > cells.size()) {
        std::vector<Cell> grown(std::max<std::size_t>(4096, 2 * cells.size()));
        for (const Cell& cell : cells)
            if (cell.length != Cell::kEmpty) place(grown, cell);
        cells = std::move(grown);
    }
    Cell cell;
    cell.hash = text_hash(text);
    cell.length = static_cast<std::uint16_t>(text.size());
    std::char_traits<char16_t>::copy(cell.text, text.data(), text.size());
    cell.size = size;
    // Asked only for a text `find` did not find: no cell holds it yet.
    place(cells, cell);
    ++cells_used;
}

bool CProjView::IndexSharesSheet(IProjLayer* layer) const
{
    // The index places objects on the sheet of the layer's document: its distances and cells
    // are the view's when the view draws on that same sheet.
    ComPtr<IUnknown> doc;
    if (!layer || !sheet_ || FAILED(layer->get_Document(doc.put())) || !doc) return false;
    const auto sheet = layer_face<IQSheetDC>(doc.get());
    return sheet && sheet.query<IUnknown>().get() == sheet_.query<IUnknown>().get();
}

LONG CProjView::ActivityReachBound(IProjLayer* layer) const
{
    // More than the painter's test of an activity's reach (bends within a row, arrowheads, bars
    // of up to twice the layer's height with their shadows, pens) and than the half height of its
    // texts about their anchor at the usual sizes.
    SHORT bar_height = 50;
    if (layer) layer->get_BarHeight1(&bar_height);
    const LONG bars =
        2 * MulDiv(layout_.bar_offset, std::max<LONG>(std::abs(bar_height), 100), 100) + std::abs(paint_.bar_height2);
    return 2 * layout_.row_height + layout_.column_width + 2 * layout_.bar_offset + bars + 96;
}

namespace {

// The farthest an activity's texts reach from its columns: half the wider of the name and the
// longest date text, with pens of any usual width and the margins of the anchor's rounding.
long long text_reach(long long name_width, LONG figure_width)
{
    const long long figures = 36LL * (figure_width + 1);
    return std::max(name_width, figures) / 2 + 2 * 40 + 4 + 16 + 8;
}

}  // namespace

bool CProjView::ActivityTextCanReach(IUnknown* member, LONG gap, LONG name_length) const
{
    if (paint_.text_char_bound <= 0) return true;
    // Near enough by its date texts alone: the name is not needed.
    if (gap <= text_reach(0, paint_.figure_width)) return true;
    if (name_length < 0) {
        auto act = layer_face<IProjAct>(member);
        if (!act) return true;
        platform::Bstr name;
        act->get_Name(name.put());
        name_length = static_cast<LONG>(name.view().size());
    }
    // As the painter's test.
    return gap <= text_reach(static_cast<long long>(name_length) * paint_.text_char_bound, paint_.figure_width);
}

IUnknown* CProjView::LastShownActivity(const std::vector<IUnknown*>& found, const std::vector<std::size_t>& walked_at,
                                       const RECT& rect, std::vector<IUnknown*>* placed)
{
    // From the end of the list: the first activity the rules show decides. A walked one shows
    // itself; one that is not is returned to be walked.
    std::size_t next_walked = walked_at.size();
    for (std::size_t i = found.size(); i-- > 0;) {
        const bool walked = next_walked > 0 && walked_at[next_walked - 1] == i;
        if (walked) --next_walked;
        auto act = layer_face<IProjAct>(found[i]);
        if (!act) continue;
        ComPtr<IUnknown> start, end;
        act->get_StartNode(start.put());
        act->get_EndNode(end.put());
        PlaceNodeOnce(start.get());
        PlaceNodeOnce(end.get());
        if (!walked) {
            placed->push_back(start.get());
            placed->push_back(end.get());
        }
        POINT p1{}, p2{};
        if (!ActivityEndsIn(act.get(), rect, sheet_.get(), &p1, &p2, &paint_.nodes_seen)) continue;
        return walked ? nullptr : found[i];
    }
    return nullptr;
}

void CProjView::DrawLayer(HDC hdc, IProjLayer* layer, const RECT& rect, bool holiday_pass, bool current)
{
    if (!layer) return;
    LONG actual = 0;
    layer->get_IsActualLine(&actual);
    if (!holiday_pass && actual) layer->InitActualLine(input_mode_ == 4 && current ? 1 : 0);
    // Layers other than the current one are drawn lower by their offset.
    LONG shift = 0;
    if (!current) {
        SHORT offset = 0;
        layer->get_Offset(&offset);
        shift = -(2 * offset * layout_.bar_offset) / 3;
        if (shift) OffsetWindowOrgEx(hdc, 0, shift, nullptr);
    }
    auto remove_offset = [&] {
        if (shift) OffsetWindowOrgEx(hdc, 0, -shift, nullptr);
        shift = 0;
    };
    SHORT style = 0, arrow_type = 0, bar_height = 50, bar_left = 0, bar_right = 0;
    LONG slant = 0, bar_net = 0;
    layer->get_ActivityStyle(&style);
    if (IVeltaDrawHelper* h = draw_helper_.get()) {
        layer->get_ArrowType(&arrow_type);
        layer->get_IsSlant(&slant);
        layer->get_BarHeight1(&bar_height);
        layer->get_BarLeft(&bar_left);
        layer->get_BarRight(&bar_right);
        layer->get_IsBarNet(&bar_net);
        h->put_PrintImage(0);
        h->put_DispMode(style);
        h->put_NodeRadius(layout_.node_radius);
        h->put_BarOffset(layout_.bar_offset);
        h->put_ArrowLength(layout_.bar_offset);
        h->put_UnitWidth(layout_.column_width);
        h->put_UnitHeight(layout_.row_height);
        h->put_ArrowType(arrow_type);
        h->put_IsSlant(slant);
        h->put_BarHeight1(bar_height);
        h->put_LeftLim(bar_left);
        h->put_RightLim(bar_right);
        h->put_IsBarNet(bar_net);
    }
    if (holiday_pass) {
        // No combo buttons while only the holiday crossings are drawn.
        const LONG combo = item_combo_;
        item_combo_ = 0;
        UpdateNodeVisibility(layer, rect);
        draw_layer_activities(hdc, layer, rect, false, true, current);
        item_combo_ = combo;
        remove_offset();
        return;
    }
    draw_layer_nodes(hdc, layer, rect, current);
    draw_layer_activities(hdc, layer, rect, actual != 0, false, current);
    remove_offset();
    ComPtr<IUnknown> comments;
    if (SUCCEEDED(layer->get_Comments(comments.put())) && comments)
        ForEachMember<IProjComments>(comments.get(), [&](IUnknown* member) {
            if (auto comment = layer_face<IProjComment>(member)) draw_comment(hdc, comment.get());
            return true;
        });
    if (actual) draw_progress_line(hdc, layer, rect);
}

// Node symbols waiting to be drawn together, in their order, in the context's pen and brush as
// they stand: the helper sets a run of symbols at less cost than each alone.
struct NodeSymbolRun {
    HDC hdc = nullptr;
    SHORT mode = 0;
    platform::ComPtr<IVeltaNodeSymbols> symbols;
    std::vector<SHORT> styles;
    std::vector<POINT> points;

    void add(SHORT style, POINT pt)
    {
        styles.push_back(style);
        points.push_back(pt);
    }
    void draw()
    {
        if (!styles.empty())
            symbols->DrawNodes(hdc, static_cast<ULONG>(styles.size()), styles.data(), points.data(), mode);
        styles.clear();
        points.clear();
    }
};

void CProjView::draw_layer_nodes(HDC hdc, IProjLayer* layer, const RECT& rect, bool current)
{
    (void)rect;
    ComPtr<IUnknown> nodes, current_node, start_node;
    SHORT act_style = 0, text_style = 0;
    OLE_COLOR colour = 0;
    layer->get_Nodes(nodes.put());
    layer->get_ActivityStyle(&act_style);
    layer->get_TextStyle(&text_style);
    layer->get_CurrentNode(current_node.put());
    layer->get_Color(&colour);
    layer->get_StartNode(start_node.put());
    const COLORREF rgb = PaintColour(colour);
    const ComPtr<IUnknown> current_id = current_node ? current_node.query<IUnknown>() : ComPtr<IUnknown>();
    const ComPtr<IUnknown> start_id = start_node ? start_node.query<IUnknown>() : ComPtr<IUnknown>();
    platform::GdiOwner<HPEN> pen(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT)));
    platform::GdiOwner<HBRUSH> brush(CreateSolidBrush(current ? GetSysColor(COLOR_WINDOWTEXT) : rgb));
    platform::GdiOwner<HPEN> mark_pen(CreatePen(PS_SOLID, 1, RGB(255, 32, 0)));
    platform::GdiOwner<HBRUSH> mark_brush(CreateSolidBrush(RGB(255, 32, 0)));
    const HGDIOBJ old_pen = SelectObject(hdc, pen.get());
    const HGDIOBJ old_brush = SelectObject(hdc, brush.get());
    if (draw_helper_) draw_helper_->put_ArrowColor(rgb);
    NodeSymbolRun run;
    run.hdc = hdc;
    run.mode = act_style;
    if (draw_helper_) run.symbols = draw_helper_.query<IVeltaNodeSymbols>();
    NodeSymbolRun* const running = run.symbols ? &run : nullptr;
    auto draw_one = [&](IUnknown* id, IProjNode* node) {
        const bool is_start = start_id && id == start_id.get();
        if (current && current_id && id == current_id.get()) {
            // The symbols waiting take the layer's pen and brush.
            if (running) running->draw();
            SelectObject(hdc, mark_pen.get());
            SelectObject(hdc, mark_brush.get());
            if (draw_helper_) draw_helper_->put_ArrowColor(RGB(255, 32, 0));
            draw_node(hdc, node, current, is_start, act_style, text_style);
            if (draw_helper_) draw_helper_->put_ArrowColor(rgb);
            SelectObject(hdc, brush.get());
            SelectObject(hdc, pen.get());
        } else {
            draw_node(hdc, node, current, is_start, act_style, text_style, running);
        }
    };
    // During a paint the layer's visibility update left the nodes that can show, in order.
    const auto listed =
        paint_.nodes_seen.active() ? paint_.nodes_to_draw.find(layer_identity(layer)) : paint_.nodes_to_draw.end();
    if (listed != paint_.nodes_to_draw.end()) {
        for (const ComPtr<IUnknown>& id : listed->second)
            if (auto node = layer_face<IProjNode>(id.get())) draw_one(id.get(), node.get());
    } else if (nodes) {
        ForEachMember<IProjNodes>(nodes.get(), [&](IUnknown* member) {
            // A node this paint found outside the network draws nothing. The collections lend their
            // members by identity as a rule: a node found under the pointer lent needs no question.
            const NodeSeen* seen = paint_.nodes_seen.find(member);
            const ComPtr<IUnknown> id = seen ? ComPtr<IUnknown>(member) : layer_face<IUnknown>(member);
            if (!seen) seen = paint_.nodes_seen.find(id.get());
            if (seen && !seen->visible) return true;
            if (auto node = layer_face<IProjNode>(member)) draw_one(id.get(), node.get());
            return true;
        });
    }
    if (running) running->draw();
    SelectObject(hdc, old_brush ? old_brush : GetStockObject(WHITE_BRUSH));
    SelectObject(hdc, old_pen ? old_pen : GetStockObject(BLACK_PEN));
}

void CProjView::draw_node(HDC hdc, IProjNode* node, bool current, bool start, SHORT act_style, SHORT text_style,
                          NodeSymbolRun* run)
{
    (void)text_style;
    const POINT pt = NodePoint(node, false);
    LONG visible = 0;
    node->get_IsVisible(0, &visible);
    if (!visible) return;
    const LONG r = layout_.node_radius;
    SHORT style = 0;
    LONG fixed = 0;
    node->get_Style(&style);
    node->get_IsFix(&fixed);
    const bool symbol = (style != 0 && style != 1) || current || act_style <= 1;
    if (run) {
        // A node without a ring, a half symbol, a shared mark or a name shows its symbol alone:
        // it waits with the others. Anything else draws after those waiting.
        bool alone = !fixed && !start && style != 10;
        if (alone) {
            ComPtr<IUnknown> common;
            alone = !(SUCCEEDED(node->get_CommonNode(common.put())) && common);
        }
        if (alone && style != 0) {
            platform::Bstr name;
            node->get_Name(name.put());
            alone = name.view().empty();
        }
        if (alone) {
            if (symbol) run->add(style, pt);
            return;
        }
        run->draw();
    }
    if (fixed || start) {
        LONG d = 0;
        if (style == 0 || style == 1)
            d = act_style <= 1 ? 0 : -(2 * r + 2);
        else if (style == 4 || style == 5)
            d = -(2 * r + 2);
        else if (style == 6 || style == 7)
            d = 2 * r + 2;
        const LONG g = r + 2, x = pt.x, y = pt.y + d, k = g / 2;
        const POINT ring[13] = {{x - g, y},     {x - g, y - k}, {x - k, y - g}, {x, y - g},     {x + k, y - g},
                                {x + g, y - k}, {x + g, y},     {x + g, y + k}, {x + k, y + g}, {x, y + g},
                                {x - k, y + g}, {x - g, y + k}, {x - g, y}};
        BYTE kinds[13];
        kinds[0] = PT_MOVETO;
        std::fill(kinds + 1, kinds + 13, PT_BEZIERTO);
        const HGDIOBJ old_brush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
        PolyDraw(hdc, ring, kinds, 13);
        SelectObject(hdc, old_brush);
    }
    if (IVeltaDrawHelper* h = draw_helper_.get()) {
        if (style == 10) {
            SHORT code = 0;
            node->GetHalfNodeCode(&code);
            h->DrawHalfNode(hdc, style, pt, act_style, code);
        } else if (symbol) {
            h->DrawNode(hdc, style, pt, act_style);
        }
    }
    ComPtr<IUnknown> common;
    if (SUCCEEDED(node->get_CommonNode(common.put())) && common) {
        platform::GdiOwner<HPEN> red(CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
        const HGDIOBJ before = SelectObject(hdc, red.get());
        Ellipse(hdc, pt.x + r + 2, pt.y - r - 4, pt.x + r + 4, pt.y - r - 2);
        SelectObject(hdc, before);
    }
    // A plain node shows no name: it is not read.
    if (style == 0) return;
    platform::Bstr name_b;
    node->get_Name(name_b.put());
    if (name_b.view().empty()) return;
    std::u16string name(name_b.view());
    ComPtr<IFontDisp> font;
    SHORT align = 0;
    LONG vertical = 0;
    OLE_COLOR colour = 0;
    node->get_TextFont(font.put());
    node->get_TextAlign(&align);
    node->get_IsVert(&vertical);
    node->get_TextColor(&colour);
    const HGDIOBJ old_font =
        font       ? (vertical ? SelectScaledVerticalFont(hdc, font.get()) : SelectScaledFont(hdc, font.get()))
        : vertical ? SelectDefaultVerticalFont(hdc)
                   : nullptr;
    const COLORREF old_colour = SetTextColor(hdc, PaintColour(colour));
    POINT anchor = pt;
    int code = 14;
    GetNodeTextAnchor(node, anchor, code, r);
    ComPtr<IUnknown> leader_unk;
    node->get_Leader(leader_unk.put());
    const auto leader = layer_face<IProjLeader>(leader_unk.get());
    LONG offset = 0;
    SHORT text_align = align;
    if (!leader) {
        code = 14;
    } else {
        leader->get_Offset(&offset);
        if ((static_cast<ULONG>(offset) >> 16) != 0) {
            code = 6;
            text_align = 8;
        } else if (offset != 0) {
            code = 14;
            text_align = 6;
        }
    }
    RECT box = GetTextRect(hdc, anchor, name, code, vertical != 0);
    if (leader) leader->put_Size(((box.bottom - box.top + 2) << 16) | ((box.right - box.left + 1) & 0xFFFF));
    if (!leader || offset == 0) {
        OffsetNodeTextRect(node, box);
    } else {
        ComPtr<IUnknown> layer_unk, attribute;
        node->get_Layer(layer_unk.put());
        if (auto layer = layer_face<IProjLayer>(layer_unk.get())) layer->get_DrawAttribute(0, attribute.put());
        const LayerPens pens = layer_make_pens(document_.get(), system_.get(), act_style, 0, false, 3, attribute.get());
        const HGDIOBJ old_pen = pens.pen ? SelectObject(hdc, pens.pen) : nullptr;
        OLE_COLOR old_arrow = 0;
        if (draw_helper_) {
            draw_helper_->get_ArrowColor(&old_arrow);
            draw_helper_->put_ArrowWeight(1);
            draw_helper_->put_ArrowColor(pens.colour);
        }
        box = GetLeaderTextRect(leader.get(), anchor);
        draw_leader_line(hdc, leader.get(), box, anchor, code, text_style);
        if (draw_helper_) draw_helper_->put_ArrowColor(old_arrow);
        if (old_pen) SelectObject(hdc, old_pen);
    }
    if (draw_helper_) draw_helper_->DrawAttrText(hdc, &box, layer_text_arg(name), text_align, vertical, 2);
    if (old_font) RestoreFont(hdc, old_font);
    SetTextColor(hdc, old_colour);
}

void CProjView::draw_layer_activities(HDC hdc, IProjLayer* layer, const RECT& rect, bool progress_line,
                                      bool holiday_pass, bool current)
{
    LONG show_holiday = 1;
    if (auto plan = document_.query<IPlanwork>()) plan->get_IsShowHoliday(&show_holiday);
    ComPtr<IUnknown> acts;
    SHORT act_style = 0, text_style = 0, date_format = 0, holiday_style = 3;
    layer->get_Activities(acts.put());
    layer->get_ActivityStyle(&act_style);
    layer->get_TextStyle(&text_style);
    layer->get_DateFormat(&date_format);
    layer->get_HolidayStyle(&holiday_style);
    if (!show_holiday) holiday_style = 3;
    if (!acts) return;
    // Activities whose drawing cannot reach the clip are passed over. The helper keeps the
    // settings of the last activity drawn for the marks and hit tests that follow, so the last one
    // the visibility rules show is drawn in any case (it changes no pixel when off the clip).
    ActivityCull cull;
    cull.clip_kind = GetClipBox(hdc, &cull.clip);
    const bool culling = cull.clip_kind != ERROR;
    TEXTMETRICW metrics{};
    if (GetTextMetricsW(hdc, &metrics)) cull.line_height = metrics.tmHeight + metrics.tmExternalLeading;
    if (culling && holiday_pass) KeepHolidayStrips(hdc, cull);
    if (culling && !holiday_pass)
        for (const char16_t c : std::u16string_view(u"0123456789/-"))
            cull.widest_figure = std::max(cull.widest_figure, TextExtent(hdc, std::u16string_view(&c, 1)).cx);
    ComPtr<IProjAct> passed_over_last;
    // The layer's index gave the activities that can show; the others are not walked.
    const auto candidates =
        paint_.nodes_seen.active() ? paint_.acts_to_walk.find(layer_identity(layer)) : paint_.acts_to_walk.end();
    const bool walking_candidates = candidates != paint_.acts_to_walk.end();
    // The activities' pens are shared by value for this pass; the owners' caches give them back
    // when it ends.
    struct Sharing {
        ViewPaintState& state;
        SharedPens* outer;
        SharedPens pens;
        explicit Sharing(ViewPaintState& s) : state(s), outer(s.shared_pens)
        {
            state.shared_pens = state.share_pens ? &pens : nullptr;
        }
        ~Sharing() { state.shared_pens = outer; }
    } sharing(paint_);
    auto one = [&](IProjAct* act, ActivitySeen* seen) {
        const ActivityPaint done = draw_activity(hdc, act, rect, current, holiday_pass, act_style, text_style,
                                                 date_format, holiday_style, culling ? &cull : nullptr, seen);
        if (done == ActivityPaint::OffClip)
            passed_over_last = ComPtr<IProjAct>(act);
        else if (done == ActivityPaint::Drawn)
            passed_over_last = nullptr;
        if (!holiday_pass && progress_line && !walking_candidates) layer->CheckActualLine(act);
    };
    // During a paint the first walk over the layer's activities keeps them for the next one.
    std::vector<ActivitySeen>* kept = nullptr;
    if (paint_.nodes_seen.active()) {
        const auto [at, first] = paint_.acts_seen.try_emplace(layer_identity(layer));
        if (!first) {
            for (ActivitySeen& seen : at->second)
                one(seen.act.get(), &seen);
        } else {
            kept = &at->second;
        }
    }
    auto walk_one = [&](IUnknown* member) {
        auto act = layer_face<IProjAct>(member);
        if (!act) return true;
        if (!kept) {
            one(act.get(), nullptr);
            return true;
        }
        kept->push_back(ActivitySeen{std::move(act)});
        one(kept->back().act.get(), &kept->back());
        return true;
    };
    if (kept && walking_candidates) {
        kept->reserve(candidates->second.size());
        for (IUnknown* member : candidates->second)
            walk_one(member);
    } else if (!paint_.nodes_seen.active() || kept) {
        ForEachMember<IProjActs>(acts.get(), walk_one);
    }
    if (passed_over_last)
        draw_activity(hdc, passed_over_last.get(), rect, current, holiday_pass, act_style, text_style, date_format,
                      holiday_style, nullptr);
    // The progress line passes through activities anywhere in the layer: it hears of every one,
    // in the list's order, whether it was drawn or not, through the layer's own walk where it
    // has one.
    if (!holiday_pass && progress_line && walking_candidates) {
        const auto index = layer_face<IProjLayerIndex>(layer);
        if (!index || FAILED(index->CheckActualLines()))
            ForEachMember<IProjActs>(acts.get(), [&](IUnknown* member) {
                layer->CheckActualLine(member);
                return true;
            });
    }
}

namespace {

bool layer_boxes_meet(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Whether anything an activity draws can reach the clip. The route is bounded by its end points
// (and its heading row for the shapes through it) grown by more than any reach of the helper's
// shapes: bends and bulges within a row, arrowheads, double and wavy lines, bars with their
// shadows and pen widths. In the main pass the name and date figures sit about the text anchor:
// when that band meets the clip vertically their widths are measured. Anything unusual (a
// leader, a font of its own, upright text) counts as reaching.
// The sizes of an activity's name and date figures measured by the test of its reach, in the
// context's font as the painter then measures them, so that the painter does not measure again.
struct ActivityTextSizes {
    bool has_name = false, has_date = false;
    SIZE name{0, 0}, date{0, 0};
    // With the date figures: the work and terms they were made of.
    LONG work = 0, term = 0, term_wo = 0;
};

bool layer_activity_reaches(CProjView& view, HDC hdc, IProjAct* act, const ActivityCull& cull, POINT p1, POINT p2,
                            SHORT shape, SHORT act_style, SHORT text_style, SHORT date_format, IQRect2* pen_attribute,
                            bool holiday_pass, ActivityTextSizes* measured)
{
    const ViewLayout& l = view.layout();
    const bool bars = act_style == 2 || act_style == 3;
    RECT route{std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x) + 1, std::max(p1.y, p2.y) + 1};
    if (shape == 3 || shape == 4) {
        const LONG y = ActivityHeadingY(act, view.sheet());
        route.top = std::min(route.top, y);
        route.bottom = std::max(route.bottom, y + 1);
    }
    SHORT width = 1, bar_height = 0, shadow_x = 0, shadow_y = 0;
    if (pen_attribute) pen_attribute->get_LineWidth(&width);
    if (bars) {
        act->get_BarHeight1(&bar_height);
        SHORT style = 0, frame_width = 0, pattern = 0, pattern_ext = 0;
        OLE_COLOR frame = 0, fore = 0, back = 0, shadow = 0;
        VARIANT_BOOL has_shadow = 0;
        if (pen_attribute)
            pen_attribute->GetProperty(&style, &frame_width, &frame, &fore, &back, &pattern, &pattern_ext, &has_shadow,
                                       &shadow, &shadow_x, &shadow_y);
    }
    const LONG pen = 2 * std::abs(width) + 4;
    // Within a row: bulges, bends and double or wavy lines; within a column and two arrow
    // lengths: arrowheads and corners; bars of either height with their shadows.
    const LONG bars_reach = MulDiv(l.bar_offset, std::abs(bar_height), 100) + std::abs(view.paint_state().bar_height2) +
                            std::abs(shadow_x) + std::abs(shadow_y);
    const LONG reach = l.row_height + l.column_width + 2 * l.bar_offset + bars_reach + pen + 16;
    const RECT grown{route.left - reach, route.top - reach, route.right + reach, route.bottom + reach};
    if (layer_boxes_meet(grown, cull.clip)) return true;
    if (holiday_pass || p1.x == p2.x || text_style < 0 || text_style > 3) return false;
    ComPtr<IUnknown> leader;
    ComPtr<IFontDisp> font;
    LONG vertical = 0;
    act->get_Leader(leader.put());
    act->get_TextFont(font.put());
    act->get_IsVert(&vertical);
    if (leader || font || vertical || cull.line_height <= 0) return true;
    POINT anchor{0, 0};
    if (!view.GetActivityTextAnchor(act, p1, p2, &anchor, act_style, text_style)) return false;
    const LONG step = MulDiv(l.bar_offset, std::abs(bar_height), 100) + 1;
    const LONG half_height = 2 * cull.line_height + pen + 2 * step + 16;
    if (anchor.y + half_height <= cull.clip.top || anchor.y - half_height >= cull.clip.bottom) return false;
    platform::Bstr name;
    act->get_Name(name.put());
    const SIZE name_size = view.ActivityTextExtent(hdc, name.view());
    measured->has_name = true;
    measured->name = name_size;
    if (cull.widest_figure > 0) {
        // A date text holds at most 35 figures and strokes (three numbers of up to eleven): when
        // even that many of the widest, with a pixel each for rounding and one more for kerning,
        // cannot reach the clip, the figures' values are not needed.
        const LONG most = std::max(name_size.cx, 36 * (cull.widest_figure + 1)) / 2 + pen + 16;
        if (!layer_boxes_meet(RECT{anchor.x - most, anchor.y - half_height, anchor.x + most, anchor.y + half_height},
                              cull.clip))
            return false;
    }
    LONG work = 0, term = 0, term_wo = 0;
    act->get_Work(&work);
    act->get_Term(&term);
    act->get_TermWithoutHoliday(&term_wo);
    const SIZE date_size = view.ActivityTextExtent(hdc, ActivityDateText(date_format, work, term_wo, term));
    measured->has_date = true;
    measured->date = date_size;
    measured->work = work;
    measured->term = term;
    measured->term_wo = term_wo;
    const LONG half_width = std::max(name_size.cx, date_size.cx) / 2 + pen + 16;
    return layer_boxes_meet(
        RECT{anchor.x - half_width, anchor.y - half_height, anchor.x + half_width, anchor.y + half_height}, cull.clip);
}

// Whether the status mark of an activity can reach the clip: its region keeps within a row,
// the bar's half height and the mark's weight of the route, and is placed down by the window
// origin as the mark is.
bool layer_mark_reaches(CProjView& view, HDC hdc, IProjAct* act, const ActivityCull& cull, POINT p1, POINT p2,
                        SHORT shape, bool bars)
{
    if (shape == 3 || shape == 4) return true;  // through the heading row
    const ViewLayout& l = view.layout();
    SHORT weight = 1, bar_height = 0;
    if (IVeltaDrawHelper* h = view.draw_helper()) h->get_ArrowWeight(&weight);
    if (bars) act->get_BarHeight1(&bar_height);
    POINT origin{0, 0};
    GetWindowOrgEx(hdc, &origin);
    const LONG reach = l.row_height + l.node_radius + MulDiv(l.bar_offset, std::abs(bar_height), 100) +
                       std::abs(MulDiv(weight, 2, 3)) + 12;
    const RECT grown{std::min(p1.x, p2.x) - reach, std::min(p1.y, p2.y) - reach + origin.y,
                     std::max(p1.x, p2.x) + reach + 1, std::max(p1.y, p2.y) + reach + 1 + origin.y};
    return layer_boxes_meet(grown, cull.clip);
}

}  // namespace

ActivityPaint CProjView::draw_activity(HDC hdc, IProjAct* act, const RECT& rect, bool current, bool holiday_pass,
                                       SHORT act_style, SHORT text_style, SHORT date_format, SHORT holiday_style,
                                       const ActivityCull* cull, ActivitySeen* seen)
{
    LONG across = 0;
    // The holiday pass draws only activities across holidays: the others are passed over before
    // their geometry is read. The main pass asks once the activity shows, unless the holiday
    // pass asked already.
    if (holiday_pass) {
        if (seen && seen->across >= 0) {
            across = seen->across;
        } else {
            const bool asked = SUCCEEDED(act->get_IsAccrossHoliday(&across));
            if (seen && asked) seen->across = across ? 1 : 0;
            if (!asked) return ActivityPaint::Hidden;
        }
        if (!across) return ActivityPaint::Hidden;
    }
    POINT p1{}, p2{};
    if (!seen || seen->shows < 0) {
        const bool shows = ActivityEndsIn(act, rect, sheet_.get(), &p1, &p2, &paint_.nodes_seen);
        if (seen) {
            seen->p1 = p1;
            seen->p2 = p2;
            seen->shows = shows ? 1 : 0;
        }
        if (!shows) return ActivityPaint::Hidden;
    } else {
        if (!seen->shows) return ActivityPaint::Hidden;
        p1 = seen->p1;
        p2 = seen->p2;
    }
    if (!holiday_pass) {
        if (seen && seen->across >= 0)
            across = seen->across;
        else
            act->get_IsAccrossHoliday(&across);
    }
    // An upright activity is drawn as a dummy, and a dummy is drawn whole by the main pass alone:
    // the holiday pass passes them over before their pens or the helper's settings are made.
    if (holiday_pass && (p1.x == p2.x || !holiday_columns_meet(hdc, p1, p2, cull))) return ActivityPaint::Hidden;
    SHORT line_style = holiday_pass ? activity_line_style(act, seen) : SHORT(0);
    if (holiday_pass && (line_style == 1 || line_style == 2)) return ActivityPaint::Hidden;
    SHORT shape = 0;
    LONG critical = 0, work = 0, term = 0, term_wo = 0;
    act->get_Shape(&shape);
    IVeltaDrawHelper* h = draw_helper_.get();
    const bool bars = act_style == 2 || act_style == 3;
    ComPtr<IUnknown> attribute;
    act->get_DrawAttribute(0, attribute.put());
    // Measured by the test of the reach: a name or date figures of the layer's font (an activity
    // with a font of its own, upright text or a leader reaches before its texts are measured).
    ActivityTextSizes measured;
    bool from_defaults = false;
    ComPtr<IQRect2> pen_attribute =
        layer_pen_attribute(document_.get(), system_.get(), attribute.get(), &from_defaults);
    if (cull && !layer_activity_reaches(*this, hdc, act, *cull, p1, p2, shape, act_style, text_style, date_format,
                                        pen_attribute.get(), holiday_pass, &measured))
        return ActivityPaint::OffClip;
    // The holiday pass draws neither the status mark nor the texts: the work, the terms (worked
    // out over the calendar) and the critical mark are only read by the main pass.
    if (measured.has_date) {
        work = measured.work;
        term = measured.term;
        term_wo = measured.term_wo;
    } else if (!holiday_pass) {
        act->get_Work(&work);
        act->get_Term(&term);
        act->get_TermWithoutHoliday(&term_wo);
    }
    if (!holiday_pass) line_style = activity_line_style(act, seen);
    const SHORT stored_style = line_style;
    if (!holiday_pass) act->get_IsCritical(&critical);
    const LONG duration = across ? term_wo : term;
    LONG bar_net = 0;
    if (h) {
        if (!bars) {
            h->put_SelectedQLine2(attribute.get());
            h->put_DispMode(0);
        } else {
            SHORT height = 50, left = 0, right = 0;
            act->get_BarHeight1(&height);
            act->get_BarLeft(&left);
            act->get_BarRight(&right);
            h->put_SelectedQRect2(attribute.get());
            h->put_BarHeight1(height == 25 ? 20 : height);
            h->put_LeftLim(left);
            h->put_RightLim(right);
            h->put_DispMode(2);
            h->get_IsBarNet(&bar_net);
        }
    }
    bool hide = !holiday_pass && across && holiday_style != 3;
    SHORT hide_type = holiday_style;
    const bool vertical_line = p1.x == p2.x;
    if (vertical_line) {
        line_style = 1;
        hide = true;
        hide_type = 1;
    }
    const int highlight = ActivityHighlightType(critical, duration, work);
    bool keep_cache = false;
    const LayerPens pens = layer_shared_pens(paint_.shared_pens, std::move(pen_attribute), from_defaults, act_style,
                                             line_style, hide, hide_type, &keep_cache);
    SHORT width = pens.width;
    if (line_style == 5) width = static_cast<SHORT>(width * 2);
    const SHORT weight = static_cast<SHORT>(std::max(1, MulDiv(width, 1, 3)));
    const HGDIOBJ old_pen = pens.pen ? SelectObject(hdc, pens.pen) : nullptr;
    const HGDIOBJ old_brush = bars && pens.brush ? SelectObject(hdc, pens.brush) : nullptr;
    if (h) {
        h->put_HideType(hide ? hide_type : 3);
        h->put_LineShape(shape);
        h->put_LineStyle(line_style);
        h->put_ArrowColor(pens.colour);
        h->put_ArrowWeight(weight);
        if (shape == 3 || shape == 4) {
            h->put_STDx((p1.x + p2.x) / 2);
            h->put_STDy(ActivityHeadingY(act, sheet_.get()));
        }
        SHORT old_type = 0;
        OLE_COLOR old_colour = 0;
        h->get_ArrowType(&old_type);
        h->get_ArrowColor(&old_colour);
        set_arrow_end_offsets(act, seen);
        const bool dummy = line_style == 1 || line_style == 2;
        // The main pass draws every activity's arrowhead again, whole, in the same colour and
        // weight, and copied onto the picture it covers this pass's part of it: here the route
        // alone is drawn.
        if (holiday_pass && !bars && paint_.heads_in_main_pass_only && GetROP2(hdc) == R2_COPYPEN) h->put_ArrowType(2);
        if (!holiday_pass || (!dummy && across)) {
            h->DrawActivity2(hdc, p1, p2, across);
            if (bar_net) {
                h->put_DispMode(0);
                h->DrawActivity2(hdc, p1, p2, across);
                h->put_DispMode(2);
            }
        }
        h->put_ArrowType(old_type);
        h->put_ArrowColor(old_colour);
    }
    if (old_brush) SelectObject(hdc, old_brush);
    if (old_pen) SelectObject(hdc, old_pen);
    if (pens.attribute && !keep_cache) pens.attribute->ClearCache();
    if (h) h->put_SelectedQRect2(nullptr);
    if (holiday_pass) return ActivityPaint::Drawn;
    if (highlight && (!cull || layer_mark_reaches(*this, hdc, act, *cull, p1, p2, shape, bars)))
        highlight_activity(hdc, highlight, act, p1, p2, stored_style, shape, from_defaults ? SHORT(1) : pens.width);

    POINT anchor{0, 0};
    const bool has_anchor = GetActivityTextAnchor(act, p1, p2, &anchor, act_style, text_style);
    ComPtr<IUnknown> leader_unk;
    act->get_Leader(leader_unk.put());
    const auto leader = layer_face<IProjLeader>(leader_unk.get());
    LONG offset = 0;
    if (leader) leader->get_Offset(&offset);
    const LONG dy = static_cast<short>(static_cast<ULONG>(offset) >> 16);
    if (text_style >= 0 && text_style <= 3 && !vertical_line && has_anchor) {
        ComPtr<IFontDisp> font;
        LONG vertical = 0;
        OLE_COLOR colour = 0;
        platform::Bstr name_b;
        act->get_TextFont(font.put());
        act->get_IsVert(&vertical);
        act->get_TextColor(&colour);
        act->get_Name(name_b.put());
        // Drawn from the activity's own copy, which ends with a null as the helper reads it.
        const std::u16string_view name = name_b.view();
        const HGDIOBJ old_font =
            font       ? (vertical ? SelectScaledVerticalFont(hdc, font.get()) : SelectScaledFont(hdc, font.get()))
            : vertical ? SelectDefaultVerticalFont(hdc)
                       : nullptr;
        const COLORREF old_colour = GetTextColor(hdc);
        if (!name.empty()) SetTextColor(hdc, PaintColour(colour));
        if (current) {
            const HGDIOBJ before = SelectObject(hdc, brushes_[kRowMarkBrush].get());
            PatBlt(hdc, anchor.x - 3, anchor.y - 3, 6, 6, PATINVERT);
            SelectObject(hdc, before);
        }
        const int code = text_style <= 2 ? (dy > 0 ? 6 : 14) : (dy > 0 ? 14 : 6);
        RECT box =
            !font && !vertical
                ? GetTextRect(anchor, measured.has_name ? measured.name : ActivityTextExtent(hdc, name), code, false)
                : GetTextRect(hdc, anchor, name, code, vertical != 0);
        if (!leader) {
            const LONG move = text_style <= 2 ? -weight / 2 : weight / 2;
            box.top += move;
            box.bottom += move;
        } else if (offset != 0) {
            leader->put_Size(((box.bottom - box.top + 2) << 16) | ((box.right - box.left + 1) & 0xFFFF));
            box = GetLeaderTextRect(leader.get(), anchor);
            platform::GdiOwner<HPEN> pen(CreatePen(PS_SOLID, 1, pens.colour));
            const HGDIOBJ before = SelectObject(hdc, pen.get());
            if (h) h->put_ArrowWeight(1);
            draw_leader_line(hdc, leader.get(), box, anchor, code, text_style);
            SelectObject(hdc, before);
            if (h) h->put_ArrowWeight(weight);
        }
        const SHORT align = text_style <= 2 ? (dy < 0 ? 8 : 6) : (dy <= 0 ? 8 : 6);
        if (h)
            h->DrawAttrText(hdc, &box, name_b.get() ? reinterpret_cast<LPWSTR>(name_b.get()) : nullptr, align, vertical,
                            text_style);
        if (current && item_combo_) {
            // The combo button of the name box.
            const HGDIOBJ before = SelectObject(hdc, GetStockObject(BLACK_PEN));
            Rectangle(hdc, box.right + 2, box.bottom - 9, box.right + 9, box.bottom - 2);
            SelectObject(hdc, before);
        }
        if (old_font) RestoreFont(hdc, old_font);
        SetTextColor(hdc, old_colour);
    }
    // Date figures.
    if (((line_style == 1 || line_style == 2) && work < 1) || vertical_line) return ActivityPaint::Drawn;
    std::u16string date = ActivityDateText(date_format, work, term_wo, term);
    if (date.empty() || !h) return ActivityPaint::Drawn;
    const LONG o2 = layer_text_step(act, act_style, shape, p1, p2, layout_.bar_offset);
    const SIZE ext = measured.has_date ? measured.date : ActivityTextExtent(hdc, date);
    if (text_style >= 0 && text_style <= 2) {
        const LONG top = anchor.y + weight / 2 + 2 * o2;
        RECT box{anchor.x - ext.cx / 2 - 1, top, anchor.x + ext.cx / 2 + 1, top + ext.cy};
        h->DrawAttrText(hdc, &box, layer_text_arg(date), 8, 0, 2);
    } else if (text_style == 3) {
        const LONG bottom = anchor.y - 2 * o2 - weight / 2;
        RECT box{anchor.x - ext.cx / 2 - 1, bottom - ext.cy, anchor.x + ext.cx / 2 + 1, bottom};
        h->DrawAttrText(hdc, &box, layer_text_arg(date), 6, 0, 3);
    }
    return ActivityPaint::Drawn;
}

SHORT CProjView::activity_line_style(IProjAct* act, ActivitySeen* seen)
{
    // Read once a paint: the pass that asks first keeps it for the other. Not beyond the paint,
    // though the walk is kept for the next: the style is set on the attribute, which moves no
    // generation of the network.
    if (seen && seen->line_style_paint == paint_.mark_serial && paint_.mark_serial != 0) return seen->line_style;
    SHORT style = 0;
    act->get_LineStyle(&style);
    if (seen) {
        seen->line_style = style;
        seen->line_style_paint = paint_.mark_serial;
    }
    return style;
}

void KeepHolidayStrips(HDC hdc, ActivityCull& cull)
{
    // The holiday columns' clip has a piece for each run of holidays, and the test of each
    // activity against it walks them all: the clip is asked once for each strip across its box
    // instead. Only for a mapping that moves points, whose strips side by side cover the device
    // pixels of the clip box as the box's own logical width does.
    cull.holiday_strips.clear();
    if (cull.clip_kind == NULLREGION || cull.clip_kind == ERROR || cull.clip.right <= cull.clip.left) return;
    constexpr LONG kFar = 1 << 20;
    POINT map[2] = {{0, 0}, {kFar, kFar}};
    if (GetMapMode(hdc) != MM_TEXT || !LPtoDP(hdc, map, 2) || map[1].x - map[0].x != kFar ||
        map[1].y - map[0].y != kFar)
        return;
    const LONG count = (cull.clip.right - cull.clip.left + kHolidayStrip - 1) / kHolidayStrip;
    if (count > 4096) return;
    cull.holiday_strips.resize(static_cast<std::size_t>(count));
    for (LONG i = 0; i < count; ++i) {
        const LONG left = cull.clip.left + i * kHolidayStrip;
        const RECT strip{left, cull.clip.top, std::min(left + kHolidayStrip, cull.clip.right), cull.clip.bottom};
        cull.holiday_strips[static_cast<std::size_t>(i)] = RectVisible(hdc, &strip) ? 1 : 0;
    }
}

bool HolidayBandMeetsClip(HDC hdc, LONG left, LONG right, const ActivityCull& cull)
{
    const RECT& clip = cull.clip;
    const RECT band{left, clip.top, right, clip.bottom};
    if (!cull.holiday_strips.empty()) {
        // The strips have the band's height. None that the band (and a pixel either side, as a
        // rectangle's edges meet) reaches meets the clip: neither does the band. One wholly
        // within the band meets it: so does the band. Otherwise the clip is asked.
        const LONG last = static_cast<LONG>(cull.holiday_strips.size()) - 1;
        const LONG first_reached = std::max<LONG>(0, (band.left - 1 - clip.left) / kHolidayStrip - 1);
        const LONG last_reached = std::min<LONG>(last, (band.right + 1 - clip.left) / kHolidayStrip + 1);
        bool any = false;
        for (LONG i = first_reached; i <= last_reached; ++i) {
            if (!cull.holiday_strips[static_cast<std::size_t>(i)]) continue;
            any = true;
            const LONG strip_left = clip.left + i * kHolidayStrip;
            if (strip_left >= band.left && std::min(strip_left + kHolidayStrip, clip.right) <= band.right) return true;
        }
        if (!any) return false;
    }
    return RectVisible(hdc, &band) != FALSE;
}

bool CProjView::holiday_columns_meet(HDC hdc, POINT p1, POINT p2, const ActivityCull* cull) const
{
    // Whatever the helper draws of an activity (lines, arrowheads, bars, bends) stays between its
    // nodes' columns, widened by a column and two arrow lengths: a band that wide over the clip's
    // full height that the clip misses draws nothing.
    ActivityCull own;
    if (!cull) own.clip_kind = GetClipBox(hdc, &own.clip);
    const ActivityCull& c = cull ? *cull : own;
    if (c.clip_kind == NULLREGION) return false;
    const LONG margin = layout_.column_width + 2 * layout_.bar_offset + 16;
    return HolidayBandMeetsClip(hdc, std::min(p1.x, p2.x) - margin, std::max(p1.x, p2.x) + margin + 1, c);
}

void CProjView::highlight_activity(HDC hdc, int type, IProjAct* act, POINT p1, POINT p2, SHORT line_style, SHORT shape,
                                   SHORT width)
{
    HBRUSH brush = type == 1   ? brushes_[5].get()
                   : type == 2 ? brushes_[4].get()
                   : type == 3 ? brushes_[6].get()
                               : nullptr;
    if (!brush) return;
    SHORT weight = 1;
    if (draw_helper_) draw_helper_->get_ArrowWeight(&weight);
    const SHORT c = static_cast<SHORT>(MulDiv(weight, 2, 3));
    POINT origin{0, 0};
    GetWindowOrgEx(hdc, &origin);
    // The region of the activity's line as CreateActivityRegion makes it, of what the pass knows
    // already: its ends, its stored line style and shape, and its own attribute's line width.
    if (!draw_helper_) return;
    IVeltaDrawHelper* h = draw_helper_.get();
    set_region_line(act, p1, p2, line_style, shape, width);
    const SHORT grown = static_cast<SHORT>(c + 4);
    POINT device{0, 0};
    const bool in_place = mark_inverts_in_place(hdc, brush, &device);
    // A region kept by an earlier paint serves while every setting the helper makes it of stands.
    ViewPaintState::MarkRegion* kept = nullptr;
    ViewPaintState::MarkRegion::Key key;
    if (in_place && paint_.keep_mark_regions && paint_.nodes_seen.active()) {
        key.p1 = p1;
        key.p2 = p2;
        key.grown = grown;
        key.device = device;
        key.dy = origin.y;
        h->get_LineStyle(&key.line_style);
        h->get_LineShape(&key.line_shape);
        h->get_ArrowWeight(&key.arrow_weight);
        h->get_DispMode(&key.disp_mode);
        h->get_NodeRadius(&key.node_radius);
        h->get_BarOffset(&key.bar_offset);
        h->get_BarHeight1(&key.bar_height);
        h->get_UnitHeight(&key.unit_height);
        h->get_IsSlant(&key.slant);
        h->get_STDx(&key.std_x);
        h->get_STDy(&key.std_y);
        kept = &paint_.mark_regions[act];
        if (kept->region && kept->key == key) {
            kept->serial = paint_.mark_serial;
            // The helper leaves its settings as making the region would have.
            if (kept->line_shape_after != key.line_shape) h->put_LineShape(kept->line_shape_after);
            invert_mark_clipped(hdc, kept->region.get(), kept->box, kept->kind, brush, origin.y);
            return;
        }
    }
    HRGN made = nullptr;
    const bool has_region = SUCCEEDED(h->CreateActivityRgnEx(hdc, p1, p2, grown, &made)) && made;
    platform::GdiOwner<HRGN> region(made);
    if (!has_region || !in_place) {
        if (kept) paint_.mark_regions.erase(act);
        if (has_region) invert_region_mark(hdc, region.release(), brush, origin.y);
        return;
    }
    RECT box{};
    const int kind = GetRgnBox(region.get(), &box);
    OffsetRgn(region.get(), device.x, device.y + origin.y);
    invert_mark_clipped(hdc, region.get(), box, kind, brush, origin.y);
    if (!kept) return;
    kept->key = key;
    kept->region = std::move(region);
    kept->box = box;
    kept->kind = kind;
    kept->line_shape_after = key.line_shape;
    h->get_LineShape(&kept->line_shape_after);
    kept->serial = paint_.mark_serial;
}

void CProjView::draw_comment(HDC hdc, IProjComment* comment)
{
    RECT frame{};
    if (FAILED(CommentFrame(comment, &frame))) return;
    LONG framed = 0, transparent = 0;
    comment->get_IsFrame(&framed);
    comment->get_IsTransparent(&transparent);
    ComPtr<IQLine2> line;
    if (framed) {
        ComPtr<IUnknown> line_unk;
        comment->get_FrameLine(line_unk.put());
        line = layer_face<IQLine2>(line_unk.get());
    }
    // A comment draws within its frame and its shaped ends; its text is clipped to a box inside
    // the frame, which only the middle and lower placements move upwards. One that cannot reach
    // the clip is passed over.
    SHORT frame_width = 0, align = 0;
    if (line) line->get_Width(&frame_width);
    comment->get_Align(&align);
    const LONG reach = 2 * layout_.column_width + 2 * std::abs(frame_width) + 16;
    RECT clip{};
    if (GetClipBox(hdc, &clip) != ERROR) {
        const bool top_placed = ((align >> 8) & 0xFF) != 1 && ((align >> 8) & 0xFF) != 2;
        if (frame.right + reach <= clip.left || frame.left - reach >= clip.right || frame.bottom + reach <= clip.top ||
            (top_placed && frame.top - reach >= clip.bottom))
            return;
    }
    HGDIOBJ pen = GetStockObject(NULL_PEN);
    if (framed) {
        if (line) {
            line->UpdateCache();
            line->put_IsPrint(0);
            line->put_IsMeta(0);
            LONG_PTR handle = 0;
            if (SUCCEEDED(line->CreatePenEx(&handle)) && handle) pen = reinterpret_cast<HGDIOBJ>(handle);
        }
    }
    const int old_mode = SetBkMode(hdc, TRANSPARENT);
    platform::GdiOwner<HBRUSH> solid;
    if (!transparent) {
        OLE_COLOR back = 0;
        comment->get_BackColor(&back);
        solid.reset(CreateSolidBrush(PaintColour(back)));
    }
    const HGDIOBJ old_pen = SelectObject(hdc, pen);
    const HGDIOBJ old_brush = SelectObject(hdc, transparent ? GetStockObject(HOLLOW_BRUSH) : solid.get());
    SHORT left_limit = 0, right_limit = 0;
    comment->get_LeftLimit(&left_limit);
    comment->get_RightLimit(&right_limit);
    if (draw_helper_) draw_helper_->DrawComment(hdc, &frame, left_limit, right_limit);
    SelectObject(hdc, old_pen);
    SelectObject(hdc, old_brush);
    if (line) line->ClearCache();
    RECT box = frame;
    if (left_limit == 1 || left_limit == 2) box.left += layout_.column_width / 2;
    if (right_limit == 1 || right_limit == 2) box.right -= layout_.column_width / 2;
    box = RECT{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
    const int horizontal = align & 0xFF, placement = (align >> 8) & 0xFF;
    UINT format = DT_WORDBREAK | (horizontal == 1 ? DT_CENTER : horizontal == 2 ? DT_RIGHT : DT_LEFT);
    platform::Bstr text_b;
    comment->get_Text(text_b.put());
    const std::u16string_view text = text_b.view();
    ComPtr<IFontDisp> font;
    comment->get_TextFont(font.put());
    const HGDIOBJ old_font = font ? SelectScaledFont(hdc, font.get()) : nullptr;
    OLE_COLOR colour = 0;
    comment->get_TextColor(&colour);
    const COLORREF old_colour = SetTextColor(hdc, PaintColour(colour));
    if (placement == 1 || placement == 2) {
        RECT measured = box;
        DrawTextW(hdc, text.data(), static_cast<int>(text.size()), &measured, DT_CALCRECT);
        const LONG height = measured.bottom - measured.top;
        box.top = placement == 1 ? (box.top + box.bottom) / 2 - height / 2 : box.bottom - height;
    }
    DrawTextW(hdc, text.data(), static_cast<int>(text.size()), &box, format);
    SetTextColor(hdc, old_colour);
    if (old_font) RestoreFont(hdc, old_font);
    SetBkMode(hdc, old_mode);
}

void CProjView::draw_progress_line(HDC hdc, IProjLayer* layer, const RECT& rect)
{
    auto thunder = layer_face<IQThunderLine>(layer);
    if (!thunder || !sheet_) return;
    LONG handles = 0, id = 0;
    thunder->get_IsShowHandle(&handles);
    thunder->get_ID(&id);
    auto line = layer_face<IQLine2>(layer);
    OLE_COLOR colour = 0;
    HGDIOBJ pen = GetStockObject(BLACK_PEN);
    if (line) {
        line->get_Color(&colour);
        line->UpdateCache();
        line->put_IsMeta(0);
        line->put_IsPrint(0);
        LONG_PTR handle = 0;
        if (SUCCEEDED(line->CreatePenEx(&handle)) && handle) pen = reinterpret_cast<HGDIOBJ>(handle);
    }
    const HGDIOBJ old_pen = SelectObject(hdc, pen);
    const HGDIOBJ old_brush = SelectObject(hdc, GetStockObject(BLACK_BRUSH));
    POINT top{0, 0};
    sheet_->SHtoLP(id, 0, 0, 0, &top.x, &top.y, 0);
    MoveToEx(hdc, top.x, top.y, nullptr);
    auto square = [&](POINT at, int half, bool filled) {
        const RECT r{at.x - half, at.y - half, at.x + half, at.y + half};
        if (filled)
            FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        else
            FrameRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    };
    if (handles) square(top, 5, true);
    // The line passes through activities all down the sheet: a segment whose box, grown by more
    // than the pen and its joins reach, misses the clip draws nothing, and only moves the pen on.
    RECT clip{};
    const bool culling = GetClipBox(hdc, &clip) != ERROR;
    SHORT width = 1;
    if (line) line->get_Width(&width);
    const LONG reach = 4 * std::abs(static_cast<LONG>(width)) + 32;
    POINT at = top;
    auto segment_to = [&](POINT to) {
        const bool misses_columns = to.x < at.x ? (to.x > clip.right + reach || at.x < clip.left - reach)
                                                : (at.x > clip.right + reach || to.x < clip.left - reach);
        const bool misses_rows = to.y < at.y ? (to.y > clip.bottom + reach || at.y < clip.top - reach)
                                             : (at.y > clip.bottom + reach || to.y < clip.top - reach);
        if (culling && (misses_columns || misses_rows))
            MoveToEx(hdc, to.x, to.y, nullptr);
        else
            LineTo(hdc, to.x, to.y);
        at = to;
    };
    // The line's list, in order: while it, the networks and the sheet's mapping stand, the
    // points of the last paint stand too.
    std::vector<IUnknown*> members;
    ForEachInEnum(thunder.get(), [&](IUnknown* member) {
        members.push_back(member);
        return true;
    });
    ViewPaintState::ProgressLineKept* kept = nullptr;
    ViewPaintState::ProgressLineKept now;
    const auto index = paint_.use_layer_index ? layer_face<IProjLayerIndex>(layer) : ComPtr<IProjLayerIndex>();
    if (index && SUCCEEDED(index->get_InputsGeneration(&now.inputs))) {
        now.row_height = layout_.row_height;
        now.sheet = paint_sheet_mapping();
        kept = &paint_.progress_lines[layer_identity(layer)];
        if (kept->inputs != now.inputs || kept->row_height != now.row_height || kept->sheet != now.sheet ||
            kept->acts != members) {
            kept->acts.clear();
            kept->points.clear();
            kept->has_point.clear();
            kept = nullptr;
        }
    } else {
        paint_.progress_lines.erase(layer_identity(layer));
    }
    if (kept) {
        for (std::size_t i = 0; i < kept->points.size(); ++i) {
            if (!kept->has_point[i]) continue;
            segment_to(kept->points[i]);
            if (handles) square(kept->points[i], 3, false);
        }
    } else {
        now.points.reserve(members.size());
        now.has_point.reserve(members.size());
        for (IUnknown* member : members) {
            auto act = layer_face<IProjAct>(member);
            // The line passes through activities anywhere in the layer: their ends are placed for
            // this paint if it did not place them.
            if (act) {
                ComPtr<IUnknown> start, end;
                act->get_StartNode(start.put());
                act->get_EndNode(end.put());
                PlaceNodeOnce(start.get());
                PlaceNodeOnce(end.get());
            }
            POINT vertex{};
            const bool has_point = act && SUCCEEDED(GetProgressPoint(act.get(), &vertex));
            now.points.push_back(vertex);
            now.has_point.push_back(has_point ? 1 : 0);
            if (has_point) {
                segment_to(vertex);
                if (handles) square(vertex, 3, false);
            }
        }
        // Kept only when nothing changed while the points were worked out.
        ULONGLONG after = 0;
        if (index && SUCCEEDED(index->get_InputsGeneration(&after)) && after == now.inputs) {
            now.acts = std::move(members);
            paint_.progress_lines[layer_identity(layer)] = std::move(now);
        } else {
            paint_.progress_lines.erase(layer_identity(layer));
        }
    }
    const POINT bottom{top.x, rect.bottom};
    LineTo(hdc, bottom.x, bottom.y);
    if (handles) square(bottom, 5, true);
    platform::GdiOwner<HPEN> dotted(CreatePen(PS_DOT, 1, PaintColour(colour)));
    SelectObject(hdc, dotted.get());
    LineTo(hdc, top.x, top.y);
    SelectObject(hdc, old_brush);
    SelectObject(hdc, old_pen);
    if (line) line->ClearCache();
}

std::vector<LONG> CProjView::sheet_mapping() const
{
    // The sheet maps columns linearly and rows through their starts: two columns, every row's
    // start and a row's sub-unit tell the whole mapping of the screen.
    std::vector<LONG> out;
    if (!sheet_) return out;
    auto probe = [&](SHORT direction, LONG segment, LONG offset) {
        LONG at = 0;
        // A failed probe stands apart from every answer: LONG is 32 bits here, LONG_MIN the 64-bit
        // long's (which would come out as 0).
        out.push_back(
            SUCCEEDED(sheet_->_SHtoLP(direction, segment, offset, &at, 0)) ? at : std::numeric_limits<LONG>::min());
    };
    probe(0, 0, 0);
    probe(0, 1, 0);
    probe(0, 0, 1);
    probe(1, 0, 1);
    SHORT items = 0;
    if (FAILED(sheet_->get_ItemCount(&items))) items = 0;
    out.push_back(items);
    for (LONG row = 0; row <= items; ++row)
        probe(1, row, 0);
    return out;
}

HRESULT CProjView::GetProgressPoint(IProjAct* act, POINT* point)
{
    if (!sheet_) return E_NOINTERFACE;
    if (!act || !point) return E_INVALIDARG;
    POINT p1{}, p2{};
    if (!ActivityEndPoints(act, &p1, &p2)) return E_FAIL;
    SHORT ratio = 0, shape = 0;
    act->get_Ratio(&ratio);
    act->get_Shape(&shape);
    if (shape < 0 || shape > 6) {
        *point = POINT{0, 0};
        return S_OK;
    }
    const LONG u = MulDiv(layout_.row_height, 3, 5);
    const LONG x = p1.x + MulDiv(p2.x - p1.x, ratio, 100);
    LONG y = p1.y + MulDiv(p2.y - p1.y, ratio, 100);
    const LONG bow = MulDiv(u, 50 - std::abs(ratio - 50), 50);
    switch (shape) {
    case 1:
        y -= bow;
        break;
    case 2:
        y += bow;
        break;
    case 3:
    case 4:
        y = ActivityHeadingY(act, sheet_.get());
        break;
    case 5:
        y = p2.y;
        break;
    case 6:
        y = p1.y;
        break;
    default:
        break;
    }
    *point = POINT{x, y};
    return S_OK;
}

void CProjView::draw_leader_line(HDC hdc, IProjLeader* leader, RECT rect, POINT anchor, int code, SHORT text_style)
{
    (void)code;
    if (!leader || !draw_helper_) return;
    SHORT frame = 0, style = 0, align = 0;
    leader->get_FrameStyle(&frame);
    leader->get_Style(&style);
    leader->get_Align(&align);
    draw_helper_->DrawLeader(hdc, &rect, anchor, text_style, frame, style, align);
}

void CProjView::set_arrow_end_offsets(IProjAct* act, ActivitySeen* seen)
{
    IVeltaDrawHelper* h = draw_helper_.get();
    if (!h) return;
    // What the ends' nodes tell is kept with the walk: their styles and the heading row are
    // among the inputs a kept walk stands on.
    if (!seen || seen->ends < 0) {
        int ends = 0;
        ComPtr<IUnknown> start_unk, end_unk;
        act->get_StartNode(start_unk.put());
        act->get_EndNode(end_unk.put());
        if (auto start = layer_face<IProjNode>(start_unk.get())) {
            SHORT style = 0;
            start->get_Style(&style);
            // Only a half node on the activity's own heading row and slot lets the line start at it.
            if (style == 10) {
                SHORT heading = 0, act_heading = 0;
                LONG vert = 0, act_y = 0;
                start->get_HeadingPosition(&heading);
                start->get_VertID(&vert);
                act->get_HeadingPosition(&act_heading);
                act->get_HeadingPositionY(&act_y);
                if (heading == act_heading && vert == act_y) ends |= 1;
            }
        }
        if (auto end = layer_face<IProjNode>(end_unk.get())) {
            SHORT style = 0;
            end->get_Style(&style);
            if (style == 10) ends |= 2;
        }
        if (!seen) {
            h->put_IsStartNodeOffset(ends & 1 ? 0 : 1);
            h->put_IsEndNodeOffset(ends & 2 ? 0 : 1);
            if (ends & 2) h->put_ArrowType(2);
            return;
        }
        seen->ends = static_cast<signed char>(ends);
    }
    h->put_IsStartNodeOffset(seen->ends & 1 ? 0 : 1);
    h->put_IsEndNodeOffset(seen->ends & 2 ? 0 : 1);
    if (seen->ends & 2) h->put_ArrowType(2);
}

}  // namespace arrowpane
