/*
 * Declares an automation collection of item documents: an entry goes in as a VARIANT, comes back
 * by SHORT index through Item or in turn through the enumerator, and FindIndex leads from an
 * object to its index. Index and count are SHORT, so neither can go beyond 32767.
 */
#pragma once
// ISubItems: the sub-item masters of a project, a list of item documents with the index of the
// current one and a name and data source text.
#include <platform/com/dispatch.h>
#include <platform/com/variant.h>

PLATFORM_INTERFACE(ISubItems, IDispatch, "E099D933-5870-11D4-A94B-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown * *pVal) = 0;             // -4
    virtual HRESULT STDMETHODCALLTYPE get_Count(SHORT * pVal) = 0;                    // 1
    virtual HRESULT STDMETHODCALLTYPE Add(VARIANT varItem) = 0;                       // 2
    virtual HRESULT STDMETHODCALLTYPE Item(SHORT nIndex, IDispatch * *ppItem) = 0;    // 3
    // The index comes back through pIndex and the HRESULT tells success from failure, unlike the
    // sheet's FindItemIndex, which returns the position itself.
    virtual HRESULT STDMETHODCALLTYPE FindIndex(IUnknown * pUnk, SHORT * pIndex) = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE Remove(VARIANT varItem, LONG bRelease) = 0;     // 5
    virtual HRESULT STDMETHODCALLTYPE RemoveAll(LONG bRelease) = 0;                   // 6
    virtual HRESULT STDMETHODCALLTYPE get_SubMasterID(SHORT * pVal) = 0;              // 7
    virtual HRESULT STDMETHODCALLTYPE put_SubMasterID(SHORT newVal) = 0;              // 7
    virtual HRESULT STDMETHODCALLTYPE get_PrimaryName(BSTR * pVal) = 0;               // 8
    virtual HRESULT STDMETHODCALLTYPE put_PrimaryName(BSTR newVal) = 0;               // 8
    virtual HRESULT STDMETHODCALLTYPE get_ItemDataSource(BSTR * pVal) = 0;            // 9
    virtual HRESULT STDMETHODCALLTYPE put_ItemDataSource(BSTR newVal) = 0;            // 9
    virtual HRESULT STDMETHODCALLTYPE get_DocVersion(SHORT * pVal) = 0;               // 10
    virtual HRESULT STDMETHODCALLTYPE get_ObjVersion(SHORT * pVal) = 0;               // 11
};
