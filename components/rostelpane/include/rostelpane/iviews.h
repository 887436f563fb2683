/*
 * Declares the interfaces through which a host attaches documents to the views and sets their
 * options. Compiled callers depend on the order of the methods, scripts on the dispatch ids in the
 * trailing comments, so neither may change once in use. The ids belong to one interface each:
 * Invalidate is 6 in the tree view and 5 in the list view.
 */
#pragma once
// The dual interfaces of the item views: the tree view, the list view and the document-list
// control.
#include <platform/com/dispatch.h>

// AttachEx takes id 4 here, which moves the later ids away from those of the list view; the two
// cannot share one dispatch table.
PLATFORM_INTERFACE(IRostelTreeView, IDispatch, "5C1E7A44-2B6D-4E1F-9A3C-7D2B8E4F6A10")
{
    virtual HRESULT STDMETHODCALLTYPE Attach(IUnknown * pDoc) = 0;                       // 1
    virtual HRESULT STDMETHODCALLTYPE Detach() = 0;                                      // 2
    virtual HRESULT STDMETHODCALLTYPE Init() = 0;                                        // 3
    virtual HRESULT STDMETHODCALLTYPE AttachEx(IUnknown * pDoc, IUnknown * pRoot) = 0;   // 4
    // The getter and setter of a property share an id; the invoke flags tell a read from a write.
    virtual HRESULT STDMETHODCALLTYPE get_AutoActivate(LONG * pVal) = 0;                 // 5
    virtual HRESULT STDMETHODCALLTYPE put_AutoActivate(LONG newVal) = 0;                 // 5
    virtual HRESULT STDMETHODCALLTYPE Invalidate() = 0;                                  // 6
    virtual HRESULT STDMETHODCALLTYPE AttachDocument(IDispatch * pDoc) = 0;              // 7
    virtual HRESULT STDMETHODCALLTYPE AttachNode(IDispatch * pDoc, IDispatch * pNode) = 0;  // 8
    virtual HRESULT STDMETHODCALLTYPE get_IsFrame(LONG * pVal) = 0;                      // 9
    virtual HRESULT STDMETHODCALLTYPE put_IsFrame(LONG newVal) = 0;                      // 9
    virtual HRESULT STDMETHODCALLTYPE get_EditMode(SHORT * pVal) = 0;                    // 10
    virtual HRESULT STDMETHODCALLTYPE put_EditMode(SHORT newVal) = 0;                    // 10
    virtual HRESULT STDMETHODCALLTYPE get_SortMode(SHORT * pVal) = 0;                    // 11
    virtual HRESULT STDMETHODCALLTYPE put_SortMode(SHORT newVal) = 0;                    // 11
};

// Has no way to name a root or node: the list shows whatever container the document reports as
// current.
PLATFORM_INTERFACE(IRostelListView, IDispatch, "5C1E7A45-2B6D-4E1F-9A3C-7D2B8E4F6A10")
{
    // Lets go of the earlier document first, even when the new pointer is null or is refused.
    virtual HRESULT STDMETHODCALLTYPE Attach(IUnknown * pDoc) = 0;           // 1
    virtual HRESULT STDMETHODCALLTYPE Detach() = 0;                          // 2
    virtual HRESULT STDMETHODCALLTYPE Init() = 0;                            // 3
    virtual HRESULT STDMETHODCALLTYPE get_AutoActivate(LONG * pVal) = 0;     // 4
    virtual HRESULT STDMETHODCALLTYPE put_AutoActivate(LONG newVal) = 0;     // 4
    virtual HRESULT STDMETHODCALLTYPE Invalidate() = 0;                      // 5
    // Does the same as Attach, for callers that hold an IDispatch pointer.
    virtual HRESULT STDMETHODCALLTYPE AttachDocument(IDispatch * pDoc) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE get_IsFrame(LONG * pVal) = 0;          // 7
    virtual HRESULT STDMETHODCALLTYPE put_IsFrame(LONG newVal) = 0;          // 7
    // At 0 no item can be dragged out of the list; drops onto it do not depend on this mode.
    virtual HRESULT STDMETHODCALLTYPE get_EditMode(SHORT * pVal) = 0;        // 8
    virtual HRESULT STDMETHODCALLTYPE put_EditMode(SHORT newVal) = 0;        // 8
    // The list applies its mode to the document while it fills, then sets the document's mode to
    // 0.
    virtual HRESULT STDMETHODCALLTYPE get_SortMode(SHORT * pVal) = 0;        // 9
    virtual HRESULT STDMETHODCALLTYPE put_SortMode(SHORT newVal) = 0;        // 9
};

PLATFORM_INTERFACE(IRostelstoreList, IDispatch, "5C1E7A46-2B6D-4E1F-9A3C-7D2B8E4F6A10")
{
    // By COM's rules the caller releases the object it receives.
    virtual HRESULT STDMETHODCALLTYPE get_SelectedRostelstore(IUnknown * *pVal) = 0;  // 1
    virtual HRESULT STDMETHODCALLTYPE put_SelectedRostelstore(IUnknown * newVal) = 0;  // 1
    virtual HRESULT STDMETHODCALLTYPE get_SelectedIndex(SHORT * pVal) = 0;            // 2
    virtual HRESULT STDMETHODCALLTYPE put_SelectedIndex(SHORT newVal) = 0;            // 2
    virtual HRESULT STDMETHODCALLTYPE Add(IUnknown * pDoc) = 0;                       // 3
};

// The event interface the type library names for the document-list control; it has no members.
PLATFORM_INTERFACE(_IRostelstoreListEvents, IDispatch, "5C1E7A47-2B6D-4E1F-9A3C-7D2B8E4F6A10"){};
