#pragma once
// A layer's arrow network held in plain arrays for its schedule computations: each node's column,
// fixing and leaving activities, each activity's ends and work, the time scale found once. The
// term optimisation and the critical term walk the arrays as the node walks walk the objects,
// step for step, and write what they computed back into the nodes and activities. Built only
// where the objects' own walks would stay inside the layer: this library's nodes and activities,
// no shared-node group, every activity's ends among the layer's nodes. The layer keeps its arrays
// from one computation to the next. It is told of each change of its links, with the node or
// activity changed (network_links.h), and at the next computation reads again only those objects
// and what changes without a link (refresh); an object it cannot place, or an insertion into or
// an emptying of the layer's own lists, has the arrays built afresh.
#include <chronoruler/iqtimescale.h>
#include <platform/com/com_ptr.h>
#include <schedra/iprojact.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnode.h>

#include <cstdint>
#include <vector>

#include "network_links.h"
#include "node_walks.h"

namespace schedra {

class CProjAct;
class CProjLayer;
class CProjNode;

class TermNetwork {
public:
    // What the walks read of the document once: the node's time scale (the document's IQTimeScale)
    // and holiday setting, the sheet's last column (when the sheet answers it), and the
    // activities' time scale (through the document's TimeScale) with its units per column.
    struct Scale {
        IQTimeScale* node_scale = nullptr;
        LONG show = 1;
        bool bounded = false;
        LONG columns = 0;
        IQTimeScale* act_scale = nullptr;  // null when the activities have no usable scale
        LONG per_column = 0;
    };

    // Takes the layer's nodes and activities and the start node; false when the network cannot
    // be held in arrays (see above), when the start node is not one of the layer's nodes, or when
    // a node's activity is missing from the layer's list of activities.
    bool build(CProjLayer& layer, IUnknown* nodes, IUnknown* acts, IProjNode* start);
    // Brings the arrays to the layer's network from this start node as it is now: those that hold
    // it take in the link changes they were told of and read the rest again (refresh); others are
    // built afresh. False as build.
    bool update(CProjLayer& layer, IUnknown* nodes, IUnknown* acts, IProjNode* start);
    // Whether the arrays were built for the layer's network from this start node and every change
    // of its links since was told to them (the note_ calls) and can be taken in.
    bool holds(const CProjLayer& layer, IProjNode* start) const;
    // What the layer is told of its links (network_links.h): a node or activity of the arrays is
    // read again at the next computation; an addition at the end of the layer's lists is taken
    // in, a removal leaves a gap; anything else has the arrays built again.
    void note_node(const CProjNode& node);
    void note_act(const CProjAct& act);
    void note_list(IUnknown* member, ListChange change);
    void note_stale() { stale_ = true; }
    // Reads again what a computation or an edit changes without changing a link: each node's
    // column and fixing, each activity's work and holiday setting.
    void refresh();
    // Whether a path of leaving activities from the start node comes back to a node on it.
    bool start_reaches_loop();
    // The term optimisation from the start node (its OptimizeTerm(0)): the nodes pushed along,
    // written back with their dates, marks and modified flags. `dated_after`: update_dates
    // follows and dates every node from its column, so the moved nodes are not dated here.
    void optimize(const Scale& scale, bool locked, bool dated_after = false);
    // The layer's nodes' dates from their columns, as the layer's OnUpdateTimeFromPosition sets
    // them: a column past the sheet's last (`columns`) brought back to it, then the date of the
    // column; each node visited once for both.
    void update_dates(IQTimeScale* scale, LONG show, LONG columns);
    // The layer's RecalcDays over the arrays (every activity the layer's own): each activity's
    // days from its nodes' dates, on the activities' time scale (usable: it has units per column).
    // The dates are those update_dates just set, when it ran since the arrays were brought up
    // to date; else they are read from the nodes.
    // Where the dates are held, the activities' marks RecalcDays sets are cleared in the same
    // visit, as the clearing before the critical term would clear them, and with them their
    // critical flags when `clear_critical` (as put_IsCritical(0)); the days, working days, work
    // and fixing just counted are kept for the critical term. Answers whether it did: false when
    // the activities' own RecalcDays ran, which leaves their marks set.
    bool recalc_days(IQTimeScale* scale, bool usable, bool clear_critical = false);
    // The critical term from the start node to the last nodes, as the start node's GetCriticalTerm
    // answers it on freshly cleared marks: the memo of each node it reaches written back, and the
    // start node's list spelled out. `days_counted`: every activity's days were just counted over
    // the nodes' present dates (RecalcDays), and are taken as they stand.
    struct Critical {
        LONG need = 0, work = 0, error = 0;
        std::vector<IUnknown*> acts;
    };
    Critical critical(const Scale& scale, bool days_counted);
    // The layer's mark clearings over the arrays, those that are due: the nodes' marks (and
    // critical memos), the activities' marks, the activities' critical flags; each activity is
    // visited once for both of its own. The nodes are cleared by the critical term that must
    // follow, as it writes each node's memo: one visit of each node for both.
    void clear_marks(bool nodes, bool acts, bool critical);
    // The layer's InitNodeMark / InitActivityMark / InitCriticalMark over the arrays' objects,
    // when the arrays hold exactly the members of these lists (nothing added since, nothing
    // to build again): each object cleared as put_IsMark(0) / put_IsCritical(0) clears it, in
    // the arrays' order, with the lines it writes asked for ahead. False, having done nothing,
    // where the arrays cannot tell the lists' members.
    bool clear_listed_nodes(const CProjLayer& layer, IUnknown* node_list);
    bool clear_listed_acts(const CProjLayer& layer, IUnknown* act_list, bool marks, bool critical);
    // How many critical terms the thread has computed over arrays, for tests that must know the
    // arrays were used.
    static std::uint64_t computed();
    // How many times the thread has read a network's links out of its objects (build).
    static std::uint64_t builds();
    // How many times the thread has brought arrays up to date from the changes told to them.
    static std::uint64_t updates();

private:
    // A node or activity taken out of the layer's list keeps its place with no object (a gap),
    // which no walk reaches, until the arrays are built again.
    struct Node {
        CProjNode* object = nullptr;
        bool changed = false;  // its links to be read again
        int arriving = 0;      // how many activities its list of arriving ones holds
        LONG column = 0;
        bool fixed = false;
        bool marked = false;
        bool placed = false;     // given a column by the walk
        bool last_node = false;  // no activity leaves it (IsLastNode)
        int first = 0, last = 0;  // its leaving activities in `leaving_`
        DATE date = 0;            // as update_dates set it
    };
    struct Act {
        CProjAct* object = nullptr;
        int from = -1, to = -1;
        LONG work = 0;  // as the optimisation reads it: the optimisation does not change it
        bool across = false;
        bool changed = false;
    };
    // What the critical term reads of an activity, as recalc_days just counted it.
    struct Terms {
        LONG work = 0, days = 0, workdays = 0;
        LONG fixed = 0, across = 0;
    };
    struct Step {
        int node = -1;  // the successor whose list comes first, or none
        int act = -1;
    };
    struct Memo {
        LONG need = -32000, work = -32000, error = 0;
        bool marked = false;
        std::vector<Step> steps;
    };

    // The frames of the walks' stacks (kept from one computation to the next, with their room).
    struct PushFrame {
        int node, at;
        bool was_marked;
    };
    struct CriticalFrame {
        int node;
        int at;                // the next leaving activity
        bool examined = false;
        bool waiting = false;  // the activity before `at` waits for its end node's answer
        ActTerms terms{};      // that activity's terms
    };
    struct ExpandFrame {
        int node;
        std::size_t step;
        bool successor_done;
    };
    std::vector<PushFrame> push_stack_;
    std::vector<CriticalFrame> critical_stack_;
    std::vector<ExpandFrame> expand_stack_;
    struct LoopFrame {
        int node, at;
    };
    std::vector<LoopFrame> loop_stack_;
    std::vector<char> loop_state_;

    void push(int v, LONG offset);
    void critical_from(int v, LONG& need, LONG& work, LONG& error);
    void expand(int v, std::vector<IUnknown*>& acts);
    LONG work_of(LONG work) const;

    // The node or activity behind the object, when it is one of the arrays' own (else -1).
    int node_at(const CProjNode* node) const;
    int act_at(const CProjAct* act) const;
    // Takes in the changes told since the arrays were made; false when they must be built again.
    bool take_changes(IUnknown* nodes, IUnknown* acts);
    // Reads the node's or activity's links as build does; false where build would give up.
    bool read_node(Node& n);
    bool read_act(Act& a);

    // The place of each node of the arrays by the pointer activities hold of it as their end, so
    // that build reads each object once: a link is placed here without reading its node again.
    class PointerIndex {
    public:
        void reset(std::size_t count);
        void add(const void* key, int at);
        int find(const void* key) const;

    private:
        std::size_t slot_of(const void* key) const;
        struct Slot {
            const void* key = nullptr;
            int at = -1;
        };
        std::vector<Slot> slots_;
        std::size_t mask_ = 0;
        int shift_ = 64;
    };
    PointerIndex node_keys_;
    // What build uses while it runs, kept with their room: the objects behind the lists' members,
    // each activity's entry in the layer's list, the entries of each node's list of
    // leaving activities, and the activities by their start nodes (bucket_ from bucket_first_).
    std::vector<CProjNode*> node_objects_;
    std::vector<CProjAct*> act_objects_;
    std::vector<IUnknown*> act_keys_;
    std::vector<IUnknown*> raw_leaving_;
    struct LeavingSpan {
        IUnknown* const* begin;
        IUnknown* const* end;
    };
    std::vector<LeavingSpan> leaving_lists_;
    std::vector<int> bucket_first_, bucket_, bucket_fill_;

    std::vector<Node> nodes_;
    std::vector<Act> acts_;
    std::vector<int> leaving_;
    int start_ = -1;
    CProjLayer* layer_ = nullptr;
    // What the arrays were built for: the start node and the links' generation (built_ false
    // until a build succeeds).
    bool built_ = false;
    const IProjNode* built_start_ = nullptr;
    const IUnknown* built_nodes_ = nullptr;
    const IUnknown* built_acts_ = nullptr;
    std::uint64_t pass_ = 0;  // the count the objects of the arrays carry (term_pass_)
    // The changes told since: the arrays to be built again (stale_), the nodes and activities to
    // be read again, how many members the layer's lists gained at their ends, the gaps.
    bool stale_ = false;
    std::vector<int> changed_nodes_, changed_acts_;
    std::size_t added_nodes_ = 0, added_acts_ = 0;
    std::size_t gap_nodes_ = 0, gap_acts_ = 0;
    bool gaps_changed_ = false;
    // The lengths the layer's lists have by what was told; whether the activities' list held an
    // activity twice (build takes its first place), which no change told here can follow.
    std::size_t listed_nodes_ = 0, listed_acts_ = 0;
    bool twice_listed_ = false;
    std::vector<int> spare_leaving_;
    // The walks' settings while they run.
    const Scale* scale_ = nullptr;
    bool locked_ = false;
    bool days_counted_ = false;
    bool dates_held_ = false;  // update_dates ran since the last update
    bool terms_held_ = false;  // recalc_days kept terms_ since the last update
    std::vector<Terms> terms_;
    bool steps_due_ = false;   // clear_marks left the nodes' memo steps to critical
    IProjLayer* box_layer_ = nullptr;
    platform::ComPtr<IUnknown> layer_box_;
    std::vector<Memo> memo_;
    std::vector<char> expanded_, held_;
};

}  // namespace schedra
