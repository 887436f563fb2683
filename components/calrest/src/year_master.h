#pragma once
// CYMaster: the yearly holiday master (YMaster). 372 day flags, one per (month, day) with 31
// slots in every month, and a list of moved holidays copied from the process-wide list.
//
// Stream form (little-endian): the 372 flags, a 16-bit entry count n, then n entries of three
// 16-bit values (year, month, day).
#include <common/json_face.h>
#include <common/json_helpers.h>
#include <common/persist_storage.h>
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

#include "master_faces.h"
#include "moved_holidays.h"

namespace calrest {

class CYMaster
    : public platform::ComObject<CYMaster, platform::DispatchImpl<CYMaster, IYMaster>, IPersistStreamInit,
                                 common::IPersistStorageImpl<CYMaster>, platform::SupportErrorInfoImpl<IID_IYMaster>,
                                 platform::ConnectionPointContainerImpl<CYMaster>, common::IQReleaseCheckImpl<CYMaster>,
                                 MasterXmlImpl<CYMaster>, MasterJsonImpl<CYMaster>> {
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

    // IPersist, IPersistStreamInit (IPersistStorage keeps the stream form in "Contents")
    using StorageFace = common::IPersistStorageImpl<CYMaster>;
    using StorageFace::InitNew;
    using StorageFace::Load;
    using StorageFace::Save;
    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* pCbSize) override;
    HRESULT InitNew() override;

    // IQXml and IQJson answer the holiday text and the JSON value; SetJson takes a state.
    HRESULT SetJson(BSTR json) override;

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
