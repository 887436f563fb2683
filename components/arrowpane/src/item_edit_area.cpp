// Presses in the item area and the calendar header (see item_edit_text.h): column widths and row
// heights dragged within their limits, rows selected one by one or as a range, one row or a
// block of selected rows moved, and a header line dragged to another line. Each change that
// completes is one undo step of the document.
#include <platform/gdi/api.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <limits>
#include <presetta/irostelfield.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayers.h>
#include <schedra/iqsheetdc.h>
#include <vector>

#include "arrowpane_strings.h"
#include "item_edit_text.h"
#include "module_state.h"
#include "proj_view.h"
#include "trackers.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

constexpr int kRowDragCursor = 3;

// Keeps a dragged size within its limits, telling the user when it was corrected.
LONG area_limited(LONG value, LONG low, LONG high)
{
    if (value < low) {
        MessageBox(GetActiveWindow(), strings::kBelowMinimum, platform::ui::application_title().c_str(), MB_OK);
        return low;
    }
    if (value > high) {
        MessageBox(GetActiveWindow(), strings::kAboveMaximum, platform::ui::application_title().c_str(), MB_OK);
        return high;
    }
    return value;
}

// Runs the tracker from the point with the row-drag cursor; true when it changed its rectangle.
bool area_track(common::CAtlRectTracker& tracker, HWND hwnd, POINT pt, bool cursor)
{
    HCURSOR previous = nullptr;
    if (cursor)
        if (HCURSOR shown = StartModule().cursors[kRowDragCursor]) previous = SetCursor(shown);
    ReleaseCapture();
    const bool changed = tracker.Track(hwnd, pt) != FALSE;
    ReleaseCapture();
    if (cursor) SetCursor(previous);
    return changed;
}

SHORT area_index(IQSheetDC* sheet, IUnknown* row)
{
    return sheet && row ? sheet->FindItemIndex(row) : SHORT(-1);
}

// The pixel band of an item row (its top and bottom lines).
RECT area_row_band(CProjView& view, SHORT index)
{
    RECT band{0, 0, view.layout().draw_right, 0};
    view.sheet()->_SHtoLP(1, index, 0, &band.top, 0);
    view.sheet()->_SHtoLP(1, index + 1, 0, &band.bottom, 0);
    return band;
}

void area_notify_changed(CProjView& view)
{
    if (auto plan = ComPtr<IUnknown>(view.document()).query<IPlanwork>()) plan->NotifyChanged();
}

void area_column_width(CProjView& view, POINT pt)
{
    HWND hwnd = view.control_window();
    const ViewLayout& l = view.layout();
    RECT rect{};
    ComPtr<IRostelField> field;
    view.HitItemColumnEdge(pt, &rect, &field);
    rect.top = l.header_height + 4;
    rect.bottom = l.draw_bottom - 4;
    CMatTrackerEx tracker(rect, 0);
    tracker.m_pView = &view;
    tracker.m_bResize = 1;
    tracker.m_bHorz = 1;
    if (HDC dc = GetDC(hwnd)) {
        tracker.Draw(dc);
        ReleaseDC(hwnd, dc);
    }
    ReleaseCapture();
    if (field) {
        ItemEditStep step(view.document());
        if (area_track(tracker, hwnd, pt, false) && l.item_unit > 0) {
            const LONG units = (tracker.m_rect.right - tracker.m_rect.left) / l.item_unit;
            field->put_Width(static_cast<SHORT>(area_limited(units, 4, 30)));
            step.close(true);
            area_notify_changed(view);
        } else {
            step.close(false);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
    }
    ReleaseCapture();
    view.set_drag_state(0);
    view.ClearSelectionState();
    RedrawViewNow(view);
}

void area_row_height(CProjView& view, POINT pt, const RECT& edge)
{
    HWND hwnd = view.control_window();
    const ViewLayout& l = view.layout();
    IQSheetDC* sheet = view.sheet();
    // The row above the press, and its smallest height for the nodes on it.
    LONG row = 0, offset = 0;
    sheet->_LPtoSH(1, pt.y - 4, &row, &offset, 1, 0);
    sheet->_SHtoLP(1, row, offset, &pt.y, 0);
    SHORT minimum = 2;
    if (auto plan = ComPtr<IUnknown>(view.document()).query<IPlanwork>()) {
        ComPtr<IUnknown> layers;
        plan->get_Layers(layers.put());
        if (auto list = layers.query<IProjLayers>()) list->GetMinSize(static_cast<SHORT>(row), &minimum);
    }
    RECT band = edge;
    band.left = 4;
    band.right = l.draw_right - 4;
    if (view.selected_rows().empty())
        if (HDC dc = GetDC(hwnd)) {
            view.InvertItemRow(dc, static_cast<int>(row), false);
            ReleaseDC(hwnd, dc);
        }
    CMatTracker tracker(band, 0);
    tracker.m_pView = &view;
    tracker.m_bResize = 1;
    tracker.m_bHorz = 0;
    tracker.m_sizeMin.cy = minimum * l.row_height;
    ItemEditStep step(view.document());
    if (area_track(tracker, hwnd, pt, false) && l.row_height > 0) {
        const SHORT height =
            static_cast<SHORT>(area_limited((tracker.m_rect.bottom - tracker.m_rect.top) / l.row_height, 2, 50));
        if (view.selected_rows().empty()) {
            sheet->put_ItemHeight(static_cast<SHORT>(row), height);
        } else {
            for (IUnknown* selected : view.selected_rows())
                if (const SHORT index = area_index(sheet, selected); index >= 0) sheet->put_ItemHeight(index, height);
        }
        step.close(true);
        area_notify_changed(view);
    } else {
        step.close(false);
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    ReleaseCapture();
    view.set_drag_state(0);
}

// Moves the selected rows as a block to the drop row, in one undo step.
void area_move_block(CProjView& view, IUnknown* drop)
{
    IQSheetDC* sheet = view.sheet();
    auto plan = ComPtr<IUnknown>(view.document()).query<IPlanwork>();
    if (!plan || !drop) return;
    std::vector<std::pair<SHORT, IUnknown*>> rows;
    for (IUnknown* row : view.selected_rows())
        rows.emplace_back(area_index(sheet, row), row);
    std::sort(rows.begin(), rows.end());
    const SHORT drop_index = area_index(sheet, drop);
    // Each row's place before the move: a drop that leaves every row where it stood is no step.
    std::vector<SHORT> before;
    for (const auto& [index, row] : rows)
        before.push_back(index);
    ItemEditStep step(view.document());
    if (!rows.empty() && rows.front().first < drop_index) {
        // Downwards: after the row above the drop row, first to last.
        ComPtr<IUnknown> base;
        if (drop_index > 0) sheet->get_ItemObject(static_cast<SHORT>(drop_index - 1), base.put());
        IUnknown* next = base ? base.get() : drop;
        for (auto& [index, row] : rows) {
            plan->MoveItemRec(row, next);
            next = row;
        }
    } else {
        // Upwards: before the drop row, last to first.
        IUnknown* next = drop;
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            plan->MoveItemRec(it->second, next);
            next = it->second;
        }
    }
    bool moved = false;
    for (std::size_t i = 0; i < rows.size(); ++i)
        moved = moved || area_index(sheet, rows[i].second) != before[i];
    step.close(moved);
}

}  // namespace

void OnItemAreaClick(CProjView& view, POINT pt, UINT flags)
{
    if (!view.document() || !view.sheet()) return;
    HWND hwnd = view.control_window();
    const ViewLayout& l = view.layout();
    // The network objects' selection goes; the rows stay.
    {
        const std::vector<IUnknown*> rows = view.selected_rows();
        const int anchor = view.row_anchor();
        view.ClearSelectionState();
        view.selected_rows() = rows;
        view.set_row_anchor(anchor);
    }
    if (pt.x <= l.item_area_width + 3 && view.HitItemColumnEdge(pt, nullptr, nullptr)) {
        area_column_width(view, pt);
        return;
    }
    RECT rect{};
    ComPtr<IUnknown> item;
    int index = -1;
    if (view.HitItemRow(pt, &rect, &item, nullptr, nullptr, &index)) {
        bool& row_move = view.selection_edits().row_move;
        if (row_move) {
            row_move = false;
            const SHORT pressed = static_cast<SHORT>(index);
            ComPtr<IUnknown> pressed_row;
            view.sheet()->get_ItemObject(pressed, pressed_row.put());
            auto& selected = view.selected_rows();
            ComPtr<IUnknown> id = pressed_row ? pressed_row.query<IUnknown>() : nullptr;
            if (id && std::find(selected.begin(), selected.end(), id.get()) != selected.end()) {
                RECT band{4, std::numeric_limits<LONG>::max(), l.draw_right - 4, std::numeric_limits<LONG>::min()};
                for (IUnknown* row : selected) {
                    const SHORT at = area_index(view.sheet(), row);
                    if (at < 0) continue;
                    const RECT r = area_row_band(view, at);
                    band.top = std::min(band.top, r.top + 4);
                    band.bottom = std::max(band.bottom, r.bottom - 4);
                }
                CMatTracker tracker(band, 0);
                tracker.m_pView = &view;
                tracker.m_bResize = 0;
                tracker.m_bHorz = 0;
                if (area_track(tracker, hwnd, pt, true) && tracker.m_pDropItem) {
                    area_move_block(view, tracker.m_pDropItem.get());
                    view.ClearSelectionState();
                    RedrawViewNow(view);
                }
                // The press ends here, whether the block moved or not.
                view.set_drag_state(0);
                return;
            }
        }
        if (!(flags & (MK_CONTROL | MK_SHIFT))) {
            if (!view.selected_rows().empty()) {
                view.ClearSelectionState();
                RedrawViewNow(view);
            }
            if (HDC dc = GetDC(hwnd)) {
                view.InvertItemRow(dc, index, false);
                ReleaseDC(hwnd, dc);
            }
            RECT band = rect;
            band.left = 4;
            band.right = l.draw_right - 4;
            CMatTracker tracker(band, 0);
            tracker.m_pView = &view;
            tracker.m_bResize = 0;
            tracker.m_bHorz = 0;
            const bool moved = area_track(tracker, hwnd, pt, true);
            view.set_drag_state(0);
            if (!moved || !tracker.m_pDropItem) {
                RedrawViewNow(view);
                return;
            }
            // A drop that keeps the row in its place (on itself or just below it, as a drag
            // ending outside the view may find) changes nothing and is no step.
            const SHORT was = area_index(view.sheet(), item.get());
            ItemEditStep step(view.document());
            if (auto plan = ComPtr<IUnknown>(view.document()).query<IPlanwork>())
                plan->MoveItemRec(item.get(), tracker.m_pDropItem.get());
            step.close(area_index(view.sheet(), item.get()) != was);
            return;
        }
        // A range begins: the moves extend it and the release adds it to the row selection.
        view.set_drag_state(12);
        const int previous = view.drop_target_row();
        if (previous >= 0) view.InvertItemRows(previous, index);
        view.set_row_drag(index, index);
        view.InvertItemRows(index, index);
        return;
    }
    RECT edge{};
    if (pt.y > l.header_height + 3 && view.HitItemEdge(false, pt, &edge)) {
        area_row_height(view, pt, edge);
        return;
    }
    view.selected_rows().clear();
    view.set_row_anchor(-1);
    view.selection_edits().row_move = false;
    view.set_drag_state(8);
}

void OnHeaderClick(CProjView& view, POINT pt)
{
    if (!view.document()) return;
    view.ClearSelectionState();
    view.set_drag_state(9);
    const ViewLayout& l = view.layout();
    const int line = l.row_height > 0 && pt.y < l.header_height ? pt.y / l.row_height : -1;
    if (line < 0) {
        view.set_drag_state(0);
        return;
    }
    HWND hwnd = view.control_window();
    CMatTracker tracker(RECT{l.item_area_width + 2, l.row_height * line + 1, l.draw_right - 2,
                             l.row_height * (line + 1) - 1},
                        2);
    tracker.m_pView = &view;
    tracker.m_bResize = 0;
    tracker.m_bCalRow = 1;
    tracker.m_nCalTarget = static_cast<SHORT>(line);
    if (HDC dc = GetDC(hwnd)) {
        tracker.Draw(dc);
        ReleaseDC(hwnd, dc);
    }
    area_track(tracker, hwnd, pt, true);
    view.set_drag_state(0);
    // A line that moved is one undo step; a line put back where it was leaves none.
    const SHORT target = tracker.m_nCalTarget;
    if (auto plan = ComPtr<IUnknown>(view.document()).query<IPlanwork>()) {
        ItemEditStep step(view.document());
        const HRESULT hr = plan->MoveCalSet(static_cast<SHORT>(line), target);
        step.close(SUCCEEDED(hr) && target != line);
    }
}

}  // namespace arrowpane
