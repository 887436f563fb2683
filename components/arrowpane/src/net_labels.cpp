// Leader labels placed from where their tracker left the label box: the leader's offset from its
// reference point in hundredths of a column and a row, a leader made on first use with the size
// of its text, and activity labels kept inside the network pane.
#include <common/rect_tracker.h>
#include <platform/text/number.h>

#include <algorithm>
#include <schedra/iprojact.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojleader.h>
#include <schedra/iprojnode.h>
#include <schedra/iqsheetdc.h>

#include "net_edits.h"
#include "proj_view.h"
#include "view_geometry.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

LONG labels_pack(LONG high, LONG low)
{
    return static_cast<LONG>((static_cast<ULONG>(high & 0xFFFF) << 16) | static_cast<ULONG>(low & 0xFFFF));
}

// The offset from the reference point to the label's point, in hundredths of the units.
LONG labels_offset(const CProjView& view, POINT reference, POINT label)
{
    LONG width = 0, height = 0;
    if (IQSheetDC* sheet = view.sheet()) {
        sheet->get_ColumnUnitWidth(0, &width);
        sheet->get_RowUnitHeight(0, &height);
    }
    return labels_pack(MulDiv(label.y - reference.y, 100, height), MulDiv(label.x - reference.x, 100, width));
}

// The node's point on the sheet, from its place rather than from the last paint.
POINT labels_node_point(const CProjView& view, IUnknown* node_unknown)
{
    POINT p{};
    auto node = ComPtr<IUnknown>(node_unknown).query<IProjNode>();
    IQSheetDC* sheet = view.sheet();
    if (!node || !sheet) return p;
    LONG column = 0, slot = 0;
    SHORT row = 0;
    node->get_HorzID(&column);
    node->get_HeadingPosition(&row);
    node->get_VertID(&slot);
    sheet->SHtoLP(column, 0, row, slot, &p.x, &p.y, 0);
    return p;
}

template <typename Object> ComPtr<IProjLeader> labels_leader(Object* object, bool* made)
{
    ComPtr<IUnknown> leader;
    object->get_Leader(leader.put());
    *made = !leader;
    if (!leader) {
        object->InitLeader();
        object->get_Leader(leader.put());
    }
    return leader.query<IProjLeader>();
}

}  // namespace

bool PlaceNodeLeader(CProjView& view, HDC hdc, IProjNode* node, const RECT& moved)
{
    if (!node) return false;
    POINT reference = labels_node_point(view, node);
    int code = 0;
    GetNodeTextAnchor(node, reference, code, view.layout().node_radius);
    bool made = false;
    auto leader = labels_leader(node, &made);
    if (!leader) return false;
    if (made) {
        // A new leader is as large as the node's text, grown by a pixel on each side.
        platform::Bstr name;
        node->get_Name(name.put());
        SIZE extent = TextExtent(hdc, NetText(name.get()));
        LONG vertical = 0;
        node->get_IsVert(&vertical);
        if (vertical) std::swap(extent.cx, extent.cy);
        leader->put_Size(labels_pack(extent.cy + 2, extent.cx + 2));
    }
    const RECT r = common::NormalizedRect(moved);
    const POINT inside{reference.x, reference.y};
    const bool holds = inside.x >= r.left && inside.x < r.right && inside.y >= r.top && inside.y < r.bottom;
    const LONG y = holds ? reference.y : reference.y < r.top ? r.top : r.bottom;
    leader->put_Offset(labels_offset(view, reference, POINT{(r.left + r.right) / 2, y}));
    NetNotify(view, 1);
    return true;
}

bool PlaceActLeader(CProjView& view, HDC hdc, IProjAct* act, const RECT& moved)
{
    if (!act) return false;
    ComPtr<IUnknown> layer_unknown, start, end;
    act->get_Layer(layer_unknown.put());
    auto layer = layer_unknown.query<IProjLayer>();
    if (!layer) layer = view.CurrentLayer();
    SHORT act_style = 0, text_style = 0;
    if (layer) {
        layer->get_ActivityStyle(&act_style);
        layer->get_TextStyle(&text_style);
    }
    act->get_StartNode(start.put());
    act->get_EndNode(end.put());
    const POINT p1 = labels_node_point(view, start.get()), p2 = labels_node_point(view, end.get());
    if (text_style == 0) return true;  // no label to place
    POINT anchor{};
    if (!view.GetActivityTextAnchor(act, p1, p2, &anchor, act_style, text_style)) return false;
    ComPtr<IUnknown> existing;
    act->get_Leader(existing.put());
    const RECT label = existing ? view.GetLeaderTextRect(existing.query<IProjLeader>().get(), anchor)
                                : GetActivityTextRectAt(hdc, act, anchor);
    const LONG width = label.right - label.left, height = label.bottom - label.top;
    const RECT r = common::NormalizedRect(moved);
    POINT centre{(r.left + r.right) / 2, std::clamp(anchor.y, r.top, std::max(r.top, r.bottom))};
    bool made = false;
    auto leader = labels_leader(act, &made);
    if (!leader) return false;
    if (made) leader->put_Size(labels_pack(height + 2, width + 2));
    // The label stays inside the network pane.
    const ViewLayout& l = view.layout();
    if (text_style == 3) {
        centre.x = std::max(centre.x, l.item_area_width);
        centre.y = std::max(centre.y, l.header_height);
    } else {
        centre.x = std::max(centre.x, l.item_area_width + width / 2);
        centre.y = std::max(centre.y, l.header_height + height / 2);
    }
    leader->put_Offset(labels_offset(view, anchor, centre));
    NetNotify(view, 1);
    return true;
}

}  // namespace arrowpane
