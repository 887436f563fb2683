/*
 * Declares, as pure virtual functions, the contract through which calendar drawing defaults are
 * read, changed and stored; it carries no behaviour of its own. Plain settings travel through get
 * and put pairs, while the named calendars are addressed first by mode and then by a position in
 * that mode's list. The same defaults can be loaded from and saved to a key name, a key handle or
 * an XML document. Callers and implementers are bound together by the order of the declarations,
 * which is the vtable order.
 */
#pragma once
// IQCalDisplay: the user's calendar drawing defaults (font, time grid, holiday display) and, per
// display mode 1-7, the named calendars listed beside the mode's standard one. An entry only
// pairs a calendar identifier (mode * 10 + n) with a name; the rows are a QCalSet stored under
// that identifier. List indexes are 1-based.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND
#include <platform/com/types.h>

// IDispatch brings seven vtable slots, so DoOrganizeDlg is the eighth. A get and its put share one
// trailing number yet take two slots. Inserting or reordering a line shifts the slots after it and
// breaks clients already built against this identifier.
PLATFORM_INTERFACE(IQCalDisplay, IDispatch, "E7A02E93-ACFF-11D3-A833-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE DoOrganizeDlg(HWND hWnd) = 0;                             // 1
    virtual HRESULT STDMETHODCALLTYPE get_CalendarFont(IUnknown * *pVal) = 0;                   // 2
    virtual HRESULT STDMETHODCALLTYPE put_CalendarFont(IUnknown * newVal) = 0;                  // 2
    virtual HRESULT STDMETHODCALLTYPE LoadDefault(BSTR bstrKey) = 0;                            // 3
    virtual HRESULT STDMETHODCALLTYPE SaveDefault(BSTR bstrKey) = 0;                            // 4
    virtual HRESULT STDMETHODCALLTYPE get_TimeGrid(SHORT * pVal) = 0;                           // 5
    virtual HRESULT STDMETHODCALLTYPE put_TimeGrid(SHORT newVal) = 0;                           // 5
    virtual HRESULT STDMETHODCALLTYPE get_ViewHoliday(LONG * pVal) = 0;                         // 6
    virtual HRESULT STDMETHODCALLTYPE put_ViewHoliday(LONG newVal) = 0;                         // 6
    virtual HRESULT STDMETHODCALLTYPE get_HolidayFill(LONG * pVal) = 0;                         // 7
    virtual HRESULT STDMETHODCALLTYPE put_HolidayFill(LONG newVal) = 0;                         // 7
    virtual HRESULT STDMETHODCALLTYPE get_Sum(LONG * pVal) = 0;                                 // 8
    virtual HRESULT STDMETHODCALLTYPE put_Sum(LONG newVal) = 0;                                 // 8
    virtual HRESULT STDMETHODCALLTYPE get_WorkDay(LONG * pVal) = 0;                             // 9
    virtual HRESULT STDMETHODCALLTYPE put_WorkDay(LONG newVal) = 0;                             // 9
    virtual HRESULT STDMETHODCALLTYPE DeleteAllItems() = 0;                                     // 10
    virtual HRESULT STDMETHODCALLTYPE get_DefaultID(SHORT * pVal) = 0;                          // 11
    virtual HRESULT STDMETHODCALLTYPE put_DefaultID(SHORT newVal) = 0;                          // 11
    virtual HRESULT STDMETHODCALLTYPE get_Count(SHORT nMode, SHORT * pVal) = 0;                 // 12
    virtual HRESULT STDMETHODCALLTYPE put_Count(SHORT nMode, SHORT newVal) = 0;                 // 12
    // nIndex is a position and the result an identifier. If mode 3 lists 31, 32 and 33 in that
    // order, index 2 yields 32, which is 3 * 10 + 2.
    virtual HRESULT STDMETHODCALLTYPE get_CalID(SHORT nMode, SHORT nIndex, SHORT * pVal) = 0;   // 13
    virtual HRESULT STDMETHODCALLTYPE put_CalID(SHORT nMode, SHORT nIndex, SHORT newVal) = 0;   // 13
    virtual HRESULT STDMETHODCALLTYPE get_CalName(SHORT nMode, SHORT nIndex, BSTR * pVal) = 0;  // 14
    virtual HRESULT STDMETHODCALLTYPE put_CalName(SHORT nMode, SHORT nIndex, BSTR newVal) = 0;  // 14
    virtual HRESULT STDMETHODCALLTYPE AddCalSet(SHORT nMode, BSTR bstrName, SHORT nID) = 0;     // 15
    virtual HRESULT STDMETHODCALLTYPE RemoveCalSet(SHORT nMode, SHORT nIndex) = 0;              // 16
    // Addressing by identifier is unaffected by positions. Once index 2 of a list 31, 32, 33 has
    // been removed, 33 sits at index 2 but is still found as 33.
    virtual HRESULT STDMETHODCALLTYPE RemoveCalSetAtID(SHORT nMode, SHORT nID) = 0;             // 17
    virtual HRESULT STDMETHODCALLTYPE LoadDefaultFromKey(LONG_PTR hKey) = 0;                    // 18
    virtual HRESULT STDMETHODCALLTYPE SaveDefaultFromKey(LONG_PTR hKey) = 0;                    // 19
    virtual HRESULT STDMETHODCALLTYPE LoadDefaultFromXml(IUnknown * pXmlDoc) = 0;               // 20
    virtual HRESULT STDMETHODCALLTYPE SaveDefaultFromXml(IUnknown * pXmlDoc) = 0;               // 21
};
