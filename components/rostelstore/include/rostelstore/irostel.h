/*
 * Declares one COM interface that joins a node's own data, its links to parent, siblings and
 * children, and the editing of its child list. The methods named get_ hand a value or node out
 * through a pointer parameter, while the Move methods have only their HRESULT to report with. The
 * order of the declarations is the order of the vtable, and the interface id stands for exactly
 * this order. Inserting, removing or reordering a member would send callers built against the old
 * list to the wrong slot.
 */
#pragma once
// IRostel: the tree-node protocol of the suite. Item documents and item views walk trees only
// through it; items, layers and activities implement it. Navigation results are counted
// references, and S_OK (exactly 0) means "found": callers test for 0, not for success.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND

// The trailing numbers are not vtable slots, since a getter and its putter share one. Counting
// slots from 0, IUnknown and IDispatch take 0 to 6, get_Name is 7 and put_Name 8, so get_URL,
// numbered 2, sits in slot 9.
PLATFORM_INTERFACE(IRostel, IDispatch, "B69B4E6E-0803-11D3-A4FD-00104B115836")
{
    // By the COM rules for strings the caller frees the BSTR it gets here with SysFreeString; the
    // one passed to a put method stays the caller's.
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR * pVal) = 0;                             // 1
    virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR newVal) = 0;                             // 1
    virtual HRESULT STDMETHODCALLTYPE get_URL(BSTR * pVal) = 0;                              // 2
    virtual HRESULT STDMETHODCALLTYPE put_URL(BSTR newVal) = 0;                              // 2
    virtual HRESULT STDMETHODCALLTYPE get_ObjectEx(IDispatch * *pVal) = 0;                   // 3
    virtual HRESULT STDMETHODCALLTYPE put_ObjectEx(IDispatch * newVal) = 0;                  // 3
    virtual HRESULT STDMETHODCALLTYPE get_Sysquote(IUnknown * *pVal) = 0;                    // 4
    virtual HRESULT STDMETHODCALLTYPE put_Sysquote(IUnknown * newVal) = 0;                   // 4
    // Nodes travel as IUnknown, so a caller has to ask the result for IRostel with QueryInterface
    // before it can walk on, and then owns two references to release.
    virtual HRESULT STDMETHODCALLTYPE get_Parent(IUnknown * *pVal) = 0;                      // 5
    virtual HRESULT STDMETHODCALLTYPE put_Parent(IUnknown * newVal) = 0;                     // 5
    virtual HRESULT STDMETHODCALLTYPE get_Children(IDispatch * *pVal) = 0;                   // 6
    virtual HRESULT STDMETHODCALLTYPE put_Children(IDispatch * newVal) = 0;                  // 6
    virtual HRESULT STDMETHODCALLTYPE get_AutoActivate(SHORT * pVal) = 0;                    // 7
    virtual HRESULT STDMETHODCALLTYPE put_AutoActivate(SHORT newVal) = 0;                    // 7
    virtual HRESULT STDMETHODCALLTYPE get_ShowChildren(LONG * pVal) = 0;                     // 8
    virtual HRESULT STDMETHODCALLTYPE put_ShowChildren(LONG newVal) = 0;                     // 8
    // Counts and positions are SHORT throughout, so 32767 is the highest child count or index that
    // this interface can express.
    virtual HRESULT STDMETHODCALLTYPE get_Count(SHORT * pVal) = 0;                           // 9
    virtual HRESULT STDMETHODCALLTYPE Add(IUnknown * pUnk) = 0;                              // 10
    virtual HRESULT STDMETHODCALLTYPE InsertHead(IUnknown * pUnk) = 0;                       // 11
    // Both parameters have the same type, so swapped arguments compile without a warning.
    // InsertBefore takes them in the same order.
    virtual HRESULT STDMETHODCALLTYPE InsertAfter(IUnknown * pOrg, IUnknown * pUnk) = 0;     // 12
    virtual HRESULT STDMETHODCALLTYPE Remove(IUnknown * pUnk) = 0;                           // 13
    // No interface id goes with the void pointer, so neither the compiler nor COM checks the type:
    // caller and implementer must agree on it beforehand.
    virtual HRESULT STDMETHODCALLTYPE _GetInternalPointer(void** ppVal) = 0;                 // 14
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWnd) = 0;                           // 15
    virtual HRESULT STDMETHODCALLTYPE get_ChildNext(IUnknown * pUnk, IUnknown * *pVal) = 0;  // 16
    virtual HRESULT STDMETHODCALLTYPE CreateOleObject() = 0;                                 // 17
    virtual HRESULT STDMETHODCALLTYPE InitObject() = 0;                                      // 18
    virtual HRESULT STDMETHODCALLTYPE ObjectRelease() = 0;                                   // 19
    virtual HRESULT STDMETHODCALLTYPE ObjectActivate(SHORT nVerb, HWND hParent) = 0;         // 20
    virtual HRESULT STDMETHODCALLTYPE Clear() = 0;                                           // 21
    virtual HRESULT STDMETHODCALLTYPE NotifyChanged(LONG lCHID) = 0;                         // 22
    virtual HRESULT STDMETHODCALLTYPE MoveChild() = 0;                                       // 23
    virtual HRESULT STDMETHODCALLTYPE MoveHead() = 0;                                        // 24
    virtual HRESULT STDMETHODCALLTYPE MoveNext() = 0;                                        // 25
    virtual HRESULT STDMETHODCALLTYPE MoveParent() = 0;                                      // 26
    virtual HRESULT STDMETHODCALLTYPE MovePrev() = 0;                                        // 27
    virtual HRESULT STDMETHODCALLTYPE MoveTail() = 0;                                        // 28
    virtual HRESULT STDMETHODCALLTYPE MovePosition(SHORT nPos) = 0;                          // 29
    virtual HRESULT STDMETHODCALLTYPE DeleteSelf(LONG bNotify) = 0;                          // 30
    virtual HRESULT STDMETHODCALLTYPE get_Document(IUnknown * *pVal) = 0;                    // 31
    virtual HRESULT STDMETHODCALLTYPE put_Document(IUnknown * newVal) = 0;                   // 31
    virtual HRESULT STDMETHODCALLTYPE GetSelfPosition(SHORT * pnPos, SHORT * pnRange) = 0;   // 32
    // S_FALSE is 1 and passes SUCCEEDED, so a loop over siblings that tested for success could
    // carry on without a node. Compare the result with S_OK.
    virtual HRESULT STDMETHODCALLTYPE get_Next(IUnknown * *pVal) = 0;                        // 33
    virtual HRESULT STDMETHODCALLTYPE get_Prev(IUnknown * *pVal) = 0;                        // 34
    virtual HRESULT STDMETHODCALLTYPE get_Head(IUnknown * *pVal) = 0;                        // 35
    virtual HRESULT STDMETHODCALLTYPE get_Tail(IUnknown * *pVal) = 0;                        // 36
    virtual HRESULT STDMETHODCALLTYPE get_Sibling(SHORT nPos, IUnknown * *pVal) = 0;         // 37
    virtual HRESULT STDMETHODCALLTYPE get_ObjectName(BSTR * pVal) = 0;                       // 38
    // IRostelColumn also has a FindIndex, which takes one SHORT and returns the index itself. In a
    // class that implements both interfaces the two are overloads, and only this one returns an
    // HRESULT.
    virtual HRESULT STDMETHODCALLTYPE FindIndex(SHORT nIndex, IUnknown * *ppUnk) = 0;        // 39
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppUnk) = 0;                          // 40
    // Kept apart from InsertAfter because a place next to it would shift the slot of each method
    // in between.
    virtual HRESULT STDMETHODCALLTYPE InsertBefore(IUnknown * pOrg, IUnknown * pUnk) = 0;    // 41
    virtual HRESULT STDMETHODCALLTYPE SetVisible(LONG bShow) = 0;                            // 42
    virtual HRESULT STDMETHODCALLTYPE get_ChildCount(SHORT * pVal) = 0;                      // 43
    virtual HRESULT STDMETHODCALLTYPE get_EditMode(SHORT * pVal) = 0;                        // 44
    virtual HRESULT STDMETHODCALLTYPE put_EditMode(SHORT newVal) = 0;                        // 44
    virtual HRESULT STDMETHODCALLTYPE MoveNextEx() = 0;                                      // 45
    virtual HRESULT STDMETHODCALLTYPE MovePrevEx(SHORT nLevel) = 0;                          // 46
    // The two flags are both LONG and stand side by side, so their order at the call matters and
    // is not checked.
    virtual HRESULT STDMETHODCALLTYPE AddEx(IUnknown * pUnk, LONG bChild, LONG bMove) = 0;   // 47
    virtual HRESULT STDMETHODCALLTYPE get_NextEx(IUnknown * *pVal) = 0;                      // 48
    virtual HRESULT STDMETHODCALLTYPE get_PrevEx(SHORT nLevel, IUnknown * *pVal) = 0;        // 49
    virtual HRESULT STDMETHODCALLTYPE RemoveAll() = 0;                                       // 50
};
