// The item area's context menu, the adapter of its popup, and the item cell under a point.
#include <platform/com/enum.h>
#include <platform/com/variant.h>
#include <platform/gdi/api.h>
#include <platform/ui/menu.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iqsheetdc.h>

#include "arrowpane_strings.h"
#include "proj_view.h"

namespace arrowpane {

using platform::ComPtr;

void CProjView::OnItemContextMenu(POINT pt)
{
    HWND hwnd = control_window();
    // The objects of the network are let go; the selected rows stay.
    selection_.clear();
    selected_acts_ = selected_nodes_ = selected_comments_ = 0;
    current_row_ = nullptr;
    RECT band{};
    ComPtr<IUnknown> row;
    LONG printed = 0;
    bool movable = false;
    // A miss ends here with no menu, after the network selection is gone and current_row_ is null,
    // so no row from an earlier click stays current.
    if (!HitItemRow(pt, &band, &row, &printed, &movable, nullptr) || !row) return;
    current_row_ = row.query<IRostel>();
    band.right -= 1;
    band.top -= 3;
    band.bottom += 3;
    // An empty selection takes this path too, since none_of is true for an empty range. A click on
    // a selected row keeps the whole selection.
    if (std::none_of(selected_rows_.begin(), selected_rows_.end(),
                     [&](IUnknown* r) { return platform::same_object(r, row.get()); })) {
        ClearSelectionState();
        // The repaint must come before the band is inverted, because the second inversion restores
        // the row only if the pixels beneath have not changed.
        redraw_now();
    }
    context_menu_ = CreateViewMenu();
    HMENU popup = GetSubMenu(context_menu_, kItemPopup);
    const bool rows_selected = !selected_rows_.empty();
    if (rows_selected) {
        ModifyMenu(popup, 32773, MF_BYCOMMAND | MF_STRING, 32773, strings::kPrintToggle);
        EnableMenuItem(popup, 32789, MF_BYCOMMAND | MF_GRAYED);
    } else {
        // The entry shows whether the row is printed, greyed when it lies outside the print range.
        CheckMenuItem(popup, 32773, MF_BYCOMMAND | (printed ? MF_CHECKED : MF_UNCHECKED));
        EnableMenuItem(popup, 32773, MF_BYCOMMAND | (movable ? MF_ENABLED : MF_GRAYED));
    }
    const auto invert_band = [&] {
        // Both calls must decide alike, so rows_selected is fixed before the first. The window is
        // checked again because it can go away while the menu is open.
        if (rows_selected || !IsWindow(hwnd)) return;
        HDC dc = GetDC(hwnd);
        HGDIOBJ old = SelectObject(dc, brushes_[kRowMarkBrush].get());
        PatBlt(dc, band.left, band.top, band.right - band.left, band.bottom - band.top, PATINVERT);
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
    };
    invert_band();
    POINT screen = pt;
    ClientToScreen(hwnd, &screen);
    ReleaseCapture();
    // The call returns once the menu closes, and the chosen command reaches hwnd as a WM_COMMAND
    // message. current_row_ therefore stays set on leaving.
    TrackPopupMenu(popup, TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd, nullptr);
    invert_band();
    DestroyMenu(context_menu_);
    context_menu_ = nullptr;
}

void CProjView::PrepareItemPopup(HMENU menu)
{
    const auto grey = [&](std::initializer_list<UINT> ids) {
        for (UINT id : ids)
            EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
    };
    auto items = document_.query<IRostelDocument>();
    if (!items) {
        grey({32789, 32792, 32791, 32793, 32773});
        return;
    }
    ComPtr<IUnknown> root_unknown;
    items->get_Root(root_unknown.put());
    auto root = root_unknown.query<IRostel>();
    // The root row loses everything but 32789, and its return skips the child count because 32793
    // is already grey.
    if (root && current_row_ && platform::same_object(root.get(), current_row_.get())) {
        grey({32792, 32791, 32793, 32773});
        return;
    }
    // The last row under the title stays.
    SHORT children = 0;
    if (!root || FAILED(root->get_ChildCount(&children)) || children <= 1) grey({32793});
}

// Finds the row first, then walks the columns from the left edge. The row and column outputs are
// written only on a hit, while rect is zeroed at once; each of the three may be null.
bool CProjView::HitItemCell(POINT pt, int* row, int* column, RECT* rect)
{
    if (rect) *rect = RECT{0, 0, 0, 0};
    if (!item_expand_ || !sheet_ || !field_set_) return false;
    int hit = -1;
    LONG top = 0, bottom = 0;
    walk_item_rows([&](SHORT index, LONG t, LONG b) {
        if (t > layout_.draw_bottom) return false;
        // The four pixels at each edge belong to no cell: a row from 100 to 130 takes y from 104
        // to 125.
        if (pt.x >= 0 && pt.x < layout_.item_area_width && pt.y >= t + 4 && pt.y < b - 4) {
            hit = index;
            top = t + 4;
            bottom = b - 4;
            return false;
        }
        return true;
    });
    if (hit < 0) return false;
    auto columns = field_set_.query<IEnumVARIANT>();
    if (!columns) return false;
    columns->Reset();
    LONG x = 5 * layout_.item_unit;
    for (int j = 0;; ++j) {
        // The set lends its columns: nothing handed out is released.
        VARIANT v;
        VariantInit(&v);
        ULONG fetched = 0;
        // The end of the enumeration is the only way out without a hit, so a point left of the
        // first column or right of the last returns false here.
        if (columns->Next(1, &v, &fetched) != S_OK || fetched != 1) return false;
        IUnknown* lent = v.vt == VT_UNKNOWN ? v.punkVal : v.vt == VT_DISPATCH ? v.pdispVal : nullptr;
        ComPtr<IRostelField> field;
        // A skipped column still advances j but not x, so the reported column is the position in
        // the set, not among the columns drawn.
        if (!lent || FAILED(lent->QueryInterface(IID_IRostelField, field.put_void()))) continue;
        SHORT width = 0;
        field->get_Width(&width);
        const LONG right = x + width * layout_.item_unit;
        if (pt.x >= x && pt.x < right) {
            if (row) *row = hit;
            if (column) *column = j;
            // With an item_unit of 8, a first column of width 10 spans x 40 to 120 and yields 42
            // to 118. The row above gives 103 to 127.
            if (rect) *rect = RECT{x + 2, top - 1, right - 2, bottom + 1};
            return true;
        }
        x = right;
    }
}

}  // namespace arrowpane
