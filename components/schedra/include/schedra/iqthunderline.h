#pragma once
// IQThunderLine: the progress line of a layer, drawn through the activities it passes at the
// progress date (Today), and the rescheduling of those activities to that date. The trailing
// comments give the dispatch identifiers (a property's get and put share one).
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND

PLATFORM_INTERFACE(IQThunderLine, IDispatch, "9788EEF3-64F2-11D4-A960-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_IsShowHandle(LONG * pVal) = 0;    // 1
    virtual HRESULT STDMETHODCALLTYPE put_IsShowHandle(LONG newVal) = 0;    // 1
    virtual HRESULT STDMETHODCALLTYPE get_Today(DATE * pVal) = 0;           // 2
    virtual HRESULT STDMETHODCALLTYPE put_Today(DATE newVal) = 0;           // 2
    virtual HRESULT STDMETHODCALLTYPE get_Layer(IUnknown * *pVal) = 0;      // 3
    virtual HRESULT STDMETHODCALLTYPE put_Layer(IUnknown * newVal) = 0;     // 3
    virtual HRESULT STDMETHODCALLTYPE get_Document(IUnknown * *pVal) = 0;   // 4
    virtual HRESULT STDMETHODCALLTYPE put_Document(IUnknown * newVal) = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE get_ID(LONG * pVal) = 0;              // 5
    virtual HRESULT STDMETHODCALLTYPE put_ID(LONG newVal) = 0;              // 5
    virtual HRESULT STDMETHODCALLTYPE InsertAct(IUnknown * pAct) = 0;       // 6
    virtual HRESULT STDMETHODCALLTYPE Reschedule() = 0;                     // 7
    virtual HRESULT STDMETHODCALLTYPE get_LineColor(OLE_COLOR * pVal) = 0;  // 8
    virtual HRESULT STDMETHODCALLTYPE put_LineColor(OLE_COLOR newVal) = 0;  // 8
    virtual HRESULT STDMETHODCALLTYPE get_LineStyle(SHORT * pVal) = 0;      // 9
    virtual HRESULT STDMETHODCALLTYPE put_LineStyle(SHORT newVal) = 0;      // 9
    virtual HRESULT STDMETHODCALLTYPE RecalcDays() = 0;                     // 10
    virtual HRESULT STDMETHODCALLTYPE ClearAct() = 0;                       // 11
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWndOwner) = 0;     // 12
    virtual HRESULT STDMETHODCALLTYPE OnUpdatePositionFromTime() = 0;       // 13
    virtual HRESULT STDMETHODCALLTYPE SetFormatID(SHORT nRevision) = 0;     // 14
};
