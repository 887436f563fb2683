#include "week_master.h"

#include <common/base64.h>
#include <common/stream_io.h>
#include <common/text_convert.h>
#include <platform/com/memory.h>

#include <string>

#include "xml_util.h"

namespace calrest {

namespace {

// The flag index of (weekday, week), or -1 when refused: only weekday > 6, week > 4 and a
// negative index are refused, so (-1, 1) addresses the Saturday of week 0.
int flag_index(SHORT weekday, SHORT week)
{
    if (weekday > 6 || week > 4) return -1;
    const int index = weekday + CWMaster::kWeekdays * week;
    return index < 0 ? -1 : index;
}

}  // namespace

CWMaster::CWMaster() : events_(static_cast<IConnectionPointContainer*>(this), IID__IWMasterEvents) {}

std::span<const platform::DispMember> CWMaster::dispatch_table(const IWMaster*)
{
    using C = CWMaster;
    using namespace platform;
    static const DispMember table[] = {
        disp_property<&C::get_IsHoliday, &C::put_IsHoliday>(1, u"IsHoliday", VT_I4),
        disp_method<&C::Clone>(2, u"Clone", VT_UNKNOWN),
        disp_method<&C::Clear>(3, u"Clear"),
        disp_method<&C::disp_ShowProperty>(4, u"ShowProperty"),
        disp_method<&C::InitFromXml>(5, u"InitFromXml"),
        disp_method<&C::SetToXml>(6, u"SetToXml"),
        disp_method<&C::Copy>(7, u"Copy"),
    };
    return table;
}

// ---- IWMaster -------------------------------------------------------------------------------

HRESULT CWMaster::get_IsHoliday(SHORT nDay, SHORT nWeek, LONG* pVal)
{
    const int index = flag_index(nDay, nWeek);
    if (index < 0) return E_INVALIDARG;
    if (!pVal) return E_POINTER;
    *pVal = flags_[static_cast<std::size_t>(index)] ? 1 : 0;
    return S_OK;
}

HRESULT CWMaster::put_IsHoliday(SHORT nDay, SHORT nWeek, LONG newVal)
{
    const std::uint8_t value = newVal ? 1 : 0;
    if (nWeek == -1) {
        // The weekday in all five weeks.
        if (nDay < 0 || nDay > 6) return E_INVALIDARG;
        for (int week = 0; week < kWeeks; ++week)
            flags_[static_cast<std::size_t>(nDay + kWeekdays * week)] = value;
    } else {
        const int index = flag_index(nDay, nWeek);
        if (index < 0) return E_INVALIDARG;
        flags_[static_cast<std::size_t>(index)] = value;
    }
    changed_ = true;
    return S_OK;
}

HRESULT CWMaster::Clone(IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    platform::ComPtr<IWMaster> copy;
    const HRESULT hr = CWMaster::create_instance(nullptr, IID_IWMaster, copy.put_void());
    if (FAILED(hr)) return hr;
    for (SHORT week = 0; week < kWeeks; ++week)
        for (SHORT weekday = 0; weekday < kWeekdays; ++weekday) {
            LONG value = 0;
            get_IsHoliday(weekday, week, &value);
            if (const HRESULT hs = copy->put_IsHoliday(weekday, week, value); FAILED(hs)) return hs;
        }
    return copy->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppUnk));
}

HRESULT CWMaster::Clear()
{
    flags_.fill(0);
    return S_OK;
}

// The weekly page is not there yet.
HRESULT CWMaster::ShowProperty(HWND)
{
    return E_NOTIMPL;
}

HRESULT CWMaster::disp_ShowProperty(LONGLONG hOleWnd)
{
    return ShowProperty(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hOleWnd)));
}

HRESULT CWMaster::InitFromXml(IUnknown* node)
{
    // Unlike the yearly master, the weekly one starts from a clear pattern, even when the node
    // turns out to be unusable.
    Clear();
    const auto parent = as_node(node);
    if (!parent) return S_FALSE;
    std::vector<platform::ComPtr<IXMLDOMNode>> children;
    if (!select_nodes(parent.get(), u"Holiday", children)) return S_FALSE;
    for (const auto& child : children) {
        const auto element = child.query<IXMLDOMElement>();
        SHORT weekday = 0, week = 0;
        if (!element || !short_attribute(element.get(), u"WeekDay", weekday) ||
            !short_attribute(element.get(), u"Week", week))
            continue;
        put_IsHoliday(weekday, week, 1);  // a Week of -1 marks all five weeks
    }
    changed_ = false;
    return S_OK;
}

HRESULT CWMaster::SetToXml(IUnknown* node)
{
    const auto parent = as_node(node);
    if (!parent) return S_FALSE;
    platform::ComPtr<IXMLDOMDocument> document;
    if (FAILED(parent->get_ownerDocument(document.put())) || !document) return S_FALSE;
    for (SHORT week = 0; week < kWeeks; ++week)
        for (SHORT weekday = 0; weekday < kWeekdays; ++weekday) {
            if (!flags_[static_cast<std::size_t>(flag_index(weekday, week))]) continue;
            platform::ComPtr<IXMLDOMElement> holiday;
            HRESULT hr = create_element(document.get(), u"Holiday", holiday);
            if (SUCCEEDED(hr)) hr = set_attribute(holiday.get(), u"WeekDay", platform::Variant(weekday));
            if (SUCCEEDED(hr)) hr = set_attribute(holiday.get(), u"Week", platform::Variant(week));
            platform::ComPtr<IXMLDOMNode> added;
            if (SUCCEEDED(hr)) hr = parent->appendChild(holiday.get(), added.put());
            if (FAILED(hr)) return hr;
        }
    return S_OK;
}

HRESULT CWMaster::Copy(IUnknown* pOrgUnk)
{
    if (!pOrgUnk) return S_FALSE;
    platform::ComPtr<IWMaster> source;
    if (FAILED(pOrgUnk->QueryInterface(source.put())) || !source) return E_NOINTERFACE;
    Flags copied{};
    for (SHORT week = 0; week < kWeeks; ++week)
        for (SHORT weekday = 0; weekday < kWeekdays; ++weekday) {
            LONG value = 0;
            if (const HRESULT hr = source->get_IsHoliday(weekday, week, &value); FAILED(hr)) return hr;
            copied[static_cast<std::size_t>(flag_index(weekday, week))] = value ? 1 : 0;
        }
    flags_ = copied;
    return S_OK;
}

// ---- persistence ----------------------------------------------------------------------------

HRESULT CWMaster::GetClassID(CLSID* pClassID)
{
    if (!pClassID) return E_POINTER;
    *pClassID = CLSID_WMaster;
    return S_OK;
}

HRESULT CWMaster::IsDirty()
{
    return changed_ ? S_OK : S_FALSE;
}

HRESULT CWMaster::Load(IStream* pStm)
{
    if (!pStm) return E_POINTER;
    Flags flags{};
    const HRESULT hr = common::read_exact(pStm, flags);
    if (FAILED(hr)) return hr;  // a short stream leaves the master as it was
    flags_ = flags;
    changed_ = false;
    return S_OK;
}

HRESULT CWMaster::Save(IStream* pStm, BOOL)
{
    if (!pStm) return E_POINTER;
    return common::write_all(pStm, flags_);
}

HRESULT CWMaster::GetSizeMax(ULARGE_INTEGER* pCbSize)
{
    if (!pCbSize) return E_POINTER;
    pCbSize->QuadPart = kFlagCount;
    return S_OK;
}

HRESULT CWMaster::InitNew()
{
    changed_ = false;
    return S_OK;
}

// ---- XML text and JSON ----------------------------------------------------------------------

std::u16string CWMaster::holiday_text() const
{
    std::string text = "<WeekHolidays>\n";
    for (int weekday = 0; weekday < kWeekdays; ++weekday)
        for (int week = 0; week < kWeeks; ++week)
            if (flags_[static_cast<std::size_t>(weekday + kWeekdays * week)])
                text += "<WeekHoliday wday=" + std::to_string(weekday) + " week=" + std::to_string(week) + " />\n";
    text += "</WeekHolidays>";
    return common::Utf8ToU16(text);
}

common::Json CWMaster::json_value() const
{
    common::Json j = common::Json::object();
    j["data"] = common::Base64Encode(flags_.data(), flags_.size());
    return j;
}

// A text whose "data" decodes to fewer than 35 bytes is refused.
HRESULT CWMaster::SetJson(BSTR json)
{
    const auto taken = parse_master_json(json, kFlagCount);
    if (!taken) return E_FAIL;
    std::copy_n(taken->flags.begin(), kFlagCount, flags_.begin());
    return S_OK;
}

}  // namespace calrest
