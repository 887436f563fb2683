// The rubber band of the selection.
#include <platform/gdi/api.h>
#include <platform/ui/window.h>

#include "proj_view.h"
#include "trackers.h"

namespace arrowpane {

void CSelectTracker::DrawBand(POINT point, HDC hdc)
{
    if (!m_pSheet) return;
    const RECT band = common::NormalizedRect(RECT{m_ptAnchor.x, m_ptAnchor.y, point.x, point.y});
    // During the final erase the border is 0, so no frame is drawn and only m_rectLast and
    // m_sizeLast are brought up to date.
    LONG border = m_bFinalErase ? 0 : 1;
    if (border && (m_nStyle & hatchedBorder)) border += GetHandleSize(&band) - 1;
    // A focus frame is its own eraser; the last one drawn is remembered to take it back.
    if (border) {
        DrawFocusRect(hdc, &band);
        if (shown_ && common::SameRect(shown_rect_, band)) {
            shown_ = false;
        } else {
            shown_ = true;
            shown_rect_ = band;
        }
    }
    m_rectLast = band;
    m_sizeLast = SIZE{border, border};
}

// While the loop runs, shown_ and shown_rect_ describe the frame now on screen, so a pointer move
// erases that frame before it draws the next one.
BOOL CSelectTracker::TrackSelection(HWND hwnd, POINT start)
{
    if (GetCapture() || !m_pView) return FALSE;
    const RECT saved = m_rect;
    m_ptCurrent = m_ptAnchor = start;
    shown_ = false;
    bool moved = false;
    const RECT zone = AutoScrollZone(*m_pView);
    const ViewLayout& l = m_pView->layout();

    DragLoopSettings settings;
    settings.capture = hwnd;
    settings.input_method_off = false;
    const auto erase = [&](HDC dc) {
        if (!shown_) return;
        m_bErase = TRUE;
        DrawFocusRect(dc, &shown_rect_);
        shown_ = false;
        m_bErase = FALSE;
    };
    const bool ran = RunDragLoop(settings, [&](const DragStep& s) {
        switch (s.kind) {
        case DragStep::Cancel:
            m_bFinalErase = TRUE;
            erase(s.dc());
            m_rect = saved;
            // With the point back at the start and moved false, the code after the loop keeps the
            // saved rectangle and answers FALSE.
            m_ptCurrent = start;
            moved = false;
            m_pView->cancelled_drag = true;
            return false;
        case DragStep::End:
            // The visible band is taken off first; m_bFinalErase then makes DrawBand record the
            // final band without drawing it.
            erase(s.dc());
            m_bFinalErase = TRUE;
            if (moved) m_ptCurrent = s.pt;
            DrawBand(m_ptCurrent, s.dc());
            return false;
        case DragStep::Move:
            break;
        }
        const AutoScrollResult scroll = AutoScrollToward(*m_pView, s.pt, zone, kScrollBothWays, s.msg);
        if (scroll.outside) {
            // The repaint took the band away; the anchor keeps its sheet spot.
            if (scroll.scrolled()) {
                // Erasing a band that the repaint has already removed would draw a stray frame,
                // since the frame is XORed, so it is only forgotten. Scrolling one column of width
                // 30 to the right moves the anchor 30 pixels left.
                shown_ = false;
                m_ptAnchor.x -= scroll.columns * l.column_width;
                m_ptAnchor.y -= scroll.rows * l.row_height;
            }
            if (moved) {
                erase(s.dc());
                DrawBand(m_ptCurrent, s.dc());
            }
            return true;
        }
        // A message without movement leaves moved false, so a plain click keeps the old m_rect.
        if (s.pt.x == m_ptCurrent.x && s.pt.y == m_ptCurrent.y) return true;
        erase(s.dc());
        m_ptCurrent = s.pt;
        DrawBand(m_ptCurrent, s.dc());
        moved = true;
        return true;
    });
    // Both flags are cleared for the next drag, because DrawBand draws nothing while m_bFinalErase
    // is set.
    m_bErase = m_bFinalErase = FALSE;
    if (!ran) return FALSE;
    if (moved)
        m_rect = common::NormalizedRect(RECT{m_ptAnchor.x, m_ptAnchor.y, m_ptCurrent.x, m_ptCurrent.y});
    else {
        m_rect = saved;
        m_ptCurrent = start;
    }
    return m_ptCurrent.x != start.x || m_ptCurrent.y != start.y;
}

}  // namespace arrowpane
