#pragma once
// IProjLayers: the ordered list of the layers of a project document. Built on the item-document
// interface, so that item views walk the layer list as an item tree. Dispatch identifiers as
// trailing comments.
#include <platform/com/dispatch.h>
#include <platform/com/variant.h>

#include <rostelstore/irosteldocument.h>

PLATFORM_INTERFACE(IProjLayers, IRostelDocument, "CDE931C6-5AAB-11D4-A94E-00104B115836")
{
    // The item document's own Add and Remove stay callable beside the list's.
    using IRostelDocument::Add;
    using IRostelDocument::Remove;
    virtual HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown * *pVal) = 0;                    // -4
    virtual HRESULT STDMETHODCALLTYPE get_Count(SHORT * pVal) = 0;                           // 1
    virtual HRESULT STDMETHODCALLTYPE Add(VARIANT varItem) = 0;                              // 2
    virtual HRESULT STDMETHODCALLTYPE Item(SHORT nIndex, IDispatch * *ppItem) = 0;           // 3
    virtual HRESULT STDMETHODCALLTYPE GetActualDateRange(DATE * pdtFrom, DATE * pdtTo) = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE get_Document(IUnknown * *pVal) = 0;                    // 5
    virtual HRESULT STDMETHODCALLTYPE put_Document(IUnknown * newVal) = 0;                   // 5
    virtual HRESULT STDMETHODCALLTYPE FindIndex(IUnknown * pUnk, SHORT * pIndex) = 0;        // 6
    virtual HRESULT STDMETHODCALLTYPE GetMinSize(SHORT nSeg, SHORT * pnMin) = 0;             // 7
    virtual HRESULT STDMETHODCALLTYPE MoveItemNode(SHORT nKID1, SHORT nKID2) = 0;            // 8
    virtual HRESULT STDMETHODCALLTYPE InsertItemNode(SHORT nKID) = 0;                        // 9
    virtual HRESULT STDMETHODCALLTYPE IsExistData(SHORT nKID) = 0;                           // 10
    virtual HRESULT STDMETHODCALLTYPE DeleteItemNode(SHORT nKID) = 0;                        // 11
    virtual HRESULT STDMETHODCALLTYPE Remove(VARIANT varItem, LONG bRelease) = 0;            // 12
    virtual HRESULT STDMETHODCALLTYPE RemoveAll(LONG bRelease) = 0;                          // 13
    virtual HRESULT STDMETHODCALLTYPE get_DocVersion(SHORT * pVal) = 0;                      // 14
    virtual HRESULT STDMETHODCALLTYPE get_ObjVersion(SHORT * pVal) = 0;                      // 15
    virtual HRESULT STDMETHODCALLTYPE MoveIndex(SHORT nOldIndex, SHORT nNewIndex) = 0;       // 16
};
