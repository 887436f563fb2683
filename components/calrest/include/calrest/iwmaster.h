#pragma once
// IWMaster: the weekly holiday pattern of a calendar. One flag per (weekday, week of the
// month): index weekday + 7 * week, weekday 0 = Sunday .. 6 = Saturday, week 0 = days 1-7 ..
// week 4 = days 29-31.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND

PLATFORM_INTERFACE(IWMaster, IDispatch, "724D13F5-17AB-11D3-A51E-00104B115836")
{
    // E_INVALIDARG when nDay > 6, nWeek > 4 or the index is negative.
    virtual HRESULT STDMETHODCALLTYPE get_IsHoliday(SHORT nDay, SHORT nWeek, LONG * pVal) = 0;  // 1
    // nWeek = -1 sets weekday nDay (0..6) in all five weeks.
    virtual HRESULT STDMETHODCALLTYPE put_IsHoliday(SHORT nDay, SHORT nWeek, LONG newVal) = 0;  // 1
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppUnk) = 0;                             // 2
    virtual HRESULT STDMETHODCALLTYPE Clear() = 0;                                              // 3
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hOleWnd) = 0;                           // 4
    // Clears the flags, then sets those of the "Holiday" children (attributes "WeekDay",
    // "Week"; a Week of -1 marks all five weeks).
    virtual HRESULT STDMETHODCALLTYPE InitFromXml(IUnknown * node) = 0;  // 5
    virtual HRESULT STDMETHODCALLTYPE SetToXml(IUnknown * node) = 0;     // 6
    virtual HRESULT STDMETHODCALLTYPE Copy(IUnknown * pOrgUnk) = 0;      // 7
};

PLATFORM_INTERFACE(_IWMasterEvents, IDispatch, "724D13F7-17AB-11D3-A51E-00104B115836"){};
