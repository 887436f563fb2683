#pragma once
// CYMaster: the yearly holiday master (YMaster). 372 day flags, one per (month, day) with 31
// slots in every month, and a list of moved holidays copied from the process-wide list.
//
// Stream form (little-endian): the 372 flags, a 16-bit entry count n, then n entries of three
// 16-bit values (year, month, day).
#include <calrest/ids.h>
#include <calrest/iymaster.h>
#include <span>
#include <vector>

#include "holiday_master.h"
#include "moved_holidays.h"

namespace calrest {

struct YearMasterKind {
    using Interface = IYMaster;
    static constexpr int kMonths = 12;
    static constexpr int kDays = 31;
    static constexpr std::size_t kFlagCount = kMonths * kDays;  // 372
    static constexpr const IID& kEvents = IID__IYMasterEvents;
    static constexpr const CLSID& page() { return CLSID_YMasterProp; }

    // (day, month) of flag i.
    static constexpr HolidayArgs args(std::size_t i)
    {
        return {static_cast<SHORT>(i % kDays + 1), static_cast<SHORT>(i / kDays + 1)};
    }
    // Only day > 31, month > 12 and a negative index are refused, so day 0 of March addresses
    // the slot of 2-31.
    static constexpr int index(SHORT day, SHORT month)
    {
        if (day > kDays || month > kMonths) return -1;
        const int i = (month - 1) * kDays + day - 1;
        return i < 0 ? -1 : i;
    }

    static constexpr ArgName<std::u16string_view> kXml[2] = {{u"Month", 1}, {u"Day", 0}};
    static constexpr bool kXmlLoadClears = false;  // flags already set stay set

    static constexpr std::string_view kTextList = "YearHolidays";
    static constexpr std::string_view kTextItem = "YearHoliday";
    static constexpr ArgName<std::string_view> kText[2] = {{"month", 1}, {"day", 0}};
    static constexpr std::size_t text_index(std::size_t j) { return j; }
};

class CYMaster : public HolidayMaster<CYMaster, YearMasterKind> {
public:
    static constexpr const CLSID& kClassId = CLSID_YMaster;
    static constexpr int kMonths = YearMasterKind::kMonths;
    static constexpr int kDays = YearMasterKind::kDays;

    // Loads the process-wide moved-holiday list when this is the process's first master, then
    // copies its dated entries.
    CYMaster();

    static std::span<const platform::DispMember> dispatch_table(const IYMaster*);

    const std::vector<MovedHolidayEntry>& moved() const { return moved_; }

    // IYMaster beyond the flags: the moved holidays.
    HRESULT Clear() override;
    HRESULT get_HappyCount(SHORT* pVal) override;
    HRESULT AddHappyMonday(SHORT nMonth, SHORT nWeek, SHORT nOrgDay) override;
    HRESULT GetHappyMonday(SHORT nIndex, SHORT* pnMonth, SHORT* pnWeek, SHORT* pnOrgDay) override;
    HRESULT RemoveHappyMonday(SHORT nIndex) override;
    HRESULT ReloadHappyMonday() override;

private:
    // The stream form: the flags, then the moved holidays.
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

    // JSON: the moved holidays in "happymondays".
    void add_json(common::Json& j) const override;
    bool take_json(common::Json& j) override;

    std::vector<MovedHolidayEntry> moved_;
};

}  // namespace calrest
