/*
 * Gives access to one range whose edges can be set by date or by column, while its rows are kept
 * up to date by separate calls. The managed span has its own dates and columns, and IsSync decides
 * whether they follow the outer ones. The project makes a range through IPlanwork::AddPrintRange,
 * and IPrintRanges passes row changes on to it. The three tests at the end take two bounds and
 * give their answer in the HRESULT.
 */
#pragma once
// IPrintRange: one print range of a project: a span of time-scale columns (start and end dates,
// each tied to a column), a span of item rows (header and footer), and a management range inside
// the column span that by default follows it (IsSync). The range tests answer S_OK for true and
// S_FALSE for false. The trailing comments give the dispatch identifiers.
#include <platform/com/dispatch.h>

PLATFORM_INTERFACE(IPrintRange, IDispatch, "51318933-562E-11D4-A947-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_Document(IUnknown * *pVal) = 0;                    // 1
    // A project reaches its ranges and a range reaches its project. If both sides held counted
    // references, neither count could fall to zero until one link was cut, so the ownership of
    // this pointer matters when a range is dropped.
    virtual HRESULT STDMETHODCALLTYPE put_Document(IUnknown * newVal) = 0;                   // 1
    virtual HRESULT STDMETHODCALLTYPE get_StartDate(DATE * pVal) = 0;                        // 2
    virtual HRESULT STDMETHODCALLTYPE put_StartDate(DATE newVal) = 0;                        // 2
    virtual HRESULT STDMETHODCALLTYPE get_EndDate(DATE * pVal) = 0;                          // 3
    virtual HRESULT STDMETHODCALLTYPE put_EndDate(DATE newVal) = 0;                          // 3
    virtual HRESULT STDMETHODCALLTYPE get_StartID(LONG * pVal) = 0;                          // 4
    // The column and the date describe the same edge. After a put through one of them, read the
    // other again and do not go on with a value fetched earlier.
    virtual HRESULT STDMETHODCALLTYPE put_StartID(LONG newVal) = 0;                          // 4
    virtual HRESULT STDMETHODCALLTYPE get_EndID(LONG * pVal) = 0;                            // 5
    virtual HRESULT STDMETHODCALLTYPE put_EndID(LONG newVal) = 0;                            // 5
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR * pVal) = 0;                             // 6
    virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR newVal) = 0;                             // 6
    // The index n is also taken by HeadingPosition and HeadingObject, so the text, place and
    // object of one heading are reached through three calls with the same n.
    virtual HRESULT STDMETHODCALLTYPE get_Heading(SHORT n, BSTR * pVal) = 0;                 // 7
    virtual HRESULT STDMETHODCALLTYPE put_Heading(SHORT n, BSTR newVal) = 0;                 // 7
    virtual HRESULT STDMETHODCALLTYPE get_HeadingPosition(SHORT n, SHORT * pVal) = 0;        // 8
    virtual HRESULT STDMETHODCALLTYPE put_HeadingPosition(SHORT n, SHORT newVal) = 0;        // 8
    virtual HRESULT STDMETHODCALLTYPE get_HeadingObject(SHORT n, IUnknown * *pVal) = 0;      // 9
    virtual HRESULT STDMETHODCALLTYPE put_HeadingObject(SHORT n, IUnknown * newVal) = 0;     // 9
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppClone) = 0;                        // 10
    virtual HRESULT STDMETHODCALLTYPE RecalcDays() = 0;                                      // 11
    // IPrintRanges::InsertItem has the same signature and passes the row on to its ranges. Code
    // that calls the collection should not call the single range for the same row as well, or the
    // range is told twice.
    virtual HRESULT STDMETHODCALLTYPE InsertItem(SHORT kid) = 0;                             // 12
    virtual HRESULT STDMETHODCALLTYPE DeleteItem(SHORT kid) = 0;                             // 13
    // bPrint comes first here but last in IPlanwork::DeleteArea, while the edges have the same
    // order in both. The four results are valid only if the call succeeded.
    virtual HRESULT STDMETHODCALLTYPE GetRangeRect(LONG bPrint, LONG * pLeft, LONG * pTop, LONG * pRight,
                                                   LONG * pBottom) = 0;                      // 14
    virtual HRESULT STDMETHODCALLTYPE OnUpdatePositionFromTime() = 0;                        // 15
    virtual HRESULT STDMETHODCALLTYPE get_ManagedStartDate(DATE * pVal) = 0;                 // 16
    virtual HRESULT STDMETHODCALLTYPE put_ManagedStartDate(DATE newVal) = 0;                 // 16
    virtual HRESULT STDMETHODCALLTYPE get_ManagedEndDate(DATE * pVal) = 0;                   // 17
    virtual HRESULT STDMETHODCALLTYPE put_ManagedEndDate(DATE newVal) = 0;                   // 17
    virtual HRESULT STDMETHODCALLTYPE get_ManagedStartID(LONG * pVal) = 0;                   // 18
    virtual HRESULT STDMETHODCALLTYPE put_ManagedStartID(LONG newVal) = 0;                   // 18
    virtual HRESULT STDMETHODCALLTYPE get_ManagedEndID(LONG * pVal) = 0;                     // 19
    virtual HRESULT STDMETHODCALLTYPE put_ManagedEndID(LONG newVal) = 0;                     // 19
    virtual HRESULT STDMETHODCALLTYPE get_IsSync(LONG * pVal) = 0;                           // 20
    // A managed span that differs from the outer one calls for IsSync to be 0, since a
    // synchronised span follows the outer edges.
    virtual HRESULT STDMETHODCALLTYPE put_IsSync(LONG newVal) = 0;                           // 20
    virtual HRESULT STDMETHODCALLTYPE SyncManagedData() = 0;                                 // 21
    virtual HRESULT STDMETHODCALLTYPE SetFormatID(SHORT nRevision) = 0;                      // 22
    // These tests have three outcomes: S_OK for yes, S_FALSE for no and a negative code for an
    // error. S_FALSE is 1, so SUCCEEDED would take a no for a yes; compare with S_OK.
    virtual HRESULT STDMETHODCALLTYPE _isOutofRange(LONG nMin, LONG nMax) = 0;               // 23
    virtual HRESULT STDMETHODCALLTYPE _isMinerRange(LONG nMin, LONG nMax) = 0;               // 24
    virtual HRESULT STDMETHODCALLTYPE _isMinerManagedRange(LONG nMin, LONG nMax) = 0;        // 25
};

// The event interface the type library names for the print range; it has no members.
PLATFORM_INTERFACE(_IPrintRangeEvents, IDispatch, "51318935-562E-11D4-A947-00104B115836"){};
