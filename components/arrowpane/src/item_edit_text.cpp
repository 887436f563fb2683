// The view's in-place text edits (see item_edit_text.h).
#include "item_edit_text.h"

#include <platform/com/memory.h>
#include <platform/gdi/api.h>
#include <platform/storage/font.h>
#include <platform/ui/window.h>

#include <common/edit_tracker.h>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <revertix/revertix.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojcomment.h>
#include <schedra/iqsheetdc.h>

#include "proj_view.h"

namespace arrowpane {

using platform::ComPtr;

ItemEditStep::ItemEditStep(IUnknown* document)
{
    if (document) document->QueryInterface(IID_IQCmdProc, engine_.put_void());
    if (engine_) open_ = SUCCEEDED(engine_->SetSemapho(1));
}

ItemEditStep::~ItemEditStep()
{
    if (open_) close(false);
}

void ItemEditStep::close(bool completed)
{
    if (!open_) return;
    open_ = false;
    if (completed)
        engine_->SetSemapho(0);
    else
        engine_->Revoke();
    engine_->Commit();
}

namespace {

// A screen font made from the font for the view's device context; null without a font (the
// editor then shows the device's default font).
HFONT text_edit_font(CProjView& view, IUnknown* font)
{
    ComPtr<IFontDisp> disp;
    if (font) font->QueryInterface(IID_IFontDisp, disp.put_void());
    if (!disp) return nullptr;
    HWND hwnd = view.control_window();
    HDC dc = GetDC(hwnd);
    if (!dc) return nullptr;
    HFONT made = nullptr;
    if (HGDIOBJ previous = view.SelectScaledFont(dc, disp.get()))
        made = static_cast<HFONT>(SelectObject(dc, previous));
    ReleaseDC(hwnd, dc);
    return made;
}

ComPtr<IRostelField> text_edit_column(CProjView& view, int column)
{
    ComPtr<IRostelFieldSet> fields;
    if (IUnknown* doc = view.document()) doc->QueryInterface(IID_IRostelFieldSet, fields.put_void());
    IUnknown* lent = nullptr;  // the set lends its columns
    ComPtr<IRostelField> field;
    if (fields && SUCCEEDED(fields->get_Item(static_cast<SHORT>(column), &lent)) && lent)
        lent->QueryInterface(IID_IRostelField, field.put_void());
    return field;
}

ComPtr<IUnknown> text_edit_column_font(CProjView& view, int column)
{
    ComPtr<IUnknown> font;
    if (auto field = text_edit_column(view, column)) field->get_Font(font.put());
    return font;
}

bool item_area_shown(CProjView& view)
{
    LONG shown = 0;
    view.get_IsItemExpand(&shown);
    return shown != 0;
}

}  // namespace

void RedrawViewNow(CProjView& view)
{
    HWND hwnd = view.control_window();
    if (!IsWindow(hwnd)) return;
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

bool EditCommentText(CProjView& view, IProjComment* comment)
{
    if (!comment || !view.document()) return false;
    common::CEditTracker tracker;
    ComPtr<IFontDisp> font;
    comment->get_TextFont(font.put());
    if (!font)
        if (auto plan = ComPtr<IUnknown>(view.document()).query<IPlanwork>()) plan->get_ActivityFont(font.put());
    tracker.set_font(text_edit_font(view, font.get()));
    comment->get_Align(&tracker.m_nAlign);
    RECT frame{};
    comment->GetFrameRect(0, &frame.left, &frame.top, &frame.right, &frame.bottom);
    platform::Bstr text;
    comment->get_Text(text.put());
    if (!tracker.Track(view.control_window(), frame, text.get() ? std::u16string_view(text.get()) : u"")) return false;
    ItemEditStep step(view.document());
    const HRESULT hr = comment->put_Text(platform::Bstr(tracker.m_strText).get());
    step.close(SUCCEEDED(hr));
    if (auto plan = ComPtr<IUnknown>(view.document()).query<IPlanwork>()) plan->RequestNotify(nullptr, 1);
    return true;
}

bool EditProjectTitle(CProjView& view)
{
    if (!view.document() || !item_area_shown(view)) return false;
    auto items = ComPtr<IUnknown>(view.document()).query<IRostelDocument>();
    ComPtr<IUnknown> root_unk;
    if (items) items->get_Root(root_unk.put());
    auto root = root_unk.query<IRostel>();
    if (!root) return false;
    const ViewLayout& l = view.layout();
    common::CEditTracker tracker;
    tracker.set_font(text_edit_font(view, text_edit_column_font(view, 0).get()));
    const RECT rect{5 * l.item_unit + 2, 2, l.item_area_width - 2, l.header_height - 2};
    platform::Bstr name;
    root->get_Name(name.put());
    const std::u16string before(name.get() ? std::u16string_view(name.get()) : u"");
    if (!tracker.Track(view.control_window(), rect, before)) return false;
    // A title left as it was is no edit: no undo step that undoes nothing, no save question.
    if (tracker.m_strText == before) return true;
    ItemEditStep step(view.document());
    step.close(SUCCEEDED(root->put_Name(platform::Bstr(tracker.m_strText).get())));
    if (auto plan = ComPtr<IUnknown>(view.document()).query<IPlanwork>()) plan->NotifyChanged();
    return true;
}

bool EditItemCell(CProjView& view, const RECT& rect, int item, int column, bool* by_return)
{
    IQSheetDC* sheet = view.sheet();
    if (!sheet || !view.document()) return false;
    ComPtr<IUnknown> font;
    if (column == 0) {
        ComPtr<IFontDisp> own;
        sheet->get_ItemFont(static_cast<SHORT>(item), own.put());
        font = own ? ComPtr<IUnknown>(own.get()) : text_edit_column_font(view, 0);
    } else {
        font = text_edit_column_font(view, column);
    }
    common::CEditTracker tracker;
    tracker.set_font(text_edit_font(view, font.get()));
    platform::Bstr text;
    sheet->get_ItemText(static_cast<SHORT>(item), static_cast<SHORT>(column), text.put());
    const std::u16string before(text.get() ? std::u16string_view(text.get()) : u"");
    if (!tracker.Track(view.control_window(), rect, before)) return false;
    if (by_return) *by_return = tracker.m_bByReturn;
    // Return walks the planner down the column, and a click away ends the walk on the next cell:
    // a cell passed through unchanged is no edit, so it records no undo step (the next Ctrl+Z
    // would undo nothing visible) and leaves the project unmodified.
    if (tracker.m_strText == before) return true;
    ItemEditStep step(view.document());
    step.close(SUCCEEDED(sheet->put_ItemText(static_cast<SHORT>(item), static_cast<SHORT>(column),
                                             platform::Bstr(tracker.m_strText).get())));
    if (auto plan = ComPtr<IUnknown>(view.document()).query<IPlanwork>()) plan->NotifyChanged();
    return true;
}

void OnItemAreaDblClk(CProjView& view, POINT pt)
{
    if (!view.document() || !item_area_shown(view)) return;
    RECT rect{};
    ComPtr<IRostelField> field;
    if (view.HitItemColumnEdge(pt, &rect, &field) && pt.x <= view.layout().item_area_width + 3) {
        if (field)
            if (auto plan = ComPtr<IUnknown>(view.document()).query<IPlanwork>())
                plan->AutoResizeField(ComPtr<IUnknown>(field.get()).query<IUnknown>().get());
        view.set_drag_state(0);
        RedrawViewNow(view);
        return;
    }
    int item = -1, column = -1;
    if (!view.HitItemCell(pt, &item, &column, &rect)) return;
    // Each cell confirmed with Return goes on to the same column of the next item, until the
    // last item or a cancel. A press away confirms the cell and ends the run: the planner has
    // left the column for what was clicked.
    bool by_return = false;
    while (EditItemCell(view, rect, item, column, &by_return) && by_return) {
        SHORT count = 0;
        view.sheet()->get_ItemCount(&count);
        if (++item >= count) break;
        SHORT height = 0;
        view.sheet()->get_ItemHeight(static_cast<SHORT>(item), &height);
        const LONG top = rect.bottom + 4;
        rect.top = top + 4;
        rect.bottom = top + height * view.layout().row_height - 4;
    }
}

}  // namespace arrowpane
