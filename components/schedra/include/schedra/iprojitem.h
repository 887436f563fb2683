#pragma once
// IProjItem: the heading item, a short-lived adaptor through which the views read and change the
// formatting of one row of the item area, or of the whole area, on the project document's sheet.
// The trailing comments give the dispatch identifiers (a property's get and put share one).
#include <platform/com/dispatch.h>
#include <platform/storage/font.h>

PLATFORM_INTERFACE(IProjItem, IDispatch, "DF63DC68-68CD-11D4-A967-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_Document(IUnknown * *pVal) = 0;                             // 1
    virtual HRESULT STDMETHODCALLTYPE put_Document(IUnknown * newVal) = 0;                            // 1
    virtual HRESULT STDMETHODCALLTYPE get_ItemObject(IUnknown * *pVal) = 0;                           // 2
    virtual HRESULT STDMETHODCALLTYPE put_ItemObject(IUnknown * newVal) = 0;                          // 2
    virtual HRESULT STDMETHODCALLTYPE get_ItemFont(IFontDisp * *pVal) = 0;                            // 3
    virtual HRESULT STDMETHODCALLTYPE put_ItemFont(IFontDisp * newVal) = 0;                           // 3
    virtual HRESULT STDMETHODCALLTYPE get_TextColor(OLE_COLOR * pVal) = 0;                            // 4
    virtual HRESULT STDMETHODCALLTYPE put_TextColor(OLE_COLOR newVal) = 0;                            // 4
    virtual HRESULT STDMETHODCALLTYPE get_LineColor(OLE_COLOR * pVal) = 0;                            // 5
    virtual HRESULT STDMETHODCALLTYPE put_LineColor(OLE_COLOR newVal) = 0;                            // 5
    virtual HRESULT STDMETHODCALLTYPE get_HeadingPosition(SHORT * pVal) = 0;                          // 6
    virtual HRESULT STDMETHODCALLTYPE put_HeadingPosition(SHORT newVal) = 0;                          // 6
    virtual HRESULT STDMETHODCALLTYPE get_IsTitle(LONG * pVal) = 0;                                   // 7
    virtual HRESULT STDMETHODCALLTYPE put_IsTitle(LONG newVal) = 0;                                   // 7
    virtual HRESULT STDMETHODCALLTYPE NotifyChanged() = 0;                                            // 8
    virtual HRESULT STDMETHODCALLTYPE GetMinSize(SHORT * pnMin) = 0;                                  // 9
    virtual HRESULT STDMETHODCALLTYPE InsertAfterItemFieldString(SHORT nField, IUnknown * pObj) = 0;  // 10
    virtual HRESULT STDMETHODCALLTYPE RemoveItemField(IUnknown * pObj) = 0;                           // 11
    virtual HRESULT STDMETHODCALLTYPE UpdateCache() = 0;                                              // 12
};
