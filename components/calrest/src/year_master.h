#pragma once
// CYMaster: the yearly holiday master (YMaster). 372 day flags, one per (month, day) with 31
// slots in every month, and a list of moved holidays copied from the process-wide list.
//
// Stream form (little-endian): the 372 flags, a 16-bit entry count n, then n entries of three
// 16-bit values (year, month, day).
#include <common/json_face.h>
#include <common/json_helpers.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/connection.h>
#include <platform/com/dispatch.h>
#include <platform/com/object.h>
#include <platform/com/ole.h>

#include <array>
#include <calrest/ids.h>
#include <calrest/iymaster.h>
#include <cstdint>
#include <span>
#include <vector>

#include "moved_holidays.h"

namespace calrest {

class CYMaster : public platform::ComObject<CYMaster, platform::DispatchImpl<CYMaster, IYMaster>, IPersistStreamInit,
                                            IPersistStorage, platform::SupportErrorInfoImpl<IID_IYMaster>,
                                            platform::ConnectionPointContainerImpl<CYMaster>,
                                            common::IQReleaseCheckImpl<CYMaster>, common::IQXmlImpl<CYMaster>, IQJson> {
public:
    static constexpr int kMonths = 12;
    static constexpr int kDays = 31;
    static constexpr std::size_t kFlagCount = kMonths * kDays;  // 372
    using Flags = std::array<std::uint8_t, kFlagCount>;

    // Loads the process-wide moved-holiday list when this is the process's first master, then
    // copies its dated entries.
    CYMaster();
    ~CYMaster() override = default;

    static std::span<const platform::DispMember> dispatch_table(const IYMaster*);
    std::span<platform::ConnectionPoint* const> connection_points() { return points_; }

    const Flags& flags() const { return flags_; }
    const std::vector<MovedHolidayEntry>& moved() const { return moved_; }

    // IYMaster
    HRESULT get_IsHoliday(SHORT nDay, SHORT nMonth, LONG* pVal) override;
    HRESULT put_IsHoliday(SHORT nDay, SHORT nMonth, LONG newVal) override;
    HRESULT Clone(IUnknown** ppUnk) override;
    HRESULT Clear() override;
    HRESULT get_HappyCount(SHORT* pVal) override;
    HRESULT AddHappyMonday(SHORT nMonth, SHORT nWeek, SHORT nOrgDay) override;
    HRESULT GetHappyMonday(SHORT nIndex, SHORT* pnMonth, SHORT* pnWeek, SHORT* pnOrgDay) override;
    HRESULT RemoveHappyMonday(SHORT nIndex) override;
    HRESULT ShowProperty(HWND hOleWnd) override;
    HRESULT InitFromXml(IUnknown* node) override;
    HRESULT SetToXml(IUnknown* node) override;
    HRESULT ReloadHappyMonday() override;
    HRESULT Copy(IUnknown* pOrgUnk) override;

    // IPersist, IPersistStreamInit, IPersistStorage
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* pCbSize) override;
    HRESULT InitNew() override;
    HRESULT InitNew(IStorage* pStg) override;
    HRESULT Load(IStorage* pStg) override;
    HRESULT Save(IStorage* pStgSave, BOOL fSameAsLoad) override;
    HRESULT SaveCompleted(IStorage* pStgNew) override;
    HRESULT HandsOffStorage() override;

    // IQXml: the first text is the year-holiday text; storing one does nothing.
    HRESULT GetXml(BSTR* pVal) override;
    HRESULT SetXml(BSTR newVal) override;

    // IQJson
    HRESULT GetJson(BSTR* json) override;
    HRESULT SetJson(BSTR json) override;
    HRESULT Post(BSTR className, BSTR json, BSTR* status) override;
    HRESULT Get(BSTR className, BSTR* json, BSTR* status) override;

    // The JSON value, and the year-holiday text.
    common::Json json_value() const;
    std::u16string holiday_text() const;

private:
    // Appends every dated element of the process-wide list (the list must be present).
    void fill_from(const MovedHolidayList& list);
    HRESULT disp_ShowProperty(LONGLONG hOleWnd);

    Flags flags_{};
    std::vector<MovedHolidayEntry> moved_;
    bool changed_ = false;
    platform::ConnectionPoint events_;
    platform::ConnectionPoint* points_[1] = {&events_};
};

}  // namespace calrest
