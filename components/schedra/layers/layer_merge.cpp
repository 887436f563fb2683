// Copying a piece of network into a layer and moving a piece of network inside it. The pieces
// are three collections (nodes, activities, comments), usually those of another layer or of a
// selection, with a pivot node; the offset operations place the pivot on a drop point. Each
// operation is one undo step.
#include <chronoruler/iqtimescale.h>
#include <schedra/icommonnode.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojcomments.h>
#include <schedra/iqsheetdc.h>

#include <algorithm>
#include <unordered_map>

#include "by_name.h"
#include "layer_network.h"
#include "proj_layer.h"
#include "undo_step.h"

namespace schedra {

using platform::ComPtr;

namespace {

// Sub-lines written by a merge or an offset stay inside a row: 1 to 49.
LONG merge_sub_line(LONG sub)
{
    return std::clamp<LONG>(sub, 1, 49);
}

// A row limited to the item rows 0..items-1 (0 when there are none). Nodes are limited too: a
// node cannot stand on a row that does not exist, and would otherwise keep its old row.
SHORT merge_row(LONG row, SHORT items)
{
    // With 5 items a row of 7 becomes 4 and a row of -2 becomes 0. With no items the upper bound
    // of -1 is raised to 0, since std::clamp needs a lower bound that is not above the upper one.
    return static_cast<SHORT>(std::clamp<LONG>(row, 0, std::max<LONG>(0, items - 1)));
}

bool merge_routed(IProjAct* act)
{
    // Starting from 0 makes an activity whose shape is not written count as not routed.
    SHORT shape = 0;
    act->get_Shape(&shape);
    return shape == 3 || shape == 4;
}

// The copies of the source nodes, by the source node's identity.
using NodeCopies = std::unordered_map<IUnknown*, ComPtr<IProjNode>>;

// Adds the object to the list, which takes the reference handed over; released on refusal.
template <typename List> void merge_adopt(List* list, ComPtr<IUnknown> object)
{
    // The object comes in by value, so a caller that passes its own ComPtr keeps its reference and
    // may go on using the object afterwards. The reference detached here has one owner at the end:
    // the list on S_OK, and nobody after any other result, S_FALSE included.
    IUnknown* const unk = object.detach();
    if (list->Add(PointerArg(unk)) != S_OK) unk->Release();
}

// A clone of a node or comment that belongs to `layer`; null when it cannot be made.
template <typename I> ComPtr<I> merge_clone(I* source, IUnknown* layer)
{
    ComPtr<IUnknown> unk;
    if (FAILED(source->Clone(unk.put())) || !unk) return {};
    auto copy = unk.query<I>();
    // The layer is set before the caller places the copy or adds it to a list, so the copy never
    // joins this layer's lists while still naming the source's layer.
    if (copy) copy->put_Layer(layer);
    return copy;
}

// The copy of the activity's start or end node, or null.
IProjNode* merge_copy_of(const NodeCopies& copies, IProjAct* act, bool start)
{
    ComPtr<IUnknown> node;
    if (start)
        act->get_StartNode(node.put());
    else
        act->get_EndNode(node.put());
    // COM promises one IUnknown pointer per object, so the lookup works whichever interface the
    // node was handed over by. The result is borrowed from the map and lasts only as long as its
    // entry.
    const auto at = copies.find(Identity(node.get()).get());
    return at == copies.end() ? nullptr : at->second.get();
}

// Copies every source activity whose two nodes have copies onto those copies; `place` adjusts a
// copy before it joins the layer's activities with a fresh activity number.
void merge_copy_acts(CProjLayer& layer, IProjActs* into, IUnknown* sources, const NodeCopies& copies,
                     const std::function<void(IProjAct* source, IProjAct* copy)>& place)
{
    ForEachItem<IProjAct>(Query<IProjActs>(sources).get(), [&](IProjAct* source) {
        IProjNode* const from = merge_copy_of(copies, source, true);
        IProjNode* const to = merge_copy_of(copies, source, false);
        // An activity that leads out of the copied piece is left out: with nodes A and B copied
        // but not C, A to B is copied and B to C is not. The node copies must therefore all be in
        // the map before this runs.
        if (!from || !to) return;
        ComPtr<IUnknown> copy;
        if (FAILED(source->CloneFromNode(layer.controlling_unknown(), from, to, copy.put())) || !copy) return;
        auto act = copy.query<IProjAct>();
        if (!act) return;
        place(source, act.get());
        // The list gets a reference of its own here; `act` still holds the copy, so numbering it
        // below works even when the list refuses it.
        merge_adopt(into, copy);
        LONG id = -1;
        layer.GetNewActID(act.get(), &id);
        act->put_ActID(id);
    });
}

// The drop point as column, row and sub-line, with what the placement needs of the document.
struct DropPlace {
    LONG column = 0, offset = 0, row = 0, sub = 0;
    SHORT items = 0;
    LONG show_holiday = 1;
    ComPtr<IQSheetDC> sheet;
    ComPtr<IQTimeScale> scale;

    DropPlace(IUnknown* document, LONG x, LONG y, LONG print)
    {
        sheet = Query<IQSheetDC>(document);
        scale = Query<IQTimeScale>(document);
        if (auto plan = Query<IPlanwork>(document)) plan->get_IsShowHoliday(&show_holiday);
        if (!sheet) return;
        sheet->LPtoSH(x, y, &column, &offset, &row, &sub, print);
        sheet->get_ItemCount(&items);
    }
    DATE time_of(LONG c) const
    {
        DATE d = 0;
        // The same holiday setting is used for each date of one operation, as it is read once in
        // the constructor. Without a time scale the result is 0.
        if (scale) scale->GetTime(c, show_holiday, &d);
        return d;
    }
};

// A node's position as the layer stores it: the column is its HorzID, the row its HeadingPosition
// and the sub-line its VertID.
struct NodePlace {
    LONG column = 0, sub = 0;
    SHORT row = 0;
};

NodePlace place_of(IProjNode* node)
{
    NodePlace p;
    node->get_HorzID(&p.column);
    node->get_HeadingPosition(&p.row);
    node->get_VertID(&p.sub);
    return p;
}

// The date must be the one of p.column: nothing here checks it, and callers get it from
// DropPlace::time_of with that same column.
void move_node_to(IProjNode* node, const NodePlace& p, DATE date)
{
    node->put_HorzID(p.column);
    node->put_HeadingPosition(p.row);
    node->put_VertID(p.sub);
    node->put_Date(date);
}

}  // namespace

// Copies the piece without moving it. Nodes go first because the activities are attached through
// the map of copies; comments depend on neither.
HRESULT CProjLayer::MergeProject(IUnknown* pNodesUnk, IUnknown* pActsUnk, IUnknown* pCmtsUnk, IUnknown* pStart,
                                 LONG bCopyStart)
{
    UndoStep step(document_);
    IUnknown* const self = controlling_unknown();
    NodeCopies copies;
    ForEachItem<IProjNode>(Query<IProjNodes>(pNodesUnk).get(), [&](IProjNode* source) {
        auto copy = merge_clone(source, self);
        if (!copy) return;
        // The key is a bare pointer, valid because the source collection keeps its nodes during
        // the call. The value is a counted reference, so the copy stays usable for the activities.
        copies[Identity(source).get()] = copy;
        merge_adopt(nodes_.get(), Identity(copy.get()));
    });
    const auto pivot = copies.find(Identity(pStart).get());
    // A start node that is not among the copied nodes leaves the layer's start node alone and
    // skips CheckNode.
    const bool pivot_copied = pStart && pivot != copies.end();
    if (bCopyStart && pivot_copied) start_node_ = pivot->second;
    merge_copy_acts(*this, acts_.get(), pActsUnk, copies, [](IProjAct*, IProjAct*) {});
    if (pivot_copied)
        if (auto plan = Query<IPlanwork>(document_)) plan->CheckNode(pivot->second.get(), 1);
    // Clearing the map ends the iterator `pivot`, so this has to stay below its last use.
    copies.clear();
    auto comments = Query<IProjComments>(comments_.get());
    ForEachItem<IProjComment>(Query<IProjComments>(pCmtsUnk).get(), [&](IProjComment* source) {
        auto copy = merge_clone(source, self);
        if (copy && comments) merge_adopt(comments.get(), Identity(copy.get()));
    });
    dirty_ = true;
    UpdateSegmentHeight();
    return S_OK;
}

// Differs from OffsetMergeProjectEx only in the last argument: here _updateLeader2 is called on
// each copied node and activity once it has its new place.
HRESULT CProjLayer::OffsetMergeProject(IUnknown* pNodesUnk, IUnknown* pActsUnk, IUnknown* pCmtsUnk, IUnknown* pStart,
                                       LONG bCopyStart, LONG inp_x, LONG inp_y, LONG bPrint)
{
    return offset_merge(pNodesUnk, pActsUnk, pCmtsUnk, pStart, bCopyStart, inp_x, inp_y, bPrint, true);
}

HRESULT CProjLayer::OffsetMergeProjectEx(IUnknown* pNodesUnk, IUnknown* pActsUnk, IUnknown* pCmtsUnk,
                                         IUnknown* pStart, LONG bCopyStart, LONG inp_x, LONG inp_y, LONG bPrint,
                                         IUnknown*)
{
    return offset_merge(pNodesUnk, pActsUnk, pCmtsUnk, pStart, bCopyStart, inp_x, inp_y, bPrint, false);
}

// Works out one shift for the whole piece, dx columns, dR rows and dV sub-lines, and applies it to
// the copies while the sources stay as they are. Sub-lines shift only on the pivot's row; other
// rows keep theirs, within the limits of merge_sub_line.
HRESULT CProjLayer::offset_merge(IUnknown* pNodesUnk, IUnknown* pActsUnk, IUnknown* pCmtsUnk, IUnknown* pStart,
                                 LONG bCopyStart, LONG inp_x, LONG inp_y, LONG bPrint, bool refresh_leaders)
{
    UndoStep step(document_);
    IUnknown* const self = controlling_unknown();
    const DropPlace drop(document_, inp_x, inp_y, bPrint);
    auto sources = Query<IProjNodes>(pNodesUnk);
    SHORT at = -1;
    // A start node outside the source nodes counts as no pivot, and then only the comments are
    // copied.
    const bool has_pivot =
        pStart && sources && sources->FindIndex(Identity(pStart).get(), &at) == S_OK && at >= 0;
    LONG dx = 0, dR = 0, dV = 0, push = 0;
    NodePlace pivot;
    NodeCopies copies;
    if (!has_pivot) {
        // Comments alone: their top-left anchor is the pivot.
        LONG x = 0, y = 0, column = 0, offset = 0, row = 0, sub = 0;
        // The anchor comes back as a point and is turned into a column and row like the drop
        // point, so that the two can be subtracted. With no comments it is 0, 0, which does no
        // harm because there is nothing to shift.
        GetPivotCommentPos(pCmtsUnk, &x, &y, bPrint);
        if (drop.sheet) drop.sheet->LPtoSH(x, y, &column, &offset, &row, &sub, bPrint);
        dx = drop.column - column;
        dR = drop.row - row;
    } else {
        pivot = place_of(Query<IProjNode>(pStart).get());
        dx = drop.column - pivot.column;
        dR = drop.row - pivot.row;
        dV = drop.sub - pivot.sub;
        // The uppermost node of the pivot's row lands on sub-line 1 or below, never above the row.
        LONG top = pivot.sub;
        ForEachItem<IProjNode>(sources.get(), [&](IProjNode* node) {
            const NodePlace p = place_of(node);
            if (p.row == pivot.row) top = std::min(top, p.sub);
        });
        const LONG span = pivot.sub - top;
        if (drop.sub - span < 1) push = span - drop.sub + 1;
        ForEachItem<IProjNode>(sources.get(), [&](IProjNode* source) {
            auto copy = merge_clone(source, self);
            if (!copy) return;
            copies[Identity(source).get()] = copy;
            NodePlace p = place_of(source);
            if (p.row == pivot.row) p.sub = push + p.sub + dV;
            p.sub = merge_sub_line(p.sub);
            p.column += dx;
            // Rows pushed past the last item gather there: with 6 items and dR 3, rows 2 and 4
            // both become 5.
            p.row = merge_row(p.row + dR, drop.items);
            // The date is taken from the shifted column, since the clone still carries the date of
            // the old one.
            move_node_to(copy.get(), p, drop.time_of(p.column));
            if (refresh_leaders) copy->_updateLeader2();
            merge_adopt(nodes_.get(), Identity(copy.get()));
        });
        if (bCopyStart) start_node_ = copies[Identity(pStart).get()];
    }
    auto comments = Query<IProjComments>(comments_.get());
    ForEachItem<IProjComment>(Query<IProjComments>(pCmtsUnk).get(), [&](IProjComment* source) {
        auto copy = merge_clone(source, self);
        if (!copy) return;
        if (dx != 0) {
            LONG start = 0, end = 0;
            copy->get_StartID(&start);
            copy->get_EndID(&end);
            copy->put_StartID(start + dx);
            copy->put_EndID(end + dx);
        }
        // Comes after the new columns are written, and runs also when the columns did not change.
        copy->RecalcDays();
        // With no row shift the row is left as cloned and is not limited to the item rows either.
        if (dR != 0) {
            SHORT row = 0;
            copy->get_HeadingPosition(&row);
            copy->put_HeadingPosition(merge_row(row + dR, drop.items));
        }
        if (comments) merge_adopt(comments.get(), Identity(copy.get()));
    });
    dirty_ = true;
    UpdateSegmentHeight();
    // Without a pivot no node was copied, so no activity could find its two ends.
    if (!has_pivot) return S_OK;
    merge_copy_acts(*this, acts_.get(), pActsUnk, copies, [&](IProjAct* source, IProjAct* act) {
        if (merge_routed(act)) {
            SHORT row = 0;
            LONG sub = 0;
            source->get_HeadingPosition(&row);
            source->get_HeadingPositionY(&sub);
            if (row == pivot.row) sub = push + sub + dV;
            act->put_HeadingPosition(merge_row(row + dR, drop.items));
            act->put_HeadingPositionY(merge_sub_line(sub));
        }
        if (refresh_leaders) act->_updateLeader2();
    });
    if (auto plan = Query<IPlanwork>(document_)) plan->CheckNode(copies[Identity(pStart).get()].get(), 1);
    return S_OK;
}

// Moves the given objects themselves instead of copying them, so nothing is added to the layer's
// lists.
HRESULT CProjLayer::OffsetNode(IUnknown* pStartUnk, IUnknown* pNodesUnk, IUnknown* pActsUnk, IUnknown* pCmtsUnk,
                               LONG inp_x, LONG inp_y, LONG bPrint)
{
    auto nodes = Query<IProjNodes>(pNodesUnk);
    if (!nodes) return E_NOINTERFACE;
    SHORT count = 0, at = -1;
    nodes->get_Count(&count);
    // Tested before the undo step is opened, so a refused call changes nothing. With no nodes at
    // all the start node is not asked for, and the comments give the pivot.
    if (count > 0 && !(pStartUnk && nodes->FindIndex(Identity(pStartUnk).get(), &at) == S_OK && at >= 0))
        return S_FALSE;
    UndoStep step(document_);
    const DropPlace drop(document_, inp_x, inp_y, bPrint);
    LONG dx = 0, dR = 0, dV = 0;
    NodePlace pivot;
    if (count == 0) {
        LONG x = 0, y = 0, offset = 0;
        GetPivotCommentPos(comments_.get(), &x, &y, bPrint);
        // LPtoSH writes a LONG, while the row of a NodePlace is a SHORT, hence the detour.
        LONG row = 0;
        if (drop.sheet) drop.sheet->LPtoSH(x, y, &pivot.column, &offset, &row, &pivot.sub, bPrint);
        pivot.row = static_cast<SHORT>(row);
    } else {
        pivot = place_of(Query<IProjNode>(pStartUnk).get());
    }
    dx = drop.column - pivot.column;
    dR = drop.row - pivot.row;
    dV = drop.sub - pivot.sub;
    if (pStartUnk) {
        ForEachItem<IProjNode>(nodes.get(), [&](IProjNode* node) {
            NodePlace p = place_of(node);
            if (p.row == pivot.row) p.sub += dV;
            // There is no push as in offset_merge, so nodes may close up at the edge: with the
            // pivot on 10, another node on 4 and a drop on 3, dV is -7, the pivot goes to 3 and
            // the other from -3 to 1.
            p.sub = merge_sub_line(p.sub);
            p.column += dx;
            p.row = merge_row(p.row + dR, drop.items);
            const DATE date = drop.time_of(p.column);
            move_node_to(node, p, date);
            // The other members of the node's shared-node group move along, in their own layers.
            ComPtr<IUnknown> group_unk;
            node->get_CommonNode(group_unk.put());
            const auto me = Identity(node);
            // Partners get the finished place and date, not the shift, so the group ends up on one
            // spot even if they stood apart. The node itself is skipped by identity because it has
            // already been moved.
            ForEachItem<IProjNode>(Query<ICommonNode>(group_unk.get()).get(), [&](IProjNode* partner) {
                if (Identity(partner) != me) move_node_to(partner, p, date);
            });
        });
    }
    ForEachItem<IProjComment>(Query<IProjComments>(pCmtsUnk).get(), [&](IProjComment* comment) {
        LONG start = 0, end = 0;
        SHORT row = 0;
        comment->get_StartID(&start);
        comment->get_EndID(&end);
        comment->get_HeadingPosition(&row);
        comment->put_StartID(start + dx);
        comment->put_EndID(end + dx);
        comment->put_HeadingPosition(merge_row(row + dR, drop.items));
        // Both dates are derived anew from the shifted columns, so columns and dates change
        // together.
        comment->put_StartDate(drop.time_of(start + dx));
        comment->put_EndDate(drop.time_of(end + dx));
    });
    dirty_ = true;
    UpdateSegmentHeight();
    ForEachItem<IProjAct>(Query<IProjActs>(pActsUnk).get(), [&](IProjAct* act) {
        // The activities come last, so the nodes already have their new columns and dates at this
        // call.
        act->RecalcDays();
        if (!merge_routed(act)) return;
        SHORT row = 0;
        LONG sub = 0;
        act->get_HeadingPosition(&row);
        act->get_HeadingPositionY(&sub);
        const SHORT moved = merge_row(row + dR, drop.items);
        act->put_HeadingPosition(moved);
        SHORT height = 1;
        if (drop.sheet) drop.sheet->get_ItemHeight(moved, &height);
        if (sub >= height) act->put_HeadingPositionY(height - 1);
    });
    return S_OK;
}

}  // namespace schedra
