// The commands of the item area: adding, copying, deleting and printing item rows, the item area
// switch and the properties of an item row or of the title.
#include <common/json_face.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <penline/ids.h>
#include <penline/iqline2.h>
#include <presetta/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/ids.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojitem.h>
#include <schedra/iqsheetdc.h>
#include <stockpage/stockpage.h>

#include "arrowpane_strings.h"
#include "commands_step.h"
#include "commands_support.h"
#include "dialogs_view.h"
#include "proj_view.h"
#include "property_frame.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

// The item area holds at most this many rows.
constexpr LONG kItemRowLimit = 16000;

// Every index of the sheet whose row object is among the rows, as runs of consecutive indexes
// from the bottom up: (bottom, top) pairs.
std::vector<std::pair<SHORT, SHORT>> selected_row_runs(IQSheetDC* sheet, const std::vector<IUnknown*>& rows)
{
    std::vector<std::pair<SHORT, SHORT>> runs;
    SHORT count = 0;
    sheet->get_ItemCount(&count);
    // Rows are matched by COM identity, since two interface pointers to one object may differ in
    // value. An index whose object cannot be read counts as not selected.
    const auto selected = [&](SHORT index) {
        ComPtr<IUnknown> object;
        if (FAILED(sheet->get_ItemObject(index, object.put())) || !object) return false;
        return std::any_of(rows.begin(), rows.end(),
                           [&](IUnknown* row) { return platform::same_object(row, object.get()); });
    };
    // With six rows and 1, 2 and 4 selected, this yields (4, 4) and then (2, 1). Working from the
    // bottom keeps the remaining pairs valid while rows are inserted, because their indexes are
    // all smaller. An empty sheet starts at -1 and yields nothing.
    for (SHORT i = static_cast<SHORT>(count - 1); i >= 0; --i) {
        if (!selected(i)) continue;
        SHORT top = i;
        while (top > 0 && selected(static_cast<SHORT>(top - 1)))
            --top;
        runs.emplace_back(i, top);
        // Continues from the top of the run, so that none of its rows starts a second pair.
        i = top;
    }
    return runs;
}

}  // namespace

// Inserts new rows, or copies if copy is set. A selection is handled run by run through the plan;
// without one, a single row is made from the current row and becomes the current row itself.
bool CProjView::OnItemAdd(bool copy)
{
    auto plan = document_.query<IPlanwork>();
    if (!plan || !sheet_) return true;
    HWND owner = CommandOwner(*this);
    CommandStep step(document_.get());
    bool made = false;
    if (!selected_rows_.empty()) {
        LONG rows = 0;
        sheet_->get_Rows(0, &rows);
        // Each selected row adds one more: with 15990 rows, ten selected rows reach 16000 and
        // pass, while eleven are refused.
        if (static_cast<LONG>(selected_rows_.size()) + rows > kItemRowLimit) {
            MessageBox(owner, strings::kRowLimit, strings::kAppCaption, MB_OK);
            return true;  // the step revokes
        }
        // The call stands to the left of ||, so a run that succeeded does not keep the later ones
        // from being tried. One success is enough for the step to complete.
        for (const auto& [bottom, top] : selected_row_runs(sheet_.get(), selected_rows_))
            made = SUCCEEDED(plan->_insertItemRecMulti(bottom, top, copy ? 1 : 0)) || made;
    } else {
        ComPtr<IUnknown> added;
        const HRESULT hr = copy ? plan->DuplicateItemRec(current_row_.get(), current_row_.get(), added.put())
                                : plan->InsertItemRec(current_row_.get(), added.put());
        if (SUCCEEDED(hr) && added) {
            current_row_ = added.query<IRostel>();
            made = true;
        }
    }
    if (!made) {
        MessageBox(owner, strings::kNoItemMade, strings::kAppCaption, MB_OK);
        return true;
    }
    plan->NotifyChanged();
    step.complete();
    return true;
}

// Asks for a number of rows and inserts them one at a time. Every check comes before the step is
// opened and the selection cleared, so a refused count leaves both the document and the selection
// as they were.
bool CProjView::OnItemMultiAdd()
{
    auto plan = document_.query<IPlanwork>();
    if (!plan || !sheet_) return true;
    HWND owner = CommandOwner(*this);
    LONG count = 0;
    if (command_state.multi_row_dialog) {
        if (command_state.multi_row_dialog(owner, count) != IDOK) return true;
    } else {
        CMultiRecSet dialog;
        if (dialog.DoModal(GetActiveWindow()) != IDOK) return true;
        count = dialog.count;
    }
    SHORT items = 0;
    sheet_->get_ItemCount(&items);
    if (count <= 0) {
        MessageBox(owner, strings::kRowCountOutOfRange, strings::kAppCaption, MB_OK | MB_ICONERROR);
        return true;
    }
    // The limit itself is allowed: 15990 rows plus 10 pass, plus 11 do not.
    if (count + items > kItemRowLimit) {
        MessageBox(owner, strings::kRowsWouldExceed, strings::kAppCaption, MB_OK | MB_ICONERROR);
        return true;
    }
    CommandStep step(document_.get());
    // The anchor and the drop target are row indexes that the inserts may shift, so they are reset
    // to -1, meaning none, along with the selection.
    selected_rows_.clear();
    row_anchor_ = -1;
    drop_target_row_ = -1;
    bool made = false;
    // Each insert names the same current row, which does not move on to the added one. A failed
    // insert does not stop the rest.
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IUnknown> added;
        made = (SUCCEEDED(plan->InsertItemRec(current_row_.get(), added.put())) && added) || made;
    }
    if (!made) return true;
    plan->NotifyChanged();
    step.complete();
    return true;
}

// Deletes the selected rows, or the current row if none is selected. All rows are checked first,
// so one row holding data stops the whole command before anything is deleted.
bool CProjView::OnItemDelete()
{
    auto plan = document_.query<IPlanwork>();
    if (!plan || !sheet_) return true;
    HWND owner = CommandOwner(*this);
    std::vector<IUnknown*> rows = selected_rows_;
    if (!rows.empty()) {
        SHORT items = 0;
        sheet_->get_ItemCount(&items);
        // Selecting five rows of five is refused, so a selection can never empty the item area.
        if (static_cast<LONG>(rows.size()) >= items) {
            MessageBox(owner, strings::kCannotDeleteAll, strings::kAppCaption, MB_OK | MB_ICONINFORMATION);
            return true;
        }
    } else if (current_row_) {
        rows.push_back(current_row_.get());
    } else {
        return true;
    }
    bool children = false;
    for (IUnknown* row : rows) {
        // Only S_OK means that the row has data; S_FALSE is a success code too, so SUCCEEDED would
        // not tell them apart.
        if (plan->IsExistData(row) == S_OK) {
            MessageBox(owner, strings::kDataExists, strings::kAppCaption, MB_OK | MB_ICONINFORMATION);
            return true;
        }
        SHORT count = 0;
        // A row without IRostel, or whose count cannot be read, is taken as having no children.
        // The flag gathers over all rows, so the question below is asked once at most.
        if (auto item = ComPtr<IUnknown>(row).query<IRostel>(); item && SUCCEEDED(item->get_ChildCount(&count)))
            children = children || count > 0;
    }
    if (children &&
        MessageBox(owner, strings::kChildrenExist, strings::kAppCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return true;
    CommandStep step(document_.get());
    // The rows are held while they go, since the selection only names them.
    std::vector<ComPtr<IUnknown>> held(rows.begin(), rows.end());
    bool deleted = false;
    for (const auto& row : held)
        deleted = SUCCEEDED(plan->DeleteItemRec(row.get())) || deleted;
    // The selection holds bare pointers and must be emptied before the held references end with
    // this function, even if some deletions failed.
    if (!selected_rows_.empty()) {
        selected_rows_.clear();
        row_anchor_ = -1;
    }
    current_row_ = nullptr;
    if (!deleted) return true;
    plan->NotifyChanged();
    step.complete();
    return true;
}

// Flips the visibility of each row on its own, so a mixed selection swaps: shown rows become
// hidden and hidden ones shown.
bool CProjView::OnItemPrint()
{
    auto plan = document_.query<IPlanwork>();
    if (!plan || !sheet_) return true;
    std::vector<IUnknown*> rows = selected_rows_;
    if (rows.empty() && current_row_) rows.push_back(current_row_.get());
    CommandStep step(document_.get());
    bool flipped = false;
    for (IUnknown* row : rows) {
        const SHORT index = sheet_->FindItemIndex(row);
        LONG shown = 0;
        // A row the sheet does not find, or whose state cannot be read, is skipped without
        // stopping the others.
        if (index < 0 || FAILED(sheet_->get_ItemVisibility(index, &shown))) continue;
        flipped = SUCCEEDED(sheet_->put_ItemVisibility(index, shown ? 0 : 1)) || flipped;
    }
    if (!flipped) return true;
    plan->NotifyChanged();
    step.complete();
    return true;
}

// The view's own 0 or 1 is flipped first and then passed to the plan. Unlike the neighbouring
// commands, this one opens no step.
bool CProjView::OnItemAreaShow()
{
    auto plan = document_.query<IPlanwork>();
    if (!plan) return true;
    item_expand_ = item_expand_ ? 0 : 1;
    plan->put_IsItemExpand(item_expand_);
    plan->NotifyChanged();
    return true;
}

// Shows the property frame on a temporary heading object tied to the document and the current row.
// The heading's JSON is the way back if the frame is not accepted.
bool CProjView::OnItemProperties()
{
    if (!document_ || !current_row_) return true;
    ComPtr<IProjItem> heading;
    if (FAILED(CoCreateInstance(CLSID_ProjItem, nullptr, CLSCTX_INPROC_SERVER, IID_IProjItem, heading.put_void())))
        return true;
    CommandStep step(document_.get());
    heading->put_Document(document_.get());
    heading->put_ItemObject(current_row_.get());
    if (auto line = heading.query<IQLine2>()) line->put_IsExType(1);

    ComPtr<IUnknown> root;
    if (auto items = document_.query<IRostelDocument>()) items->get_Root(root.put());
    // The root of the row tree stands for the title; it gets its own pages and caption and is
    // never detached from a parent.
    const bool title = root && platform::same_object(root.get(), current_row_.get());
    // Both page lists must keep five entries, because the call below passes a literal 5 for
    // whichever is chosen.
    const CLSID title_pages[] = {CLSID_HeadingSubProp, CLSID_HeadingDataProp, CLSID_RostelFieldSetProp,
                                 CLSID_QStd64ColorProp, CLSID_QStd64FontProp};
    const CLSID row_pages[] = {CLSID_HeadingSubProp, CLSID_HeadingDataProp, CLSID_QLine2Prop, CLSID_QStd64ColorProp,
                               CLSID_QStd64FontProp};
    const int kind = title ? 2 : 3;
    const std::u16string colors = FrameAliases(kind, false), fonts = FrameAliases(kind, true);

    platform::Bstr kept;
    auto json = heading.query<IQJson>();
    // Taken before the row is detached and before the pages can change anything.
    if (json) json->GetJson(kept.put());
    // While the frame is open an item row stands alone, so that its pages show it by itself.
    ComPtr<IRostel> row = current_row_;
    ComPtr<IUnknown> parent;
    if (!title) {
        // The local reference keeps the parent alive while the row is detached, so it can be put
        // back afterwards.
        row->get_Parent(parent.put());
        row->put_Parent(nullptr);
    }
    const HRESULT hr =
        ShowPropertyFrame(CommandOwner(*this), title ? strings::kTitleCaption : strings::kItemAreaCaption,
                          heading.get(), 5, title ? title_pages : row_pages, document_.get(),
                          colors.empty() ? nullptr : colors.c_str(), fonts.empty() ? nullptr : fonts.c_str());
    // The cache is updated while the row still stands alone. The parent then goes back whatever
    // the result, or a cancelled frame would leave the row outside the tree.
    if (!title) {
        if (hr == S_OK) heading->UpdateCache();
        row->put_Parent(parent.get());
    }
    if (hr == S_OK) {
        step.complete();
    } else {
        // Cancelled, or the frame never showed: what the pages changed goes back.
        step.revoke();
        if (json && kept.get()) json->SetJson(kept.get());
    }
    request_notify(-1, false);
    return true;
}

}  // namespace arrowpane
