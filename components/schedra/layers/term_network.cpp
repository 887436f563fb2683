// The term optimisation and the critical term over a layer's network held in arrays. The walks
// are the node walks' own (node_walks.cpp), step for step and in the same order, so that they
// move the same nodes by the same columns and find the same critical activities; what they save
// is asking each node and activity through its interfaces, and the document for its time scale,
// at every step.
#include "term_network.h"

#include "member_access.h"
#include "network_index.h"
#include "network_links.h"
#include "node_walks.h"
#include "proj_act.h"
#include "proj_acts.h"
#include "proj_layer.h"
#include "proj_node.h"
#include "proj_nodes.h"

#include <atomic>

namespace schedra {

namespace {

// The count of the computations on the thread: a node or activity numbered under another count
// is not in the arrays being built.
thread_local std::uint64_t term_passes = 0;
thread_local std::uint64_t critical_terms = 0;
thread_local std::uint64_t term_updates = 0;

std::atomic<std::uint64_t> links_generation{1};

}  // namespace

std::uint64_t NetworkLinksGeneration()
{
    return links_generation.load(std::memory_order_relaxed);
}

void NoteNetworkLinksChanged()
{
    links_generation.fetch_add(1, std::memory_order_relaxed);
}

void NoteNodeLinksChanged(CProjNode& node)
{
    if (CProjLayer* const layer = node.layer_impl())
        if (TermNetwork* const net = layer->kept_term_network()) net->note_node(node);
}

void NoteActLinksChanged(CProjAct& act)
{
    if (CProjLayer* const layer = act.layer_impl())
        if (TermNetwork* const net = layer->kept_term_network()) net->note_act(act);
}

void NoteLayerListChanged(IUnknown* owner, IUnknown* member, ListChange change)
{
    if (CProjLayer* const layer = CProjLayer::internal(owner))
        if (TermNetwork* const net = layer->kept_term_network()) net->note_list(member, change);
}

void TermNetwork::PointerIndex::reset(std::size_t count)
{
    std::size_t size = 64;
    int bits = 6;
    while (size < 2 * count) {
        size *= 2;
        ++bits;
    }
    shift_ = 64 - bits;
    mask_ = size - 1;
    slots_.assign(size, Slot{});
}

std::size_t TermNetwork::PointerIndex::slot_of(const void* key) const
{
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(key) * 0x9E3779B97F4A7C15ull) >> shift_);
}

void TermNetwork::PointerIndex::add(const void* key, int at)
{
    if (!key || slots_.empty()) return;
    for (std::size_t i = slot_of(key);; i = (i + 1) & mask_) {
        Slot& slot = slots_[i];
        if (slot.key == key) return;  // the same object by the same pointer
        if (!slot.key) {
            slot = Slot{key, at};
            return;
        }
    }
}

int TermNetwork::PointerIndex::find(const void* key) const
{
    if (!key || slots_.empty()) return -1;
    for (std::size_t i = slot_of(key);; i = (i + 1) & mask_) {
        const Slot& slot = slots_[i];
        if (slot.key == key) return slot.at;
        if (!slot.key) return -1;
    }
}

bool TermNetwork::build(CProjLayer& layer, IUnknown* node_list, IUnknown* act_list, IProjNode* start)
{
    layer_ = &layer;
    built_ = false;
    stale_ = false;
    changed_nodes_.clear();
    changed_acts_.clear();
    added_nodes_ = added_acts_ = 0;
    gap_nodes_ = gap_acts_ = 0;
    gaps_changed_ = false;
    twice_listed_ = false;
    nodes_.clear();
    acts_.clear();
    leaving_.clear();
    start_ = -1;
    const std::uint64_t pass = ++term_passes;
    pass_ = pass;
    auto* nodes = dynamic_cast<CProjNodes*>(node_list);
    auto* acts = dynamic_cast<CProjActs*>(act_list);
    if (!nodes || !acts || !start) return false;

    // The objects lie all over the heap and each is read for a few fields, so the time goes in
    // waiting for memory. Each pass first finds the objects behind the list's members (one line
    // each, asked for well ahead), then reads the fields, the lines they lie on asked for a few
    // objects ahead: many reads are under way at once instead of one after another.
    const auto& node_members = nodes->members();
    const auto& act_members = acts->members();
    // How far ahead each read is asked for: memory answers in some hundred cycles on a busy
    // machine, and a step of the passes below takes a few dozen.
    constexpr std::size_t kAhead = 48;
    std::vector<CProjNode*>& node_objects = node_objects_;
    node_objects.assign(node_members.size(), nullptr);
    for (std::size_t i = 0; i < node_members.size(); ++i) {
        if (i + kAhead < node_members.size()) __builtin_prefetch(node_members[i + kAhead]);
        if (IUnknown* const member = node_members[i]) {
            CProjNode* const node = OwnObject<CProjNode>(member);
            if (!node) return false;
            node_objects[i] = node;
            // The node's start is in: its other lines are asked for now, a whole pass before
            // they are read.
            __builtin_prefetch(&node->v_.is_fix);
            __builtin_prefetch(&node->v_.horz_id);
            __builtin_prefetch(&node->next_acts_);
        }
    }
    // A node's fields and its lists' vectors: the node's lines, then (once they are in) the
    // vectors its lists keep, a few nodes behind. The lists' entries are read in a pass of their
    // own below, from where their vectors lie, so that asking for them ahead waits on nothing.
    const auto node_ahead = [&](std::size_t i) {
        if (i + 32 < node_objects.size())
            if (const CProjNode* node = node_objects[i + 32]) {
                __builtin_prefetch(&node->v_.is_fix);
                __builtin_prefetch(&node->v_.horz_id);
                __builtin_prefetch(&node->next_acts_);
                __builtin_prefetch(&node->common_node_);
            }
        if (i + 16 < node_objects.size())
            if (const CProjNode* node = node_objects[i + 16]) {
                __builtin_prefetch(&node->next_acts_->members());
                __builtin_prefetch(&node->prev_acts_->members());
            }
    };
    nodes_.reserve(node_members.size());
    // A node is placed by the pointer activities hold of it as their ends, an activity by its
    // identity, which the nodes' lists hold; a pointer not found is looked up on its object.
    node_keys_.reset(node_members.size());
    std::vector<LeavingSpan>& leaving_lists = leaving_lists_;
    leaving_lists.clear();
    leaving_lists.reserve(node_members.size());
    std::size_t arriving = 0;
    for (std::size_t i = 0; i < node_objects.size(); ++i) {
        node_ahead(i);
        CProjNode* const node = node_objects[i];
        if (!node) continue;
        if (node->layer_impl_ != &layer || node->common_node_) return false;
        if (node->term_pass_ == pass) return false;  // listed twice
        node->term_pass_ = pass;
        node->term_index_ = static_cast<int>(nodes_.size());
        node_keys_.add(static_cast<IProjNode*>(node), node->term_index_);
        Node n;
        n.object = node;
        n.column = node->v_.horz_id;
        n.fixed = node->v_.is_fix != 0;
        const auto& leaving = node->next_acts_->members();
        n.last_node = leaving.empty();
        leaving_lists.push_back({leaving.data(), leaving.data() + leaving.size()});
        n.arriving = static_cast<int>(node->prev_acts_->members().size());
        arriving += static_cast<std::size_t>(n.arriving);
        nodes_.push_back(n);
    }
    // The entries of each node's list of leaving activities, placed once the activities are.
    std::vector<IUnknown*>& raw_leaving = raw_leaving_;
    raw_leaving.clear();
    raw_leaving.reserve(act_members.size());
    for (std::size_t v = 0; v < nodes_.size(); ++v) {
        if (v + 12 < nodes_.size())
            if (const LeavingSpan& ahead = leaving_lists[v + 12]; ahead.begin != ahead.end)
                __builtin_prefetch(ahead.begin);
        Node& n = nodes_[v];
        n.first = static_cast<int>(raw_leaving.size());
        for (IUnknown* const* p = leaving_lists[v].begin; p != leaving_lists[v].end; ++p)
            if (IUnknown* const member = *p) raw_leaving.push_back(member);
        n.last = static_cast<int>(raw_leaving.size());
    }
    const auto index_of = [&](IProjNode* p, int& at) {
        at = -1;
        if (!p) return true;
        at = node_keys_.find(p);
        if (at >= 0) return true;
        const auto* node = OwnObject<CProjNode>(p);
        if (!node || node->term_pass_ != pass) return false;
        at = node->term_index_;
        return true;
    };

    std::vector<CProjAct*>& act_objects = act_objects_;
    act_objects.assign(act_members.size(), nullptr);
    for (std::size_t i = 0; i < act_members.size(); ++i) {
        if (i + kAhead < act_members.size()) __builtin_prefetch(act_members[i + kAhead]);
        if (IUnknown* const member = act_members[i]) {
            CProjAct* const act = OwnObject<CProjAct>(member);
            if (!act) return false;
            act_objects[i] = act;
            __builtin_prefetch(&act->v_.work);
            __builtin_prefetch(&act->start_node_);
        }
    }
    const auto act_ahead = [&](std::size_t i) {
        if (i + 16 < act_objects.size())
            if (const CProjAct* act = act_objects[i + 16]) {
                __builtin_prefetch(&act->v_.work);
                __builtin_prefetch(&act->v_.is_accross_holiday);
                __builtin_prefetch(&act->layer_impl_);
                __builtin_prefetch(&act->start_node_);
                __builtin_prefetch(&act->end_node_);
            }
    };
    acts_.reserve(act_members.size());
    act_keys_.clear();
    act_keys_.reserve(act_members.size());
    for (std::size_t i = 0; i < act_objects.size(); ++i) {
        act_ahead(i);
        CProjAct* const act = act_objects[i];
        if (!act) continue;
        if (act->layer_impl_ != &layer) return false;
        if (act->term_pass_ == pass) {
            twice_listed_ = true;
            continue;
        }
        act->term_pass_ = pass;
        act->term_index_ = static_cast<int>(acts_.size());
        act_keys_.push_back(act_members[i]);
        Act a;
        a.object = act;
        a.work = act->v_.work;
        a.across = act->v_.is_accross_holiday != 0;
        if (!index_of(act->start_node_.get(), a.from) || !index_of(act->end_node_.get(), a.to)) return false;
        acts_.push_back(a);
    }

    // Each node's leaving activities in its own order; the activities arriving must be the
    // layer's too, as the layer's recomputation of days has to reach every one the walks touch.
    // A node's list holds, as a rule, the activities that start at it in the order of the layer's
    // list, by the pointers the layer's list holds of them: those are matched first, then by
    // their identities (an aggregated activity's differs), and an entry that is none of them is
    // looked up on its object.
    std::vector<int>& bucket_first = bucket_first_;
    std::vector<int>& bucket = bucket_;
    bucket_first.assign(nodes_.size() + 1, 0);
    for (const Act& a : acts_)
        if (a.from >= 0) ++bucket_first[static_cast<std::size_t>(a.from) + 1];
    for (std::size_t v = 0; v < nodes_.size(); ++v)
        bucket_first[v + 1] += bucket_first[v];
    bucket.resize(static_cast<std::size_t>(bucket_first[nodes_.size()]));
    {
        std::vector<int>& at = bucket_fill_;
        at.assign(bucket_first.begin(), bucket_first.end() - 1);
        for (std::size_t k = 0; k < acts_.size(); ++k)
            if (const int from = acts_[k].from; from >= 0)
                bucket[static_cast<std::size_t>(at[static_cast<std::size_t>(from)]++)] = static_cast<int>(k);
    }
    const auto act_index = [&](IUnknown* member, int v, int expected) {
        const int lo = bucket_first[static_cast<std::size_t>(v)], hi = bucket_first[static_cast<std::size_t>(v) + 1];
        if (expected < hi && act_keys_[static_cast<std::size_t>(bucket[static_cast<std::size_t>(expected)])] == member)
            return bucket[static_cast<std::size_t>(expected)];
        for (int k = lo; k < hi; ++k)
            if (act_keys_[static_cast<std::size_t>(bucket[static_cast<std::size_t>(k)])] == member)
                return bucket[static_cast<std::size_t>(k)];
        for (int k = lo; k < hi; ++k) {
            const int at = bucket[static_cast<std::size_t>(k)];
            if (acts_[static_cast<std::size_t>(at)].object->controlling_unknown() == member) return at;
        }
        const auto* act = OwnObject<CProjAct>(member);
        return act && act->term_pass_ == pass ? act->term_index_ : -1;
    };
    leaving_.resize(raw_leaving.size());
    for (std::size_t v = 0; v < nodes_.size(); ++v) {
        const Node& n = nodes_[v];
        int expected = bucket_first[v];
        for (int k = n.first; k < n.last; ++k, ++expected) {
            const int at = act_index(raw_leaving[static_cast<std::size_t>(k)], static_cast<int>(v), expected);
            if (at < 0) return false;
            leaving_[static_cast<std::size_t>(k)] = at;
        }
    }
    // Every activity with an end node is in that node's list of arriving activities; no more
    // entries there than such activities leaves no room for one from outside the layer.
    std::size_t ending = 0;
    for (const Act& a : acts_)
        ending += a.to >= 0 ? 1 : 0;
    if (!(arriving <= ending && index_of(start, start_) && start_ >= 0)) return false;
    built_ = true;
    built_start_ = start;
    built_nodes_ = node_list;
    built_acts_ = act_list;
    listed_nodes_ = node_members.size();
    listed_acts_ = act_members.size();
    return true;
}

bool TermNetwork::holds(const CProjLayer& layer, IProjNode* start) const
{
    return built_ && !stale_ && layer_ == &layer && built_start_ == start;
}

bool TermNetwork::update(CProjLayer& layer, IUnknown* nodes, IUnknown* acts, IProjNode* start)
{
    dates_held_ = false;
    terms_held_ = false;
    if (holds(layer, start) && nodes == built_nodes_ && acts == built_acts_ && take_changes(nodes, acts)) {
        refresh();
        return true;
    }
    return build(layer, nodes, acts, start);
}

int TermNetwork::node_at(const CProjNode* node) const
{
    if (!node || node->term_pass_ != pass_) return -1;
    const int at = node->term_index_;
    return at >= 0 && static_cast<std::size_t>(at) < nodes_.size() && nodes_[static_cast<std::size_t>(at)].object == node
               ? at
               : -1;
}

int TermNetwork::act_at(const CProjAct* act) const
{
    if (!act || act->term_pass_ != pass_) return -1;
    const int at = act->term_index_;
    return at >= 0 && static_cast<std::size_t>(at) < acts_.size() && acts_[static_cast<std::size_t>(at)].object == act
               ? at
               : -1;
}

// A change to many objects at once (a project read, a whole layer pasted) is cheaper to build
// again than to follow object by object.
namespace {
bool too_many(std::size_t changes, std::size_t size)
{
    return changes > 64 + size / 4;
}
}  // namespace

void TermNetwork::note_node(const CProjNode& node)
{
    if (!built_ || stale_) return;
    const int at = node_at(&node);
    if (at < 0) return;  // not in the arrays: its links reach them only through one that is
    Node& n = nodes_[static_cast<std::size_t>(at)];
    if (n.changed) return;
    n.changed = true;
    changed_nodes_.push_back(at);
    if (too_many(changed_nodes_.size(), nodes_.size())) stale_ = true;
}

void TermNetwork::note_act(const CProjAct& act)
{
    if (!built_ || stale_) return;
    const int at = act_at(&act);
    if (at < 0) return;
    Act& a = acts_[static_cast<std::size_t>(at)];
    if (a.changed) return;
    a.changed = true;
    changed_acts_.push_back(at);
    if (too_many(changed_acts_.size(), acts_.size())) stale_ = true;
}

void TermNetwork::note_list(IUnknown* member, ListChange change)
{
    if (!built_ || stale_) return;
    CProjNode* const node = change == ListChange::kOther ? nullptr : OwnObject<CProjNode>(member);
    CProjAct* const act = change == ListChange::kOther || node ? nullptr : OwnObject<CProjAct>(member);
    if (!node && !act) {
        stale_ = true;
        return;
    }
    if (change == ListChange::kAdded) {
        if (node) {
            ++listed_nodes_;
            stale_ = too_many(++added_nodes_, nodes_.size());
        } else {
            ++listed_acts_;
            stale_ = too_many(++added_acts_, acts_.size());
        }
        return;
    }
    // Taken out: the arrays keep its place empty. One they do not hold may be an addition not
    // yet taken in, or the second place of an activity listed twice.
    if (node) {
        const int at = node_at(node);
        if (at < 0) {
            stale_ = true;
            return;
        }
        nodes_[static_cast<std::size_t>(at)].object = nullptr;
        --listed_nodes_;
        ++gap_nodes_;
    } else {
        const int at = act_at(act);
        if (at < 0 || twice_listed_) {
            stale_ = true;
            return;
        }
        acts_[static_cast<std::size_t>(at)].object = nullptr;
        --listed_acts_;
        ++gap_acts_;
    }
    gaps_changed_ = true;
    if (gap_nodes_ * 4 > nodes_.size() || gap_acts_ * 4 > acts_.size()) stale_ = true;
}

bool TermNetwork::read_node(Node& n)
{
    const CProjNode* node = n.object;
    return node->layer_impl_ == layer_ && !node->common_node_;
}

bool TermNetwork::read_act(Act& a)
{
    const CProjAct* act = a.object;
    if (act->layer_impl_ != layer_) return false;
    const auto index_of = [&](IProjNode* p, int& at) {
        at = -1;
        if (!p) return true;
        at = node_at(OwnObject<CProjNode>(p));
        return at >= 0;
    };
    return index_of(act->start_node_.get(), a.from) && index_of(act->end_node_.get(), a.to);
}

bool TermNetwork::take_changes(IUnknown* node_list, IUnknown* act_list)
{
    if (stale_) return false;
    const bool anything = !changed_nodes_.empty() || !changed_acts_.empty() || added_nodes_ || added_acts_ ||
                          gaps_changed_;
    if (!anything) return true;
    auto* nodes = dynamic_cast<CProjNodes*>(node_list);
    auto* acts = dynamic_cast<CProjActs*>(act_list);
    if (!nodes || !acts) return false;
    const auto& node_members = nodes->members();
    const auto& act_members = acts->members();
    if (node_members.size() != listed_nodes_ || act_members.size() != listed_acts_) return false;

    // The members added at the lists' ends, as build takes them; their links are read below.
    for (std::size_t i = listed_nodes_ - added_nodes_; i < listed_nodes_; ++i) {
        IUnknown* const member = node_members[i];
        if (!member) continue;
        auto* node = OwnObject<CProjNode>(member);
        if (!node || node_at(node) >= 0) return false;  // listed twice
        Node n;
        n.object = node;
        node->term_pass_ = pass_;
        node->term_index_ = static_cast<int>(nodes_.size());
        n.changed = true;
        changed_nodes_.push_back(node->term_index_);
        nodes_.push_back(n);
    }
    for (std::size_t i = listed_acts_ - added_acts_; i < listed_acts_; ++i) {
        IUnknown* const member = act_members[i];
        if (!member) continue;
        auto* act = OwnObject<CProjAct>(member);
        if (!act || act_at(act) >= 0) return false;
        Act a;
        a.object = act;
        act->term_pass_ = pass_;
        act->term_index_ = static_cast<int>(acts_.size());
        a.changed = true;
        changed_acts_.push_back(act->term_index_);
        acts_.push_back(a);
    }
    added_nodes_ = added_acts_ = 0;

    for (int at : changed_nodes_) {
        Node& n = nodes_[static_cast<std::size_t>(at)];
        if (n.object && !read_node(n)) return false;
    }
    for (int at : changed_acts_) {
        Act& a = acts_[static_cast<std::size_t>(at)];
        a.changed = false;
        if (a.object && !read_act(a)) return false;
    }
    changed_acts_.clear();

    // The leaving activities again: a changed node's read from its list, the others' as they
    // were (none of them taken out since).
    if (!changed_nodes_.empty() || gaps_changed_) {
        std::vector<int>& out = spare_leaving_;
        out.clear();
        out.reserve(leaving_.size() + 8);
        for (Node& n : nodes_) {
            const int first = static_cast<int>(out.size());
            if (!n.object) {
                n.changed = false;
            } else if (n.changed) {
                n.changed = false;
                const auto& leaving = n.object->next_acts_->members();
                n.last_node = leaving.empty();
                for (IUnknown* member : leaving) {
                    if (!member) continue;
                    const int at = act_at(OwnObject<CProjAct>(member));
                    if (at < 0) return false;
                    out.push_back(at);
                }
                n.arriving = static_cast<int>(n.object->prev_acts_->members().size());
            } else {
                for (int i = n.first; i < n.last; ++i) {
                    const int at = leaving_[static_cast<std::size_t>(i)];
                    if (!acts_[static_cast<std::size_t>(at)].object) return false;
                    out.push_back(at);
                }
            }
            n.first = first;
            n.last = static_cast<int>(out.size());
        }
        leaving_.swap(out);
        changed_nodes_.clear();
    }
    gaps_changed_ = false;

    // What build checks of the whole: every activity's ends among the nodes held, no more
    // arriving activities than those that end at a node, the start node still held.
    std::size_t arriving = 0, ending = 0;
    for (const Node& n : nodes_)
        if (n.object) arriving += static_cast<std::size_t>(n.arriving);
    for (const Act& a : acts_) {
        if (!a.object) continue;
        if ((a.from >= 0 && !nodes_[static_cast<std::size_t>(a.from)].object) ||
            (a.to >= 0 && !nodes_[static_cast<std::size_t>(a.to)].object))
            return false;
        ending += a.to >= 0 ? 1 : 0;
    }
    if (arriving > ending || !nodes_[static_cast<std::size_t>(start_)].object) return false;
    ++term_updates;
    return true;
}

void TermNetwork::refresh()
{
    const std::size_t ahead = 8;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (i + ahead < nodes_.size())
            if (const CProjNode* node = nodes_[i + ahead].object) __builtin_prefetch(&node->v_.horz_id);
        Node& n = nodes_[i];
        n.marked = false;
        n.placed = false;
        if (!n.object) continue;
        n.column = n.object->v_.horz_id;
        n.fixed = n.object->v_.is_fix != 0;
    }
    for (std::size_t i = 0; i < acts_.size(); ++i) {
        if (i + ahead < acts_.size())
            if (const CProjAct* act = acts_[i + ahead].object) __builtin_prefetch(&act->v_.work);
        Act& a = acts_[i];
        if (!a.object) continue;
        a.work = a.object->v_.work;
        a.across = a.object->v_.is_accross_holiday != 0;
    }
}

bool TermNetwork::start_reaches_loop()
{
    enum : char { kOpen = 1, kDone = 2 };
    std::vector<char>& state = loop_state_;
    state.assign(nodes_.size(), 0);
    std::vector<LoopFrame>& stack = loop_stack_;
    stack.clear();
    stack.push_back({start_, nodes_[static_cast<std::size_t>(start_)].first});
    state[static_cast<std::size_t>(start_)] = kOpen;
    while (!stack.empty()) {
        auto& f = stack.back();
        const Node& n = nodes_[static_cast<std::size_t>(f.node)];
        if (f.at == n.last) {
            state[static_cast<std::size_t>(f.node)] = kDone;
            stack.pop_back();
            continue;
        }
        const int to = acts_[static_cast<std::size_t>(leaving_[static_cast<std::size_t>(f.at++)])].to;
        if (to < 0) continue;
        const char s = state[static_cast<std::size_t>(to)];
        if (s == kOpen) return true;
        if (s == kDone) continue;
        state[static_cast<std::size_t>(to)] = kOpen;
        stack.push_back({to, nodes_[static_cast<std::size_t>(to)].first});
    }
    return false;
}

LONG TermNetwork::work_of(LONG work) const
{
    return scale_->act_scale ? scale_->per_column * work : work;
}

// ---- the term optimisation ----

void TermNetwork::optimize(const Scale& scale, bool locked, bool dated_after)
{
    scale_ = &scale;
    locked_ = locked;
    push(start_, 0);
    bool moved = false;
    for (const Node& n : nodes_) {
        if (!n.marked || !n.object) continue;
        CProjNode* node = n.object;
        if (n.placed) {
            node->v_.horz_id = n.column;
            DATE date = 0;
            if (!dated_after && scale.node_scale &&
                SUCCEEDED(scale.node_scale->GetTime(n.column, scale.show, &date)))
                node->v_.date = date;
            moved = true;
        }
        node->is_mark_ = 1;
        node->dirty_ = true;
    }
    if (moved) NoteNetworkGeometryChanged();
    layer_->note_node_marks();
}

void TermNetwork::update_dates(IQTimeScale* scale, LONG show, LONG columns)
{
    // Each node as its update_time_from_position dates it; the change of the progress inputs
    // noted once for all of them. The dates are kept for the count of days that follows.
    bool any = false;
    for (Node& n : nodes_) {
        CProjNode* node = n.object;
        if (!node) continue;
        if (node->v_.horz_id > columns) node->CProjNode::put_HorzID(columns);
        if (scale) {
            scale->GetTime(node->v_.horz_id, show, &node->v_.date);
            node->dirty_ = true;
            any = true;
        }
        n.date = node->v_.date;
    }
    if (any) NoteProgressInputsChanged();
    dates_held_ = true;
}

bool TermNetwork::recalc_days(IQTimeScale* scale, bool usable, bool clear_critical)
{
    if (!dates_held_) {
        for (const Act& a : acts_)
            if (a.object) a.object->recalc_days(scale, usable);
        return false;
    }
    // Each activity's RecalcDays with its nodes' dates as the arrays hold them (just set by
    // update_dates), the scale's unit and units per column asked once; the progress inputs told
    // once for all. The mark RecalcDays sets is the one the clearing before the critical term
    // takes off again, with nothing in between that reads it: it is left clear.
    SHORT unit = -1, per = 0;
    if (usable) {
        scale->get_TimeUnit(&unit);
        scale->get_TimeScale(&per);
    }
    terms_.resize(acts_.size());
    bool any = false;
    for (std::size_t i = 0; i < acts_.size(); ++i) {
        if (i + 8 < acts_.size())
            if (const CProjAct* ahead = acts_[i + 8].object) {
                __builtin_prefetch(&ahead->v_.work);
                __builtin_prefetch(&ahead->attrs_);
                __builtin_prefetch(&ahead->is_mark_);
            }
        const Act& a = acts_[i];
        CProjAct* const act = a.object;
        if (!act) continue;
        const bool both = a.from >= 0 && a.to >= 0;
        const DATE start = both ? nodes_[static_cast<std::size_t>(a.from)].date : 0;
        const DATE end = both ? nodes_[static_cast<std::size_t>(a.to)].date : 0;
        act->set_terms(scale, usable, unit, per, both, start, end);
        terms_[i] = Terms{act->v_.work, act->v_.days, act->v_.workdays, act->v_.is_fix, act->v_.is_accross_holiday};
        act->is_mark_ = 0;
        if (clear_critical) {
            act->v_.is_critical = 0;
            act->dirty_ = true;
        }
        any = true;
    }
    if (any) NoteProgressInputsChanged();
    terms_held_ = true;
    return true;
}

// CProjNode::OptimizeTerm over the arrays, step for step; its recursion kept on a stack of its
// own (a long chain is as deep as it is long). A node entered again (the walk pushes a node
// that is already on the stack) goes over its leaving activities afresh, as the recursion does.
void TermNetwork::push(int v, LONG offset)
{
    const Scale& s = *scale_;
    std::vector<PushFrame>& stack = push_stack_;
    stack.clear();
    const auto enter = [&](int at, LONG by) {
        Node& n = nodes_[static_cast<std::size_t>(at)];
        if (by != 0 && !n.fixed) {
            LONG to = n.column + by;
            if (to < 0) to = 0;
            if (s.bounded && to > s.columns) to = s.columns;
            n.column = to;
            n.placed = true;
        }
        stack.push_back({at, n.first, n.marked});
        n.marked = true;
    };
    enter(v, offset);
    while (!stack.empty()) {
        PushFrame& f = stack.back();
        const int here = f.node;
        const Node& n = nodes_[static_cast<std::size_t>(here)];
        if (f.at == n.last) {
            stack.pop_back();
            continue;
        }
        const bool was_marked = f.was_marked;
        const Act& a = acts_[static_cast<std::size_t>(leaving_[static_cast<std::size_t>(f.at++)])];
        const LONG w = work_of(a.work);
        LONG k = 0;
        if (s.act_scale && a.from >= 0 && a.to >= 0)
            CProjAct::next_node_offset(s.act_scale, s.show, nodes_[static_cast<std::size_t>(a.from)].column,
                                       nodes_[static_cast<std::size_t>(a.to)].column, a.work,
                                       static_cast<SHORT>(a.across ? 1 : 2), &k);
        if (locked_ || a.to < 0) continue;
        const Node& e = nodes_[static_cast<std::size_t>(a.to)];
        const LONG d = n.column - e.column + k;
        const bool end_marked = e.marked;
        if (!was_marked) {
            if (w < 0) {
                if (!end_marked || d > 0)
                    enter(a.to, d);
                else if (d < 0)
                    enter(here, -d);
            } else if (!(end_marked && d < 1)) {
                enter(a.to, d);
            }
        } else if (d > 0) {
            enter(a.to, d);
        } else if (w < 0 && d < 0) {
            enter(here, -d);
        }
    }
}

// ---- the critical term ----

void TermNetwork::clear_marks(bool nodes, bool acts, bool critical)
{
    // The nodes' marks as put_IsMark(0) clears them, left to the critical term that follows
    // (critical): it writes the memo of every node it reaches, and clears the others, in one
    // visit; a memo's step that holds the same successor keeps its hold.
    steps_due_ = nodes;
    if (acts || critical)
        for (std::size_t i = 0; i < acts_.size(); ++i) {
            if (i + 8 < acts_.size())
                if (const CProjAct* ahead = acts_[i + 8].object) __builtin_prefetch(&ahead->is_mark_);
            CProjAct* const act = acts_[i].object;
            if (!act) continue;
            if (critical) act->CProjAct::put_IsCritical(0);
            if (acts) act->CProjAct::put_IsMark(0);
        }
}

bool TermNetwork::clear_listed_nodes(const CProjLayer& layer, IUnknown* node_list)
{
    if (!built_ || stale_ || layer_ != &layer || node_list != built_nodes_ || added_nodes_) return false;
    const auto* list = dynamic_cast<const CProjNodes*>(node_list);
    if (!list || list->members().size() != listed_nodes_) return false;
    // Each node's mark and memo lie a line or two apart, its memo's steps elsewhere: the lines
    // are asked for a few nodes ahead, the steps' entries (whose holds are let go of) nearer.
    const std::size_t count = nodes_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + 16 < count)
            if (const CProjNode* ahead = nodes_[i + 16].object) ahead->prefetch_marks();
        if (i + 6 < count)
            if (const CProjNode* ahead = nodes_[i + 6].object)
                if (!ahead->critical_steps_.empty()) __builtin_prefetch(ahead->critical_steps_.data());
        if (CProjNode* const node = nodes_[i].object) {
            node->is_mark_ = 0;
            node->clear_critical_memo(true);
        }
    }
    return true;
}

bool TermNetwork::clear_listed_acts(const CProjLayer& layer, IUnknown* act_list, bool marks, bool critical)
{
    if (!built_ || stale_ || layer_ != &layer || act_list != built_acts_ || added_acts_) return false;
    const auto* list = dynamic_cast<const CProjActs*>(act_list);
    if (!list || list->members().size() != listed_acts_) return false;
    const std::size_t count = acts_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + 12 < count)
            if (const CProjAct* ahead = acts_[i + 12].object) {
                if (marks) __builtin_prefetch(&ahead->is_mark_);
                if (critical) __builtin_prefetch(&ahead->v_.is_critical);
            }
        CProjAct* const act = acts_[i].object;
        if (!act) continue;
        if (critical) act->CProjAct::put_IsCritical(0);
        if (marks) act->CProjAct::put_IsMark(0);
    }
    return true;
}

std::uint64_t TermNetwork::computed()
{
    return critical_terms;
}

std::uint64_t TermNetwork::builds()
{
    return term_passes;
}

std::uint64_t TermNetwork::updates()
{
    return term_updates;
}

TermNetwork::Critical TermNetwork::critical(const Scale& scale, bool days_counted)
{
    ++critical_terms;
    scale_ = &scale;
    days_counted_ = days_counted;
    // The layer's box, which the activities without one of their own show (get_LineStyle).
    box_layer_ = layer_;
    layer_box_ = nullptr;
    if (FAILED(box_layer_->get_DrawAttribute(0, layer_box_.put()))) box_layer_ = nullptr;
    memo_.resize(nodes_.size());
    for (Memo& m : memo_) {
        m.need = m.work = -32000;
        m.error = 0;
        m.marked = false;
        m.steps.clear();
    }
    Critical out;
    expanded_.assign(nodes_.size(), 0);
    held_.assign(acts_.size(), 0);
    critical_from(start_, out.need, out.work, out.error);
    expand(start_, out.acts);
    // Each memo written into its node; a step that holds the same successor already keeps its
    // hold. The steps of a node cleared before the walk and not reached are let go of now.
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (i + 8 < nodes_.size())
            if (const CProjNode* ahead = nodes_[i + 8].object) ahead->prefetch_marks();
        const Memo& m = memo_[i];
        CProjNode* node = nodes_[i].object;
        if (!node) continue;
        if (steps_due_) {
            // The clearing clear_marks left to this visit.
            node->is_mark_ = 0;
            node->clear_critical_memo(!m.marked);
        }
        if (!m.marked) continue;
        node->is_mark_ = 1;
        node->critical_need_ = m.need;
        node->critical_work_ = m.work;
        node->critical_error_ = m.error;
        auto& steps = node->critical_steps_;
        if (steps.size() > m.steps.size())
            steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(m.steps.size()), steps.end());
        else
            steps.resize(m.steps.size());
        for (std::size_t k = 0; k < m.steps.size(); ++k) {
            const Step& step = m.steps[k];
            CProjNode::CriticalStep& taken = steps[k];
            CProjNode* const successor = step.node >= 0 ? nodes_[static_cast<std::size_t>(step.node)].object : nullptr;
            if (!successor)
                taken.hold = nullptr;
            else if (taken.node != successor || !taken.hold)
                taken.hold = platform::ComPtr<IUnknown>(successor->controlling_unknown());
            taken.node = successor;
            taken.taken.clear();
            taken.act = acts_[static_cast<std::size_t>(step.act)].object->controlling_unknown();
        }
    }
    steps_due_ = false;
    layer_box_ = nullptr;
    layer_->note_node_marks();
    CProjNode* start = nodes_[static_cast<std::size_t>(start_)].object;
    if (CProjActs* const list = start->critical_list()) {
        list->ClearActs();
        start->critical_list_held_ = true;
        for (IUnknown* act : out.acts)
            list->add_member(act);
    }
    return out;
}

// CProjNode::expand_critical over the memos: each successor's list, then the activity that leads
// to it, each activity at its first place; on a stack of its own.
void TermNetwork::expand(int v, std::vector<IUnknown*>& acts)
{
    std::vector<ExpandFrame>& stack = expand_stack_;
    stack.clear();
    const auto enter = [&](int at) {
        char& done = expanded_[static_cast<std::size_t>(at)];
        if (done) return;
        done = 1;
        stack.push_back({at, 0, false});
    };
    enter(v);
    while (!stack.empty()) {
        auto& f = stack.back();
        const auto& steps = memo_[static_cast<std::size_t>(f.node)].steps;
        if (f.step == steps.size()) {
            stack.pop_back();
            continue;
        }
        const Step& step = steps[f.step];
        if (step.node >= 0 && !f.successor_done) {
            f.successor_done = true;
            enter(step.node);  // f may move: not used after this
            continue;
        }
        ++f.step;
        f.successor_done = false;
        char& held = held_[static_cast<std::size_t>(step.act)];
        if (held) continue;
        held = 1;
        acts.push_back(acts_[static_cast<std::size_t>(step.act)].object->controlling_unknown());
    }
}

// CProjNode::GetCriticalTerm towards the last nodes over the arrays (no cycle: the loop check
// came first), step for step, its recursion kept on a stack of its own. A node computed before
// answers its memo; a node computed now answers its need and work only when it examined an
// activity (its caller's zeros stand otherwise), as the node walk does.
void TermNetwork::critical_from(int v, LONG& need, LONG& work, LONG& error)
{
    struct Answer {
        LONG need = 0, work = 0, error = 0;
    };
    const Scale& s = *scale_;
    std::vector<CriticalFrame>& stack = critical_stack_;
    stack.clear();
    Answer answer;  // the answer of the node last computed or looked up, for the frame below
    const auto memo_answer = [&](const Memo& m) { return Answer{m.need, m.work, m.error}; };
    {
        const Memo& m = memo_[static_cast<std::size_t>(v)];
        if (m.marked) {
            const Answer a = memo_answer(m);
            need = a.need, work = a.work, error = a.error;
            return;
        }
        stack.push_back({v, nodes_[static_cast<std::size_t>(v)].first});
    }
    while (!stack.empty()) {
        auto& f = stack.back();
        Memo& m = memo_[static_cast<std::size_t>(f.node)];
        const auto take = [&](int successor, int act, bool replace) {
            if (replace) m.steps.clear();
            m.steps.push_back({successor, act});
        };
        if (f.waiting) {
            // The end node answered: the activity before `at` leads to it.
            f.waiting = false;
            const int ai = leaving_[static_cast<std::size_t>(f.at - 1)];
            const Act& a = acts_[static_cast<std::size_t>(ai)];
            const ActTerms& t = f.terms;
            if (answer.error) m.error = 1;
            const LONG d = answer.need + CriticalDemand(t);
            const LONG w = answer.work + t.tw;
            if (d > m.need) {
                m.need = d;
                m.work = w;
                take(a.to, ai, true);
            } else if (d == m.need) {
                take(a.to, ai, false);
            }
            if (CriticalOverdrawn(t)) m.error = 1;
            continue;
        }
        const Node& n = nodes_[static_cast<std::size_t>(f.node)];
        if (f.at == n.last) {
            answer = Answer{0, 0, m.error};
            if (f.examined) {
                answer.need = m.need;
                answer.work = m.work;
            }
            m.marked = true;
            stack.pop_back();
            continue;
        }
        f.examined = true;
        const int ai = leaving_[static_cast<std::size_t>(f.at++)];
        const Act& a = acts_[static_cast<std::size_t>(ai)];
        // The days and work as the layer's update of days left them: as it just counted them
        // (terms_), or read from the activity.
        const CProjAct& act = *a.object;
        const bool held = terms_held_;
        const Terms* const kept = held ? &terms_[static_cast<std::size_t>(ai)] : nullptr;
        ActTerms t{};
        t.w = work_of(held ? kept->work : act.v_.work);
        if (t.w < 0) continue;
        if (s.act_scale) {
            t.t = s.per_column * (held ? kept->days : act.v_.days);
            // The working days as the layer's update of days just counted them, or counted now.
            LONG workdays = 0;
            if (held)
                workdays = kept->workdays;
            else if (days_counted_)
                workdays = act.v_.workdays;
            else if (a.from >= 0 && a.to >= 0)
                s.act_scale->GetWorkDays(nodes_[static_cast<std::size_t>(a.from)].object->v_.date,
                                         nodes_[static_cast<std::size_t>(a.to)].object->v_.date, &workdays);
            t.tw = s.per_column * workdays;
        }
        t.ah = held ? kept->across : act.v_.is_accross_holiday;
        if (t.ah) t.ls = a.object->line_style_over(box_layer_, layer_box_.get());
        t.f = held ? kept->fixed : act.v_.is_fix;
        const bool ends_here = a.to >= 0 && nodes_[static_cast<std::size_t>(a.to)].last_node;
        if (ends_here) {
            const LONG d = CriticalDemand(t);
            if (d > m.need) {
                m.need = d;
                m.work = t.tw;
                take(-1, ai, true);
            } else if (d == m.need) {
                take(-1, ai, false);
            }
        } else if (a.to >= 0) {
            f.terms = t;
            f.waiting = true;
            const Memo& end = memo_[static_cast<std::size_t>(a.to)];
            if (end.marked)
                answer = memo_answer(end);
            else
                stack.push_back({a.to, nodes_[static_cast<std::size_t>(a.to)].first});  // f moves
            continue;
        }
        if (CriticalOverdrawn(t)) m.error = 1;
    }
    need = answer.need;
    work = answer.work;
    error = answer.error;
}

}  // namespace schedra
