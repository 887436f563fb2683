// The row and column trackers of the item area and the calendar header.
#include <schedra/iqsheetdc.h>

#include <algorithm>
#include <cstdlib>

#include "proj_view.h"
#include "trackers.h"

namespace arrowpane {

namespace {

// The multiple of `unit` from `origin` nearest to `b` (halves round away from the origin's side
// below).
LONG rows_snap(LONG b, LONG origin, LONG unit)
{
    if (unit <= 0) return b;
    const LONG d = b - origin + unit / 2;
    // Integer division truncates toward zero, so negative distances need their own formula to
    // round down. With origin 40 and unit 20, b = 70 gives d = 40 and the result 80; b = 25 gives
    // d = -5, a quotient of -1 and the result 20.
    const LONG floor_div = d >= 0 ? d / unit : -((-d + unit - 1) / unit);
    return floor_div * unit + origin;
}

void rows_keep_size(RECT& rect, LONG left, LONG top)
{
    const LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
    rect = RECT{left, top, left + w, top + h};
}

}  // namespace

CMatTracker::CMatTracker(const RECT& rect, UINT style) : common::CAtlRectTracker(rect, style), m_rectAccepted(rect) {}

int CMatTracker::HitTestHandles(POINT point) const
{
    if (!m_bResize) return common::CAtlRectTracker::HitTestHandles(point);
    RECT t{};
    GetTrueRect(&t);
    if (m_bHorz) {
        if (std::labs(point.x - t.left) <= 3) return hitLeft;
        if (std::labs(point.x - t.right) <= 3) return hitRight;
        return hitMiddle;
    }
    // The bottom edge is tested first and so wins in a band thin enough for both edges to be in
    // reach; a press away from both edges drags the bottom too.
    if (std::labs(point.y - t.bottom) <= 3) return hitBottom;
    if (std::labs(point.y - t.top) <= 3) return hitTop;
    return hitBottom;
}

void CMatTracker::AdjustRect(int, RECT& rect)
{
    if (!m_pView) return;
    const ViewLayout& l = m_pView->layout();
    if (m_bCalRow) {
        // A header line lands on a line boundary inside the header, or goes back.
        if (m_bResize || l.row_height <= 0) return;
        LONG n = 0;
        while (n * l.row_height < rect.top && n * l.row_height <= l.header_height)
            ++n;
        if (n * l.row_height > l.header_height || n * l.row_height < rect.top) {
            rect = m_rectAccepted;
            return;
        }
        m_nCalTarget = static_cast<SHORT>(n - 1);
        rows_keep_size(rect, l.item_area_width, std::min((n - 1) * l.row_height, l.header_height));
        m_rectAccepted = rect;
        return;
    }
    const LONG unit = m_bHorz ? l.column_width : l.row_height;
    const LONG origin = m_bHorz ? l.item_area_width : l.header_height;
    const LONG snapped = rows_snap(m_bHorz ? rect.left : rect.top, origin, unit);
    if (m_bHorz) {
        rect = m_rectAccepted;
        return;
    }
    if (m_bResize) {
        rect.bottom = rows_snap(rect.bottom, origin, unit);
        if (rect.bottom - rect.top < m_sizeMin.cy) rect.bottom = rect.top + m_sizeMin.cy;
        m_rectAccepted = rect;
        return;
    }
    IQSheetDC* sheet = m_pView->sheet();
    SHORT count = 0;
    if (sheet) sheet->get_ItemCount(&count);
    // This is the first item's top in client pixels, and item heights count rows. With header
    // height 60, row height 20, no scroll and items of 2 and 3 rows, the tops are 60 and 100: a
    // band at 93 snaps to 100 and takes the second item, while one at 84 snaps to 80, matches no
    // top and goes back.
    LONG top = l.header_height - l.top_row * l.row_height;
    for (SHORT i = 0; i < count; ++i) {
        if (top == snapped) {
            m_pDropItem = nullptr;
            sheet->get_ItemObject(i, m_pDropItem.put());
            rows_keep_size(rect, 4, std::max(snapped, l.header_height) + 4);
            m_rectAccepted = rect;
            return;
        }
        SHORT height = 0;
        sheet->get_ItemHeight(i, &height);
        top += height * l.row_height;
    }
    rect = m_rectAccepted;
}

int CMatTrackerEx::HitTestHandles(POINT) const
{
    return hitRight;
}

void CMatTrackerEx::AdjustRect(int, RECT& rect)
{
    if (!m_bResize || !m_pView) return;
    const LONG unit = m_pView->layout().item_unit;
    // Rounds to the nearest multiple counted from client x 0, not from rect.left: with unit 8, 101
    // becomes 104 and 99 becomes 96. The minimum width is applied afterwards and may leave the
    // edge between units.
    if (unit > 0) rect.right = (rect.right + unit / 2) / unit * unit;
    if (rect.right - rect.left < m_sizeMin.cx) rect.right = rect.left + m_sizeMin.cx;
    m_rectAccepted = rect;
}

}  // namespace arrowpane
