// The middle-button pan and the progress-line tracker.
#include <common/date_format.h>
#include <platform/text/number.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <schedra/iplanwork.h>
#include <schedra/iqsheetdc.h>
#include <schedra/iqthunderline.h>
#include <string>

#include "arrowpane_strings.h"
#include "proj_view.h"
#include "trackers.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

// Queries the view's document for IPlanwork and answers an empty pointer when there is no view, so
// both trackers test the result before they call RequestNotify.
ComPtr<IPlanwork> pan_plan(CProjView* view)
{
    return view ? ComPtr<IUnknown>(view->document()).query<IPlanwork>() : ComPtr<IPlanwork>();
}

}  // namespace

// Compares sheet cells rather than pixels: the cell under the press is the anchor, and each
// pointer move shifts the scroll position by the distance between the anchor and the cell now
// under the pointer. The answer tells whether the last pointer move lay away from the start, even
// if the view could not scroll.
BOOL CScrollTracker::Track(HWND hwnd, POINT start, LONG horizontal, LONG vertical)
{
    if (GetCapture() || !m_pView || !m_pSheet) return FALSE;
    m_bHorz = horizontal;
    m_bVert = vertical;
    m_bEnded = 0;
    m_ptCurrent = m_ptAnchor = start;
    // Each axis is read on its own: a press in the header has no row, one in the item area no
    // column.
    LONG offset = 0, row = 0;
    if (m_bHorz) m_pSheet->_LPtoSH(0, start.x, &m_nAnchorColumn, &offset, 0, 0);
    if (m_bVert) m_pSheet->_LPtoSH(1, start.y, &row, &m_nAnchorSlot, 0, 0);
    m_nAnchorRow = static_cast<SHORT>(row);
    LONG last_column = 0, last_row = 0;
    // The last column and row cap the pointer's cell below, so a pointer beyond them counts as
    // being on the last one.
    m_pSheet->get_RightColumn(0, &last_column);
    m_pSheet->get_BottomRow(0, &last_row);
    ViewLayout& l = m_pView->layout();
    auto plan = pan_plan(m_pView);
    bool moved = false;

    DragLoopSettings settings;
    settings.capture = hwnd;
    settings.input_method_off = false;
    settings.end_message = m_nEndMessage;
    settings.can_cancel = false;
    RunDragLoop(settings, [&](const DragStep& d) {
        if (d.kind == DragStep::End) {
            // The release that ends the pan is still dispatched, so the window gets its button-up
            // message.
            m_bEnded = 1;
            DispatchMessage(&d.msg);
            return false;
        }
        moved = true;
        m_ptCurrent = d.pt;
        bool across = false, changed = false;
        LONG column = 0, off = 0, pointer_row = 0, slot = 0;
        if (m_bHorz && SUCCEEDED(m_pSheet->_LPtoSH(0, d.pt.x, &column, &off, 0, 0))) {
            column = std::min(column, last_column);
            if (column != m_nAnchorColumn) {
                // With left column 10, anchor column 14 and the pointer over column 12, the new
                // left column is 10 + 14 - 12 = 12, which brings column 14 back under the pointer.
                // The inner max keeps the upper bound from falling below 0, as std::clamp
                // requires.
                const LONG left = std::clamp<LONG>(l.left_column + m_nAnchorColumn - column, 0,
                                                   std::max<LONG>(0, l.right_column));
                if (left != l.left_column) {
                    l.left_column = left;
                    m_pSheet->put_LeftColumn(0, left);
                    across = changed = true;
                }
            }
        }
        if (m_bVert && SUCCEEDED(m_pSheet->_LPtoSH(1, d.pt.y, &pointer_row, &slot, 0, 0))) {
            pointer_row = std::min(pointer_row, last_row);
            if (pointer_row != m_nAnchorRow) {
                const LONG top = std::clamp<LONG>(l.top_row + m_nAnchorRow - pointer_row, 0,
                                                  std::max<LONG>(0, l.bottom_row));
                if (top != l.top_row) {
                    l.top_row = top;
                    m_pSheet->put_TopRow(0, top);
                    changed = true;
                }
            }
        }
        if (changed) {
            // The anchor's pixel position is worked out again from its cell after the scroll, and
            // RDW_UPDATENOW repaints before the next pointer message is handled.
            m_pSheet->SHtoLP(m_nAnchorColumn, 0, m_nAnchorRow, m_nAnchorSlot, &m_ptAnchor.x, &m_ptAnchor.y, 0);
            RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        }
        if (across && plan) plan->RequestNotify(static_cast<IProjView*>(m_pView), -3);
        return true;
    });
    if (!moved) m_ptCurrent = start;
    return m_ptCurrent.x != start.x || m_ptCurrent.y != start.y;
}

// With m_pAct set the drag changes that activity's ratio, otherwise the column of the line in
// m_pLayer. The starting value is read before the loop because MoveTo overwrites it in the
// document while the pointer moves.
BOOL CThunderTracker::Track(HWND hwnd, POINT start)
{
    if (GetCapture() || !m_pView) return FALSE;
    m_ptCurrent = start;
    m_bEnded = 0;
    auto line = m_pLayer.query<IQThunderLine>();
    SHORT start_ratio = 0;
    LONG start_id = 0;
    if (m_pAct) m_pAct->get_Ratio(&start_ratio);
    if (line) line->get_ID(&start_id);
    auto plan = pan_plan(m_pView);

    DragLoopSettings settings;
    settings.capture = hwnd;
    DragTip tip(hwnd, m_pAct ? strings::kTipRatio : strings::kTipDate);
    m_tip = tip.text();
    const auto show_tip = [&] {
        // The tip shows the value read back from the document, not one computed from the pointer,
        // so it still matches the document after MoveTo has refused a point.
        if (m_pAct) {
            SHORT ratio = 0;
            m_pAct->get_Ratio(&ratio);
            const std::string n = std::to_string(ratio);
            tip.set_text(strings::kTipRatioBegin + std::u16string(n.begin(), n.end()) + strings::kTipRatioEnd);
        } else if (m_pLayer) {
            DATE date = 0;
            m_pLayer->get_ActualDate(&date);
            tip.set_text(common::FormatDateTrimmed(date, common::DateStatus::Valid, strings::kTipDayPattern));
        }
        m_tip = tip.text();
        POINT at{m_ptCurrent.x + 3, m_ptCurrent.y - 18};
        ClientToScreen(hwnd, &at);
        tip.move_to(at);
    };
    bool written = false;
    const PointDragResult r = RunPointDrag(
        *m_pView, settings, kScrollBothWays, m_ptCurrent,
        [&](POINT& p, POINT previous) {
            MoveTo(p, previous);
            // MoveTo refuses a point by setting it back to the previous one; a difference left
            // here counts as a write that a cancel must take back.
            written = written || p.x != previous.x || p.y != previous.y;
        },
        show_tip);
    m_bEnded = r.ended;
    const bool cancelled = r.cancelled, moved = r.moved;
    if (cancelled) {
        // The old ratio or column goes back, so that the revoked step leaves the document as it was.
        if (written) {
            if (m_pAct) m_pAct->put_Ratio(start_ratio);
            if (!m_pAct && line) line->put_ID(start_id);
            if (plan) plan->RequestNotify(nullptr, -1);
        }
        m_ptCurrent = start;
    }
    if (!moved) m_ptCurrent = start;
    return m_ptCurrent.x != start.x || m_ptCurrent.y != start.y;
}

void CThunderTracker::MoveTo(POINT& point, POINT previous)
{
    if (!m_pSheet) return;
    LONG column = 0, offset = 0, row = 0, slot = 0;
    if (m_pAct) {
        // Outside m_nLow to m_nHigh, or when the conversion fails, no ratio is written and the
        // point goes back.
        if (FAILED(m_pSheet->LPtoSH(point.x, point.y, &column, &offset, &row, &slot, 0)) || column < m_nLow ||
            column > m_nHigh) {
            point = previous;
            return;
        }
        LONG first = 0, last = 0, x1 = 0, x2 = 0;
        m_pAct->get_StartID(&first);
        m_pAct->get_EndID(&last);
        m_pSheet->_SHtoLP(0, first, 0, &x1, 0);
        m_pSheet->_SHtoLP(0, last, 0, &x2, 0);
        SHORT ratio = 100;
        // A start at x 200 and an end at x 400 give 25 for a pointer at 250 (50 * 100 / 200), 0 at
        // 200 or left of it and 100 from 400 on. MulDiv is reached only when x1 < point.x < x2, so
        // its divisor is above zero.
        if (x1 >= point.x || x2 < x1)
            ratio = 0;
        else if (point.x < x2)
            ratio = static_cast<SHORT>(MulDiv(point.x - x1, 100, x2 - x1));
        m_pAct->put_Ratio(ratio);
    } else {
        LONG pc = 0, po = 0, pr = 0, ps = 0;
        // Both points are turned into sheet spots, and a move that stays on the same column,
        // offset and slot is dropped, which spares a write and a notification.
        if (FAILED(m_pSheet->LPtoSH(point.x, point.y, &column, &offset, &row, &slot, 0)) ||
            FAILED(m_pSheet->LPtoSH(previous.x, previous.y, &pc, &po, &pr, &ps, 0)) ||
            (column == pc && offset == po && slot == ps)) {
            point = previous;
            return;
        }
        if (auto line = m_pLayer.query<IQThunderLine>()) line->put_ID(column);
    }
    if (auto plan = pan_plan(m_pView)) plan->RequestNotify(nullptr, -1);
}

}  // namespace arrowpane
