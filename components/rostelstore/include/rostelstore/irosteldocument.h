/*
 * Declares the contract between an item document, the code that edits it and the listeners it
 * informs. Editors reach the tree through the root and the two cursors, change it through the add,
 * remove, clipboard and drop calls, and may turn notices on or off where a call has a bNotify
 * flag. A listener implements the sink interface and gets a change id together with the object
 * concerned. As with any COM interface, the declaration order is the binary layout and must stay
 * as it is.
 */
#pragma once
// IRostelDocument: an item tree with two cursors (the Current item, the container whose
// children a list shows, and the Edit item, the selection), every structural change one undo
// step, and change notices to IRostelNotifySink listeners.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND

// The name is enough here because DoDrop takes only a pointer; code that calls into the data
// object needs the full OLE declaration.
struct IDataObject;

// Change ids of OnChanged.
inline constexpr LONG ROSTEL_CHANGED_ANY = -1;    // anything may have changed: rebuild
// The ids are plain values and not bit flags: 3 means an item's data changed, not added plus
// removed (1 | 2). Compare them with ==.
inline constexpr LONG ROSTEL_CHANGED_ADD = 1;     // an item was added
inline constexpr LONG ROSTEL_CHANGED_REMOVE = 2;  // an item was removed
inline constexpr LONG ROSTEL_CHANGED_ITEM = 3;    // the item's own data changed
inline constexpr LONG ROSTEL_CHANGED_MOVE = 4;    // the Edit item moved

PLATFORM_INTERFACE(IRostelNotifySink, IUnknown, "B69B4E70-0803-11D3-A4FD-00104B115836")
{
    // The pointer is lent for the length of the call, so a listener that keeps it has to add its
    // own reference.
    virtual HRESULT STDMETHODCALLTYPE OnChanged(LONG lCHID, IUnknown * pUnk) = 0;
};

// Several names also occur in IRostel, but with other numbers and slots: MoveNext is 16 here and
// 25 there. A pointer to one interface must not be cast to the other; go through QueryInterface.
PLATFORM_INTERFACE(IRostelDocument, IDispatch, "B69B4E6B-0803-11D3-A4FD-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_Root(IUnknown * *pVal) = 0;                                        // 1
    virtual HRESULT STDMETHODCALLTYPE put_Root(IUnknown * newVal) = 0;                                       // 1
    virtual HRESULT STDMETHODCALLTYPE get_Current(IUnknown * *pVal) = 0;                                     // 2
    virtual HRESULT STDMETHODCALLTYPE put_Current(IUnknown * newVal) = 0;                                    // 2
    virtual HRESULT STDMETHODCALLTYPE get_Edit(IUnknown * *pVal) = 0;                                        // 3
    virtual HRESULT STDMETHODCALLTYPE put_Edit(IUnknown * newVal) = 0;                                       // 3
    virtual HRESULT STDMETHODCALLTYPE GetDBUnknown(IUnknown * *ppUnk) = 0;                                   // 4
    virtual HRESULT STDMETHODCALLTYPE NotifyChanged() = 0;                                                   // 5
    virtual HRESULT STDMETHODCALLTYPE Add(IUnknown * pUnk, LONG bNotify) = 0;                                // 6
    virtual HRESULT STDMETHODCALLTYPE Remove(IUnknown * pUnk, LONG bNotify) = 0;                             // 7
    // The change id is unsigned here and signed in OnChanged. ROSTEL_CHANGED_ANY (-1) passed here
    // arrives as 0xFFFFFFFF and has to be converted back to LONG before it compares equal to -1 in
    // a signed test of wider type.
    virtual HRESULT STDMETHODCALLTYPE RequestNotify(IUnknown * pSender, ULONG dwCHID, IUnknown * pUnk) = 0;  // 8
    // The answer comes in *pVal and the HRESULT only reports on the call, so a success code alone
    // does not mean that pasting is possible.
    virtual HRESULT STDMETHODCALLTYPE get_CanPaste(LONG * pVal) = 0;                                         // 9
    virtual HRESULT STDMETHODCALLTYPE DoCut() = 0;                                                           // 10
    virtual HRESULT STDMETHODCALLTYPE DoCopy() = 0;                                                          // 11
    virtual HRESULT STDMETHODCALLTYPE DoPaste(LONG bOverwrite) = 0;                                          // 12
    virtual HRESULT STDMETHODCALLTYPE OleInsertNew(HWND hWnd) = 0;                                           // 13
    virtual HRESULT STDMETHODCALLTYPE MoveChild() = 0;                                                       // 14
    virtual HRESULT STDMETHODCALLTYPE MoveHead() = 0;                                                        // 15
    virtual HRESULT STDMETHODCALLTYPE MoveNext() = 0;                                                        // 16
    virtual HRESULT STDMETHODCALLTYPE MoveParent() = 0;                                                      // 17
    virtual HRESULT STDMETHODCALLTYPE MovePrev() = 0;                                                        // 18
    virtual HRESULT STDMETHODCALLTYPE MoveTail() = 0;                                                        // 19
    virtual HRESULT STDMETHODCALLTYPE MovePosition(SHORT nPos) = 0;                                          // 20
    virtual HRESULT STDMETHODCALLTYPE get_XMLSchema(IDispatch * *pVal) = 0;                                  // 21
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppUnk) = 0;                                          // 22
    virtual HRESULT STDMETHODCALLTYPE DoDrop(IUnknown * pTrg, IDataObject * pDataObj, SHORT nFlag) = 0;      // 23
    virtual HRESULT STDMETHODCALLTYPE MoveNextEx() = 0;                                                      // 24
    virtual HRESULT STDMETHODCALLTYPE MovePrevEx(SHORT nLevel) = 0;                                          // 25
    // Takes one flag more than IRostel::AddEx, the last one, bNotify.
    virtual HRESULT STDMETHODCALLTYPE AddEx(IUnknown * pUnk, LONG bChild, LONG bMove, LONG bNotify) = 0;     // 26
    // LoadItemImage calls this with 1 on a document whose Load has failed, before it drops its
    // reference.
    virtual HRESULT STDMETHODCALLTYPE Init(SHORT nMode) = 0;                                                 // 27
    virtual HRESULT STDMETHODCALLTYPE get_SortMode(SHORT * pVal) = 0;                                        // 28
    virtual HRESULT STDMETHODCALLTYPE put_SortMode(SHORT newVal) = 0;                                        // 28
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hOleWnd) = 0;                                        // 29
    // The node handed out is a counted reference that the caller releases; ConvertFromXml is the
    // call that takes such a node in.
    virtual HRESULT STDMETHODCALLTYPE ConvertToXml(IUnknown * pXmlUnk, IUnknown * *ppNodeUnk) = 0;           // 30
    virtual HRESULT STDMETHODCALLTYPE ConvertFromXml(IUnknown * pNodeUnk) = 0;                               // 31
};

// The event interface the type library names for the document; it has no members and the
// document does not offer it.
PLATFORM_INTERFACE(_IRostelDocumentEvents, IDispatch, "B69B4E6D-0803-11D3-A4FD-00104B115836"){};
