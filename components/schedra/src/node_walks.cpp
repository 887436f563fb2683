// The node's walks over the arrow network: path search, critical term, term optimisation, day
// recomputation and the linked move. Every walk uses the visit marks (IsMark) of nodes and
// activities, cleared by the document before the walk, and the InputNode of shared-node groups.
#include "node_walks.h"

#include <chronoruler/iqtimescale.h>
#include <platform/ui/service.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <schedra/icommonnode.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojact.h>
#include <schedra/iprojlayer.h>
#include <schedra/iqsheetdc.h>

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "member_access.h"

#include "proj_node.h"
#include "schedule_inputs.h"
#include "schedra_strings.h"

namespace schedra {

using platform::ComPtr;

namespace {

// Non-zero while a walk runs on this thread. RunWalk reads it to tell the outermost call, which
// switches stacks, from the calls a walk makes on other nodes, which must stay on the stack
// already in use. It is a flag, not a count: nested calls do not raise it.
thread_local int walk_depth = 0;
// Nodes whose critical term is being computed on the current path: meeting one again is a cycle.
thread_local std::unordered_set<IUnknown*>* critical_path = nullptr;



ComPtr<IProjAct> act_of(IUnknown* unk)
{
    ComPtr<IProjAct> act;
    if (unk) unk->QueryInterface(IID_IProjAct, act.put_void());
    return act;
}

// The activities of a node list, as a snapshot (a walk may change the lists it passes).
std::vector<ComPtr<IProjAct>> acts_of(IUnknown* list_unknown)
{
    // Each entry is held by a reference of its own, so an activity stays alive even if the walk
    // takes it off the list. A null list, or an object that is not an activity list, gives an
    // empty result.
    std::vector<ComPtr<IProjAct>> out;
    ComPtr<IProjActs> acts;
    if (!list_unknown || FAILED(list_unknown->QueryInterface(IID_IProjActs, acts.put_void())) || !acts) return out;
    SHORT n = 0;
    acts->get_Count(&n);
    out.reserve(static_cast<std::size_t>(std::max<SHORT>(n, 0)));
    for (SHORT i = 0; i < n; ++i) {
        ComPtr<IDispatch> item;
        if (acts->Item(i, item.put()) == S_OK && item)
            if (auto a = act_of(item.get())) out.push_back(a);
    }
    return out;
}

std::vector<ComPtr<IProjAct>> next_acts(IProjNode* node)
{
    ComPtr<IUnknown> list;
    node->get_NextActs(list.put());
    return acts_of(list.get());
}

std::vector<ComPtr<IProjAct>> prev_acts(IProjNode* node)
{
    ComPtr<IUnknown> list;
    node->get_PrevActs(list.put());
    return acts_of(list.get());
}

ComPtr<ICommonNode> group_of(IProjNode* node)
{
    ComPtr<IUnknown> unk;
    ComPtr<ICommonNode> group;
    if (SUCCEEDED(node->get_CommonNode(unk.put())) && unk) unk->QueryInterface(IID_ICommonNode, group.put_void());
    return group;
}

std::vector<ComPtr<IProjNode>> members_of(ICommonNode* group)
{
    std::vector<ComPtr<IProjNode>> out;
    SHORT n = 0;
    group->get_Count(&n);
    for (SHORT i = 0; i < n; ++i) {
        ComPtr<IDispatch> item;
        if (group->Item(i, item.put()) == S_OK && item)
            if (auto m = node_of(item.get())) out.push_back(m);
    }
    return out;
}

// The node's group when its InputNode is empty (the walk has not entered it yet), else null.
ComPtr<ICommonNode> group_to_enter(IProjNode* node)
{
    // A group's InputNode doubles as its "being walked" flag. The caller sets it to itself before
    // visiting the members and must put it back to null on every way out. While it is set, members
    // get null here and do not walk the group again; left set, it would hide the group from later
    // walks.
    auto group = group_of(node);
    if (!group) return {};
    ComPtr<IUnknown> input;
    group->get_InputNode(input.put());
    return input ? ComPtr<ICommonNode>() : group;
}

bool marked(IProjNode* n)
{
    LONG m = 0;
    n->get_IsMark(&m);
    return m != 0;
}
bool marked(IProjAct* a)
{
    LONG m = 0;
    a->get_IsMark(&m);
    return m != 0;
}

ComPtr<IProjNode> end_of(IProjAct* a)
{
    ComPtr<IUnknown> unk;
    a->get_EndNode(unk.put());
    return node_of(unk.get());
}
ComPtr<IProjNode> start_of(IProjAct* a)
{
    ComPtr<IUnknown> unk;
    a->get_StartNode(unk.put());
    return node_of(unk.get());
}

template <typename Getter, typename Obj> LONG read(Obj* o, Getter g)
{
    // Starting from zero means a getter that fails without writing reads as 0, so a flag counts as
    // not set.
    LONG v = 0;
    (o->*g)(&v);
    return v;
}

// Whether a path of leaving activities from `start` comes back to a node already on it; the
// members of a shared-node group count as one node.
bool pushes_round_a_cycle(IProjNode* start)
{
    // Using the group's identity as the key makes an activity that enters one member and one that
    // leaves another meet at the same place. With A leading to B, B grouped with C, and C leading
    // back to A, the keys run A, group, A, and the cycle is found.
    auto key_of = [](IProjNode* n) {
        auto g = group_of(n);
        return g ? unknown_of(g.get()) : unknown_of(n);
    };
    auto successors = [&](IUnknown* key, IProjNode* n) {
        std::vector<ComPtr<IProjNode>> nodes{ComPtr<IProjNode>(n)};
        if (auto g = group_of(n); g && unknown_of(g.get()) == key) nodes = members_of(g.get());
        std::vector<ComPtr<IProjNode>> out;
        for (auto& m : nodes)
            for (auto& a : next_acts(m.get()))
                if (auto e = end_of(a.get())) out.push_back(e);
        return out;
    };
    // kOpen marks a key whose frame is still on the stack, kDone one whose successors are all
    // explored. Only meeting an open key is a cycle; meeting a done one just means that two paths
    // join.
    enum : char { kOpen = 1, kDone = 2 };
    std::unordered_map<IUnknown*, char> state;
    struct Frame {
        IUnknown* key;
        std::vector<ComPtr<IProjNode>> next;
        std::size_t at = 0;
    };
    // The search keeps its own stack of frames instead of recursing, so a long chain costs heap
    // memory here and not call stack.
    std::vector<Frame> stack;
    IUnknown* k0 = key_of(start);
    state[k0] = kOpen;
    stack.push_back({k0, successors(k0, start)});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.at == f.next.size()) {
            state[f.key] = kDone;
            stack.pop_back();
            continue;
        }
        IProjNode* n = f.next[f.at++].get();
        IUnknown* k = key_of(n);
        const char s = state[k];
        if (s == kOpen) return true;
        if (s == kDone) continue;
        state[k] = kOpen;
        // The successors are gathered before the push because growing the vector may move the
        // frames and leave f dangling. The node n stays valid, as its reference sits in the
        // frame's own list, which is moved along with the frame and not copied.
        auto next = successors(k, n);
        stack.push_back({k, std::move(next)});
    }
    return false;
}

// The stack the outermost walks of one thread run on, on the same thread (no thread is started
// for a walk): reserved, not committed, on the thread's first walk and kept for its later ones.
// Below it lies a guard that faults on an overflow; after each walk what a deep walk committed is
// given back, but for the top the next walk uses again.
constexpr std::size_t kWalkStackSize = std::size_t{512} << 20;
// The sizes are 512 MiB for the whole mapping, 64 KiB for the guard at its low end and 1 MiB kept
// at its high end. This layout relies on a stack that grows downwards.
constexpr std::size_t kWalkGuardSize = std::size_t{64} << 10;
constexpr std::size_t kWalkKeptSize = std::size_t{1} << 20;

// Carries one walk across the stack switch: the function to run goes in, and its result or the
// exception it threw comes back.
struct WalkCall {
    const std::function<HRESULT()>* walk;
    HRESULT hr;
    std::exception_ptr error;
};

class WalkStack {
public:
    WalkStack() = default;
    WalkStack(const WalkStack&) = delete;
    WalkStack& operator=(const WalkStack&) = delete;
    ~WalkStack()
    {
        if (base_) munmap(base_, kWalkStackSize);
    }

    // Runs the call on the stack; false when the stack cannot be had (nothing has run).
    bool run(WalkCall& call)
    {
        // Each return of false comes before the walk has started, so RunWalk can then run the same
        // walk on the ordinary stack without doing anything twice.
        if (!reserve()) return false;
        ucontext_t walk_context{};
        if (getcontext(&walk_context) != 0) return false;
        walk_context.uc_stack.ss_sp = static_cast<char*>(base_) + kWalkGuardSize;
        walk_context.uc_stack.ss_size = kWalkStackSize - kWalkGuardSize;
        // When enter returns, the context system resumes caller_, which swapcontext filled in, so
        // control comes back just after the swap below. There is one caller_ per thread, so runs
        // must not nest; RunWalk ensures that through walk_depth.
        walk_context.uc_link = &caller_;
        // The call is handed over through a member because makecontext passes only int arguments
        // portably, and a pointer may not fit in one.
        call_ = &call;
        makecontext(&walk_context, &WalkStack::enter, 0);
        if (swapcontext(&caller_, &walk_context) != 0) return false;
        call_ = nullptr;
        // The range starts above the guard and stops 1 MiB short of the top, where the next walk
        // begins. The pages in between lose their contents but stay mapped, so they can be used
        // again without a new mmap.
        madvise(static_cast<char*>(base_) + kWalkGuardSize, kWalkStackSize - kWalkGuardSize - kWalkKeptSize,
                MADV_DONTNEED);
        // Rethrown only here, back on the caller's own stack, where the frames needed for
        // unwinding exist.
        if (call.error) std::rethrow_exception(call.error);
        return true;
    }

private:
    bool reserve()
    {
        if (base_) return true;
        void* p = mmap(nullptr, kWalkStackSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (p == MAP_FAILED) return false;
        // The guard has to be in place before base_ is set, since a set base_ is taken by later
        // walks as a finished stack. If the guard cannot be made, the mapping is given back and
        // the next walk tries anew.
        if (mprotect(p, kWalkGuardSize, PROT_NONE) != 0) {
            munmap(p, kWalkStackSize);
            return false;
        }
        base_ = p;
        return true;
    }
    // The walk's own frame: no exception may leave it (there is no caller frame to unwind into).
    static void enter();

    void* base_ = nullptr;
    ucontext_t caller_{};
    WalkCall* call_ = nullptr;
};

thread_local WalkStack walk_stack;

void WalkStack::enter()
{
    WalkCall& call = *walk_stack.call_;
    walk_depth = 1;
    try {
        call.hr = (*call.walk)();
    } catch (...) {
        call.error = std::current_exception();
    }
    walk_depth = 0;
}

}  // namespace

HRESULT RunWalk(const std::function<HRESULT()>& walk)
{
    // A nested walk runs as a plain call, so its exceptions and its result pass straight to the
    // walk that started it.
    if (walk_depth > 0) return walk();
    WalkCall call{&walk, E_FAIL, nullptr};
    if (walk_stack.run(call)) return call.hr;
    walk_depth = 1;
    call.hr = walk();
    walk_depth = 0;
    return call.hr;
}

// ---- linked moves ----

LONG CheckLinkedMove(IProjNode* node, LONG& delta, LONG largest)
{
    if (!node) return 0;
    // A fixed node stays where it is, so it cannot leave the range and stops the check along this
    // path. It answers 1 here, whereas ApplyLinkedMove answers 0 for the same node.
    if (read(node, &IProjNode::get_IsFix)) {
        if (!marked(node)) node->put_IsMark(1);
        return 1;
    }
    const bool was_marked = marked(node);
    node->put_IsMark(1);
    for (auto& a : next_acts(node)) {
        if (marked(a.get())) continue;
        a->put_IsMark(1);
        // Only fixed activities carry the check on to their end node. The activity is marked
        // before this test, so a loose one is not looked at again in this pass either.
        if (!read(a.get(), &IProjAct::get_IsFix)) continue;
        auto e = end_of(a.get());
        if (e && delta != 0 && !marked(e.get()) && !CheckLinkedMove(e.get(), delta, largest)) return 0;
    }
    if (auto group = group_to_enter(node)) {
        IUnknown* self = unknown_of(node);
        group->put_InputNode(self);
        LONG ok = 1;
        for (auto& m : members_of(group.get())) {
            if (unknown_of(m.get()) == self || delta == 0 || marked(m.get())) continue;
            // A failing member ends the loop with a break and not a return, so that the group's
            // InputNode is cleared before the refusal is passed up.
            if (!CheckLinkedMove(m.get(), delta, largest)) {
                ok = 0;
                break;
            }
        }
        group->put_InputNode(nullptr);
        if (!ok) return 0;
    }
    // A node that came in already marked is not tested again for its own column. Otherwise both
    // bounds are allowed: with largest 100, a node at 98 may move by 2 but not by 3, and a node at
    // 3 may not move by -5.
    if (was_marked) return 1;
    const LONG to = read(node, &IProjNode::get_HorzID) + delta;
    return to >= 0 && to <= largest ? 1 : 0;
}

LONG ApplyLinkedMove(IProjNode* node, LONG& delta, LONG largest)
{
    if (!node) return 0;
    if (read(node, &IProjNode::get_IsFix)) {
        if (!marked(node)) node->put_IsMark(1);
        return 0;
    }
    const bool was_marked = marked(node);
    node->put_IsMark(1);
    // Followers are moved before the node itself, so a follower that reaches an edge shortens
    // delta before this node uses it. The columns compared below are therefore read while this
    // node is still at its old place.
    for (auto& a : next_acts(node)) {
        if (marked(a.get())) continue;
        a->put_IsMark(1);
        const LONG fixed = read(a.get(), &IProjAct::get_IsFix);
        auto s = start_of(a.get());
        auto e = end_of(a.get());
        if (!e || marked(e.get())) continue;
        const LONG sc = s ? read(s.get(), &IProjNode::get_HorzID) : 0;
        const LONG ec = read(e.get(), &IProjNode::get_HorzID);
        // A fixed activity drags its end along in both directions. A loose one passes on only a
        // move to the right, and only when its end is already level with or left of its start:
        // start 10 and end 10 with delta 3 is followed, start 10 and end 12 is not.
        if (fixed ? delta != 0 : (delta > 0 && sc >= ec)) ApplyLinkedMove(e.get(), delta, largest);
    }
    if (auto group = group_to_enter(node)) {
        IUnknown* self = unknown_of(node);
        group->put_InputNode(self);
        for (auto& m : members_of(group.get()))
            if (unknown_of(m.get()) != self) ApplyLinkedMove(m.get(), delta, largest);
        group->put_InputNode(nullptr);
    }
    // A node marked before this call has been handled in this pass already, and adding delta again
    // would move it twice.
    if (was_marked) return 1;
    const LONG column = read(node, &IProjNode::get_HorzID);
    LONG to = column + delta;
    // The part of the move that does not fit is taken out of delta for the callers too. With
    // largest 100, a node at 98 and delta 5, the target 103 becomes 100 and delta becomes 2. At
    // column 2 with delta -5, the target becomes 0 and delta -2.
    if (to < 0) {
        delta -= to;
        to = 0;
    } else if (to > largest) {
        delta -= to - largest;
        to = largest;
    }
    if (to != column) {
        node->put_HorzID(to);
        ComPtr<IUnknown> layer;
        node->get_Layer(layer.put());
        ComPtr<IRostel> item;
        ComPtr<IUnknown> doc;
        if (layer && SUCCEEDED(layer->QueryInterface(IID_IRostel, item.put_void())) && item) item->get_Document(doc.put());
        ComPtr<IQTimeScale> scale = doc ? doc.query<IQTimeScale>() : ComPtr<IQTimeScale>();
        // The date follows the column through the document's time scale. Without a layer, a
        // document or a scale, or when the scale gives no time for the column, the node keeps its
        // old date although the column has changed.
        if (scale) {
            LONG show = 1;
            if (auto plan = doc.query<IPlanwork>()) plan->get_IsShowHoliday(&show);
            DATE date = 0;
            if (SUCCEEDED(scale->GetTime(to, show, &date))) node->put_Date(date);
        }
    }
    return 1;
}

// ---- the node's members ----

HRESULT CProjNode::IsLastNode()
{
    // S_FALSE is a success code, so callers must compare with S_OK. A node without leaving
    // activities is still not last when another member of its group has some, because the path
    // goes on from there.
    if (!next_acts_->members().empty()) return S_FALSE;
    if (common_node_) {
        IUnknown* self = controlling_unknown();
        for (auto& m : members_of(common_node_.get()))
            if (unknown_of(m.get()) != self && !next_acts(m.get()).empty()) return S_FALSE;
    }
    return S_OK;
}

HRESULT CProjNode::NodeInForwardPath(IUnknown* pNode)
{
    return NodeInPath(pNode, 1);
}
HRESULT CProjNode::NodeInBackwardPath(IUnknown* pNode)
{
    return NodeInPath(pNode, 0);
}

HRESULT CProjNode::NodeInPath(IUnknown* pNode, LONG bForward)
{
    IUnknown* const target = unknown_of(pNode);
    IUnknown* const self = controlling_unknown();
    // A node counts as lying on its own path, and an empty target is answered the same way, in
    // both cases without marking anything.
    if (!target || target == self) return S_OK;
    return RunWalk([&]() -> HRESULT {
        // A marked node has been searched already or is being searched further up the path.
        // Answering S_FALSE keeps the search to one visit per node and ends it on a cycle, but it
        // also means that stale marks would hide a real path.
        if (is_mark_) return S_FALSE;
        put_IsMark(1);
        for (auto& a : bForward ? next_acts(this) : prev_acts(this)) {
            auto n = bForward ? end_of(a.get()) : start_of(a.get());
            if (!n) continue;
            if (unknown_of(n.get()) == target) return S_OK;
            if (n->NodeInPath(pNode, bForward) == S_OK) return S_OK;
        }
        if (auto group = group_to_enter(this)) {
            group->put_InputNode(self);
            for (auto& m : members_of(group.get())) {
                if (unknown_of(m.get()) == self) continue;
                // A member that is itself the target is a hit without a search. A hit must clear
                // InputNode before returning, just as the normal end of the loop does.
                if (unknown_of(m.get()) == target || m->NodeInPath(pNode, bForward) == S_OK) {
                    group->put_InputNode(nullptr);
                    return S_OK;
                }
            }
            group->put_InputNode(nullptr);
        }
        return S_FALSE;
    });
}

namespace {

ActTerms terms_of(IProjAct* a)
{
    ActTerms v{};
    v.w = read(a, &IProjAct::get_Work);
    v.t = read(a, &IProjAct::get_Term);
    v.tw = read(a, &IProjAct::get_TermWithoutHoliday);
    v.ah = read(a, &IProjAct::get_IsAccrossHoliday);
    SHORT ls = 0;
    a->get_LineStyle(&ls);
    v.ls = ls;
    v.f = read(a, &IProjAct::get_IsFix);
    return v;
}

}  // namespace

HRESULT CProjNode::GetCriticalTerm(IUnknown* pTarget, LONG* pnNeed, LONG* pnWork, IUnknown** ppActs, LONG* pbError)
{
    if (!pnNeed || !pnWork || !ppActs || !pbError) return E_POINTER;
    *ppActs = nullptr;
    return RunWalk([&]() -> HRESULT {
        // The set lives in the outermost call's frame and is shared through critical_path, because
        // the nested calls go through the node interface and have no argument for it. The Reset
        // guard drops the pointer on every exit, so the next walk starts with a fresh set.
        std::unordered_set<IUnknown*> path_here;
        const bool outermost = critical_path == nullptr;
        if (outermost) critical_path = &path_here;
        struct Reset {
            bool on;
            ~Reset()
            {
                if (on) critical_path = nullptr;
            }
        } reset{outermost};

        // The walk changes the node's critical memo, which the next clearing must reset.
        note_mark();
        IUnknown* const self = controlling_unknown();
        IUnknown* const target = unknown_of(pTarget);
        if (critical_path->count(self)) {
            // Back on the current path: the network has a cycle.
            *pbError = 1;
            critical_error_ = 1;
            return S_FALSE;
        }
        critical_path->insert(self);
        struct Leave {
            IUnknown* self;
            ~Leave()
            {
                // Taking the node off the path on leaving lets it be reached again by another
                // branch without being reported. If A leads to B and C, and both lead to D, the
                // second arrival at D is not a cycle.
                if (critical_path) critical_path->erase(self);
            }
        } leave{self};

        // The memo list is kept as the steps that make it (critical_steps_): a successor's list
        // followed by the activity that leads to it, or the activity alone. A plain successor's
        // list is referred to, not copied, since it no longer changes once computed; copying it
        // into every node made a chain quadratic. The lists of shared-node group members and of
        // nodes of other makes can still change or cannot be looked into: they are copied as
        // they stand, as before. The list itself is spelled out only for the outermost call,
        // the caller outside the walk (expand_critical).
        auto take = [&](IProjNode* successor, IUnknown* list, IUnknown* act, bool replace) {
            if (replace) critical_steps_.clear();
            CriticalStep step;
            step.act = act;
            if (list) {
                // The reference to a plain successor is a bare pointer, so hold keeps that node
                // alive for as long as the step exists.
                CProjNode* plain = successor ? dynamic_cast<CProjNode*>(successor) : nullptr;
                if (plain && !plain->common_node_) {
                    step.node = plain;
                    step.hold = ComPtr<IUnknown>(plain->controlling_unknown());
                } else if (plain) {
                    plain->expand_critical(step.taken);
                } else {
                    // The list as its enumerator lends its entries.
                    ComPtr<IEnumVARIANT> entries;
                    if (SUCCEEDED(list->QueryInterface(IID_IEnumVARIANT, entries.put_void())) && entries) {
                        entries->Reset();
                        VARIANT v;
                        VariantInit(&v);
                        while (entries->Next(1, &v, nullptr) == S_OK)
                            step.taken.push_back(v.punkVal);
                    }
                }
            }
            critical_steps_.push_back(std::move(step));
        };
        // Answers the memo list: spelled out for a caller outside the walk, as it stands (not
        // looked at) for the walk's own calls.
        auto answer_list = [&] {
            CProjActs* const list = critical_list();
            if (!list) return;
            if (outermost) {
                std::vector<IUnknown*> acts;
                expand_critical(acts);
                list->ClearActs();
                for (IUnknown* act : acts)
                    list->add_member(act);
            }
            critical_list_held_ = true;
            list->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppActs));
        };
        bool examined = false;

        // The group is asked before the mark is tested, so a node already computed still takes in
        // what its members have to offer. Repeated steps that come of this do no harm, as
        // expand_critical lists each activity once.
        if (auto group = group_to_enter(this)) {
            group->put_InputNode(self);
            for (auto& m : members_of(group.get())) {
                IUnknown* const mid = unknown_of(m.get());
                if (mid == self || mid == target) continue;
                examined = true;
                LONG n = 0, w = 0, e = 0;
                ComPtr<IUnknown> list;
                m->GetCriticalTerm(pTarget, &n, &w, list.put(), &e);
                if (e) critical_error_ = 1;
                // A greater need replaces the list, and an equal one is added to it, so tied paths
                // are all kept. The work total stays that of the first path to reach the greatest
                // need.
                if (n > critical_need_) {
                    critical_need_ = n;
                    critical_work_ = w;
                    take(m.get(), list.get(), nullptr, true);
                } else if (n == critical_need_) {
                    take(m.get(), list.get(), nullptr, false);
                }
            }
            group->put_InputNode(nullptr);
        }

        // Here the mark means that the activities have been evaluated, so the memo is answered
        // without going through them again. Without this, paths that split and join would be
        // walked over and over.
        if (is_mark_) {
            *pnNeed = critical_need_;
            *pnWork = critical_work_;
            *pbError = critical_error_;
            answer_list();
            return S_OK;
        }

        for (auto& a : next_acts(this)) {
            examined = true;
            auto e = end_of(a.get());
            // An activity with negative work is left out altogether: it adds no demand, its end is
            // not followed and the overdrawn test below is skipped for it.
            if (read(a.get(), &IProjAct::get_Work) < 0) continue;
            const ActTerms v = terms_of(a.get());
            IUnknown* const act = unknown_of(a.get());
            const bool ends_here = e && (unknown_of(e.get()) == target || (!target && e->IsLastNode() == S_OK));
            // With a target the path ends at that node; without one it ends at any last node. For
            // work 5, term 10 and 8 days without holidays, not across holidays, the demand is 8 -
            // 10 + 5 = 3 and the work total is 8.
            if (ends_here) {
                const LONG n = CriticalDemand(v);
                if (n > critical_need_) {
                    critical_need_ = n;
                    critical_work_ = v.tw;
                    take(nullptr, nullptr, act, true);
                } else if (n == critical_need_) {
                    take(nullptr, nullptr, act, false);
                }
            } else if (e) {
                LONG n = 0, w = 0, err = 0;
                ComPtr<IUnknown> list;
                // The successor answers for the rest of the path and this activity is added on
                // top. If it returns need 4 and work 6, the activity with demand 3 and 8 days
                // makes 7 and 14, and only those sums are compared with the memo.
                e->GetCriticalTerm(pTarget, &n, &w, list.put(), &err);
                if (err) critical_error_ = 1;
                n += CriticalDemand(v);
                w += v.tw;
                if (n > critical_need_) {
                    critical_need_ = n;
                    critical_work_ = w;
                    take(e.get(), list.get(), act, true);
                } else if (n == critical_need_) {
                    take(e.get(), list.get(), act, false);
                }
            }
            if (CriticalOverdrawn(v)) critical_error_ = 1;
        }

        answer_list();
        *pbError = critical_error_;
        // A node with no activities and no group members to ask leaves both totals as the caller
        // set them. The nested calls above pass variables set to zero, so such a node adds nothing
        // to their sums.
        if (examined) {
            *pnNeed = critical_need_;
            *pnWork = critical_work_;
        }
        note_mark();
        // The mark is set last, unlike in the other walks, because it promises a finished memo.
        // Until then a return to this node is caught by the path set and not by the mark.
        is_mark_ = 1;
        if (outermost) return !critical_acts_ || critical_acts_->members().empty() ? S_FALSE : S_OK;
        // A nested call has not spelled its list out, so the list object cannot tell whether
        // activities were found; the steps can.
        return has_critical_acts() ? S_OK : S_FALSE;
    });
}

void CProjNode::expand_critical(std::vector<IUnknown*>& acts) const
{
    std::unordered_set<IUnknown*> held;
    std::unordered_set<const CProjNode*> expanded;
    expand_critical(acts, held, expanded);
}

// The memo list is the steps' lists and activities in order, each activity at its first place;
// a node met again adds nothing, all of its list being in already.
void CProjNode::expand_critical(std::vector<IUnknown*>& acts, std::unordered_set<IUnknown*>& held,
                                std::unordered_set<const CProjNode*>& expanded) const
{
    // For A leading by a to B, and B by b to the target, B holds the step b and A holds a
    // reference to B together with a. Expanding A gives b, then a: the list runs from the target
    // back towards the start.
    if (!expanded.insert(this).second) return;
    for (const CriticalStep& step : critical_steps_) {
        if (step.node) step.node->expand_critical(acts, held, expanded);
        for (IUnknown* act : step.taken)
            if (held.insert(act).second) acts.push_back(act);
        if (step.act && held.insert(step.act).second) acts.push_back(step.act);
    }
}

// A step that refers to a successor's list always has its activity too.
bool CProjNode::has_critical_acts() const
{
    for (const CriticalStep& step : critical_steps_)
        if (step.act || !step.taken.empty()) return true;
    return false;
}

HRESULT CProjNode::OptimizeTerm(LONG nOffset)
{
    ComPtr<IProjLayer> layer;
    if (!layer_ || FAILED(layer_->QueryInterface(IID_IProjLayer, layer.put_void())) || !layer) return S_FALSE;
    return RunWalk([&]() -> HRESULT {
        // A cycle would push its nodes round for ever: the outermost call refuses it first.
        thread_local bool optimizing = false;
        const bool outermost = !optimizing;
        // The refusal comes before the flag is set and before anything has moved, so a network
        // with a cycle is left as it was. Nested calls skip the search, which has already covered
        // what can be reached from the first node.
        if (outermost && pushes_round_a_cycle(this)) return S_FALSE;
        optimizing = true;
        struct Reset {
            bool on;
            ~Reset()
            {
                if (on) optimizing = false;
            }
        } reset{outermost};

        LONG locked = 0;
        layer->get_IsLock(&locked);
        const ComPtr<IUnknown> doc = object_document();
        LONG show = 1;
        if (auto plan = doc ? doc.query<IPlanwork>() : ComPtr<IPlanwork>()) plan->get_IsShowHoliday(&show);
        const auto scale = doc ? doc.query<IQTimeScale>() : ComPtr<IQTimeScale>();
        const auto sheet = doc ? doc.query<IQSheetDC>() : ComPtr<IQSheetDC>();
        // A fixed node keeps its column but still passes on to its activities and its group. The
        // column is held at 0 or above, and at the sheet's column count or below when a sheet can
        // be asked. From column 3, an offset of -5 ends at 0.
        if (nOffset != 0 && !v_.is_fix) {
            LONG columns = 0;
            const bool bounded = sheet && SUCCEEDED(sheet->get_Columns(0, &columns));
            LONG to = v_.horz_id + nOffset;
            if (to < 0) to = 0;
            if (bounded && to > columns) to = columns;
            v_.horz_id = to;
            NoteNetworkGeometryChanged();
            DATE date = 0;
            if (scale && SUCCEEDED(scale->GetTime(to, show, &date))) v_.date = date;
        }
        const bool was_marked = is_mark_ != 0;
        note_mark();
        is_mark_ = 1;
        for (auto& a : next_acts(this)) {
            auto e = end_of(a.get());
            const LONG w = read(a.get(), &IProjAct::get_Work);
            const LONG ah = read(a.get(), &IProjAct::get_IsAccrossHoliday);
            LONG k = 0;
            a->GetNextNodeID(static_cast<SHORT>(ah ? 1 : 2), &k);
            // A locked layer stops the push along activities, but not the node's own move above or
            // the visit to its group below.
            if (locked || !e) continue;
            // d is how far the end must move to stand k columns after this node. With this node at
            // 10, k 4 and the end at 12, d is 2; with the end at 16, it is -2. The column is read
            // anew for each activity, since OptimizeTerm may move this node inside the loop.
            const LONG d = v_.horz_id - read(e.get(), &IProjNode::get_HorzID) + k;
            const bool end_marked = marked(e.get());
            // On the first visit an unmarked end is moved whichever way d points, and is visited
            // even when d is 0 so that the walk goes on. A marked end is only pushed right. With
            // negative work and a marked end too far right, this node moves instead: at 10 with k
            // 2 and the end at 15, it goes to 13.
            if (!was_marked) {
                if (w < 0) {
                    if (!end_marked || d > 0)
                        e->OptimizeTerm(d);
                    else if (d < 0)
                        OptimizeTerm(-d);
                } else if (!(end_marked && d < 1)) {
                    e->OptimizeTerm(d);
                }
            } else if (d > 0) {
                e->OptimizeTerm(d);
            } else if (w < 0 && d < 0) {
                OptimizeTerm(-d);
            }
        }
        if (auto group = group_to_enter(this)) {
            IUnknown* const self = controlling_unknown();
            group->put_InputNode(self);
            // The members receive the offset this node was given, not the distance it really moved
            // after clamping, and each clamps for itself.
            for (auto& m : members_of(group.get()))
                if (unknown_of(m.get()) != self) m->OptimizeTerm(nOffset);
            group->put_InputNode(nullptr);
        }
        dirty_ = true;
        return S_OK;
    });
}

HRESULT CProjNode::RecalcDays()
{
    return RunWalk([&]() -> HRESULT {
        note_mark();
        is_mark_ = 1;
        // Arriving activities are recomputed but not followed back to their start nodes; the walk
        // spreads only through leaving activities and the group. The activity marks keep one that
        // is reached from both of its ends from being recomputed twice.
        for (auto& a : prev_acts(this)) {
            if (marked(a.get())) continue;
            a->put_IsMark(1);
            a->RecalcDays();
        }
        for (auto& a : next_acts(this)) {
            if (marked(a.get())) continue;
            a->put_IsMark(1);
            a->RecalcDays();
            auto e = end_of(a.get());
            if (e && !marked(e.get())) e->RecalcDays();
        }
        if (auto group = group_to_enter(this)) {
            IUnknown* const self = controlling_unknown();
            group->put_InputNode(self);
            for (auto& m : members_of(group.get()))
                if (unknown_of(m.get()) != self && !marked(m.get())) m->RecalcDays();
            group->put_InputNode(nullptr);
        }
        dirty_ = true;
        return S_OK;
    });
}

HRESULT CProjNode::MoveLinkNode(LONG nOffset)
{
    const ComPtr<IUnknown> doc = object_document();
    const auto plan = doc ? doc.query<IPlanwork>() : ComPtr<IPlanwork>();
    const auto scale = doc ? doc.query<IQTimeScale>() : ComPtr<IQTimeScale>();
    if (!plan || !scale) return S_FALSE;
    LONG show = 1;
    plan->get_IsShowHoliday(&show);
    plan->InitMark();
    LONG largest = 0;
    scale->GetTimeCount(show, &largest);
    // The node's own fixed flag is lifted for both passes, because each of them stops at once on a
    // fixed node. It is put back at the end, also when the move is refused.
    const LONG fix = v_.is_fix;
    v_.is_fix = 0;
    IProjNode* const self = this;
    LONG delta = nOffset;
    // The check runs over the whole linked part before anything is moved, so a refused move leaves
    // the columns untouched.
    const bool possible = RunWalk([&] { return CheckLinkedMove(self, delta, largest) ? S_OK : S_FALSE; }) == S_OK;
    HRESULT hr = S_FALSE;
    if (!possible) {
        AfxMessageBox(std::u16string(strings::kMoveOutOfTerm), MB_OK | MB_ICONSTOP);
    } else {
        const auto members = common_node_ ? members_of(common_node_.get()) : std::vector<ComPtr<IProjNode>>{};
        // The members are brought to this node's column, row and heading and released, so that the
        // same delta moves them along with it. A member left fixed would be passed over by
        // ApplyLinkedMove.
        for (auto& m : members) {
            if (unknown_of(m.get()) == controlling_unknown()) continue;
            m->put_HorzID(v_.horz_id);
            m->put_VertID(v_.vert_id);
            m->put_HeadingPosition(v_.heading_position);
            m->put_IsFix(0);
        }
        // The check has left its marks on the nodes and activities it passed, and ApplyLinkedMove
        // would take them as already moved, so the marks are cleared between the passes.
        plan->InitMark();
        delta = nOffset;
        RunWalk([&] { return ApplyLinkedMove(self, delta, largest), S_OK; });
        // The members all end with this node's fixed flag, whatever their own was before.
        for (auto& m : members)
            if (unknown_of(m.get()) != controlling_unknown()) m->put_IsFix(fix);
        hr = S_OK;
    }
    dirty_ = true;
    v_.is_fix = fix;
    return hr;
}

void CProjNode::add_schedule_inputs(ScheduleInputs& in) const
{
    // The node's group and activities are links, which the document counts as one generation.
    in.add_ptr(this);
    // Column, date and fixed flag are the only values of the node that go in. Its row and heading
    // position do not, so changing those alone leaves this input the same.
    in.add_int(v_.horz_id);
    in.add_real(v_.date);
    in.add_int(v_.is_fix);
}

HRESULT CProjNode::GetHalfNodeCode(SHORT* pnCode)
{
    if (!pnCode) return E_INVALIDARG;
    *pnCode = 0;
    // Any other style answers 0, which is also the answer for a node of style 10 with activities
    // on both sides.
    if (v_.style != 10) return S_OK;
    int bits = 0;
    for (auto& a : next_acts(this)) {
        SHORT row = 0;
        a->get_HeadingPosition(&row);
        LONG mine = v_.heading_position, theirs = row;
        // The heading position decides first, and only when it is equal are the finer row values
        // compared. With heading 4 on both sides, the node at row 5 and the activity at 2, the
        // activity lies on the lower-numbered side and sets bit 1.
        if (row == v_.heading_position) {
            a->get_HeadingPositionY(&theirs);
            mine = v_.vert_id;
        }
        if (theirs < mine) bits |= 1;
        if (theirs > mine) bits |= 2;
    }
    *pnCode = static_cast<SHORT>(3 - bits);
    // The code names the sides left free: 3 with no activity off to either side, 2 when they lie
    // only on the lower-numbered side, 1 when only on the higher, 0 for both. Only this node's own
    // leaving activities count, not those of its group.
    return S_OK;
}

}  // namespace schedra
