#pragma once
// IVeltaMetaForm: the project meta form's dual interface (dispatch ids as trailing comments).
// ActivityFont and CalendarFont are the sample schedule's; FormFont is the form font the project
// chose for its form texts (held in memory: the stream and JSON forms carry the other two fonts
// only). ItemFont is not offered (E_NOTIMPL).
// FrameColor passes through to the system draw object that shows the meta form, DateLine1 and
// DateLine2 to its calendar rows' date-line colours.
#include <platform/com/color.h>
#include <platform/com/dispatch.h>
#include <platform/storage/font.h>

PLATFORM_INTERFACE(IVeltaMetaForm, IDispatch, "0D6066B2-5754-11D3-A7A5-00104B115836")
{
    // Put keeps a clone of a font; a null argument or one without IFont keeps the old font.
    virtual HRESULT STDMETHODCALLTYPE get_ActivityFont(IFontDisp * *pVal) = 0;   // 1
    virtual HRESULT STDMETHODCALLTYPE put_ActivityFont(IFontDisp * newVal) = 0;  // 1
    virtual HRESULT STDMETHODCALLTYPE get_CalendarFont(IFontDisp * *pVal) = 0;   // 2
    virtual HRESULT STDMETHODCALLTYPE put_CalendarFont(IFontDisp * newVal) = 0;  // 2
    virtual HRESULT STDMETHODCALLTYPE get_FormFont(IFontDisp * *pVal) = 0;       // 3
    virtual HRESULT STDMETHODCALLTYPE put_FormFont(IFontDisp * newVal) = 0;      // 3
    virtual HRESULT STDMETHODCALLTYPE get_ItemFont(IFontDisp * *pVal) = 0;       // 4
    virtual HRESULT STDMETHODCALLTYPE put_ItemFont(IFontDisp * newVal) = 0;      // 4
    virtual HRESULT STDMETHODCALLTYPE get_FrameColor(OLE_COLOR * pVal) = 0;      // 5
    virtual HRESULT STDMETHODCALLTYPE put_FrameColor(OLE_COLOR newVal) = 0;      // 5
    // Copies the system strings, item columns and calendar rows of a system defaults object;
    // null loads the user's defaults first.
    virtual HRESULT STDMETHODCALLTYPE InitOptions(IUnknown * pUnkSystem) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE get_DateLine1(OLE_COLOR * pVal) = 0;     // 7
    virtual HRESULT STDMETHODCALLTYPE put_DateLine1(OLE_COLOR newVal) = 0;     // 7
    virtual HRESULT STDMETHODCALLTYPE get_DateLine2(OLE_COLOR * pVal) = 0;     // 8
    virtual HRESULT STDMETHODCALLTYPE put_DateLine2(OLE_COLOR newVal) = 0;     // 8
};
