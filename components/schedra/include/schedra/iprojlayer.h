/*
 * Offers one object through which a layer's contents are found, added, merged, moved and deleted,
 * and its display settings read and set. Nodes, activities and comments pass through it as untyped
 * IUnknown pointers, so a caller queries each for the interface it needs and the compiler can't
 * catch a mix-up. Searches that may find several objects take a list object from the caller, while
 * methods that make or find a single one return it through a double pointer. It declares pure
 * virtual methods only; the state they share belongs to the implementing class.
 */
#pragma once
// IProjLayer: one layer of a project, holding its nodes, activities, comments and progress line
// with the layer's display settings. Built on the item interface IRostel (whose Document names
// the layer's project document, and whose fifty dispatch identifiers come first), so that item
// views show a layer as an item node. Dispatch identifiers as trailing comments.
#include <platform/com/dispatch.h>

#include <rostelstore/irostel.h>

// IRostel's methods come first in the table and take identifiers 1 to 50, so the layer's own start
// at 51. A method added to IRostel would move each slot below, even though the identifiers here
// stayed the same.
PLATFORM_INTERFACE(IProjLayer, IRostel, "51318924-562E-11D4-A947-00104B115836")
{
    // The getter's reference belongs to the caller, who releases it. Being IUnknown, the list must
    // be queried before its members can be used.
    virtual HRESULT STDMETHODCALLTYPE get_Activities(IUnknown * *pVal) = 0;                  // 51
    virtual HRESULT STDMETHODCALLTYPE put_Activities(IUnknown * newVal) = 0;                 // 51
    virtual HRESULT STDMETHODCALLTYPE get_ActivityStyle(SHORT * pVal) = 0;                   // 52
    virtual HRESULT STDMETHODCALLTYPE put_ActivityStyle(SHORT newVal) = 0;                   // 52
    // Days are the whole part of the double and the time of day is the fraction: 10.5 is noon on
    // day 10. Two dates on one day can therefore compare unequal.
    virtual HRESULT STDMETHODCALLTYPE get_ActualDate(DATE * pVal) = 0;                       // 53
    virtual HRESULT STDMETHODCALLTYPE put_ActualDate(DATE newVal) = 0;                       // 53
    virtual HRESULT STDMETHODCALLTYPE get_IsActualLine(LONG * pVal) = 0;                     // 54
    virtual HRESULT STDMETHODCALLTYPE put_IsActualLine(LONG newVal) = 0;                     // 54
    // Red is the low byte, so 0x0000FF00 is green and 0x00FF0000 blue. A value with the top bit
    // set is a system colour index, not a mixture.
    virtual HRESULT STDMETHODCALLTYPE get_Color(OLE_COLOR * pVal) = 0;                       // 55
    virtual HRESULT STDMETHODCALLTYPE put_Color(OLE_COLOR newVal) = 0;                       // 55
    virtual HRESULT STDMETHODCALLTYPE get_CostCurve(SHORT * pVal) = 0;                       // 56
    virtual HRESULT STDMETHODCALLTYPE put_CostCurve(SHORT newVal) = 0;                       // 56
    virtual HRESULT STDMETHODCALLTYPE get_CurrentActivity(IUnknown * *pVal) = 0;             // 57
    virtual HRESULT STDMETHODCALLTYPE put_CurrentActivity(IUnknown * newVal) = 0;            // 57
    virtual HRESULT STDMETHODCALLTYPE get_CurrentNode(IUnknown * *pVal) = 0;                 // 58
    virtual HRESULT STDMETHODCALLTYPE put_CurrentNode(IUnknown * newVal) = 0;                // 58
    virtual HRESULT STDMETHODCALLTYPE get_CurrentComment(IUnknown * *pVal) = 0;              // 59
    virtual HRESULT STDMETHODCALLTYPE put_CurrentComment(IUnknown * newVal) = 0;             // 59
    virtual HRESULT STDMETHODCALLTYPE get_DateFormat(SHORT * pVal) = 0;                      // 60
    virtual HRESULT STDMETHODCALLTYPE put_DateFormat(SHORT newVal) = 0;                      // 60
    virtual HRESULT STDMETHODCALLTYPE get_HolidayStyle(SHORT * pVal) = 0;                    // 61
    virtual HRESULT STDMETHODCALLTYPE put_HolidayStyle(SHORT newVal) = 0;                    // 61
    // The layer's number is a SHORT, while activity numbers are LONG (see GetNewActID); a variable
    // sized for one does not suit the other.
    virtual HRESULT STDMETHODCALLTYPE get_LayerID(SHORT * pVal) = 0;                         // 62
    virtual HRESULT STDMETHODCALLTYPE put_LayerID(SHORT newVal) = 0;                         // 62
    virtual HRESULT STDMETHODCALLTYPE get_IsLock(LONG * pVal) = 0;                           // 63
    virtual HRESULT STDMETHODCALLTYPE put_IsLock(LONG newVal) = 0;                           // 63
    virtual HRESULT STDMETHODCALLTYPE get_Nodes(IUnknown * *pVal) = 0;                       // 64
    virtual HRESULT STDMETHODCALLTYPE put_Nodes(IUnknown * newVal) = 0;                      // 64
    virtual HRESULT STDMETHODCALLTYPE get_Offset(SHORT * pVal) = 0;                          // 65
    virtual HRESULT STDMETHODCALLTYPE put_Offset(SHORT newVal) = 0;                          // 65
    virtual HRESULT STDMETHODCALLTYPE get_IsShow(LONG * pVal) = 0;                           // 66
    virtual HRESULT STDMETHODCALLTYPE put_IsShow(LONG newVal) = 0;                           // 66
    virtual HRESULT STDMETHODCALLTYPE get_IsShowCurve(LONG * pVal) = 0;                      // 67
    virtual HRESULT STDMETHODCALLTYPE put_IsShowCurve(LONG newVal) = 0;                      // 67
    virtual HRESULT STDMETHODCALLTYPE get_StartNode(IUnknown * *pVal) = 0;                   // 68
    virtual HRESULT STDMETHODCALLTYPE put_StartNode(IUnknown * newVal) = 0;                  // 68
    virtual HRESULT STDMETHODCALLTYPE get_TextStyle(SHORT * pVal) = 0;                       // 69
    virtual HRESULT STDMETHODCALLTYPE put_TextStyle(SHORT newVal) = 0;                       // 69
    virtual HRESULT STDMETHODCALLTYPE InitMark() = 0;                                        // 70
    virtual HRESULT STDMETHODCALLTYPE InitNodeMark() = 0;                                    // 71
    virtual HRESULT STDMETHODCALLTYPE InitActivityMark() = 0;                                // 72
    virtual HRESULT STDMETHODCALLTYPE InitCriticalMark() = 0;                                // 73
    // Both ends come back through pointers of the same type, first from, then to, so swapped
    // arguments compile and yield a reversed range.
    virtual HRESULT STDMETHODCALLTYPE GetActualDateRange(DATE * pdtFrom, DATE * pdtTo) = 0;  // 74
    virtual HRESULT STDMETHODCALLTYPE GetMinSize(SHORT nSeg, SHORT * pnMin) = 0;             // 75
    virtual HRESULT STDMETHODCALLTYPE get_ActualLineColor(OLE_COLOR * pVal) = 0;             // 76
    virtual HRESULT STDMETHODCALLTYPE put_ActualLineColor(OLE_COLOR newVal) = 0;             // 76
    // Both arguments are SHORT and nothing but their order tells them apart. A number worked out
    // as a LONG has to be checked before it is narrowed to fit.
    virtual HRESULT STDMETHODCALLTYPE MoveItemNode(SHORT nKID1, SHORT nKID2) = 0;            // 77
    virtual HRESULT STDMETHODCALLTYPE InsertItemNode(SHORT nKID) = 0;                        // 78
    // The reply is the HRESULT itself, there being no out parameter. Test for S_OK, since
    // SUCCEEDED also accepts S_FALSE.
    virtual HRESULT STDMETHODCALLTYPE IsExistData(SHORT nKID) = 0;                           // 79
    virtual HRESULT STDMETHODCALLTYPE DeleteItemNode(SHORT nKID) = 0;                        // 80
    virtual HRESULT STDMETHODCALLTYPE get_CanEdit(LONG * pVal) = 0;                          // 81
    virtual HRESULT STDMETHODCALLTYPE put_CanEdit(LONG newVal) = 0;                          // 81
    // The flag comes after the rectangle here, but before it in GetProjectRect. Because all five
    // are LONG, the call (1, 10, 20, 110, 70) compiles and is read as left 1, top 10, right 20,
    // bottom 110, flag 70. The last argument is a single pointer, so the caller must create the
    // receiving object beforehand.
    virtual HRESULT STDMETHODCALLTYPE GetNodeInRect(LONG nLeft, LONG nTop, LONG nRight, LONG nBottom, LONG bPrint,
                                                    IUnknown * pUnks) = 0;                          // 82
    // Neither argument can bring back a new object, as both are single pointers; whatever is found
    // can only be put into an object the caller passes in.
    virtual HRESULT STDMETHODCALLTYPE GetActInNode(IUnknown * pNodesUnk, IUnknown * pActsUnk) = 0;  // 83
    virtual HRESULT STDMETHODCALLTYPE GetCommentInRect(LONG nLeft, LONG nTop, LONG nRight, LONG nBottom, LONG bPrint,
                                                       IUnknown * pCmtsUnk) = 0;  // 84
    // Nodes, activities and comments are handed over in that order, followed by the start object.
    // All four have the same type, so exchanging two lists compiles and shows up only when the
    // call runs.
    virtual HRESULT STDMETHODCALLTYPE MergeProject(IUnknown * pNodesUnk, IUnknown * pActsUnk, IUnknown * pCmtsUnk,
                                                   IUnknown * pStart, LONG bCopyStart) = 0;            // 85
    // The three delete calls share this form: object first, then the update flag. A caller that
    // still holds a reference to the object has to release it as usual, since the call cannot do
    // that for it.
    virtual HRESULT STDMETHODCALLTYPE DeleteAct(IUnknown * pUnk, LONG bUpdate) = 0;                    // 86
    virtual HRESULT STDMETHODCALLTYPE DeleteNode(IUnknown * pUnk, LONG bUpdate) = 0;                   // 87
    virtual HRESULT STDMETHODCALLTYPE DeleteComment(IUnknown * pUnk, LONG bUpdate) = 0;                // 88
    // Answers through the HRESULT alone, so the caller has to compare it with S_OK rather than
    // rely on SUCCEEDED.
    virtual HRESULT STDMETHODCALLTYPE IsSamePosition(IUnknown * pNodeUnk1, IUnknown * pNodeUnk2) = 0;  // 89
    // The two nodes have separate roles as first and second argument, yet the same type, so their
    // order deserves a check at each call.
    virtual HRESULT STDMETHODCALLTYPE MergeNode(IUnknown * pNodeUnk1, IUnknown * pNodeUnk2) = 0;       // 90
    virtual HRESULT STDMETHODCALLTYPE CheckActivity(LONG bUpdate) = 0;                                 // 91
    // The text comes back as a BSTR that the caller frees with SysFreeString. Start with a null
    // pointer, so that freeing it is harmless if the call fails without setting it.
    virtual HRESULT STDMETHODCALLTYPE OptimizeTerm(LONG bCalc, BSTR * pbstr) = 0;                      // 92
    virtual HRESULT STDMETHODCALLTYPE GetStayNode(IUnknown * pMovesUnk, IUnknown * pStaysUnk) = 0;     // 93
    virtual HRESULT STDMETHODCALLTYPE get_Comments(IUnknown * *pVal) = 0;                              // 94
    virtual HRESULT STDMETHODCALLTYPE put_Comments(IUnknown * newVal) = 0;                             // 94
    // Takes the five arguments of MergeProject in the same order, then a point and the print flag.
    virtual HRESULT STDMETHODCALLTYPE OffsetMergeProject(IUnknown * pNodesUnk, IUnknown * pActsUnk, IUnknown * pCmtsUnk,
                                                         IUnknown * pStart, LONG bCopyStart, LONG inp_x, LONG inp_y,
                                                         LONG bPrint) = 0;  // 95
    // The start object comes first here but fourth in OffsetMergeProject. An argument list copied
    // from one to the other still compiles, with each of the lists in the wrong place.
    virtual HRESULT STDMETHODCALLTYPE OffsetNode(IUnknown * pStartUnk, IUnknown * pNodesUnk, IUnknown * pActsUnk,
                                                 IUnknown * pCmtsUnk, LONG inp_x, LONG inp_y, LONG bPrint) = 0;  // 96
    virtual HRESULT STDMETHODCALLTYPE GetPivotCommentPos(IUnknown * pCmtsUnk, LONG * px, LONG * py,
                                                         LONG bPrint) = 0;  // 97
    // Here the flag leads and the four edges follow as out pointers, the same order as
    // GetFrameRect of a comment.
    virtual HRESULT STDMETHODCALLTYPE GetProjectRect(LONG bPrint, LONG * pnLeft, LONG * pnTop, LONG * pnRight,
                                                     LONG * pnBottom) = 0;                              // 98
    // The new node is returned with a reference the caller releases. The point is two LONG values
    // followed by a LONG flag, so a misplaced flag would be taken for a coordinate.
    virtual HRESULT STDMETHODCALLTYPE AddNode(LONG x, LONG y, LONG bPrint, IUnknown * *ppNodeUnk) = 0;  // 99
    // The two nodes are told apart only by position, and the activity comes back through the
    // double pointer for the caller to release.
    virtual HRESULT STDMETHODCALLTYPE AddAct(IUnknown * pNode1Unk, IUnknown * pNode2Unk,
                                             IUnknown * *ppActUnk) = 0;          // 100
    virtual HRESULT STDMETHODCALLTYPE IsCommentOverlap(IUnknown * pCmtUnk) = 0;  // 101
    virtual HRESULT STDMETHODCALLTYPE InsertComment(IUnknown * pCmtUnk) = 0;     // 102
    // The two column numbers have the type and names of a comment's StartID and EndID, whose end
    // is exclusive: 4 and 7 stand for columns 4, 5 and 6. A box one column wide thus needs an end
    // one above its start, and equal numbers leave it no column.
    virtual HRESULT STDMETHODCALLTYPE AddComment(LONG nStartID, LONG nEndID, SHORT nKID,
                                                 IUnknown * *ppCmtUnk) = 0;  // 103
    // A query that replies by HRESULT, not to be confused with Empty, identifier 124. A late-bound
    // caller that picks the wrong one of the two names gets no warning.
    virtual HRESULT STDMETHODCALLTYPE IsEmpty() = 0;                         // 104
    virtual HRESULT STDMETHODCALLTYPE InsertNode(IUnknown * pNodeUnk, LONG bActInsert,
                                                 IUnknown * *ppNewUnk) = 0;                             // 105
    // The number is a LONG. Kept in a SHORT, 70000 would turn into 70000 - 65536 = 4464 and could
    // match another activity.
    virtual HRESULT STDMETHODCALLTYPE GetNewActID(IUnknown * pActUnk, LONG * pnActID) = 0;              // 106
    virtual HRESULT STDMETHODCALLTYPE UpdateSegmentHeight() = 0;                                        // 107
    // The LONG stands between the two objects: the node comes first, and the last argument is an
    // object the caller supplies, not a place for a new pointer.
    virtual HRESULT STDMETHODCALLTYPE GetMoveNode(IUnknown * pNode, LONG nDev, IUnknown * pNodes) = 0;  // 108
    // Two results come back through LONG pointers, need before work; swapped variables compile
    // without a warning.
    virtual HRESULT STDMETHODCALLTYPE GetCriticalTerm(IUnknown * pNode1, IUnknown * pNode2, LONG * pnNeed,
                                                      LONG * pnWork) = 0;    // 109
    virtual HRESULT STDMETHODCALLTYPE CheckActualLine(IUnknown * pAct) = 0;  // 110
    virtual HRESULT STDMETHODCALLTYPE InitActualLine(LONG bHandle) = 0;      // 111
    // The spelling is part of the contract, because late-bound callers look a method up by its
    // name. Correcting it would break them even with the identifier left at 112.
    virtual HRESULT STDMETHODCALLTYPE DevideAct(IUnknown * pAct, LONG bInsert, LONG bPrev,
                                                IUnknown * *ppNode) = 0;                                     // 112
    virtual HRESULT STDMETHODCALLTYPE RemoveActID(LONG nActID) = 0;                                          // 113
    virtual HRESULT STDMETHODCALLTYPE ResetCurrentContents() = 0;                                            // 114
    virtual HRESULT STDMETHODCALLTYPE OnUpdateTimeFromPosition() = 0;                                        // 115
    virtual HRESULT STDMETHODCALLTYPE RecalcDays() = 0;                                                      // 116
    virtual HRESULT STDMETHODCALLTYPE ActualSet(DATE dtActual, LONG bForceUpdate) = 0;                       // 117
    // Takes the arguments of ActualSet plus a redraw flag. Though its name starts with an
    // underscore, it is as public as the others and holds a slot of its own.
    virtual HRESULT STDMETHODCALLTYPE _actualSet(DATE dtActual, LONG bForceUpdate, LONG bRedraw) = 0;        // 118
    virtual HRESULT STDMETHODCALLTYPE Reschedule(DATE dtActual, LONG bForceUpdate) = 0;                      // 119
    // The index is a SHORT, so a position above 32767 cannot be asked for.
    virtual HRESULT STDMETHODCALLTYPE GetNodePointer(SHORT nIndex, IUnknown * *ppNode) = 0;                  // 120
    virtual HRESULT STDMETHODCALLTYPE IsExistLayerLinkable(IUnknown * pNode) = 0;                            // 121
    // The row number sits between the coordinates: (250, 3, 40) means x 250, kid 3, y 40. Written
    // as x, y, kid, the constants 250, 40, 3 still compile, but search row 40 at height 3.
    virtual HRESULT STDMETHODCALLTYPE SearchNodeFromPos(LONG x, SHORT kid, LONG y, IUnknown * *ppNode) = 0;  // 122
    virtual HRESULT STDMETHODCALLTYPE SetPivotNode() = 0;                                                    // 123
    virtual HRESULT STDMETHODCALLTYPE Empty() = 0;                                                           // 124
    virtual HRESULT STDMETHODCALLTYPE OnUpdatePositionFromTime() = 0;                                        // 125
    virtual HRESULT STDMETHODCALLTYPE InitActID() = 0;                                                       // 126
    virtual HRESULT STDMETHODCALLTYPE Init(SHORT nMode) = 0;                                                 // 127
    virtual HRESULT STDMETHODCALLTYPE SetFileDefaultFont() = 0;                                              // 128
    // The total and rated figures, 129 to 134, have getters only, so a client cannot assign them.
    // Term and work are LONG while cost is DOUBLE; a cost read into a LONG loses its fraction.
    virtual HRESULT STDMETHODCALLTYPE get_TotalTerm(LONG * pVal) = 0;                                        // 129
    virtual HRESULT STDMETHODCALLTYPE get_TotalWork(LONG * pVal) = 0;                                        // 130
    virtual HRESULT STDMETHODCALLTYPE get_TotalCost(DOUBLE * pVal) = 0;                                      // 131
    virtual HRESULT STDMETHODCALLTYPE get_RatedTerm(LONG * pVal) = 0;                                        // 132
    virtual HRESULT STDMETHODCALLTYPE get_RatedWork(LONG * pVal) = 0;                                        // 133
    virtual HRESULT STDMETHODCALLTYPE get_RatedCost(DOUBLE * pVal) = 0;                                      // 134
    // Matches go into the object passed as the last argument, which the caller creates first and
    // keeps afterwards.
    virtual HRESULT STDMETHODCALLTYPE _FindActivityFromIDRange(LONG nStartID, LONG nEndID,
                                                               IUnknown * pActs) = 0;  // 135
    // The results alternate between x and kid, and between LONG and SHORT: both minimums first,
    // then both maximums. A rectangle's left, top, right, bottom runs the same way.
    virtual HRESULT STDMETHODCALLTYPE GetProjectRange(LONG * pnX_Min, SHORT * pnKID_Min, LONG * pnX_Max,
                                                      SHORT * pnKID_Max) = 0;                                // 136
    virtual HRESULT STDMETHODCALLTYPE get_ArrowAngle(SHORT * pVal) = 0;                                      // 137
    virtual HRESULT STDMETHODCALLTYPE put_ArrowAngle(SHORT newVal) = 0;                                      // 137
    virtual HRESULT STDMETHODCALLTYPE get_ArrowSize(SHORT * pVal) = 0;                                       // 138
    virtual HRESULT STDMETHODCALLTYPE put_ArrowSize(SHORT newVal) = 0;                                       // 138
    virtual HRESULT STDMETHODCALLTYPE get_ArrowType(SHORT * pVal) = 0;                                       // 139
    virtual HRESULT STDMETHODCALLTYPE put_ArrowType(SHORT newVal) = 0;                                       // 139
    virtual HRESULT STDMETHODCALLTYPE get_IsSlant(LONG * pVal) = 0;                                          // 140
    virtual HRESULT STDMETHODCALLTYPE put_IsSlant(LONG newVal) = 0;                                          // 140
    virtual HRESULT STDMETHODCALLTYPE get_BarHeight1(SHORT * pVal) = 0;                                      // 141
    virtual HRESULT STDMETHODCALLTYPE put_BarHeight1(SHORT newVal) = 0;                                      // 141
    virtual HRESULT STDMETHODCALLTYPE get_BarHeight2(SHORT * pVal) = 0;                                      // 142
    virtual HRESULT STDMETHODCALLTYPE put_BarHeight2(SHORT newVal) = 0;                                      // 142
    virtual HRESULT STDMETHODCALLTYPE get_BarLeft(SHORT * pVal) = 0;                                         // 143
    virtual HRESULT STDMETHODCALLTYPE put_BarLeft(SHORT newVal) = 0;                                         // 143
    virtual HRESULT STDMETHODCALLTYPE get_BarRight(SHORT * pVal) = 0;                                        // 144
    virtual HRESULT STDMETHODCALLTYPE put_BarRight(SHORT newVal) = 0;                                        // 144
    // An indexed property, so both get and put carry an extra argument. In a late-bound put the
    // new value is the named argument DISPID_PROPERTYPUT and comes first in the argument array,
    // with the index after it, since Invoke takes arguments in reverse.
    virtual HRESULT STDMETHODCALLTYPE get_DrawAttribute(SHORT nIndex, IUnknown * *pVal) = 0;                 // 145
    virtual HRESULT STDMETHODCALLTYPE put_DrawAttribute(SHORT nIndex, IUnknown * newVal) = 0;                // 145
    virtual HRESULT STDMETHODCALLTYPE get_LineColor(OLE_COLOR * pVal) = 0;                                   // 146
    virtual HRESULT STDMETHODCALLTYPE put_LineColor(OLE_COLOR newVal) = 0;                                   // 146
    virtual HRESULT STDMETHODCALLTYPE get_BarFore(OLE_COLOR * pVal) = 0;                                     // 147
    virtual HRESULT STDMETHODCALLTYPE put_BarFore(OLE_COLOR newVal) = 0;                                     // 147
    virtual HRESULT STDMETHODCALLTYPE get_BarBack(OLE_COLOR * pVal) = 0;                                     // 148
    virtual HRESULT STDMETHODCALLTYPE put_BarBack(OLE_COLOR newVal) = 0;                                     // 148
    virtual HRESULT STDMETHODCALLTYPE get_BarShadow(OLE_COLOR * pVal) = 0;                                   // 149
    virtual HRESULT STDMETHODCALLTYPE put_BarShadow(OLE_COLOR newVal) = 0;                                   // 149
    virtual HRESULT STDMETHODCALLTYPE get_IsRemove(LONG * pVal) = 0;                                         // 150
    virtual HRESULT STDMETHODCALLTYPE put_IsRemove(LONG newVal) = 0;                                         // 150
    virtual HRESULT STDMETHODCALLTYPE get_LayerType(SHORT * pVal) = 0;                                       // 151
    virtual HRESULT STDMETHODCALLTYPE put_LayerType(SHORT newVal) = 0;                                       // 151
    virtual HRESULT STDMETHODCALLTYPE SetCriticalDrawAttribute(IUnknown * pBox) = 0;                         // 152
    virtual HRESULT STDMETHODCALLTYPE _applyLayerColor() = 0;                                                // 153
    virtual HRESULT STDMETHODCALLTYPE get_IsBarNet(LONG * pVal) = 0;                                         // 154
    virtual HRESULT STDMETHODCALLTYPE put_IsBarNet(LONG newVal) = 0;                                         // 154
    virtual HRESULT STDMETHODCALLTYPE _clearDrawAttribute() = 0;                                             // 155
    // Mode and end date are both arithmetic types, so a swapped pair converts silently and the
    // date loses its time of day.
    virtual HRESULT STDMETHODCALLTYPE AddCycleEvent(IUnknown * pNodeUnk, SHORT nCycleMode, DATE dtEnd) = 0;  // 156
    virtual HRESULT STDMETHODCALLTYPE get_IsWorkDays(LONG * pVal) = 0;                                       // 157
    virtual HRESULT STDMETHODCALLTYPE put_IsWorkDays(LONG newVal) = 0;                                       // 157
    virtual HRESULT STDMETHODCALLTYPE _convert2000Style() = 0;                                               // 158
    virtual HRESULT STDMETHODCALLTYPE SetFormatID(SHORT nRev) = 0;                                           // 159
    virtual HRESULT STDMETHODCALLTYPE _removeAllContents() = 0;                                              // 160
    // Has the eight arguments of OffsetMergeProject in the same order and a ninth, an object from
    // the caller. It has its own name and identifier because a further argument on number 95 would
    // break callers of that one.
    virtual HRESULT STDMETHODCALLTYPE OffsetMergeProjectEx(
        IUnknown * pNodesUnk, IUnknown * pActsUnk, IUnknown * pCmtsUnk, IUnknown * pStart, LONG bCopyStart, LONG inp_x,
        LONG inp_y, LONG bPrint, IUnknown * pNewUnk) = 0;    // 161
    // Holds the last slot and the highest identifier, 162. A method declared after it leaves the
    // slots above unmoved, while one placed earlier would shift those that follow.
    virtual HRESULT STDMETHODCALLTYPE _updateLeader2() = 0;  // 162
};

// The event interface the type library names for the layer; no events are raised.
PLATFORM_INTERFACE(_IProjLayerEvents, IDispatch, "51318926-562E-11D4-A947-00104B115836"){};
