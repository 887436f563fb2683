#pragma once
// CProjTemplate: the project term template (ProjTemplate). It keeps the term from which a
// project's time scale is made, stores the dates, unit, size and master indexes as a 36-byte
// stream record (and in a storage's "Contents" stream) and as JSON, fills the master combo
// boxes from the attached holiday libraries and makes or updates a time scale (created by class
// identifier, never linked).
#include <common/json_face.h>
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>

#include <calrest/imasterlib.h>
#include <span>
#include <spanset/ids.h>
#include <spanset/iprojtemplate.h>
#include <string>
#include <string_view>

namespace spanset {

// A date with a validity status.
struct Moment {
    DATE value = 0;
    bool valid = true;
};

// What the stream form holds.
struct TemplateRecord {
    Moment start, end;
    SHORT unit = 0;
    SHORT scale = 1;
    SHORT week_id = 0;
    SHORT year_id = 0;
};

inline constexpr std::uint32_t kStreamVersion = 768;
inline constexpr ULONG kStreamBytes = 36;
// What GetSizeMax answers: more than Save writes.
inline constexpr ULONG kSizeMax = 44;
// The longest term a time scale may be brought to, in days.
inline constexpr LONG kMaxTermDays = 32000;

// Whether `scale` units make a slot of `unit`: 1 accepted, 0 refused, -1 when the unit itself
// is none of day, hour and minute.
int slot_size_fits(SHORT unit, SHORT scale);

class CProjTemplate
    : public common::PersistentObject<CProjTemplate, platform::DispatchImpl<CProjTemplate, IProjTemplate>,
                                      platform::SupportErrorInfoImpl<IID_IProjTemplate>, ISpecifyPropertyPages,
                                      common::IQReleaseCheckImpl<CProjTemplate>, common::IQXmlImpl<CProjTemplate>,
                                      common::IQJsonImpl<CProjTemplate>> {
public:
    static constexpr const CLSID& kClassId = CLSID_ProjTemplate;
    static constexpr std::string_view kJsonRequestKey = "proj_temp";

    static std::span<const platform::DispMember> dispatch_table(const IProjTemplate*);
    // IYMasterLib and IWMasterLib are answered by the attached libraries themselves.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override;

    // IProjTemplate
    HRESULT get_Name(BSTR* pVal) override;
    HRESULT put_Name(BSTR newVal) override;
    HRESULT get_StartDate(DATE* pVal) override;
    HRESULT put_StartDate(DATE newVal) override;
    HRESULT get_EndDate(DATE* pVal) override;
    HRESULT put_EndDate(DATE newVal) override;
    HRESULT get_TimeUnit(SHORT* pVal) override;
    HRESULT put_TimeUnit(SHORT newVal) override;
    HRESULT get_TimeScale(SHORT* pVal) override;
    HRESULT put_TimeScale(SHORT newVal) override;
    HRESULT get_WeekMasterID(SHORT* pVal) override;
    HRESULT put_WeekMasterID(SHORT newVal) override;
    HRESULT get_YearMasterID(SHORT* pVal) override;
    HRESULT put_YearMasterID(SHORT newVal) override;
    HRESULT Init() override;
    HRESULT SetWeekMasterLib(IUnknown* pUnk) override;
    HRESULT SetYearMasterLib(IUnknown* pUnk) override;
    HRESULT SetWeekComboBox(HWND hWnd) override;
    HRESULT SetYearComboBox(HWND hWnd) override;
    HRESULT CreateQTimeScale(IUnknown** ppUnk) override;
    HRESULT Clone(IUnknown** ppUnk) override;
    HRESULT get_IsNew(LONG* pVal) override;
    HRESULT put_IsNew(LONG newVal) override;
    HRESULT get_IsDirty(LONG* pVal) override;
    HRESULT put_IsDirty(LONG newVal) override;
    HRESULT UpdateQTimeScale(IUnknown* pUnk) override;
    HRESULT get_DataMinID(LONG* pVal) override;
    HRESULT put_DataMinID(LONG newVal) override;
    HRESULT get_DataMaxID(LONG* pVal) override;
    HRESULT put_DataMaxID(LONG newVal) override;
    HRESULT get_IsHappy(LONG* pVal) override;
    HRESULT put_IsHappy(LONG newVal) override;

    // ISpecifyPropertyPages: the term page.
    HRESULT GetPages(CAUUID* pPages) override;

    // GetSizeMax answers the fixed bound rather than the measured size.
    HRESULT GetSizeMax(ULARGE_INTEGER* pCbSize) override;

    // JSON: each value is stored as soon as it is read, so a failed read keeps what came before
    // the first missing value.
    common::Json json_value() const;
    bool read_json(common::Json& j);

    const TemplateRecord& record() const { return r_; }

private:
    // The stream form; the storage form keeps the same record in "Contents".
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;
    // InitNew leaves the template marked dirty.
    void on_init_new() override { dirty_ = true; }
    // The dispatch forms of the combo box members take the window as a number.
    HRESULT disp_SetWeekComboBox(LONGLONG hWnd);
    HRESULT disp_SetYearComboBox(LONGLONG hWnd);

    std::u16string name_;
    TemplateRecord r_;
    LONG data_min_ = 0;
    LONG data_max_ = 0;
    LONG is_happy_ = 0;
    LONG is_new_ = 1;
    platform::ComPtr<IYMasterLib> year_lib_;
    platform::ComPtr<IWMasterLib> week_lib_;
};

}  // namespace spanset
