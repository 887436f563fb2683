#include "week_master.h"

namespace calrest {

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

HRESULT CWMaster::put_IsHoliday(SHORT nDay, SHORT nWeek, LONG newVal)
{
    if (nWeek != -1) return HolidayMaster::put_IsHoliday(nDay, nWeek, newVal);
    if (nDay < 0 || nDay > 6) return E_INVALIDARG;
    for (int week = 0; week < kWeeks; ++week)
        flags_[static_cast<std::size_t>(nDay + kWeekdays * week)] = newVal ? 1 : 0;
    dirty_ = true;
    return S_OK;
}

HRESULT CWMaster::Clear()
{
    flags_.fill(0);
    return S_OK;
}

}  // namespace calrest
