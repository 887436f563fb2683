#pragma once
// CWMaster: the weekly holiday master (WMaster). 35 flags, one per (weekday, week of the
// month): index weekday + 7 * week. Its stream form is exactly the 35 flags.
#include <calrest/ids.h>
#include <calrest/iwmaster.h>
#include <span>

#include "holiday_master.h"

namespace calrest {

struct WeekMasterKind {
    using Interface = IWMaster;
    static constexpr int kWeekdays = 7;
    static constexpr int kWeeks = 5;
    static constexpr std::size_t kFlagCount = kWeekdays * kWeeks;  // 35
    static constexpr const IID& kEvents = IID__IWMasterEvents;
    static constexpr const CLSID& page() { return CLSID_WMasterProp; }

    // (weekday, week) of flag i.
    static constexpr HolidayArgs args(std::size_t i)
    {
        return {static_cast<SHORT>(i % kWeekdays), static_cast<SHORT>(i / kWeekdays)};
    }
    // Only weekday > 6, week > 4 and a negative index are refused, so (-1, 1) addresses the
    // Saturday of week 0.
    static constexpr int index(SHORT weekday, SHORT week)
    {
        if (weekday > 6 || week > 4) return -1;
        const int i = weekday + kWeekdays * week;
        return i < 0 ? -1 : i;
    }

    static constexpr ArgName<std::u16string_view> kXml[2] = {{u"WeekDay", 0}, {u"Week", 1}};
    // Unlike the yearly master, the weekly one starts from a clear pattern, even when the node
    // turns out to be unusable.
    static constexpr bool kXmlLoadClears = true;

    // The text lists weekday by weekday.
    static constexpr std::string_view kTextList = "WeekHolidays";
    static constexpr std::string_view kTextItem = "WeekHoliday";
    static constexpr ArgName<std::string_view> kText[2] = {{"wday", 0}, {"week", 1}};
    static constexpr std::size_t text_index(std::size_t j) { return j / kWeeks + kWeekdays * (j % kWeeks); }
};

class CWMaster : public HolidayMaster<CWMaster, WeekMasterKind> {
public:
    static constexpr const CLSID& kClassId = CLSID_WMaster;
    static constexpr int kWeekdays = WeekMasterKind::kWeekdays;
    static constexpr int kWeeks = WeekMasterKind::kWeeks;

    static std::span<const platform::DispMember> dispatch_table(const IWMaster*);

    // A week of -1 sets the weekday in all five weeks.
    HRESULT put_IsHoliday(SHORT nDay, SHORT nWeek, LONG newVal) override;
    HRESULT Clear() override;
};

}  // namespace calrest
