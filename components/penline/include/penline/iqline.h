#pragma once
// IQLine and IQRect: the first-generation line and box attributes, found in older documents. A
// line is one pen code of eleven (0..10) and a colour; a box adds a fill colour and a fill flag.
// SetProperty and GetProperty speak in GDI pen terms (a pen style and a width).
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND

PLATFORM_INTERFACE(IQLine, IDispatch, "B65E29D6-A30D-11D3-A822-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_Style(SHORT * pVal) = 0;                                       // 1
    virtual HRESULT STDMETHODCALLTYPE put_Style(SHORT newVal) = 0;                                       // 1
    virtual HRESULT STDMETHODCALLTYPE get_Color(OLE_COLOR * pVal) = 0;                                   // 2
    virtual HRESULT STDMETHODCALLTYPE put_Color(OLE_COLOR newVal) = 0;                                   // 2
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWnd, BSTR bstrTitle) = 0;                       // 3
    virtual HRESULT STDMETHODCALLTYPE SetProperty(SHORT nStyle, SHORT nWidth, OLE_COLOR crLine) = 0;     // 4
    virtual HRESULT STDMETHODCALLTYPE GetProperty(SHORT * pStyle, SHORT * pWidth, OLE_COLOR * pcr) = 0;  // 5
};

PLATFORM_INTERFACE(IQRect, IDispatch, "B65E29D8-A30D-11D3-A822-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_Style(SHORT * pVal) = 0;                  // 1
    virtual HRESULT STDMETHODCALLTYPE put_Style(SHORT newVal) = 0;                  // 1
    virtual HRESULT STDMETHODCALLTYPE get_FrameColor(OLE_COLOR * pVal) = 0;         // 2
    virtual HRESULT STDMETHODCALLTYPE put_FrameColor(OLE_COLOR newVal) = 0;         // 2
    virtual HRESULT STDMETHODCALLTYPE get_Hatch(LONG * pVal) = 0;                   // 3
    virtual HRESULT STDMETHODCALLTYPE put_Hatch(LONG newVal) = 0;                   // 3
    virtual HRESULT STDMETHODCALLTYPE get_FillColor(OLE_COLOR * pVal) = 0;          // 4
    virtual HRESULT STDMETHODCALLTYPE put_FillColor(OLE_COLOR newVal) = 0;          // 4
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWnd, BSTR bstrTitle) = 0;  // 5
    virtual HRESULT STDMETHODCALLTYPE SetProperty(SHORT nStyle, SHORT nWidth, OLE_COLOR crFrame, OLE_COLOR crFill,
                                                  LONG bHatch) = 0;  // 6
    virtual HRESULT STDMETHODCALLTYPE GetProperty(SHORT * pStyle, SHORT * pWidth, OLE_COLOR * pcrFrame,
                                                  OLE_COLOR * pcrFill, LONG * pbHatch) = 0;  // 7
};
