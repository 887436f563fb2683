#pragma once
// IProjTemplate: the term settings from which a project's time scale is made: project name,
// first and last day, slot unit and size, the indexes of the yearly and weekly holiday masters
// in their libraries, and whether moved holidays apply. Its stream form holds the dates, the
// unit, the size and the master indexes only.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND

PLATFORM_INTERFACE(IProjTemplate, IDispatch, "9B3D1E01-2C71-11D4-A902-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR * pVal) = 0;  // 1
    virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR newVal) = 0;  // 1
    // put keeps the calendar day of the date at 00:00; a date that has no calendar day makes
    // the stored date invalid.
    virtual HRESULT STDMETHODCALLTYPE get_StartDate(DATE * pVal) = 0;  // 2
    virtual HRESULT STDMETHODCALLTYPE put_StartDate(DATE newVal) = 0;  // 2
    virtual HRESULT STDMETHODCALLTYPE get_EndDate(DATE * pVal) = 0;    // 3
    virtual HRESULT STDMETHODCALLTYPE put_EndDate(DATE newVal) = 0;    // 3
    // 0 day, 1 hour, 2 minute; put refuses anything else with E_INVALIDARG.
    virtual HRESULT STDMETHODCALLTYPE get_TimeUnit(SHORT * pVal) = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE put_TimeUnit(SHORT newVal) = 0;  // 4
    // Units per slot, checked against the present unit: 1 for days; 1, 2, 3, 4, 6, 8, 12 hours;
    // 1, 2, 3, 4, 5, 6, 10, 12, 15, 20, 30 minutes. E_INVALIDARG for another size, S_FALSE (and
    // nothing stored) when the present unit is none of the three.
    virtual HRESULT STDMETHODCALLTYPE get_TimeScale(SHORT * pVal) = 0;  // 5
    virtual HRESULT STDMETHODCALLTYPE put_TimeScale(SHORT newVal) = 0;  // 5
    // Indexes of the masters in their libraries; put refuses a negative index.
    virtual HRESULT STDMETHODCALLTYPE get_WeekMasterID(SHORT * pVal) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE put_WeekMasterID(SHORT newVal) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE get_YearMasterID(SHORT * pVal) = 0;  // 7
    virtual HRESULT STDMETHODCALLTYPE put_YearMasterID(SHORT newVal) = 0;  // 7
    // A new project's term: "プロジェクト名", today to today, day slots, no moved holidays,
    // clean. The master indexes, data slots and libraries stay.
    virtual HRESULT STDMETHODCALLTYPE Init() = 0;  // 8
    // Attach the object's IWMasterLib / IYMasterLib (null, or an object without it, detaches).
    virtual HRESULT STDMETHODCALLTYPE SetWeekMasterLib(IUnknown * pUnk) = 0;  // 9
    virtual HRESULT STDMETHODCALLTYPE SetYearMasterLib(IUnknown * pUnk) = 0;  // 10
    // Insert one item per master of the attached library into an extended combo box (image 0,
    // selected image 0, overlay 2); nothing without a library.
    virtual HRESULT STDMETHODCALLTYPE SetWeekComboBox(HWND hWnd) = 0;  // 11
    virtual HRESULT STDMETHODCALLTYPE SetYearComboBox(HWND hWnd) = 0;  // 12
    // A new time scale (QTimeScale) over the term, with the masters at the indexes.
    virtual HRESULT STDMETHODCALLTYPE CreateQTimeScale(IUnknown * *ppUnk) = 0;  // 13
    // A new template with what the stream form holds.
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppUnk) = 0;  // 14
    virtual HRESULT STDMETHODCALLTYPE get_IsNew(LONG * pVal) = 0;    // 15
    virtual HRESULT STDMETHODCALLTYPE put_IsNew(LONG newVal) = 0;    // 15
    virtual HRESULT STDMETHODCALLTYPE get_IsDirty(LONG * pVal) = 0;  // 16
    virtual HRESULT STDMETHODCALLTYPE put_IsDirty(LONG newVal) = 0;  // 16
    // Brings a time scale in line with the term while the template is dirty; E_FAIL for a term
    // of 32001 days or more.
    virtual HRESULT STDMETHODCALLTYPE UpdateQTimeScale(IUnknown * pUnk) = 0;  // 17
    // The lowest and highest slots the project's data uses (kept for the project document).
    virtual HRESULT STDMETHODCALLTYPE get_DataMinID(LONG * pVal) = 0;  // 18
    virtual HRESULT STDMETHODCALLTYPE put_DataMinID(LONG newVal) = 0;  // 18
    virtual HRESULT STDMETHODCALLTYPE get_DataMaxID(LONG * pVal) = 0;  // 19
    virtual HRESULT STDMETHODCALLTYPE put_DataMaxID(LONG newVal) = 0;  // 19
    // Whether moved holidays apply.
    virtual HRESULT STDMETHODCALLTYPE get_IsHappy(LONG * pVal) = 0;  // 20
    virtual HRESULT STDMETHODCALLTYPE put_IsHappy(LONG newVal) = 0;  // 20
};
