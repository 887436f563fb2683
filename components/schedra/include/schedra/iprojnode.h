/*
 * Sets out the COM contract by which a network node is set up, read, changed and walked. A node
 * gets its place from InitFromID or InitFromDate, its state passes through the property pairs, and
 * its links are edited by the Add and Delete calls for next and previous activities. Date and
 * position are two accounts of where the node stands, with a pair of OnUpdate calls named for
 * carrying one over to the other. The path queries start from this node and take another as
 * target. Display point and visibility are addressed apart for screen and print by bPrint.
 */
#pragma once
// IProjNode: one node of a layer's network (an event where activities meet): its date, its
// position (column HorzID, row HeadingPosition, sub-line VertID), text, style and leader, its
// lists of entering and leaving activities and the network walks. The trailing comments give
// the dispatch identifiers (a property's get and put share one).
#include <platform/com/dispatch.h>
#include <platform/gdi/types.h>
#include <platform/storage/font.h>

// Compiled callers reach a method by its slot in the vtable, so the order of the declarations is
// as binding as the identifier: a member inserted, removed or moved shifts the slots after it and
// sends such callers to the wrong method. A get and a put that share a dispatch identifier are
// told apart by the invoke flags: 27 with DISPATCH_PROPERTYGET reads HeadingPosition, 27 with
// DISPATCH_PROPERTYPUT sets it.
PLATFORM_INTERFACE(IProjNode, IDispatch, "5131892A-562E-11D4-A947-00104B115836")
{
    // DATE is a double counting days from 30 December 1899, the fraction being the time of day:
    // 2.25 is 1 January 1900, 06:00. Two dates on the same day can therefore differ as numbers.
    virtual HRESULT STDMETHODCALLTYPE get_Date(DATE * pVal) = 0;                             // 1
    virtual HRESULT STDMETHODCALLTYPE put_Date(DATE newVal) = 0;                             // 1
    // Flags here are LONG, not VARIANT_BOOL, so test them against zero; a comparison with
    // VARIANT_TRUE, which is -1, fails for a flag stored as 1.
    virtual HRESULT STDMETHODCALLTYPE get_IsFix(LONG * pVal) = 0;                            // 2
    virtual HRESULT STDMETHODCALLTYPE put_IsFix(LONG newVal) = 0;                            // 2
    virtual HRESULT STDMETHODCALLTYPE get_Layer(IUnknown * *pVal) = 0;                       // 3
    virtual HRESULT STDMETHODCALLTYPE put_Layer(IUnknown * newVal) = 0;                      // 3
    virtual HRESULT STDMETHODCALLTYPE get_Leader(IUnknown * *pVal) = 0;                      // 4
    virtual HRESULT STDMETHODCALLTYPE put_Leader(IUnknown * newVal) = 0;                     // 4
    // A BSTR carries its length in front of the characters, so pass one made by SysAllocString and
    // not a plain wide literal. Under the COM rules the caller frees the string a getter hands out
    // and keeps ownership of the one it puts.
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR * pVal) = 0;                             // 5
    virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR newVal) = 0;                             // 5
    virtual HRESULT STDMETHODCALLTYPE get_ObjectEx(IDispatch * *pVal) = 0;                   // 6
    virtual HRESULT STDMETHODCALLTYPE put_ObjectEx(IDispatch * newVal) = 0;                  // 6
    virtual HRESULT STDMETHODCALLTYPE get_Style(SHORT * pVal) = 0;                           // 7
    virtual HRESULT STDMETHODCALLTYPE put_Style(SHORT newVal) = 0;                           // 7
    virtual HRESULT STDMETHODCALLTYPE get_TextAlign(SHORT * pVal) = 0;                       // 8
    virtual HRESULT STDMETHODCALLTYPE put_TextAlign(SHORT newVal) = 0;                       // 8
    virtual HRESULT STDMETHODCALLTYPE get_IsVert(LONG * pVal) = 0;                           // 9
    virtual HRESULT STDMETHODCALLTYPE put_IsVert(LONG newVal) = 0;                           // 9
    virtual HRESULT STDMETHODCALLTYPE get_TextFont(IFontDisp * *pVal) = 0;                   // 10
    // IProjObject declares a put_TextFont with this same signature, so a class deriving from both
    // interfaces fills both slots with a single override; the same holds for the TextColor pair.
    virtual HRESULT STDMETHODCALLTYPE put_TextFont(IFontDisp * newVal) = 0;                  // 10
    virtual HRESULT STDMETHODCALLTYPE get_TextColor(OLE_COLOR * pVal) = 0;                   // 11
    virtual HRESULT STDMETHODCALLTYPE put_TextColor(OLE_COLOR newVal) = 0;                   // 11
    virtual HRESULT STDMETHODCALLTYPE get_Sysquote(IUnknown * *pVal) = 0;                    // 12
    virtual HRESULT STDMETHODCALLTYPE put_Sysquote(IUnknown * newVal) = 0;                   // 12
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppUnk) = 0;                          // 13
    virtual HRESULT STDMETHODCALLTYPE InitObject() = 0;                                      // 14
    virtual HRESULT STDMETHODCALLTYPE ObjectRelease() = 0;                                   // 15
    // LONG_PTR is as wide as a pointer, so a window handle cast to it stays whole in 32-bit and
    // 64-bit builds alike.
    virtual HRESULT STDMETHODCALLTYPE ObjectActivate(SHORT nVerb, LONG_PTR hWndParent) = 0;  // 16
    virtual HRESULT STDMETHODCALLTYPE CloneObject() = 0;                                     // 17
    virtual HRESULT STDMETHODCALLTYPE CreateOleObject() = 0;                                 // 18
    virtual HRESULT STDMETHODCALLTYPE ObjectClose(LONG nOption) = 0;                         // 19
    virtual HRESULT STDMETHODCALLTYPE get_IsEvent(LONG * pVal) = 0;                          // 20
    virtual HRESULT STDMETHODCALLTYPE put_IsEvent(LONG newVal) = 0;                          // 20
    virtual HRESULT STDMETHODCALLTYPE get_URL(BSTR * pVal) = 0;                              // 21
    virtual HRESULT STDMETHODCALLTYPE put_URL(BSTR newVal) = 0;                              // 21
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(LONG_PTR hWndParent) = 0;                 // 22
    virtual HRESULT STDMETHODCALLTYPE get_IsDate(LONG * pVal) = 0;                           // 23
    virtual HRESULT STDMETHODCALLTYPE get_DateFormat(BSTR * pVal) = 0;                       // 24
    virtual HRESULT STDMETHODCALLTYPE put_DateFormat(BSTR newVal) = 0;                       // 24
    virtual HRESULT STDMETHODCALLTYPE get_HeadingObject(IUnknown * *pVal) = 0;               // 25
    virtual HRESULT STDMETHODCALLTYPE put_HeadingObject(IUnknown * newVal) = 0;              // 25
    virtual HRESULT STDMETHODCALLTYPE get_Heading(BSTR * pVal) = 0;                          // 26
    virtual HRESULT STDMETHODCALLTYPE put_Heading(BSTR newVal) = 0;                          // 26
    virtual HRESULT STDMETHODCALLTYPE get_HeadingPosition(SHORT * pVal) = 0;                 // 27
    virtual HRESULT STDMETHODCALLTYPE put_HeadingPosition(SHORT newVal) = 0;                 // 27
    virtual HRESULT STDMETHODCALLTYPE get_HorzID(LONG * pVal) = 0;                           // 28
    virtual HRESULT STDMETHODCALLTYPE put_HorzID(LONG newVal) = 0;                           // 28
    virtual HRESULT STDMETHODCALLTYPE get_VertID(LONG * pVal) = 0;                           // 29
    virtual HRESULT STDMETHODCALLTYPE put_VertID(LONG newVal) = 0;                           // 29
    virtual HRESULT STDMETHODCALLTYPE MoveLinkNode(LONG nOffset) = 0;                        // 30
    virtual HRESULT STDMETHODCALLTYPE RecalcDays() = 0;                                      // 31
    virtual HRESULT STDMETHODCALLTYPE get_IsMark(LONG * pVal) = 0;                           // 32
    virtual HRESULT STDMETHODCALLTYPE put_IsMark(LONG newVal) = 0;                           // 32
    // PrevActs and NextActs have no put; the lists are edited through AddPrev, AddNext, DeletePrev
    // and DeleteNext. An activity running from node 1 to node 2 belongs to the next list of node 1
    // and the previous list of node 2, so moving one of its ends concerns more than one node.
    virtual HRESULT STDMETHODCALLTYPE get_PrevActs(IUnknown * *pVal) = 0;                    // 33
    virtual HRESULT STDMETHODCALLTYPE get_NextActs(IUnknown * *pVal) = 0;                    // 34
    virtual HRESULT STDMETHODCALLTYPE get_CommonNode(IUnknown * *pVal) = 0;                  // 35
    virtual HRESULT STDMETHODCALLTYPE put_CommonNode(IUnknown * newVal) = 0;                 // 35
    virtual HRESULT STDMETHODCALLTYPE CanDelete() = 0;                                       // 36
    virtual HRESULT STDMETHODCALLTYPE AddNext(IUnknown * pAct) = 0;                          // 37
    virtual HRESULT STDMETHODCALLTYPE AddPrev(IUnknown * pAct) = 0;                          // 38
    // The row stands between column and sub-line and is a SHORT, as in HeadingPosition. A wider
    // value is narrowed without an error: 40000 arrives as -25536. Swapped arguments also compile,
    // since they are all integers.
    virtual HRESULT STDMETHODCALLTYPE InitFromID(IUnknown * pLayer, LONG nHorzID, SHORT nHeading, LONG nVertID) = 0;  // 39
    virtual HRESULT STDMETHODCALLTYPE InitFromDate(IUnknown * pLayer, IUnknown * pRefNode, DATE dtDate) = 0;  // 40
    virtual HRESULT STDMETHODCALLTYPE OptimizeTerm(LONG nOffset) = 0;                        // 41
    // Besides the HRESULT there is a separate error flag, so a caller has both to look at before
    // it uses the two numbers and the activities. The object returned in ppActs is the caller's to
    // release.
    virtual HRESULT STDMETHODCALLTYPE GetCriticalTerm(IUnknown * pTarget, LONG * pnNeed, LONG * pnWork,
                                                      IUnknown * *ppActs, LONG * pbError) = 0;  // 42
    // With no out parameter, the answer can come back only in the HRESULT. Compare the code
    // itself: SUCCEEDED accepts S_FALSE as well as S_OK and would lose a negative answer given
    // that way. CanDelete, IsLastNode and NodeInPath have the same form.
    virtual HRESULT STDMETHODCALLTYPE NodeInForwardPath(IUnknown * pNode) = 0;               // 43
    virtual HRESULT STDMETHODCALLTYPE NodeInBackwardPath(IUnknown * pNode) = 0;              // 44
    virtual HRESULT STDMETHODCALLTYPE IsLastNode() = 0;                                      // 45
    virtual HRESULT STDMETHODCALLTYPE NodeInPath(IUnknown * pNode, LONG bForward) = 0;       // 46
    virtual HRESULT STDMETHODCALLTYPE InitLeader() = 0;                                      // 47
    virtual HRESULT STDMETHODCALLTYPE ResetLeader() = 0;                                     // 48
    virtual HRESULT STDMETHODCALLTYPE DeleteNext(IUnknown * pAct) = 0;                       // 49
    virtual HRESULT STDMETHODCALLTYPE DeletePrev(IUnknown * pAct) = 0;                       // 50
    virtual HRESULT STDMETHODCALLTYPE OnUpdateTimeFromPosition() = 0;                        // 51
    virtual HRESULT STDMETHODCALLTYPE GetNodeID(SHORT * pnID) = 0;                           // 52
    virtual HRESULT STDMETHODCALLTYPE get_BrowserUnknown(IUnknown * *pVal) = 0;              // 53
    virtual HRESULT STDMETHODCALLTYPE put_BrowserUnknown(IUnknown * newVal) = 0;             // 53
    // Neither this nor OnUpdateTimeFromPosition takes an argument, so the caller's choice between
    // them is all that says whether the date or the position leads.
    virtual HRESULT STDMETHODCALLTYPE OnUpdatePositionFromTime() = 0;                        // 54
    virtual HRESULT STDMETHODCALLTYPE get_CanEvent(LONG * pVal) = 0;                         // 55
    // bPrint is the property's index and comes before the value: 0 addresses the screen's point,
    // any other value the one for print.
    virtual HRESULT STDMETHODCALLTYPE get__dispPoint(LONG bPrint, POINT * pVal) = 0;         // 56
    virtual HRESULT STDMETHODCALLTYPE put__dispPoint(LONG bPrint, POINT newVal) = 0;         // 56
    virtual HRESULT STDMETHODCALLTYPE get_IsVisible(LONG bPrint, LONG * pVal) = 0;           // 57
    virtual HRESULT STDMETHODCALLTYPE put_IsVisible(LONG bPrint, LONG newVal) = 0;           // 57
    virtual HRESULT STDMETHODCALLTYPE RecalcPosition(LONG bPrint, POINT * pPoint) = 0;       // 58
    virtual HRESULT STDMETHODCALLTYPE AddHeadingMember(BSTR bstrName, IUnknown * *ppItem) = 0;  // 59
    virtual HRESULT STDMETHODCALLTYPE get_IsOutlineRef(LONG * pVal) = 0;                     // 60
    // The call carries no argument, so it does not say which outline it is made for; the same is
    // true of ReleaseOutlineRef.
    virtual HRESULT STDMETHODCALLTYPE AddOutlineRef() = 0;                                   // 61
    virtual HRESULT STDMETHODCALLTYPE ReleaseOutlineRef() = 0;                               // 62
    virtual HRESULT STDMETHODCALLTYPE GetHalfNodeCode(SHORT * pnCode) = 0;                   // 63
    virtual HRESULT STDMETHODCALLTYPE SetFormatID(SHORT nRevision) = 0;                      // 64
    // IProjLeader has a method of this name under identifier 9, not 65, so a late-bound caller
    // must look the identifier up on the object it is about to call.
    virtual HRESULT STDMETHODCALLTYPE _updateLeader2() = 0;                                  // 65
};

// The event interface the type library names for the node; it has no members.
PLATFORM_INTERFACE(_IProjNodeEvents, IDispatch, "5131892C-562E-11D4-A947-00104B115836"){};
