// The window procedure of the network view: what each message and command does, the context
// menus of the corner and the calendar header, the cursor over the panes, and the messages that
// tell the host window what the user did.
#include <platform/gdi/api.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <mutex>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojact.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnode.h>
#include <schedra/iqsheetdc.h>

#include "commands_support.h"
#include "view_edits.h"
#include "module_state.h"
#include "proj_view.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

// LOWORD and HIWORD drop the sign: x = -5 arrives as 65531, not as a small negative number.
POINT message_point(LPARAM lp)
{
    // The coordinates come as unsigned words: a captured mouse left of or above the window shows
    // as a far point, which no pane test takes for its own.
    return POINT{static_cast<LONG>(LOWORD(lp)), static_cast<LONG>(HIWORD(lp))};
}

// Inverts a rectangle with a pattern brush (the marks of the corner and the calendar header).
void invert_with(HDC hdc, HBRUSH brush, const RECT& r)
{
    // PATINVERT XORs the brush into the pixels, so a second call with the same brush and rectangle
    // takes the mark away again. The callers rely on this and keep no copy of what lay underneath.
    if (!hdc || r.left >= r.right || r.top >= r.bottom) return;
    HGDIOBJ old = SelectObject(hdc, brush);
    PatBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATINVERT);
    SelectObject(hdc, old);
}

}  // namespace

// A set edit_handler takes every edit and its answer is final. Otherwise the five groups are asked
// in this order, and the first that returns true ends the search; false means that none took the
// edit.
bool CProjView::RunEdit(ViewEdit edit, const ViewEditRequest& request)
{
    if (edit_handler) return edit_handler(edit, request);
    return RunTrackerEdit(*this, edit, request) || RunNetworkEdit(*this, edit, request) ||
           RunItemEdit(*this, edit, request) || RunSelectionEdit(*this, edit, request) ||
           RunCommandEdit(*this, edit, request);
}

HRESULT CProjView::DoSelectedDelete()
{
    return selection_member(ViewEdit::SelectedDelete);
}

HRESULT CProjView::DoSelectedCut()
{
    return selection_member(ViewEdit::SelectedCut);
}

HRESULT CProjView::DoSelectedCopy()
{
    return selection_member(ViewEdit::SelectedCopy);
}

HRESULT CProjView::DoPaste()
{
    return selection_member(ViewEdit::Paste);
}

// Returning true ends the message with the value in result; false hands it on, as for an unknown
// message or a command that OnViewCommand did not take.
bool CProjView::OnViewMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    result = 0;
    const POINT pt = message_point(lp);
    switch (msg) {
    case WM_CREATE:
        return true;
    case WM_SIZE:
        // Every view of the document, this one included, lays itself out again.
        if (document_) request_notify(0, false);
        return true;
    case WM_ERASEBKGND:
        return true;  // the painter covers the whole window
    case WM_KEYDOWN:
        if (document_ && wp == VK_DELETE) DoSelectedDelete();
        // Escape lets go of the start node that single input keeps for its next click.
        if (document_ && wp == VK_ESCAPE && input_mode_ == 1 && EndPendingStart()) ShowModeStatus();
        return true;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wp), pt);
        return true;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wp), pt);
        return true;
    case WM_LBUTTONUP:
        if (document_) RunEdit(ViewEdit::ButtonUp, {pt, static_cast<UINT>(wp)});
        return true;
    case WM_LBUTTONDBLCLK:
        if (!document_ || view_mode_ > 0) return true;
        // Hovering over an edge or an object captures the mouse in OnMouseMove, so the capture is
        // given up before an editor opens; otherwise mouse input would keep coming to this window.
        ReleaseCapture();
        switch (PaneOf(pt)) {
        case 0:
            RunEdit(ViewEdit::CornerEdit, {pt, static_cast<UINT>(wp)});
            break;
        case 1:
            // The calendar header goes through the command path, where 32818 reaches the default
            // branch of OnViewCommand. SendMessage returns only after the command has run.
            SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(32818, 0), 0);
            break;
        case 2:
            RunEdit(ViewEdit::ItemEdit, {pt, static_cast<UINT>(wp)});
            break;
        default:
            RunEdit(ViewEdit::NetworkDoubleClick, {pt, static_cast<UINT>(wp)});
            break;
        }
        return true;
    case WM_RBUTTONDOWN: {
        if (!document_) return true;
        if (HWND parent = GetParent(hwnd)) SetFocus(parent);
        const int pane = PaneOf(pt);
        if (pane == 3 && (wp & MK_CONTROL)) {
            // Ctrl with the right button switches the area zoom; the message goes on.
            put_AreaZoom(area_zoom_ ? 0 : 1);
            result = -1;
            return false;
        }
        if (pane == 2) {
            RunEdit(ViewEdit::ItemMenu, {pt, static_cast<UINT>(wp)});
            return true;
        }
        if (pane == 3) {
            RunEdit(ViewEdit::NetworkMenu, {pt, static_cast<UINT>(wp)});
            return true;
        }
        // The menu is kept in a member because TrackPopupMenu sends WM_INITMENUPOPUP to this
        // window while it runs, and that case compares the opening popup with the submenus of
        // context_menu_. It must be set before tracking and cleared only afterwards.
        context_menu_ = CreateViewMenu();
        HMENU popup = GetSubMenu(context_menu_, pane == 0 ? kItemPopup : kCalPopup);
        POINT screen = pt;
        ClientToScreen(hwnd, &screen);
        ClearSelectionState();
        if (pane == 0) {
            // The title row becomes the current row while the item menu works on it.
            DeleteMenu(popup, 32788, MF_BYCOMMAND);
            // Cleared first, so that a failed lookup of the root leaves no current row instead of
            // the previous one.
            current_row_ = nullptr;
            if (auto items = document_.query<IRostelDocument>()) {
                ComPtr<IUnknown> root;
                if (SUCCEEDED(items->get_Root(root.put())) && root) current_row_ = root.query<IRostel>();
            }
            // One pixel is left out on the right and at the bottom, where DrawPanes draws the
            // dividing lines. With an item area 120 wide the mark covers x 0 to 118 and the line
            // at 119 stays as it is.
            const RECT corner{0, 0, layout_.item_area_width - 1, layout_.header_height - 1};
            const auto invert_corner = [&] {
                HDC dc = GetDC(hwnd);
                invert_with(dc, brushes_[kRowMarkBrush].get(), corner);
                ReleaseDC(hwnd, dc);
            };
            invert_corner();
            ReleaseCapture();
            // The call returns once the menu is closed, and the second inversion then removes the
            // mark. The chosen command is posted as WM_COMMAND, so it is handled after this case
            // has ended; current_row_ therefore stays set.
            TrackPopupMenu(popup, TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd, nullptr);
            invert_corner();
        } else {
            ReleaseCapture();
            TrackPopupMenu(popup, TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd, nullptr);
        }
        // Destroying the menu also destroys the popup, which is one of its submenus.
        DestroyMenu(context_menu_);
        context_menu_ = nullptr;
        return true;
    }
    case WM_RBUTTONDBLCLK:
        // The second press of a quick pair arrives as a double click instead of WM_RBUTTONDOWN, so
        // the switch is repeated here and each press counts.
        if (document_ && PaneOf(pt) == 3 && (wp & MK_CONTROL)) {
            put_AreaZoom(area_zoom_ ? 0 : 1);
            result = -1;
            return false;
        }
        return true;
    case WM_MBUTTONDOWN:
        if (!document_) return true;
        ClearHover();
        if (PaneOf(pt) != 0) OnMButtonDown(pt);
        return true;
    case WM_INITMENUPOPUP: {
        // Without a context_menu_ the popup is not one made by the right-button case, and it is
        // left as it is.
        if (view_mode_ == 1 || !context_menu_) return true;
        HMENU opening = reinterpret_cast<HMENU>(wp);
        for (int position : {kItemPopup, kNodePopup, kActPopup, kCalPopup, kCmtPopup}) {
            // The handle tells which submenu is opening. A popup nested deeper matches none of the
            // five and is not adapted.
            if (GetSubMenu(context_menu_, position) != opening) continue;
            RunEdit(ViewEdit::AdaptPopup, {pt, 0, nullptr, {}, static_cast<UINT>(position), 0});
            // The calendar menu has a second adapter for its display units.
            if (position == kCalPopup) RunEdit(ViewEdit::AdaptPopup, {pt, 0, nullptr, {}, kCalPopup, 1});
        }
        return true;
    }
    case WM_COMMAND:
        return OnViewCommand(LOWORD(wp), HIWORD(wp));
    default:
        return false;
    }
}

// Three steps run in order: cursor and capture while nothing is dragged, scrolling and the drop
// band during a row drag, and last the mark in the calendar header, which follows the mouse in
// either case.
void CProjView::OnMouseMove(UINT, POINT pt)
{
    if (!document_) return;
    if (view_mode_ == 1) {
        ReleaseCapture();
        return;
    }
    HWND hwnd = control_window();
    ModuleState& module = StartModule();
    // While the mouse is captured Windows sends no WM_SETCURSOR, so the shape set here stays, and
    // moves outside the window still arrive, which lets a later one release the capture. An empty
    // cursor slot leaves the shape unchanged.
    const auto capture_with = [&](int cursor) {
        SetCapture(hwnd);
        if (HCURSOR shown = module.cursors[static_cast<std::size_t>(cursor)]) SetCursor(shown);
    };
    const LONG split_x = layout_.item_area_width, split_y = layout_.header_height;
    if (drag_state_ == 0) {
        switch (PaneOf(pt)) {
        case 0:
            ReleaseCapture();
            break;
        case 1:
            // Column edges near the split are divided between the panes: with an item area 120
            // wide, this case takes x from 124 on and the item pane takes x up to 123.
            if (view_mode_ == 0 && pt.x > split_x + 3 && HitItemColumnEdge(pt, nullptr, nullptr))
                capture_with(1);
            else
                ReleaseCapture();
            break;
        case 2:
            // Column edges are tested before row edges, so where both are hit the column edge
            // wins.
            if (view_mode_ == 0 && pt.x <= split_x + 3 && HitItemColumnEdge(pt, nullptr, nullptr))
                capture_with(1);
            else if (view_mode_ == 0 && pt.y > split_y + 3 && HitItemEdge(false, pt, nullptr))
                capture_with(0);
            else
                ReleaseCapture();
            break;
        default: {
            // OnDraw holds the same lock while it lays out and paints, so the hit test does not
            // run in the middle of a paint on another thread.
            std::lock_guard lock(ViewLock());
            HDC dc = GetDC(hwnd);
            const int code = HoverHitTest(dc, pt);
            ReleaseDC(hwnd, dc);
            if (code < 0)
                ReleaseCapture();
            else
                capture_with(code == 19 || code == 20 ? 1 : std::min(code, kCursorCount - 1));
            break;
        }
        }
    }
    if (drag_state_ == 12 && view_mode_ == 0) {
        // Dragged item rows: the view scrolls when the mouse leaves the band of whole rows.
        bool scrolled = false;
        // Each mouse move scrolls by one row at most. With a header of 40, rows of 20 and
        // draw_bottom at 400, y below 60 scrolls up and y above 380 scrolls down, within 0 and
        // bottom_row.
        LONG top = layout_.top_row;
        if (pt.y < split_y + layout_.row_height)
            top = std::max<LONG>(0, top - 1);
        else if (pt.y > layout_.draw_bottom - layout_.row_height)
            top = std::min<LONG>(layout_.bottom_row, top + 1);
        if (top != layout_.top_row && sheet_) {
            sheet_->put_TopRow(0, top);
            // The layout must follow the sheet's new top row before the redraw and before
            // HitItemRow looks for the row under the mouse.
            UpdateLayout();
            redraw_now();
            scrolled = true;
        }
        int target = -1;
        HitItemRow(pt, nullptr, nullptr, nullptr, nullptr, &target);
        if (target >= 0 && target != drop_target_row_) {
            // The band is drawn by inversion, so the old one is inverted away before the new one
            // is drawn. After a scroll the redraw has already wiped it, and inverting it again
            // would leave a stray band.
            if (!scrolled) InvertItemRows(drag_anchor_row_, drop_target_row_);
            drop_target_row_ = target;
            InvertItemRows(drag_anchor_row_, drop_target_row_);
        } else if (scrolled) {
            // The target is unchanged or there is none, but the redraw removed the band, so it is
            // put back.
            InvertItemRows(drag_anchor_row_, drop_target_row_);
        }
    }
    if (pt.x > split_x && layout_.column_width > 0 && IsWindow(hwnd)) {
        // Pending paints come first, so that the mark inverts what is shown.
        UpdateWindow(hwnd);
        // With the split at 120, columns 10 wide and left_column 5, x = 137 gives 5 + 17 / 10 = 6,
        // whose strip runs from x 130 to 140.
        const LONG column = layout_.left_column + (pt.x - split_x) / layout_.column_width;
        if (column != paint_.marked_column && column >= layout_.left_column && column < layout_.right_column) {
            HDC dc = GetDC(hwnd);
            const auto strip = [&](LONG c) {
                const LONG x = split_x + (c - layout_.left_column) * layout_.column_width;
                return RECT{x, 0, x + layout_.column_width, split_y - 1};
            };
            // The old mark is inverted away only if its column is still in view; a column scrolled
            // out has no strip to restore.
            if (paint_.marked_column >= layout_.left_column && paint_.marked_column < layout_.right_column)
                invert_with(dc, brushes_[kRowMarkBrush].get(), strip(paint_.marked_column));
            paint_.marked_column = column;
            invert_with(dc, brushes_[kRowMarkBrush].get(), strip(column));
            ReleaseDC(hwnd, dc);
        }
    }
}

bool CProjView::OnViewCommand(UINT id, UINT code)
{
    HWND hwnd = control_window();
    if (id == 103) {
        // The item combo box closing its list takes the keyboard and the mouse back.
        if (code != 8) return false;
        if (HWND combo = GetDlgItem(hwnd, 103); IsWindow(combo)) {
            SetFocus(combo);
            SetCapture(combo);
        }
        return true;
    }
    // Without a document the commands below count as handled and do nothing.
    if (!document_) return true;
    auto layer = CurrentLayer();
    switch (id) {
    case 32786:
        // Posted, not sent, so this command has returned before the host reacts.
        PostMessage(GetParent(hwnd), PVN_SHOW_PROPERTIES, 0, 0);
        return true;
    case 57635:
        DoSelectedCut();
        return true;
    case 57634:
        DoSelectedCopy();
        return true;
    case 57637:
        DoPaste();
        return true;
    case 32858:
        // Nothing to cut (S_FALSE) is no failure: what the clipboard holds is placed.
        if (SUCCEEDED(DoSelectedCut())) DoPaste();
        return true;
    case 32859:
        if (SUCCEEDED(DoSelectedCopy())) DoPaste();
        return true;
    case 32884:
    case 32861:
        DoSelectedDelete();
        return true;
    case 32998:
    case 32999: {
        auto plan = document_.query<IPlanwork>();
        if (!plan || !layer) return true;
        ComPtr<IUnknown> node = CurrentObjectOf(layer.get(), 0);
        if (id == 32998)
            plan->InterLayerLink(node.get());
        else
            plan->InterLayerUnlink(node.get());
        return true;
    }
    case 33066:
    case 32778:
    case 32777: {
        NavigateObjectLink(id == 33066 ? 0 : id == 32778 ? 1 : 2);
        return true;
    }
    case 32820:
    case 32824:
    case 32849:
    case 207:
    case 206: {
        // The properties and font commands need the current object they work on.
        const int kind = id == 32820 || id == 207 ? 0 : id == 32849 ? 2 : 1;
        if (!CurrentObjectOf(layer.get(), kind)) {
            MessageBeep(0);
            return true;
        }
        return RunEdit(ViewEdit::Command, {{0, 0}, 0, nullptr, {}, id});
    }
    default:
        // The seventy ids from 33110 to 33179 carry the chosen unit in the id itself. For these
        // and the remaining commands the answer of RunEdit is returned, so a command that no group
        // takes is handed on.
        if (id >= 33110 && id <= 33179) return RunEdit(ViewEdit::DisplayUnit, {{0, 0}, 0, nullptr, {}, id});
        return RunEdit(ViewEdit::Command, {{0, 0}, 0, nullptr, {}, id});
    }
}

}  // namespace arrowpane
