// The project term template: its members, its stored forms and the time scale it makes.
#include "proj_template.h"

#include <common/json_forms.h>
#include <common/memory_storage.h>
#include <common/stream_io.h>
#include <common/text_convert.h>
#include <platform/com/datetime.h>
#include <platform/com/enum.h>
#include <platform/com/runtime.h>
#include <platform/com/variant.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/ole_persist.h>
#include <platform/ui/window.h>

#include <chronoruler/ids.h>
#include <chronoruler/iqtimescale.h>
#include <cmath>

#include "spanset_strings.h"

namespace spanset {

namespace {

// T is deduced from both arguments, so the pointer and the value must have the same type.
template <typename T> HRESULT answer(T* out, T value)
{
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// The calendar day of a date at 00:00; invalid when the date has no calendar day.
Moment day_of(DATE d)
{
    SYSTEMTIME st{};
    // The finite test comes first, so NaN and infinity do not reach the conversion. Going through
    // SYSTEMTIME also gets dates before 1899-12-30 right, whose fraction counts forward from the
    // whole day: -1.75 is 18:00 on day -1 and gives -1.0, where rounding down would give -2.
    if (!std::isfinite(d) || !VariantTimeToSystemTime(d, &st)) return {0, false};
    st.wHour = st.wMinute = st.wSecond = st.wMilliseconds = 0;
    DATE day = 0;
    if (!SystemTimeToVariantTime(&st, &day)) return {0, false};
    return {day, true};
}

Moment today()
{
    const platform::DateTime now = platform::DateTime::today();
    return now.valid() ? Moment{now.value(), true} : Moment{0, false};
}

// One item per master of a library, each inserted at its index; the box is neither emptied nor
// given a selection.
template <typename Lib> HRESULT fill_combo(Lib* lib, HWND hWnd)
{
    // A missing library is no error: the box gets no items and the window is not even checked.
    if (!lib) return S_OK;
    if (!IsWindow(hWnd)) return E_INVALIDARG;
    SHORT count = 0;
    if (const HRESULT hr = lib->get_Count(&count); FAILED(hr)) return hr;
    for (SHORT i = 0; i < count; ++i) {
        platform::Bstr title;
        // A title that fails ends the filling, and the items inserted before it stay in the box.
        if (const HRESULT hr = lib->get_Title(i, title.put()); FAILED(hr)) return hr;
        std::u16string text(platform::bstr_view(title.get()));
        COMBOBOXEXITEMW item{};
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_OVERLAY | CBEIF_INDENT;
        // Inserting at the index puts these items ahead of any the box already holds, so a second
        // filling lists the masters twice.
        item.iItem = i;
        item.pszText = text.data();
        item.cchTextMax = static_cast<int>(text.size());
        item.iImage = 0;
        item.iSelectedImage = 0;
        item.iOverlay = 2;
        item.iIndent = 0;
        SendMessage(hWnd, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    return S_OK;
}

// The master a library lends at an index (null without a library or entry).
template <typename Lib> platform::ComPtr<IUnknown> lent_master(Lib* lib, SHORT index)
{
    IUnknown* lent = nullptr;
    // A failed lookup is not reported: CreateQTimeScale passes the empty pointer on as a null
    // master.
    if (!lib || FAILED(lib->FindIndex(index, &lent))) return {};
    return platform::ComPtr<IUnknown>::borrow(lent);
}

}  // namespace

// A size fits when whole slots fill the next larger unit. Hours take the divisors of 24 below 24,
// so 8 fits with 3 slots a day and 5 does not; minutes take the divisors of 60 below 60, so 5 fits
// with 12 slots an hour. A day slot is one day.
int slot_size_fits(SHORT unit, SHORT scale)
{
    switch (unit) {
    case 0:
        return scale == 1;
    case 1:
        for (SHORT s : {1, 2, 3, 4, 6, 8, 12})
            if (scale == s) return 1;
        return 0;
    case 2:
        for (SHORT s : {1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30})
            if (scale == s) return 1;
        return 0;
    default:
        return -1;
    }
}

// The numbers are dispatch ids that automation callers may have bound to, so a member keeps its
// number and a new one takes a number not yet used. The combo box members go through their disp_
// forms, since a window handle is no automation type. The table is static because the returned
// span points into it.
std::span<const platform::DispMember> CProjTemplate::dispatch_table(const IProjTemplate*)
{
    using C = CProjTemplate;
    using namespace platform;
    static const DispMember table[] = {
        disp_property<&C::get_Name, &C::put_Name>(1, u"Name", VT_BSTR),
        disp_property<&C::get_StartDate, &C::put_StartDate>(2, u"StartDate", VT_DATE),
        disp_property<&C::get_EndDate, &C::put_EndDate>(3, u"EndDate", VT_DATE),
        disp_property<&C::get_TimeUnit, &C::put_TimeUnit>(4, u"TimeUnit", VT_I2),
        disp_property<&C::get_TimeScale, &C::put_TimeScale>(5, u"TimeScale", VT_I2),
        disp_property<&C::get_WeekMasterID, &C::put_WeekMasterID>(6, u"WeekMasterID", VT_I2),
        disp_property<&C::get_YearMasterID, &C::put_YearMasterID>(7, u"YearMasterID", VT_I2),
        disp_method<&C::Init>(8, u"Init"),
        disp_method<&C::SetWeekMasterLib>(9, u"SetWeekMasterLib"),
        disp_method<&C::SetYearMasterLib>(10, u"SetYearMasterLib"),
        disp_method<&C::disp_SetWeekComboBox>(11, u"SetWeekComboBox"),
        disp_method<&C::disp_SetYearComboBox>(12, u"SetYearComboBox"),
        disp_method<&C::CreateQTimeScale>(13, u"CreateQTimeScale", VT_UNKNOWN),
        disp_method<&C::Clone>(14, u"Clone", VT_UNKNOWN),
        disp_property<&C::get_IsNew, &C::put_IsNew>(15, u"IsNew", VT_I4),
        disp_property<&C::get_IsDirty, &C::put_IsDirty>(16, u"IsDirty", VT_I4),
        disp_method<&C::UpdateQTimeScale>(17, u"UpdateQTimeScale"),
        disp_property<&C::get_DataMinID, &C::put_DataMinID>(18, u"DataMinID", VT_I4),
        disp_property<&C::get_DataMaxID, &C::put_DataMaxID>(19, u"DataMaxID", VT_I4),
        disp_property<&C::get_IsHappy, &C::put_IsHappy>(20, u"IsHappy", VT_I4),
    };
    return table;
}

// The pointer handed out for a library interface belongs to the library's object, so a query made
// on it is answered by the library and not by this template.
HRESULT CProjTemplate::query_extra_interface(REFIID riid, void** ppv)
{
    if (riid == IID_IYMasterLib) return platform::delegate_query(year_lib_.get(), riid, ppv);
    if (riid == IID_IWMasterLib) return platform::delegate_query(week_lib_.get(), riid, ppv);
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
}

// ---- members -------------------------------------------------------------------------------

HRESULT CProjTemplate::get_Name(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = platform::bstr_from(name_);
    // A null string means the copy could not be allocated. Otherwise the caller owns it and frees
    // it, as usual for a BSTR handed out.
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CProjTemplate::put_Name(BSTR newVal)
{
    name_ = std::u16string(platform::bstr_view(newVal));
    return S_OK;
}

HRESULT CProjTemplate::get_StartDate(DATE* pVal)
{
    return answer(pVal, r_.start.value);
}

HRESULT CProjTemplate::put_StartDate(DATE newVal)
{
    // A date without a calendar day is taken as 0 with an invalid status, and the answer is still
    // S_OK. Start and end are not compared here, so they can be set in either order.
    r_.start = day_of(newVal);
    return S_OK;
}

HRESULT CProjTemplate::get_EndDate(DATE* pVal)
{
    return answer(pVal, r_.end.value);
}

HRESULT CProjTemplate::put_EndDate(DATE newVal)
{
    r_.end = day_of(newVal);
    return S_OK;
}

HRESULT CProjTemplate::get_TimeUnit(SHORT* pVal)
{
    return answer(pVal, r_.unit);
}

// Set the unit before the size when both change, because put_TimeScale judges a size by the unit
// held at that moment: with unit 1 a size of 30 is refused, with unit 2 it is accepted.
HRESULT CProjTemplate::put_TimeUnit(SHORT newVal)
{
    if (newVal < 0 || newVal > 2) return E_INVALIDARG;
    r_.unit = newVal;
    return S_OK;
}

HRESULT CProjTemplate::get_TimeScale(SHORT* pVal)
{
    return answer(pVal, r_.scale);
}

HRESULT CProjTemplate::put_TimeScale(SHORT newVal)
{
    switch (slot_size_fits(r_.unit, newVal)) {
    case 1:
        r_.scale = newVal;
        return S_OK;
    case 0:
        return E_INVALIDARG;
    // put_TimeUnit keeps the unit within 0 to 2, but loading from a stream or JSON does not check
    // it. With a unit outside that range the size stays as it was, and S_FALSE still counts as
    // success to a caller testing SUCCEEDED.
    default:
        return S_FALSE;
    }
}

HRESULT CProjTemplate::get_WeekMasterID(SHORT* pVal)
{
    return answer(pVal, r_.week_id);
}

HRESULT CProjTemplate::put_WeekMasterID(SHORT newVal)
{
    // Just the sign is tested. Whether the library has such an entry shows when CreateQTimeScale
    // looks it up, so the index can be set before a library is attached.
    if (newVal < 0) return E_INVALIDARG;
    r_.week_id = newVal;
    return S_OK;
}

HRESULT CProjTemplate::get_YearMasterID(SHORT* pVal)
{
    return answer(pVal, r_.year_id);
}

HRESULT CProjTemplate::put_YearMasterID(SHORT newVal)
{
    if (newVal < 0) return E_INVALIDARG;
    r_.year_id = newVal;
    return S_OK;
}

// Gives a term of one day, today, because the start and end day both count. The master indexes,
// the data ids and the attached libraries keep their values, and the template comes out clean,
// whereas InitNew leaves it dirty.
HRESULT CProjTemplate::Init()
{
    name_ = strings::kNewProjectName;
    is_new_ = 1;
    r_.start = r_.end = today();
    dirty_ = false;
    r_.unit = 0;
    r_.scale = 1;
    is_happy_ = 0;
    return S_OK;
}

HRESULT CProjTemplate::SetWeekMasterLib(IUnknown* pUnk)
{
    // The old library is let go first, so null detaches it. An object without the wanted interface
    // also leaves none attached, and the answer is S_OK all the same.
    week_lib_.reset();
    if (pUnk) pUnk->QueryInterface(week_lib_.put());
    return S_OK;
}

HRESULT CProjTemplate::SetYearMasterLib(IUnknown* pUnk)
{
    year_lib_.reset();
    if (pUnk) pUnk->QueryInterface(year_lib_.put());
    return S_OK;
}

HRESULT CProjTemplate::SetWeekComboBox(HWND hWnd)
{
    return fill_combo(week_lib_.get(), hWnd);
}

HRESULT CProjTemplate::SetYearComboBox(HWND hWnd)
{
    return fill_combo(year_lib_.get(), hWnd);
}

// A number from an automation caller names a window only when it is one of ours.
HRESULT CProjTemplate::disp_SetWeekComboBox(LONGLONG hWnd)
{
    return SetWeekComboBox(reinterpret_cast<HWND>(static_cast<INT_PTR>(hWnd)));
}

HRESULT CProjTemplate::disp_SetYearComboBox(LONGLONG hWnd)
{
    return SetYearComboBox(reinterpret_cast<HWND>(static_cast<INT_PTR>(hWnd)));
}

// Makes a new time scale from the stored term, with the masters looked up by index in the attached
// libraries. Without a library the scale is made with a null master in its place.
HRESULT CProjTemplate::CreateQTimeScale(IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    platform::ComPtr<IQTimeScale> scale;
    HRESULT hr = CoCreateInstance(CLSID_QTimeScale, nullptr, CLSCTX_INPROC_SERVER, IID_IQTimeScale, scale.put_void());
    if (FAILED(hr)) return hr;
    const auto year = lent_master(year_lib_.get(), r_.year_id);
    const auto week = lent_master(week_lib_.get(), r_.week_id);
    scale->put_IsHappy(is_happy_);
    // Both end days belong to the term: start 45422 and end 45426 give 4 + 1 = 5 days.
    const double span = r_.end.value - r_.start.value + 1;
    // lround has no defined result for a value that does not fit, so a span that is not finite or
    // reaches 1e9 goes on as 0 days. An end before the start is passed on as it is: three days
    // earlier gives -3 + 1 = -2.
    const LONG days = std::isfinite(span) && std::fabs(span) < 1e9 ? static_cast<LONG>(std::lround(span)) : 0;
    hr = scale->CreateFromDays(r_.start.value, days, year.get(), week.get(), r_.unit, r_.scale);
    if (FAILED(hr)) return hr;
    // The query takes a reference for the caller, while the local pointer gives up its own on
    // return.
    return scale->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppUnk));
}

HRESULT CProjTemplate::UpdateQTimeScale(IUnknown* pUnk)
{
    // A clean template answers S_OK without looking at pUnk. The mark is read here but not
    // lowered, so further calls repeat the update until, for example, a save or put_IsDirty lowers
    // it.
    if (!dirty_) return S_OK;
    platform::ComPtr<IQTimeScale> scale;
    if (!pUnk || FAILED(pUnk->QueryInterface(scale.put())) || !scale) return E_NOINTERFACE;
    double span = r_.end.value - r_.start.value;
    span = std::isfinite(span) && span >= -3615897.0 && span <= 3615897.0 ? span + 1 : 0;
    // The count includes both end days, so an end 31999 days after the start makes 32000 and
    // passes, and one day more is refused. The test stands before the first call that changes the
    // scale, so a refusal leaves the scale as it was.
    if (std::lround(span) > kMaxTermDays) return E_FAIL;
    scale->put_IsHappy(is_happy_);
    scale->ModifyTerm(r_.start.value, r_.end.value, 1);
    return scale->_updateHappy();
}

HRESULT CProjTemplate::get_IsNew(LONG* pVal)
{
    return answer(pVal, is_new_);
}

HRESULT CProjTemplate::put_IsNew(LONG newVal)
{
    is_new_ = newVal;
    return S_OK;
}

HRESULT CProjTemplate::get_IsDirty(LONG* pVal)
{
    // LONG is spelled out because the two literals are int, while the pointer is to LONG.
    return answer<LONG>(pVal, dirty_ ? 1 : 0);
}

// Bit 0 alone counts: 1 and -1 (VARIANT_TRUE) mark the template, 0 and 2 clear it. The property
// setters do not raise the mark, so a caller that edits the term raises it here if
// UpdateQTimeScale is to act.
HRESULT CProjTemplate::put_IsDirty(LONG newVal)
{
    dirty_ = (newVal & 1) != 0;
    return S_OK;
}

HRESULT CProjTemplate::get_DataMinID(LONG* pVal)
{
    return answer(pVal, data_min_);
}

HRESULT CProjTemplate::put_DataMinID(LONG newVal)
{
    data_min_ = newVal;
    return S_OK;
}

HRESULT CProjTemplate::get_DataMaxID(LONG* pVal)
{
    return answer(pVal, data_max_);
}

HRESULT CProjTemplate::put_DataMaxID(LONG newVal)
{
    data_max_ = newVal;
    return S_OK;
}

HRESULT CProjTemplate::get_IsHappy(LONG* pVal)
{
    return answer(pVal, is_happy_);
}

HRESULT CProjTemplate::put_IsHappy(LONG newVal)
{
    is_happy_ = newVal;
    return S_OK;
}

HRESULT CProjTemplate::GetPages(CAUUID* pPages)
{
    if (!pPages) return E_POINTER;
    // The array of page ids is allocated for the caller, who frees it by the rule of
    // ISpecifyPropertyPages.
    return platform::fill_cauuid(pPages, &CLSID_ProjNewProp, 1);
}

// ---- stream form -----------------------------------------------------------------------------

HRESULT CProjTemplate::save_stream(IStream* pStm, BOOL fClearDirty)
{
    if (!pStm) return E_POINTER;
    // The record is a 4-byte version, two dates of 8 + 4 bytes and four 2-byte numbers: 4 + 24 + 8
    // = 36, as kStreamBytes says. The name, the data ids and the new and happy flags are not in
    // it. After a failed write the rest are skipped and that first error is returned.
    HRESULT hr = common::write_u32(pStm, kStreamVersion);
    for (const Moment* m : {&r_.start, &r_.end}) {
        if (SUCCEEDED(hr)) hr = common::write_f64(pStm, m->value);
        // The status is stored the other way round from the flag: 0 for a valid date, 1 for an
        // invalid one.
        if (SUCCEEDED(hr)) hr = common::write_i32(pStm, m->valid ? 0 : 1);
    }
    for (SHORT v : {r_.unit, r_.scale, r_.week_id, r_.year_id})
        if (SUCCEEDED(hr)) hr = common::write_i16(pStm, v);
    // The mark is cleared once all writes have succeeded, so a failed save leaves the template
    // dirty.
    if (SUCCEEDED(hr) && fClearDirty) dirty_ = false;
    return hr;
}

// The whole record is read before any of it is taken: a stream that ends early or fails, or
// dates that are not numbers, leave the template as it was. The version is read and not judged.
HRESULT CProjTemplate::load_stream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    TemplateRecord loaded;
    std::uint32_t version = 0;
    HRESULT hr = common::read_u32(pStm, version);
    // The fields must be read in the order save_stream writes them, as nothing in the stream names
    // them. Any status other than 0 makes the date invalid.
    for (Moment* m : {&loaded.start, &loaded.end}) {
        std::int32_t status = 0;
        if (SUCCEEDED(hr)) hr = common::read_f64(pStm, m->value);
        if (SUCCEEDED(hr)) hr = common::read_i32(pStm, status);
        m->valid = status == 0;
    }
    for (SHORT* v : {&loaded.unit, &loaded.scale, &loaded.week_id, &loaded.year_id}) {
        std::int16_t value = 0;
        if (SUCCEEDED(hr)) hr = common::read_i16(pStm, value);
        *v = value;
    }
    if (FAILED(hr)) return hr;
    // A date that is no number at all would reach every time scale made from the term.
    if (!std::isfinite(loaded.start.value) || !std::isfinite(loaded.end.value)) return E_FAIL;
    r_ = loaded;
    return S_OK;
}

HRESULT CProjTemplate::GetSizeMax(ULARGE_INTEGER* pCbSize)
{
    if (!pCbSize) return E_POINTER;
    pCbSize->QuadPart = kSizeMax;
    return S_OK;
}

// A new template of this class loaded from this one's storage form.
HRESULT CProjTemplate::Clone(IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    common::MemoryStorage memory;
    HRESULT hr = common::CreateMemoryStorage(memory);
    if (FAILED(hr)) return hr;
    IStorage* const storage = memory.storage.get();
    // The cast picks the storage form, as the stream interfaces have a Save of their own. FALSE
    // says that this is not the storage the template was loaded from.
    if (FAILED(hr = static_cast<IPersistStorage*>(this)->Save(storage, FALSE))) return hr;
    // By the contract of IPersistStorage, an object may not write to its storage between Save and
    // SaveCompleted. Null says that it keeps the storage it had.
    static_cast<IPersistStorage*>(this)->SaveCompleted(nullptr);
    platform::ComPtr<IPersistStorage> copy;
    // The copy starts without holiday libraries, so a caller that wants masters in its time scales
    // attaches them to the copy as well.
    if (FAILED(hr = create_instance(nullptr, IID_IPersistStorage, copy.put_void()))) return hr;
    if (FAILED(hr = copy->Load(storage))) return hr;
    return copy->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppUnk));
}

// ---- JSON --------------------------------------------------------------------------------------

common::Json CProjTemplate::json_value() const
{
    common::Json j = common::Json::object();
    // The keys must match those in read_json. The validity status of the dates is not written, and
    // read_json marks the dates it takes as valid.
    j["name"] = common::ToUtf8(name_);
    j["start"] = common::DateToJson(r_.start.value);
    j["end"] = common::DateToJson(r_.end.value);
    j["timeunit"] = r_.unit;
    j["timescale"] = r_.scale;
    j["wid"] = r_.week_id;
    j["yid"] = r_.year_id;
    return j;
}

bool CProjTemplate::read_json(common::Json& j)
{
    if (!j.is_object()) return false;
    // A missing name becomes empty, while a missing date or number ends the reading with false.
    // Input without "end" therefore leaves the new name and start beside the old end.
    name_ = common::Utf8ToU16(common::JsonGetString(j, "name", ""));
    for (auto [key, date] : {std::pair{"start", &r_.start}, std::pair{"end", &r_.end}}) {
        const common::Json value = common::JsonGetValue(j, key);
        if (value.is_null()) return false;
        *date = Moment{common::JsonToDate(value), true};
    }
    for (auto [key, field] : {std::pair{"timeunit", &r_.unit}, std::pair{"timescale", &r_.scale},
                              std::pair{"wid", &r_.week_id}, std::pair{"yid", &r_.year_id}}) {
        // The default of -1 stands for a missing key, so a key that really holds -1 is refused in
        // the same way.
        const int value = common::JsonGetInt(j, key, -1);
        if (value == -1) return false;
        *field = static_cast<SHORT>(value);
    }
    return true;
}

}  // namespace spanset
