// The meta form as the host of print forms in the form editor: the system fields answered from
// its own system strings, sample dates, the class face and the sample schedule layout drawn
// where a form's schedule goes.
#include <platform/com/datetime.h>
#include <platform/com/memory.h>
#include <platform/gdi/api.h>
#include <platform/text/format.h>

#include <algorithm>
#include <penline/iqline2.h>
#include <presetta/irostelfield.h>

#include "meta_form.h"
#include "templex_strings.h"

namespace templex {

using platform::ComPtr;

namespace {

// The table has a row for field 0 too, so the fixed fields are numbered 0 to this count less one.
constexpr SHORT kFixedFieldCount = static_cast<SHORT>(strings::kFixedFields.size());

HRESULT text_out(BSTR* out, std::u16string_view text)
{
    *out = platform::bstr_from(text);
    // A null string counts as out of memory only when there was text to copy; for an empty text it
    // is an acceptable result.
    return *out || text.empty() ? S_OK : E_OUTOFMEMORY;
}

bool is_fixed_text_field(SHORT nField)
{
    // Field 0 is left out although the fixed table has a row for it: it is the schedule area that
    // DrawSystem paints, and it has no text, format or stored visibility.
    return nField >= 1 && nField < kFixedFieldCount;
}

}  // namespace

// Maps a field number beyond the fixed ones to the identifier the system strings use, which is one
// lower. With an extension range of 18 to 20, field 19 gives 18, field 21 gives 20 and field 22 is
// refused. `id` is written only on success.
bool CVeltaMetaForm::extension_id(SHORT nField, SHORT& id) const
{
    // A true answer also proves that sysquote_ is held, which is why callers use it afterwards
    // without a test of their own.
    if (!sysquote_ || (nField >= -1 && nField < kFixedFieldCount)) return false;
    SHORT lo = 0, hi = 0;
    if (FAILED(sysquote_->GetExtRange(&lo, &hi))) return false;
    // Computed as int, so the lowest SHORT does not wrap round to a large positive number and slip
    // into the range.
    const int wanted = nField - 1;
    if (wanted < lo || wanted > hi) return false;
    id = static_cast<SHORT>(wanted);
    return true;
}

// ---- texts, formats and visibility ------------------------------------------------------------

HRESULT CVeltaMetaForm::GetSysText(SHORT nField, BSTR* pText)
{
    if (!pText) return E_POINTER;
    // The text and format accessors share one sequence: 0 and -1 are refused, fixed fields go to
    // the SysText or SysFormat members, and other numbers go through extension_id to the Ext
    // members. The order matters because extension_id also refuses fixed fields.
    if (nField == 0 || nField == -1) return E_INVALIDARG;
    if (is_fixed_text_field(nField)) return sysquote_ ? sysquote_->get_SysText(nField, pText) : S_OK;
    SHORT id = 0;
    if (!extension_id(nField, id)) return E_INVALIDARG;
    return sysquote_->get_ExtText(id, pText);
}

HRESULT CVeltaMetaForm::SetSysText(SHORT nField, BSTR text)
{
    if (nField == 0 || nField == -1) return E_INVALIDARG;
    if (is_fixed_text_field(nField)) return sysquote_ ? sysquote_->put_SysText(nField, text) : S_OK;
    SHORT id = 0;
    if (!extension_id(nField, id)) return E_INVALIDARG;
    return sysquote_->put_ExtText(id, text);
}

HRESULT CVeltaMetaForm::GetSysFormat(SHORT nField, BSTR* pFormat)
{
    if (!pFormat) return E_POINTER;
    if (nField == 0 || nField == -1) return E_INVALIDARG;
    if (is_fixed_text_field(nField)) return sysquote_ ? sysquote_->get_SysFormat(nField, pFormat) : S_OK;
    SHORT id = 0;
    if (!extension_id(nField, id)) return E_INVALIDARG;
    return sysquote_->get_ExtFormat(id, pFormat);
}

HRESULT CVeltaMetaForm::SetSysFormat(SHORT nField, BSTR format)
{
    if (nField == 0 || nField == -1) return E_INVALIDARG;
    if (is_fixed_text_field(nField)) return sysquote_ ? sysquote_->put_SysFormat(nField, format) : S_OK;
    SHORT id = 0;
    if (!extension_id(nField, id)) return E_INVALIDARG;
    return sysquote_->put_ExtFormat(id, format);
}

// Differs from the text getters in its answers: without system strings it fails, fields 0 and -1
// are reported visible, and an unknown field is reported hidden with S_OK instead of an error.
HRESULT CVeltaMetaForm::GetSysVisible(SHORT nField, LONG* pVisible)
{
    if (!pVisible) return E_POINTER;
    if (!sysquote_) return E_FAIL;
    if (nField == 0 || nField == -1) {
        *pVisible = 1;
        return S_OK;
    }
    if (is_fixed_text_field(nField)) return sysquote_->get_SysVisible(nField, pVisible);
    SHORT id = 0;
    if (!extension_id(nField, id)) {
        *pVisible = 0;
        return S_OK;
    }
    return sysquote_->get_ExtVisible(id, pVisible);
}

HRESULT CVeltaMetaForm::SetSysVisible(SHORT nField, LONG visible)
{
    if (!sysquote_) return E_FAIL;
    // These two are reported as permanently visible by GetSysVisible, so a change is ignored and
    // S_FALSE says so.
    if (nField == 0 || nField == -1) return S_FALSE;
    if (is_fixed_text_field(nField)) return sysquote_->put_SysVisible(nField, visible);
    SHORT id = 0;
    if (!extension_id(nField, id)) return E_INVALIDARG;
    return sysquote_->put_ExtVisible(id, visible);
}

// ---- dates, pages, counts and names -----------------------------------------------------------

HRESULT CVeltaMetaForm::GetSysDate(SHORT nField, DATE* pDate)
{
    if (!pDate) return E_POINTER;
    // Each date field gets the current time as its sample value, so two calls can differ. An
    // invalid clock reading becomes 0.0, and other fields have no date and are refused.
    switch (nField) {
    case 4:
    case 5:
    case 9:
    case 17:
    case 18: {
        const platform::DateTime now = platform::DateTime::now();
        *pDate = now.GetStatus() == platform::DateTime::Status::valid ? static_cast<DATE>(now) : 0.0;
        return S_OK;
    }
    default:
        return E_INVALIDARG;
    }
}

HRESULT CVeltaMetaForm::GetPage(SHORT* pPage)
{
    if (!pPage) return E_POINTER;
    *pPage = 1;
    return S_OK;
}

HRESULT CVeltaMetaForm::GetPageCount(SHORT* pCount)
{
    if (!pCount) return E_POINTER;
    *pCount = 1;
    return S_OK;
}

// Counts the fixed fields plus the extension identifiers from 18 up to the top of the range: a
// range ending at 20 adds 3, while one ending at 17 or lower adds nothing. A failed range query
// leaves the fixed count.
HRESULT CVeltaMetaForm::GetSysCount(SHORT* pCount)
{
    if (!pCount) return E_POINTER;
    *pCount = kFixedFieldCount;
    SHORT lo = 0, hi = 0;
    if (sysquote_ && SUCCEEDED(sysquote_->GetExtRange(&lo, &hi)) && hi >= 18)
        *pCount = static_cast<SHORT>(kFixedFieldCount + (hi - 17));
    return S_OK;
}

HRESULT CVeltaMetaForm::GetClassInfo(BSTR* pTypeName, BSTR* pExtension, BSTR* pDisplayName)
{
    if (!pTypeName || !pExtension || !pDisplayName) return E_POINTER;
    *pTypeName = platform::bstr_from(strings::kHostAppName);
    *pExtension = platform::bstr_from(strings::kHostExtension);
    *pDisplayName = platform::bstr_from(strings::kHostTypeName);
    return S_OK;
}

HRESULT CVeltaMetaForm::GetSysInfo(SHORT nField, SHORT* pKind, BSTR* pCaption, LONG* pHostValue)
{
    if (!pKind || !pCaption || !pHostValue) return E_POINTER;
    if (nField == -1) return E_FAIL;
    // Unlike the text accessors, this accepts field 0, which has a row in the fixed table. The
    // cast is sound because negative numbers are excluded first.
    if (nField >= 0 && nField < kFixedFieldCount) {
        const auto& row = strings::kFixedFields[static_cast<std::size_t>(nField)];
        *pKind = row.kind;
        *pHostValue = row.host_supplied;
        return text_out(pCaption, row.caption);
    }
    *pHostValue = 0;
    SHORT id = 0;
    if (!extension_id(nField, id)) return E_INVALIDARG;
    platform::Bstr name;
    // The test is for S_OK itself, so a success code such as S_FALSE also counts as not found. The
    // name is held in a Bstr until it is handed over, so the refusal frees it.
    if (sysquote_->FindName(id, name.put()) != S_OK) return E_INVALIDARG;
    *pKind = 8;
    *pCaption = name.detach();
    return S_OK;
}

HRESULT CVeltaMetaForm::GetSysPages(SHORT nField, CAUUID* pPages, SHORT* pReserved)
{
    if (!pPages || !pReserved) return E_POINTER;
    *pReserved = 0;
    // Field 0 is the schedule itself, so its pages are those of the meta form. Other fields get an
    // empty list with no allocated array, leaving the caller nothing to free.
    if (nField == 0) return GetPages(pPages);
    *pPages = {0, nullptr};
    return S_OK;
}

HRESULT CVeltaMetaForm::GetHostUnknown(IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    return S_OK;
}

// Sets the same back pointer of the system strings that InitOptions, the loads and final_release
// clear with null before they let the strings go.
HRESULT CVeltaMetaForm::SetGraphelUnknown(IUnknown* pDocUnk)
{
    return sysquote_ ? sysquote_->SetQSysUnknown(pDocUnk) : S_OK;
}

HRESULT CVeltaMetaForm::GetCurFile(LPOLESTR* ppszFileName)
{
    if (ppszFileName) *ppszFileName = nullptr;
    return S_OK;
}

// ---- the class face ---------------------------------------------------------------------------

HRESULT MetaFormClassFace::GetName(BSTR* pName)
{
    if (!pName) return E_POINTER;
    return text_out(pName, strings::kHostAppName);
}

HRESULT MetaFormClassFace::GetExtension(BSTR* pExt)
{
    if (!pExt) return E_POINTER;
    return text_out(pExt, strings::kHostExtension);
}

HRESULT MetaFormClassFace::GetTypeName(BSTR* pName)
{
    if (!pName) return E_POINTER;
    return text_out(pName, strings::kHostTypeName);
}

HRESULT MetaFormClassFace::CreateDefaultForm(IUnknown** ppForm)
{
    // The face holds no state beyond its owner pointer; members that need the form's data are
    // passed on. The raw pointer cannot dangle, since the face is a member of the object it points
    // to.
    return owner_->create_default_form(ppForm);
}

HRESULT MetaFormClassFace::SetDrawObject(IUnknown* pDrawObj)
{
    return owner_->set_draw_object(pDrawObj);
}

HRESULT MetaFormClassFace::GetClassID(CLSID* pClsid)
{
    if (!pClsid) return E_POINTER;
    *pClsid = kHostClassId;
    return S_OK;
}

HRESULT MetaFormClassFace::GetMinSize(LONG* p1, LONG* p2)
{
    if (!p1 || !p2) return E_POINTER;
    *p1 = *p2 = 2000;
    return S_OK;
}

HRESULT MetaFormClassFace::GetMaxSize(LONG* p1, LONG* p2)
{
    if (!p1 || !p2) return E_POINTER;
    *p1 = *p2 = 32000;
    return S_OK;
}

HRESULT MetaFormClassFace::GetClassOptions(LONG* p)
{
    if (!p) return E_POINTER;
    *p = 0;
    return S_OK;
}

// The old draw object is dropped before the new one is queried, so a new object without IQDrawObj
// leaves none held and its error is returned. Null simply clears it.
HRESULT CVeltaMetaForm::set_draw_object(IUnknown* pDrawObj)
{
    draw_obj_.reset();
    if (!pDrawObj) return S_OK;
    return pDrawObj->QueryInterface(draw_obj_.put());
}

// ---- the sample schedule layout ---------------------------------------------------------------

HRESULT CVeltaMetaForm::DrawSystem(SHORT nSysID, HDC hDC, RECT* pRect, SHORT)
{
    // Only field 0 has something to draw; another field, a null context or a null rectangle is
    // passed over with S_OK.
    if (nSysID != 0 || !hDC || !pRect) return S_OK;
    draw_sample_layout(hDC, *pRect);
    return S_OK;
}

namespace {

// The column unit and row height of the sample layout, in the context's logical units.
constexpr int kColumnUnit = 25;
// A calendar row takes one of these heights and an item row two.
constexpr int kRowHeight = 52;

// LineTo leaves out the end point itself and moves the current position, which is why each line
// starts with its own MoveToEx.
void line(HDC dc, int x1, int y1, int x2, int y2)
{
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// The item columns in order, each with its width (0 for an entry that is no column).
struct Column {
    ComPtr<IUnknown> entry;
    int width = 0;
    // Set for an entry that answers IRostelField, even if its width could not be read and stayed
    // 0.
    bool is_field = false;
};

// A failed count gives an empty list, and an entry that cannot be fetched is skipped, so the
// result may be shorter than the set's count.
std::vector<Column> columns_of(IRostelFieldSet* set)
{
    std::vector<Column> columns;
    if (!set) return columns;
    SHORT count = 0;
    if (FAILED(set->get_Count(&count))) return columns;
    for (SHORT i = 0; i < count; ++i) {
        // The set lends its columns: the entry takes a reference of its own.
        IUnknown* lent = nullptr;
        if (FAILED(set->get_Item(i, &lent)) || !lent) continue;
        Column c;
        c.entry = ComPtr<IUnknown>(lent);
        if (auto field = c.entry.query<IRostelField>()) {
            SHORT width = 0;
            if (SUCCEEDED(field->get_Width(&width))) c.width = width;
            c.is_field = true;
        }
        columns.push_back(std::move(c));
    }
    return columns;
}

}  // namespace

// The sample has calendar rows at the top right, item columns at the left and a day grid below the
// calendar. With column widths 10 and 6, two calendar rows and a rectangle starting at 0,0, x0 is
// 16 * 25 = 400 and y0 is 2 * 52 = 104.
void CVeltaMetaForm::draw_sample_layout(HDC dc, const RECT& given)
{
    // The matching RestoreDC at the end gives the caller back its font, pen and current position.
    const int saved = SaveDC(dc);
    // The corners are put in order because the comparisons below rely on left <= right and top <=
    // bottom.
    const int left = std::min(given.left, given.right), right = std::max(given.left, given.right);
    const int top = std::min(given.top, given.bottom), bottom = std::max(given.top, given.bottom);

    const std::vector<Column> columns = columns_of(fieldset_.get());
    int item_width = 0;
    for (const Column& c : columns)
        item_width += c.width;
    SHORT rows = 0;
    if (calset_ && FAILED(calset_->get_Count(&rows))) rows = 0;
    const int x0 = left + item_width * kColumnUnit;
    const int y0 = top + rows * kRowHeight;

    // The calendar header: its lower edge, the row lines, the rows' captions, the day grid.
    if (y0 < bottom) line(dc, left, y0, right, y0);
    if (x0 < right) {
        if (y0 < bottom) {
            for (int y = top + kRowHeight; y < y0; y += kRowHeight)
                line(dc, x0, y, right, y);
            HFONT font = nullptr;
            HGDIOBJ previous = nullptr;
            // The handle belongs to the font object, which calendar_font_ keeps alive while it is
            // selected, so it is put back afterwards but not deleted here.
            if (auto face = calendar_font_.query<IFont>(); face && SUCCEEDED(face->get_hFont(&font)) && font)
                previous = SelectObject(dc, font);
            for (SHORT i = 0; i < rows && top + i * kRowHeight < y0; ++i) {
                platform::Bstr name;
                calset_->get_Name(i, name.put());
                const std::u16string caption =
                    platform::format_checked(strings::kCalendarCaption, std::u16string_view(name.view()));
                RECT box{x0 + 2, top + i * kRowHeight + 1, right, top + (i + 1) * kRowHeight - 1};
                DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &box, DT_SINGLELINE | DT_VCENTER);
            }
            if (previous) SelectObject(dc, previous);
        }
        // Day lines stand three units apart, starting one step in from the edge: with x0 at 400
        // they fall at 475, 550 and so on.
        for (int x = x0 + 3 * kColumnUnit; x < right; x += 3 * kColumnUnit)
            line(dc, x, y0, x, bottom);
    }

    // The item area: its right edge, the columns' own separators and the row lines.
    if (x0 < right) line(dc, x0, top, x0, bottom);
    int x = left;
    for (const Column& c : columns) {
        auto pen_face = c.entry.query<IQLine2>();
        // An entry that is neither a column nor a line is ignored. A line entry has width 0, so it
        // is drawn with its own pen over the edge of the column before it.
        if (!c.is_field && !pen_face) continue;
        x += c.width * kColumnUnit;
        // The width has already been added, so a column beyond the right edge is left undrawn
        // while the running position stays correct.
        if (x >= right) continue;
        LONG_PTR pen = 0;
        HGDIOBJ previous = nullptr;
        if (pen_face && SUCCEEDED(pen_face->CreatePenEx(&pen)) && pen)
            previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(pen));
        line(dc, x, y0, x, bottom);
        if (previous) SelectObject(dc, previous);
    }
    // The first line lies one full item row below the header: with y0 at 104 the lines are at 208,
    // 312 and so on.
    for (int y = y0 + 2 * kRowHeight; y < bottom; y += 2 * kRowHeight)
        line(dc, left, y, right, y);

    RestoreDC(dc, saved);
}

}  // namespace templex
