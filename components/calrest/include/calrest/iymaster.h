#pragma once
// IYMaster: the yearly holiday pattern of a calendar. One flag per (month, day), every month
// with 31 slots (index (month - 1) * 31 + day - 1), and a list of moved holidays: dated
// holidays of particular years taken from the process-wide moved-holiday list.
//
// Days and months arrive as 16-bit values. Masters fire no events: their event interface has
// no members.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND

PLATFORM_INTERFACE(IYMaster, IDispatch, "724D13F2-17AB-11D3-A51E-00104B115836")
{
    // 1 when (nMonth, nDay) is a holiday every year, else 0; E_INVALIDARG when nDay > 31,
    // nMonth > 12 or the index is negative (day 0 of March addresses the slot of 2-31).
    virtual HRESULT STDMETHODCALLTYPE get_IsHoliday(SHORT nDay, SHORT nMonth, LONG * pVal) = 0;  // 1
    virtual HRESULT STDMETHODCALLTYPE put_IsHoliday(SHORT nDay, SHORT nMonth, LONG newVal) = 0;  // 1
    // A new master with the same flags and the moved holidays of a new master.
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppUnk) = 0;  // 2
    // Every flag cleared and the moved-holiday list emptied.
    virtual HRESULT STDMETHODCALLTYPE Clear() = 0;  // 3
    // The number of elements of the process-wide list (not of this master's list).
    virtual HRESULT STDMETHODCALLTYPE get_HappyCount(SHORT * pVal) = 0;  // 4
    // Fills an empty moved-holiday list from the process-wide list (the arguments are unused).
    virtual HRESULT STDMETHODCALLTYPE AddHappyMonday(SHORT nMonth, SHORT nWeek, SHORT nOrgDay) = 0;  // 5
    // Entry nIndex of this master's list: year, month and day, in that order.
    virtual HRESULT STDMETHODCALLTYPE GetHappyMonday(SHORT nIndex, SHORT * pnMonth, SHORT * pnWeek,
                                                     SHORT * pnOrgDay) = 0;  // 6
    // Empties this master's moved-holiday list (nIndex is unused).
    virtual HRESULT STDMETHODCALLTYPE RemoveHappyMonday(SHORT nIndex) = 0;  // 7
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hOleWnd) = 0;       // 8
    // Sets the flags of the "Holiday" children (attributes "Month", "Day") of a DOM node.
    virtual HRESULT STDMETHODCALLTYPE InitFromXml(IUnknown * node) = 0;  // 9
    // Appends one "Holiday" child per set flag to a DOM node.
    virtual HRESULT STDMETHODCALLTYPE SetToXml(IUnknown * node) = 0;  // 10
    // Reloads the process-wide list and refills this master's list from it.
    virtual HRESULT STDMETHODCALLTYPE ReloadHappyMonday() = 0;  // 11
    // Copies the 372 flags of another yearly master.
    virtual HRESULT STDMETHODCALLTYPE Copy(IUnknown * pOrgUnk) = 0;  // 12
};

PLATFORM_INTERFACE(_IYMasterEvents, IDispatch, "724D13F4-17AB-11D3-A51E-00104B115836"){};
