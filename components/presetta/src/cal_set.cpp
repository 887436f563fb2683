// The members of the calendar set: rows, date lines, bases, the standard rows and Clone.
#include "cal_set.h"

#include <common/memory_storage.h>
#include <common/stream_io.h>
#include <platform/com/runtime.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/storage.h>

#include <limits>
#include <penline/ids.h>

namespace presetta {

namespace {

// The length comes from the BSTR's own prefix, so text with embedded nulls is kept whole. A null
// BSTR counts as empty text, as COM convention has it.
std::u16string set_text_of(BSTR text)
{
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

// The caller owns the returned string and frees it. Empty text still gives an allocated BSTR of
// length 0, so a null result can only mean that memory ran out. pVal is not tested here: callers
// check it first.
HRESULT hand_out(std::u16string_view text, BSTR* pVal)
{
    *pVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

// The kinds and modes are tested unsigned, as 16-bit values: a negative value is out of range.
bool in_range(int value, unsigned high)
{
    // The cast turns -1 into 65535, which is above any bound used here, and the sign test keeps
    // out larger negative values whose low 16 bits would fall in range.
    return static_cast<unsigned>(static_cast<USHORT>(value)) <= high && value >= 0;
}

// Needs COM to be initialised on the calling thread. The old line is released before the new one
// is asked for. When SetProperty fails, its code is returned while `out` already holds the new
// object, so callers must go by the result and not by the pointer.
HRESULT make_line(OLE_COLOR color, SHORT width, platform::ComPtr<IQLine2>& out)
{
    out.reset();
    HRESULT hr = CoCreateInstance(CLSID_QLine2, nullptr, CLSCTX_INPROC_SERVER, IID_IQLine2, out.put_void());
    if (FAILED(hr)) return hr;
    if (!out) return E_NOINTERFACE;
    out->put_IsExType(1);
    return out->SetProperty(0, width, color);
}

}  // namespace

// Takes the colours from line_color, so these must be set before the call. The second line is
// attempted only when the first one succeeded. Existing line objects are replaced, not updated: a
// client that still holds one from get_line keeps the old object, which no longer belongs to the
// set.
HRESULT CalSetState::make_lines()
{
    HRESULT hr = make_line(line_color[0], 2, line[0]);
    if (SUCCEEDED(hr)) hr = make_line(line_color[1], 5, line[1]);
    return hr;
}

// The numbers are the DISPIDs that late-bound clients call by, so an existing one must keep its
// meaning; a new member takes a new number. page_of_property repeats 18 and 19 and has to change
// together with them. The table is built once, on the first call, and the returned span stays
// valid because it is static.
std::span<const platform::DispMember> CQCalSet::dispatch_table(const IQCalSet*)
{
    using C = CQCalSet;
    using namespace platform;
    static const DispMember table[] = {
        disp_property<&C::get_Count, &C::put_Count>(1, u"Count", VT_I2),
        disp_property<&C::get_Name, &C::put_Name>(2, u"Name", VT_BSTR),
        disp_property<&C::get_Format, &C::put_Format>(3, u"Format", VT_BSTR),
        disp_property<&C::get_IsLine, &C::put_IsLine>(4, u"IsLine", VT_I4),
        disp_method<&C::Add>(5, u"Add"),
        disp_method<&C::Remove>(6, u"Remove"),
        disp_method<&C::Insert>(7, u"Insert"),
        disp_method<&C::RemoveAll>(8, u"RemoveAll"),
        disp_method<&C::RegLoad>(9, u"RegLoad"),
        disp_method<&C::RegSave>(10, u"RegSave"),
        disp_property<&C::get_ID, &C::put_ID>(11, u"ID", VT_I2),
        disp_method<&C::CreateSystemDefault>(12, u"CreateSystemDefault"),
        disp_property<&C::get_DateLine1, &C::put_DateLine1>(13, u"DateLine1", VT_I2),
        disp_property<&C::get_DateLine2, &C::put_DateLine2>(14, u"DateLine2", VT_I2),
        disp_property<&C::get_DisplayMode, &C::put_DisplayMode>(15, u"DisplayMode", VT_I4),
        disp_method<&C::MoveCalSetItem>(16, u"MoveCalSetItem"),
        disp_method<&C::Clone>(17, u"Clone", VT_UNKNOWN),
        disp_property<&C::get_DateLine1_Color, &C::put_DateLine1_Color>(18, u"DateLine1_Color", VT_UI4, disp_color),
        disp_property<&C::get_DateLine2_Color, &C::put_DateLine2_Color>(19, u"DateLine2_Color", VT_UI4, disp_color),
        disp_method<&C::RegLoadXml>(20, u"RegLoadXml"),
        disp_method<&C::RegSaveXml>(21, u"RegSaveXml"),
        disp_property<&C::get_Title, &C::put_Title>(22, u"Title", VT_BSTR),
        disp_property_get<&C::get_Line1>(23, u"Line1", VT_UNKNOWN),
        disp_property_get<&C::get_Line2>(24, u"Line2", VT_UNKNOWN),
        disp_property<&C::get_DocVersion, &C::put_DocVersion>(25, u"DocVersion", VT_I2),
        disp_property<&C::get_BaseMode, &C::put_BaseMode>(26, u"BaseMode", VT_I2),
        disp_property<&C::get_BaseDate, &C::put_BaseDate>(27, u"BaseDate", VT_R8),
        disp_method<&C::UpdateCache>(28, u"UpdateCache"),
    };
    return table;
}

std::span<const CLSID> CQCalSet::property_pages()
{
    static const CLSID pages[] = {kStockColorPage};
    return pages;
}

// The two date line colours, 18 and 19 in the dispatch table, are edited on the stock colour page.
// Other properties have no page and give null.
const CLSID* CQCalSet::page_of_property(DISPID dispID)
{
    return dispID == 18 || dispID == 19 ? &kStockColorPage : nullptr;
}

// ---- rows -----------------------------------------------------------------------------------

CalItem* CQCalSet::row(SHORT index)
{
    // Negative indexes give null, so members that also accept QCALSET_LINE1 and QCALSET_LINE2 must
    // test for those before they call this. The pointer goes into the vector and is good only
    // until rows are added, removed or moved.
    if (index < 0 || static_cast<std::size_t>(index) >= s_.rows.size()) return nullptr;
    return &s_.rows[static_cast<std::size_t>(index)];
}

// The cast loses nothing for rows added by Add and Insert, since both stop at 32767, the largest
// SHORT.
HRESULT CQCalSet::get_Count(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = static_cast<SHORT>(s_.rows.size());
    return S_OK;
}
// The count follows from the rows, so it cannot be assigned; Add, Insert and Remove change it.
HRESULT CQCalSet::put_Count(SHORT)
{
    return E_NOTIMPL;
}

HRESULT CQCalSet::get_Name(SHORT nIndex, BSTR* pVal)
{
    const CalItem* r = row(nIndex);
    if (!r || !pVal) return E_INVALIDARG;
    return hand_out(r->name, pVal);
}
// A row's name belongs to its kind and is not set by itself; put_ID is the way to another kind.
HRESULT CQCalSet::put_Name(SHORT, BSTR)
{
    return E_NOTIMPL;
}

HRESULT CQCalSet::get_Format(SHORT nIndex, BSTR* pVal)
{
    const CalItem* r = row(nIndex);
    if (!r || !pVal) return E_INVALIDARG;
    return hand_out(r->format, pVal);
}
// The pattern is stored as given, without a check against the row's kind, and a null text makes it
// empty.
HRESULT CQCalSet::put_Format(SHORT nIndex, BSTR newVal)
{
    CalItem* r = row(nIndex);
    if (!r) return E_INVALIDARG;
    r->format = set_text_of(newVal);
    dirty_ = true;
    return S_OK;
}

HRESULT CQCalSet::get_IsLine(SHORT nIndex, LONG* pVal)
{
    const CalItem* r = row(nIndex);
    if (!r || !pVal) return E_INVALIDARG;
    *pVal = r->line;
    return S_OK;
}
HRESULT CQCalSet::put_IsLine(SHORT nIndex, LONG newVal)
{
    CalItem* r = row(nIndex);
    if (!r) return E_INVALIDARG;
    r->line = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CQCalSet::append_row(CalItem item)
{
    // Rows are addressed by 16-bit indexes: a row that could not be reached is not made.
    if (s_.rows.size() >= static_cast<std::size_t>(std::numeric_limits<SHORT>::max())) return E_OUTOFMEMORY;
    // A push_back that runs out of memory leaves the rows as they were, and the dirty flag is set
    // only after it succeeded, so a refused row does not mark the set changed.
    try {
        s_.rows.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    dirty_ = true;
    return S_OK;
}

// Unlike put_ID, this does not refuse a kind outside 0-13: the row is made with the number it was
// given.
HRESULT CQCalSet::Add(SHORT nID, BSTR bstrFormat, LONG bLine)
{
    return append_row(CalItem::make(nID, set_text_of(bstrFormat), bLine));
}

HRESULT CQCalSet::Remove(SHORT nIndex)
{
    if (!row(nIndex)) return E_INVALIDARG;
    s_.rows.erase(s_.rows.begin() + nIndex);
    dirty_ = true;
    return S_OK;
}

// nIndex must name an existing row, so the first row of an empty set has to come from Add. With
// three rows, index 1 and bAfter 0 the new row becomes row 1; with bAfter nonzero it becomes row
// 2. After the last row the position is the end of the list, which insert accepts.
HRESULT CQCalSet::Insert(SHORT nIndex, LONG bAfter, SHORT nID, BSTR bstrFormat, LONG bLine)
{
    if (!row(nIndex)) return E_INVALIDARG;
    if (s_.rows.size() >= static_cast<std::size_t>(std::numeric_limits<SHORT>::max())) return E_OUTOFMEMORY;
    try {
        s_.rows.insert(s_.rows.begin() + nIndex + (bAfter ? 1 : 0), CalItem::make(nID, set_text_of(bstrFormat), bLine));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    dirty_ = true;
    return S_OK;
}

HRESULT CQCalSet::RemoveAll()
{
    s_.rows.clear();
    return S_OK;
}

HRESULT CQCalSet::get_ID(SHORT nIndex, SHORT* pVal)
{
    const CalItem* r = row(nIndex);
    if (!r || !pVal) return E_INVALIDARG;
    *pVal = r->kind;
    return S_OK;
}
HRESULT CQCalSet::put_ID(SHORT nIndex, SHORT newVal)
{
    CalItem* r = row(nIndex);
    // The highest kind is kRowKindCount - 1, that is 13; a bad index and a bad kind give the same
    // error.
    if (!r || !in_range(newVal, kRowKindCount - 1)) return E_INVALIDARG;
    r->set_kind(newVal);
    dirty_ = true;
    return S_OK;
}

HRESULT CQCalSet::MoveCalSetItem(SHORT nIndex, SHORT nNewIndex)
{
    // Equal indexes are answered before either is checked, so S_FALSE says nothing about whether
    // such a row exists.
    if (nIndex == nNewIndex) return S_FALSE;
    if (!row(nIndex) || !row(nNewIndex)) return E_INVALIDARG;
    // nNewIndex is the row's position in the finished list, which is why it needs no correction
    // after the erase. From A B C D, moving 0 to 2 leaves B C D and then gives B C A D; moving 3
    // to 1 gives A D B C. The erase keeps the vector's capacity, so the insert needs no new
    // memory.
    CalItem taken = std::move(s_.rows[static_cast<std::size_t>(nIndex)]);
    s_.rows.erase(s_.rows.begin() + nIndex);
    // The shortened list has a row at the new index unless the row moves to the end.
    s_.rows.insert(s_.rows.begin() + nNewIndex, std::move(taken));
    dirty_ = true;
    return S_OK;
}

// ---- standard rows --------------------------------------------------------------------------

HRESULT CQCalSet::CreateSystemDefault(SHORT nDisplayMode)
{
    // Display modes are numbered 1-7 here but stored as 0-6, so mode 3 is kept as 2. The old rows
    // go first, which means that an unknown number returns its error with the list empty and the
    // date line kinds untouched.
    s_.rows.clear();
    // The mode is taken before the number is checked: an unknown number still changes it.
    s_.display_mode = nDisplayMode - 1;
    const StandardRows* standard = standard_rows(nDisplayMode);
    if (!standard) return E_INVALIDARG;
    s_.rows.push_back(CalItem::make(standard->kind1, std::u16string(standard->pattern1), 1));
    s_.rows.push_back(CalItem::make(standard->kind2, std::u16string(standard->pattern2), 1));
    s_.line_kind[0] = standard->date_line1;
    s_.line_kind[1] = standard->date_line2;
    return InitNew();
}

// ---- date lines -----------------------------------------------------------------------------

HRESULT CQCalSet::get_DateLine1(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = s_.line_kind[0];
    return S_OK;
}
HRESULT CQCalSet::put_DateLine1(SHORT newVal)
{
    return put_line_kind(0, newVal);
}
HRESULT CQCalSet::get_DateLine2(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = s_.line_kind[1];
    return S_OK;
}
HRESULT CQCalSet::put_DateLine2(SHORT newVal)
{
    return put_line_kind(1, newVal);
}
// Accepts kinds 0-13. The -1 that a new set starts with is refused, so it cannot be put back
// through these properties.
HRESULT CQCalSet::put_line_kind(int which, SHORT kind)
{
    if (!in_range(kind, kRowKindCount - 1)) return E_INVALIDARG;
    s_.line_kind[which] = kind;
    dirty_ = true;
    return S_OK;
}

HRESULT CQCalSet::get_DisplayMode(LONG* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = s_.display_mode;
    return S_OK;
}
// Takes the stored form 0-6, one less than the number given to CreateSystemDefault, and leaves the
// rows as they are.
HRESULT CQCalSet::put_DisplayMode(LONG newVal)
{
    if (newVal < 0 || newVal >= kDisplayModeCount) return E_INVALIDARG;
    s_.display_mode = newVal;
    dirty_ = true;
    return S_OK;
}

// The line object is asked first because a client can recolour it directly through the pointer
// from get_line, and line_color would not show that. The kept value answers only when there is no
// line.
HRESULT CQCalSet::get_line_color(int which, OLE_COLOR* pVal)
{
    if (!pVal) return E_INVALIDARG;
    if (s_.line[which]) return s_.line[which]->get_Color(pVal);
    *pVal = s_.line_color[which];
    return S_OK;
}
// Both places are written: line_color so that a later make_lines starts from the same colour, and
// the live object so that it shows at once. The object's UpdateCache comes last so that it runs
// with the new colour in place.
HRESULT CQCalSet::put_line_color(int which, OLE_COLOR color)
{
    s_.line_color[which] = color;
    if (s_.line[which]) {
        s_.line[which]->put_Color(color);
        s_.line[which]->UpdateCache();
    }
    dirty_ = true;
    return S_OK;
}
HRESULT CQCalSet::get_DateLine1_Color(OLE_COLOR* pVal)
{
    return get_line_color(0, pVal);
}
HRESULT CQCalSet::put_DateLine1_Color(OLE_COLOR newVal)
{
    return put_line_color(0, newVal);
}
HRESULT CQCalSet::get_DateLine2_Color(OLE_COLOR* pVal)
{
    return get_line_color(1, pVal);
}
HRESULT CQCalSet::put_DateLine2_Color(OLE_COLOR newVal)
{
    return put_line_color(1, newVal);
}

// Hands out the set's own line, not a copy, with a reference the caller releases. Changes made
// through it do not reach dirty_, so the client should call UpdateCache on the set afterwards. A
// missing line gives S_FALSE and null.
HRESULT CQCalSet::get_line(int which, IUnknown** pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = nullptr;
    if (!s_.line[which]) return S_FALSE;
    return s_.line[which]->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}
HRESULT CQCalSet::get_Line1(IUnknown** pVal)
{
    return get_line(0, pVal);
}
HRESULT CQCalSet::get_Line2(IUnknown** pVal)
{
    return get_line(1, pVal);
}

// Besides passing the call on to both lines, this marks the set changed, which covers edits made
// directly on a line object.
HRESULT CQCalSet::UpdateCache()
{
    for (auto& line : s_.line)
        if (line) line->UpdateCache();
    dirty_ = true;
    return S_OK;
}

// ---- title and version ----------------------------------------------------------------------

HRESULT CQCalSet::get_Title(BSTR* pVal)
{
    if (!pVal) return E_INVALIDARG;
    return hand_out(title_, pVal);
}
HRESULT CQCalSet::put_Title(BSTR newVal)
{
    // The title lives outside s_ and outside the stored form, so a new title leaves the dirty flag
    // alone and loading a state does not replace it.
    title_ = set_text_of(newVal);
    return S_OK;
}

HRESULT CQCalSet::get_DocVersion(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = s_.version;
    return S_OK;
}
HRESULT CQCalSet::put_DocVersion(SHORT newVal)
{
    // Versions 0-3 are accepted, and a new set starts at 3.
    if (!in_range(newVal, 3)) return E_INVALIDARG;
    s_.version = newVal;
    dirty_ = true;
    return S_OK;
}

// ---- counting bases -------------------------------------------------------------------------

HRESULT CQCalSet::get_BaseMode(SHORT nIndex, SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    // The two date lines share the index parameter with the rows through negative values: -nIndex
    // - 1 turns -1 into element 0 and -2 into element 1. This test must come before row(), which
    // refuses negative indexes.
    if (nIndex == QCALSET_LINE1 || nIndex == QCALSET_LINE2) {
        *pVal = s_.line_base_mode[-nIndex - 1];
        return S_OK;
    }
    const CalItem* r = row(nIndex);
    if (!r) return E_INVALIDARG;
    *pVal = r->base_mode;
    return S_OK;
}
// Set the mode before the date: put_BaseDate stores nothing unless the mode is already 3. Changing
// the mode leaves the stored date alone, so a date entered earlier is still there when the mode
// returns to 3.
HRESULT CQCalSet::put_BaseMode(SHORT nIndex, SHORT newVal)
{
    if (newVal < -1 || newVal > 3) return E_INVALIDARG;
    if (nIndex == QCALSET_LINE1 || nIndex == QCALSET_LINE2) {
        s_.line_base_mode[-nIndex - 1] = newVal;
    } else {
        CalItem* r = row(nIndex);
        if (!r) return E_INVALIDARG;
        r->base_mode = newVal;
    }
    dirty_ = true;
    return S_OK;
}

// The two index forms answer differently when the mode is not 3: a date line gives E_INVALIDARG,
// while a row gives S_OK with 0.0. The output is zeroed first, so it is defined on both paths.
HRESULT CQCalSet::get_BaseDate(SHORT nIndex, DATE* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = 0.0;
    if (nIndex == QCALSET_LINE1 || nIndex == QCALSET_LINE2) {
        const int which = -nIndex - 1;
        if (s_.line_base_mode[which] != kBaseOwnDate) return E_INVALIDARG;
        *pVal = s_.line_base_date[which].value;
        return S_OK;
    }
    const CalItem* r = row(nIndex);
    if (!r) return E_INVALIDARG;
    if (r->base_mode == kBaseOwnDate) *pVal = r->base_date.value;
    return S_OK;
}
// When the mode is not 3 the date is dropped with S_FALSE and the set is not marked changed.
// S_FALSE is a success code, so a caller testing with FAILED will not notice.
HRESULT CQCalSet::put_BaseDate(SHORT nIndex, DATE newVal)
{
    Moment* target = nullptr;
    if (nIndex == QCALSET_LINE1 || nIndex == QCALSET_LINE2) {
        const int which = -nIndex - 1;
        if (s_.line_base_mode[which] != kBaseOwnDate) return S_FALSE;
        target = &s_.line_base_date[which];
    } else {
        CalItem* r = row(nIndex);
        if (!r) return E_INVALIDARG;
        if (r->base_mode != kBaseOwnDate) return S_FALSE;
        target = &r->base_date;
    }
    *target = {newVal, true};
    dirty_ = true;
    return S_OK;
}

// ---- Clone ----------------------------------------------------------------------------------

HRESULT CQCalSet::Clone(IUnknown** ppUnk)
{
    if (!ppUnk) return E_INVALIDARG;
    *ppUnk = nullptr;
    // The copy goes through the stored form because copying s_ would copy the line pointers, and
    // both sets would then share the same line objects. Whatever the stored form leaves out must
    // be carried over by hand, as the title is below.
    common::MemoryStorage memory;
    HRESULT hr = common::CreateMemoryStorage(memory);
    if (FAILED(hr)) return hr;
    // A borrowed pointer: `memory` owns the storage and has to live until the Load below is done.
    IStorage* const storage = memory.storage.get();
    // Saving into a storage leaves the set clean, as any storage save does; the copy must not
    // change the original's dirty state.
    const bool was_dirty = dirty_;
    hr = static_cast<IPersistStorage*>(this)->Save(storage, FALSE);
    // Put back before the result is checked, so a failed save leaves the flag as it was too.
    dirty_ = was_dirty;
    if (FAILED(hr)) return hr;
    auto copy = CQCalSet::make();
    if (!copy) return E_OUTOFMEMORY;
    hr = static_cast<IPersistStorage*>(copy.get())->Load(storage);
    if (FAILED(hr)) return hr;
    // The title is kept outside the stored form; a copy carries it too.
    copy->title_ = title_;
    // QueryInterface takes the caller's reference; the local pointer drops its own on return. On
    // the error paths above, that release destroys the copy and *ppUnk stays null.
    return copy->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppUnk));
}

}  // namespace presetta
