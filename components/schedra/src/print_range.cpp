/*
 * Holds one printed rectangle of the schedule sheet as dates, columns and rows, and converts
 * between them through the attached document. Dates and columns are stored side by side: the
 * column getters compute from the dates, while GetRangeRect, the range tests and the record use
 * the stored columns. OnUpdatePositionFromTime brings the columns in line with the dates and
 * RecalcDays the dates in line with the columns, so whichever runs first after a change decides
 * which side wins. The record carries the values but not the document, which has to be set
 * separately.
 */
#include "print_range.h"

#include <common/record_forms.h>
#include <common/stream_io.h>

#include <rostelstore/irostel.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iplanwork.h>
#include <schedra/iqsheetdc.h>

#include "date_order.h"
#include "item_helpers.h"
#include "member_access.h"

namespace schedra {

using platform::ComPtr;

namespace {

constexpr std::uint16_t kExtension = 0x8000;  // start word: an extension block follows
constexpr std::uint16_t kSyncFlag = 0x0100;   // extension flags: IsSync

// The management-date values that stand for "the print limit".
bool is_sentinel(DATE d)
{
    return d == 1.0 || d == 2.0;
}

}  // namespace

// Copies dates and columns together, so the management range never pairs a new date with an old
// column.
void PrintRangeValues::sync_managed()
{
    managed_start_date = start_date;
    managed_end_date = end_date;
    managed_start_id = start_id;
    managed_end_id = end_id;
}

std::span<const platform::DispMember> CPrintRange::dispatch_table(const IPrintRange*)
{
    using C = CPrintRange;
    using namespace platform;
    // Built once, on the first call, and kept for the life of the program, so the returned span
    // stays valid. The numbers are the dispatch ids that late-bound callers use; changing one
    // breaks them.
    static const DispMember table[] = {
        disp_property<&C::get_Document, &C::put_Document>(1, u"Document", VT_UNKNOWN),
        disp_property_as<&C::get_StartDate, &C::put_StartDate, VT_DATE>(2, u"StartDate"),
        disp_property_as<&C::get_EndDate, &C::put_EndDate, VT_DATE>(3, u"EndDate"),
        disp_property<&C::get_StartID, &C::put_StartID>(4, u"StartID", VT_I4),
        disp_property<&C::get_EndID, &C::put_EndID>(5, u"EndID", VT_I4),
        disp_property<&C::get_Name, &C::put_Name>(6, u"Name", VT_BSTR),
        disp_property<&C::get_Heading, &C::put_Heading>(7, u"Heading", VT_BSTR),
        disp_property<&C::get_HeadingPosition, &C::put_HeadingPosition>(8, u"HeadingPosition", VT_I2),
        disp_property<&C::get_HeadingObject, &C::put_HeadingObject>(9, u"HeadingObject", VT_UNKNOWN),
        disp_method<&C::Clone>(10, u"Clone", VT_UNKNOWN),
        disp_method<&C::RecalcDays>(11, u"RecalcDays"),
        disp_method<&C::InsertItem>(12, u"InsertItem"),
        disp_method<&C::DeleteItem>(13, u"DeleteItem"),
        disp_method_byref<&C::GetRangeRect, VT_I4, VT_I4, VT_I4, VT_I4>(14, u"GetRangeRect"),
        disp_method<&C::OnUpdatePositionFromTime>(15, u"OnUpdatePositionFromTime"),
        disp_property_as<&C::get_ManagedStartDate, &C::put_ManagedStartDate, VT_DATE>(16, u"ManagedStartDate"),
        disp_property_as<&C::get_ManagedEndDate, &C::put_ManagedEndDate, VT_DATE>(17, u"ManagedEndDate"),
        disp_property<&C::get_ManagedStartID, &C::put_ManagedStartID>(18, u"ManagedStartID", VT_I4),
        disp_property<&C::get_ManagedEndID, &C::put_ManagedEndID>(19, u"ManagedEndID", VT_I4),
        disp_property<&C::get_IsSync, &C::put_IsSync>(20, u"IsSync", VT_I4),
        disp_method<&C::SyncManagedData>(21, u"SyncManagedData"),
        disp_method<&C::SetFormatID>(22, u"SetFormatID"),
        disp_method<&C::_isOutofRange>(23, u"_isOutofRange"),
        disp_method<&C::_isMinerRange>(24, u"_isMinerRange"),
        disp_method<&C::_isMinerManagedRange>(25, u"_isMinerManagedRange"),
    };
    return table;
}

HRESULT CPrintRange::final_construct()
{
    // A new range counts as modified until a save with fClearDirty succeeds.
    dirty_ = true;
    return S_OK;
}

// ---- document and time scale ----

HRESULT CPrintRange::get_Document(IUnknown** pVal)
{
    return answer_unknown(document_, pVal);
}

HRESULT CPrintRange::put_Document(IUnknown* newVal)
{
    // The old document is released before the new one is tested, so a refused object leaves the
    // range with no document at all.
    document_ = nullptr;
    if (!newVal) return S_OK;
    ComPtr<IPlanwork> plan;
    if (FAILED(newVal->QueryInterface(IID_IPlanwork, plan.put_void())) || !plan) return E_NOINTERFACE;
    // Keeps the object's IUnknown, its COM identity; other faces are queried from it when needed.
    plan->QueryInterface(IID_IUnknown, document_.put_void());
    dirty_ = true;
    return S_OK;
}

ComPtr<IQTimeScale> CPrintRange::time_scale(LONG& show) const
{
    // Set before any early return, so a caller without a time scale still gets a defined value.
    show = 1;
    ComPtr<IQTimeScale> scale;
    if (!document_ || FAILED(document_->QueryInterface(IID_IQTimeScale, scale.put_void()))) return {};
    if (auto plan = ComPtr<IUnknown>(document_).query<IPlanwork>()) plan->get_IsShowHoliday(&show);
    return scale;
}

LONG CPrintRange::column_of(IQTimeScale* scale, DATE date, LONG show)
{
    LONG id = 0;
    // Column 0 is also a real column, so callers cannot tell a failed lookup from the first
    // column.
    if (FAILED(scale->GetID(date, show, &id))) return 0;
    return id;
}

// ---- the print span ----

HRESULT CPrintRange::get_StartDate(DATE* pVal)
{
    return answer(v_.start_date, pVal);
}
HRESULT CPrintRange::get_EndDate(DATE* pVal)
{
    return answer(v_.end_date, pVal);
}

// A date the time scale rejects, or one given without a time scale, is dropped and still answers
// S_OK. The stored column is not changed here: call OnUpdatePositionFromTime afterwards, because a
// RecalcDays that comes first moves the date back to the old column.
HRESULT CPrintRange::put_valid_date(DATE& field, DATE value)
{
    LONG show = 1;
    const auto scale = time_scale(show);
    LONG valid = 0;
    if (scale && SUCCEEDED(scale->get_IsValidDate(value, &valid)) && valid) {
        field = value;
        dirty_ = true;
    }
    return S_OK;
}

HRESULT CPrintRange::put_StartDate(DATE newVal)
{
    return put_valid_date(v_.start_date, newVal);
}
HRESULT CPrintRange::put_EndDate(DATE newVal)
{
    return put_valid_date(v_.end_date, newVal);
}

// Works from the date at each call and ignores the stored column, so the answer follows changes in
// the time scale even before the stored columns are refreshed.
HRESULT CPrintRange::column_now(DATE date, LONG* pVal) const
{
    if (!pVal) return E_POINTER;
    LONG show = 1;
    const auto scale = time_scale(show);
    *pVal = scale ? column_of(scale.get(), date, show) : 0;
    return S_OK;
}

HRESULT CPrintRange::get_StartID(LONG* pVal)
{
    return column_now(v_.start_date, pVal);
}
HRESULT CPrintRange::get_EndID(LONG* pVal)
{
    return column_now(v_.end_date, pVal);
}

HRESULT CPrintRange::move_to_column(IQTimeScale* scale, LONG show, LONG id, DATE& date, LONG& column, const DATE* after)
{
    // A date already within the wanted column is kept as it is, rather than being replaced by the
    // time GetTime gives for that column.
    if (column_of(scale, date, show) == id) return S_OK;
    DATE at = 0;
    const HRESULT hr = scale->GetTime(id, show, &at);
    if (FAILED(hr)) return hr;
    // Tested before anything is written, so a refused move leaves both date and column unchanged.
    if (after && !DateLater(at, *after)) return E_INVALIDARG;
    date = at;
    column = id;
    dirty_ = true;
    return S_OK;
}

HRESULT CPrintRange::put_column(LONG id, bool end)
{
    LONG show = 1;
    const auto scale = time_scale(show);
    if (!scale) return S_OK;
    LONG count = 0;
    scale->GetTimeCount(show, &count);
    // The count itself is accepted: with a count of 30, columns 0 to 30 pass and 31 is refused.
    if (id < 0 || id > count) return E_INVALIDARG;
    // Only the end is checked against the other limit; the start is moved without comparing it to
    // the end date.
    if (end) return move_to_column(scale.get(), show, id, v_.end_date, v_.end_id, &v_.start_date);
    // The record keeps 15 bits of the start column.
    if (id > kMaxStartColumn) return E_INVALIDARG;
    return move_to_column(scale.get(), show, id, v_.start_date, v_.start_id, nullptr);
}

HRESULT CPrintRange::put_StartID(LONG newVal)
{
    return put_column(newVal, false);
}
HRESULT CPrintRange::put_EndID(LONG newVal)
{
    return put_column(newVal, true);
}

HRESULT CPrintRange::get_Name(BSTR* pVal)
{
    return answer_text(v_.name, pVal);
}
HRESULT CPrintRange::put_Name(BSTR newVal)
{
    v_.name = text_of(newVal);
    dirty_ = true;
    return S_OK;
}

// ---- rows ----

ComPtr<IUnknown> CPrintRange::row_item(SHORT n, HRESULT& hr, bool& has_root)
{
    has_root = false;
    if (n != 0 && n != 1) {
        hr = E_INVALIDARG;
        return {};
    }
    ComPtr<IRostelDocument> items;
    if (!document_ || FAILED(document_->QueryInterface(IID_IRostelDocument, items.put_void())) || !items) {
        hr = E_FAIL;
        return {};
    }
    hr = S_OK;
    ComPtr<IUnknown> root_unk, item;
    items->get_Root(root_unk.put());
    ComPtr<IRostel> root;
    if (root_unk) root_unk->QueryInterface(IID_IRostel, root.put_void());
    if (!root) return {};
    // Lets callers tell a document without a root from a row without an item, since both return
    // null with S_OK. put_Heading answers S_OK for the first and E_FAIL for the second.
    has_root = true;
    root->FindIndex(n == 0 ? v_.header : v_.footer, item.put());
    return item;
}

HRESULT CPrintRange::get_Heading(SHORT n, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    HRESULT hr = S_OK;
    bool has_root = false;
    const ComPtr<IUnknown> item = row_item(n, hr, has_root);
    if (FAILED(hr)) return hr;
    // No root, or a stored row that names no item: an empty heading.
    return answer_text(item ? GetItemName(item.get()) : std::u16string(), pVal);
}

HRESULT CPrintRange::put_Heading(SHORT n, BSTR newVal)
{
    HRESULT hr = S_OK;
    bool has_root = false;
    const ComPtr<IUnknown> item = row_item(n, hr, has_root);
    if (FAILED(hr)) return hr;
    if (!has_root) return S_OK;
    if (!item) return E_FAIL;
    // The text belongs to the item in the document, not to this range, so the range is not marked
    // modified.
    SetItemName(item.get(), platform::bstr_view(newVal));
    return S_OK;
}

HRESULT CPrintRange::get_HeadingPosition(SHORT n, SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    if (n != 0 && n != 1) {
        *pVal = -1;  // 65535
        return E_INVALIDARG;
    }
    *pVal = n == 0 ? v_.header : v_.footer;
    return S_OK;
}

HRESULT CPrintRange::put_HeadingPosition(SHORT n, SHORT newVal)
{
    if (n != 0 && n != 1) return E_INVALIDARG;
    ComPtr<IRostelDocument> items;
    if (!document_ || FAILED(document_->QueryInterface(IID_IRostelDocument, items.put_void())) || !items) return E_FAIL;
    // Without a root there are no rows to check against, so the stored row stays and S_FALSE tells
    // the caller so.
    const ComPtr<IUnknown> root = GetItemDocumentRoot(document_.get());
    if (!root) return S_FALSE;
    // A signed comparison: a negative row passes.
    if (newVal >= GetItemChildCount(root.get())) return E_INVALIDARG;
    (n == 0 ? v_.header : v_.footer) = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CPrintRange::get_HeadingObject(SHORT n, IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    HRESULT hr = S_OK;
    bool has_root = false;
    // The reference row_item obtained is handed over by detach, so the caller must release it.
    // Null with S_OK means the row has no item.
    ComPtr<IUnknown> item = row_item(n, hr, has_root);
    if (FAILED(hr)) return hr;
    *pVal = item.detach();
    return S_OK;
}

// Replaces the content of the item at the row, not the item itself: the given object is cloned,
// the clone is saved to a memory storage, and the existing item loads from it. The item keeps its
// identity and the given object stays outside the document. Without an item to load into, nothing
// happens and the answer is S_OK.
HRESULT CPrintRange::put_HeadingObject(SHORT n, IUnknown* newVal)
{
    ComPtr<IRostel> given;
    if (!newVal || FAILED(newVal->QueryInterface(IID_IRostel, given.put_void())) || !given) return E_NOINTERFACE;
    HRESULT hr = S_OK;
    bool has_root = false;
    const ComPtr<IUnknown> item = row_item(n, hr, has_root);
    if (FAILED(hr)) return hr;
    ComPtr<IPersistStorage> target;
    if (!item || FAILED(item->QueryInterface(IID_IPersistStorage, target.put_void())) || !target) return S_OK;
    ComPtr<IUnknown> clone;
    if (FAILED(hr = given->Clone(clone.put()))) return hr;
    ComPtr<ILockBytes> bytes;
    ComPtr<IStorage> storage;
    if (FAILED(hr = SaveObjectToMemoryStorage(clone.get(), bytes.put(), storage.put()))) return hr;
    return target->Load(storage.get());
}

// Shifts the rows so they stay on the same items. With header 3 and footer 5, an insert at 3 gives
// 4 and 6, an insert at 5 gives 3 and 6, and an insert at 6 changes neither.
HRESULT CPrintRange::InsertItem(SHORT kid)
{
    if (kid <= v_.header) {
        ++v_.header;
        ++v_.footer;
    } else if (kid <= v_.footer) {
        ++v_.footer;
    }
    dirty_ = true;
    return S_OK;
}

HRESULT CPrintRange::DeleteItem(SHORT kid)
{
    // With header 3 and footer 5, deleting row 1 gives 2 and 4, and deleting row 3 gives 3 and 4.
    if (kid < v_.header) {
        --v_.header;
        --v_.footer;
    } else if (kid < v_.footer) {
        --v_.footer;
    }
    if (v_.header < 0) v_.header = 0;
    if (const ComPtr<IUnknown> root = GetItemDocumentRoot(document_.get())) {
        // The count is read at the time of the call, so the item must already be gone from the
        // document: footer 5 of 6 rows drops to 4 only once the count is 5. With no rows left
        // footer becomes -1, and with header 0 GetRangeRect then takes top and bottom both at row
        // 0.
        const SHORT count = GetItemChildCount(root.get());
        if (v_.footer >= count) v_.footer = static_cast<SHORT>(count - 1);
    }
    dirty_ = true;
    return S_OK;
}

// ---- calendar and sheet ----

HRESULT CPrintRange::RecalcDays()
{
    // Here the stored columns lead and the dates follow, the reverse of OnUpdatePositionFromTime.
    // The management range is not touched.
    LONG show = 1;
    const auto scale = time_scale(show);
    if (!scale) return S_OK;
    LONG units = 0;
    scale->get_Units(&units);
    for (auto [id, date] : {std::pair{&v_.start_id, &v_.start_date}, std::pair{&v_.end_id, &v_.end_date}}) {
        // With 30 units an end column of 40 becomes 30, and the end date then moves to the time of
        // column 30.
        if (*id > units) *id = units;
        if (column_of(scale.get(), *date, show) == *id) continue;
        DATE at = 0;
        if (SUCCEEDED(scale->GetTime(*id, show, &at))) {
            *date = at;
            dirty_ = true;
        }
    }
    return S_OK;
}

// Here the dates lead: both stored columns are recomputed from them. A date the time scale cannot
// place gets column 0.
HRESULT CPrintRange::OnUpdatePositionFromTime()
{
    LONG show = 1;
    const auto scale = time_scale(show);
    if (!scale) return S_FALSE;
    v_.start_id = column_of(scale.get(), v_.start_date, show);
    v_.end_id = column_of(scale.get(), v_.end_date, show);
    dirty_ = true;
    return S_OK;
}

HRESULT CPrintRange::GetRangeRect(LONG bPrint, LONG* pLeft, LONG* pTop, LONG* pRight, LONG* pBottom)
{
    if (!pLeft || !pTop || !pRight || !pBottom) return E_POINTER;
    *pLeft = *pTop = *pRight = *pBottom = 0;
    ComPtr<IQSheetDC> sheet;
    if (!document_ || FAILED(document_->QueryInterface(IID_IQSheetDC, sheet.put_void())) || !sheet) return S_OK;
    LONG show = 1;
    // The rectangle ends where the next column begins, so end column 9 is measured at 10; the
    // footer row is treated the same way below.
    LONG right = v_.end_id + 1;
    // With show 0, an end date that is a holiday does not add a column, and the edge is taken at
    // the end column itself.
    if (const auto scale = time_scale(show); scale && show == 0) {
        LONG holiday = 0;
        if (SUCCEEDED(scale->get_IsHolidayDateTime(v_.end_date, &holiday)) && holiday) right = v_.end_id;
    }
    // The first argument picks the axis, 0 for columns and 1 for rows. The columns are the stored
    // ones, so a date set through put_StartDate or put_EndDate shows here only after
    // OnUpdatePositionFromTime.
    sheet->_SHtoLP(0, v_.start_id, 0, pLeft, bPrint);
    sheet->_SHtoLP(0, right, 0, pRight, bPrint);
    sheet->_SHtoLP(1, v_.header, 0, pTop, bPrint);
    sheet->_SHtoLP(1, v_.footer + 1, 0, pBottom, bPrint);
    return S_OK;
}

// ---- the management range ----

// A management date, or the print limit when it is a sentinel or lies outside the print span.
DATE CPrintRange::managed_or_print(DATE managed, DATE print) const
{
    // Only the answer is replaced, never the stored date: a management date hidden by a narrower
    // print span comes back when the span widens again.
    const bool outside = DateLater(v_.start_date, managed) || DateLater(managed, v_.end_date);
    return is_sentinel(managed) || outside ? print : managed;
}

HRESULT CPrintRange::get_ManagedStartDate(DATE* pVal)
{
    return answer(managed_or_print(v_.managed_start_date, v_.start_date), pVal);
}
HRESULT CPrintRange::get_ManagedEndDate(DATE* pVal)
{
    return answer(managed_or_print(v_.managed_end_date, v_.end_date), pVal);
}

HRESULT CPrintRange::put_managed_date(DATE& field, DATE value)
{
    if (!document_) return S_OK;
    // Both print limits are themselves allowed. IsSync is not cleared here, so while it is set the
    // next SyncManagedData, or a save and reload, replaces this date with the print limit.
    if (DateLater(v_.start_date, value) || DateLater(value, v_.end_date)) return E_INVALIDARG;
    field = value;
    dirty_ = true;
    return S_OK;
}

HRESULT CPrintRange::put_ManagedStartDate(DATE newVal)
{
    return put_managed_date(v_.managed_start_date, newVal);
}
HRESULT CPrintRange::put_ManagedEndDate(DATE newVal)
{
    return put_managed_date(v_.managed_end_date, newVal);
}

HRESULT CPrintRange::get_ManagedStartID(LONG* pVal)
{
    // Only a sentinel falls back to the print limit here; unlike get_ManagedStartDate, a date
    // outside the print span still answers its own column.
    const DATE m = v_.managed_start_date;
    return column_now(is_sentinel(m) ? v_.start_date : m, pVal);
}
HRESULT CPrintRange::get_ManagedEndID(LONG* pVal)
{
    const DATE m = v_.managed_end_date;
    return column_now(is_sentinel(m) ? v_.end_date : m, pVal);
}

HRESULT CPrintRange::put_managed_column(LONG id, bool end)
{
    LONG show = 1;
    const auto scale = time_scale(show);
    if (!scale) return S_OK;
    // Checked against the stored print columns, so these must be current before the call. With
    // print columns 5 to 20, both 5 and 20 are accepted.
    if (id < v_.start_id || id > v_.end_id) return E_INVALIDARG;
    if (end)
        return move_to_column(scale.get(), show, id, v_.managed_end_date, v_.managed_end_id, &v_.managed_start_date);
    return move_to_column(scale.get(), show, id, v_.managed_start_date, v_.managed_start_id, nullptr);
}

HRESULT CPrintRange::put_ManagedStartID(LONG newVal)
{
    return put_managed_column(newVal, false);
}
HRESULT CPrintRange::put_ManagedEndID(LONG newVal)
{
    return put_managed_column(newVal, true);
}

HRESULT CPrintRange::get_IsSync(LONG* pVal)
{
    return answer(v_.is_sync, pVal);
}

// The flag is saved with the range, so a change marks it modified.
HRESULT CPrintRange::put_IsSync(LONG newVal)
{
    if (newVal == v_.is_sync) return S_FALSE;
    v_.is_sync = newVal;
    dirty_ = true;
    // The flag must be stored first, because SyncManagedData does nothing while it is clear.
    // Clearing the flag keeps the last copied management range.
    if (newVal) SyncManagedData();
    return S_OK;
}

// The print span's setters do not call this, so after moving the span a caller must do so to bring
// the management range along.
HRESULT CPrintRange::SyncManagedData()
{
    if (!v_.is_sync) return S_FALSE;
    v_.sync_managed();
    dirty_ = true;
    return S_OK;
}

// Chooses the form of the next save. With 0 the record has no extension block, so IsSync and the
// management range are not written and a reload turns IsSync on. Loading sets the revision back to
// 1, so this must be called after a load.
HRESULT CPrintRange::SetFormatID(SHORT nRevision)
{
    if (nRevision != 0 && nRevision != 1) return E_INVALIDARG;
    revision_ = nRevision;
    dirty_ = true;
    return S_OK;
}

// ---- range tests: S_OK for true ----

HRESULT CPrintRange::_isOutofRange(LONG nMin, LONG nMax)
{
    // S_FALSE is also a success code, so callers must compare with S_OK. For limits 0 to 10,
    // columns 9 to 20 overlap and give S_FALSE; 10 to 20 only touch and give S_OK, as does a span
    // whose start and end columns are equal.
    const bool inside = v_.end_id - v_.start_id >= 1 && v_.end_id > nMin && v_.start_id < nMax;
    return inside ? S_FALSE : S_OK;
}
HRESULT CPrintRange::_isMinerRange(LONG, LONG)
{
    // Columns 0 to 6 give S_FALSE and 0 to 5 give S_OK; the arguments play no part.
    return v_.end_id - v_.start_id >= 6 ? S_FALSE : S_OK;
}
HRESULT CPrintRange::_isMinerManagedRange(LONG, LONG)
{
    return S_FALSE;
}

// ---- copies and persistence ----

HRESULT CPrintRange::Clone(IUnknown** ppClone)
{
    if (!ppClone) return E_POINTER;
    return clone_object(controlling_unknown(), ppClone);
}

void CPrintRange::clone_hook(IUnknown* copy)
{
    // The record does not hold the document, so the copy is given this range's own; both then
    // refer to the same one.
    ComPtr<IPrintRange> range;
    if (SUCCEEDED(copy->QueryInterface(IID_IPrintRange, range.put_void())) && range)
        range->put_Document(document_.get());
}

HRESULT CPrintRange::save_stream(IStream* pStm, BOOL fClearDirty)
{
    const bool extended = revision_ >= 1;
    std::uint16_t start = static_cast<std::uint16_t>(v_.start_id & kMaxStartColumn);
    // Start column 300 with an extension is written as 0x812C; the mask above keeps the column
    // itself out of bit 15.
    if (extended) start |= kExtension;
    const common::CountedText name = v_.name.empty() ? common::CountedText{} : common::CountedText{v_.name};
    HRESULT hr = common::write_u16(pStm, start);
    if (SUCCEEDED(hr)) hr = common::write_u16(pStm, static_cast<std::uint16_t>(v_.end_id));
    if (SUCCEEDED(hr)) hr = common::write_i16(pStm, v_.header);
    if (SUCCEEDED(hr)) hr = common::write_i16(pStm, v_.footer);
    if (SUCCEEDED(hr)) hr = common::write_f64(pStm, v_.start_date);
    if (SUCCEEDED(hr)) hr = common::write_f64(pStm, v_.end_date);
    if (SUCCEEDED(hr)) hr = common::WriteCountedString(pStm, name);
    if (SUCCEEDED(hr) && extended) {
        // Revision 1 with IsSync gives 0x0101, without it 0x0001.
        const auto flags = static_cast<std::uint16_t>((revision_ & 0xFF) | (v_.is_sync ? kSyncFlag : 0));
        hr = common::write_u16(pStm, flags);
        if (SUCCEEDED(hr)) hr = common::write_u16(pStm, static_cast<std::uint16_t>(v_.managed_start_id));
        if (SUCCEEDED(hr)) hr = common::write_u16(pStm, static_cast<std::uint16_t>(v_.managed_end_id));
        if (SUCCEEDED(hr)) hr = common::write_f64(pStm, v_.managed_start_date);
        if (SUCCEEDED(hr)) hr = common::write_f64(pStm, v_.managed_end_date);
    }
    if (FAILED(hr)) return hr;
    // Reached only after every write succeeded, so a failed save leaves the range marked as
    // modified.
    if (fClearDirty) dirty_ = false;
    return S_OK;
}

// Reads the whole record into new values first: a record that fails leaves the range as it was.
HRESULT CPrintRange::load_stream(IStream* pStm)
{
    PrintRangeValues v;
    std::uint16_t start = 0, end = 0;
    std::int16_t header = 0, footer = 0;
    common::CountedText name;
    HRESULT hr = common::read_u16(pStm, start);
    if (SUCCEEDED(hr)) hr = common::read_u16(pStm, end);
    if (SUCCEEDED(hr)) hr = common::read_i16(pStm, header);
    if (SUCCEEDED(hr)) hr = common::read_i16(pStm, footer);
    if (SUCCEEDED(hr)) hr = common::read_f64(pStm, v.start_date);
    if (SUCCEEDED(hr)) hr = common::read_f64(pStm, v.end_date);
    if (SUCCEEDED(hr)) hr = common::ReadCountedString(pStm, name);
    if (FAILED(hr)) return hr;
    v.start_id = start & kMaxStartColumn;
    v.end_id = end;
    v.header = header;
    v.footer = footer;
    v.name = name.value_or(u"");
    // A record without an extension block has no flag, so its management range is taken from the
    // print span below.
    v.is_sync = 1;
    if (start & kExtension) {
        std::uint16_t flags = 0;
        if (FAILED(hr = common::read_u16(pStm, flags))) return hr;
        v.is_sync = (flags & kSyncFlag) ? 1 : 0;
        // Any revision from 1 up is read with the same four fields; revision 0 ends after the
        // flags.
        if ((flags & 0xFF) >= 1) {
            std::uint16_t mstart = 0, mend = 0;
            hr = common::read_u16(pStm, mstart);
            if (SUCCEEDED(hr)) hr = common::read_u16(pStm, mend);
            if (SUCCEEDED(hr)) hr = common::read_f64(pStm, v.managed_start_date);
            if (SUCCEEDED(hr)) hr = common::read_f64(pStm, v.managed_end_date);
            if (FAILED(hr)) return hr;
            v.managed_start_id = mstart;
            v.managed_end_id = mend;
        }
    }
    // With the flag set the stored management values give way to the print span, but they still
    // had to be read so that the stream stands after the record.
    if (v.is_sync) v.sync_managed();
    v_ = std::move(v);
    // A range read from a record without the extension is therefore saved with one next time,
    // unless SetFormatID(0) is called first.
    revision_ = 1;
    return InitNew();
}

}  // namespace schedra
