// The trackers of network objects: a new activity dragged out of a node, a node moved in place
// or in time, an activity moved to another heading row, and the spans, moves and edges of
// comment boxes.
#include <common/date_format.h>
#include <platform/com/color.h>
#include <platform/gdi/api.h>
#include <platform/ui/window.h>

#include <chronoruler/iqtimescale.h>
#include <climits>
#include <limits>
#include <cstdlib>
#include <penline/iveltadrawhelper.h>
#include <optional>
#include <schedra/iplanwork.h>
#include <schedra/iprojcomment.h>
#include <schedra/iqsheetdc.h>
#include <string>

#include "arrowpane_strings.h"
#include "proj_view.h"
#include "trackers.h"
#include "view_geometry.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

bool tracker_same_point(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}

bool tracker_in_zone(const RECT& zone, POINT p)
{
    return p.x >= zone.left && p.x < zone.right && p.y >= zone.top && p.y < zone.bottom;
}

// Null when there is no view or its document does not offer IPlanwork; callers test the result
// before using it.
ComPtr<IPlanwork> tracker_plan(CProjView* view)
{
    return view ? ComPtr<IUnknown>(view->document()).query<IPlanwork>() : ComPtr<IPlanwork>();
}

void tracker_repaint_all(CProjView* view)
{
    if (auto plan = tracker_plan(view)) plan->RequestNotify(nullptr, 1);
}

std::u16string tracker_date(DATE date, bool with_time)
{
    return common::FormatDateTrimmed(date, common::DateStatus::Valid,
                                     with_time ? strings::kTipTimePattern : strings::kTipDayPattern);
}

std::u16string tracker_number(LONG n)
{
    // The digits and a possible minus sign are ASCII, so each char widens directly to one UTF-16
    // unit.
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

POINT tracker_screen(HWND hwnd, POINT p)
{
    ClientToScreen(hwnd, &p);
    return p;
}

// The offset that keeps the object under the pointer where the desktop did not move the
// pointer onto the object's point.
POINT tracker_pointer_offset(HWND hwnd, POINT object)
{
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    ScreenToClient(hwnd, &cursor);
    // With the object at (200, 100) and the cursor at (196, 103) the offset is (4, -3); the drag
    // loop adds it to each cursor reading, so the drag begins exactly on the object.
    return POINT{object.x - cursor.x, object.y - cursor.y};
}

}  // namespace

// ---- the new activity ----

bool CActTracker::DrawFeedback(POINT point, HWND, HDC hdc)
{
    // The answer tells whether anything was drawn. Callers keep it in `shown`, since only feedback
    // that is really on screen may be erased by a second draw.
    if (!m_pView || !hdc || tracker_same_point(point, m_ptAnchor)) return false;
    const ViewLayout& l = m_pView->layout();
    const LONG dx = std::labs(point.x - m_ptAnchor.x), dy = std::labs(point.y - m_ptAnchor.y);
    // Nothing is drawn while the pointer is still close to the anchor on both axes: a node radius
    // of 5 gives a limit of 12 pixels each way.
    const LONG near = 2 * l.node_radius + 2;
    if (dx <= near && dy <= near) return false;
    IVeltaDrawHelper* helper = m_pView->draw_helper();
    if (!helper) return false;
    SHORT style = 0, shape = 0;
    m_pView->get_LineStyle(&style);
    // The view's line shape applies only to an arrow wider than one column; a narrower one keeps
    // shape 0.
    if (dx > l.column_width) m_pView->get_LineShape(&shape);
    if (dy <= l.row_height && m_nActStyle <= 1) shape = 0;
    helper->put_LineStyle(style);
    helper->put_LineShape(shape);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    helper->put_ArrowColor(shadow);
    // Under this raster mode, drawing the same arrow twice restores the pixels. Erasing therefore
    // means calling again with the same point and an unchanged anchor.
    const int rop = SetROP2(hdc, R2_NOTXORPEN);
    int pen_style = PS_SOLID, width = 1;
    if (style == 1) pen_style = PS_DOT;
    if (style == 2) pen_style = PS_DASHDOT;
    if (style == 5) width = 2;
    HPEN pen = CreatePen(pen_style, width, shadow);
    HGDIOBJ old = SelectObject(hdc, pen);
    helper->put_ArrowWeight(static_cast<SHORT>(width));
    if (style == 1 || style == 2)
        helper->DrawActivity2(hdc, m_ptAnchor, point, 1);
    else
        helper->DrawActivity(hdc, m_ptAnchor, point, 1);
    SetROP2(hdc, rop);
    // The pen must leave the context before it is deleted, because GDI does not free a pen that is
    // still selected.
    SelectObject(hdc, old ? old : GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    return true;
}

// Follows the pointer with an inverting arrow from the anchor and leaves the end point in
// m_ptCurrent. It answers TRUE only when that differs from `start`, so a cancelled drag, which
// resets the point, yields FALSE.
BOOL CActTracker::Track(LONG, HWND capture, POINT start, HWND clip)
{
    if (GetCapture() || !m_pView || !m_pSheet) return FALSE;
    m_ptCurrent = m_ptAnchor = start;
    m_bEnded = 0;
    LONG offset = 0;
    // The anchor is kept as a sheet cell as well as a point, because its pixel position changes
    // when the view scrolls.
    m_pSheet->LPtoSH(start.x, start.y, &m_nAnchorColumn, &offset, &m_nAnchorRow, &m_nAnchorSlot, 0);
    const auto derive_anchor = [this] {
        // Offset 0 puts the anchor at the edge of its column, not at the exact spot that was
        // pressed.
        m_pSheet->SHtoLP(m_nAnchorColumn, 0, m_nAnchorRow, m_nAnchorSlot, &m_ptAnchor.x, &m_ptAnchor.y, 0);
    };
    derive_anchor();
    LONG last_column = 0;
    m_pSheet->get_RightColumn(0, &last_column);

    auto plan = tracker_plan(m_pView);
    auto scale = ComPtr<IUnknown>(m_pView->document()).query<IQTimeScale>();
    LONG holidays = 0;
    SHORT unit = 0, slot_length = 1;
    if (plan) plan->get_IsShowHoliday(&holidays);
    if (scale) {
        scale->get_TimeUnit(&unit);
        scale->get_TimeScale(&slot_length);
        // The start date comes from the anchor's column and is the fixed end of the work-day count
        // in the tip.
        scale->GetTime(m_nAnchorColumn, holidays, &m_dtStart);
    }

    const ViewLayout& l = m_pView->layout();
    const RECT zone = AutoScrollZone(*m_pView);
    DragLoopSettings settings;
    settings.capture = capture;
    settings.clip = clip;
    settings.input_method_off = false;
    DragTip tip(capture, strings::kTipDate);
    m_tip = tip.text();
    bool shown = false, moved = false;
    // LONG is 32 bits here while LONG_MIN is the 64-bit long's: the sentinel is LONG's own least.
    constexpr LONG kNoCell = std::numeric_limits<LONG>::min();
    // No real cell has this value, so the first successful update sets both the text and the
    // position.
    LONG shown_column = kNoCell;
    LONG placed_column = kNoCell, placed_row = kNoCell, placed_slot = kNoCell;

    // Text and position are cached apart: the text depends on the column alone, while the position
    // follows column, row and slot.
    const auto update_tip = [&](POINT pt) {
        LONG column = 0, off = 0, row = 0, slot = 0;
        if (FAILED(m_pSheet->LPtoSH(pt.x, pt.y, &column, &off, &row, &slot, 0))) return;
        if (column != shown_column && scale) {
            shown_column = column;
            // Past the last visible column the date stops at that column, though the tip's
            // position still uses the column under the pointer.
            const LONG clamped = std::min(column, last_column);
            DATE end = 0;
            LONG days = 0;
            scale->GetTime(clamped, holidays, &end);
            scale->GetWorkDays(m_dtStart, end, &days);
            // GetWorkDays counts slots here, and the slot length scales them: 3 slots of length 8
            // show as 24.
            const std::u16string count = tracker_number(days * slot_length);
            // In unit 0 the end is shown as the day before the column's date, so a column dated 12
            // March reads 11 March. Units 1 and 2 show the end itself with its time; another unit
            // leaves the text alone.
            if (unit == 0)
                tip.set_text(strings::kTipWorkBegin + count + strings::kTipWorkDays + tracker_date(end - 1, false));
            else if (unit == 1)
                tip.set_text(strings::kTipWorkBegin + count + strings::kTipWorkHours + tracker_date(end, true));
            else if (unit == 2)
                tip.set_text(strings::kTipWorkBegin + count + strings::kTipWorkMinutes + tracker_date(end, true));
            m_tip = tip.text();
        }
        if (column != placed_column || row != placed_row || slot != placed_slot) {
            placed_column = column, placed_row = row, placed_slot = slot;
            const bool left = pt.x < m_ptAnchor.x, above = pt.y < m_ptAnchor.y;
            POINT at{0, 0};
            // The neighbouring column on the side away from the anchor is used, so the tip does
            // not cover the arrow.
            m_pSheet->SHtoLP(left ? column - 1 : column + 1, off, row, slot, &at.x, &at.y, 0);
            const SIZE size = tip.size();
            const LONG r = l.node_radius;
            // Above the anchor the tip's own height is taken off too. With y 300, row height 20,
            // radius 5 and tip height 18, the tip goes to 242 above or 340 below.
            at.y = above ? at.y - size.cy - (l.row_height + 4 * r) : at.y + l.row_height + 4 * r;
            at.x = left ? at.x - size.cx - 2 * r : at.x + 2 * r;
            m_ptTip = tracker_screen(capture, at);
            tip.move_to(m_ptTip);
        }
    };

    RunDragLoop(settings, [&](const DragStep& d) {
        if (d.kind == DragStep::Cancel) {
            m_bEnded = 1;
            // Drawing again at the last point erases the arrow.
            if (shown) DrawFeedback(m_ptCurrent, clip, d.dc());
            m_ptCurrent = start;
            return false;
        }
        moved = moved || d.kind == DragStep::Move;
        // Only moves scroll. A release outside the zone goes on to the End handling below and is
        // taken at its own point.
        if (d.kind == DragStep::Move && !tracker_in_zone(zone, d.pt)) {
            // The repaint of a scroll takes the feedback away; it is drawn again where it was.
            const AutoScrollResult scroll = AutoScrollToward(*m_pView, d.pt, zone, kScrollBothWays, d.msg);
            if (scroll.scrolled()) {
                // The columns have shifted under the stored cell, so the anchor's pixels are
                // worked out again before the arrow is drawn.
                derive_anchor();
                shown = DrawFeedback(m_ptCurrent, clip, d.dc());
            }
            return true;
        }
        update_tip(d.pt);
        const bool end = d.kind == DragStep::End;
        // The release is handled even when the pointer has not left the last point, so that the
        // arrow is erased and the drag ends.
        if (!tracker_same_point(d.pt, m_ptCurrent) || end) {
            if (shown) DrawFeedback(m_ptCurrent, clip, d.dc());
            shown = false;
            m_ptCurrent = d.pt;
            if (end) {
                m_bEnded = 1;
                // The drag loop does not dispatch the end message itself; this lets the window see
                // its button release.
                DispatchMessage(&d.msg);
                return false;
            }
            shown = DrawFeedback(m_ptCurrent, clip, d.dc());
        }
        return true;
    });
    // A press and release with no move between them makes no activity, even if the release point
    // differs slightly.
    if (!moved) m_ptCurrent = start;
    return !tracker_same_point(m_ptCurrent, start);
}

// ---- nodes ----

void CNodeTracker::remember()
{
    // Clearing the flag first means that a cancel before the first write leaves the document
    // untouched.
    written_ = false;
    if (!m_pNode) return;
    m_pNode->get_HorzID(&start_column_);
    m_pNode->get_HeadingPosition(&start_row_);
    m_pNode->get_VertID(&start_slot_);
    m_pNode->get_Date(&start_date_);
}

void CNodeTracker::restore()
{
    // Nothing was written, so there is nothing to put back and no repaint to ask for.
    if (!written_ || !m_pNode) return;
    LONG column = 0;
    m_pNode->get_HorzID(&column);
    // Each kind of drag is undone by the same calls that made it: a time drag through the column
    // and the time derived from it, a free drag through row, slot and a linked move.
    if (time_only_) {
        m_pNode->put_HorzID(start_column_);
        m_pNode->OnUpdateTimeFromPosition();
    } else {
        m_pNode->put_HeadingPosition(start_row_);
        m_pNode->put_VertID(start_slot_);
        // MoveLinkNode takes a distance, not a target, which is why the present column was read
        // first. From column 14 back to 10 it gets -4.
        m_pNode->MoveLinkNode(start_column_ - column);
        // A change of row alone leaves the days as they are; only a changed column needs the marks
        // reset and the days recalculated, in that order.
        if (column != start_column_) {
            if (auto plan = tracker_plan(m_pView)) plan->InitMark();
            m_pNode->RecalcDays();
        }
    }
    // The date goes in last, after the calls that recalculate from the column, so the value
    // remembered at the start is the one that stays.
    m_pNode->put_Date(start_date_);
    written_ = false;
    tracker_repaint_all(m_pView);
}

// Shared body of the node and activity-row drags. It remembers the node's state, lets `move` write
// to the document as the pointer travels, and on cancel puts the old state back, so callers must
// set their mode flags and m_pNode beforehand.
BOOL CNodeTracker::track_node(HWND capture, POINT start, unsigned axes, bool tip,
                              const std::function<void(POINT&, POINT)>& move)
{
    if (GetCapture() || !m_pView) return FALSE;
    m_ptCurrent = start;
    m_bEnded = 0;
    remember();
    SHORT unit = 0;
    if (auto scale = ComPtr<IUnknown>(m_pView->document()).query<IQTimeScale>()) scale->get_TimeUnit(&unit);

    DragLoopSettings settings;
    settings.capture = capture;
    // A further left press during the drag is discarded and does not reach the window.
    settings.drop_left_press = true;
    settings.pointer_offset = tracker_pointer_offset(capture, start);
    // The tip window exists only for drags that ask for one; without it show_tip returns at once.
    std::optional<DragTip> shown_tip;
    if (tip) shown_tip.emplace(capture, strings::kTipDate);
    const auto show_tip = [&] {
        if (!shown_tip || !m_pNode) return;
        DATE date = 0;
        // The date is read back from the node after each step, so the tip shows what the move has
        // written, not a value worked out from the pointer.
        m_pNode->get_Date(&date);
        shown_tip->set_text(tracker_date(date, unit != 0));
        shown_tip->move_to(tracker_screen(capture, POINT{m_ptCurrent.x - 10, m_ptCurrent.y - 32}));
        m_tip = shown_tip->text();
    };
    // m_ptCurrent is passed by reference and holds the last point that `move` settled on, which
    // show_tip then reads.
    const PointDragResult r = RunPointDrag(*m_pView, settings, axes, m_ptCurrent, move, show_tip);
    m_bEnded = r.ended;
    const bool cancelled = r.cancelled, moved = r.moved;
    if (cancelled) {
        // What the drag wrote goes back, so that the cancelled step leaves the document as it was.
        restore();
        m_ptCurrent = start;
    }
    if (!moved) m_ptCurrent = start;
    return !tracker_same_point(m_ptCurrent, start);
}

BOOL CNodeTracker::Track(HWND capture, POINT start)
{
    // Set before the drag starts because restore() chooses its way of undoing by this flag.
    time_only_ = false;
    return track_node(capture, start, kScrollBothWays, true, [this](POINT& p, POINT prev) { MoveTo(p, prev); });
}

BOOL CNodeTracker::TrackTime(HWND capture, POINT start)
{
    time_only_ = true;
    // A time drag writes no row, so it scrolls sideways only.
    return track_node(capture, start, kScrollSideways, true, [this](POINT& p, POINT prev) { MoveTimeTo(p, prev); });
}

void CNodeTracker::DrawFeedback(POINT point, HWND other, HDC hdc, HWND hwnd)
{
    if (!m_pView || !hdc) return;
    // A radius of 5 gives a half side of 6, so the frame just encloses the node. DrawFocusRect
    // inverts, and a second call with the same point removes the frame.
    const LONG half = m_pView->layout().node_radius + 1;
    if (other && other != hwnd) {
        // The point is in the client coordinates of `hwnd`; it goes through screen coordinates to
        // reach those of the window being drawn on.
        point = tracker_screen(hwnd, point);
        ScreenToClient(other, &point);
    }
    const RECT r{point.x - half, point.y - half, point.x + half, point.y + half};
    DrawFocusRect(hdc, &r);
}

// The sheet cell of the point, snapped; false (and the previous point back) when the point lies
// outside the sheet or on the node's own cell.
namespace {
bool tracker_node_target(IQSheetDC* sheet, IProjNode* node, POINT& point, POINT previous, LONG& column, SHORT& row,
                        LONG& slot)
{
    if (!node || !sheet) return false;
    LONG offset = 0, heading = 0;
    if (FAILED(sheet->LPtoSH(point.x, point.y, &column, &offset, &heading, &slot, 0))) {
        // RunPointDrag stores whatever comes back as the current point, so returning the previous
        // one keeps the last accepted position.
        point = previous;
        return false;
    }
    row = static_cast<SHORT>(heading);
    LONG now_column = 0, now_slot = 0;
    SHORT now_row = 0;
    node->get_HorzID(&now_column);
    node->get_HeadingPosition(&now_row);
    node->get_VertID(&now_slot);
    // On the node's own cell nothing is written, which spares the document an update and repaint
    // for each small pointer move.
    if (column == now_column && row == now_row && slot == now_slot) {
        point = previous;
        return false;
    }
    // The column offset found above is handed back in, while heading and slot are converted from
    // their cell values.
    sheet->SHtoLP(column, offset, heading, slot, &point.x, &point.y, 0);
    return true;
}
}  // namespace

void CNodeTracker::MoveTo(POINT& point, POINT previous)
{
    LONG column = 0, slot = 0;
    SHORT row = 0;
    if (!tracker_node_target(m_pSheet, m_pNode.get(), point, previous, column, row, slot)) return;
    LONG old_column = 0;
    m_pNode->get_HorzID(&old_column);
    m_pNode->put_HeadingPosition(row);
    m_pNode->put_VertID(slot);
    // Called even with distance 0, when only the row or slot has changed.
    m_pNode->MoveLinkNode(column - old_column);
    // From here on a cancel has something to undo.
    written_ = true;
    if (column != old_column) {
        if (auto plan = tracker_plan(m_pView)) plan->InitMark();
        m_pNode->RecalcDays();
    }
    tracker_repaint_all(m_pView);
}

void CNodeTracker::MoveTimeTo(POINT& point, POINT previous)
{
    LONG column = 0, slot = 0;
    SHORT row = 0;
    if (!tracker_node_target(m_pSheet, m_pNode.get(), point, previous, column, row, slot)) return;
    // Only the column is written; row and slot serve just the same-cell test.
    m_pNode->put_HorzID(column);
    m_pNode->OnUpdateTimeFromPosition();
    written_ = true;
    tracker_repaint_all(m_pView);
}

// ---- an activity's heading row ----

BOOL CSTDTracker::Track(HWND capture, POINT start)
{
    time_only_ = false;
    // track_node remembers the state of m_pNode, so the movable node must be in place before the
    // call. The activity's own row and slot are saved separately for the case without such a node.
    m_pNode = m_pMovable;
    if (m_pAct) {
        m_pAct->get_HeadingPosition(&start_act_row_);
        m_pAct->get_HeadingPositionY(&start_act_y_);
    }
    return track_node(capture, start, kScrollBothWays, false, [this](POINT& p, POINT prev) { MoveTo(p, prev); });
}

void CSTDTracker::MoveTo(POINT& point, POINT previous)
{
    if (!m_pAct || !m_pSheet) {
        point = previous;
        return;
    }
    LONG row = 0, slot = 0;
    // Only the vertical position counts here; point.x passes through unchanged.
    if (FAILED(m_pSheet->_LPtoSH(1, point.y, &row, &slot, 0, 0))) {
        point = previous;
        return;
    }
    SHORT now_row = 0;
    LONG now_slot = 0;
    // The movable node, when there is one, holds the position to compare and to write; otherwise
    // the activity itself does. restore() makes the same choice.
    if (m_pMovable) {
        m_pMovable->get_HeadingPosition(&now_row);
        m_pMovable->get_VertID(&now_slot);
    } else {
        m_pAct->get_HeadingPosition(&now_row);
        m_pAct->get_HeadingPositionY(&now_slot);
    }
    if (row == now_row && slot == now_slot) {
        point = previous;
        return;
    }
    LONG y = point.y;
    // The y is snapped to the target slot and becomes the point that the next step compares with.
    m_pSheet->_SHtoLP(1, row, slot, &y, 0);
    point.y = y;
    if (m_pMovable) {
        m_pMovable->put_HeadingPosition(static_cast<SHORT>(row));
        m_pMovable->put_VertID(slot);
        // Distance 0 keeps the column: only the row and slot change.
        m_pMovable->MoveLinkNode(0);
    } else {
        m_pAct->put_HeadingPosition(static_cast<SHORT>(row));
        m_pAct->put_HeadingPositionY(slot);
    }
    written_ = true;
    tracker_repaint_all(m_pView);
}

void CSTDTracker::restore()
{
    if (!written_) return;
    if (m_pMovable) {
        m_pMovable->put_HeadingPosition(start_row_);
        m_pMovable->put_VertID(start_slot_);
        // The same linked move with distance 0 follows the write, as in MoveTo.
        m_pMovable->MoveLinkNode(0);
    } else if (m_pAct) {
        m_pAct->put_HeadingPosition(start_act_row_);
        m_pAct->put_HeadingPositionY(start_act_y_);
    }
    written_ = false;
    tracker_repaint_all(m_pView);
}

// ---- comments ----

LONG CCommentTracker::fixed_column_edge() const
{
    LONG x = 0;
    // Worked out from the column on each call, so the fixed side follows the sheet when it
    // scrolls. Without a sheet the edge is 0.
    if (m_pSheet) m_pSheet->_SHtoLP(0, m_nFixedColumn, 0, &x, 0);
    return x;
}

void CCommentTracker::frame(const RECT& rect, HDC hdc)
{
    if (!hdc) return;
    // Dragging past the fixed side turns left and right around, so the rectangle is put in order
    // first. The focus frame inverts, and the same call again erases it.
    const RECT r = common::NormalizedRect(rect);
    DrawFocusRect(hdc, &r);
}

void CCommentTracker::DrawMoved(POINT point, HDC hdc)
{
    const LONG w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    // With the box corner at (100, 40) and the press at (110, 45) the grab is (-10, -5); a pointer
    // at (150, 60) then draws the corner at (140, 55).
    const LONG x = point.x + m_sizeGrab.cx, y = point.y + m_sizeGrab.cy;
    frame(RECT{x, y, x + w, y + h}, hdc);
}

void CCommentTracker::DrawEdge(POINT point, HDC hdc)
{
    // Works on a copy, so m_rect stays as it was until the drag has ended.
    RECT r = m_rect;
    (m_nEdge == 0 ? r.left : r.right) = point.x;
    (m_nEdge == 0 ? r.right : r.left) = fixed_column_edge();
    frame(r, hdc);
}

void CCommentTracker::DrawSpan(POINT point, HDC hdc)
{
    RECT r = m_rect;
    r.right = point.x;
    r.left = fixed_column_edge();
    frame(r, hdc);
}

// Common loop of the three comment drags. It only draws and erases the frame through `draw` and
// reports where the drag ended; the callers turn that into m_rect. When it could not start, `ran`
// tells them to leave.
CCommentTracker::RunResult CCommentTracker::run(HWND capture, POINT start, unsigned axes,
                                                void (CCommentTracker::*draw)(POINT, HDC))
{
    RunResult result;
    if (GetCapture() || !m_pView) return result;
    m_ptStart = start;
    m_bEnded = 0;
    POINT current = start;
    bool shown = false;
    const RECT zone = AutoScrollZone(*m_pView);
    DragLoopSettings settings;
    settings.capture = capture;
    result.ran = RunDragLoop(settings, [&](const DragStep& d) {
        if (d.kind == DragStep::Cancel) {
            if (shown) (this->*draw)(current, d.dc());
            result.cancelled = true;
            return false;
        }
        if (d.kind == DragStep::End) {
            m_bEnded = 1;
            // The frame is erased at its old point before the release point is taken, and is not
            // drawn again.
            if (shown) (this->*draw)(current, d.dc());
            current = d.pt;
            return false;
        }
        if (!tracker_in_zone(zone, d.pt)) {
            const AutoScrollResult scroll = AutoScrollToward(*m_pView, d.pt, zone, axes, d.msg);
            if (scroll.scrolled()) {
                result.scrolled = true;
                shown = false;  // the repaint took the frame away
                // At the start point no frame has been drawn yet, so none is put back after the
                // scroll.
                if (!tracker_same_point(current, start)) {
                    (this->*draw)(current, d.dc());
                    shown = true;
                }
            }
            return true;
        }
        // Without this test a move that stays in place would erase and redraw the frame for
        // nothing.
        if (tracker_same_point(d.pt, current)) return true;
        if (shown) (this->*draw)(current, d.dc());
        current = d.pt;
        (this->*draw)(current, d.dc());
        shown = true;
        return true;
    });
    // After a cancel the end equals the start, so callers that compare the two see no change.
    result.end = result.cancelled ? start : current;
    return result;
}

BOOL CCommentTracker::TrackSpan(LONG, HWND capture, POINT start)
{
    if (GetCapture() || !m_pSheet) return FALSE;
    LONG top = 0, bottom = 0, offset = 0;
    m_pSheet->_SHtoLP(1, m_nRow, 0, &top, 0);
    m_pSheet->_SHtoLP(1, m_nRow + 1, 0, &bottom, 0);
    // The box starts with no width at the press and one pixel inside its row: row edges 100 and
    // 120 give 101 to 119.
    m_rect = RECT{start.x, top + 1, start.x, bottom - 1};
    m_pSheet->_LPtoSH(0, start.x, &m_nFixedColumn, &offset, 0, 0);
    const RunResult r = run(capture, start, kScrollSideways, &CCommentTracker::DrawSpan);
    if (!r.ran) return FALSE;
    m_rect.right = r.end.x;
    // After a scroll the start x no longer lies on the fixed column: the box starts where it showed.
    if (r.scrolled && !r.cancelled) m_rect.left = fixed_column_edge();
    // Compared before the sides are put in order. A drag left from 200 to 150 ends with right at
    // 200 after ordering, which would look unchanged.
    const bool changed = m_rect.right != start.x;
    m_rect = common::NormalizedRect(m_rect);
    return changed;
}

BOOL CCommentTracker::TrackMove(HWND capture, POINT start, IUnknown* comment)
{
    auto c = ComPtr<IUnknown>(comment).query<IProjComment>();
    if (GetCapture() || !c) return FALSE;
    CommentFrame(c.get(), &m_rect);
    m_sizeGrab = SIZE{m_rect.left - start.x, m_rect.top - start.y};
    const RunResult r = run(capture, start, kScrollBothWays, &CCommentTracker::DrawMoved);
    if (!r.ran) return FALSE;
    // The size is taken before the corner moves, so the box keeps its width and height.
    const LONG w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    if (!r.cancelled) {
        m_rect.left = r.end.x + m_sizeGrab.cx;
        m_rect.top = r.end.y + m_sizeGrab.cy;
        m_rect.right = m_rect.left + w;
        m_rect.bottom = m_rect.top + h;
    }
    m_rect = common::NormalizedRect(m_rect);
    return !tracker_same_point(r.end, start);
}

BOOL CCommentTracker::TrackEdge(LONG, HWND capture, POINT start, LONG, IUnknown* comment, LONG edge)
{
    if (edge != 0 && edge != 1) return FALSE;
    auto c = ComPtr<IUnknown>(comment).query<IProjComment>();
    if (GetCapture() || !c || !m_pSheet) return FALSE;
    CommentFrame(c.get(), &m_rect);
    const RECT original = m_rect;
    m_nEdge = edge;
    // These refer to the sides of m_rect itself, so they must be read for the last time before
    // NormalizedRect may swap them.
    LONG& moving = edge == 0 ? m_rect.left : m_rect.right;
    LONG& fixed = edge == 0 ? m_rect.right : m_rect.left;
    moving = start.x;
    LONG offset = 0;
    // The opposite side is remembered as a column, so that it can be found again after a scroll.
    m_pSheet->_LPtoSH(0, fixed, &m_nFixedColumn, &offset, 0, 0);
    const RunResult r = run(capture, start, kScrollSideways, &CCommentTracker::DrawEdge);
    if (!r.ran) return FALSE;
    if (r.cancelled) {
        // The dragged side was already overwritten with the press position, so a cancel needs the
        // saved frame.
        m_rect = common::NormalizedRect(original);
        return FALSE;
    }
    moving = r.end.x;
    // Without a scroll the fixed side keeps its exact x instead of being moved to the edge of its
    // column.
    if (r.scrolled) fixed = fixed_column_edge();
    const bool changed = moving != start.x;
    m_rect = common::NormalizedRect(m_rect);
    return changed;
}

}  // namespace arrowpane
