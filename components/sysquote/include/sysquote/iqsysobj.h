#pragma once
// IQSysObj: the face through which a print form reads the system fields of its host (the
// project document, the project meta form, a graph). Index 0 to 18 are the fixed fields, 19 and
// up the extension words of the host's system strings (ID = index - 1), -1 none. A field's kind
// is the draw-object type that shows it: 8 text, 9 date, 10 drawing. The interface has no
// dispatch face and is called in-process through its fixed member order.
#include <platform/com/enum.h>
#include <platform/com/ole.h>
#include <platform/com/ole_control.h>  // HDC
#include <platform/com/unknown.h>
#include <platform/storage/stream.h>

PLATFORM_INTERFACE(IQSysObj, IUnknown, "ADDF1EA3-5692-11D3-A7A2-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE GetSysText(SHORT nField, BSTR * pText) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSysText(SHORT nField, BSTR text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSysDate(SHORT nField, DATE * pDate) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSysDate(SHORT nField, DATE date) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPage(SHORT * pPage) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPage(SHORT nPage) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPageCount(SHORT * pCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSysCount(SHORT * pCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClassInfo(BSTR * pTypeName, BSTR * pExtension, BSTR * pDisplayName) = 0;
    virtual HRESULT STDMETHODCALLTYPE DrawSystem(SHORT nSysID, HDC hDC, RECT * pRect, SHORT nPage) = 0;
    // Kind (8, 9, 10), caption and whether the host supplies the value itself.
    virtual HRESULT STDMETHODCALLTYPE GetSysInfo(SHORT nField, SHORT * pKind, BSTR * pCaption, LONG * pHostValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSysPages(SHORT nField, CAUUID * pPages, SHORT * pReserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE UpdateSystem(SHORT nSysID) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHostUnknown(IUnknown * *ppUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetGraphelUnknown(IUnknown * pDocUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSysFormat(SHORT nField, BSTR * pFormat) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSysFormat(SHORT nField, BSTR format) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSysVisible(SHORT nField, LONG * pVisible) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSysVisible(SHORT nField, LONG visible) = 0;
    virtual HRESULT STDMETHODCALLTYPE NotifyChanged() = 0;
    virtual HRESULT STDMETHODCALLTYPE LoadPropertyStream(IStream * pStm) = 0;
    virtual HRESULT STDMETHODCALLTYPE SavePropertyStream(IStream * pStm, BOOL fClearDirty) = 0;
};
