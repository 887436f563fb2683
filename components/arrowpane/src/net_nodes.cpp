// Node moves: the circular-path check before a move, the date that follows the node's new
// column, what the view does after the drag, and inserting or splitting a node and dragging the
// new one at once.
#include <chronoruler/iqtimescale.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <rostelstore/irosteldocument.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojact.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <schedra/iprojnode.h>

#include "arrowpane_strings.h"
#include "module_state.h"
#include "net_edits.h"
#include "proj_view.h"
#include "trackers.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

constexpr int kNodeMoveCursor = 4;

// The pointer shape of the drag, put back when the drag is over.
class NodesCursor {
public:
    NodesCursor() : previous_(GetCursor())
    {
        if (ModuleState* module = CurrentModuleState())
            if (HCURSOR shape = module->cursors[kNodeMoveCursor]) SetCursor(shape);
    }
    ~NodesCursor() { SetCursor(previous_); }
    NodesCursor(const NodesCursor&) = delete;
    NodesCursor& operator=(const NodesCursor&) = delete;

private:
    HCURSOR previous_;
};

// Runs the node tracker from the node's display point; true when the node moved.
bool nodes_track(CProjView& view, IProjNode* node, POINT start, bool time_only)
{
    if (view.net_edits.track_node) return view.net_edits.track_node(node, start, time_only);
    CNodeTracker tracker;
    tracker.m_pSheet = view.sheet();
    tracker.m_pView = &view;
    tracker.m_pNode = ComPtr<IProjNode>::borrow(node);
    HWND hwnd = NetWindow(view);
    return time_only ? tracker.TrackTime(hwnd, start) : tracker.Track(hwnd, start);
}

// Drags the node from its display point with the pointer put on it (and put back when the node
// did not move), then re-derives its date from its column.
bool nodes_drag(CProjView& view, IProjNode* node, bool time_only)
{
    HWND hwnd = NetWindow(view);
    POINT start{};
    node->get__dispPoint(0, &start);
    NodesCursor cursor;
    view.set_drag_state(1);
    POINT pointer{};
    GetCursorPos(&pointer);
    POINT on_node = start;
    ClientToScreen(hwnd, &on_node);
    SetCursorPos(on_node.x, on_node.y);
    ReleaseCapture();
    const bool moved = nodes_track(view, node, start, time_only);
    if (!moved) SetCursorPos(pointer.x, pointer.y);
    RederiveNodeDate(view, node);
    view.set_drag_state(0);
    return moved;
}

// The insert and split commands: a new node at the current node, dragged at once, in its own
// undo step. The step is revoked only when no node could be made: a new node that was not
// dragged after all still changed the network, and that change stays undoable. True when a
// node was made.
bool nodes_insert_and_drag(CProjView& view, bool split)
{
    auto layer = view.CurrentLayer();
    if (!layer) return false;
    ComPtr<IUnknown> current = NetCurrent(layer.get(), 0);
    LONG insert_act = 1;
    if (split) {
        insert_act = 0;
    } else if (auto node = current.query<IProjNode>()) {
        LONG event = 0;
        node->get_IsEvent(&event);
        insert_act = event ? 0 : 1;
    }
    NetStep step(view);
    if (!split) {
        LONG work_days = 0;
        view.get_IsWorkDays(&work_days);
        layer->put_IsWorkDays(work_days);
    }
    // The layer lends the new node (its node list keeps it): no reference comes with it.
    IUnknown* lent = nullptr;
    if (FAILED(layer->InsertNode(current.get(), insert_act, &lent))) lent = nullptr;
    const ComPtr<IUnknown> made = ComPtr<IUnknown>::borrow(lent);
    auto node = made.query<IProjNode>();
    if (node) {
        if (current && view.IsSelected(current.get())) view.SelectOne(MK_SHIFT, made.get());
        if (!insert_act) layer->put_CurrentActivity(nullptr);
        MoveNodeTracked(view, node.get());
    }
    step.close(node != nullptr);
    return node != nullptr;
}

bool nodes_at(CProjView& view, IUnknown* node, bool split)
{
    auto layer = view.CurrentLayer();
    if (!layer) return false;
    ComPtr<IUnknown> previous = NetCurrent(layer.get(), 0);
    layer->put_CurrentNode(node);
    const bool made = nodes_insert_and_drag(view, split);
    layer->put_CurrentNode(previous.get());
    NetNotify(view, 1);
    return made;
}

}  // namespace

void RederiveNodeDate(const CProjView& view, IProjNode* node)
{
    auto plan = NetPlan(view);
    auto scale = NetTimeScale(view);
    if (!plan || !scale || !node) return;
    LONG show_holiday = 0, column = 0, at = 0;
    DATE date = 0;
    plan->get_IsShowHoliday(&show_holiday);
    node->get_Date(&date);
    node->get_HorzID(&column);
    if (FAILED(scale->GetID(date, show_holiday, &at)) || at != column) {
        DATE start = 0;
        if (SUCCEEDED(scale->GetTime(column, show_holiday, &start))) node->put_Date(start);
    }
}

bool DragNode(CProjView& view, IUnknown* node)
{
    auto plan = NetPlan(view);
    auto n = ComPtr<IUnknown>(node).query<IProjNode>();
    if (!plan || !n) return false;
    if (plan->LoopCheck(node) == S_OK) {
        AfxMessageBox(strings::kLoopExists, MB_OK | MB_ICONERROR);
        return false;
    }
    if (auto layer = view.CurrentLayer()) layer->put_CurrentActivity(nullptr);
    return MoveNodeTracked(view, n.get());
}

bool MoveNodeTracked(CProjView& view, IProjNode* node)
{
    auto layer = view.CurrentLayer();
    auto plan = NetPlan(view);
    if (!layer || !plan || !node) return false;
    HWND hwnd = NetWindow(view);
    ComPtr<IUnknown> act = NetCurrent(layer.get(), 1);
    const bool moved = nodes_drag(view, node, false);
    if (moved) {
        // The activity the node was moved for, or the node itself, is what the host shows.
        view.SelectOne(0, act ? act.get() : static_cast<IUnknown*>(node));
        PostMessage(GetParent(hwnd), PVN_NETWORK_CLICK, 0, 0);
        plan->RequestNotify(nullptr, 1);
        ComPtr<IUnknown> layers_unknown;
        plan->get_Layers(layers_unknown.put());
        if (auto layers = layers_unknown.query<IRostelDocument>()) layers->RequestNotify(nullptr, static_cast<ULONG>(-1), nullptr);
    }
    LONG pages = 0;
    view.get_IsActivatePropertyPage(&pages);
    if (act && pages) {
        LONG critical = 0;
        plan->get_IsCritical(&critical);
        SHORT line = 0;
        if (auto a = act.query<IProjAct>()) a->get_LineStyle(&line);
        if (critical) {
            NetShowActProperty(view, act.get());
        } else if (line != 1 && line != 2 && moved) {
            POINT at{};
            GetCursorPos(&at);
            ScreenToClient(hwnd, &at);
            EditActName(view, RECT{0, at.y, at.x, at.y}, 0);
            plan->NotifyChanged();
        }
    }
    plan->CheckNode(node, 1);
    // A node merged into another one is gone from the layer: it leaves the selection.
    view.PruneSelection();
    return moved;
}

bool DragNodeTime(CProjView& view, IUnknown* node)
{
    auto n = ComPtr<IUnknown>(node).query<IProjNode>();
    return n && nodes_drag(view, n.get(), true);
}

bool InsertNodeAndDrag(CProjView& view)
{
    return nodes_insert_and_drag(view, false);
}

bool SplitNodeAndDrag(CProjView& view)
{
    return nodes_insert_and_drag(view, true);
}

bool InsertNodeAt(CProjView& view, IUnknown* node)
{
    return nodes_at(view, node, false);
}

bool SplitNodeAt(CProjView& view, IUnknown* node)
{
    return nodes_at(view, node, true);
}

}  // namespace arrowpane
