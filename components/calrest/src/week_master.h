#pragma once
// CWMaster: the weekly holiday master (WMaster). 35 flags, one per (weekday, week of the
// month): index weekday + 7 * week. Its stream form is exactly the 35 flags.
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
#include <calrest/iwmaster.h>
#include <cstdint>
#include <span>

namespace calrest {

class CWMaster : public platform::ComObject<CWMaster, platform::DispatchImpl<CWMaster, IWMaster>, IPersistStreamInit,
                                            IPersistStorage, platform::SupportErrorInfoImpl<IID_IWMaster>,
                                            platform::ConnectionPointContainerImpl<CWMaster>,
                                            common::IQReleaseCheckImpl<CWMaster>, common::IQXmlImpl<CWMaster>, IQJson> {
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

    // IQXml: the first text is the week-holiday text; storing one does nothing.
    HRESULT GetXml(BSTR* pVal) override;
    HRESULT SetXml(BSTR newVal) override;

    // IQJson
    HRESULT GetJson(BSTR* json) override;
    HRESULT SetJson(BSTR json) override;
    HRESULT Post(BSTR className, BSTR json, BSTR* status) override;
    HRESULT Get(BSTR className, BSTR* json, BSTR* status) override;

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
