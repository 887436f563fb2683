#pragma once
// IQTimeScale: the time axis of one project. The axis is a row of equal slots beginning at
// StartDate; a slot is one day, or TimeScale hours, or TimeScale minutes (TimeUnit 0, 1, 2).
//
// Slot numbers come in two numberings: raw slots (every slot of the axis) and skipped slots
// (working slots only). A bShowHoliday argument that is non-zero selects the raw numbering,
// zero the skipped one. Dates are DATE values; two dates count as equal when they lie closer
// than half a second.
//
// The working-slot tables behind GetID, GetTime, GetWorkDays, GetHolidays, GetXRefID,
// GetHSkipID and the next-working-slot searches are rebuilt by the term members, by the
// holiday setters and by loading; the plain setters of TimeUnit, TimeScale, YearMaster and
// WeekMaster do not rebuild them.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND

PLATFORM_INTERFACE(IQTimeScale, IDispatch, "3E164871-2DF0-11D4-A905-00104B115836")
{
    // 0 day, 1 hour, 2 minute; put refuses anything else and recomputes nothing.
    virtual HRESULT STDMETHODCALLTYPE get_TimeUnit(SHORT * pVal) = 0;  // 1
    virtual HRESULT STDMETHODCALLTYPE put_TimeUnit(SHORT newVal) = 0;  // 1
    // Slot length in units: 1 for days; 1, 2, 3, 4, 6, 8, 12 hours; 1, 2, 3, 4, 6, 10, 12, 15,
    // 20, 30 minutes. put refuses other lengths (E_FAIL when TimeUnit itself is out of range).
    virtual HRESULT STDMETHODCALLTYPE get_TimeScale(SHORT * pVal) = 0;  // 2
    virtual HRESULT STDMETHODCALLTYPE put_TimeScale(SHORT newVal) = 0;  // 2
    // The moment slot 0 begins; put moves the axis, keeps its length and keeps per-slot
    // overrides on their dates.
    virtual HRESULT STDMETHODCALLTYPE get_StartDate(DATE * pVal) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE put_StartDate(DATE newVal) = 0;  // 3
    // The last day of the axis (at StartDate's time of day); put sets Days so that the axis
    // ends on that day.
    virtual HRESULT STDMETHODCALLTYPE get_EndDate(DATE * pVal) = 0;           // 4
    virtual HRESULT STDMETHODCALLTYPE put_EndDate(DATE newVal) = 0;           // 4
    virtual HRESULT STDMETHODCALLTYPE get_ProjectStartDate(DATE * pVal) = 0;  // 5
    virtual HRESULT STDMETHODCALLTYPE put_ProjectStartDate(DATE newVal) = 0;  // 5
    virtual HRESULT STDMETHODCALLTYPE get_ProjectEndDate(DATE * pVal) = 0;    // 6
    virtual HRESULT STDMETHODCALLTYPE put_ProjectEndDate(DATE newVal) = 0;    // 6
    // The first moment after the axis; put only marks the object changed.
    virtual HRESULT STDMETHODCALLTYPE get_EndTime(DATE * pVal) = 0;  // 7
    virtual HRESULT STDMETHODCALLTYPE put_EndTime(DATE newVal) = 0;  // 7
    // get answers EndTime; put only marks the object changed.
    virtual HRESULT STDMETHODCALLTYPE get_ProjectEndTime(DATE * pVal) = 0;  // 8
    virtual HRESULT STDMETHODCALLTYPE put_ProjectEndTime(DATE newVal) = 0;  // 8
    // Length of the axis in days, at most 32000.
    virtual HRESULT STDMETHODCALLTYPE get_Days(LONG * pVal) = 0;  // 9
    virtual HRESULT STDMETHODCALLTYPE put_Days(LONG newVal) = 0;  // 9
    // Number of slots, computed from Days; a term above the slot limit (about 32 000 slots) is
    // cut back with the message "期間が長すぎます". put only marks the object changed.
    virtual HRESULT STDMETHODCALLTYPE get_Units(LONG * pVal) = 0;  // 10
    virtual HRESULT STDMETHODCALLTYPE put_Units(LONG newVal) = 0;  // 10
    // The held masters. put holds the given object itself (not a copy); null drops the master
    // and answers S_FALSE.
    virtual HRESULT STDMETHODCALLTYPE get_YearMaster(IUnknown * *pVal) = 0;   // 11
    virtual HRESULT STDMETHODCALLTYPE put_YearMaster(IUnknown * newVal) = 0;  // 11
    virtual HRESULT STDMETHODCALLTYPE get_WeekMaster(IUnknown * *pVal) = 0;   // 12
    virtual HRESULT STDMETHODCALLTYPE put_WeekMaster(IUnknown * newVal) = 0;  // 12
    // Holiday state of raw slot nID, evaluated afresh; put forces the slot (an override
    // record) when it differs from what the slot is now.
    virtual HRESULT STDMETHODCALLTYPE get_IsHoliday(LONG nID, LONG * pVal) = 0;  // 13
    virtual HRESULT STDMETHODCALLTYPE put_IsHoliday(LONG nID, LONG newVal) = 0;  // 13
    // Whether raw slot nID lies outside the working time of its day (hour and minute units).
    virtual HRESULT STDMETHODCALLTYPE get_IsIdleTime(LONG nID, LONG * pVal) = 0;  // 14
    virtual HRESULT STDMETHODCALLTYPE put_IsIdleTime(LONG nID, LONG newVal) = 0;  // 14
    // Sets up the axis; the masters given are copied (Clone). E_INVALIDARG for a unit and slot
    // length that do not go together or a day count outside 0 to 32000.
    virtual HRESULT STDMETHODCALLTYPE CreateFromDays(DATE dtStart, LONG nDays, IUnknown * pYMst, IUnknown * pWMst,
                                                     SHORT nTimeUnit, SHORT nTimeScale) = 0;  // 15
    // As CreateFromDays with both ends counted: equal days give one day.
    virtual HRESULT STDMETHODCALLTYPE CreateFromDate(DATE dtStart, DATE dtEnd, IUnknown * pYMst, IUnknown * pWMst,
                                                     SHORT nTimeUnit, SHORT nTimeScale) = 0;  // 16
    // Makes this time scale a copy of another one (through its storage form).
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * pClone) = 0;    // 17
    virtual HRESULT STDMETHODCALLTYPE Combine(IUnknown * pOther) = 0;  // 18
    // E_NOINTERFACE without IQTimeScale; 1 when unit and slot length are the same, else 0.
    virtual HRESULT STDMETHODCALLTYPE get_IsSameScale(IUnknown * pOther, LONG * pVal) = 0;  // 19
    // Units (bShowHoliday non-zero) or the number of working slots.
    virtual HRESULT STDMETHODCALLTYPE GetTimeCount(LONG bShowHoliday, LONG * pCount) = 0;  // 20
    // Holiday slots between two dates, negative when dtTo lies before dtFrom.
    virtual HRESULT STDMETHODCALLTYPE GetHolidays(DATE dtFrom, DATE dtTo, LONG * pHolidays) = 0;  // 21
    // Working slots between two dates; swapped dates give the negated count.
    virtual HRESULT STDMETHODCALLTYPE GetWorkDays(DATE dtFrom, DATE dtTo, LONG * pWorkDays) = 0;  // 22
    // The slot holding a date: raw (may be negative or past the end), or skipped (-1 and
    // S_FALSE before the start, one past the last working slot after the end).
    virtual HRESULT STDMETHODCALLTYPE GetID(DATE dtToday, LONG bShowHoliday, LONG * pnID) = 0;  // 23
    // The moment a slot begins, in either numbering.
    virtual HRESULT STDMETHODCALLTYPE GetTime(LONG nID, LONG bShowHoliday, DATE * pdtToday) = 0;  // 24
    // Sets Days to the number of slots that hold nWorkDays working slots.
    virtual HRESULT STDMETHODCALLTYPE SetWorkDays(LONG nWorkDays) = 0;                // 25
    virtual HRESULT STDMETHODCALLTYPE get_IsValidDate(DATE dtDate, LONG * pVal) = 0;  // 26
    // The raw slot of working slot nID (nID = HSkipSize gives Units).
    virtual HRESULT STDMETHODCALLTYPE GetHSkipID(LONG nID, LONG * pnHSID) = 0;  // 27
    virtual HRESULT STDMETHODCALLTYPE GetHSkipSize(LONG * pnSize) = 0;          // 28
    // Moves the start and sets the length; bResetHoliday drops every override.
    virtual HRESULT STDMETHODCALLTYPE ChangeStartDate(DATE dtStart, LONG nDays, LONG bResetHoliday,
                                                      LONG bResetLine) = 0;  // 29
    // The number of working slots before raw slot nID.
    virtual HRESULT STDMETHODCALLTYPE GetXRefID(LONG nID, LONG * pnXRefID) = 0;  // 30
    virtual HRESULT STDMETHODCALLTYPE EditWeekMaster(HWND hOleWnd) = 0;          // 31
    virtual HRESULT STDMETHODCALLTYPE EditYearMaster(HWND hOleWnd) = 0;          // 32
    virtual HRESULT STDMETHODCALLTYPE EditHolidayMaster(HWND hOleWnd) = 0;       // 33
    // Changes the term to run from dtFrom to dtTo inclusive.
    virtual HRESULT STDMETHODCALLTYPE ModifyTerm(DATE dtFrom, DATE dtTo, LONG bShowHoliday) = 0;  // 34
    // Applies the yearly master's moved holidays over a date range.
    virtual HRESULT STDMETHODCALLTYPE ApplyHappyMonday(DATE dtFrom, DATE dtTo, LONG bShowHoliday) = 0;  // 35
    virtual HRESULT STDMETHODCALLTYPE get_IsHolidayDateTime(DATE dtDate, LONG * pVal) = 0;              // 36
    // The earliest / latest raw slot by which nWorkDays working slots have passed since nID1.
    virtual HRESULT STDMETHODCALLTYPE _calcMinNextWorkDayID(LONG nID1, LONG nWorkDays, LONG * pnID2) = 0;  // 37
    virtual HRESULT STDMETHODCALLTYPE _calcMaxNextWorkDayID(LONG nID1, LONG nWorkDays, LONG * pnID2) = 0;  // 38
    // Whether moved holidays count as holidays; put only stores the switch.
    virtual HRESULT STDMETHODCALLTYPE get_IsHappy(LONG * pVal) = 0;           // 39
    virtual HRESULT STDMETHODCALLTYPE put_IsHappy(LONG newVal) = 0;           // 39
    virtual HRESULT STDMETHODCALLTYPE _updateHappy() = 0;                     // 40
    virtual HRESULT STDMETHODCALLTYPE _syncHappyFlag(LONG bShowHoliday) = 0;  // 41
    virtual HRESULT STDMETHODCALLTYPE _updateHoliday() = 0;                   // 42
    // Moves the start and keeps the last day.
    virtual HRESULT STDMETHODCALLTYPE _setStartDate(DATE dtStart) = 0;  // 43
};

// The time scale fires no events: its event interface has no members.
PLATFORM_INTERFACE(_IQTimeScaleEvents, IDispatch, "3E164873-2DF0-11D4-A905-00104B115836"){};
