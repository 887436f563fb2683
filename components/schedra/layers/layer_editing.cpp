// The editing of a layer's network: new nodes, activities and comments from sheet positions,
// objects made elsewhere taken in, deletions, merging two nodes into one, removing zero-length
// activities and recomputing the layer's terms. Every change that a user can take back runs as
// one step of the document's undo engine (UndoStep).
#include <chronoruler/iqtimescale.h>
#include <platform/ui/service.h>

#include <schedra/icommonnode.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojcomments.h>
#include <schedra/iprojleader.h>
#include <schedra/iqsheetdc.h>
#include <vector>

#include "by_name.h"
#include "common_node.h"
#include "layer_network.h"
#include "member_access.h"
#include "net_geometry.h"
#include "planwork.h"
#include "proj_act.h"
#include "proj_comment.h"
#include "proj_layer.h"
#include "proj_node.h"
#include "schedra_strings.h"
#include "term_network.h"
#include "undo_step.h"

namespace schedra {

using platform::ComPtr;

namespace {

// A new object of the class T as the interface I; its result and a null pointer on failure.
template <typename T, typename I> HRESULT make_object(ComPtr<I>& out)
{
    out = nullptr;
    const HRESULT hr = T::create_instance(nullptr, uuidof<I>(), out.put_void());
    if (FAILED(hr)) return hr;
    return out ? S_OK : E_FAIL;
}

// Hands the caller the object with a reference of its own.
template <typename I> void hand_out(const ComPtr<I>& object, IUnknown** pp)
{
    object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pp));
}

// Puts the object into the collection, which adopts one reference the caller gives up.
template <typename List> HRESULT adopt(List* list, IUnknown* object)
{
    IUnknown* const unk = Identity(object).detach();
    const HRESULT hr = list->Add(PointerArg(unk));
    if (hr != S_OK) unk->Release();
    return hr;
}

}  // namespace

std::u16string WithLayerName(std::u16string_view pattern, std::u16string_view name)
{
    std::u16string text(pattern);
    const auto at = text.find(u"%s");
    if (at != std::u16string::npos) text.replace(at, 2, name);
    return text;
}

bool ListHas(IUnknown* list, IUnknown* object)
{
    SHORT at = -1;
    const auto id = Identity(object);
    if (auto nodes = Query<IProjNodes>(list)) return nodes->FindIndex(id.get(), &at) == S_OK;
    if (auto acts = Query<IProjActs>(list)) return acts->FindIndex(id.get(), &at) == S_OK;
    if (auto comments = Query<IProjComments>(list)) return comments->FindIndex(id.get(), &at) == S_OK;
    return false;
}

HRESULT ListRemove(IUnknown* list, IUnknown* object, bool release)
{
    const auto id = Identity(object);
    const VARIANT v = PointerArg(id.get());
    if (auto nodes = Query<IProjNodes>(list)) return nodes->Remove(v, release);
    if (auto acts = Query<IProjActs>(list)) return acts->Remove(v, release);
    if (auto comments = Query<IProjComments>(list)) return comments->Remove(v, release);
    return E_NOINTERFACE;
}

HRESULT CProjLayer::AddNode(LONG x, LONG y, LONG bPrint, IUnknown** ppNodeUnk)
{
    if (!ppNodeUnk) return E_POINTER;
    *ppNodeUnk = nullptr;
    auto sheet = Query<IQSheetDC>(document_);
    if (!sheet) return E_FAIL;
    LONG column = 0, offset = 0, row = 0, sub = 0;
    sheet->LPtoSH(x, y, &column, &offset, &row, &sub, bPrint);  // a point off the sheet is limited below
    LONG columns = 0;
    sheet->get_Columns(0, &columns);
    column = std::min(column, columns);  // the right edge of the time scale is a place for a node
    SHORT items = 0;
    sheet->get_ItemCount(&items);
    if (items > 0 && row >= items) {
        row = items - 1;
        SHORT height = 1;
        sheet->get_ItemHeight(static_cast<SHORT>(row), &height);
        sub = height - 1;
    }
    ComPtr<IProjNode> node;
    HRESULT hr = make_object<CProjNode>(node);
    if (FAILED(hr)) return hr;
    hr = node->InitFromID(controlling_unknown(), column, static_cast<SHORT>(row), sub);
    if (FAILED(hr)) return hr;
    {
        UndoStep step(document_);
        hr = adopt(nodes_.get(), node.get());
        if (hr != S_OK) {
            step.revoke();
            return FAILED(hr) ? hr : E_FAIL;
        }
        current_node_ = node;
        dirty_ = true;
    }
    hand_out(node, ppNodeUnk);
    return S_OK;
}

HRESULT CProjLayer::AddAct(IUnknown* pNode1Unk, IUnknown* pNode2Unk, IUnknown** ppActUnk)
{
    if (!ppActUnk) return E_POINTER;
    *ppActUnk = nullptr;
    if (Identity(pNode1Unk) == Identity(pNode2Unk)) return S_FALSE;
    ComPtr<IProjAct> act;
    HRESULT hr = make_object<CProjAct>(act);
    if (FAILED(hr)) return hr;
    act->put_IsWorkDays(attrs_.is_workdays);
    hr = act->InitFromNode(controlling_unknown(), pNode1Unk, pNode2Unk);
    if (FAILED(hr)) {
        // Whatever links the failed call made are taken back before the act goes.
        act->put_StartNode(nullptr);
        act->put_EndNode(nullptr);
        return hr;
    }
    {
        UndoStep step(document_);
        hr = adopt(acts_.get(), act.get());
        if (hr != S_OK) {
            step.revoke();
            act->put_StartNode(nullptr);
            act->put_EndNode(nullptr);
            return FAILED(hr) ? hr : E_FAIL;
        }
        current_act_ = act;
        dirty_ = true;
    }
    hand_out(act, ppActUnk);
    return S_OK;
}

HRESULT CProjLayer::AddComment(LONG nStartID, LONG nEndID, SHORT nKID, IUnknown** ppCmtUnk)
{
    if (!ppCmtUnk) return E_POINTER;
    *ppCmtUnk = nullptr;
    auto comments = Query<IProjComments>(comments_.get());
    if (!comments) return E_FAIL;
    ComPtr<IProjComment> comment;
    HRESULT hr = make_object<CProjComment>(comment);
    if (FAILED(hr)) return hr;
    hr = comment->InitFromID(controlling_unknown(), nStartID, nEndID, nKID);
    if (FAILED(hr)) return hr;
    {
        UndoStep step(document_);
        hr = adopt(comments.get(), comment.get());
        if (hr != S_OK) {
            step.revoke();
            return FAILED(hr) ? hr : E_FAIL;
        }
        current_comment_ = Identity(comment.get());
        dirty_ = true;
    }
    hand_out(comment, ppCmtUnk);
    return S_OK;
}

HRESULT CProjLayer::InsertComment(IUnknown* pCmtUnk)
{
    if (!Query<IProjComment>(pCmtUnk)) return E_NOINTERFACE;
    auto comments = Query<IProjComments>(comments_.get());
    if (!comments) return E_FAIL;
    UndoStep step(document_);
    const HRESULT hr = comments->Add(PointerArg(Identity(pCmtUnk).get()));
    if (hr == S_OK) {
        // The collection has the caller's reference now; Identity's own one goes with it.
        dirty_ = true;
    }
    return hr;
}

HRESULT CProjLayer::InsertNode(IUnknown* pNodeUnk, LONG bActInsert, IUnknown** ppNewUnk)
{
    if (!ppNewUnk) return E_POINTER;
    *ppNewUnk = nullptr;
    auto node = Query<IProjNode>(pNodeUnk);
    if (!node) return E_NOINTERFACE;
    ComPtr<IUnknown> copy_unk;
    HRESULT hr = node->Clone(copy_unk.put());
    if (FAILED(hr)) return hr;
    auto copy = Query<IProjNode>(copy_unk.get());
    if (!copy) return E_FAIL;
    UndoStep step(document_);
    copy->put_Layer(controlling_unknown());
    hr = adopt(nodes_.get(), copy.get());
    if (hr != S_OK) {
        step.revoke();
        return FAILED(hr) ? hr : E_FAIL;
    }
    // The copy takes over every outgoing activity of the given node.
    ComPtr<IUnknown> next_unk;
    node->get_NextActs(next_unk.put());
    auto next = Query<IProjActs>(next_unk.get());
    std::vector<ComPtr<IProjAct>> moving;
    ForEachItem<IProjAct>(next.get(), [&](IProjAct* act) { moving.emplace_back(act); });
    for (const auto& act : moving) {
        act->put_StartNode(copy.get());
        copy->AddNext(act.get());
    }
    if (next) next->RemoveAll(0);
    if (bActInsert) {
        ComPtr<IUnknown> joining;
        AddAct(pNodeUnk, copy.get(), joining.put());
    }
    dirty_ = true;
    *ppNewUnk = Identity(copy.get()).get();  // borrowed from the node list
    return S_OK;
}

// The three deletions share their frame: a step that is revoked when the object is not in the
// layer (the caller keeps its reference then), and the notice and the commit when it was.
HRESULT CProjLayer::delete_member(IUnknown* list, IUnknown* object, LONG bUpdate,
                                  const std::function<void()>& before, const std::function<void()>& after)
{
    UndoStep step(document_);
    const ComPtr<IUnknown> held = Identity(object);  // the object outlives its removal here
    if (!ListHas(list, held.get())) {
        step.revoke();
        return S_FALSE;
    }
    before();
    ListRemove(list, held.get(), true);
    after();
    dirty_ = true;
    if (bUpdate) {
        if (auto plan = Query<IPlanwork>(document_)) plan->NotifyChanged();
    }
    return S_OK;
}

HRESULT CProjLayer::DeleteAct(IUnknown* pUnk, LONG bUpdate)
{
    if (!pUnk) return S_FALSE;
    auto act = Query<IProjAct>(pUnk);
    if (!act) return E_NOINTERFACE;
    return delete_member(
        acts_.get(), pUnk, bUpdate,
        [&] {
            act->ObjectRelease();
            if (Identity(current_act_.get()) == Identity(pUnk)) current_act_ = nullptr;
        },
        [&] {
            ComPtr<IUnknown> start, end;
            act->get_StartNode(start.put());
            act->get_EndNode(end.put());
            if (auto n = Query<IProjNode>(start.get())) n->DeleteNext(pUnk);
            if (auto n = Query<IProjNode>(end.get())) n->DeletePrev(pUnk);
            LONG id = 0;
            act->get_ActID(&id);
            RemoveActID(id);
        });
}

HRESULT CProjLayer::DeleteNode(IUnknown* pUnk, LONG bUpdate)
{
    if (!pUnk) return S_FALSE;
    auto node = Query<IProjNode>(pUnk);
    if (!node) return E_NOINTERFACE;
    return delete_member(
        nodes_.get(), pUnk, bUpdate,
        [&] {
            if (Identity(current_node_.get()) == Identity(pUnk)) current_node_ = nullptr;
            if (Identity(start_node_.get()) == Identity(pUnk)) {
                start_node_ = nullptr;
                if (auto plan = Query<IPlanwork>(document_)) plan->put_IsCritical(0);
            }
            node->ObjectRelease();
            ComPtr<IUnknown> group_unk;
            node->get_CommonNode(group_unk.put());
            if (auto group = Query<ICommonNode>(group_unk.get())) group->DetachNode(pUnk);
        },
        [] {});
}

HRESULT CProjLayer::DeleteComment(IUnknown* pUnk, LONG bUpdate)
{
    if (!pUnk) return S_FALSE;
    if (!Query<IProjComment>(pUnk)) return E_NOINTERFACE;
    return delete_member(
        comments_.get(), pUnk, bUpdate,
        [&] {
            if (Identity(current_comment_.get()) == Identity(pUnk)) current_comment_ = nullptr;
        },
        [] {});
}

HRESULT CProjLayer::MergeNode(IUnknown* pNodeUnk1, IUnknown* pNodeUnk2)
{
    auto keep = Query<IProjNode>(pNodeUnk1), gone = Query<IProjNode>(pNodeUnk2);
    if (!keep || !gone) return E_NOINTERFACE;
    // Shared-node groups: node 1 takes node 2's place in its group.
    ComPtr<IUnknown> gone_group_unk;
    gone->get_CommonNode(gone_group_unk.put());
    if (auto gone_group = Query<ICommonNode>(gone_group_unk.get())) {
        ComPtr<IUnknown> keep_group_unk;
        keep->get_CommonNode(keep_group_unk.put());
        auto keep_group = Query<ICommonNode>(keep_group_unk.get());
        if (!keep_group) {
            const HRESULT hr = make_object<CCommonNode>(keep_group);
            if (FAILED(hr)) return hr;
            keep_group->put_Document(document_);
            keep_group->AttachNode(pNodeUnk1);
        }
        keep_group->Merge(gone_group.get());
        keep_group->DetachNode(pNodeUnk2);
        if (Identity(keep_group.get()) != Identity(gone_group.get())) {
            // The document hands back its reference to the group it drops: let go of it here.
            if (auto plan = Query<IPlanwork>(document_); plan && plan->RemoveCommonNode(gone_group.get()) == S_OK)
                gone_group->Release();
        }
    }
    // Attributes: a plain node 1 takes on node 2's look.
    LONG fixed = 0;
    gone->get_IsFix(&fixed);
    if (fixed) keep->put_IsFix(1);
    SHORT style = 0;
    keep->get_Style(&style);
    if (style == 0) {
        SHORT other_style = 0;
        gone->get_Style(&other_style);
        keep->put_Style(other_style);
        platform::Bstr name;
        gone->get_Name(name.put());
        if (name.get() && SysStringLen(name.get()) > 0) {
            keep->put_Name(name.get());
            LONG vert = 0;
            SHORT align = 0;
            OLE_COLOR color = 0;
            ComPtr<IFontDisp> font;
            gone->get_IsVert(&vert);
            gone->get_TextAlign(&align);
            gone->get_TextFont(font.put());
            gone->get_TextColor(&color);
            keep->put_IsVert(vert);
            keep->put_TextAlign(align);
            keep->put_TextFont(font.get());
            keep->put_TextColor(color);
        }
        ComPtr<IUnknown> leader_unk;
        gone->get_Leader(leader_unk.put());
        if (auto leader = Query<IProjLeader>(leader_unk.get())) {
            ComPtr<IUnknown> copy;
            if (SUCCEEDED(leader->Clone(copy.put())) && copy) keep->put_Leader(copy.get());
        }
    }
    if (Identity(start_node_.get()) == Identity(pNodeUnk2)) start_node_ = keep;
    // The activities of node 2 now start and end at node 1.
    ComPtr<IUnknown> next_unk, prev_unk;
    gone->get_NextActs(next_unk.put());
    gone->get_PrevActs(prev_unk.put());
    auto next = Query<IProjActs>(next_unk.get()), prev = Query<IProjActs>(prev_unk.get());
    std::vector<ComPtr<IProjAct>> outgoing, incoming;
    ForEachItem<IProjAct>(next.get(), [&](IProjAct* act) { outgoing.emplace_back(act); });
    ForEachItem<IProjAct>(prev.get(), [&](IProjAct* act) { incoming.emplace_back(act); });
    for (const auto& act : outgoing)
        act->put_StartNode(pNodeUnk1);
    for (const auto& act : incoming)
        act->put_EndNode(pNodeUnk1);
    if (next) next->RemoveAll(0);
    if (prev) prev->RemoveAll(0);
    dirty_ = true;
    return S_OK;
}

HRESULT CProjLayer::CheckActivity(LONG bUpdate)
{
    std::vector<ComPtr<IProjAct>> empty;
    each_act([&](IProjAct* act) {
        if (act->IsNullAct() == S_OK) empty.emplace_back(act);
    });
    for (const auto& act : empty)
        DeleteAct(act.get(), bUpdate == 0);  // the flag is handed on inverted, as the editors expect
    return S_OK;
}

HRESULT CProjLayer::OptimizeTerm(LONG bCalc, BSTR*)
{
    auto plan = Query<IPlanwork>(document_);
    LONG critical = 0;
    if (plan) plan->get_IsCritical(&critical);
    const auto refuse = [&](std::u16string_view message) {
        if (critical && plan) {
            plan->InitCriticalMark();
            plan->put_IsCritical(0);
        }
        AfxMessageBox(WithLayerName(message, name_), MB_OK | MB_ICONSTOP);
        return S_FALSE;
    };
    if (!start_node_) return refuse(strings::kSelectStartNode);
    if (plan && optimize_in_arrays(plan.get(), bCalc)) {
        dirty_ = true;
        return S_OK;
    }
    if (plan && plan->LoopCheck(start_node_.get()) == S_OK) return refuse(strings::kLoopInLayer);
    if (bCalc) {
        if (plan) plan->InitMark();
        start_node_->OptimizeTerm(0);
        if (plan) plan->InitMark();
        start_node_->RecalcDays();
        OnUpdateTimeFromPosition();
    }
    if (FAILED(GetCriticalTerm(start_node_.get(), nullptr, nullptr, nullptr)))
        AfxMessageBox(WithLayerName(strings::kCriticalPathFailed, name_), MB_OK | MB_ICONSTOP);
    dirty_ = true;
    return S_OK;
}

// The same steps as below over the network in arrays: the loop check, the clearing of marks,
// the optimisation from the start node, the layer's dates and days from the columns, and the
// critical term from the start node with the critical flags it sets. The days the objects' own
// walk recomputes after the optimisation are all recomputed by the layer's update that follows,
// which is the layer's every activity here.
bool CProjLayer::optimize_in_arrays(IPlanwork* plan, LONG bCalc)
{
    if (!dynamic_cast<CPlanwork*>(plan)) return false;
    // The layer's arrays of its last computation are kept for the next: reading the network's
    // links out of its objects again cost more than the walks. A computation started inside
    // another of the same layer builds its own.
    TermNetwork fresh;
    const bool keeping = !term_network_busy_;
    if (keeping && !term_network_) term_network_ = std::make_shared<TermNetwork>();
    TermNetwork& net = keeping ? *term_network_ : fresh;
    term_network_busy_ = true;
    struct Release {
        bool on;
        bool& busy;
        ~Release()
        {
            if (on) busy = false;
        }
    } release{keeping, term_network_busy_};
    // A computation inside another builds arrays of its own, numbering the objects afresh: the
    // kept arrays can no longer tell their objects and are built again next time.
    if (!keeping && term_network_) term_network_->note_stale();
    if (!net.update(*this, nodes_.get(), acts_.get(), start_node_.get())) return false;
    if (net.start_reaches_loop()) return false;

    TermNetwork::Scale scale;
    const auto node_scale = Query<IQTimeScale>(document_);
    scale.node_scale = node_scale.get();
    plan->get_IsShowHoliday(&scale.show);
    const auto sheet = Query<IQSheetDC>(document_);
    if (sheet) scale.bounded = SUCCEEDED(sheet->get_Columns(0, &scale.columns));
    const auto act_scale = DocumentTimeScale(document_);
    SHORT per_column = 0;
    if (act_scale) act_scale->get_TimeScale(&per_column);
    if (per_column != 0) {
        scale.act_scale = act_scale.get();
        scale.per_column = per_column;
    }

    // The loop check clears every layer's marks and marks the start node. This layer's clearing
    // waits for the one before the critical term, which clears all that this one would: nothing
    // in between reads the marks of its nodes and activities.
    marks_held_ = true;
    plan->InitMark();
    marks_held_ = false;
    note_node_marks();
    // The activities' clearings due before the computation: the count of days visits every
    // activity and does them on the way, when it runs over the arrays.
    const bool critical_before = clearing_due(critical_marks_, critical_marks_seen_);
    const bool acts_before = clearing_due(act_marks_, act_marks_seen_);
    bool acts_cleared = false;
    if (bCalc) {
        net.optimize(scale, is_lock_ != 0, sheet != nullptr);
        // OnUpdateTimeFromPosition, its nodes (all of them the layer's own) over the arrays.
        if (sheet) {
            net.update_dates(scale.node_scale, scale.show, scale.columns);
            update_days_from_dates(scale.columns, [&] {
                acts_cleared = net.recalc_days(act_scale.get(), act_scale && per_column != 0, critical_before);
            });
        }
    }
    // The other layers' clearings as the document asks them; this layer's over the arrays, with
    // what became due since.
    marks_held_ = true;
    plan->InitCriticalMark();
    plan->InitMark();
    marks_held_ = false;
    const bool critical_due = clearing_due(critical_marks_, critical_marks_seen_) || (critical_before && !acts_cleared);
    const bool nodes_due = clearing_due(node_marks_, node_marks_seen_);
    const bool acts_due = clearing_due(act_marks_, act_marks_seen_) || (acts_before && !acts_cleared);
    net.clear_marks(nodes_due, acts_due, critical_due);
    const TermNetwork::Critical critical = net.critical(scale, bCalc != 0);
    LONG shown = 0;
    plan->get_IsCritical(&shown);
    if (shown) {
        const LONG mark = critical.error || critical.work < critical.need ? 2 : 1;
        for (IUnknown* act : critical.acts)
            if (auto* own = OwnObject<CProjAct>(act))
                own->put_IsCritical(mark);
            else if (auto face = Query<IProjAct>(act))
                face->put_IsCritical(mark);
    }
    return true;
}

HRESULT CProjLayer::IsEmpty()
{
    SHORT nodes = 0, acts = 0, comments = 0;
    if (nodes_) nodes_->get_Count(&nodes);
    if (acts_) acts_->get_Count(&acts);
    if (auto list = Query<IProjComments>(comments_.get())) list->get_Count(&comments);
    return nodes == 0 && acts == 0 && comments == 0 ? S_OK : S_FALSE;
}

HRESULT CProjLayer::IsCommentOverlap(IUnknown* pCmtUnk)
{
    const auto self = Identity(pCmtUnk);
    bool overlap = false;
    ForEachItem<IProjComment>(Query<IProjComments>(comments_.get()).get(), [&](IProjComment* other) {
        if (!overlap && Identity(other) != self) overlap = other->IsCommentOverlap(pCmtUnk) == S_OK;
    });
    return overlap ? S_OK : S_FALSE;
}

HRESULT CProjLayer::_updateLeader2()
{
    each_node([](IProjNode* node) { node->_updateLeader2(); });
    each_act([](IProjAct* act) { act->_updateLeader2(); });
    return S_OK;
}

}  // namespace schedra
