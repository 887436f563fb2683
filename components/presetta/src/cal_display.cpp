// The calendar display settings: members, registry and defaults document, stream and JSON.
#include "cal_display.h"

#include <common/json_forms.h>
#include <common/stock_frame.h>
#include <common/text_convert.h>
#include <platform/storage/ole_persist.h>
#include <platform/ui/service.h>

#include <limits>

#include "font_xml.h"
#include "presetta_strings.h"
#include "registry_values.h"
#include "xml_nodes.h"

namespace presetta {

using common::Json;

namespace {

using reg::calendar_key;
using reg::kProgramKey;
// read_font and write_font must use the same category, or a saved font would not be found again.
constexpr std::u16string_view kCalendarCategory = u"Calendar";
// The first word of the stream form; a newer form is refused.
constexpr DWORD kStreamVersion = 3584;
// The only class a display stream may name: the standard font.
const CLSID kDisplayFontClasses[] = {CLSID_StdFont};

// Takes the length from the BSTR itself, so embedded null characters survive. A null BSTR counts
// as empty text.
std::u16string text_of(BSTR text)
{
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

// Gives the JSON key of a mode's list: mode 3 gives "QCalSetCount03". The mode is added as a
// single character, so it has to lie between 0 and 9. Writer and reader both build their keys
// here.
std::string list_key(int mode)
{
    return std::string("QCalSetCount0") + static_cast<char>('0' + mode);
}

// A value missing from the registry is shown, then its default applies.
DWORD read_or_default(HKEY key, std::u16string_view name, DWORD def)
{
    DWORD value = def;
    if (!reg::read_dword(key, name, value)) {
        // The message comes once for each value: a key that lacks all four values asked for by
        // read_values leads to four messages.
        strings::show_message(strings::format_message(strings::kDwordValueUnreadable, name));
        return def;
    }
    return value;
}

}  // namespace

std::span<const platform::DispMember> CQCalDisplay::dispatch_table(const IQCalDisplay*)
{
    using C = CQCalDisplay;
    using namespace platform;
    // The numbers are the dispatch ids that callers bind to, so an existing one must keep its
    // member. The table is static because the returned span only points at it.
    static const DispMember table[] = {
        disp_method<&C::disp_DoOrganizeDlg>(1, u"DoOrganizeDlg"),
        disp_property<&C::get_CalendarFont, &C::put_CalendarFont>(2, u"CalendarFont", VT_UNKNOWN, disp_font),
        disp_method<&C::LoadDefault>(3, u"LoadDefault"),
        disp_method<&C::SaveDefault>(4, u"SaveDefault"),
        disp_property<&C::get_TimeGrid, &C::put_TimeGrid>(5, u"TimeGrid", VT_I2),
        disp_property<&C::get_ViewHoliday, &C::put_ViewHoliday>(6, u"ViewHoliday", VT_I4),
        disp_property<&C::get_HolidayFill, &C::put_HolidayFill>(7, u"HolidayFill", VT_I4),
        disp_property<&C::get_Sum, &C::put_Sum>(8, u"Sum", VT_I4),
        disp_property<&C::get_WorkDay, &C::put_WorkDay>(9, u"WorkDay", VT_I4),
        disp_method<&C::DeleteAllItems>(10, u"DeleteAllItems"),
        disp_property<&C::get_DefaultID, &C::put_DefaultID>(11, u"DefaultID", VT_I2),
        disp_property<&C::get_Count, &C::put_Count>(12, u"Count", VT_I2),
        disp_property<&C::get_CalID, &C::put_CalID>(13, u"CalID", VT_I2),
        disp_property<&C::get_CalName, &C::put_CalName>(14, u"CalName", VT_BSTR),
        disp_method<&C::AddCalSet>(15, u"AddCalSet"),
        disp_method<&C::RemoveCalSet>(16, u"RemoveCalSet"),
        disp_method<&C::RemoveCalSetAtID>(17, u"RemoveCalSetAtID"),
        disp_method<&C::disp_LoadDefaultFromKey>(18, u"LoadDefaultFromKey"),
        disp_method<&C::disp_SaveDefaultFromKey>(19, u"SaveDefaultFromKey"),
        disp_method<&C::LoadDefaultFromXml>(20, u"LoadDefaultFromXml"),
        disp_method<&C::SaveDefaultFromXml>(21, u"SaveDefaultFromXml"),
    };
    return table;
}

std::span<const CLSID> CQCalDisplay::property_pages()
{
    static const CLSID pages[] = {CLSID_QCalDispProp, kStockFontPage};
    return pages;
}

const CLSID* CQCalDisplay::page_of_property(DISPID dispID)
{
    // Dispatch id 2 is CalendarFont in the table above; the two must stay in step.
    return dispID == 2 ? &kStockFontPage : nullptr;
}

// Automation has no type for a window or key handle, so the dispatch forms take a 64-bit integer
// and narrow it to pointer size before passing it on. The two registry forms below do the same.
HRESULT CQCalDisplay::disp_DoOrganizeDlg(LONGLONG hWnd)
{
    return DoOrganizeDlg(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWnd)));
}
HRESULT CQCalDisplay::disp_LoadDefaultFromKey(LONGLONG hKey)
{
    return LoadDefaultFromKey(static_cast<LONG_PTR>(hKey));
}
HRESULT CQCalDisplay::disp_SaveDefaultFromKey(LONGLONG hKey)
{
    return SaveDefaultFromKey(static_cast<LONG_PTR>(hKey));
}

// ---- frame and font -------------------------------------------------------------------------

HRESULT CQCalDisplay::DoOrganizeDlg(HWND hWnd)
{
    // Without a window from the caller, the active window of the calling thread owns the frame.
    const HWND owner = hWnd ? hWnd : GetActiveWindow();
    IUnknown* objects[] = {static_cast<IQCalDisplay*>(this)};
    // The frame offers the suite's own font page for the system's stock one.
    static const CLSID pages[] = {CLSID_QCalDispProp, kFramedFontPage};
    const std::u16string caption(strings::kCalDisplayCaption);
    // The numbers 1 and 2 are the lengths of objects and pages and have to follow any change to
    // those arrays.
    return common::ShowStockPropertyFrame(owner, caption.c_str(), objects, 1, pages, 2, nullptr);
}

HRESULT CQCalDisplay::get_CalendarFont(IUnknown** pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = nullptr;
    // Having no font is not an error: the caller gets S_OK and a null pointer.
    if (!font_) return S_OK;
    return font_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}

// The display keeps a copy: later changes to the caller's font do not reach it.
HRESULT CQCalDisplay::put_CalendarFont(IUnknown* newVal)
{
    // The old font goes first. A null argument, an object without IFont or a failed copy therefore
    // leaves the display with no font, and the call still answers S_OK.
    font_.reset();
    platform::ComPtr<IFont> given;
    if (newVal && SUCCEEDED(newVal->QueryInterface(given.put())) && given) {
        platform::ComPtr<IFont> copy;
        if (SUCCEEDED(given->Clone(copy.put())) && copy) copy->QueryInterface(font_.put());
    }
    dirty_ = true;
    return S_OK;
}

// ---- values ---------------------------------------------------------------------------------

HRESULT CQCalDisplay::get_TimeGrid(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = values_.time_grid;
    return S_OK;
}
HRESULT CQCalDisplay::put_TimeGrid(SHORT newVal)
{
    // The settings page uses the grid as an index into tables of three, so only 0, 1 and 2 are
    // taken.
    if (newVal < 0 || newVal > 2) return E_INVALIDARG;
    values_.time_grid = newVal;
    return S_OK;
}

// Defines a getter and setter pair for a LONG member. The setter stores whatever it is given, with
// no range check.
#define PRESETTA_LONG_PROPERTY(Name, member)                                                                           \
    HRESULT CQCalDisplay::get_##Name(LONG* pVal)                                                                       \
    {                                                                                                                  \
        if (!pVal) return E_INVALIDARG;                                                                                \
        *pVal = member;                                                                                                \
        return S_OK;                                                                                                   \
    }                                                                                                                  \
    HRESULT CQCalDisplay::put_##Name(LONG newVal)                                                                      \
    {                                                                                                                  \
        member = newVal;                                                                                               \
        return S_OK;                                                                                                   \
    }
// view_holiday and holiday_fill are part of values_, which the registry and the JSON form carry.
// sum_ and work_day_ lie outside it, so neither form keeps them.
PRESETTA_LONG_PROPERTY(ViewHoliday, values_.view_holiday)
PRESETTA_LONG_PROPERTY(HolidayFill, values_.holiday_fill)
PRESETTA_LONG_PROPERTY(Sum, sum_)
PRESETTA_LONG_PROPERTY(WorkDay, work_day_)
#undef PRESETTA_LONG_PROPERTY

HRESULT CQCalDisplay::DeleteAllItems()
{
    // Only cache_ is emptied; the calendar lists and values_ stay as they are.
    cache_.clear();
    return S_OK;
}

HRESULT CQCalDisplay::get_DefaultID(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = values_.default_id;
    return S_OK;
}
HRESULT CQCalDisplay::put_DefaultID(SHORT newVal)
{
    // Zero is allowed and makes the settings page choose the standard calendar of the time grid.
    // The id is not looked up in the lists.
    if (newVal < 0) return E_INVALIDARG;
    values_.default_id = newVal;
    return S_OK;
}

// ---- lists ----------------------------------------------------------------------------------

std::vector<CalEntry>* CQCalDisplay::list(SHORT mode)
{
    // Modes count from 1 and the array from 0, so mode 3 is lists_[2]. The null answer for other
    // modes becomes E_INVALIDARG in the public methods.
    if (mode < 1 || mode > kDisplayModeCount) return nullptr;
    return &lists_[static_cast<std::size_t>(mode - 1)];
}

// Finds a calendar by mode and an index from 1; index 0 gives null, as the standard calendar is
// not listed. The pointer leads into the vector, so it holds only until that list grows or
// shrinks.
CalEntry* CQCalDisplay::entry(SHORT mode, SHORT index)
{
    auto* l = list(mode);
    if (!l || index < 1 || static_cast<std::size_t>(index) > l->size()) return nullptr;
    return &(*l)[static_cast<std::size_t>(index - 1)];
}

HRESULT CQCalDisplay::get_Count(SHORT nMode, SHORT* pVal)
{
    const auto* l = list(nMode);
    // The cast cannot overflow: AddCalSet and read_lists keep to kMaxListedCalendars, and
    // read_json refuses a list longer than a SHORT can count.
    if (!l || !pVal) return E_INVALIDARG;
    *pVal = static_cast<SHORT>(l->size());
    return S_OK;
}
HRESULT CQCalDisplay::put_Count(SHORT, SHORT)
{
    // The count follows from the list and changes only as calendars are added, removed or loaded.
    return E_NOTIMPL;
}

HRESULT CQCalDisplay::get_CalID(SHORT nMode, SHORT nIndex, SHORT* pVal)
{
    const CalEntry* e = entry(nMode, nIndex);
    if (!e || !pVal) return E_INVALIDARG;
    *pVal = e->id;
    return S_OK;
}
HRESULT CQCalDisplay::put_CalID(SHORT nMode, SHORT nIndex, SHORT newVal)
{
    CalEntry* e = entry(nMode, nIndex);
    if (!e) return E_INVALIDARG;
    // Changes the id alone. Rows are stored under a key made from the id, and those under the old
    // id are not moved.
    e->id = newVal;
    return S_OK;
}

HRESULT CQCalDisplay::get_CalName(SHORT nMode, SHORT nIndex, BSTR* pVal)
{
    const CalEntry* e = entry(nMode, nIndex);
    if (!e || !pVal) return E_INVALIDARG;
    *pVal = SysAllocStringLen(e->name.data(), static_cast<UINT>(e->name.size()));
    // An empty name still gets a BSTR of length zero, so null can only mean that memory ran out.
    // The caller frees the string.
    return *pVal ? S_OK : E_OUTOFMEMORY;
}
HRESULT CQCalDisplay::put_CalName(SHORT nMode, SHORT nIndex, BSTR newVal)
{
    CalEntry* e = entry(nMode, nIndex);
    if (!e) return E_INVALIDARG;
    e->name = text_of(newVal);
    return S_OK;
}

HRESULT CQCalDisplay::AddCalSet(SHORT nMode, BSTR bstrName, SHORT nID)
{
    auto* l = list(nMode);
    if (!l) return E_INVALIDARG;
    // A list read from JSON may already be longer than this limit; it is kept, but takes no
    // further calendars.
    if (l->size() >= kMaxListedCalendars) return E_FAIL;
    // The id is not compared with those in the list, so the caller has to pick a free one, as the
    // settings page does.
    l->push_back({nID, text_of(bstrName)});
    return S_OK;
}

// Removing a calendar also deletes its stored rows.
HRESULT CQCalDisplay::RemoveCalSet(SHORT nMode, SHORT nIndex)
{
    auto* l = list(nMode);
    if (!l || !entry(nMode, nIndex)) return E_INVALIDARG;
    // The id is copied out before the erase, because the entry is gone by the time the key is
    // deleted.
    const SHORT id = (*l)[static_cast<std::size_t>(nIndex - 1)].id;
    l->erase(l->begin() + (nIndex - 1));
    // The result is not looked at: a calendar whose rows were never stored has no key, and its
    // removal still succeeds.
    RegDeleteTree(HKEY_CURRENT_USER, calendar_key(id).c_str());
    return S_OK;
}

HRESULT CQCalDisplay::RemoveCalSetAtID(SHORT nMode, SHORT nID)
{
    auto* l = list(nMode);
    if (!l) return E_INVALIDARG;
    // Takes the first entry with the id and passes on its position from 1, so a match at i = 0
    // becomes index 1. An id that is not listed gives E_INVALIDARG.
    for (std::size_t i = 0; i < l->size(); ++i)
        if ((*l)[i].id == nID) return RemoveCalSet(nMode, static_cast<SHORT>(i + 1));
    return E_INVALIDARG;
}

// ---- registry and the defaults document -----------------------------------------------------

void CQCalDisplay::clear_for_load()
{
    // Empties what a load replaces, apart from values_ and font_, which the loading methods set
    // themselves.
    enum_clear();
    cache_.clear();
    for (auto& l : lists_)
        l.clear();
}

void CQCalDisplay::read_values(HKEY key)
{
    // Starts from the struct's own defaults, which remain if the key cannot be opened.
    values_ = DisplayValues{};
    platform::RegKey qcal;
    if (!reg::create_key(key, u"QCal", qcal)) return;
    values_.view_holiday = static_cast<LONG>(read_or_default(qcal.get(), u"ViewHoliday", 1));
    values_.holiday_fill = static_cast<LONG>(read_or_default(qcal.get(), u"HolidayFill", 1));
    // The registry holds 32 bits and the member 16, so only the low half is kept. A negative value
    // written by write_values comes back unchanged: -1 is stored as 0xFFFFFFFF and read as 0xFFFF,
    // which is -1 again.
    values_.time_grid = static_cast<SHORT>(read_or_default(qcal.get(), u"TimeGrid", 0) & 0xFFFF);
    values_.default_id = static_cast<SHORT>(read_or_default(qcal.get(), u"DefaultID", 0) & 0xFFFF);
}

// A count beyond nine would read the values of the next mode: nine entries are all a mode
// keeps in the registry.
void CQCalDisplay::read_lists(HKEY key)
{
    for (int mode = 1; mode <= kDisplayModeCount; ++mode) {
        platform::RegKey qcal;
        DWORD count = 0;
        // The first mode without a readable count ends the whole reading. Lists read before it
        // stay, and the later modes remain empty.
        if (!reg::create_key(key, u"QCal", qcal) ||
            !reg::read_dword(qcal.get(), reg::numbered(u"QCalSetCount", mode), count))
            return;
        const std::size_t taken = std::min<std::size_t>(count, kMaxListedCalendars);
        auto& l = lists_[static_cast<std::size_t>(mode - 1)];
        for (std::size_t p = 1; p <= taken; ++p) {
            // Mode and position share one number: entry 3 of mode 2 is number 23. write_lists uses
            // the same formula.
            const int number = mode * 10 + static_cast<int>(p);
            DWORD id = 0;
            CalEntry e;
            // Both id and name must be readable. If either is missing, a blank entry goes in
            // instead, so that the entries after it keep their positions.
            if (reg::read_dword(qcal.get(), reg::numbered(u"QCalSetID", number), id) &&
                reg::read_text(qcal.get(), reg::numbered(u"QCalSetName", number), e.name))
                e.id = static_cast<SHORT>(id & 0xFFFF);
            else
                e = CalEntry{};
            l.push_back(std::move(e));
        }
    }
}

void CQCalDisplay::write_values(HKEY key) const
{
    platform::RegKey qcal;
    if (!reg::create_key(key, u"QCal", qcal)) return;
    reg::write_dword(qcal.get(), u"ViewHoliday", static_cast<DWORD>(values_.view_holiday));
    reg::write_dword(qcal.get(), u"HolidayFill", static_cast<DWORD>(values_.holiday_fill));
    reg::write_dword(qcal.get(), u"TimeGrid", static_cast<DWORD>(static_cast<LONG>(values_.time_grid)));
    reg::write_dword(qcal.get(), u"DefaultID", static_cast<DWORD>(static_cast<LONG>(values_.default_id)));
}

// Entries past the ninth stay in memory and in the JSON form: their values would overwrite the
// next mode's entries.
void CQCalDisplay::write_lists(HKEY key) const
{
    for (int mode = 1; mode <= kDisplayModeCount; ++mode) {
        platform::RegKey qcal;
        const auto& l = lists_[static_cast<std::size_t>(mode - 1)];
        const std::size_t written = std::min(l.size(), kMaxListedCalendars);
        // As in reading, a failure ends the work for all later modes too.
        if (!reg::create_key(key, u"QCal", qcal) ||
            !reg::write_dword(qcal.get(), reg::numbered(u"QCalSetCount", mode), static_cast<DWORD>(written)))
            return;
        // Values left from a longer list are not deleted. When three entries shrink to two, the
        // third one's values remain, but the count of 2 keeps read_lists away from them.
        for (std::size_t p = 1; p <= written; ++p) {
            const int number = mode * 10 + static_cast<int>(p);
            const CalEntry& e = l[p - 1];
            reg::write_dword(qcal.get(), reg::numbered(u"QCalSetID", number),
                             static_cast<DWORD>(static_cast<LONG>(e.id)));
            // Only the stored text is cut; the name in memory stays whole.
            reg::write_text(qcal.get(), reg::numbered(u"QCalSetName", number), reg::cut_to_text_limit(e.name));
        }
    }
}

bool CQCalDisplay::read_font(IXMLDOMDocument* document)
{
    // The old font goes before the attempt, so a false answer means the display now has none.
    font_.reset();
    IFontDisp* loaded = nullptr;
    if (!LoadFontFromXml(document, kCalendarCategory, &loaded)) return false;
    // The loader hands over its reference, and adopt takes it without adding another.
    font_ = platform::ComPtr<IFontDisp>::adopt(loaded);
    return true;
}

bool CQCalDisplay::write_font(IXMLDOMDocument* document) const
{
    // False also when there is no font to write. SaveDefaultFromXml and SaveDefaultFromKey both
    // decide by this answer what else they store.
    return font_ && SaveFontToXml(document, kCalendarCategory, font_.get());
}

// Runs a step on the defaults document, held only for the step; S_FALSE without the document.
template <typename Step> HRESULT CQCalDisplay::with_defaults_document(Step step)
{
    HRESULT hr = S_FALSE;
    if (defaults_.OpenDefaultsXmlDocument()) hr = step(defaults_.document());
    // A step that saves has to do so before it returns, since the document is let go here.
    defaults_.release();
    return hr;
}

// Works only inside a step of with_defaults_document, while the document is open. Every success
// code becomes S_OK, which leaves S_FALSE to mean that there was no document.
HRESULT CQCalDisplay::save_defaults_document()
{
    const HRESULT hr = defaults_.document()->save(defaults_.path());
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CQCalDisplay::LoadDefault(BSTR)
{
    return with_defaults_document([&](IXMLDOMDocument* document) {
        // The result is not passed on: once the document has been opened, LoadDefault answers
        // S_OK.
        LoadDefaultFromXml(document);
        return S_OK;
    });
}

HRESULT CQCalDisplay::SaveDefault(BSTR)
{
    return with_defaults_document([&](IXMLDOMDocument* document) {
        SaveDefaultFromXml(document);
        return save_defaults_document();
    });
}

HRESULT CQCalDisplay::LoadDefaultFromKey(LONG_PTR hKey)
{
    const HKEY key = reinterpret_cast<HKEY>(hKey);
    // Values and lists come from the caller's key, but the font comes from the defaults document.
    // When that cannot be opened the answer is S_FALSE, with the registry part already loaded.
    clear_for_load();
    read_values(key);
    // Needed because the step below does not run without a document, and the earlier font would
    // then stay.
    font_.reset();
    read_lists(key);
    return with_defaults_document([&](IXMLDOMDocument* document) {
        read_font(document);
        return S_OK;
    });
}

HRESULT CQCalDisplay::SaveDefaultFromKey(LONG_PTR hKey)
{
    const HKEY key = reinterpret_cast<HKEY>(hKey);
    write_values(key);
    write_lists(key);
    // The document is saved only if a font was written into it. Without a font the registry part
    // has still been stored, and the answer is S_OK.
    return with_defaults_document(
        [&](IXMLDOMDocument* document) { return write_font(document) ? save_defaults_document() : S_OK; });
}

HRESULT CQCalDisplay::LoadDefaultFromXml(IUnknown* pXmlDoc)
{
    const auto document = xml::as_document(pXmlDoc);
    if (!document) return S_FALSE;
    // Lists and font are emptied before it is known whether the document has a calendar font. If
    // it has none, they stay empty while values_ keeps its earlier contents.
    clear_for_load();
    font_.reset();
    // Without a calendar font the document holds no calendar defaults.
    if (!read_font(document.get())) return S_OK;
    platform::RegKey program;
    if (!reg::create_key(HKEY_CURRENT_USER, kProgramKey, program)) return E_INVALIDARG;
    read_values(program.get());
    read_lists(program.get());
    return S_OK;
}

HRESULT CQCalDisplay::SaveDefaultFromXml(IUnknown* pXmlDoc)
{
    const auto document = xml::as_document(pXmlDoc);
    if (!document) return S_FALSE;
    // The font decides here as it does in loading: without one, nothing goes to the registry
    // either, and the answer is S_OK.
    if (!write_font(document.get())) return S_OK;
    platform::RegKey program;
    if (!reg::create_key(HKEY_CURRENT_USER, kProgramKey, program)) return E_INVALIDARG;
    write_values(program.get());
    write_lists(program.get());
    return S_OK;
}

// ---- stream ---------------------------------------------------------------------------------

HRESULT CQCalDisplay::save_stream(IStream* pStm, BOOL fClearDirty)
{
    // The stream carries the font alone; the display values and the calendar lists are not part of
    // it.
    if (!pStm) return E_POINTER;
    VARIANT font;
    VariantInit(&font);
    font.vt = VT_DISPATCH;
    // The variant only borrows the pointer, with no reference added, so it must not be cleared in
    // this method.
    font.pdispVal = font_.get();
    const HRESULT hr = platform::write_property_map(pStm, kStreamVersion, std::span<const VARIANT>(&font, 1));
    // The dirty mark goes only after a successful write, and only if the caller asked for that.
    if (SUCCEEDED(hr) && fClearDirty) dirty_ = false;
    return hr;
}

HRESULT CQCalDisplay::load_stream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    VARIANT font;
    VariantInit(&font);
    DWORD version = 0;
    const HRESULT hr =
        platform::read_property_map(pStm, kStreamVersion, std::span<VARIANT>(&font, 1), &version, kDisplayFontClasses);
    if (FAILED(hr)) return hr;
    // IDispatch derives from IUnknown and both pointers share the variant's union, so punkVal
    // serves either type. put_CalendarFont makes its own copy, which is why the variant can be
    // cleared next.
    put_CalendarFont(font.vt == VT_DISPATCH || font.vt == VT_UNKNOWN ? font.punkVal : nullptr);
    VariantClear(&font);
    // Has to follow put_CalendarFont, which sets the mark.
    dirty_ = false;
    return S_OK;
}

// ---- JSON -----------------------------------------------------------------------------------

Json CQCalDisplay::json_value() const
{
    Json j = Json::object();
    j["font"] = common::FontToJson(font_.get());
    // The flags become plain booleans, so a view_holiday of 5 is written as true and read back as
    // 1.
    j["is_viewHoliday"] = values_.view_holiday != 0;
    j["is_holidayFill"] = values_.holiday_fill != 0;
    j["timeGrid"] = values_.time_grid;
    j["default"] = values_.default_id;
    for (int mode = 1; mode <= kDisplayModeCount; ++mode) {
        Json entries = Json::array();
        // Writes the whole list, without the limit that write_lists applies.
        for (const CalEntry& e : lists_[static_cast<std::size_t>(mode - 1)])
            entries.push_back({{"id", e.id}, {"name", common::ToUtf8(e.name)}});
        j[list_key(mode)] = std::move(entries);
    }
    return j;
}

// The whole text is read aside first: a refused text leaves the display as it was.
bool CQCalDisplay::read_json(Json& j)
{
    if (!j.is_object()) return false;
    platform::ComPtr<IFontDisp> font =
        platform::ComPtr<IFontDisp>::adopt(common::JsonToFont(common::JsonGetValue(j, "font")));
    // Missing keys fall back to the same defaults that read_values uses: both flags on, grid 0 and
    // default id 0.
    DisplayValues values;
    values.view_holiday = common::JsonGetBool(j, "is_viewHoliday", true) ? 1 : 0;
    values.holiday_fill = common::JsonGetBool(j, "is_holidayFill", true) ? 1 : 0;
    values.time_grid = static_cast<SHORT>(common::JsonGetInt(j, "timeGrid", 0));
    values.default_id = static_cast<SHORT>(common::JsonGetInt(j, "default", 0));
    Lists lists;
    for (int mode = 1; mode <= kDisplayModeCount; ++mode) {
        Json entries = common::JsonGetValue(j, list_key(mode));
        // A missing list, or one that is not an array, is no error: the mode ends up without
        // calendars.
        if (!entries.is_array()) continue;
        // Entries are addressed by 16-bit indexes.
        if (entries.size() > static_cast<std::size_t>(std::numeric_limits<SHORT>::max())) return false;
        for (Json& e : entries) {
            CalEntry entry;
            // An entry without an id is kept and gets -1.
            entry.id = static_cast<SHORT>(common::JsonGetInt(e, "id", -1));
            entry.name = common::Utf8ToU16(common::JsonGetString(e, "name", ""));
            lists[static_cast<std::size_t>(mode - 1)].push_back(std::move(entry));
        }
    }
    // Nothing from here on can refuse the text, so the display is changed only now. clear_for_load
    // also drops cache_, which belongs to the earlier contents.
    clear_for_load();
    font_ = std::move(font);
    values_ = values;
    lists_ = std::move(lists);
    // A display just loaded counts as unchanged.
    dirty_ = false;
    return true;
}

}  // namespace presetta
