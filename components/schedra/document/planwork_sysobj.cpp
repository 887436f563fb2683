// The project document as the host of its print form: the system fields a form shows (texts and
// dates of the project, its page and term, and the user's texts kept in the system strings), the
// drawing of the schedule into the form's system object, and the form options stream that a
// system draw object keeps with its own properties.
#include <chronoruler/iqtimescale.h>
#include <common/stream_io.h>
#include <platform/com/color.h>
#include <platform/com/datetime.h>
#include <platform/storage/font.h>
#include <platform/storage/ole_persist.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <schedra/iprintrange.h>
#include <sysquote/iqsysquote.h>

#include <platform/text/format.h>

#include "by_name.h"
#include "planwork.h"
#include "schedra_strings.h"

namespace schedra {

using platform::ComPtr;

IUnknown* planwork_controlling_unknown(CPlanwork* doc)
{
    return doc->controlling_unknown();
}

namespace {

// The fixed fields: the form's draw-object kind that shows each (8 text, 9 date, 10 drawing)
// and whether the document supplies the value itself.
struct SysFieldRow {
    SHORT kind;
    LONG own;
};
// Indexed by field number and tied to the two tests below: the rows of kind 9 or 10 are the fields
// sysobj_not_text names from 0 up, and the rows with own 0 are those of sysobj_user_text. Field 8,
// {8, 0}, is thus a text kept in the system strings, while field 9, {9, 1}, is a date the document
// supplies.
constexpr SysFieldRow kSysFieldRows[] = {
    {10, 1}, {8, 0}, {8, 0}, {8, 1}, {9, 1}, {9, 1}, {8, 1}, {8, 1}, {8, 0}, {9, 1},
    {8, 0},  {8, 0}, {8, 0}, {8, 0}, {8, 0}, {8, 0}, {8, 1}, {9, 1}, {9, 1},
};
// Fixed fields are 0 to 18. A new one needs a row and a caption, which the asserts check, and also
// a change to the plain 18 in GetSysCount and in the format and visibility methods, which they do
// not cover.
constexpr SHORT kFixedFieldCount = 19;
static_assert(std::size(kSysFieldRows) == kFixedFieldCount);
static_assert(std::size(strings::kSysFieldCaptions) == kFixedFieldCount);

// Fields that are no text (none, the drawing and the dates).
bool sysobj_not_text(SHORT index)
{
    switch (index) {
    case -1: case 0: case 4: case 5: case 9: case 17: case 18:
        return true;
    default:
        return false;
    }
}
// Fields whose text lives in the system strings under the field's own index.
bool sysobj_user_text(SHORT index)
{
    return index == 1 || index == 2 || index == 8 || (index >= 10 && index <= 15);
}

HRESULT sysobj_text_out(BSTR* out, std::u16string_view text)
{
    *out = platform::bstr_from(text);
    // A null BSTR counts as an empty string, so null is a failure only when there was text to
    // copy.
    return *out || text.empty() ? S_OK : E_OUTOFMEMORY;
}

// The file-name text of the document: what its file face holds, empty without one.
std::u16string sysobj_file_name(IUnknown* doc)
{
    ComPtr<IPersistFile> file;
    LPOLESTR name = nullptr;
    if (FAILED(doc->QueryInterface(IID_IPersistFile, file.put_void())) || !file || FAILED(file->GetCurFile(&name)) ||
        !name)
        return {};
    std::u16string text(name);
    // GetCurFile allocates the name with the task allocator and leaves freeing it to the caller,
    // hence the copy first.
    CoTaskMemFree(name);
    return text;
}

// The form options hold three fonts; only the standard font object is read back.
constexpr CLSID kSysOptionFontClasses[] = {CLSID_StdFont};
// OLE_COLOR is laid out as 0x00BBGGRR, so this is red FF with green and blue C0, a light red. It
// is written when the document has no drawing attributes to ask.
constexpr OLE_COLOR kSysOptionHolidayDefault = 0xC0C0FF;

HRESULT sysobj_write_font(IStream* stm, IFontDisp* font)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = font;  // borrowed: not cleared
    return platform::write_variant_to_stream(v, stm);
}

// A font variant read back: an object of the standard font class, or none.
HRESULT sysobj_read_font(IStream* stm, ComPtr<IFontDisp>& font)
{
    // A null object in the variant is accepted: font stays null and the result is a success, which
    // matches sysobj_write_font storing a null pointer for a missing font.
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = platform::read_variant_from_stream(stm, &v, kSysOptionFontClasses);
    if (FAILED(hr)) return hr;
    if (v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) {
        IUnknown* object = v.vt == VT_DISPATCH ? v.pdispVal : v.punkVal;
        if (object && FAILED(hr = object->QueryInterface(IID_IFontDisp, font.put_void()))) font = nullptr;
    } else {
        hr = DISP_E_TYPEMISMATCH;
    }
    // QueryInterface took a reference of its own for font, so clearing the variant gives up only
    // the one the variant held.
    VariantClear(&v);
    return hr;
}

}  // namespace

// Maps a field number to an extension id, which is one lower: with an extension range of 18 to 25,
// field 19 gives 18 and field 26 gives 25, while field 27 is refused. A true result also proves
// that sysquote_ is set, and callers rely on that to use it without another test.
bool PlanworkSysObj::extension_id(SHORT index, SHORT& id)
{
    IQSysquote* quote = doc().sysquote_.get();
    SHORT lo = 0, hi = 0;
    if (!quote || FAILED(quote->GetExtRange(&lo, &hi))) return false;
    id = static_cast<SHORT>(index - 1);
    return lo <= id && id <= hi;
}

HRESULT PlanworkSysObj::GetSysText(SHORT nField, BSTR* pText)
{
    if (!pText) return E_POINTER;
    if (sysobj_not_text(nField)) return E_INVALIDARG;
    CPlanwork& d = doc();
    if (sysobj_user_text(nField)) return d.sysquote_ ? d.sysquote_->get_SysText(nField, pText) : S_OK;
    switch (nField) {
    case 3:
        return sysobj_text_out(pText, d.name_);
    case 6:
        return sysobj_text_out(pText, platform::format_checked(u"%d", static_cast<int>(d.current_page_)));
    case 7: {
        // The days are turned into the unit of the calendar's display mode: 3 days give 3 in modes
        // 0 to 4, 72 in mode 5 and 4320 in mode 6. The product is formed in long long because 32
        // bits would overflow in mode 6 from 1,491,309 days. Another mode, or no cal_set_, leaves
        // the text empty.
        LONG mode = -1, days = 0;
        if (d.cal_set_) d.cal_set_->get_DisplayMode(&mode);
        if (d.time_scale_) d.time_scale_->get_Days(&days);
        std::u16string term;
        if (mode >= 0 && mode <= 4)
            term = platform::format_checked(strings::kTermDays, static_cast<long long>(days));
        else if (mode == 5)
            term = platform::format_checked(strings::kTermHours, static_cast<long long>(days) * 24);
        else if (mode == 6)
            term = platform::format_checked(strings::kTermMinutes, static_cast<long long>(days) * 1440);
        return sysobj_text_out(pText, term);
    }
    case 16:
        // A name set through SetSysText wins over the one from the file face, even when it is
        // empty, since file_name_ also records that it was set.
        return sysobj_text_out(pText, file_name_ ? *file_name_ : sysobj_file_name(d.self()));
    default: {
        // Fields 0 to 18 are all handled above, so only extension numbers and invalid ones get
        // here.
        SHORT id = 0;
        if (!extension_id(nField, id)) return E_INVALIDARG;
        return d.sysquote_->get_ExtText(id, pText);
    }
    }
}

HRESULT PlanworkSysObj::SetSysText(SHORT nField, BSTR text)
{
    if (sysobj_not_text(nField)) return E_INVALIDARG;
    CPlanwork& d = doc();
    if (sysobj_user_text(nField)) return d.sysquote_ ? d.sysquote_->put_SysText(nField, text) : S_OK;
    switch (nField) {
    case 3:
        return d.put_Name(text);
    // Page and term are worked out when they are read, so there is no text to store; the page is
    // changed through SetPage.
    case 6:
    case 7:
        return E_NOTIMPL;
    case 16:
        file_name_ = text ? std::u16string(platform::bstr_view(text)) : std::u16string();
        return S_OK;
    default: {
        SHORT id = 0;
        if (!extension_id(nField, id)) return E_INVALIDARG;
        return d.sysquote_->put_ExtText(id, text);
    }
    }
}

HRESULT PlanworkSysObj::GetSysDate(SHORT nField, DATE* pDate)
{
    if (!pDate) return E_POINTER;
    CPlanwork& d = doc();
    IQTimeScale* scale = d.time_scale_.get();
    // Fields 17 and 18 take the dates of the current print range and fall back to the ends of the
    // time scale when there is no range or it lacks IPrintRange.
    ComPtr<IPrintRange> range;
    if ((nField == 17 || nField == 18) && d.current_range_)
        d.current_range_->QueryInterface(IID_IPrintRange, range.put_void());
    switch (nField) {
    case 4:
        return scale ? scale->get_StartDate(pDate) : E_FAIL;
    case 5:
        return scale ? scale->get_EndDate(pDate) : E_FAIL;
    case 9:
        *pDate = platform::DateTime::now().value();
        return S_OK;
    case 17:
        if (range) return range->get_ManagedStartDate(pDate);
        return scale ? scale->get_StartDate(pDate) : E_FAIL;
    case 18:
        if (range) return range->get_ManagedEndDate(pDate);
        return scale ? scale->get_EndDate(pDate) : E_FAIL;
    default:
        return E_INVALIDARG;
    }
}

HRESULT PlanworkSysObj::SetSysDate(SHORT, DATE)
{
    return E_NOTIMPL;
}

HRESULT PlanworkSysObj::GetPage(SHORT* pPage)
{
    return doc().get_CurrentPage(pPage);
}
// The page a print form shows while it draws or prints: the project itself does not change, so
// unlike the sheet's CurrentPage this leaves the modified flag alone.
HRESULT PlanworkSysObj::SetPage(SHORT nPage)
{
    CPlanwork& d = doc();
    // Pages count from 1: with max_page_ at 4, pages 1 to 4 are accepted and 0 and 5 are refused.
    if (nPage < 1 || nPage > d.max_page_) return E_INVALIDARG;
    d.current_page_ = nPage;
    return S_OK;
}
HRESULT PlanworkSysObj::GetPageCount(SHORT* pCount)
{
    return doc().get_MaxPage(pCount);
}

HRESULT PlanworkSysObj::GetSysCount(SHORT* pCount)
{
    if (!pCount) return E_POINTER;
    *pCount = kFixedFieldCount;
    SHORT lo = 0, hi = 0;
    // The count runs from field 0 to the last extension field, which is hi + 1: with hi at 18 that
    // field is 19 and the count is 20. A range ending below 18 adds nothing to the 19 fixed
    // fields.
    if (IQSysquote* quote = doc().sysquote_.get(); quote && SUCCEEDED(quote->GetExtRange(&lo, &hi)) && hi >= 18)
        *pCount = static_cast<SHORT>(hi + 2);
    return S_OK;
}

HRESULT PlanworkSysObj::GetClassInfo(BSTR* pTypeName, BSTR* pExtension, BSTR* pDisplayName)
{
    if (!pTypeName || !pExtension || !pDisplayName) return E_POINTER;
    *pTypeName = platform::bstr_from(strings::kHostTypeName);
    *pExtension = platform::bstr_from(strings::kHostExtension);
    *pDisplayName = platform::bstr_from(strings::kHostDisplayName);
    return S_OK;
}

HRESULT PlanworkSysObj::DrawSystem(SHORT nSysID, HDC hDC, RECT* pRect, SHORT nPage)
{
    CPlanwork& d = doc();
    if (const HRESULT hr = d.EnsureDrawHelper(); FAILED(hr)) return hr;
    // The layout and the resolution are renewed before pRect is tested, so a call with a null
    // rectangle brings them up to date and draws nothing.
    d.RecalcSheetLayout();
    d.draw_state().dpi = d.FormDpi();
    if (!pRect) return S_OK;
    // System numbers other than 0 and 1 draw nothing and still succeed.
    if (nSysID == 0) d.DrawWholeSheet(hDC, *pRect, nPage);
    if (nSysID == 1) d.DrawSheetBody(hDC, *pRect, nPage);
    return S_OK;
}

// Three cases in turn: -1 fails, 0 to 18 come from the tables, and other numbers go through
// extension_id and need a name in the system strings. That name is detached into *pCaption, so the
// caller frees it.
HRESULT PlanworkSysObj::GetSysInfo(SHORT nField, SHORT* pKind, BSTR* pCaption, LONG* pHostValue)
{
    if (!pKind || !pCaption || !pHostValue) return E_POINTER;
    *pHostValue = 1;
    if (nField == -1) return E_FAIL;
    if (nField >= 0 && nField < kFixedFieldCount) {
        *pKind = kSysFieldRows[nField].kind;
        *pHostValue = kSysFieldRows[nField].own;
        return sysobj_text_out(pCaption, strings::kSysFieldCaptions[nField]);
    }
    *pHostValue = 0;
    SHORT id = 0;
    if (!extension_id(nField, id)) return E_INVALIDARG;
    platform::Bstr name;
    if (doc().sysquote_->FindName(id, name.put()) != S_OK) return E_INVALIDARG;
    *pKind = 8;
    *pCaption = name.detach();
    return S_OK;
}

HRESULT PlanworkSysObj::GetSysPages(SHORT nField, CAUUID* pPages, SHORT* pReserved)
{
    if (!pPages || !pReserved) return E_POINTER;
    *pReserved = 0;
    // Only the drawing has property pages; other fields get an empty list, which is a success.
    if (nField == 0) return doc().GetPages(pPages);
    *pPages = {0, nullptr};
    return S_OK;
}

HRESULT PlanworkSysObj::UpdateSystem(SHORT)
{
    return doc().RequestNotify(nullptr, -12);
}

HRESULT PlanworkSysObj::GetHostUnknown(IUnknown** ppUnk)
{
    return doc().self()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppUnk));
}

HRESULT PlanworkSysObj::SetGraphelUnknown(IUnknown*)
{
    return S_OK;
}

HRESULT PlanworkSysObj::GetSysFormat(SHORT nField, BSTR* pFormat)
{
    if (!pFormat) return E_POINTER;
    if (nField == -1 || nField == 0) return E_INVALIDARG;
    // quote may be null for fields 1 to 18, hence the test there; once extension_id has agreed it
    // is known to be set.
    IQSysquote* quote = doc().sysquote_.get();
    if (nField >= 1 && nField <= 18) return quote ? quote->get_SysFormat(nField, pFormat) : E_FAIL;
    SHORT id = 0;
    if (!extension_id(nField, id)) return E_INVALIDARG;
    return quote->get_ExtFormat(id, pFormat);
}

HRESULT PlanworkSysObj::SetSysFormat(SHORT nField, BSTR format)
{
    if (nField == -1 || nField == 0) return E_INVALIDARG;
    IQSysquote* quote = doc().sysquote_.get();
    if (nField >= 1 && nField <= 18) return quote ? quote->put_SysFormat(nField, format) : E_FAIL;
    SHORT id = 0;
    if (!extension_id(nField, id)) return E_INVALIDARG;
    return quote->put_ExtFormat(id, format);
}

HRESULT PlanworkSysObj::GetSysVisible(SHORT nField, LONG* pVisible)
{
    if (!pVisible) return E_POINTER;
    IQSysquote* quote = doc().sysquote_.get();
    if (!quote) return E_FAIL;
    // The drawing and the number for no field always count as visible; SetSysVisible answers
    // S_FALSE for them and stores nothing.
    if (nField == -1 || nField == 0) {
        *pVisible = 1;
        return S_OK;
    }
    if (nField >= 1 && nField <= 18) return quote->get_SysVisible(nField, pVisible);
    // A number outside the extension range reads as hidden here, whereas SetSysVisible refuses it
    // with E_INVALIDARG.
    SHORT id = 0;
    if (extension_id(nField, id)) return quote->get_ExtVisible(id, pVisible);
    *pVisible = 0;
    return S_OK;
}

HRESULT PlanworkSysObj::SetSysVisible(SHORT nField, LONG visible)
{
    IQSysquote* quote = doc().sysquote_.get();
    if (!quote) return E_FAIL;
    if (nField == -1 || nField == 0) return S_FALSE;
    if (nField >= 1 && nField <= 18) return quote->put_SysVisible(nField, visible);
    SHORT id = 0;
    if (!extension_id(nField, id)) return E_INVALIDARG;
    return quote->put_ExtVisible(id, visible);
}

HRESULT PlanworkSysObj::NotifyChanged()
{
    return doc().NotifyChanged();
}

// The form options: the meta class's own stream, the three fonts, their three colours and the
// holiday, calendar-area and item-area colours of the drawing attributes.
HRESULT PlanworkSysObj::SavePropertyStream(IStream* pStm, BOOL fClearDirty)
{
    // Nothing written here marks where one part ends, so LoadPropertyStream must read in this same
    // order: meta class, activity, item and calendar fonts, then six 32-bit colours. The meta
    // class part is left out when meta_class_ is missing or cannot persist itself, so both sides
    // must agree on that too.
    if (!pStm) return E_POINTER;
    CPlanwork& d = doc();
    HRESULT hr = S_OK;
    if (ComPtr<IPersistStreamInit> meta;
        d.meta_class_ && SUCCEEDED(d.meta_class_->QueryInterface(IID_IPersistStreamInit, meta.put_void())) && meta)
        if (FAILED(hr = meta->Save(pStm, fClearDirty))) return hr;

    ComPtr<IFontDisp> activity, item, cal;
    d.get_ActivityFont(activity.put());
    d.get_ItemFont(item.put());
    d.get_CalFont(cal.put());
    for (IFontDisp* font : {activity.get(), item.get(), cal.get()})
        if (FAILED(hr = sysobj_write_font(pStm, font))) return hr;

    // Six values are written even without draw_attr_, because the reader expects six in every
    // case.
    OLE_COLOR colors[6] = {0, 0, 0, kSysOptionHolidayDefault, 0, 0};
    d.get_ActivityFontColor(&colors[0]);
    d.get_ItemFontColor(&colors[1]);
    d.get_CalFontColor(&colors[2]);
    if (d.draw_attr_) d.draw_attr_->get_Holiday(&colors[3]);
    d.get_CalendarArea_Color(&colors[4]);
    d.get_ItemArea_Color(&colors[5]);
    for (OLE_COLOR c : colors)
        if (FAILED(hr = common::write_u32(pStm, c))) return hr;
    return S_OK;
}

HRESULT PlanworkSysObj::LoadPropertyStream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    CPlanwork& d = doc();
    HRESULT hr = S_OK;
    if (ComPtr<IPersistStreamInit> meta;
        d.meta_class_ && SUCCEEDED(d.meta_class_->QueryInterface(IID_IPersistStreamInit, meta.put_void())) && meta)
        if (FAILED(hr = meta->Load(pStm))) return hr;

    // Everything is read before anything is applied, so a stream that breaks off changes nothing
    // of the document's own settings.
    ComPtr<IFontDisp> fonts[3];
    for (auto& font : fonts)
        if (FAILED(hr = sysobj_read_font(pStm, font))) return hr;
    std::uint32_t colors[6] = {};
    for (auto& c : colors)
        if (FAILED(hr = common::read_u32(pStm, c))) return hr;

    if (FAILED(hr = d.put_ActivityFont(fonts[0].get()))) return hr;
    {
        // The item font is the document's own, not the first item column's.
        ComPtr<IRostelFieldSet> fields = std::move(d.field_set_);
        hr = d.put_ItemFont(fonts[1].get());
        d.field_set_ = std::move(fields);
        if (FAILED(hr)) return hr;
    }
    if (FAILED(hr = d.put_CalFont(fonts[2].get()))) return hr;
    if (FAILED(hr = d.put_ActivityFontColor(colors[0]))) return hr;
    if (FAILED(hr = d.put_ItemFontColor(colors[1]))) return hr;
    if (FAILED(hr = d.put_CalFontColor(colors[2]))) return hr;
    if (d.draw_attr_) {
        if (FAILED(hr = d.draw_attr_->put_Holiday(colors[3]))) return hr;
        if (FAILED(hr = d.draw_attr_->put_CalendarArea(colors[4]))) return hr;
        if (FAILED(hr = d.draw_attr_->put_ItemArea(colors[5]))) return hr;
    }
    return NotifyChanged();
}

// ---- the class face ----

HRESULT PlanworkSysClass::GetName(BSTR* pName)
{
    return doc().get_Name(pName);
}

HRESULT PlanworkSysClass::ShowProperty(HWND hWnd)
{
    return doc().ShowProperty(hWnd, 3);
}

HRESULT PlanworkSysClass::SetDrawObject(IUnknown* pDrawObj)
{
    CPlanwork& d = doc();
    // The old draw object is let go first: a null argument just detaches it, and if the new one
    // lacks the interface the document holds none.
    d.sys_draw_obj_ = nullptr;
    if (!pDrawObj) return S_OK;
    return pDrawObj->QueryInterface(kIidQDrawObj, d.sys_draw_obj_.put_void());
}

// ---- the faces in the document's interface map ----

HRESULT CPlanwork::query_host_face(REFIID riid, void** ppv)
{
    // The faces are members of the document, not bases, so it cannot be cast to them. Each is cast
    // to the interface asked for before it becomes an IUnknown pointer, and the caller gets it
    // with a reference added.
    IUnknown* face = nullptr;
    if (riid == IID_IQSysObj)
        face = static_cast<IQSysObj*>(&sys_obj_face_);
    else if (riid == IID_IQSysClass)
        face = static_cast<IQSysClass*>(&sys_class_face_);
    else if (riid == IID_IOleClientSite)
        face = static_cast<IOleClientSite*>(&client_site_face_);
    else if (riid == IID_IAdviseSink)
        face = static_cast<IAdviseSink*>(&advise_sink_face_);
    else if (riid == IID_IDataObject)
        face = static_cast<IDataObject*>(&data_object_face_);
    if (!face) return E_NOINTERFACE;
    face->AddRef();
    *ppv = face;
    return S_OK;
}


}  // namespace schedra
