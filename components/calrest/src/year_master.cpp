#include "year_master.h"

#include <limits>

namespace calrest {

namespace {

constexpr std::size_t kMaxEntries = std::numeric_limits<std::int16_t>::max();

void put_le16(std::vector<std::uint8_t>& out, std::int16_t v)
{
    const auto u = static_cast<std::uint16_t>(v);
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
}

std::int16_t get_le16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(p[0] | (p[1] << 8));
}

bool fits16(int v)
{
    return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

}  // namespace

CYMaster::CYMaster()
{
    LoadMovedHolidays();
    append_dated_moved_holidays(moved_, kMaxEntries);
}

std::span<const platform::DispMember> CYMaster::dispatch_table(const IYMaster*)
{
    using C = CYMaster;
    using namespace platform;
    static const DispMember table[] = {
        disp_property<&C::get_IsHoliday, &C::put_IsHoliday>(1, u"IsHoliday", VT_I4),
        disp_method<&C::Clone>(2, u"Clone", VT_UNKNOWN),
        disp_method<&C::Clear>(3, u"Clear"),
        disp_property_get<&C::get_HappyCount>(4, u"HappyCount", VT_I2),
        disp_method<&C::AddHappyMonday>(5, u"AddHappyMonday"),
        disp_method_byref<&C::GetHappyMonday>(6, u"GetHappyMonday"),
        disp_method<&C::RemoveHappyMonday>(7, u"RemoveHappyMonday"),
        disp_method<&C::disp_ShowProperty>(8, u"ShowProperty"),
        disp_method<&C::InitFromXml>(9, u"InitFromXml"),
        disp_method<&C::SetToXml>(10, u"SetToXml"),
        disp_method<&C::ReloadHappyMonday>(11, u"ReloadHappyMonday"),
        disp_method<&C::Copy>(12, u"Copy"),
    };
    return table;
}

// ---- moved holidays -------------------------------------------------------------------------

HRESULT CYMaster::Clear()
{
    flags_.fill(0);
    moved_.clear();
    return S_OK;
}

HRESULT CYMaster::get_HappyCount(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = static_cast<SHORT>(std::min(moved_holiday_count(), kMaxEntries));
    return S_OK;
}

HRESULT CYMaster::AddHappyMonday(SHORT, SHORT, SHORT)
{
    if (!moved_holidays_present()) return S_FALSE;
    if (!moved_.empty()) return S_OK;
    append_dated_moved_holidays(moved_, kMaxEntries);
    return S_OK;
}

HRESULT CYMaster::GetHappyMonday(SHORT nIndex, SHORT* pnMonth, SHORT* pnWeek, SHORT* pnOrgDay)
{
    if (!moved_holidays_present()) return S_FALSE;
    if (!pnMonth || !pnWeek || !pnOrgDay) return E_INVALIDARG;
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= moved_.size()) return E_INVALIDARG;
    const MovedHolidayEntry& e = moved_[static_cast<std::size_t>(nIndex)];
    *pnMonth = e.year;
    *pnWeek = e.month;
    *pnOrgDay = e.day;
    return S_OK;
}

HRESULT CYMaster::RemoveHappyMonday(SHORT)
{
    moved_.clear();
    return S_OK;
}

HRESULT CYMaster::ReloadHappyMonday()
{
    ReloadMovedHolidays();
    if (!moved_holidays_present()) return S_FALSE;
    moved_.clear();
    append_dated_moved_holidays(moved_, kMaxEntries);
    return S_OK;
}

// ---- persistence ----------------------------------------------------------------------------

// The whole record is read before anything changes: a short or failing stream leaves the
// master as it was.
HRESULT CYMaster::load_stream(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    Flags flags{};
    HRESULT hr = common::read_exact(pStm, flags);
    if (FAILED(hr)) return hr;
    std::int16_t n = 0;
    if (FAILED(hr = common::read_i16(pStm, n))) return hr;
    std::vector<MovedHolidayEntry> moved;
    if (n > 0) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n) * 6);
        if (FAILED(hr = common::read_exact(pStm, bytes))) return hr;
        moved.reserve(static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < bytes.size(); i += 6)
            moved.push_back({get_le16(&bytes[i]), get_le16(&bytes[i + 2]), get_le16(&bytes[i + 4])});
    }
    flags_ = flags;
    moved_ = std::move(moved);
    dirty_ = false;
    return S_OK;
}

HRESULT CYMaster::save_stream(IStream* pStm, BOOL)
{
    if (!pStm) return E_POINTER;
    std::vector<std::uint8_t> bytes(flags_.begin(), flags_.end());
    put_le16(bytes, static_cast<std::int16_t>(moved_.size()));
    for (const MovedHolidayEntry& e : moved_) {
        put_le16(bytes, e.year);
        put_le16(bytes, e.month);
        put_le16(bytes, e.day);
    }
    return common::write_all(pStm, bytes);
}

// ---- JSON -----------------------------------------------------------------------------------

void CYMaster::add_json(common::Json& j) const
{
    if (moved_.empty()) {
        j["happymondays"] = nullptr;
        return;
    }
    common::Json::array_t list;
    list.reserve(moved_.size());
    // The key names do not name their contents: "month" carries the year, "week" the month
    // and "org" the day. Each entry's members are placed in their sorted order, each at the end,
    // so that no member is searched for: the list is the process-wide one, some 540 entries, in
    // every yearly master's value (and the system's defaults state takes it at each load).
    for (const MovedHolidayEntry& e : moved_) {
        common::Json::object_t item;
        item.emplace_hint(item.end(), "month", e.year);
        item.emplace_hint(item.end(), "org", e.day);
        item.emplace_hint(item.end(), "week", e.month);
        list.emplace_back(std::move(item));
    }
    j["happymondays"] = std::move(list);
}

// "happymondays" must be null, missing or an array; entries without all three values, or with
// values beyond 16 bits, are passed over.
bool CYMaster::take_json(common::Json& j)
{
    std::vector<MovedHolidayEntry> moved;
    common::Json& list = j["happymondays"];
    if (!list.is_null()) {
        if (!list.is_array() || list.size() > kMaxEntries) return false;
        moved.reserve(list.size());
        for (common::Json& item : list) {
            const int year = common::JsonGetInt(item, "month", -1);
            const int month = common::JsonGetInt(item, "week", -1);
            const int day = common::JsonGetInt(item, "org", -1);
            if (year == -1 || month == -1 || day == -1) continue;
            if (!fits16(year) || !fits16(month) || !fits16(day)) continue;
            moved.push_back(
                {static_cast<std::int16_t>(year), static_cast<std::int16_t>(month), static_cast<std::int16_t>(day)});
        }
    }
    moved_ = std::move(moved);
    return true;
}

}  // namespace calrest
