// The document's consistency checks over the network of every layer: loops (a shared-node group
// counts as one event), nodes dropped onto other nodes merged away, zero-length activities,
// how two nodes are linked, the schedule recomputed from the network, and whether a layer's
// network still fits on the sheet when it is moved.
#include <platform/ui/service.h>

#include <chronoruler/iqtimescale.h>
#include <revertix/revertix.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/icommonnode.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojcomments.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojleader.h>
#include <schedra/iprojnode.h>
#include <schedra/iqsheetdc.h>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "by_name.h"
#include "layer_network.h"
#include "planwork.h"
#include "proj_nodes.h"
#include "schedra_strings.h"

namespace schedra {

using platform::ComPtr;

namespace {

ComPtr<ICommonNode> check_group_of(IProjNode* node)
{
    ComPtr<IUnknown> group;
    node->get_CommonNode(group.put());
    return Query<ICommonNode>(group.get());
}

bool check_marked(IProjNode* node)
{
    LONG mark = 0;
    node->get_IsMark(&mark);
    return mark != 0;
}

// Hands `visit` every other member of the node's shared-node group, unless the group is being
// walked already (its InputNode is set); stops at, and answers, the first visit answering true.
bool through_group(IProjNode* node, const std::function<bool(IProjNode*)>& visit)
{
    auto group = check_group_of(node);
    if (!group) return false;
    ComPtr<IUnknown> input;
    group->get_InputNode(input.put());
    if (input) return false;
    group->put_InputNode(node);
    std::vector<ComPtr<IProjNode>> members;
    ForEachItem<IProjNode>(group.get(), [&](IProjNode* m) { members.emplace_back(m); });
    const auto self = Identity(node);
    bool found = false;
    for (const auto& m : members)
        if (!found && Identity(m.get()) != self) found = visit(m.get());
    group->put_InputNode(nullptr);
    return found;
}

// Depth first from the node; a node met again on the current path closes a loop. Reaching one
// member of a shared-node group reaches all of them.
bool visit_for_loop(IProjNode* node)
{
    if (!node) return false;
    if (check_marked(node)) return true;
    node->put_IsMark(1);
    ComPtr<IUnknown> next;
    node->get_NextActs(next.put());
    std::vector<ComPtr<IProjAct>> acts;
    ForEachItem<IProjAct>(Query<IProjActs>(next.get()).get(), [&](IProjAct* act) { acts.emplace_back(act); });
    for (const auto& act : acts) {
        LONG act_mark = 0;
        act->get_IsMark(&act_mark);
        if (act_mark) continue;
        ComPtr<IUnknown> end;
        act->get_EndNode(end.put());
        if (visit_for_loop(Query<IProjNode>(end.get()).get())) return true;
        act->put_IsMark(1);  // explored: no later path walks it again
    }
    if (through_group(node, [](IProjNode* m) { return visit_for_loop(m); })) return true;
    node->put_IsMark(0);
    return false;
}

// The nodes a move of `node` carries along (see GetMoveNode), across shared-node groups.
void collect_moving(IProjNode* node, LONG nDev, std::vector<ComPtr<IProjNode>>& out)
{
    if (!check_marked(node)) {
        node->put_IsMark(1);
        out.emplace_back(node);
    }
    LONG fixed = 0;
    node->get_IsFix(&fixed);
    if (fixed || !nDev) return;
    for (const auto& n : FixedSuccessors(node))
        collect_moving(n.get(), nDev, out);
    through_group(node, [&](IProjNode* m) {
        collect_moving(m, nDev, out);
        return false;
    });
}

ComPtr<IProjLayer> layer_of(IProjNode* node)
{
    ComPtr<IUnknown> layer;
    node->get_Layer(layer.put());
    return Query<IProjLayer>(layer.get());
}

}  // namespace

HRESULT CPlanwork::LoopCheck(IUnknown* pNodeUnk)
{
    InitMark();
    auto node = Query<IProjNode>(pNodeUnk);
    return visit_for_loop(node.get()) ? S_OK : S_FALSE;
}

HRESULT CPlanwork::CheckNode(IUnknown* pNodeUnk, LONG nDev)
{
    auto start = Query<IProjNode>(pNodeUnk);
    if (!start) return E_NOINTERFACE;
    InitNodeMark();
    std::vector<ComPtr<IProjNode>> moving;
    collect_moving(start.get(), nDev, moving);
    // The staying set: every unmarked node of every layer, borrowed into one list.
    ComPtr<IProjNodes> stays;
    HRESULT hr = CProjNodes::create_instance(nullptr, IID_IProjNodes, stays.put_void());
    if (FAILED(hr)) return hr;
    each_layer([&](IProjLayer* layer) { layer->GetStayNode(nullptr, stays.get()); });
    std::vector<ComPtr<IProjNode>> staying;
    ForEachItem<IProjNode>(stays.get(), [&](IProjNode* n) { staying.emplace_back(n); });
    stays->RemoveAll(0);
    InitNodeMark();
    // Only staying nodes of the same layer on the same column, row and sub-line can coincide with
    // a moving one: each moving node is compared with those alone, in the staying order.
    std::map<std::tuple<IUnknown*, LONG, SHORT, LONG>, std::vector<std::size_t>> by_place;
    const auto place_key = [](IProjNode* node) {
        ComPtr<IUnknown> layer;
        node->get_Layer(layer.put());
        LONG h = 0, v = 0;
        SHORT r = 0;
        node->get_HorzID(&h), node->get_HeadingPosition(&r), node->get_VertID(&v);
        return std::make_tuple(Identity(layer.get()).get(), h, r, v);
    };
    for (std::size_t i = 0; i < staying.size(); ++i)
        by_place[place_key(staying[i].get())].push_back(i);
    for (const auto& n : moving) {
        auto layer = layer_of(n.get());
        if (!layer) continue;
        const auto candidates = by_place.find(place_key(n.get()));
        if (candidates == by_place.end()) continue;
        for (std::size_t i : candidates->second) {
            const auto& m = staying[i];
            if (layer->IsSamePosition(n.get(), m.get()) != S_OK) continue;
            layer->MergeNode(n.get(), m.get());
            m->put_IsMark(1);
        }
    }
    LONG flag = 0;
    for (const auto& m : staying) {
        auto layer = layer_of(m.get());
        if (!layer) continue;
        LONG shown = 0;
        layer->get_IsShow(&shown);
        ComPtr<IUnknown> leader_unk;
        m->get_Leader(leader_unk.put());
        if (auto leader = Query<IProjLeader>(leader_unk.get())) {
            LONG offset = 0;
            leader->get_Offset(&offset);
            if (shown && offset != 0) flag = 1;
        }
        if (check_marked(m.get())) layer->DeleteNode(m.get(), 0);
    }
    CheckActivity(flag);
    if (flag || is_critical_) NotifyChanged();
    return S_OK;
}

HRESULT CPlanwork::CheckActivity(LONG bUpdate)
{
    bool all = true;
    each_layer([&](IProjLayer* layer) { all = layer->CheckActivity(bUpdate) == S_OK && all; });
    return all ? S_OK : S_FALSE;
}

HRESULT CPlanwork::LinkCheck(IUnknown* pNode1Unk, IUnknown* pNode2Unk, SHORT* pnLink)
{
    if (!pnLink) return E_POINTER;
    *pnLink = 0;
    auto node = Query<IProjNode>(pNode1Unk);
    if (!node) return E_INVALIDARG;
    InitMark();
    if (node->NodeInForwardPath(pNode2Unk) == S_OK) return *pnLink = 1, S_OK;
    InitMark();  // the forward walk left its marks; the backward walk must start clean
    if (node->NodeInBackwardPath(pNode2Unk) == S_OK) return *pnLink = 2, S_OK;
    return S_FALSE;
}

HRESULT CPlanwork::OnEditOptimize(SHORT nMode)
{
    if (nMode != 0 && nMode != 1) return E_INVALIDARG;
    if (nMode == 0) {
        // Without a current layer there is nothing to optimise: nothing changes.
        if (!current_layer_) return E_FAIL;
        platform::Bstr discarded;
        current_layer_->OptimizeTerm(is_optimize_critical_, discarded.put());
    } else {
        if (!common_nodes_.empty()) {
            if (cmd_proc_) {
                cmd_proc_->Revoke();
                cmd_proc_->Commit();
            }
            AfxMessageBox(strings::kSharedNodesRefuse, MB_OK | MB_ICONSTOP);
            return S_FALSE;
        }
        each_layer([&](IProjLayer* layer) {
            platform::Bstr discarded;
            layer->OptimizeTerm(is_optimize_critical_, discarded.put());
        });
    }
    recalc_sheet_layout();
    dirty_ = true;
    return RequestNotify(nullptr, -1);
}

HRESULT CPlanwork::get_CanOptimize(SHORT nFlag, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    const auto has_start = [](IProjLayer* layer) {
        ComPtr<IUnknown> start;
        layer->get_StartNode(start.put());
        return start != nullptr;
    };
    if (nFlag == 0) {
        *pVal = current_layer_ && has_start(current_layer_.get()) ? 1 : 0;
        return S_OK;
    }
    if (nFlag == 1) {
        each_layer([&](IProjLayer* layer) {
            if (has_start(layer)) *pVal = 1;
        });
        return S_OK;
    }
    return E_INVALIDARG;
}

HRESULT CPlanwork::CanOffset(IUnknown* pLayerUnk, LONG inp_x, LONG inp_y, LONG bPrint)
{
    auto layer = Query<IProjLayer>(pLayerUnk);
    if (!layer) return E_NOINTERFACE;
    auto sheet = Query<IQSheetDC>(self());
    if (!sheet || !time_scale_) return E_FAIL;
    LONG x = 0, y = 0, offset = 0, sub = 0;
    sheet->LPtoSH(inp_x, inp_y, &x, &offset, &y, &sub, bPrint);
    LONG columns = 0;
    time_scale_->GetTimeCount(is_show_holiday_, &columns);
    LONG rows = 0;
    if (items_) {
        ComPtr<IUnknown> root;
        items_->get_Root(root.put());
        SHORT n = 0;
        if (auto item = Query<IRostel>(root.get())) item->get_ChildCount(&n);
        rows = n;
    }
    LONG dx = 0, dy = 0;
    ComPtr<IUnknown> start_unk, comments_unk;
    layer->get_StartNode(start_unk.put());
    layer->get_Comments(comments_unk.put());
    if (auto start = Query<IProjNode>(start_unk.get())) {
        LONG column = 0;
        SHORT row = 0;
        start->get_HorzID(&column);
        start->get_HeadingPosition(&row);
        dx = x - column, dy = y - row;
    } else {
        LONG px = 0, py = 0;
        // Without a start node and comments there is no reference point: nothing to answer.
        if (layer->GetPivotCommentPos(comments_unk.get(), &px, &py, bPrint) != S_OK) return E_FAIL;
        LONG x0 = 0, y0 = 0;
        sheet->LPtoSH(px, py, &x0, &offset, &y0, &sub, bPrint);
        dx = x - x0, dy = y - y0;
    }
    bool fits = true;
    ComPtr<IUnknown> nodes_unk;
    layer->get_Nodes(nodes_unk.put());
    ForEachItem<IProjNode>(Query<IProjNodes>(nodes_unk.get()).get(), [&](IProjNode* node) {
        LONG column = 0;
        SHORT row = 0;
        node->get_HorzID(&column);
        node->get_HeadingPosition(&row);
        if (column + dx < 0 || column + dx >= columns || row + dy < 0 || row + dy >= rows) fits = false;
    });
    ForEachItem<IProjComment>(Query<IProjComments>(comments_unk.get()).get(), [&](IProjComment* comment) {
        LONG start = 0, end = 0;
        SHORT row = 0;
        comment->get_StartID(&start);
        comment->get_EndID(&end);
        comment->get_HeadingPosition(&row);
        if (start + dx < 0 || row + dy < 0 || end + dx >= columns || row + dy >= rows) fits = false;
    });
    return fits ? S_OK : S_FALSE;
}

HRESULT CPlanwork::UpdateSegmentHeight()
{
    each_layer([](IProjLayer* layer) { layer->UpdateSegmentHeight(); });
    return S_OK;
}

HRESULT CPlanwork::InitCriticalMark()
{
    each_layer([](IProjLayer* layer) { layer->InitCriticalMark(); });
    return S_OK;
}

HRESULT CPlanwork::ResetCurrentContents()
{
    each_layer([](IProjLayer* layer) { layer->ResetCurrentContents(); });
    return S_OK;
}

}  // namespace schedra
