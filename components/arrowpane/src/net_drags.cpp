// The network edits that run a tracker: a new activity dragged out of a node, a comment spanned,
// moved, copied or resized, an activity line moved to another row, the rubber band, the area
// zoom and the label drags. Each runs its tracker and hands the result to the placing rules of
// net_comments.cpp, net_areas.cpp and net_labels.cpp.
#include <platform/gdi/api.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <schedra/iplanwork.h>
#include <schedra/iprojact.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnode.h>
#include <schedra/iqsheetdc.h>

#include "module_state.h"
#include "net_edits.h"
#include "proj_view.h"
#include "trackers.h"
#include "view_geometry.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

// The three constants are indexes into the module's cursor array, as `DragsMode` uses them, not
// resource identifiers. `DragActLine` passes index 0 directly, and `ResizeComment` passes -1 to
// leave the pointer alone.
constexpr int kCommentMoveCursor = 3;
constexpr int kCreateCursor = 5;
constexpr int kLabelCursor = 4;

// The pointer shape of a drag and the view's drag state, both put back afterwards.
class DragsMode {
public:
    // The current pointer is captured in the initializer list, before the body can replace it, so
    // the destructor has the right shape to restore.
    DragsMode(CProjView& view, LONG state, int cursor) : view_(view), previous_(GetCursor())
    {
        view_.set_drag_state(state);
        // A negative index keeps the present pointer. A missing module state or an empty cursor
        // slot does the same, so a drag still runs without its shape.
        if (cursor >= 0)
            if (ModuleState* module = CurrentModuleState())
                if (HCURSOR shape = module->cursors[static_cast<std::size_t>(cursor)]) SetCursor(shape);
    }
    ~DragsMode()
    {
        // The drag state goes to 0 whatever it was before, so two of these objects must not be
        // nested: the inner one would end the outer one's state too.
        view_.set_drag_state(0);
        SetCursor(previous_);
    }
    DragsMode(const DragsMode&) = delete;
    DragsMode& operator=(const DragsMode&) = delete;

private:
    CProjView& view_;
    HCURSOR previous_;
};

// The node under the point, or a new one made there; `made` tells which.
ComPtr<IUnknown> drags_node_at(CProjView& view, IProjLayer* layer, POINT pt, bool* made)
{
    // `made` is cleared before the early return, so a caller that tidies up by it cannot mistake a
    // node that was already there for its own. When adding fails, the result is null and `made`
    // stays false.
    ComPtr<IUnknown> node = NetNodeUnder(view, pt);
    *made = false;
    if (node) return node;
    if (FAILED(layer->AddNode(pt.x, pt.y, 0, node.put()))) node.reset();
    *made = node != nullptr;
    return node;
}

// The rectangle tracker of the label drags: a dotted frame around the label.
bool drags_label(CProjView& view, const RECT& label, POINT start, LONG state, RECT* moved)
{
    HWND hwnd = NetWindow(view);
    common::CAtlRectTracker tracker(label, common::CAtlRectTracker::dottedLine);
    {
        // The device context lives only for this first drawing of the frame and is released before
        // the tracker starts.
        NetWindowDc window(hwnd);
        tracker.Draw(window.dc);
    }
    DragsMode mode(view, state, kLabelCursor);
    ReleaseCapture();
    if (!tracker.Track(hwnd, start)) {
        // The tracked rectangle may have its sides swapped, so it is put in order before being
        // grown by a pixel on each side: 10, 20, 50, 40 becomes 9, 19, 51, 41.
        RECT frame = common::NormalizedRect(tracker.m_rect);
        frame = RECT{frame.left - 1, frame.top - 1, frame.right + 1, frame.bottom + 1};
        InvalidateRect(hwnd, &frame, TRUE);  // the frame goes
        return false;
    }
    *moved = tracker.m_rect;
    return true;
}

}  // namespace

bool CreateActByDrag(CProjView& view, POINT pt, UINT flags)
{
    auto layer = view.CurrentLayer();
    auto plan = NetPlan(view);
    // These checks come before `drags_node_at`, because that call can already add a node to the
    // layer.
    if (!layer || !plan || !view.sheet()) return false;
    HWND hwnd = NetWindow(view);
    bool made_start = false;
    ComPtr<IUnknown> start = drags_node_at(view, layer.get(), pt, &made_start);
    if (!start) return false;
    // A new start node is painted at once, so that it is on screen before the tracker takes over.
    if (made_start) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    auto start_node = start.query<IProjNode>();
    const POINT from = NodePoint(start_node.get(), false);
    CActTracker tracker;
    tracker.m_pSheet = view.sheet();
    tracker.m_pView = &view;
    layer->get_ActivityStyle(&tracker.m_nActStyle);
    bool dragged = false;
    {
        // The block ends the drag mode before any property page or name box opens further down.
        DragsMode mode(view, 2, kCreateCursor);
        ReleaseCapture();
        // Arcs show as their straight forms while the arrow is drawn.
        SHORT shape = 0;
        view.get_LineShape(&shape);
        // Shape 3 is shown as 5 and shape 4 as 6 during the drag. The saved value is written back
        // below whether or not the drag succeeded.
        if (shape == 3 || shape == 4) view.put_LineShape(static_cast<SHORT>(shape + 2));
        dragged = tracker.Track(0, hwnd, from, hwnd);
        view.put_LineShape(shape);
    }
    if (dragged) {
        bool made_end = false;
        ComPtr<IUnknown> end = drags_node_at(view, layer.get(), tracker.m_ptCurrent, &made_end);
        ComPtr<IUnknown> act;
        // Only S_FALSE, meaning different positions, lets an activity be made. S_OK and error
        // codes both leave `act` null, which leads to the clean-up of a new end node below.
        if (end && layer->IsSamePosition(start.get(), end.get()) == S_FALSE) {
            LONG work_days = 0;
            view.get_IsWorkDays(&work_days);
            // The view's work-day setting is handed to the layer before the activity is added.
            layer->put_IsWorkDays(work_days);
            if (FAILED(layer->AddAct(start.get(), end.get(), act.put()))) act.reset();
        }
        if (act) {
            LONG critical = 0;
            plan->get_IsCritical(&critical);
            if (critical) {
                if (auto a = act.query<IProjAct>()) {
                    LONG term = 0;
                    a->get_TermWithoutHoliday(&term);
                    // In a critical plan the activity's term without holidays becomes its work,
                    // set before the notice goes out so that listeners find the value in place.
                    a->put_Work(term);
                }
            }
            NetNotify(view, 1);
            LONG pages = 0;
            view.get_IsActivatePropertyPage(&pages);
            SHORT line = 0;
            if (auto a = act.query<IProjAct>()) a->get_LineStyle(&line);
            if (pages && critical) {
                NetShowActProperty(view, act.get());
            } else if (pages && line != 1 && line != 2) {
                POINT at{};
                GetCursorPos(&at);
                ScreenToClient(hwnd, &at);
                // The rectangle has no height, so `NameBoxRect` hangs the box from the pointer.
                // With the pointer at 500, 120 the box spans 300 to 500 across and 122 to 270
                // down. `EditActName` names the layer's current activity, not `act` itself.
                EditActName(view, RECT{0, at.y, at.x, at.y}, flags);
                NetNotify(view, 1);
            }
        } else if (made_end && end) {
            // An end node made by this drag is removed when no activity came to use it; a node
            // that was there before is left.
            layer->DeleteNode(end.get(), 1);
        }
    }
    SendMessage(hwnd, WM_LBUTTONUP, flags, MAKELPARAM(from.x, from.y));
    return true;
}

bool CreateComment(CProjView& view, POINT pt)
{
    LONG column = 0, row = 0;
    if (!CommentSpanStart(view, pt, &column, &row)) return false;
    LONG left = pt.x;
    // Offset 0 within the column moves the span's start from the press to the column's own edge.
    if (IQSheetDC* sheet = view.sheet()) sheet->_SHtoLP(0, column, 0, &left, 0);
    CCommentTracker tracker;
    tracker.m_pSheet = view.sheet();
    tracker.m_pView = &view;
    tracker.m_nRow = static_cast<SHORT>(row);
    bool spanned = false;
    POINT last{};
    {
        DragsMode mode(view, 2, kCreateCursor);
        ReleaseCapture();
        spanned = tracker.TrackSpan(0, NetWindow(view), POINT{left, pt.y});
        // Only the lower right corner is needed, since `CreateCommentSpan` gets the row and start
        // column separately and derives the end column from this point.
        last = POINT{tracker.m_rect.right, tracker.m_rect.bottom};
    }
    if (!spanned) return false;
    return CreateCommentSpan(view, row, column, last);
}

bool MoveComment(CProjView& view, POINT pt, IProjComment* comment)
{
    RECT frame{};
    if (!comment || FAILED(CommentFrame(comment, &frame))) return false;
    // The grab offset records how far below the box's top the press fell: a press at 130 on a box
    // starting at 120 gives 10. `PlaceMovedComment` needs it to find the row.
    const LONG grab = pt.y - frame.top;
    CCommentTracker tracker;
    tracker.m_pSheet = view.sheet();
    tracker.m_pView = &view;
    {
        DragsMode mode(view, 2, kCommentMoveCursor);
        ReleaseCapture();
        if (!tracker.TrackMove(NetWindow(view), pt, comment)) return false;
    }
    return PlaceMovedComment(view, comment, tracker.m_rect, frame, grab);
}

bool CopyComment(CProjView& view, POINT pt, IProjComment* comment)
{
    auto layer = view.CurrentLayer();
    if (!layer || !comment) return false;
    ComPtr<IUnknown> copy_unknown;
    if (FAILED(comment->Clone(copy_unknown.put()))) return false;
    auto copy = copy_unknown.query<IProjComment>();
    if (!copy) return false;
    ComPtr<IUnknown> owner;
    comment->get_Layer(owner.put());
    // The copy takes the source comment's layer before it is moved, although `KeepCommentCopy`
    // later inserts it into the current layer.
    copy->put_Layer(owner.get());
    // The result is not examined here; `KeepCommentCopy` decides from the copy itself whether it
    // stays.
    MoveComment(view, pt, copy.get());
    return KeepCommentCopy(view, copy);
}

bool ResizeComment(CProjView& view, POINT pt, IProjComment* comment, int edge)
{
    if (!comment || (edge != 0 && edge != 1) || !view.sheet()) return false;
    LONG column = 0, offset = 0, row = 0, slot = 0;
    view.sheet()->LPtoSH(pt.x, pt.y, &column, &offset, &row, &slot, 0);
    LONG x = pt.x;
    // The tracker starts from the edge of the pressed column, while `column` is kept so that
    // `ResizeCommentTo` can recognise a drag that ends where it began.
    view.sheet()->_SHtoLP(0, column, 0, &x, 0);
    CCommentTracker tracker;
    tracker.m_pSheet = view.sheet();
    tracker.m_pView = &view;
    {
        DragsMode mode(view, 2, -1);
        ReleaseCapture();
        if (!tracker.TrackEdge(0, NetWindow(view), POINT{x, pt.y}, 0, comment, edge)) return false;
    }
    view.set_drag_state(2);
    return ResizeCommentTo(view, comment, tracker.m_rect, edge, column);
}

bool DragActLine(CProjView& view, IUnknown* act_unknown)
{
    auto act = ComPtr<IUnknown>(act_unknown).query<IProjAct>();
    if (!act) return false;
    HWND hwnd = NetWindow(view);
    const POINT line = view.ActivityLabelAnchor(act.get());
    // The value 5 serves when there is no sheet to supply a row height.
    LONG tolerance = 5;
    if (IQSheetDC* sheet = view.sheet()) sheet->get_RowUnitHeight(0, &tolerance);
    POINT now{};
    GetCursorPos(&now);
    ScreenToClient(hwnd, &now);
    // Both limits are included: a line at 200 with a tolerance of 20 accepts a pointer from 180 to
    // 220. The pointer's present position is tested, as the function receives no press point.
    if (now.y < line.y - tolerance || now.y > line.y + tolerance) return false;
    CSTDTracker tracker;
    tracker.m_pSheet = view.sheet();
    tracker.m_pView = &view;
    tracker.m_pAct = act;
    SHORT shape = 0;
    act->get_Shape(&shape);
    // For shapes 3 and 4 the tracker is given no movable node, only the activity.
    if (shape != 3 && shape != 4) {
        ComPtr<IUnknown> movable;
        act->get_MovableNode(movable.put());
        tracker.m_pMovable = movable.query<IProjNode>();
    }
    DragsMode mode(view, 1, 0);
    // The pointer is moved vertically onto the line and keeps its horizontal place, so the drag
    // does not begin with a row offset. `SetCursorPos` takes screen coordinates, hence the
    // conversion.
    POINT on_line{now.x, line.y};
    ClientToScreen(hwnd, &on_line);
    SetCursorPos(on_line.x, on_line.y);
    ReleaseCapture();
    return tracker.Track(hwnd, line);
}

namespace {

// The rubber band from the press: the band drawn, or none when the drag was cancelled.
std::optional<RECT> drags_band(CProjView& view, POINT pt)
{
    view.DiscardSelectionLayer();
    CSelectTracker tracker(&view, view.sheet());
    tracker.m_rect = RECT{pt.x, pt.y, pt.x, pt.y};
    // The flag must be cleared before tracking, because it is the only sign of a cancelled drag
    // read afterwards and an old value would discard a good band.
    view.cancelled_drag = false;
    tracker.TrackSelection(NetWindow(view), pt);
    if (view.cancelled_drag) return std::nullopt;
    return common::NormalizedRect(tracker.m_rect);
}

}  // namespace

namespace {

// The band from the press selects or zooms; a cancelled band only clears the selection (unless
// Ctrl or Shift is down).
void drags_band_edit(CProjView& view, UINT flags, POINT pt, bool zoom)
{
    if (const auto band = drags_band(view, pt))
        zoom ? ZoomToArea(view, *band) : SelectInBand(view, flags, *band);
    else
        view.SelectOne(flags, nullptr);
    // The release is sent to the window after either outcome, carrying the press point rather than
    // the place where the band ended.
    SendMessage(NetWindow(view), WM_LBUTTONUP, flags, MAKELPARAM(pt.x, pt.y));
}

}  // namespace

void RubberBandSelect(CProjView& view, UINT flags, POINT pt)
{
    drags_band_edit(view, flags, pt, false);
}

void AreaZoomSelect(CProjView& view, UINT flags, POINT pt)
{
    drags_band_edit(view, flags, pt, true);
}

bool DragNodeLeader(CProjView& view, IUnknown* pressed, const RECT& label, POINT pt)
{
    auto layer = view.CurrentLayer();
    // A pressed object that is not a node ends the edit before tracking; the current node stands
    // in only when nothing was pressed.
    auto node = (pressed ? ComPtr<IUnknown>(pressed) : NetCurrent(layer.get(), 0)).query<IProjNode>();
    if (!node) return false;
    RECT moved{};
    if (!drags_label(view, label, pt, 1, &moved)) return false;
    NetWindowDc window(NetWindow(view));
    // The device context serves to measure the name when the node has no leader yet. The drop is
    // stored in hundredths of a column and row, so a centre 30 pixels right of the anchor with 20
    // pixel columns gives 150.
    return PlaceNodeLeader(view, window.dc, node.get(), moved);
}

bool DragActivityLeader(CProjView& view, IUnknown* pressed, const RECT& label, POINT pt)
{
    auto layer = view.CurrentLayer();
    auto act = (pressed ? ComPtr<IUnknown>(pressed) : NetCurrent(layer.get(), 1)).query<IProjAct>();
    if (!act) return false;
    RECT moved{};
    if (!drags_label(view, label, pt, 2, &moved)) return false;
    NetWindowDc window(NetWindow(view));
    // True does not prove that a leader changed, since `PlaceActLeader` also returns it for text
    // style 0, where there is no label to place.
    return PlaceActLeader(view, window.dc, act.get(), moved);
}

}  // namespace arrowpane
