/*
 * Sets out the binary contract by which other objects reach a project; it holds no data and no
 * code of its own, just pure virtual methods. A caller goes either through the vtable, where the
 * order of declaration fixes a method's place, or through IDispatch::Invoke, where a number picks
 * it. Layers, ranges, nodes and item rows pass as plain IUnknown pointers, so the receiver has to
 * query for the interface it needs. The clipboard and sub-project calls work from the current
 * layer, so the choice made through CurrentLayer decides what they touch.
 */
#pragma once
// IPlanwork: the project document: its life cycle and change notices, its parts, its settings,
// the layer and print-range management and the operations the other objects of a project call
// on it. Dispatch identifiers as trailing comments.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>
#include <platform/storage/font.h>

// A forward declaration is enough because DoPaste merely passes a pointer to a pointer. Code that
// calls a method of the storage, Release included, needs the full definition from the platform
// headers.
struct IStorage;

// The string is the identifier that QueryInterface matches. Clients are compiled against this slot
// order, so inserting, removing or reordering a method, or changing a parameter type, breaks
// clients already built; under COM rules such a change calls for a new interface with a new
// identifier. The three IUnknown and four IDispatch methods come first, so, counting from 0, Init
// is slot 7.
PLATFORM_INTERFACE(IPlanwork, IDispatch, "85867893-2870-11D3-A535-00104B115836")
{
    // The trailing number is not a position in the vtable. The two drift apart wherever a property
    // has both a get and a put: get_Event and put_Event share number 9 but take slots 15 and 16,
    // and NotifyRelease, number 100, sits in slot 152.
    virtual HRESULT STDMETHODCALLTYPE Init(SHORT nMode) = 0;                                        // 1
    virtual HRESULT STDMETHODCALLTYPE NotifyChanged() = 0;                                          // 2
    // A dispatch identifier has meaning within one interface: 4 is DocumentGUID here and StartID
    // in IPrintRange. The number can therefore be read only together with the object that sends
    // it.
    virtual HRESULT STDMETHODCALLTYPE RequestNotify(IUnknown * pSender, LONG dispID) = 0;           // 3
    // By COM convention a BSTR handed out through a pointer belongs to the caller, who frees it
    // with SysFreeString. The same goes for get_Name and get_Svg. A BSTR passed in, as to
    // put_Name, stays the caller's, so a receiver that wants to keep it has to copy it.
    virtual HRESULT STDMETHODCALLTYPE get_DocumentGUID(BSTR * pVal) = 0;                            // 4
    virtual HRESULT STDMETHODCALLTYPE InitMark() = 0;                                               // 5
    virtual HRESULT STDMETHODCALLTYPE InitNodeMark() = 0;                                           // 6
    virtual HRESULT STDMETHODCALLTYPE _updateLeader2() = 0;                                         // 7
    // The copy comes back as IUnknown. A caller queries it for the interface it needs and then has
    // two references to release, the one returned here and the one from the query.
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppClone) = 0;                               // 8
    virtual HRESULT STDMETHODCALLTYPE get_Event(SHORT nType, IUnknown * *pVal) = 0;                 // 9
    // nType is an argument of the property, so one property name covers several values. In a call
    // through Invoke the arguments are stored in reverse order: for this put, the new value is
    // rgvarg[0] and nType is rgvarg[1].
    virtual HRESULT STDMETHODCALLTYPE put_Event(SHORT nType, IUnknown * newVal) = 0;                // 9
    virtual HRESULT STDMETHODCALLTYPE get_EventLayer(IUnknown * *pVal) = 0;                         // 10
    // By COM convention the pointer handed out carries a reference that the caller releases. That
    // holds for the other part getters down to get_Outlines as well; a missed Release keeps the
    // part alive after the project has let go of it.
    virtual HRESULT STDMETHODCALLTYPE get_SubItems(IUnknown * *pVal) = 0;                           // 11
    // The pointer coming in is borrowed for the length of the call. An implementation that stores
    // it has to AddRef it and release the one it replaces, in that order: if both are the same
    // object, releasing first could destroy it before it is stored.
    virtual HRESULT STDMETHODCALLTYPE put_SubItems(IUnknown * newVal) = 0;                          // 11
    virtual HRESULT STDMETHODCALLTYPE get_RefItem(IUnknown * *pVal) = 0;                            // 12
    virtual HRESULT STDMETHODCALLTYPE put_RefItem(IUnknown * newVal) = 0;                           // 12
    virtual HRESULT STDMETHODCALLTYPE get_Form(IUnknown * *pVal) = 0;                               // 13
    virtual HRESULT STDMETHODCALLTYPE put_Form(IUnknown * newVal) = 0;                              // 13
    virtual HRESULT STDMETHODCALLTYPE get_Layers(IUnknown * *pVal) = 0;                             // 14
    virtual HRESULT STDMETHODCALLTYPE put_Layers(IUnknown * newVal) = 0;                            // 14
    virtual HRESULT STDMETHODCALLTYPE get_PrintRanges(IUnknown * *pVal) = 0;                        // 15
    virtual HRESULT STDMETHODCALLTYPE put_PrintRanges(IUnknown * newVal) = 0;                       // 15
    virtual HRESULT STDMETHODCALLTYPE get_TimeScale(IUnknown * *pVal) = 0;                          // 16
    virtual HRESULT STDMETHODCALLTYPE put_TimeScale(IUnknown * newVal) = 0;                         // 16
    virtual HRESULT STDMETHODCALLTYPE get_CalendarSetting(IUnknown * *pVal) = 0;                    // 17
    virtual HRESULT STDMETHODCALLTYPE put_CalendarSetting(IUnknown * newVal) = 0;                   // 17
    virtual HRESULT STDMETHODCALLTYPE get_ItemFieldSetting(IUnknown * *pVal) = 0;                   // 18
    virtual HRESULT STDMETHODCALLTYPE put_ItemFieldSetting(IUnknown * newVal) = 0;                  // 18
    virtual HRESULT STDMETHODCALLTYPE get_ExtString(IUnknown * *pVal) = 0;                          // 19
    virtual HRESULT STDMETHODCALLTYPE put_ExtString(IUnknown * newVal) = 0;                         // 19
    virtual HRESULT STDMETHODCALLTYPE get_Sysquote(IUnknown * *pVal) = 0;                           // 20
    virtual HRESULT STDMETHODCALLTYPE put_Sysquote(IUnknown * newVal) = 0;                          // 20
    // The calls DoCut, DoCopy and DoCopyParts take no layer argument and work on this one. Code
    // that changes it for a moment should put the former layer back, or a later cut or copy takes
    // the wrong layer.
    virtual HRESULT STDMETHODCALLTYPE get_CurrentLayer(IUnknown * *pVal) = 0;                       // 21
    virtual HRESULT STDMETHODCALLTYPE put_CurrentLayer(IUnknown * newVal) = 0;                      // 21
    virtual HRESULT STDMETHODCALLTYPE get_CurrentRange(IUnknown * *pVal) = 0;                       // 22
    virtual HRESULT STDMETHODCALLTYPE put_CurrentRange(IUnknown * newVal) = 0;                      // 22
    virtual HRESULT STDMETHODCALLTYPE get_Root(IUnknown * *pVal) = 0;                               // 23
    virtual HRESULT STDMETHODCALLTYPE put_Root(IUnknown * newVal) = 0;                              // 23
    virtual HRESULT STDMETHODCALLTYPE get_Outlines(IUnknown * *pVal) = 0;                           // 24
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR * pVal) = 0;                                    // 25
    virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR newVal) = 0;                                    // 25
    // Flags pass as LONG and not as VARIANT_BOOL. Automation's VARIANT_TRUE is -1 while TRUE in C
    // is 1, so a flag is best tested for being non-zero; a comparison with TRUE would miss a -1
    // sent by a script client.
    virtual HRESULT STDMETHODCALLTYPE get_IsShowHoliday(LONG * pVal) = 0;                           // 26
    virtual HRESULT STDMETHODCALLTYPE put_IsShowHoliday(LONG newVal) = 0;                           // 26
    // An OLE_COLOR is either a direct colour laid out as 0x00BBGGRR, so 0x000000FF is red and
    // 0x00FF0000 is blue, or a system colour with the high bit set, such as 0x80000005 for the
    // window background. GDI wants a COLORREF, so the value goes through OleTranslateColor before
    // drawing. The same holds for the other colour properties of this interface.
    virtual HRESULT STDMETHODCALLTYPE get_ActivityFontColor(OLE_COLOR * pVal) = 0;                  // 27
    virtual HRESULT STDMETHODCALLTYPE put_ActivityFontColor(OLE_COLOR newVal) = 0;                  // 27
    virtual HRESULT STDMETHODCALLTYPE get_CalFontColor(OLE_COLOR * pVal) = 0;                       // 28
    virtual HRESULT STDMETHODCALLTYPE put_CalFontColor(OLE_COLOR newVal) = 0;                       // 28
    virtual HRESULT STDMETHODCALLTYPE get_ItemFontColor(OLE_COLOR * pVal) = 0;                      // 29
    virtual HRESULT STDMETHODCALLTYPE put_ItemFontColor(OLE_COLOR newVal) = 0;                      // 29
    virtual HRESULT STDMETHODCALLTYPE get_ScreenFontSize(SHORT * pVal) = 0;                         // 30
    virtual HRESULT STDMETHODCALLTYPE put_ScreenFontSize(SHORT newVal) = 0;                         // 30
    virtual HRESULT STDMETHODCALLTYPE get_IsCritical(LONG * pVal) = 0;                              // 31
    virtual HRESULT STDMETHODCALLTYPE put_IsCritical(LONG newVal) = 0;                              // 31
    virtual HRESULT STDMETHODCALLTYPE get_IsOptimizeCritical(LONG * pVal) = 0;                      // 32
    virtual HRESULT STDMETHODCALLTYPE put_IsOptimizeCritical(LONG newVal) = 0;                      // 32
    virtual HRESULT STDMETHODCALLTYPE get_IsItemExpand(LONG * pVal) = 0;                            // 33
    virtual HRESULT STDMETHODCALLTYPE put_IsItemExpand(LONG newVal) = 0;                            // 33
    virtual HRESULT STDMETHODCALLTYPE get_IsPermanent(LONG * pVal) = 0;                             // 34
    virtual HRESULT STDMETHODCALLTYPE put_IsPermanent(LONG newVal) = 0;                             // 34
    virtual HRESULT STDMETHODCALLTYPE get_ViewMode(SHORT * pVal) = 0;                               // 35
    virtual HRESULT STDMETHODCALLTYPE put_ViewMode(SHORT newVal) = 0;                               // 35
    virtual HRESULT STDMETHODCALLTYPE get_NodeRadius(SHORT * pVal) = 0;                             // 36
    // A SHORT holds -32768 to 32767, and C++ narrows a wider argument without an error: 40000
    // arrives as -25536. A caller that computes the value in a wider type has to check its range
    // before the call.
    virtual HRESULT STDMETHODCALLTYPE put_NodeRadius(SHORT newVal) = 0;                             // 36
    virtual HRESULT STDMETHODCALLTYPE get_IsPrevMonth(LONG * pVal) = 0;                             // 37
    virtual HRESULT STDMETHODCALLTYPE put_IsPrevMonth(LONG newVal) = 0;                             // 37
    virtual HRESULT STDMETHODCALLTYPE get_IsNextMonth(LONG * pVal) = 0;                             // 38
    virtual HRESULT STDMETHODCALLTYPE put_IsNextMonth(LONG newVal) = 0;                             // 38
    virtual HRESULT STDMETHODCALLTYPE get_IsPrevWeek(LONG * pVal) = 0;                              // 39
    virtual HRESULT STDMETHODCALLTYPE put_IsPrevWeek(LONG newVal) = 0;                              // 39
    virtual HRESULT STDMETHODCALLTYPE get_IsNextWeek(LONG * pVal) = 0;                              // 40
    virtual HRESULT STDMETHODCALLTYPE put_IsNextWeek(LONG newVal) = 0;                              // 40
    virtual HRESULT STDMETHODCALLTYPE get_PrintHeaderPosition(SHORT * pVal) = 0;                    // 41
    virtual HRESULT STDMETHODCALLTYPE put_PrintHeaderPosition(SHORT newVal) = 0;                    // 41
    virtual HRESULT STDMETHODCALLTYPE get_PrintFooterPosition(SHORT * pVal) = 0;                    // 42
    virtual HRESULT STDMETHODCALLTYPE put_PrintFooterPosition(SHORT newVal) = 0;                    // 42
    virtual HRESULT STDMETHODCALLTYPE get_DispMode(SHORT * pVal) = 0;                               // 43
    virtual HRESULT STDMETHODCALLTYPE put_DispMode(SHORT newVal) = 0;                               // 43
    virtual HRESULT STDMETHODCALLTYPE get_Holiday_Color(OLE_COLOR * pVal) = 0;                      // 44
    virtual HRESULT STDMETHODCALLTYPE put_Holiday_Color(OLE_COLOR newVal) = 0;                      // 44
    virtual HRESULT STDMETHODCALLTYPE get_CalendarArea_Color(OLE_COLOR * pVal) = 0;                 // 45
    virtual HRESULT STDMETHODCALLTYPE put_CalendarArea_Color(OLE_COLOR newVal) = 0;                 // 45
    virtual HRESULT STDMETHODCALLTYPE get_ItemArea_Color(OLE_COLOR * pVal) = 0;                     // 46
    virtual HRESULT STDMETHODCALLTYPE put_ItemArea_Color(OLE_COLOR newVal) = 0;                     // 46
    // Term and work are LONG and cost is DOUBLE, the types IProjAct uses for the same three
    // figures, so fractions can appear in a cost but not in a term or a work value. The six
    // figures from here to get_RatedCost have no put, so a client cannot set them through this
    // interface.
    virtual HRESULT STDMETHODCALLTYPE get_TotalTerm(LONG * pVal) = 0;                               // 47
    virtual HRESULT STDMETHODCALLTYPE get_TotalWork(LONG * pVal) = 0;                               // 48
    virtual HRESULT STDMETHODCALLTYPE get_TotalCost(DOUBLE * pVal) = 0;                             // 49
    virtual HRESULT STDMETHODCALLTYPE get_RatedTerm(LONG * pVal) = 0;                               // 50
    virtual HRESULT STDMETHODCALLTYPE get_RatedWork(LONG * pVal) = 0;                               // 51
    virtual HRESULT STDMETHODCALLTYPE get_RatedCost(DOUBLE * pVal) = 0;                             // 52
    // The answer comes through pVal, as it does for get_CanOptimize, whereas CanDeleteLayer and
    // CanHideLayer have no such parameter. The HRESULT here just tells whether the question could
    // be answered, so it is checked before pVal is read.
    virtual HRESULT STDMETHODCALLTYPE get_CanPrintFieldItem(LONG * pVal) = 0;                       // 53
    virtual HRESULT STDMETHODCALLTYPE get_Svg(BSTR * pVal) = 0;                                     // 54
    // IFontDisp is the automation face of a font object, and the getter hands out a reference to
    // release. An OLE font carries name, size, weight and style but no colour, so a change of text
    // colour goes through ActivityFontColor, CalFontColor or ItemFontColor.
    virtual HRESULT STDMETHODCALLTYPE get_ActivityFont(IFontDisp * *pVal) = 0;                      // 55
    virtual HRESULT STDMETHODCALLTYPE put_ActivityFont(IFontDisp * newVal) = 0;                     // 55
    virtual HRESULT STDMETHODCALLTYPE get_CalFont(IFontDisp * *pVal) = 0;                           // 56
    virtual HRESULT STDMETHODCALLTYPE put_CalFont(IFontDisp * newVal) = 0;                          // 56
    virtual HRESULT STDMETHODCALLTYPE get_ItemFont(IFontDisp * *pVal) = 0;                          // 57
    virtual HRESULT STDMETHODCALLTYPE put_ItemFont(IFontDisp * newVal) = 0;                         // 57
    virtual HRESULT STDMETHODCALLTYPE get_DefLineShape(SHORT * pVal) = 0;                           // 58
    virtual HRESULT STDMETHODCALLTYPE put_DefLineShape(SHORT newVal) = 0;                           // 58
    virtual HRESULT STDMETHODCALLTYPE get_DefLineStyle(SHORT * pVal) = 0;                           // 59
    virtual HRESULT STDMETHODCALLTYPE put_DefLineStyle(SHORT newVal) = 0;                           // 59
    virtual HRESULT STDMETHODCALLTYPE get_IsAutoRelocate(LONG * pVal) = 0;                          // 60
    virtual HRESULT STDMETHODCALLTYPE put_IsAutoRelocate(LONG newVal) = 0;                          // 60
    virtual HRESULT STDMETHODCALLTYPE get_PageSetMode(SHORT * pVal) = 0;                            // 61
    virtual HRESULT STDMETHODCALLTYPE put_PageSetMode(SHORT newVal) = 0;                            // 61
    // Both x values come first and then both y values, unlike the left, top, right, bottom order
    // of DeleteArea. As the four are LONG, a wrong order still compiles: a rectangle with left 10,
    // top 20, right 30 and bottom 40 has to go in as 10, 30, 20, 40.
    virtual HRESULT STDMETHODCALLTYPE SetViewPosition(LONG nX1, LONG nX2, LONG nY1, LONG nY2) = 0;  // 62
    virtual HRESULT STDMETHODCALLTYPE MoveCalSet(SHORT nID, SHORT nNewID) = 0;                      // 63
    // The display mode is an argument, so a caller can ask about a mode without first switching
    // the project to it through put_DispMode.
    virtual HRESULT STDMETHODCALLTYPE GetMinUnitWidth(SHORT nDispMode, LONG * pnUnitWidth) = 0;     // 64
    virtual HRESULT STDMETHODCALLTYPE AutoResizeField(IUnknown * pFieldUnk) = 0;                    // 65
    virtual HRESULT STDMETHODCALLTYPE SetFormatID(SHORT nRev) = 0;                                  // 66
    // The name has to be a real BSTR from SysAllocString or a wrapper class. A wide string literal
    // cast to BSTR lacks the length stored before the text, so SysStringLen would read whatever
    // bytes precede it.
    virtual HRESULT STDMETHODCALLTYPE get_ExtID(BSTR bstrName, SHORT * pVal) = 0;                   // 67
    virtual HRESULT STDMETHODCALLTYPE _AddSysquote(BSTR bstrName, BSTR bstrVal) = 0;                // 68
    virtual HRESULT STDMETHODCALLTYPE _SetFormSysquote(BSTR bstrName, BSTR bstrVal) = 0;            // 69
    // The four settings are neighbouring SHORT values, so two of them swapped still compile; check
    // the order at the call. The new layer comes back through ppLayerUnk, whereas InsertLayer
    // takes a layer that already exists.
    virtual HRESULT STDMETHODCALLTYPE AddLayer(SHORT nActStyle, SHORT nTextStyle, SHORT nDateFormat,
                                               SHORT nHolidayStyle, IUnknown * *ppLayerUnk) = 0;   // 70
    virtual HRESULT STDMETHODCALLTYPE InsertLayer(IUnknown * pLayerUnk) = 0;                       // 71
    // Deleting a layer from the project does not by itself destroy the object: a COM object lives
    // until its last reference is released, so pLayerUnk stays usable for as long as the caller
    // holds its reference.
    virtual HRESULT STDMETHODCALLTYPE DeleteLayer(IUnknown * pLayerUnk, LONG bUpdate) = 0;         // 72
    // With no output parameter, the answer has to travel in the HRESULT. S_FALSE is 1 and counts
    // as success, so SUCCEEDED cannot tell a yes from a no reported that way; compare with S_OK.
    // The same care applies to CanHideLayer and to _checkXDC, where SUCCEEDED would also be true
    // for a schedule that does not fit.
    virtual HRESULT STDMETHODCALLTYPE CanDeleteLayer(IUnknown * pLayerUnk) = 0;                    // 73
    virtual HRESULT STDMETHODCALLTYPE HideLayer(IUnknown * pLayerUnk, LONG bUpdate) = 0;           // 74
    virtual HRESULT STDMETHODCALLTYPE CanHideLayer(IUnknown * pLayerUnk) = 0;                      // 75
    virtual HRESULT STDMETHODCALLTYPE SetLayersProperty(IUnknown * pLayerUnk, LONG bUpdate) = 0;   // 76
    virtual HRESULT STDMETHODCALLTYPE GetNewLayerID(IUnknown * pLayerUnk, SHORT * pnLayerID) = 0;  // 77
    // This takes the number and not the layer, so a caller has to note the identifier before it
    // lets go of the layer. GetNewLayerID uses the same SHORT type, and so the two calls can
    // exchange the value without narrowing.
    virtual HRESULT STDMETHODCALLTYPE RemoveLayerID(SHORT nLayerID) = 0;                           // 78
    virtual HRESULT STDMETHODCALLTYPE InitLayerID() = 0;                                           // 79
    virtual HRESULT STDMETHODCALLTYPE RemoveCommonNode(IUnknown * pCommonUnk) = 0;                 // 80
    // The column bounds are LONG, like StartID and EndID of IPrintRange, and the row bounds are
    // SHORT, like the kid of its InsertItem. Columns come first and rows second; a swap compiles,
    // since integers convert to one another.
    virtual HRESULT STDMETHODCALLTYPE AddPrintRange(LONG nStartID, LONG nEndID, SHORT nKID_From, SHORT nKID_To,
                                                    IUnknown * *ppRange) = 0;                                     // 81
    virtual HRESULT STDMETHODCALLTYPE DeletePrintRange(IUnknown * pRangeUnk, LONG bUpdate) = 0;                   // 82
    virtual HRESULT STDMETHODCALLTYPE CheckFieldSet() = 0;                                                        // 83
    virtual HRESULT STDMETHODCALLTYPE RemoveItemField(IUnknown * pUnk) = 0;                                       // 84
    virtual HRESULT STDMETHODCALLTYPE InsertAfterItemFieldString(SHORT nFieldNum, IUnknown * pUnk) = 0;           // 85
    // Two separate results come back: the HRESULT reports on the call and pnLink carries the
    // finding. The finding should be read only after the call has succeeded.
    virtual HRESULT STDMETHODCALLTYPE LinkCheck(IUnknown * pNode1Unk, IUnknown * pNode2Unk, SHORT * pnLink) = 0;  // 86
    virtual HRESULT STDMETHODCALLTYPE InitCriticalMark() = 0;                                                     // 87
    // The window is an HWND here and a LONG_PTR in IProjAct::ShowProperty. Both are as wide as a
    // pointer, so passing one on as the other needs a cast but loses nothing.
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWnd, SHORT nMode) = 0;                                   // 88
    // A DATE is a double that counts days from 30 December 1899, with the time of day as the
    // fraction: 36526.0 is midnight at the start of 1 January 2000 and 36526.5 is noon that day.
    // An end date without a fraction therefore names the start of its day, which matters when it
    // is compared with a date that has a time.
    virtual HRESULT STDMETHODCALLTYPE GenerateMonthlyRange(DATE dtStart, DATE dtEnd, LONG bItemMin) = 0;          // 89
    virtual HRESULT STDMETHODCALLTYPE GenerateWeeklyRange(DATE dtStart, DATE dtEnd, LONG bItemMin) = 0;           // 90
    virtual HRESULT STDMETHODCALLTYPE InitOption(IUnknown * pUnk) = 0;                                            // 91
    // The four parts are expected in the order item document, scale, form document, sub-items.
    // They share the type IUnknown, so the compiler accepts them in a wrong order and the mistake
    // shows up only when a part is queried for its interface.
    virtual HRESULT STDMETHODCALLTYPE _NewProject(IUnknown * pItemDoc, IUnknown * pScale, IUnknown * pFormDoc,
                                                  IUnknown * pSubItems) = 0;                                      // 92
    virtual HRESULT STDMETHODCALLTYPE CreateNewProject(HWND hWnd, IUnknown * pSystemUnk) = 0;                     // 93
    virtual HRESULT STDMETHODCALLTYPE SetSystemDefaultFont() = 0;                                                 // 94
    virtual HRESULT STDMETHODCALLTYPE SetFileDefaultFont() = 0;                                                   // 95
    virtual HRESULT STDMETHODCALLTYPE get_DateLine1_Color(OLE_COLOR * pVal) = 0;                                  // 96
    virtual HRESULT STDMETHODCALLTYPE put_DateLine1_Color(OLE_COLOR newVal) = 0;                                  // 96
    virtual HRESULT STDMETHODCALLTYPE get_DateLine2_Color(OLE_COLOR * pVal) = 0;                                  // 97
    virtual HRESULT STDMETHODCALLTYPE put_DateLine2_Color(OLE_COLOR newVal) = 0;                                  // 97
    virtual HRESULT STDMETHODCALLTYPE get_SubMasterID(SHORT * pVal) = 0;                                          // 98
    virtual HRESULT STDMETHODCALLTYPE put_SubMasterID(SHORT newVal) = 0;                                          // 98
    virtual HRESULT STDMETHODCALLTYPE SetSystemUnknown(IUnknown * pSystemUnk) = 0;                                // 99
    // The trailing numbers end here. For the methods below, the order of declaration is what this
    // header records of their place, and _checkXDC follows in slot 153.
    virtual HRESULT STDMETHODCALLTYPE NotifyRelease() = 0;                                                        // 100
    // Whether the schedule fits into the schedule area scaled to a paper of nWidth x nHeight:
    // S_OK when it does, S_FALSE when not. _updateXDC lays the sheet out again.
    virtual HRESULT STDMETHODCALLTYPE _checkXDC(LONG nWidth, LONG nHeight) = 0;
    // This takes no size, so the width and height tried in _checkXDC do not reach it through its
    // arguments. A successful check does not by itself change the size the sheet is laid out for.
    virtual HRESULT STDMETHODCALLTYPE _updateXDC() = 0;
    virtual HRESULT STDMETHODCALLTYPE LoopCheck(IUnknown * pNodeUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckNode(IUnknown * pNodeUnk, LONG nDev) = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckActivity(LONG bUpdate) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnEditOptimize(SHORT nMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanOptimize(SHORT nFlag, LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE CanOffset(IUnknown * pLayerUnk, LONG inp_x, LONG inp_y, LONG bPrint) = 0;
    virtual HRESULT STDMETHODCALLTYPE UpdateSegmentHeight() = 0;
    virtual HRESULT STDMETHODCALLTYPE ResetCurrentContents() = 0;
    // The item rows: the sheet's rows, the item document's items and the network's row
    // references kept in step.
    virtual HRESULT STDMETHODCALLTYPE MoveItemRec(IUnknown * pRec, IUnknown * pBaseRec) = 0;
    // InsertItemRec and InsertItem have the same signature, as do the two delete forms and the two
    // duplicate forms, so taking one for the other compiles. Since three structures have to stay
    // in step, a row should be added or removed through these calls and not in one of the
    // structures alone.
    virtual HRESULT STDMETHODCALLTYPE InsertItemRec(IUnknown * pRec, IUnknown * *ppNew) = 0;
    virtual HRESULT STDMETHODCALLTYPE InsertItem(IUnknown * pRec, IUnknown * *ppNew) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsExistData(IUnknown * pRec) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeleteItemRec(IUnknown * pRec) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeleteItem(IUnknown * pRec) = 0;
    // The rows are given by SHORT numbers and not by objects, and no pointer to the new rows comes
    // back. A caller that needs them has to look them up afterwards.
    virtual HRESULT STDMETHODCALLTYPE _insertItemRecMulti(SHORT nItem1, SHORT nItem2, LONG bCopy) = 0;
    // The base row comes first here but second in MoveItemRec. Both parameters are IUnknown
    // pointers, so a call copied from one method to the other compiles with the two rows
    // exchanged.
    virtual HRESULT STDMETHODCALLTYPE DuplicateItemRec(IUnknown * pBaseRec, IUnknown * pOrgRec, IUnknown * *ppNew) = 0;
    virtual HRESULT STDMETHODCALLTYPE DuplicateItem(IUnknown * pBaseRec, IUnknown * pOrgRec, IUnknown * *ppNew) = 0;
    // Sub-projects (stand-alone layers holding a copy of part of the current layer) and area
    // deletion.
    virtual HRESULT STDMETHODCALLTYPE CreateSubProject(LONG nLeft, LONG nTop, LONG nRight, LONG nBottom, LONG bDelete,
                                                       LONG bPrint, IUnknown * *ppUnk) = 0;
    // Here a single activity takes the place of the rectangle in CreateSubProject. bDelete moves
    // up to second place and there is no bPrint, as no coordinates are passed.
    virtual HRESULT STDMETHODCALLTYPE CreateSingleSubProject(IUnknown * pActUnk, LONG bDelete, IUnknown * *ppUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeleteArea(LONG nLeft, LONG nTop, LONG nRight, LONG nBottom, LONG bPrint) = 0;
    // A whole set of activities comes back as one IUnknown, so the caller queries that object for
    // a collection before it can walk through it. The bounds are LONG, like the StartID and EndID
    // of an activity.
    virtual HRESULT STDMETHODCALLTYPE _FindActivityFromIDRange(LONG nStartID, LONG nEndID, IUnknown * *ppActsUnk) = 0;
    // Links between nodes of different layers (shared-node groups).
    virtual HRESULT STDMETHODCALLTYPE InterLayerLink(IUnknown * pNodeUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE InterLayerUnlink(IUnknown * pNodeUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsExistLayerLinkable(IUnknown * pNodeUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateCommonNode(IUnknown * pNodeUnk) = 0;
    // Two names differ by one letter: pCommonsUnk goes in and ppCommonUnk comes out. The pointer
    // that goes in stays the caller's, while the one that comes out is a new reference to release.
    virtual HRESULT STDMETHODCALLTYPE EnumLinkableNode(IUnknown * pNodeUnk, IUnknown * pCommonsUnk,
                                                       IUnknown * *ppCommonUnk) = 0;
    // Holiday views and the refresh of places and dates.
    virtual HRESULT STDMETHODCALLTYPE ApplyHappyMonday() = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveHappyMonday() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsHappy(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsHappy(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE _SetProjectHoliday(IUnknown * pSrcUnk, LONG bHoliday) = 0;
    virtual HRESULT STDMETHODCALLTYPE UpdateViewHoliday(LONG bChange) = 0;
    virtual HRESULT STDMETHODCALLTYPE _updateTimeFromPosition() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnUpdateTimeFromPosition() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetActualDateRange(DATE * pdtStart, DATE * pdtEnd) = 0;
    // The two results have the types of the first two arguments of AddPrintRange, so they can be
    // passed on to it without conversion.
    virtual HRESULT STDMETHODCALLTYPE GetActualIDRange(LONG * pnStartID, LONG * pnEndID) = 0;
    // The embedded object of the project (the item document's root item's) and the document's
    // own object read from older editions' streams.
    virtual HRESULT STDMETHODCALLTYPE CreateOleObject() = 0;
    virtual HRESULT STDMETHODCALLTYPE InitObject() = 0;
    virtual HRESULT STDMETHODCALLTYPE ObjectRelease() = 0;
    virtual HRESULT STDMETHODCALLTYPE ObjectActivate(SHORT nVerb, HWND hParent) = 0;
    virtual HRESULT STDMETHODCALLTYPE CloneObject() = 0;
    virtual HRESULT STDMETHODCALLTYPE ObjectClose(DWORD dwCloseOption) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ObjectEx(IUnknown * *pVal) = 0;
    // The parameter is IUnknown here but IDispatch in IProjAct::put_ObjectEx. An IDispatch pointer
    // converts to IUnknown by itself because IUnknown is its base; the other direction needs
    // QueryInterface.
    virtual HRESULT STDMETHODCALLTYPE put_ObjectEx(IUnknown * newVal) = 0;
    // The current layer through the clipboard: cut, copy (with the print image, or the layer
    // alone) and paste into a given storage or a new one (*ppstg null).
    virtual HRESULT STDMETHODCALLTYPE DoCut() = 0;
    virtual HRESULT STDMETHODCALLTYPE DoCopy() = 0;
    virtual HRESULT STDMETHODCALLTYPE DoCopyParts() = 0;
    // ppstg is read as well as written, so *ppstg has to be set before the call: null asks for a
    // new storage, and a value left uninitialised would be taken for an existing one. A storage
    // that comes back new belongs to the caller, who releases it.
    virtual HRESULT STDMETHODCALLTYPE DoPaste(IStorage * *ppstg) = 0;
};
