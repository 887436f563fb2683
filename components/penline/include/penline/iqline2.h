#pragma once
// IQLine2: the line attribute every drawn element carries (style code, width in 0.1 mm, colour)
// with its cached pens. Pens handed out belong to the line; callers never delete them.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND

PLATFORM_INTERFACE(IQLine2, IDispatch, "3338CA84-6078-4A66-A63D-5FCD74CA17AA")
{
    virtual HRESULT STDMETHODCALLTYPE get_Style(SHORT * pVal) = 0;                                             // 1
    virtual HRESULT STDMETHODCALLTYPE put_Style(SHORT newVal) = 0;                                             // 1
    virtual HRESULT STDMETHODCALLTYPE get_Color(OLE_COLOR * pVal) = 0;                                         // 2
    virtual HRESULT STDMETHODCALLTYPE put_Color(OLE_COLOR newVal) = 0;                                         // 2
    virtual HRESULT STDMETHODCALLTYPE get_Width(SHORT * pVal) = 0;                                             // 3
    virtual HRESULT STDMETHODCALLTYPE put_Width(SHORT newVal) = 0;                                             // 3
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWnd, BSTR bstrTitle) = 0;                             // 4
    virtual HRESULT STDMETHODCALLTYPE GetProperty(SHORT * pnStyle, SHORT * pnWidth, OLE_COLOR * pcrLine) = 0;  // 5
    virtual HRESULT STDMETHODCALLTYPE SetProperty(SHORT nStyle, SHORT nWidth, OLE_COLOR crLine) = 0;           // 6
    virtual HRESULT STDMETHODCALLTYPE CreatePen(LONG_PTR * phPen) = 0;                                         // 7
    virtual HRESULT STDMETHODCALLTYPE CreateHidePen(SHORT nHideType, LONG_PTR * phPen) = 0;                    // 8
    virtual HRESULT STDMETHODCALLTYPE IsSame(IUnknown * pPenUnk, VARIANT_BOOL * pbSame) = 0;                   // 9
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppClone) = 0;                                          // 10
    virtual HRESULT STDMETHODCALLTYPE ConvertTo1(IUnknown * *ppLine1) = 0;                                     // 11
    virtual HRESULT STDMETHODCALLTYPE ConvertFrom1(IUnknown * pLine1) = 0;                                     // 12
    virtual HRESULT STDMETHODCALLTYPE CopyFrom(IUnknown * pSrcUnk) = 0;                                        // 13
    virtual HRESULT STDMETHODCALLTYPE CopyTo(IUnknown * pDstUnk) = 0;                                          // 14
    virtual HRESULT STDMETHODCALLTYPE UpdateCache() = 0;                                                       // 15
    virtual HRESULT STDMETHODCALLTYPE ClearCache() = 0;                                                        // 16
    virtual HRESULT STDMETHODCALLTYPE get_IsPrint(LONG * pVal) = 0;                                            // 17
    virtual HRESULT STDMETHODCALLTYPE put_IsPrint(LONG newVal) = 0;                                            // 17
    virtual HRESULT STDMETHODCALLTYPE get_IsMeta(LONG * pVal) = 0;                                             // 18
    virtual HRESULT STDMETHODCALLTYPE put_IsMeta(LONG newVal) = 0;                                             // 18
    virtual HRESULT STDMETHODCALLTYPE CreatePenEx(LONG_PTR * phPen) = 0;                                       // 19
    virtual HRESULT STDMETHODCALLTYPE CreateHidePenEx(SHORT nHideType, LONG_PTR * phPen) = 0;                  // 20
    virtual HRESULT STDMETHODCALLTYPE get_IsExType(LONG * pVal) = 0;                                           // 21
    virtual HRESULT STDMETHODCALLTYPE put_IsExType(LONG newVal) = 0;                                           // 21
};

// Hide types of CreateHidePen and CreateHidePenEx: 0..2 pick a subdued pen, 3 wants none.
inline constexpr SHORT QLINE2_HIDE_NONE = 3;
