/*
 * Declares the abstract container for the columns of an item area, with the measures they share.
 * Columns enter through Add or Insert, are reached by index through Item and leave through Remove
 * or RemoveAll. They pass as IUnknown, so a caller needs QueryInterface to get at IRostelField.
 * The ownership rules differ from the usual COM ones, and reference counts go wrong if they are
 * not followed call by call.
 */
#pragma once
// IRostelFieldSet: the ordered columns of an item area. The set holds one reference per column:
// Add and Insert take over the caller's reference, Item lends the held pointer, Remove hands the
// set's reference back to the caller.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND
#include <platform/com/types.h>

PLATFORM_INTERFACE(IRostelFieldSet, IDispatch, "0AEDEE05-E402-11D3-A886-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_Count(SHORT * pVal) = 0;                            // 1
    // The unit is kept separately for each value of bPrint, so one column Width can serve both
    // cases. A Width of 10 comes to 80 with a unit of 8, and to 200 with a unit of 20.
    virtual HRESULT STDMETHODCALLTYPE get_UnitWidth(LONG bPrint, LONG * pVal) = 0;            // 2
    virtual HRESULT STDMETHODCALLTYPE put_UnitWidth(LONG bPrint, LONG newVal) = 0;            // 2
    virtual HRESULT STDMETHODCALLTYPE get_FieldLen(LONG bPrint, LONG * pVal) = 0;             // 3
    virtual HRESULT STDMETHODCALLTYPE put_FieldLen(LONG bPrint, LONG newVal) = 0;             // 3
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWnd) = 0;                            // 4
    virtual HRESULT STDMETHODCALLTYPE SetDefault() = 0;                                       // 5
    virtual HRESULT STDMETHODCALLTYPE get_Font(IUnknown * *pVal) = 0;                         // 6
    virtual HRESULT STDMETHODCALLTYPE put_Font(IUnknown * newVal) = 0;                        // 6
    // A new column with a reference count of 1 still has 1 after Add, but the reference now
    // belongs to the set. Releasing it afterwards would destroy a column the set still points to;
    // a caller that wants to keep its pointer must call AddRef first.
    virtual HRESULT STDMETHODCALLTYPE Add(IUnknown * pField) = 0;                             // 7
    virtual HRESULT STDMETHODCALLTYPE Insert(SHORT nIndex, IUnknown * pField) = 0;            // 8
    virtual HRESULT STDMETHODCALLTYPE RemoveAll() = 0;                                        // 9
    virtual HRESULT STDMETHODCALLTYPE get_Item(SHORT nIndex, IUnknown * *pVal) = 0;           // 10
    virtual HRESULT STDMETHODCALLTYPE put_Item(SHORT nIndex, IUnknown * newVal) = 0;          // 10
    virtual HRESULT STDMETHODCALLTYPE get_TitleLen(LONG * pVal) = 0;                          // 11
    virtual HRESULT STDMETHODCALLTYPE LoadDefault(BSTR bstrKey) = 0;                          // 12
    virtual HRESULT STDMETHODCALLTYPE SaveDefault(BSTR bstrKey) = 0;                          // 13
    // LONG_PTR is as wide as a pointer, so a handle fits in 64-bit builds, where a LONG would lose
    // its upper half.
    virtual HRESULT STDMETHODCALLTYPE LoadDefaultFromKey(LONG_PTR hKey) = 0;                  // 14
    virtual HRESULT STDMETHODCALLTYPE SaveDefaultFromKey(LONG_PTR hKey) = 0;                  // 15
    virtual HRESULT STDMETHODCALLTYPE Renumber() = 0;                                         // 16
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppClone) = 0;                         // 17
    virtual HRESULT STDMETHODCALLTYPE Remove(IUnknown * pField) = 0;                          // 18
    virtual HRESULT STDMETHODCALLTYPE LoadDefaultFromXml(IUnknown * pXmlDoc) = 0;             // 19
    virtual HRESULT STDMETHODCALLTYPE SaveDefaultFromXml(IUnknown * pXmlDoc) = 0;             // 20
    virtual HRESULT STDMETHODCALLTYPE get_DocVersion(SHORT * pVal) = 0;                       // 21
    virtual HRESULT STDMETHODCALLTYPE put_DocVersion(SHORT newVal) = 0;                       // 21
};
