#pragma once
// CWMaster: the weekly holiday master (WMaster). 35 flags, one per (weekday, week of the
// month): index weekday + 7 * week. Its stream form is exactly the 35 flags.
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
#include <calrest/iwmaster.h>
#include <cstdint>
#include <span>

#include "master_faces.h"

namespace calrest {

class CWMaster
    : public platform::ComObject<CWMaster, platform::DispatchImpl<CWMaster, IWMaster>, IPersistStreamInit,
                                 common::IPersistStorageImpl<CWMaster>, platform::SupportErrorInfoImpl<IID_IWMaster>,
                                 platform::ConnectionPointContainerImpl<CWMaster>, common::IQReleaseCheckImpl<CWMaster>,
                                 MasterXmlImpl<CWMaster>, MasterJsonImpl<CWMaster>> {
public:
    static constexpr int kWeekdays = 7;
    static constexpr int kWeeks = 5;
    static constexpr std::size_t kFlagCount = kWeekdays * kWeeks;  // 35
    using Flags = std::array<std::uint8_t, kFlagCount>;

    CWMaster();
    ~CWMaster() override = default;

    static std::span<const platform::DispMember> dispatch_table(const IWMaster*);
    std::span<platform::ConnectionPoint* const> connection_points() { return points_; }

    const Flags& flags() const { return flags_; }

    // IWMaster
    HRESULT get_IsHoliday(SHORT nDay, SHORT nWeek, LONG* pVal) override;
    HRESULT put_IsHoliday(SHORT nDay, SHORT nWeek, LONG newVal) override;
    HRESULT Clone(IUnknown** ppUnk) override;
    HRESULT Clear() override;
    HRESULT ShowProperty(HWND hOleWnd) override;
    HRESULT InitFromXml(IUnknown* node) override;
    HRESULT SetToXml(IUnknown* node) override;
    HRESULT Copy(IUnknown* pOrgUnk) override;

    // IPersist, IPersistStreamInit (IPersistStorage keeps the stream form in "Contents")
    using StorageFace = common::IPersistStorageImpl<CWMaster>;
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

    common::Json json_value() const;
    std::u16string holiday_text() const;

private:
    HRESULT disp_ShowProperty(LONGLONG hOleWnd);

    Flags flags_{};
    bool changed_ = false;
    platform::ConnectionPoint events_;
    platform::ConnectionPoint* points_[1] = {&events_};
};

}  // namespace calrest
