#include "year_master.h"

#include <common/base64.h>
#include <common/stream_io.h>
#include <common/text_convert.h>
#include <platform/com/memory.h>

#include <limits>
#include <string>

#include "xml_util.h"

namespace calrest {

namespace {

constexpr std::size_t kMaxEntries = std::numeric_limits<std::int16_t>::max();

// The flag index of (day, month), or -1 when the pair is refused: only day > 31, month > 12
// and a negative index are refused, so day 0 of March addresses the slot of 2-31.
int flag_index(SHORT day, SHORT month)
{
    if (day > CYMaster::kDays || month > CYMaster::kMonths) return -1;
    const int index = (month - 1) * CYMaster::kDays + day - 1;
    return index < 0 ? -1 : index;
}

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

CYMaster::CYMaster() : events_(static_cast<IConnectionPointContainer*>(this), IID__IYMasterEvents)
{
    LoadMovedHolidays();
    if (const auto list = moved_holidays()) fill_from(*list);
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

void CYMaster::fill_from(const MovedHolidayList& list)
{
    for (const auto& element : list.elements) {
        if (moved_.size() >= kMaxEntries) break;
        if (element) moved_.push_back(*element);
    }
}

// ---- IYMaster -------------------------------------------------------------------------------

HRESULT CYMaster::get_IsHoliday(SHORT nDay, SHORT nMonth, LONG* pVal)
{
    const int index = flag_index(nDay, nMonth);
    if (index < 0) return E_INVALIDARG;
    if (!pVal) return E_POINTER;
    *pVal = flags_[static_cast<std::size_t>(index)] ? 1 : 0;
    return S_OK;
}

HRESULT CYMaster::put_IsHoliday(SHORT nDay, SHORT nMonth, LONG newVal)
{
    const int index = flag_index(nDay, nMonth);
    if (index < 0) return E_INVALIDARG;
    flags_[static_cast<std::size_t>(index)] = newVal ? 1 : 0;
    changed_ = true;
    return S_OK;
}

HRESULT CYMaster::Clone(IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    platform::ComPtr<IYMaster> copy;
    const HRESULT hr = CYMaster::create_instance(nullptr, IID_IYMaster, copy.put_void());
    if (FAILED(hr)) return hr;
    for (SHORT month = 1; month <= kMonths; ++month)
        for (SHORT day = 1; day <= kDays; ++day) {
            LONG value = 0;
            get_IsHoliday(day, month, &value);
            if (const HRESULT hs = copy->put_IsHoliday(day, month, value); FAILED(hs)) return hs;
        }
    return copy->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppUnk));
}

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
    const auto list = moved_holidays();
    if (!list) return S_FALSE;
    if (!moved_.empty()) return S_OK;
    fill_from(*list);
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

// The yearly page is not there yet.
HRESULT CYMaster::ShowProperty(HWND)
{
    return E_NOTIMPL;
}

HRESULT CYMaster::disp_ShowProperty(LONGLONG hOleWnd)
{
    return ShowProperty(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hOleWnd)));
}

HRESULT CYMaster::InitFromXml(IUnknown* node)
{
    const auto parent = as_node(node);
    if (!parent) return S_FALSE;
    std::vector<platform::ComPtr<IXMLDOMNode>> children;
    if (!select_nodes(parent.get(), u"Holiday", children)) return S_FALSE;
    // Flags already set stay set: the master is not cleared first.
    for (const auto& child : children) {
        const auto element = child.query<IXMLDOMElement>();
        SHORT month = 0, day = 0;
        if (!element || !short_attribute(element.get(), u"Month", month) ||
            !short_attribute(element.get(), u"Day", day))
            continue;
        put_IsHoliday(day, month, 1);  // an invalid pair is refused and skipped
    }
    changed_ = false;
    return S_OK;
}

HRESULT CYMaster::SetToXml(IUnknown* node)
{
    const auto parent = as_node(node);
    if (!parent) return S_FALSE;
    platform::ComPtr<IXMLDOMDocument> document;
    if (FAILED(parent->get_ownerDocument(document.put())) || !document) return S_FALSE;
    for (SHORT month = 1; month <= kMonths; ++month)
        for (SHORT day = 1; day <= kDays; ++day) {
            if (!flags_[static_cast<std::size_t>(flag_index(day, month))]) continue;
            platform::ComPtr<IXMLDOMElement> holiday;
            HRESULT hr = create_element(document.get(), u"Holiday", holiday);
            if (SUCCEEDED(hr)) hr = set_attribute(holiday.get(), u"Month", platform::Variant(month));
            if (SUCCEEDED(hr)) hr = set_attribute(holiday.get(), u"Day", platform::Variant(day));
            platform::ComPtr<IXMLDOMNode> added;
            if (SUCCEEDED(hr)) hr = parent->appendChild(holiday.get(), added.put());
            if (FAILED(hr)) return hr;
        }
    return S_OK;
}

HRESULT CYMaster::ReloadHappyMonday()
{
    ReloadMovedHolidays();
    const auto list = moved_holidays();
    if (!list) return S_FALSE;
    moved_.clear();
    fill_from(*list);
    return S_OK;
}

HRESULT CYMaster::Copy(IUnknown* pOrgUnk)
{
    if (!pOrgUnk) return S_FALSE;
    platform::ComPtr<IYMaster> source;
    if (FAILED(pOrgUnk->QueryInterface(source.put())) || !source) return E_NOINTERFACE;
    Flags copied{};
    for (SHORT month = 1; month <= kMonths; ++month)
        for (SHORT day = 1; day <= kDays; ++day) {
            LONG value = 0;
            if (const HRESULT hr = source->get_IsHoliday(day, month, &value); FAILED(hr)) return hr;
            copied[static_cast<std::size_t>(flag_index(day, month))] = value ? 1 : 0;
        }
    flags_ = copied;
    return S_OK;
}

// ---- persistence ----------------------------------------------------------------------------

HRESULT CYMaster::GetClassID(CLSID* pClassID)
{
    if (!pClassID) return E_POINTER;
    *pClassID = CLSID_YMaster;
    return S_OK;
}

HRESULT CYMaster::IsDirty()
{
    return changed_ ? S_OK : S_FALSE;
}

// The whole record is read before anything changes: a short or failing stream leaves the
// master as it was.
HRESULT CYMaster::Load(IStream* pStm)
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
    changed_ = false;
    return S_OK;
}

HRESULT CYMaster::Save(IStream* pStm, BOOL)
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

// The size of the record as it stands.
HRESULT CYMaster::GetSizeMax(ULARGE_INTEGER* pCbSize)
{
    if (!pCbSize) return E_POINTER;
    pCbSize->QuadPart = kFlagCount + 2 + 6 * moved_.size();
    return S_OK;
}

HRESULT CYMaster::InitNew()
{
    changed_ = false;
    return S_OK;
}

// ---- XML text and JSON ----------------------------------------------------------------------

std::u16string CYMaster::holiday_text() const
{
    std::string text = "<YearHolidays>\n";
    for (int month = 1; month <= kMonths; ++month)
        for (int day = 1; day <= kDays; ++day)
            if (flags_[static_cast<std::size_t>((month - 1) * kDays + day - 1)])
                text += "<YearHoliday month=" + std::to_string(month) + " day=" + std::to_string(day) + " />\n";
    text += "</YearHolidays>";
    return common::Utf8ToU16(text);
}

common::Json CYMaster::json_value() const
{
    common::Json j = common::Json::object();
    j["data"] = common::Base64Encode(flags_.data(), flags_.size());
    if (moved_.empty()) {
        j["happymondays"] = nullptr;
    } else {
        common::Json list = common::Json::array();
        // The key names do not name their contents: "month" carries the year, "week" the
        // month and "org" the day.
        for (const MovedHolidayEntry& e : moved_)
            list.push_back({{"month", e.year}, {"week", e.month}, {"org", e.day}});
        j["happymondays"] = std::move(list);
    }
    return j;
}

// Nothing changes unless the whole text is taken: it must parse, carry at least 372 flag
// bytes in "data", and "happymondays" must be null, missing or an array.
HRESULT CYMaster::SetJson(BSTR json)
{
    auto taken = parse_master_json(json, kFlagCount);
    if (!taken) return E_FAIL;

    std::vector<MovedHolidayEntry> moved;
    common::Json list = common::JsonGetValue(taken->value, "happymondays");
    if (!list.is_null()) {
        if (!list.is_array() || list.size() > kMaxEntries) return E_FAIL;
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
    std::copy_n(taken->flags.begin(), kFlagCount, flags_.begin());
    moved_ = std::move(moved);
    return S_OK;
}

}  // namespace calrest
