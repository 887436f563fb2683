// The outline view's mouse zones and edits: renaming in place, deleting from the context menu,
// the locked-layer beep and the item-area property frame. Each change is one step of the
// project's undo engine: the guard is raised, the change made, the project told, the guard
// lowered and the step committed.
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/storage/font.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <common/edit_tracker.h>
#include <common/stock_frame.h>
#include <penline/ids.h>
#include <penline/iqline2.h>
#include <presetta/ids.h>
#include <presetta/irostelfield.h>
#include <revertix/revertix.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/ids.h>
#include <schedra/iprojitem.h>
#include <schedra/iprojlayer.h>
#include <stockpage/stockpage.h>

#include "outline_view.h"
#include "treepane_strings.h"

namespace treepane {

using platform::ComPtr;

// Turns window messages into scrolling, focus changes and edits of the attached project.
// on_message sends each mouse press to a handler that first sorts the point by zone, using the
// strip width and header height in layout_, so a layout must have run before. A right click stores
// the row it hit in selected_ and opens the menu; the chosen command comes back later as
// WM_COMMAND, where on_delete uses that row. A double click edits a name in place. The edits reach
// the project through document_, plan_ and the undo engine queried from the document.
OutlineFrameFn& frame_slot();

namespace {

// Both halves pass through short to keep their sign: a low word of 0xFFFB becomes -5, not 65531,
// for a pointer left of the window.
POINT point_of(LPARAM lp)
{
    return POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
}

// A function placed in frame_slot takes the call instead of the stock frame, and its result is
// returned unchanged. The stock frame wants an array of objects, so the single object is wrapped
// in one.
HRESULT show_frame(HWND owner, LPCOLESTR caption, IUnknown* object, std::span<const CLSID> pages)
{
    if (const OutlineFrameFn& frame = frame_slot()) return frame(owner, caption, object, pages);
    IUnknown* objects[] = {object};
    return common::ShowStockPropertyFrame(owner, caption, objects, 1, pages.data(),
                                          static_cast<ULONG>(pages.size()), nullptr);
}

}  // namespace

bool COutlineView::on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    result = 0;
    switch (msg) {
    // Answering 1 tells the system that the background is dealt with. Draw covers its own
    // rectangle, so an erase before it would show as flicker.
    case WM_ERASEBKGND:
        result = 1;
        return true;
    case WM_VSCROLL:
        on_vscroll(LOWORD(wp), static_cast<short>(HIWORD(wp)));
        return true;
    case WM_HSCROLL:
        on_hscroll(LOWORD(wp), static_cast<short>(HIWORD(wp)));
        return true;
    case WM_MOUSEWHEEL:
        on_wheel(GET_WHEEL_DELTA_WPARAM(wp), (LOWORD(wp) & MK_SHIFT) != 0);
        return true;
    case WM_LBUTTONDOWN:
        if (document_) on_left_down(point_of(lp));
        return true;
    case WM_RBUTTONDOWN:
        if (!document_) return false;
        on_right_down(point_of(lp));
        return true;
    case WM_LBUTTONDBLCLK:
        if (document_) {
            // Capture is given up before the in-place editor starts, because a window holding it
            // would go on receiving the mouse input meant for the edit field.
            ReleaseCapture();
            on_double_click(point_of(lp));
        }
        return true;
    case WM_COMMAND:
        if (!document_) return false;
        // on_delete answers false when no row is selected, so the command then counts as not
        // handled.
        if (LOWORD(wp) == kCmdDeleteOutline) return on_delete();
        if (LOWORD(wp) == kCmdItemAreaFrame) return on_item_area_frame();
        return false;
    case WM_INITMENUPOPUP:
        return true;
    case WM_DESTROY:
        // The project is let go here, yet the message is still reported as unhandled.
        Detach();
        return false;
    default:
        (void)hwnd;
        return false;
    }
}

void COutlineView::on_left_down(POINT pt)
{
    HWND window = control_window();
    // Focus goes to the parent of the control's window, not to the control itself.
    if (window) SetFocus(GetParent(window));
    const OutlineLayout& l = layout_;
    if (pt.x < l.W || pt.y < l.H || !plan_) return;
    // The bar area: a layer that may not be edited answers with a beep.
    ComPtr<IUnknown> current;
    plan_->get_CurrentLayer(current.put());
    auto layer = current.query<IProjLayer>();
    // Starts at 1, so a missing layer or a failed query counts as editable and gives no beep.
    LONG can = 1;
    if (layer && SUCCEEDED(layer->get_CanEdit(&can)) && can == 0) MessageBeep(0);
}

void COutlineView::on_right_down(POINT pt)
{
    const OutlineLayout& l = layout_;
    if (pt.x >= l.W || pt.y < l.H) return;
    HWND window = control_window();
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, kCmdDeleteOutline, strings::kDeleteItem);
    // Cleared before the search, so that a click between rows leaves nothing for a later delete
    // command to act on.
    selected_ = -1;
    const int count = outline_count();
    for (int i = 0; i < count; ++i) {
        const RECT cell = CellOf(i);
        if (cell.top >= l.bottom_extent) break;
        // Four pixels at the top and bottom of a cell do not react. A cell from 40 to 80 answers
        // from 44 to 75.
        const RECT sensitive{cell.left, cell.top + 4, cell.right, cell.bottom - 4};
        if (pt.x < sensitive.left || pt.x >= sensitive.right || pt.y < sensitive.top || pt.y >= sensitive.bottom)
            continue;
        selected_ = static_cast<SHORT>(i);
        const RECT marked{cell.left, cell.top + 1, cell.right - 1, cell.bottom - 1};
        // PATINVERT combines the brush with the pixels by exclusive or, so a second run over the
        // same rectangle brings back the first picture. Rectangle and brush must therefore stay
        // the same for both calls.
        auto invert = [&] {
            HDC dc = GetDC(window);
            if (!dc) return;
            HGDIOBJ old = SelectObject(dc, mark_brush_.get());
            PatBlt(dc, marked.left, marked.top, marked.right - marked.left, marked.bottom - marked.top, PATINVERT);
            SelectObject(dc, old);
            ReleaseDC(window, dc);
        };
        invert();
        ReleaseCapture();
        POINT screen = pt;
        ClientToScreen(window, &screen);
        // Returns when the menu has closed, which is why the mark is removed right after it. The
        // choice is delivered as a WM_COMMAND message, so selected_ has to outlive this method.
        TrackPopupMenu(menu, TPM_RIGHTBUTTON, screen.x, screen.y, 0, window, nullptr);
        invert();
        break;
    }
    DestroyMenu(menu);
}

void COutlineView::on_double_click(POINT pt)
{
    const OutlineLayout& l = layout_;
    if (pt.x >= l.W || pt.y < l.H) return;
    auto list = outlines();
    if (!fields_ || !list || !plan_) return;
    const int index = OutlineAt(pt);
    if (index < 0) return;
    auto engine = document_.query<IQCmdProc>();
    if (!engine) return;
    const RECT cell = CellOf(index);
    // The edit field is two pixels narrower than the cell on each side and one pixel taller at top
    // and bottom.
    const RECT rect{cell.left + 2, cell.top - 1, cell.right - 2, cell.bottom + 1};

    common::CEditTracker tracker;
    tracker.m_nLeave = common::CEditTracker::Leave::Cancel;
    tracker.m_nMaxText = 259;
    ComPtr<IFontDisp> item_font;
    if (sheet_) sheet_->get_ItemFont(0, item_font.put());
    ComPtr<IUnknown> font(item_font.get());
    // The sheet's item font comes first; the first column's font serves when the sheet gives none.
    if (!font) {
        if (auto column = first_column()) column->get_Font(font.put());
    }
    HWND window = control_window();
    if (HDC dc = GetDC(window)) {
        tracker.set_font(make_font(dc, font.get()));
        ReleaseDC(window, dc);
    }
    platform::Bstr name;
    list->get_ItemName(static_cast<SHORT>(index), name.put());
    // A null name is read as empty text, so the comparison after the edit works for unnamed
    // outlines too.
    const std::u16string before(name.get() ? std::u16string_view(name.get()) : u"");
    engine->SetSemapho(1);
    // A name confirmed as it was is no edit: like a cancel it leaves no step that undoes nothing
    // and no save question.
    if (tracker.Track(window, rect, before) && tracker.m_strText != before) {
        list->put_ItemName(static_cast<SHORT>(index), platform::Bstr(tracker.m_strText).get());
        plan_->NotifyChanged();
        engine->SetSemapho(0);
        engine->FullCommit();
    } else {
        // A cancelled or unchanged edit leaves no step: the bracket is revoked and closed, so
        // that the engine records the next edit again.
        engine->Revoke();
        engine->Commit();
    }
}

bool COutlineView::on_delete()
{
    if (selected_ < 0) return false;
    auto engine = document_.query<IQCmdProc>();
    auto list = outlines();
    if (!engine || !list || !plan_) return false;
    if (outline_count() <= 0) return false;
    engine->SetSemapho(1);
    list->DeleteByIndex(selected_);
    // The rows behind the deleted one move up, so keeping the index would let a repeated command
    // delete a neighbour.
    selected_ = -1;
    // Removing the last outline also sets the project's view mode to 0, within the same undo step.
    if (outline_count() == 0) plan_->put_ViewMode(0);
    plan_->NotifyChanged();
    engine->SetSemapho(0);
    engine->FullCommit();
    return true;
}

// The property pages work on a temporary project item that is bound to the document but has no
// item object. Whether the document has a root item decides the caption and the third page.
bool COutlineView::on_item_area_frame()
{
    ComPtr<IProjItem> item;
    if (FAILED(CoCreateInstance(CLSID_ProjItem, nullptr, CLSCTX_INPROC_SERVER, IID_IProjItem, item.put_void())) ||
        !item)
        return false;
    item->put_Document(document_.get());
    item->put_ItemObject(nullptr);
    if (auto line = item.query<IQLine2>()) line->put_IsExType(1);
    ComPtr<IUnknown> root;
    if (auto items = document_.query<IRostelDocument>()) items->get_Root(root.put());
    const CLSID pages[] = {CLSID_HeadingSubProp, CLSID_HeadingDataProp,
                           root ? CLSID_QLine2Prop : CLSID_RostelFieldSetProp, CLSID_QStd64FontProp,
                           CLSID_QStd64ColorProp};
    // The engine is optional here: without one the frame still opens, whereas on_delete gives up.
    auto engine = document_.query<IQCmdProc>();
    if (engine) engine->SetSemapho(1);
    HWND window = control_window();
    show_frame(window, root ? strings::kItemAreaCaption : strings::kTitleCaption, item.get(), pages);
    if (window) SetFocus(window);
    if (plan_) plan_->NotifyChanged();
    if (engine) {
        engine->SetSemapho(0);
        engine->FullCommit();
    }
    return true;
}

}  // namespace treepane
