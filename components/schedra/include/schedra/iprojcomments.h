/*
 * Lets callers count, index, search, add and remove a layer's comments, directly or late bound.
 */
#pragma once
// IProjComments: the comments of a layer, which the list owns.
#include <platform/com/dispatch.h>
#include <platform/com/variant.h>

PLATFORM_INTERFACE(IProjComments, IDispatch, "043D0A65-56CE-11D4-A948-00104B115836")
{
    // The number -4 is the standard DISPID_NEWENUM, by which For Each loops in automation clients
    // find the enumerator.
    virtual HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown * *pVal) = 0;              // -4
    virtual HRESULT STDMETHODCALLTYPE get_Count(SHORT * pVal) = 0;                     // 1
    // The VARIANT comes by value, so the caller still has to clear its own afterwards.
    virtual HRESULT STDMETHODCALLTYPE Add(VARIANT varItem) = 0;                        // 2
    // Index and count are SHORT, which caps what can be addressed at 32767.
    virtual HRESULT STDMETHODCALLTYPE Item(SHORT nIndex, IDispatch * *ppItem) = 0;     // 3
    virtual HRESULT STDMETHODCALLTYPE get_Layer(IUnknown * *pVal) = 0;                 // 4
    virtual HRESULT STDMETHODCALLTYPE put_Layer(IUnknown * newVal) = 0;                // 4
    virtual HRESULT STDMETHODCALLTYPE FindIndex(IUnknown * pUnk, SHORT * pIndex) = 0;  // 5
    virtual HRESULT STDMETHODCALLTYPE Remove(VARIANT varItem, LONG bRelease) = 0;      // 6
    virtual HRESULT STDMETHODCALLTYPE RemoveAll(LONG bRelease) = 0;                    // 7
    virtual HRESULT STDMETHODCALLTYPE get_DocVersion(SHORT * pVal) = 0;                // 8
    virtual HRESULT STDMETHODCALLTYPE get_ObjVersion(SHORT * pVal) = 0;                // 9
};
