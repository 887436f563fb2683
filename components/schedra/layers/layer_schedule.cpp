// The schedule computations of a layer over its network: the critical term between two nodes,
// dates from sheet positions and back, the progress line's activities, the pivot node, the nodes
// that move with a dragged one, the row heights the network needs and the splitting of an
// activity at one of its ends.
#include <chronoruler/iqtimescale.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojcomments.h>
#include <schedra/iqsheetdc.h>
#include <schedra/iqthunderline.h>
#include <algorithm>
#include <limits>
#include <tuple>
#include <vector>

#include "by_name.h"
#include "layer_network.h"
#include "member_access.h"
#include "net_geometry.h"
#include "network_links.h"
#include "progress_inputs.h"
#include "proj_act.h"
#include "proj_acts.h"
#include "proj_layer.h"
#include "proj_node.h"
#include "proj_nodes.h"
#include "schedule_inputs.h"
#include "thunder_line.h"
#include "undo_step.h"

namespace schedra {

using platform::ComPtr;

HRESULT CProjLayer::GetCriticalTerm(IUnknown* pNode1, IUnknown* pNode2, LONG* pnNeed, LONG* pnWork)
{
    auto plan = Query<IPlanwork>(document_);
    if (!plan) return E_FAIL;
    SHORT link = 0;
    if (FAILED(plan->LinkCheck(pNode1, pNode2, &link))) return E_FAIL;
    if (link == 0) return S_FALSE;
    LONG need = 0, work = 0, error = 0;
    plan->InitCriticalMark();
    plan->InitMark();
    auto from = Query<IProjNode>(link == 2 ? pNode2 : pNode1);
    IUnknown* const target = link == 2 ? pNode1 : pNode2;
    if (!from) return E_FAIL;
    ComPtr<IUnknown> path;
    const HRESULT hr = from->GetCriticalTerm(target, &need, &work, path.put(), &error);
    if (FAILED(hr)) return hr;
    if (pnNeed) *pnNeed = need;
    if (pnWork) *pnWork = work;
    LONG shown = 0;
    plan->get_IsCritical(&shown);
    if (shown) {
        const LONG mark = error || work < need ? 2 : 1;
        ForEachItem<IProjAct>(Query<IProjActs>(path.get()).get(), [&](IProjAct* act) { act->put_IsCritical(mark); });
    }
    return S_OK;
}

HRESULT CProjLayer::OnUpdateTimeFromPosition()
{
    auto sheet = Query<IQSheetDC>(document_);
    if (!sheet) return E_FAIL;
    LONG n = 0;
    sheet->get_Columns(0, &n);
    const auto clamp = [&](IProjNode* node) {
        LONG column = 0;
        node->get_HorzID(&column);
        if (column > n) node->put_HorzID(n);
    };
    if (!each_own_node(clamp, clamp)) each_node(clamp);
    // The document's time scale and holiday setting are the same for every node of the layer:
    // found once rather than by each node.
    const auto update = [](IProjNode* node) { node->OnUpdateTimeFromPosition(); };
    const auto scale = Query<IQTimeScale>(document_);
    LONG show = 1;
    if (auto plan = Query<IPlanwork>(document_)) plan->get_IsShowHoliday(&show);
    const auto update_own = [&](CProjNode* node) {
        if (node->layer_impl() == this)
            node->update_time_from_position(scale.get(), show);
        else
            node->OnUpdateTimeFromPosition();
    };
    if (!each_own_node(update_own, update)) each_node(update);
    update_days_from_dates(n);
    return S_OK;
}

void CProjLayer::update_days_from_dates(LONG n, const std::function<void()>& recalc_days)
{
    if (recalc_days)
        recalc_days();
    else
        RecalcDays();
    auto comments = Query<IProjComments>(comments_.get());
    std::vector<ComPtr<IProjComment>> collapsed;
    ForEachItem<IProjComment>(comments.get(), [&](IProjComment* comment) {
        LONG start = 0, end = 0;
        comment->get_StartID(&start);
        comment->get_EndID(&end);
        if (start > n) comment->put_StartID(start = n);
        if (end > n) comment->put_EndID(end = n);
        if (start == end)
            collapsed.emplace_back(comment);
        else
            comment->RecalcDays();
    });
    for (const auto& comment : collapsed) {
        if (Identity(current_comment_.get()) == Identity(comment.get())) current_comment_ = nullptr;
        ListRemove(comments.get(), comment.get(), true);
    }
    if (auto line = Query<IQThunderLine>(thunder_.get())) line->RecalcDays();
    dirty_ = true;
}

void CProjLayer::add_schedule_inputs(ScheduleInputs& in) const
{
    in.add_ptr(this);
    in.add_int(is_lock_);
    in.add_ptr(start_node_.get());
    in.add_ptr(attrs_.box1.get());
    SHORT style = -1;
    if (attrs_.box1) attrs_.box1->get_LineStyle(&style);
    in.add_int(style);
    // The lists hold this library's objects; another's is counted by its place alone. Which
    // objects the lists hold, and their links, the document counts as one generation.
    if (const auto* nodes = dynamic_cast<const CProjNodes*>(nodes_.get()))
        for (IUnknown* member : nodes->members()) {
            if (const auto* node = OwnObject<CProjNode>(member))
                node->add_schedule_inputs(in);
            else
                in.add_ptr(member);
        }
    in.add_int(-3);
    if (const auto* acts = dynamic_cast<const CProjActs*>(acts_.get()))
        for (IUnknown* member : acts->members()) {
            if (const auto* act = OwnObject<CProjAct>(member))
                act->add_schedule_inputs(in);
            else
                in.add_ptr(member);
        }
    in.add_int(-4);
    ForEachItem<IProjComment>(Query<IProjComments>(comments_.get()).get(), [&](IProjComment* comment) {
        LONG start = 0, end = 0;
        DATE from = 0, to = 0;
        comment->get_StartID(&start);
        comment->get_EndID(&end);
        comment->get_StartDate(&from);
        comment->get_EndDate(&to);
        in.add_ptr(comment);
        in.add_int(start);
        in.add_int(end);
        in.add_real(from);
        in.add_real(to);
    });
    in.add_int(-5);
    if (auto line = Query<IQJson>(thunder_.get())) {
        platform::Bstr text;
        if (SUCCEEDED(line->GetJson(text.put()))) in.add_text(text.view());
    }
}

HRESULT CProjLayer::RecalcDays()
{
    // The activities' time scale, found once for all of the layer's own (see CProjAct::time_scale).
    const auto scale = DocumentTimeScale(document_);
    SHORT per_column = 0;
    if (scale) scale->get_TimeScale(&per_column);
    const bool usable = scale && per_column != 0;
    const auto recalc = [](IProjAct* act) { act->RecalcDays(); };
    const auto recalc_own = [&](CProjAct* act) {
        if (act->layer_impl() == this)
            act->recalc_days(scale.get(), usable);
        else
            act->RecalcDays();
    };
    if (!each_own_act(recalc_own, recalc)) each_act(recalc);
    return S_OK;
}

}  // namespace schedra

namespace schedra {

namespace {

// A dummy activity only ties events together: dotted or dashed, unless it is fixed with work of
// its own.
bool is_dummy(IProjAct* act)
{
    SHORT style = 0;
    LONG fixed = 0, work = 0;
    act->get_LineStyle(&style);
    act->get_IsFix(&fixed);
    act->get_Work(&work);
    return (style == 1 || style == 2) && !(fixed && work != 0);
}

SHORT schedule_ratio_of(IProjAct* act)
{
    SHORT r = 0;
    act->get_Ratio(&r);
    return r;
}

// The activities entering (`incoming`) or leaving the node at one end of the activity.
std::vector<ComPtr<IProjAct>> neighbours(IProjAct* act, bool incoming)
{
    std::vector<ComPtr<IProjAct>> out;
    ComPtr<IUnknown> node_unk, list;
    if (incoming)
        act->get_StartNode(node_unk.put());
    else
        act->get_EndNode(node_unk.put());
    auto node = Query<IProjNode>(node_unk.get());
    if (!node) return out;
    if (incoming)
        node->get_PrevActs(list.put());
    else
        node->get_NextActs(list.put());
    ForEachItem<IProjAct>(Query<IProjActs>(list.get()).get(), [&](IProjAct* a) { out.emplace_back(a); });
    return out;
}

bool any_real(const std::vector<ComPtr<IProjAct>>& acts, bool (*test)(SHORT ratio))
{
    for (const auto& a : acts)
        if (!is_dummy(a.get()) && test(schedule_ratio_of(a.get()))) return true;
    return false;
}
bool unfinished(SHORT ratio)
{
    return ratio != 100;
}
bool started(SHORT ratio)
{
    return ratio != 0;
}

}  // namespace

HRESULT CProjLayer::CheckActualLine(IUnknown* pAct)
{
    IQThunderLine* const line = thunder_line_;
    if (!line) return S_FALSE;
    auto act = Query<IProjAct>(pAct);
    if (!act) return E_NOINTERFACE;
    LONG c = 0, s = 0, e = 0;
    line->get_ID(&c);
    act->get_StartID(&s);
    // Activities wholly after the line (not begun) or wholly before it (finished) are left out
    // whatever their kind, before the dearer tests: most of a network is one or the other.
    const SHORT r = schedule_ratio_of(act.get());
    if (r == 0 && s > c) return S_FALSE;
    // The end column as the activity's EndID answers it, asked of this layer's document (the
    // document of the activity's own nodes) through its planning face found once, and the time
    // scale and holiday setting read afresh each time so a change to either shows at once. Only
    // finished activities and dummies need it.
    bool e_found = false;
    auto end_column = [&] {
        if (!e_found) {
            e = -1;
            ComPtr<IUnknown> end_unk;
            act->get_EndNode(end_unk.put());
            if (auto end = Query<IProjNode>(end_unk.get())) NodeDateColumn(plan_, end.get(), &e);
            e_found = true;
        }
        return e;
    };
    if (r == 100 && c > end_column()) return S_FALSE;
    if (is_dummy(act.get())) {
        if (c < s || c >= end_column()) return S_FALSE;
        const auto before = neighbours(act.get(), true);
        if (before.empty()) return S_FALSE;
        if (!any_real(before, unfinished)) {
            const auto after = neighbours(act.get(), false);
            if (after.empty() || any_real(after, started)) return S_FALSE;
        }
    }
    if (r == 0) {
        if (any_real(neighbours(act.get(), true), unfinished)) return S_FALSE;
    } else if (r == 100) {
        const auto after = neighbours(act.get(), false);
        if (any_real(after, started)) return S_FALSE;
        if (c == end_column() && any_real(after, [](SHORT) { return true; })) return S_FALSE;
    }
    return line->InsertAct(pAct);
}

HRESULT CProjLayer::check_actual_lines()
{
    IQThunderLine* const line = thunder_line_;
    if (!line) return S_FALSE;
    // The line's column, the time scale and the holiday setting stay as they are through one
    // walk: they are read once here where CheckActualLine reads them for each activity.
    LONG c = 0;
    line->get_ID(&c);
    const ComPtr<IQTimeScale> scale = plan_ ? DocumentTimeScale(plan_) : ComPtr<IQTimeScale>();
    LONG show = 1;
    if (plan_) plan_->get_IsShowHoliday(&show);
    // Nothing the walk reads has changed since the last one: the line takes the same activities.
    ActualLineKept now;
    now.valid = true;
    now.geometry = NetworkGeometryGeneration();
    now.links = NetworkLinksGeneration();
    now.inputs = ProgressInputsGeneration();
    now.column = c;
    now.show_holiday = show;
    now.scale = scale.get();
    now.line = line;
    // The line sorts what it takes by the heights of the activities' anchors on the screen: a
    // line of this library that has nothing yet can take the list of the last walk back whole
    // while the rows stand where they stood.
    CQThunderLine* const own_line = OwnObject<CQThunderLine>(line);
    const bool fresh = own_line && own_line->passed().empty();
    if (fresh) now.rows = screen_rows();
    const auto keep_list = [&](ActualLineKept& kept) {
        kept.has_list = fresh && !now.rows.empty();
        kept.list_acts.clear();
        kept.list_heights.clear();
        if (!kept.has_list) return;
        for (const CQThunderLine::PassedAct& passed : own_line->passed()) {
            kept.list_acts.push_back(passed.act);
            kept.list_heights.push_back(passed.y);
        }
        kept.rows = now.rows;
    };
    if (actual_line_kept_ == now) {
        if (fresh && actual_line_kept_.has_list && !now.rows.empty() && actual_line_kept_.rows == now.rows) {
            std::vector<CQThunderLine::PassedAct> list;
            list.reserve(actual_line_kept_.list_acts.size());
            for (std::size_t i = 0; i < actual_line_kept_.list_acts.size(); ++i)
                list.push_back({actual_line_kept_.list_acts[i], actual_line_kept_.list_heights[i]});
            own_line->take_passed(list);
            return S_OK;
        }
        for (IUnknown* act : actual_line_kept_.taken)
            line->InsertAct(act);
        keep_list(actual_line_kept_);
        return S_OK;
    }
    actual_line_kept_.valid = false;
    std::vector<IUnknown*> taken;
    bool keepable = true;
    const auto tell = [&](IProjAct* act) {
        if (CheckActualLine(act) == S_OK) taken.push_back(act);
    };
    const auto end_column = [&](IProjNode* end) {
        LONG e = -1;
        DATE d = 0;
        if (end && SUCCEEDED(end->get_Date(&d)) && scale) scale->GetID(d, show, &e);
        return e;
    };
    const auto own = [&](CProjAct* act) {
        // The first two tests of CheckActualLine on the activity's own values: not begun and
        // wholly after the line, or finished and wholly before it.
        const SHORT r = act->values().ratio;
        if (r == 0) {
            const auto* start = OwnObject<CProjNode>(act->start_node());
            if (start || !act->start_node()) {
                const LONG s = start ? start->values().horz_id : -1;
                if (s > c) return;
            }
        } else if (r == 100 && c > end_column(act->end_node())) {
            return;
        }
        tell(static_cast<IProjAct*>(act));
    };
    // An activity of another kind may change unseen by the generations: it is not kept.
    const auto other = [&](IProjAct* act) {
        keepable = false;
        CheckActualLine(act);
    };
    const auto* list = dynamic_cast<const CProjActs*>(acts_.get());
    if (!list) {
        each_act(other);
        return S_OK;
    }
    // The activities of a large layer lie all over the heap, and the two tests above read little
    // of each: the walk waits on memory. The objects a few steps ahead are asked for early, each
    // one step of the chain (activity, its values and start node, the node's values) later
    // than the one before.
    const auto& members = list->members();
    const std::size_t n = members.size();
    constexpr std::size_t kObjectAhead = 12, kValuesAhead = 8, kNodeAhead = 4, kNodeValuesAhead = 2;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kObjectAhead < n && members[i + kObjectAhead]) __builtin_prefetch(members[i + kObjectAhead]);
        if (i + kValuesAhead < n)
            if (const auto* ahead = OwnObject<CProjAct>(members[i + kValuesAhead])) {
                __builtin_prefetch(&ahead->values());
                __builtin_prefetch(ahead->start_node_slot());
            }
        // A finished activity's end node is asked its date: it is fetched as its start node is.
        if (i + kNodeAhead < n)
            if (const auto* ahead = OwnObject<CProjAct>(members[i + kNodeAhead])) {
                if (IProjNode* start = ahead->start_node()) __builtin_prefetch(start);
                if (IProjNode* end = ahead->end_node(); end && ahead->values().ratio == 100) __builtin_prefetch(end);
            }
        if (i + kNodeValuesAhead < n)
            if (const auto* ahead = OwnObject<CProjAct>(members[i + kNodeValuesAhead])) {
                if (const auto* start = OwnObject<CProjNode>(ahead->start_node())) __builtin_prefetch(&start->values());
                if (ahead->values().ratio == 100)
                    if (const auto* end = OwnObject<CProjNode>(ahead->end_node())) __builtin_prefetch(&end->values());
            }
        IUnknown* member = members[i];
        if (!member) continue;
        if (auto* act = OwnObject<CProjAct>(member)) {
            own(act);
        } else if (auto face = Query<IProjAct>(member)) {
            other(face.get());
        }
    }
    // A walk that changed what it read itself (it should not) keeps nothing.
    if (keepable && NetworkGeometryGeneration() == now.geometry && NetworkLinksGeneration() == now.links &&
        ProgressInputsGeneration() == now.inputs) {
        now.taken = std::move(taken);
        keep_list(now);
        actual_line_kept_ = std::move(now);
    }
    return S_OK;
}

std::vector<LONG> CProjLayer::screen_rows() const
{
    std::vector<LONG> out;
    if (!sheet_) return out;
    SHORT items = 0;
    if (FAILED(sheet_->get_ItemCount(&items))) return out;
    out.reserve(static_cast<std::size_t>(std::max<SHORT>(items, 0)) + 3);
    for (LONG row = 0; row <= items; ++row) {
        LONG y = 0;
        if (FAILED(sheet_->_SHtoLP(1, row, 0, &y, 0))) y = std::numeric_limits<LONG>::min();
        out.push_back(y);
    }
    LONG step = 0;
    if (FAILED(sheet_->_SHtoLP(1, 0, 1, &step, 0))) step = std::numeric_limits<LONG>::min();
    out.push_back(step);
    out.push_back(items);
    return out;
}

HRESULT CProjLayer::InitActualLine(LONG bHandle)
{
    if (auto line = Query<IQThunderLine>(thunder_.get())) {
        line->ClearAct();
        line->put_IsShowHandle(bHandle);
        line->RecalcDays();
    }
    return S_OK;
}

// The progress line takes the date when asked to (its own date otherwise) and starts afresh.
static HRESULT take_actual_date(IQThunderLine* line, DATE dtActual, LONG bForceUpdate)
{
    DATE today = 0;
    line->get_Today(&today);
    if (today != dtActual && bForceUpdate) line->put_Today(dtActual);
    return S_OK;
}

HRESULT CProjLayer::Reschedule(DATE dtActual, LONG bForceUpdate)
{
    auto line = Query<IQThunderLine>(thunder_.get());
    if (!line) return S_FALSE;
    take_actual_date(line.get(), dtActual, bForceUpdate);
    line->ClearAct();
    each_act([&](IProjAct* act) { CheckActualLine(act); });
    line->Reschedule();
    dirty_ = true;
    if (auto plan = Query<IPlanwork>(document_)) plan->RequestNotify(nullptr, -12);
    return S_OK;
}

HRESULT CProjLayer::_actualSet(DATE dtActual, LONG bForceUpdate, LONG bRedraw)
{
    auto line = Query<IQThunderLine>(thunder_.get());
    if (!line) return S_FALSE;
    take_actual_date(line.get(), dtActual, bForceUpdate);
    LONG column = 0;
    line->get_ID(&column);
    each_act([&](IProjAct* act) { act->ActualSet(column); });
    if (bRedraw) {
        if (auto plan = Query<IPlanwork>(document_)) plan->RequestNotify(nullptr, -12);
    }
    return S_OK;
}

HRESULT CProjLayer::ActualSet(DATE dtActual, LONG bForceUpdate)
{
    return _actualSet(dtActual, bForceUpdate, 1);
}

HRESULT CProjLayer::OnUpdatePositionFromTime()
{
    if (!Query<IPlanwork>(document_)) return E_FAIL;
    each_node([](IProjNode* node) { node->OnUpdatePositionFromTime(); });
    ForEachItem<IProjComment>(Query<IProjComments>(comments_.get()).get(),
                              [](IProjComment* comment) { comment->OnUpdatePositionFromTime(); });
    if (auto line = Query<IQThunderLine>(thunder_.get())) line->OnUpdatePositionFromTime();
    dirty_ = true;
    return S_OK;
}

HRESULT CProjLayer::SetPivotNode()
{
    ComPtr<IProjNode> best;
    LONG best_column = 0, best_sub = 0;
    SHORT best_row = 0;
    each_node([&](IProjNode* node) {
        LONG column = 0, sub = 0;
        SHORT row = 0;
        node->get_HorzID(&column);
        node->get_HeadingPosition(&row);
        node->get_VertID(&sub);
        if (!best || std::tie(column, row, sub) < std::tie(best_column, best_row, best_sub)) {
            best = ComPtr<IProjNode>(node);
            best_column = column, best_row = row, best_sub = sub;
        }
    });
    if (!best) return S_FALSE;
    start_node_ = best;
    dirty_ = true;
    return S_OK;
}

HRESULT CProjLayer::GetMoveNode(IUnknown* pNode, LONG nDev, IUnknown* pNodes)
{
    auto node = Query<IProjNode>(pNode);
    if (!node) return E_NOINTERFACE;
    auto into = Query<IProjNodes>(pNodes);
    if (!into) return E_INVALIDARG;
    LONG mark = 0;
    node->get_IsMark(&mark);
    if (mark) return S_OK;
    node->put_IsMark(1);
    into->Add(PointerArg(Identity(pNode).get()));
    LONG fixed = 0;
    node->get_IsFix(&fixed);
    if (fixed || !nDev) return S_OK;
    for (const auto& end : FixedSuccessors(node.get()))
        GetMoveNode(end.get(), nDev, pNodes);
    return S_OK;
}

std::vector<ComPtr<IProjNode>> FixedSuccessors(IProjNode* node)
{
    std::vector<ComPtr<IProjNode>> out;
    ComPtr<IUnknown> next;
    node->get_NextActs(next.put());
    ForEachItem<IProjAct>(Query<IProjActs>(next.get()).get(), [&](IProjAct* act) {
        ComPtr<IUnknown> end_unk;
        act->get_EndNode(end_unk.put());
        auto end = Query<IProjNode>(end_unk.get());
        LONG end_mark = 0, act_fixed = 0;
        if (end) end->get_IsMark(&end_mark);
        act->get_IsFix(&act_fixed);
        if (end && !end_mark && act_fixed) out.push_back(end);
    });
    return out;
}

HRESULT CProjLayer::UpdateSegmentHeight()
{
    auto sheet = Query<IQSheetDC>(document_);
    if (!sheet) return E_FAIL;
    each_node([&](IProjNode* node) {
        SHORT row = 0;
        LONG sub = 0;
        node->get_HeadingPosition(&row);
        node->get_VertID(&sub);
        sheet->AdjustHeight(row, sub);
    });
    each_act([&](IProjAct* act) {
        SHORT shape = 0, row = 0;
        LONG sub = 0;
        act->get_Shape(&shape);
        if (shape != 3 && shape != 4) return;
        act->get_HeadingPosition(&row);
        act->get_HeadingPositionY(&sub);
        sheet->AdjustHeight(row, sub);
    });
    return S_OK;
}

HRESULT CProjLayer::DevideAct(IUnknown* pAct, LONG bInsert, LONG bPrev, IUnknown** ppNode)
{
    if (!ppNode) return E_POINTER;
    *ppNode = nullptr;
    auto act = Query<IProjAct>(pAct);
    if (!act) return E_INVALIDARG;
    ComPtr<IUnknown> end_unk;
    if (bPrev)
        act->get_StartNode(end_unk.put());
    else
        act->get_EndNode(end_unk.put());
    auto end = Query<IProjNode>(end_unk.get());
    if (!end) return E_FAIL;
    ComPtr<IUnknown> clone_unk;
    HRESULT hr = end->Clone(clone_unk.put());
    if (FAILED(hr)) return hr;
    auto clone = Query<IProjNode>(clone_unk.get());
    if (!clone) return E_FAIL;
    clone->put_Layer(controlling_unknown());
    UndoStep step(document_);
    IUnknown* const adopted = Identity(clone.get()).detach();
    hr = nodes_->Add(PointerArg(adopted));
    if (hr != S_OK) {
        adopted->Release();
        step.revoke();
        return FAILED(hr) ? hr : E_FAIL;
    }
    IUnknown* answer = adopted;
    ComPtr<IUnknown> joining;
    if (!bPrev) {
        act->put_EndNode(adopted);
        end->DeletePrev(pAct);
        if (bInsert) {
            AddAct(adopted, end_unk.get(), joining.put());
            answer = end_unk.get();
        }
    } else {
        act->put_StartNode(adopted);
        end->DeleteNext(pAct);
        if (bInsert) AddAct(end_unk.get(), adopted, joining.put());
    }
    LONG event = 0;
    clone->get_IsEvent(&event);
    if (event) {
        clone->put_Style(0);
        clone->put_IsEvent(0);
        clone->put_IsVert(0);
    }
    clone->put_Name(platform::Bstr(u"").get());
    dirty_ = true;
    answer->AddRef();
    *ppNode = answer;
    return S_OK;
}

}  // namespace schedra
