/*
 * Gives access to one activity as an object that knows both its place in the network and its look.
 * Each end can be read as a date, a numeric identifier or a node, so code that moves an end has
 * three views of it to keep in mind. An activity is tied to a layer and two nodes through
 * InitFromNode, or copied onto others through CloneFromNode. Questions about it come back in two
 * ways, through an output pointer or in the HRESULT alone, and the caller has to tell the two
 * apart.
 */
#pragma once
// IProjAct: one activity (an arrow of a layer's network) from a start node to an end node, with
// its name, number, work, cost, progress, shape and line style, text font and colour, leader
// label, bar and line attributes and embedded object. The trailing comments give the dispatch
// identifiers (a property's get and put share one).
#include <platform/com/dispatch.h>
#include <platform/com/variant.h>
#include <platform/storage/font.h>

// New methods cannot be slipped in between these without moving the ones after them. The 116
// methods use 70 dispatch identifiers because 46 properties have both a get and a put;
// get_IsAccrossHoliday is slot 7 and _updateLeader2, number 70, is slot 122.
PLATFORM_INTERFACE(IProjAct, IDispatch, "51318927-562E-11D4-A947-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_IsAccrossHoliday(LONG * pVal) = 0;                 // 1
    virtual HRESULT STDMETHODCALLTYPE put_IsAccrossHoliday(LONG newVal) = 0;                 // 1
    virtual HRESULT STDMETHODCALLTYPE get_ActID(LONG * pVal) = 0;                            // 2
    virtual HRESULT STDMETHODCALLTYPE put_ActID(LONG newVal) = 0;                            // 2
    virtual HRESULT STDMETHODCALLTYPE get_Cost(DOUBLE * pVal) = 0;                           // 3
    virtual HRESULT STDMETHODCALLTYPE put_Cost(DOUBLE newVal) = 0;                           // 3
    virtual HRESULT STDMETHODCALLTYPE get_EndDate(DATE * pVal) = 0;                          // 4
    // The date is a double, so two dates reached by different arithmetic can differ in the last
    // bits. Compare whole days after rounding, and do not rely on equality once a time of day is
    // involved.
    virtual HRESULT STDMETHODCALLTYPE put_EndDate(DATE newVal) = 0;                          // 4
    virtual HRESULT STDMETHODCALLTYPE get_EndID(LONG * pVal) = 0;                            // 5
    virtual HRESULT STDMETHODCALLTYPE put_EndID(LONG newVal) = 0;                            // 5
    virtual HRESULT STDMETHODCALLTYPE get_EndNode(IUnknown * *pVal) = 0;                     // 6
    // A node is passed as IUnknown. To find out whether two activities share a node, query both
    // pointers for IUnknown and compare the results, since COM guarantees a stable address for
    // that interface alone.
    virtual HRESULT STDMETHODCALLTYPE put_EndNode(IUnknown * newVal) = 0;                    // 6
    virtual HRESULT STDMETHODCALLTYPE get_Sysquote(IUnknown * *pVal) = 0;                    // 7
    virtual HRESULT STDMETHODCALLTYPE put_Sysquote(IUnknown * newVal) = 0;                   // 7
    virtual HRESULT STDMETHODCALLTYPE get_IsFix(LONG * pVal) = 0;                            // 8
    virtual HRESULT STDMETHODCALLTYPE put_IsFix(LONG newVal) = 0;                            // 8
    // Despite the name, this is a whole number of type LONG and not a floating-point value, so a
    // fraction is lost when a computed value is stored.
    virtual HRESULT STDMETHODCALLTYPE get_Float(LONG * pVal) = 0;                            // 9
    virtual HRESULT STDMETHODCALLTYPE put_Float(LONG newVal) = 0;                            // 9
    virtual HRESULT STDMETHODCALLTYPE get_Heading(BSTR * pVal) = 0;                          // 10
    virtual HRESULT STDMETHODCALLTYPE put_Heading(BSTR newVal) = 0;                          // 10
    virtual HRESULT STDMETHODCALLTYPE get_HeadingPosition(SHORT * pVal) = 0;                 // 11
    virtual HRESULT STDMETHODCALLTYPE put_HeadingPosition(SHORT newVal) = 0;                 // 11
    virtual HRESULT STDMETHODCALLTYPE get_Layer(IUnknown * *pVal) = 0;                       // 12
    virtual HRESULT STDMETHODCALLTYPE put_Layer(IUnknown * newVal) = 0;                      // 12
    virtual HRESULT STDMETHODCALLTYPE get_Leader(IUnknown * *pVal) = 0;                      // 13
    virtual HRESULT STDMETHODCALLTYPE put_Leader(IUnknown * newVal) = 0;                     // 13
    virtual HRESULT STDMETHODCALLTYPE get_LineStyle(SHORT * pVal) = 0;                       // 14
    virtual HRESULT STDMETHODCALLTYPE put_LineStyle(SHORT newVal) = 0;                       // 14
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR * pVal) = 0;                             // 15
    virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR newVal) = 0;                             // 15
    virtual HRESULT STDMETHODCALLTYPE get_ObjectEx(IDispatch * *pVal) = 0;                   // 16
    // A plain IUnknown, such as the one IPlanwork::get_ObjectEx hands out, does not fit here; it
    // has to be queried for IDispatch first, and the reference gained by the query is released
    // after the call.
    virtual HRESULT STDMETHODCALLTYPE put_ObjectEx(IDispatch * newVal) = 0;                  // 16
    virtual HRESULT STDMETHODCALLTYPE get_Ratio(SHORT * pVal) = 0;                           // 17
    virtual HRESULT STDMETHODCALLTYPE put_Ratio(SHORT newVal) = 0;                           // 17
    virtual HRESULT STDMETHODCALLTYPE get_Shape(SHORT * pVal) = 0;                           // 18
    virtual HRESULT STDMETHODCALLTYPE put_Shape(SHORT newVal) = 0;                           // 18
    virtual HRESULT STDMETHODCALLTYPE get_StartDate(DATE * pVal) = 0;                        // 19
    virtual HRESULT STDMETHODCALLTYPE put_StartDate(DATE newVal) = 0;                        // 19
    virtual HRESULT STDMETHODCALLTYPE get_StartID(LONG * pVal) = 0;                          // 20
    virtual HRESULT STDMETHODCALLTYPE put_StartID(LONG newVal) = 0;                          // 20
    virtual HRESULT STDMETHODCALLTYPE get_StartNode(IUnknown * *pVal) = 0;                   // 21
    virtual HRESULT STDMETHODCALLTYPE put_StartNode(IUnknown * newVal) = 0;                  // 21
    // A VARIANT can be empty, which a plain DATE cannot: 0.0 is itself a date, 30 December 1899.
    // Callers therefore check vt before they read the date field, prepare the variable with
    // VariantInit and clear it afterwards with VariantClear.
    virtual HRESULT STDMETHODCALLTYPE get_SysEndDate(VARIANT * pVal) = 0;                    // 22
    // The VARIANT comes in by value, but what it may point to still belongs to the caller. A
    // receiver that keeps it copies it with VariantCopy and does not clear the argument.
    virtual HRESULT STDMETHODCALLTYPE put_SysEndDate(VARIANT newVal) = 0;                    // 22
    virtual HRESULT STDMETHODCALLTYPE get_SysStartDate(VARIANT * pVal) = 0;                  // 23
    virtual HRESULT STDMETHODCALLTYPE put_SysStartDate(VARIANT newVal) = 0;                  // 23
    virtual HRESULT STDMETHODCALLTYPE get_Term(LONG * pVal) = 0;                             // 24
    virtual HRESULT STDMETHODCALLTYPE put_Term(LONG newVal) = 0;                             // 24
    virtual HRESULT STDMETHODCALLTYPE get_TermWithoutHoliday(LONG * pVal) = 0;               // 25
    // This can be written separately from Term, and the two have the same type, so the compiler
    // will not notice one given for the other.
    virtual HRESULT STDMETHODCALLTYPE put_TermWithoutHoliday(LONG newVal) = 0;               // 25
    virtual HRESULT STDMETHODCALLTYPE get_URL(BSTR * pVal) = 0;                              // 26
    virtual HRESULT STDMETHODCALLTYPE put_URL(BSTR newVal) = 0;                              // 26
    virtual HRESULT STDMETHODCALLTYPE get_IsVert(LONG * pVal) = 0;                           // 27
    virtual HRESULT STDMETHODCALLTYPE put_IsVert(LONG newVal) = 0;                           // 27
    virtual HRESULT STDMETHODCALLTYPE get_Work(LONG * pVal) = 0;                             // 28
    virtual HRESULT STDMETHODCALLTYPE put_Work(LONG newVal) = 0;                             // 28
    virtual HRESULT STDMETHODCALLTYPE get_TextFont(IFontDisp * *pVal) = 0;                   // 29
    // As with the fonts of the project, the font object carries no colour; TextColor is set
    // separately. The object can be changed by whoever holds a reference to it, so one font given
    // to two activities may change for both if it is stored without a copy.
    virtual HRESULT STDMETHODCALLTYPE put_TextFont(IFontDisp * newVal) = 0;                  // 29
    virtual HRESULT STDMETHODCALLTYPE get_TextColor(OLE_COLOR * pVal) = 0;                   // 30
    virtual HRESULT STDMETHODCALLTYPE put_TextColor(OLE_COLOR newVal) = 0;                   // 30
    virtual HRESULT STDMETHODCALLTYPE get_HeadingObject(IUnknown * *pVal) = 0;               // 31
    virtual HRESULT STDMETHODCALLTYPE put_HeadingObject(IUnknown * newVal) = 0;              // 31
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppUnk) = 0;                          // 32
    virtual HRESULT STDMETHODCALLTYPE InitObject() = 0;                                      // 33
    virtual HRESULT STDMETHODCALLTYPE ObjectRelease() = 0;                                   // 34
    // LONG_PTR is 4 bytes in a 32-bit build and 8 in a 64-bit one, so the window handle fits in
    // both. Through Invoke the argument has to be packed in the integer type of the right width.
    virtual HRESULT STDMETHODCALLTYPE ObjectActivate(SHORT nVerb, LONG_PTR hWndParent) = 0;  // 35
    virtual HRESULT STDMETHODCALLTYPE CloneObject() = 0;                                     // 36
    virtual HRESULT STDMETHODCALLTYPE CreateOleObject() = 0;                                 // 37
    // The option is a signed LONG here, while IPlanwork::ObjectClose takes a DWORD; the small
    // option values convert without change.
    virtual HRESULT STDMETHODCALLTYPE ObjectClose(LONG nOption) = 0;                         // 38
    // This has a getter and no setter, unlike StartNode and EndNode. The node returned is a
    // reference to release.
    virtual HRESULT STDMETHODCALLTYPE get_MovableNode(IUnknown * *pVal) = 0;                 // 39
    virtual HRESULT STDMETHODCALLTYPE get_IsCritical(LONG * pVal) = 0;                       // 40
    virtual HRESULT STDMETHODCALLTYPE put_IsCritical(LONG newVal) = 0;                       // 40
    virtual HRESULT STDMETHODCALLTYPE get_IsMark(LONG * pVal) = 0;                           // 41
    virtual HRESULT STDMETHODCALLTYPE put_IsMark(LONG newVal) = 0;                           // 41
    // Unlike IPlanwork::ShowProperty, this takes no mode, so code that handles both objects cannot
    // use one call for them.
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(LONG_PTR hWndParent) = 0;                 // 42
    // Today's date comes in as an argument, so the result does not have to depend on the clock and
    // a caller can use one date for a whole run over many activities, even across midnight.
    virtual HRESULT STDMETHODCALLTYPE Reschedule(DATE dtToday, LONG nColumn) = 0;                  // 43
    // The order is layer, start, end. All three are IUnknown pointers, so exchanged nodes compile
    // and would turn the arrow around.
    virtual HRESULT STDMETHODCALLTYPE InitFromNode(IUnknown * pLayer, IUnknown * pStart, IUnknown * pEnd) = 0;  // 44
    virtual HRESULT STDMETHODCALLTYPE RecalcDays() = 0;                                      // 45
    // There is no output parameter, so the answer lies in the HRESULT; test for the exact code, as
    // S_FALSE also counts as success. PtInPreArea is built the same way.
    virtual HRESULT STDMETHODCALLTYPE IsNullAct() = 0;                                       // 46
    // The first three arguments match InitFromNode, but here the result is a further activity
    // handed out through ppAct, with a reference the caller releases.
    virtual HRESULT STDMETHODCALLTYPE CloneFromNode(IUnknown * pLayer, IUnknown * pStart, IUnknown * pEnd,
                                                    IUnknown * *ppAct) = 0;                  // 47
    virtual HRESULT STDMETHODCALLTYPE GetNextNodeID(SHORT nMode, LONG * pnID) = 0;           // 48
    virtual HRESULT STDMETHODCALLTYPE InitLeader() = 0;                                      // 49
    virtual HRESULT STDMETHODCALLTYPE ResetLeader() = 0;                                     // 50
    virtual HRESULT STDMETHODCALLTYPE ActualSet(LONG nColumn) = 0;                           // 51
    virtual HRESULT STDMETHODCALLTYPE get_BrowserUnknown(IUnknown * *pVal) = 0;              // 52
    virtual HRESULT STDMETHODCALLTYPE put_BrowserUnknown(IUnknown * newVal) = 0;             // 52
    // The new member comes back through ppItem, so a caller can go on to fill it in without
    // searching for it by name. It releases that reference when done.
    virtual HRESULT STDMETHODCALLTYPE AddHeadingMember(BSTR bstrName, IUnknown * *ppItem) = 0;  // 53
    // nIndex chooses the attribute object and has to be the same in the get and the put. Changing
    // the object returned is not a sure way to change the activity, so write it back with the put.
    virtual HRESULT STDMETHODCALLTYPE get_DrawAttribute(SHORT nIndex, IUnknown * *pVal) = 0;  // 54
    virtual HRESULT STDMETHODCALLTYPE put_DrawAttribute(SHORT nIndex, IUnknown * newVal) = 0;  // 54
    // This position is a LONG, while HeadingPosition is a SHORT. Copying a value from here into
    // the other could cut it: 70000 would become 4464.
    virtual HRESULT STDMETHODCALLTYPE get_HeadingPositionY(LONG * pVal) = 0;                 // 55
    virtual HRESULT STDMETHODCALLTYPE put_HeadingPositionY(LONG newVal) = 0;                 // 55
    virtual HRESULT STDMETHODCALLTYPE get_LineColor(OLE_COLOR * pVal) = 0;                   // 56
    virtual HRESULT STDMETHODCALLTYPE put_LineColor(OLE_COLOR newVal) = 0;                   // 56
    virtual HRESULT STDMETHODCALLTYPE get_BarFore(OLE_COLOR * pVal) = 0;                     // 57
    virtual HRESULT STDMETHODCALLTYPE put_BarFore(OLE_COLOR newVal) = 0;                     // 57
    virtual HRESULT STDMETHODCALLTYPE get_BarBack(OLE_COLOR * pVal) = 0;                     // 58
    virtual HRESULT STDMETHODCALLTYPE put_BarBack(OLE_COLOR newVal) = 0;                     // 58
    virtual HRESULT STDMETHODCALLTYPE get_BarShadow(OLE_COLOR * pVal) = 0;                   // 59
    virtual HRESULT STDMETHODCALLTYPE put_BarShadow(OLE_COLOR newVal) = 0;                   // 59
    virtual HRESULT STDMETHODCALLTYPE get_IsSlant(LONG * pVal) = 0;                          // 60
    virtual HRESULT STDMETHODCALLTYPE put_IsSlant(LONG newVal) = 0;                          // 60
    virtual HRESULT STDMETHODCALLTYPE get_BarHeight1(SHORT * pVal) = 0;                      // 61
    virtual HRESULT STDMETHODCALLTYPE put_BarHeight1(SHORT newVal) = 0;                      // 61
    virtual HRESULT STDMETHODCALLTYPE get_BarHeight2(SHORT * pVal) = 0;                      // 62
    virtual HRESULT STDMETHODCALLTYPE put_BarHeight2(SHORT newVal) = 0;                      // 62
    virtual HRESULT STDMETHODCALLTYPE get_BarLeft(SHORT * pVal) = 0;                         // 63
    virtual HRESULT STDMETHODCALLTYPE put_BarLeft(SHORT newVal) = 0;                         // 63
    virtual HRESULT STDMETHODCALLTYPE get_BarRight(SHORT * pVal) = 0;                        // 64
    virtual HRESULT STDMETHODCALLTYPE put_BarRight(SHORT newVal) = 0;                        // 64
    virtual HRESULT STDMETHODCALLTYPE get_IsWorkDays(LONG * pVal) = 0;                       // 65
    virtual HRESULT STDMETHODCALLTYPE put_IsWorkDays(LONG newVal) = 0;                       // 65
    // The old line style can be read but not written here; LineStyle is the property with a put.
    virtual HRESULT STDMETHODCALLTYPE get_oldLineStyle(SHORT * pVal) = 0;                    // 66
    virtual HRESULT STDMETHODCALLTYPE SetFormatID(SHORT nRevision) = 0;                      // 67
    virtual HRESULT STDMETHODCALLTYPE PtInPreArea(LONG x, LONG y) = 0;                       // 68
    // A hit is described by two results, the mode and the object hit. Set the object pointer to
    // null before the call and release it afterwards if it is not null, so that a miss does not
    // leave a stray pointer to release.
    virtual HRESULT STDMETHODCALLTYPE HitTest(LONG x, LONG y, SHORT * pnMode, IUnknown * *ppObject) = 0;  // 69
    virtual HRESULT STDMETHODCALLTYPE _updateLeader2() = 0;                                  // 70
};

// The event interface the type library names for the activity; it has no members.
PLATFORM_INTERFACE(_IProjActEvents, IDispatch, "51318929-562E-11D4-A947-00104B115836"){};
