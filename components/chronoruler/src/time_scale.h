#pragma once
// CQTimeScale: the time scale (QTimeScale), the time axis of one project. It maps slots to dates
// and back, tests holidays against its overrides, masters, moved holidays and working time of
// the day, keeps the working-slot tables, edits its term and stores itself as a stream, a
// storage, JSON and a read-only XML text.
#include <common/json_face.h>
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/connection.h>
#include <platform/com/dispatch.h>
#include <platform/com/object.h>
#include <platform/com/ole.h>
#include <platform/storage/stream.h>

#include <calrest/iwmaster.h>
#include <calrest/iymaster.h>
#include <chronoruler/ids.h>
#include <chronoruler/iqtimescale.h>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "time_axis.h"
#include "time_records.h"

namespace chronoruler {

// A date with a validity status.
struct Moment {
    DATE value = 0;
    bool valid = true;
};

// Everything a load replaces, kept together so that a load can be read aside and swapped in.
struct TimeScaleState {
    std::uint16_t format = 1;
    LONG unit = kUnitDay;
    SHORT scale = 1;
    Moment start, project_start, project_end;
    LONG days = 0;
    LONG units = 0;
    std::vector<UnitFlag> holidays;  // per-slot overrides
    std::vector<DayFlag> hours;      // working-time patterns
    LONG is_happy = 0;
    platform::ComPtr<IYMaster> year_master;
    platform::ComPtr<IWMaster> week_master;

    // Axis state of a new time scale: today at 00:00, no length.
    static TimeScaleState fresh();
};

class CQTimeScale
    : public common::PersistentObject<CQTimeScale, platform::DispatchImpl<CQTimeScale, IQTimeScale>,
                                      platform::SupportErrorInfoImpl<IID_IQTimeScale>,
                                      platform::ConnectionPointContainerImpl<CQTimeScale>,
                                      common::IQReleaseCheckImpl<CQTimeScale>, common::IQXmlImpl<CQTimeScale>,
                                      common::IQJsonImpl<CQTimeScale>> {
public:
    static constexpr const CLSID& kClassId = CLSID_QTimeScale;
    // IQJson takes requests under this key.
    static constexpr std::string_view kJsonRequestKey = "timescale";

    CQTimeScale();
    ~CQTimeScale() override = default;

    static std::span<const platform::DispMember> dispatch_table(const IQTimeScale*);
    std::span<platform::ConnectionPoint* const> connection_points() { return points_; }
    // IWMaster and IYMaster are answered by the held masters themselves.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override;

    // IQTimeScale
    HRESULT get_TimeUnit(SHORT* pVal) override;
    HRESULT put_TimeUnit(SHORT newVal) override;
    HRESULT get_TimeScale(SHORT* pVal) override;
    HRESULT put_TimeScale(SHORT newVal) override;
    HRESULT get_StartDate(DATE* pVal) override;
    HRESULT put_StartDate(DATE newVal) override;
    HRESULT get_EndDate(DATE* pVal) override;
    HRESULT put_EndDate(DATE newVal) override;
    HRESULT get_ProjectStartDate(DATE* pVal) override;
    HRESULT put_ProjectStartDate(DATE newVal) override;
    HRESULT get_ProjectEndDate(DATE* pVal) override;
    HRESULT put_ProjectEndDate(DATE newVal) override;
    HRESULT get_EndTime(DATE* pVal) override;
    HRESULT put_EndTime(DATE newVal) override;
    HRESULT get_ProjectEndTime(DATE* pVal) override;
    HRESULT put_ProjectEndTime(DATE newVal) override;
    HRESULT get_Days(LONG* pVal) override;
    HRESULT put_Days(LONG newVal) override;
    HRESULT get_Units(LONG* pVal) override;
    HRESULT put_Units(LONG newVal) override;
    HRESULT get_YearMaster(IUnknown** pVal) override;
    HRESULT put_YearMaster(IUnknown* newVal) override;
    HRESULT get_WeekMaster(IUnknown** pVal) override;
    HRESULT put_WeekMaster(IUnknown* newVal) override;
    HRESULT get_IsHoliday(LONG nID, LONG* pVal) override;
    HRESULT put_IsHoliday(LONG nID, LONG newVal) override;
    HRESULT get_IsIdleTime(LONG nID, LONG* pVal) override;
    HRESULT put_IsIdleTime(LONG nID, LONG newVal) override;
    HRESULT CreateFromDays(DATE dtStart, LONG nDays, IUnknown* pYMst, IUnknown* pWMst, SHORT nTimeUnit,
                           SHORT nTimeScale) override;
    HRESULT CreateFromDate(DATE dtStart, DATE dtEnd, IUnknown* pYMst, IUnknown* pWMst, SHORT nTimeUnit,
                           SHORT nTimeScale) override;
    HRESULT Clone(IUnknown* pClone) override;
    HRESULT Combine(IUnknown* pOther) override;
    HRESULT get_IsSameScale(IUnknown* pOther, LONG* pVal) override;
    HRESULT GetTimeCount(LONG bShowHoliday, LONG* pCount) override;
    HRESULT GetHolidays(DATE dtFrom, DATE dtTo, LONG* pHolidays) override;
    HRESULT GetWorkDays(DATE dtFrom, DATE dtTo, LONG* pWorkDays) override;
    HRESULT GetID(DATE dtToday, LONG bShowHoliday, LONG* pnID) override;
    HRESULT GetTime(LONG nID, LONG bShowHoliday, DATE* pdtToday) override;
    HRESULT SetWorkDays(LONG nWorkDays) override;
    HRESULT get_IsValidDate(DATE dtDate, LONG* pVal) override;
    HRESULT GetHSkipID(LONG nID, LONG* pnHSID) override;
    HRESULT GetHSkipSize(LONG* pnSize) override;
    HRESULT ChangeStartDate(DATE dtStart, LONG nDays, LONG bResetHoliday, LONG bResetLine) override;
    HRESULT GetXRefID(LONG nID, LONG* pnXRefID) override;
    HRESULT EditWeekMaster(HWND hOleWnd) override;
    HRESULT EditYearMaster(HWND hOleWnd) override;
    HRESULT EditHolidayMaster(HWND hOleWnd) override;
    HRESULT ModifyTerm(DATE dtFrom, DATE dtTo, LONG bShowHoliday) override;
    HRESULT ApplyHappyMonday(DATE dtFrom, DATE dtTo, LONG bShowHoliday) override;
    HRESULT get_IsHolidayDateTime(DATE dtDate, LONG* pVal) override;
    HRESULT _calcMinNextWorkDayID(LONG nID1, LONG nWorkDays, LONG* pnID2) override;
    HRESULT _calcMaxNextWorkDayID(LONG nID1, LONG nWorkDays, LONG* pnID2) override;
    HRESULT get_IsHappy(LONG* pVal) override;
    HRESULT put_IsHappy(LONG newVal) override;
    HRESULT _updateHappy() override;
    HRESULT _syncHappyFlag(LONG bShowHoliday) override;
    HRESULT _updateHoliday() override;
    HRESULT _setStartDate(DATE dtStart) override;

    // IQXml: the calendar text; storing a text does nothing.
    HRESULT GetXml(BSTR* pVal) override;
    HRESULT SetXml(BSTR newVal) override;

    // For tests and benchmarks: the state and the tables.
    const TimeScaleState& state() const { return s_; }
    const std::vector<LONG>& hskip_table() const { return hskip_; }
    const std::vector<LONG>& xref_table() const { return xref_; }
    LONG hskip_size() const { return hskip_size_; }
    bool changed() const { return dirty_; }
    const std::unordered_set<std::int64_t>& moved_holiday_set() const { return moved_; }
    std::vector<UnitFlag>& holiday_list() { return s_.holidays; }
    std::vector<DayFlag>& hour_list() { return s_.hours; }

    // The holiday test of one slot (any slot number), evaluated afresh.
    bool IsHolidaySlot(LONG a) const;
    bool IsIdleSlot(LONG a) const;
    DATE SlotToDate(LONG z) const { return axis().slot_to_date(z); }
    LONG DateToSlot(DATE t) const { return axis().date_to_slot(t); }
    // Rebuilds both working-slot tables from the holiday test.
    void RebuildSlotTables();
    // The JSON value of the whole state, and taking one (false: refused, nothing changes).
    common::Json json_value() const;
    bool read_json(common::Json& j);
    std::u16string calendar_text() const;

private:
    // The stream form; the held masters save inside it.
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

    // The held masters start clean with the time scale, and their changes are its own.
    void on_init_new() override;
    bool parts_dirty() override;

    Axis axis() const { return Axis(s_.unit, s_.scale, s_.start.value); }
    LONG ComputeUnits();
    DATE end_date() const;
    Moment end_moment() const { return {end_date(), s_.start.valid}; }
    bool OutsideAxis(DATE d, Moment from) const;

    const DayFlag* FindDayPattern(DATE t) const;
    // What the masters and the moved holidays say of a calendar day.
    bool MastersSayHoliday(const std::optional<DateFields>& f) const;
    bool IsMovedHoliday(int year, int month, int day) const;
    bool IdleAt(const std::optional<DateFields>& f, DATE t) const;

    struct ForwardStart {
        LONG units;  // the last slot of the working-slot table
        LONG base;   // working slots before the first slot
        LONG first;  // the first slot that can end the count
    };
    std::optional<ForwardStart> ForwardCount(LONG nID1, LONG nWorkDays) const;
    HRESULT PutSlotOverride(LONG nID, LONG newVal, bool (CQTimeScale::*state)(LONG) const);
    void ForceSlot(LONG a, bool holiday);
    void ApplyMovedHolidays(Moment from, Moment to);
    void RebuildMovedHolidays();
    void EnterMovedHoliday(int year, int month, int day);
    void EnterMovedHolidays(SHORT count, Moment lo, Moment hi);
    void ClearTables();
    class SlotWalk;

    void ShiftOverrides(LONG k);
    void ClearOverrides();
    void RebaseTerm(DATE new_start, LONG days, bool reset);
    std::optional<LONG> CountSlotsForWorkDays(LONG n) const;
    HRESULT CreateFrom(DATE start, LONG days, IUnknown* year, IUnknown* week, SHORT unit, SHORT scale);
    HRESULT AfterMasterEdit();
    // After a frame over the masters: the tables are rebuilt when it was accepted or cancelled
    // (S_OK answers the rebuild's result, S_FALSE stays); a frame that failed changes nothing.
    HRESULT AfterMasterFrame(HRESULT frame);

    // Reads a whole stream form into `into`; nothing of this object changes.
    HRESULT ReadStream(IStream* stream, TimeScaleState& into) const;
    HRESULT ReadJson(common::Json& j, TimeScaleState& into) const;
    // Takes over a loaded state and rebuilds what depends on it.
    void AdoptLoaded(TimeScaleState&& loaded);

    // Wrappers for the dispatch table (window handles travel as integers).
    HRESULT disp_EditWeekMaster(LONGLONG hOleWnd);
    HRESULT disp_EditYearMaster(LONGLONG hOleWnd);
    HRESULT disp_EditHolidayMaster(LONGLONG hOleWnd);

    TimeScaleState s_;
    std::vector<LONG> hskip_;
    std::vector<LONG> xref_;
    LONG hskip_size_ = 0;
    // The moved holidays of this time scale, by calendar day. Each scale keeps its own: a set
    // shared by the process would let one project's rebuild take away another's.
    std::unordered_set<std::int64_t> moved_;
    platform::ConnectionPoint events_;
    platform::ConnectionPoint* points_[1] = {&events_};
};

}  // namespace chronoruler
