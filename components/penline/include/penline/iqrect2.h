#pragma once
// IQRect2: the box attribute (frame line, fore and back colour, fill pattern and its kind, drop
// shadow) with its cached fill brush. Handles handed out belong to the box.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND

PLATFORM_INTERFACE(IQRect2, IDispatch, "0BFA5D03-DA98-4419-9B85-FA7F8F2E1725")
{
    virtual HRESULT STDMETHODCALLTYPE get_Line(IUnknown * *pVal) = 0;               // 1
    virtual HRESULT STDMETHODCALLTYPE put_Line(IUnknown * newVal) = 0;              // 1
    virtual HRESULT STDMETHODCALLTYPE get_LineStyle(SHORT * pVal) = 0;              // 2
    virtual HRESULT STDMETHODCALLTYPE put_LineStyle(SHORT newVal) = 0;              // 2
    virtual HRESULT STDMETHODCALLTYPE get_LineColor(OLE_COLOR * pVal) = 0;          // 3
    virtual HRESULT STDMETHODCALLTYPE put_LineColor(OLE_COLOR newVal) = 0;          // 3
    virtual HRESULT STDMETHODCALLTYPE get_LineWidth(SHORT * pVal) = 0;              // 4
    virtual HRESULT STDMETHODCALLTYPE put_LineWidth(SHORT newVal) = 0;              // 4
    virtual HRESULT STDMETHODCALLTYPE get_ForeColor(OLE_COLOR * pVal) = 0;          // 5
    virtual HRESULT STDMETHODCALLTYPE put_ForeColor(OLE_COLOR newVal) = 0;          // 5
    virtual HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR * pVal) = 0;          // 6
    virtual HRESULT STDMETHODCALLTYPE put_BackColor(OLE_COLOR newVal) = 0;          // 6
    virtual HRESULT STDMETHODCALLTYPE get_FillPattern(SHORT * pVal) = 0;            // 7
    virtual HRESULT STDMETHODCALLTYPE put_FillPattern(SHORT newVal) = 0;            // 7
    virtual HRESULT STDMETHODCALLTYPE get_IsShadow(VARIANT_BOOL * pVal) = 0;        // 8
    virtual HRESULT STDMETHODCALLTYPE put_IsShadow(VARIANT_BOOL newVal) = 0;        // 8
    virtual HRESULT STDMETHODCALLTYPE get_ShadowColor(OLE_COLOR * pVal) = 0;        // 9
    virtual HRESULT STDMETHODCALLTYPE put_ShadowColor(OLE_COLOR newVal) = 0;        // 9
    virtual HRESULT STDMETHODCALLTYPE get_ShadowOffsetX(SHORT * pVal) = 0;          // 10
    virtual HRESULT STDMETHODCALLTYPE put_ShadowOffsetX(SHORT newVal) = 0;          // 10
    virtual HRESULT STDMETHODCALLTYPE get_ShadowOffsetY(SHORT * pVal) = 0;          // 11
    virtual HRESULT STDMETHODCALLTYPE put_ShadowOffsetY(SHORT newVal) = 0;          // 11
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWnd, BSTR bstrTitle) = 0;  // 12
    virtual HRESULT STDMETHODCALLTYPE GetProperty(SHORT * pnFStyle, SHORT * pnWidth, OLE_COLOR * pcrFrame,
                                                  OLE_COLOR * pcrFore, OLE_COLOR * pcrBack, SHORT * pnPattern,
                                                  SHORT * pnPatternExt, VARIANT_BOOL * pbShadow, OLE_COLOR * pcrShadow,
                                                  SHORT * pnOffX, SHORT * pnOffY) = 0;  // 13
    virtual HRESULT STDMETHODCALLTYPE SetProperty(SHORT nFStyle, SHORT nWidth, OLE_COLOR crFrame, OLE_COLOR crFore,
                                                  OLE_COLOR crBack, SHORT nPattern, SHORT nPatternExt,
                                                  VARIANT_BOOL bShadow, OLE_COLOR crShadow, SHORT nOffX,
                                                  SHORT nOffY) = 0;                            // 14
    virtual HRESULT STDMETHODCALLTYPE CreatePen(LONG_PTR * phPen) = 0;                         // 15
    virtual HRESULT STDMETHODCALLTYPE CreateHidePen(SHORT nHideType, LONG_PTR * phPen) = 0;    // 16
    virtual HRESULT STDMETHODCALLTYPE IsSame(IUnknown * pRectUnk, VARIANT_BOOL * pbSame) = 0;  // 17
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppClone) = 0;                          // 18
    virtual HRESULT STDMETHODCALLTYPE ConvertTo1(IUnknown * *ppRect1) = 0;                     // 19
    virtual HRESULT STDMETHODCALLTYPE ConvertFrom1(IUnknown * pRect1) = 0;                     // 20
    virtual HRESULT STDMETHODCALLTYPE CreateBrush(LONG_PTR * phBrush) = 0;                     // 21
    virtual HRESULT STDMETHODCALLTYPE get_PatternExt(SHORT * pVal) = 0;                        // 22
    virtual HRESULT STDMETHODCALLTYPE put_PatternExt(SHORT newVal) = 0;                        // 22
    virtual HRESULT STDMETHODCALLTYPE UpdateCache() = 0;                                       // 23
    virtual HRESULT STDMETHODCALLTYPE ClearCache() = 0;                                        // 24
    virtual HRESULT STDMETHODCALLTYPE CreateHideBrush(LONG_PTR * phBrush) = 0;                 // 25
    virtual HRESULT STDMETHODCALLTYPE get_IsPrint(LONG * pVal) = 0;                            // 26
    virtual HRESULT STDMETHODCALLTYPE put_IsPrint(LONG newVal) = 0;                            // 26
    virtual HRESULT STDMETHODCALLTYPE get_IsMeta(LONG * pVal) = 0;                             // 27
    virtual HRESULT STDMETHODCALLTYPE put_IsMeta(LONG newVal) = 0;                             // 27
};
