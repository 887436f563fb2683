// The item rows of a project exist three times over: the children of the item document's root,
// the sheet's item rows, and the row references of the network (every layer's nodes, routed
// activities and comments, the print ranges and the print header and footer positions). The
// operations here insert, duplicate, move and delete rows and keep the three in step. An
// operation whose name ends in Rec edits the sheet's rows and calls its partner for the rest.
#include <platform/com/runtime.h>
#include <revertix/revertix.h>
#include <rostelstore/ids.h>
#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprintranges.h>
#include <schedra/iprojlayers.h>

#include <algorithm>

#include "planwork.h"
#include "sheet_rows.h"

namespace schedra {

using platform::ComPtr;

namespace {

// Rows the sheet takes through single inserts and copies, and through a block insert.
constexpr std::size_t kMaxItemRows = 16000;
constexpr std::size_t kMaxItemRowsForBlocks = 32000;

ComPtr<IUnknown> item_identity(IUnknown* item)
{
    ComPtr<IUnknown> id;
    if (item) item->QueryInterface(IID_IUnknown, id.put_void());
    return id;
}

ComPtr<IRostel> item_root(IRostelDocument* items)
{
    ComPtr<IUnknown> root;
    if (!items || FAILED(items->get_Root(root.put())) || !root) return {};
    return root.query<IRostel>();
}

// A new row for an empty item: the source's height is replaced by 2, its line prepared as a new
// row's, its texts dropped; the font and colour only when the source asks for them.
std::unique_ptr<SheetItemRow> plain_row_copy(const SheetItemRow& source)
{
    auto row = CreateItemRow();
    CopyItemRow(*row, source);
    PrepareRowLine(row->line.get());
    row->texts.clear();
    row->height = 2;
    return row;
}

// A new row that takes everything of the source row: height, line, texts, font and colour.
std::unique_ptr<SheetItemRow> full_row_copy(SheetItemRow& source)
{
    auto row = CreateItemRow();
    source.copy_flags = 1;
    CopyItemRow(*row, source);
    source.copy_flags = 0;
    row->copy_flags = 0;
    return row;
}

// A new item: a clone of `source`, or a fresh one without a source; the failure when none can
// be made.
HRESULT new_item_like(IUnknown* source, ComPtr<IRostel>& item)
{
    if (!source) {
        const HRESULT hr = CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void());
        if (FAILED(hr)) return hr;
        return item ? S_OK : E_FAIL;
    }
    ComPtr<IRostel> rostel;
    if (FAILED(source->QueryInterface(IID_IRostel, rostel.put_void())) || !rostel) return E_NOINTERFACE;
    ComPtr<IUnknown> copy;
    if (const HRESULT hr = rostel->Clone(copy.put()); FAILED(hr)) return hr;
    if (copy) item = copy.query<IRostel>();
    return item ? S_OK : E_FAIL;
}

}  // namespace

SheetItemRow* CPlanwork::record_of(IUnknown* item) const
{
    if (!sheet_.items || !item) return nullptr;
    const auto id = item_identity(item);
    for (const auto& row : *sheet_.items)
        if (row->item.get() == id.get()) return row.get();
    return nullptr;
}

void CPlanwork::insert_record(std::unique_ptr<SheetItemRow> row, IUnknown* before)
{
    auto& rows = *sheet_.items;
    const SheetItemRow* const at = record_of(before);
    const auto pos = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.get() == at; });
    rows.insert(at ? pos : rows.end(), std::move(row));
}

void CPlanwork::refresh_row_tables()
{
    sheet_.BuildRowStarts();
    BuildPrintRows();
    sheet_.BuildPrintRowStarts();
}

HRESULT CPlanwork::MoveItemRec(IUnknown* pRec, IUnknown* pBaseRec)
{
    const auto moved = item_identity(pRec), base = item_identity(pBaseRec);
    SheetItemRow* const from = record_of(moved.get());
    SheetItemRow* const onto = record_of(base.get());
    if (!base || moved == base || !from || !onto) return NotifyChanged(), S_OK;
    const SHORT i = FindItemIndex(moved.get()), j = FindItemIndex(base.get());
    auto& rows = *sheet_.items;
    const auto taken = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.get() == from; });
    std::unique_ptr<SheetItemRow> record = std::move(*taken);
    rows.erase(taken);
    auto next_to = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.get() == onto; });
    if (j > i) ++next_to;
    rows.insert(next_to, std::move(record));

    const auto root = item_root(items_.get());
    SHORT children = 0;
    if (root) root->get_ChildCount(&children);
    if (root && i >= 0 && j >= 0 && i < children && j < children) {
        root->Remove(moved.get());
        if (j > i)
            root->InsertAfter(base.get(), moved.get());
        else
            root->InsertBefore(base.get(), moved.get());
        if (layers_) layers_->MoveItemNode(i, j);
    }
    NotifyChanged();
    dirty_ = true;
    return S_OK;
}

HRESULT CPlanwork::place_new_item(IRostel* item, IUnknown* before, IUnknown** ppNew)
{
    const auto root = item_root(items_.get());
    if (!root) return E_FAIL;
    item->put_Document(items_ ? items_.query<IUnknown>().get() : nullptr);
    UndoStep step(cmd_proc_.get());
    const HRESULT hr = before ? root->InsertBefore(before, item) : root->Add(item);
    if (FAILED(hr)) {
        step.revoke();
        return hr;
    }
    auto id = item_identity(item);
    const SHORT i = FindItemIndex(id.get());
    if (layers_) layers_->InsertItemNode(i);
    if (auto ranges = print_ranges_ ? print_ranges_.query<IPrintRanges>() : ComPtr<IPrintRanges>())
        ranges->InsertItem(i);
    if (print_header_position_ >= 0 && i <= print_header_position_) ++print_header_position_;
    if (print_footer_position_ >= 0 && i < print_footer_position_) ++print_footer_position_;
    step.commit();
    dirty_ = true;
    *ppNew = id.detach();
    return S_OK;
}

HRESULT CPlanwork::InsertItem(IUnknown* pRec, IUnknown** ppNew)
{
    if (!ppNew) return E_POINTER;
    *ppNew = nullptr;
    // The new item is made (a clone of pRec, so that it has pRec's structure) before anything
    // changes: without one the operation answers the failure.
    ComPtr<IRostel> item;
    if (const HRESULT hr = new_item_like(pRec, item); FAILED(hr)) return hr;
    platform::Bstr empty(u"");
    item->put_Name(empty.get());
    return place_new_item(item.get(), pRec, ppNew);
}

HRESULT CPlanwork::DuplicateItem(IUnknown* pBaseRec, IUnknown* pOrgRec, IUnknown** ppNew)
{
    if (!ppNew) return E_POINTER;
    *ppNew = nullptr;
    ComPtr<IRostel> item;
    if (const HRESULT hr = new_item_like(pOrgRec, item); FAILED(hr)) return hr;
    return place_new_item(item.get(), pBaseRec, ppNew);
}

HRESULT CPlanwork::insert_row(std::unique_ptr<SheetItemRow> row, IUnknown* before,
                              const std::function<HRESULT(IUnknown**)>& make_item, IUnknown** ppNew)
{
    // The whole insert is one undo step, committed once the rows, the items and the references
    // agree again.
    UndoStep step(cmd_proc_.get());
    if (make_item(ppNew) != S_OK) {
        if (*ppNew) DeleteItem(*ppNew), (*ppNew)->Release(), *ppNew = nullptr;
        step.revoke();
        return S_FALSE;
    }
    row->item = item_identity(*ppNew);
    insert_record(std::move(row), before);
    RebuildItemTreeFromRows();
    refresh_row_tables();
    dirty_ = true;
    return S_OK;
}

HRESULT CPlanwork::InsertItemRec(IUnknown* pRec, IUnknown** ppNew)
{
    if (!ppNew) return E_POINTER;
    *ppNew = nullptr;
    if (!sheet_.items) return E_FAIL;
    if (sheet_.items->size() >= kMaxItemRows) return S_FALSE;
    const SheetItemRow* source = record_of(pRec);
    if (!source) source = sheet_.row(0);
    auto row = source ? plain_row_copy(*source) : CreateItemRow();
    row->height = 2;
    return insert_row(std::move(row), pRec, [&](IUnknown** made) { return InsertItem(pRec, made); }, ppNew);
}

HRESULT CPlanwork::DuplicateItemRec(IUnknown* pBaseRec, IUnknown* pOrgRec, IUnknown** ppNew)
{
    if (!ppNew) return E_POINTER;
    *ppNew = nullptr;
    if (!sheet_.items) return E_FAIL;
    if (sheet_.items->size() >= kMaxItemRows) return S_FALSE;
    SheetItemRow* source = record_of(pOrgRec);
    if (!source) source = sheet_.row(0);
    auto row = source ? full_row_copy(*source) : CreateItemRow();
    return insert_row(std::move(row), pBaseRec,
                      [&](IUnknown** made) { return DuplicateItem(pBaseRec, pOrgRec, made); }, ppNew);
}

HRESULT CPlanwork::IsExistData(IUnknown* pRec)
{
    if (!layers_) return S_FALSE;
    return layers_->IsExistData(FindItemIndex(pRec));
}

HRESULT CPlanwork::DeleteItemRec(IUnknown* pRec)
{
    if (!sheet_.items || sheet_.items->size() == 1) return S_FALSE;
    SheetItemRow* const record = record_of(pRec);
    if (!record) return E_INVALIDARG;
    auto& rows = *sheet_.items;
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.get() == record; });
    const std::unique_ptr<SheetItemRow> gone = std::move(*at);
    rows.erase(at);
    // The print rows borrow the records: they are rebuilt before the record goes.
    refresh_row_tables();
    return DeleteItem(pRec);
}

HRESULT CPlanwork::DeleteItem(IUnknown* pRec)
{
    const auto id = item_identity(pRec);
    const SHORT i = FindItemIndex(id.get());
    if (const auto root = item_root(items_.get())) root->Remove(id.get());
    if (sheet_.items) {
        const LONG total = sheet_.row_starts.empty() ? 0 : sheet_.row_starts.back();
        if (total <= sheet_.screen.pt0.y) sheet_.screen.pt0.y = total - 1;
    }
    if (layers_) layers_->DeleteItemNode(i);
    if (auto ranges = print_ranges_ ? print_ranges_.query<IPrintRanges>() : ComPtr<IPrintRanges>())
        ranges->DeleteItem(i);
    if (print_header_position_ >= 0 && i <= print_header_position_) --print_header_position_;
    if (print_footer_position_ >= 0 && i < print_footer_position_) --print_footer_position_;
    dirty_ = true;
    return S_OK;
}

HRESULT CPlanwork::_insertItemRecMulti(SHORT nItem1, SHORT nItem2, LONG bCopy)
{
    if (!sheet_.items) return E_FAIL;
    if (nItem1 < 0 || nItem2 < 0 || sheet_.items->size() >= kMaxItemRowsForBlocks) return S_FALSE;
    const SHORT lo = std::min(nItem1, nItem2), hi = std::max(nItem1, nItem2);
    ComPtr<IUnknown> base;
    get_ItemObject(lo, base.put());
    const SHORT b = FindItemIndex(base.get());
    std::vector<ComPtr<IUnknown>> sources;
    for (SHORT k = hi; k >= lo; --k) {
        ComPtr<IUnknown> item;
        get_ItemObject(k, item.put());
        sources.push_back(item);
    }
    UndoStep step(cmd_proc_.get());
    for (const auto& item : sources) {
        if (!item) break;
        SheetItemRow* source = record_of(item.get());
        if (!source) source = sheet_.row(0);
        auto row = bCopy ? full_row_copy(*source) : plain_row_copy(*source);
        ComPtr<IUnknown> made;
        const HRESULT hr = bCopy ? DuplicateItem(base.get(), item.get(), made.put())
                                 : InsertItem(base.get(), made.put());
        if (hr != S_OK) {
            if (made) DeleteItem(made.get());
            RebuildItemTreeFromRows();
            refresh_row_tables();
            return S_FALSE;
        }
        row->item = made;
        auto& rows = *sheet_.items;
        const auto pos = b >= 0 && b < static_cast<SHORT>(rows.size()) ? rows.begin() + b : rows.end();
        rows.insert(pos, std::move(row));
    }
    RebuildItemTreeFromRows();
    RecalcSheetLayout();
    dirty_ = true;
    return S_OK;
}

}  // namespace schedra
