#pragma once
// IPrintRanges: the print ranges of a project document, with the row bookkeeping passed on to
// every range and CleanUp, which drops the ranges a calendar change left too narrow or outside
// the time scale.
#include <platform/com/dispatch.h>
#include <platform/com/variant.h>

PLATFORM_INTERFACE(IPrintRanges, IDispatch, "60607283-5ACB-11D4-A94E-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown * *pVal) = 0;             // -4
    virtual HRESULT STDMETHODCALLTYPE get_Count(SHORT * pVal) = 0;                    // 1
    virtual HRESULT STDMETHODCALLTYPE Add(VARIANT varItem) = 0;                       // 2
    virtual HRESULT STDMETHODCALLTYPE Item(SHORT nIndex, IDispatch * *ppItem) = 0;    // 3
    virtual HRESULT STDMETHODCALLTYPE get_Document(IUnknown * *pVal) = 0;             // 4
    virtual HRESULT STDMETHODCALLTYPE put_Document(IUnknown * newVal) = 0;            // 4
    virtual HRESULT STDMETHODCALLTYPE FindIndex(IUnknown * pUnk, SHORT * pIndex) = 0;  // 5
    virtual HRESULT STDMETHODCALLTYPE InsertItem(SHORT kid) = 0;                      // 6
    virtual HRESULT STDMETHODCALLTYPE DeleteItem(SHORT kid) = 0;                      // 7
    virtual HRESULT STDMETHODCALLTYPE Remove(VARIANT varItem, LONG bRelease) = 0;     // 8
    virtual HRESULT STDMETHODCALLTYPE RemoveAll(LONG bRelease) = 0;                   // 9
    virtual HRESULT STDMETHODCALLTYPE get_DocVersion(SHORT * pVal) = 0;               // 10
    virtual HRESULT STDMETHODCALLTYPE get_ObjVersion(SHORT * pVal) = 0;               // 11
    virtual HRESULT STDMETHODCALLTYPE CleanUp() = 0;                                  // 12
};
