// The stored forms of the time scale: the stream (also inside the storage's "Contents" stream),
// JSON, and the read-only calendar text.
#include <common/json_forms.h>
#include <common/memory_storage.h>
#include <common/stream_io.h>
#include <common/text_convert.h>
#include <platform/com/runtime.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/ole_persist.h>

#include <calrest/ids.h>
#include <cmath>
#include <cstdio>

#include "time_scale.h"

namespace chronoruler {

using common::read_f64;
using common::read_i16;
using common::read_i32;
using common::read_u16;
using common::write_all;
using common::write_f64;
using common::write_i16;
using common::write_i32;
using common::write_u16;

namespace {

// The empty forms of the masters, written in their place when a master is not held: the
// reader always expects both.
constexpr std::size_t kYearFlagBytes = 372;
// The year form is its flag bytes followed by a 16-bit count, while the week form is these bytes
// alone. That is why save_master takes a separate `counted` argument.
constexpr std::size_t kWeekFlagBytes = 35;

// Rejects NaN and infinities only. A finite date passes however far it lies from the present.
bool dates_usable(DATE d)
{
    return std::isfinite(d);
}

// Hands the new master back through its stream interface, so that a caller can fill it from a
// stream or from JSON first and ask for the calendar interface afterwards.
HRESULT create_master(REFCLSID clsid, platform::ComPtr<IPersistStreamInit>& out)
{
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStreamInit, out.put_void());
}

// Writes the master's own stream form. A null master, or one without IPersistStreamInit, gets a
// zero-filled form of the same layout instead: 372 + 2 = 374 bytes for the year master, 35 for the
// week master. The zero count after the year flags says that no records follow.
HRESULT save_master(IUnknown* master, IStream* stream, BOOL clear_dirty, std::size_t empty_bytes, bool counted)
{
    if (master) {
        platform::ComPtr<IPersistStreamInit> persist;
        // The result of Save is final. Falling back to the empty form after a failed Save would
        // put it behind bytes already written and shift everything the reader expects next.
        if (SUCCEEDED(master->QueryInterface(persist.put())) && persist) return persist->Save(stream, clear_dirty);
    }
    std::vector<std::uint8_t> empty(empty_bytes, 0);
    HRESULT hr = write_all(stream, empty);
    if (SUCCEEDED(hr) && counted) hr = write_i16(stream, 0);
    return hr;
}

// Gives the calendar day only and drops the time, so hour slots of one day share one text. A date
// that cannot be split has -1 in each field, which prints as "-001--1--1".
std::string format_date(DATE d)
{
    const auto f = split_date(d);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", f ? f->year : -1, f ? f->month : -1, f ? f->day : -1);
    return text;
}

// Yields an empty text when the master is null, has no IQXml or fails to give its text, so the
// calendar text simply goes without that part.
std::u16string master_text(IUnknown* master)
{
    if (!master) return {};
    platform::ComPtr<IQXml> xml;
    if (FAILED(master->QueryInterface(xml.put())) || !xml) return {};
    BSTR text = nullptr;
    if (FAILED(xml->GetXml(&text))) return {};
    // A null BSTR counts as an empty string. The text is copied by its stored length before it is
    // freed, because GetXml passes ownership of the BSTR to the caller.
    std::u16string out = text ? std::u16string(text, SysStringLen(text)) : std::u16string();
    SysFreeString(text);
    return out + u"\n";
}

// A missing master and one whose conversion throws both become null, which ReadJson answers with a
// newly created master.
common::Json master_json(IUnknown* master)
{
    if (!master) return nullptr;
    try {
        return common::JsonFromSubObject(master);
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace

// ---- stream form ----------------------------------------------------------------------------

void CQTimeScale::on_init_new()
{
    common::InitNewPart(s_.week_master.get());
    common::InitNewPart(s_.year_master.get());
}

bool CQTimeScale::parts_dirty()
{
    return common::PartIsDirty(s_.week_master.get()) || common::PartIsDirty(s_.year_master.get());
}

// The fields carry no tags or lengths, so their order and widths must match ReadStream exactly.
// After the first failure each later step is skipped and that error is returned; what was written
// before it stays in the stream.
HRESULT CQTimeScale::save_stream(IStream* pStm, BOOL fClearDirty)
{
    if (!pStm) return E_POINTER;
    // The counts are stored as 16-bit integers, so overlong lists are refused before the first
    // byte is written.
    if (s_.holidays.size() > kMaxListCount || s_.hours.size() > kMaxListCount) return E_FAIL;
    // The low byte holds the format and bit 8 the is_happy flag. Format 1 with is_happy set gives
    // 0x101; with format 0 the bit is left out whatever is_happy holds.
    const std::uint16_t flags =
        static_cast<std::uint16_t>((s_.format & 0xFF) | (s_.format > 0 && s_.is_happy ? 0x100 : 0));
    HRESULT hr = write_u16(pStm, flags);
    if (SUCCEEDED(hr)) hr = write_i32(pStm, s_.unit);
    if (SUCCEEDED(hr)) hr = write_i16(pStm, s_.scale);
    if (SUCCEEDED(hr)) hr = write_f64(pStm, s_.start.value);
    if (SUCCEEDED(hr)) hr = write_f64(pStm, s_.project_start.value);
    if (SUCCEEDED(hr)) hr = write_f64(pStm, s_.project_end.value);
    if (SUCCEEDED(hr)) hr = write_i32(pStm, s_.days);
    if (SUCCEEDED(hr)) hr = write_i32(pStm, s_.units);
    if (SUCCEEDED(hr)) hr = save_master(s_.year_master.get(), pStm, fClearDirty, kYearFlagBytes, true);
    if (SUCCEEDED(hr)) hr = save_master(s_.week_master.get(), pStm, fClearDirty, kWeekFlagBytes, false);
    if (SUCCEEDED(hr)) hr = write_i16(pStm, static_cast<std::int16_t>(s_.holidays.size()));
    for (const UnitFlag& record : s_.holidays) {
        if (FAILED(hr)) break;
        hr = write_i32(pStm, record.n);
    }
    if (SUCCEEDED(hr)) hr = write_i16(pStm, static_cast<std::int16_t>(s_.hours.size()));
    for (const DayFlag& pattern : s_.hours) {
        if (FAILED(hr)) break;
        hr = pattern.save(pStm);
    }
    return hr;
}

// Every value is checked before it is used: a unit and slot length that make no axis, a term
// beyond the limits, a negative list count or a short stream fail the load, and the object
// stays as it was.
HRESULT CQTimeScale::ReadStream(IStream* stream, TimeScaleState& into) const
{
    std::uint16_t flags = 0;
    std::int32_t unit = 0, days = 0, units = 0;
    std::int16_t scale = 0;
    double start = 0, project_start = 0, project_end = 0;
    HRESULT hr = read_u16(stream, flags);
    if (SUCCEEDED(hr)) hr = read_i32(stream, unit);
    if (SUCCEEDED(hr)) hr = read_i16(stream, scale);
    if (SUCCEEDED(hr)) hr = read_f64(stream, start);
    if (SUCCEEDED(hr)) hr = read_f64(stream, project_start);
    if (SUCCEEDED(hr)) hr = read_f64(stream, project_end);
    if (SUCCEEDED(hr)) hr = read_i32(stream, days);
    if (SUCCEEDED(hr)) hr = read_i32(stream, units);
    if (FAILED(hr)) return hr;
    // Zero days and zero units are accepted here, whereas ReadJson requires both to be positive.
    if (!axis_usable(unit, scale) || days < 0 || days > kMaxDays || units < 0 || units > kMaxUnits ||
        !dates_usable(start) || !dates_usable(project_start) || !dates_usable(project_end))
        return E_FAIL;
    // Undoes the packing of save_stream: 0x101 gives format 1 with is_happy 1, and 0x001 gives
    // format 1 with is_happy 0.
    into.format = flags & 0xFF;
    into.is_happy = (flags & 0x100) ? 1 : 0;
    into.unit = unit;
    into.scale = scale;
    into.start = Moment{start, true};
    into.project_start = Moment{project_start, true};
    into.project_end = Moment{project_end, true};
    into.days = days;
    into.units = units;

    // Both masters load straight from the shared stream, year first. Each must consume exactly its
    // own bytes, since the list counts are read from wherever the week master stops.
    platform::ComPtr<IPersistStreamInit> year, week;
    if (FAILED(hr = create_master(CLSID_YMaster, year))) return hr;
    if (FAILED(hr = year->Load(stream))) return hr;
    if (FAILED(hr = create_master(CLSID_WMaster, week))) return hr;
    if (FAILED(hr = week->Load(stream))) return hr;
    if (FAILED(hr = year->QueryInterface(into.year_master.put()))) return hr;
    if (FAILED(hr = week->QueryInterface(into.week_master.put()))) return hr;

    std::int16_t count = 0;
    if (FAILED(hr = read_i16(stream, count))) return hr;
    if (count < 0) return E_FAIL;
    into.holidays.clear();
    for (int i = 0; i < count; ++i) {
        std::int32_t n = 0;
        if (FAILED(hr = read_i32(stream, n))) return hr;
        into.holidays.emplace_back(n);
    }
    if (FAILED(hr = read_i16(stream, count))) return hr;
    if (count < 0) return E_FAIL;
    into.hours.clear();
    for (int i = 0; i < count; ++i) {
        DayFlag pattern;
        if (FAILED(hr = pattern.load(stream))) return hr;
        into.hours.push_back(std::move(pattern));
    }
    return S_OK;
}

// Shared last step of the stream and JSON loads. The new state goes in first because the rebuild
// works on s_, and the moved holidays gathered for the old state are dropped before it. The format
// is set to 1 only after _updateHoliday has run, so the next save can store the is_happy bit even
// when format 0 was loaded.
void CQTimeScale::AdoptLoaded(TimeScaleState&& loaded)
{
    s_ = std::move(loaded);
    moved_.clear();
    ClearTables();
    _updateHoliday();
    s_.format = 1;
}

HRESULT CQTimeScale::load_stream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    // Reading goes into a local state, so a failure halfway drops it together with its new masters
    // and leaves s_ as it was.
    TimeScaleState loaded = TimeScaleState::fresh();
    const HRESULT hr = ReadStream(pStm, loaded);
    if (FAILED(hr)) return hr;
    AdoptLoaded(std::move(loaded));
    return S_OK;
}

// Makes this time scale a copy of another through the other's storage form.
HRESULT CQTimeScale::Clone(IUnknown* pClone)
{
    // Despite its name, pClone is the source and this object is the one overwritten. A null
    // pointer gets the same answer as an object without IPersistStorage.
    platform::ComPtr<IPersistStorage> source;
    if (!pClone || FAILED(pClone->QueryInterface(source.put())) || !source) return E_NOINTERFACE;
    common::MemoryStorage memory;
    HRESULT hr = common::CreateMemoryStorage(memory);
    if (FAILED(hr)) return hr;
    IStorage* const storage = memory.storage.get();
    // FALSE says that the target is not the storage the source was loaded from, so the source
    // treats this as saving a copy. SaveCompleted must follow to end the state in which it may not
    // write to its storage; null means that it keeps the storage it had.
    if (FAILED(hr = OleSave(source.get(), storage, FALSE))) return hr;
    source->SaveCompleted(nullptr);
    if (FAILED(hr = Load(storage))) return hr;
    storage->Commit(STGC_DEFAULT);
    RebuildSlotTables();
    return S_OK;
}

// ---- XML text --------------------------------------------------------------------------------

std::u16string CQTimeScale::calendar_text() const
{
    static const char* const kUnitWords[] = {"day", "hour", "minute"};
    // A unit outside 0 to 2 gives an empty word instead of reading past the table.
    const char* word = s_.unit >= 0 && s_.unit <= 2 ? kUnitWords[s_.unit] : "";
    std::u16string text =
        common::Utf8ToU16("<Calendar unit=" + std::string(word) + " scale=" + std::to_string(s_.scale) + ">\n");
    text += master_text(s_.year_master.get());
    text += master_text(s_.week_master.get());
    std::string exceptions = "<HolidayExceptions>\n";
    // The walk for slot i reaches the records up to the first one beyond i; a record names slot
    // i exactly when it is reached while i is its own slot.
    const auto& list = s_.holidays;
    // `next` never moves back, so the list is walked once for all slots. With records at slots 2,
    // 2 and 5, both of the first are written at i = 2 and the last at i = 5. With 5 before 3, the
    // record for 3 is reached at i = 5 and skipped, so the list has to be in slot order. Records
    // at or beyond s_.units are not written.
    std::size_t next = 0;
    for (LONG i = 0; i < s_.units && next < list.size(); ++i) {
        for (; next < list.size() && list[next].slot() <= i; ++next) {
            const UnitFlag& record = list[next];
            if (record.slot() != i) continue;
            // The sign of n carries the state: zero or above marks a holiday, below zero a working
            // slot.
            exceptions += "<HolidayException date=" + format_date(SlotToDate(i)) +
                          (record.n >= 0 ? " holiday=true />\n" : " holiday=false />\n");
        }
    }
    exceptions += "</HolidayExceptions>\n</Calendar>";
    text += common::Utf8ToU16(exceptions);
    return text;
}

HRESULT CQTimeScale::GetXml(BSTR* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = platform::bstr_from(calendar_text());
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CQTimeScale::SetXml(BSTR)
{
    return S_OK;
}

// ---- JSON ------------------------------------------------------------------------------------

common::Json CQTimeScale::json_value() const
{
    // The format is not stored; read_json starts from a fresh state and AdoptLoaded sets it to 1.
    // The keys must stay the same as those in ReadJson.
    common::Json j = common::Json::object();
    j["is_happy"] = s_.is_happy != 0;
    j["timeunit"] = s_.unit;
    j["scale"] = s_.scale;
    j["start"] = common::DateToJson(s_.start.value);
    j["prj_start"] = common::DateToJson(s_.project_start.value);
    j["prj_end"] = common::DateToJson(s_.project_end.value);
    j["days"] = s_.days;
    j["units"] = s_.units;
    j["ymaster"] = master_json(s_.year_master.get());
    j["wmaster"] = master_json(s_.week_master.get());
    if (s_.holidays.empty()) {
        j["holidaylist"] = nullptr;
    } else {
        common::Json list = common::Json::array();
        for (const UnitFlag& record : s_.holidays)
            list.push_back(common::Json{{"id", record.n}});
        j["holidaylist"] = std::move(list);
    }
    if (s_.hours.empty()) {
        j["hourlist"] = nullptr;
    } else {
        common::Json list = common::Json::array();
        for (const DayFlag& pattern : s_.hours)
            list.push_back(pattern.to_json());
        j["hourlist"] = std::move(list);
    }
    return j;
}

// Fills `into` step by step, so after a failure it may be half filled and the caller has to
// discard it.
HRESULT CQTimeScale::ReadJson(common::Json& j, TimeScaleState& into) const
{
    if (!j.is_object()) return E_FAIL;
    into.is_happy = common::JsonGetBool(j, "is_happy", true) ? 1 : 0;
    const int unit = common::JsonGetInt(j, "timeunit", 0);
    const int scale = common::JsonGetInt(j, "scale", -1);
    // The upper bound is tested before the cast to SHORT, where 32768 would turn into -32768. A
    // missing scale reads as -1 and is refused, while a missing unit reads as 0.
    if (scale == -1 || scale > 0x7FFF || !axis_usable(unit, scale)) return E_FAIL;
    into.unit = unit;
    into.scale = static_cast<SHORT>(scale);
    // The dates and keys are paired by index, so both arrays must keep the same order.
    Moment* const dates[] = {&into.start, &into.project_start, &into.project_end};
    const char* const keys[] = {"start", "prj_start", "prj_end"};
    for (int i = 0; i < 3; ++i) {
        const common::Json value = common::JsonGetValue(j, keys[i]);
        if (value.is_null()) return E_FAIL;
        *dates[i] = Moment{common::JsonToDate(value), true};
    }
    const int days = common::JsonGetInt(j, "days", 0);
    // A missing value reads as 0 and is refused along with negative ones; the same holds for the
    // units.
    if (days <= 0 || days > kMaxDays) return E_FAIL;
    const int units = common::JsonGetInt(j, "units", 0);
    if (units <= 0 || units > kMaxUnits) return E_FAIL;
    into.days = days;
    into.units = units;

    platform::ComPtr<IPersistStreamInit> year, week;
    HRESULT hr = create_master(CLSID_YMaster, year);
    if (FAILED(hr)) return hr;
    // A null value leaves the master as it was created. Any other value that the master does not
    // accept fails the whole load.
    if (const common::Json value = common::JsonGetValue(j, "ymaster"); !value.is_null())
        if (!common::SubObjectFromJson(year.get(), value)) return E_FAIL;
    if (FAILED(hr = create_master(CLSID_WMaster, week))) return hr;
    if (const common::Json value = common::JsonGetValue(j, "wmaster"); !value.is_null())
        if (!common::SubObjectFromJson(week.get(), value)) return E_FAIL;
    if (FAILED(hr = year->QueryInterface(into.year_master.put()))) return hr;
    if (FAILED(hr = week->QueryInterface(into.week_master.put()))) return hr;

    into.holidays.clear();
    if (j.contains("holidaylist")) {
        for (common::Json* element : json_elements(j["holidaylist"])) {
            const int id = common::JsonGetInt(*element, "id", -1);
            if (id == -1) continue;  // -1 stands for a record without an id
            // Tested before adding, so a list can reach kMaxListCount but not pass it, which is
            // the same limit save_stream accepts. Skipped records do not count towards it.
            if (into.holidays.size() >= kMaxListCount) return E_FAIL;
            into.holidays.emplace_back(id);
        }
    }
    into.hours.clear();
    if (j.contains("hourlist")) {
        for (common::Json* element : json_elements(j["hourlist"])) {
            DayFlag pattern;
            // A pattern that cannot be read fails the load, while one that reads well but has -1
            // as its n is only left out.
            if (!pattern.from_json(*element)) return E_FAIL;
            if (pattern.n == -1) continue;
            if (into.hours.size() >= kMaxListCount) return E_FAIL;
            into.hours.push_back(std::move(pattern));
        }
    }
    return S_OK;
}

bool CQTimeScale::read_json(common::Json& j)
{
    TimeScaleState loaded = TimeScaleState::fresh();
    if (FAILED(ReadJson(j, loaded))) return false;
    AdoptLoaded(std::move(loaded));
    return true;
}

}  // namespace chronoruler
