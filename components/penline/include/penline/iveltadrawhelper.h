#pragma once
// IVeltaDrawHelper: the element drawing service. It keeps drawing settings (node radius, arrow
// geometry, line style and route, display mode, bar sizes, colours) that the caller sets before
// each call, and draws arrows, activities, nodes, texts, leaders, boxes and setting samples on
// the caller's device context, or builds the hit regions of the same shapes. A custom interface
// (not dispatch); the slot numbers stand as trailing comments.
#include <platform/com/unknown.h>
#include <platform/gdi/types.h>

#include <penline/iqline.h>

PLATFORM_INTERFACE(IVeltaDrawHelper, IUnknown, "A3E221C0-A554-11D3-A826-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_NodeRadius(SHORT * pVal) = 0;                               // 1
    virtual HRESULT STDMETHODCALLTYPE put_NodeRadius(SHORT newVal) = 0;                               // 2
    virtual HRESULT STDMETHODCALLTYPE get_WaveHeight(SHORT * pVal) = 0;                               // 3
    virtual HRESULT STDMETHODCALLTYPE put_WaveHeight(SHORT newVal) = 0;                               // 4
    virtual HRESULT STDMETHODCALLTYPE get_ArrowLength(SHORT * pVal) = 0;                              // 5
    virtual HRESULT STDMETHODCALLTYPE put_ArrowLength(SHORT newVal) = 0;                              // 6
    virtual HRESULT STDMETHODCALLTYPE get_ArrowDegree(SHORT * pVal) = 0;                              // 7
    virtual HRESULT STDMETHODCALLTYPE put_ArrowDegree(SHORT newVal) = 0;                              // 8
    virtual HRESULT STDMETHODCALLTYPE get_ArrowType(SHORT * pVal) = 0;                                // 9
    virtual HRESULT STDMETHODCALLTYPE put_ArrowType(SHORT newVal) = 0;                                // 10
    virtual HRESULT STDMETHODCALLTYPE get_LineStyle(SHORT * pVal) = 0;                                // 11
    virtual HRESULT STDMETHODCALLTYPE put_LineStyle(SHORT newVal) = 0;                                // 12
    virtual HRESULT STDMETHODCALLTYPE get_LineShape(SHORT * pVal) = 0;                                // 13
    virtual HRESULT STDMETHODCALLTYPE put_LineShape(SHORT newVal) = 0;                                // 14
    virtual HRESULT STDMETHODCALLTYPE DrawLine(HDC hDC, POINT pt1, POINT pt2, SHORT nLineStyle) = 0;  // 15
    virtual HRESULT STDMETHODCALLTYPE DrawArrow(HDC hDC, POINT pt1, POINT pt2, SHORT nLineStyle, LONG bNode,
                                                LONG bAccoss) = 0;                                         // 16
    virtual HRESULT STDMETHODCALLTYPE DrawArrowHead(HDC hDC, POINT pt1, POINT pt2, SHORT nArrowType) = 0;  // 17
    virtual HRESULT STDMETHODCALLTYPE DrawFrame(HDC hDC, RECT * lprc) = 0;                                 // 18
    virtual HRESULT STDMETHODCALLTYPE DrawShapeSample(HDC hDC, RECT * lprc, SHORT nDispMode) = 0;          // 19
    virtual HRESULT STDMETHODCALLTYPE get_DispMode(SHORT * pVal) = 0;                                      // 20
    virtual HRESULT STDMETHODCALLTYPE put_DispMode(SHORT newVal) = 0;                                      // 21
    virtual HRESULT STDMETHODCALLTYPE DrawActivity(HDC hDC, POINT pt1, POINT pt2, LONG bAcross) = 0;       // 22
    virtual HRESULT STDMETHODCALLTYPE DrawNode(HDC hDC, SHORT nNodeStyle, POINT pt, SHORT nDispMode) = 0;  // 23
    virtual HRESULT STDMETHODCALLTYPE get_PrintImage(LONG * pVal) = 0;                                     // 24
    virtual HRESULT STDMETHODCALLTYPE put_PrintImage(LONG newVal) = 0;                                     // 25
    virtual HRESULT STDMETHODCALLTYPE DrawNullFormSample(HDC hDC, RECT * lprc) = 0;                        // 26
    virtual HRESULT STDMETHODCALLTYPE DrawShapeSampleEx(HDC hDC, RECT * lprc, SHORT nDispMode, SHORT nTextMode,
                                                        SHORT nTextFormat, SHORT nLeaderType, SHORT nLeaderStyle,
                                                        SHORT nLeaderAlign) = 0;     // 27
    virtual HRESULT STDMETHODCALLTYPE DrawSelectedCircle(HDC hDC, RECT * lprc) = 0;  // 28
    virtual HRESULT STDMETHODCALLTYPE DrawLeaderSample(HDC hDC, RECT * lprc, POINT ptTo, SHORT nTextMode, SHORT nType,
                                                       SHORT nStyle, SHORT nAlign) = 0;                    // 29
    virtual HRESULT STDMETHODCALLTYPE get_UnitWidth(LONG * pVal) = 0;                                      // 30
    virtual HRESULT STDMETHODCALLTYPE put_UnitWidth(LONG newVal) = 0;                                      // 31
    virtual HRESULT STDMETHODCALLTYPE get_UnitHeight(LONG * pVal) = 0;                                     // 32
    virtual HRESULT STDMETHODCALLTYPE put_UnitHeight(LONG newVal) = 0;                                     // 33
    virtual HRESULT STDMETHODCALLTYPE get_ArrowColor(OLE_COLOR * pVal) = 0;                                // 34
    virtual HRESULT STDMETHODCALLTYPE put_ArrowColor(OLE_COLOR newVal) = 0;                                // 35
    virtual HRESULT STDMETHODCALLTYPE get_ArrowWeight(SHORT * pVal) = 0;                                   // 36
    virtual HRESULT STDMETHODCALLTYPE put_ArrowWeight(SHORT newVal) = 0;                                   // 37
    virtual HRESULT STDMETHODCALLTYPE DrawQLine(HDC hDC, POINT pt1, POINT pt2, IUnknown * pLine) = 0;      // 38
    virtual HRESULT STDMETHODCALLTYPE CreateActivityRgn(HDC hDC, POINT pt1, POINT pt2, HRGN * phRgn) = 0;  // 39
    virtual HRESULT STDMETHODCALLTYPE CreateNodeRgn(HDC hDC, SHORT nStyle, POINT pt, SHORT nDispMode,
                                                    HRGN * phRgn) = 0;  // 40
    virtual HRESULT STDMETHODCALLTYPE DrawAttrText(HDC hDC, RECT * prc, LPWSTR pText, SHORT nAlign, LONG fVert,
                                                   SHORT nTextStyle) = 0;  // 41
    virtual HRESULT STDMETHODCALLTYPE DrawLeader(HDC hDC, RECT * lprcText, POINT ptTo, SHORT nTextMode, SHORT nType,
                                                 SHORT nStyle, SHORT nAlign) = 0;                             // 42
    virtual HRESULT STDMETHODCALLTYPE DrawComment(HDC hDC, RECT * prc, SHORT nLeftLim, SHORT nRightLim) = 0;  // 43
    virtual HRESULT STDMETHODCALLTYPE SelectQLine(HDC hDC, IQLine * pLine, LONG_PTR * pholdpn) = 0;           // 44
    virtual HRESULT STDMETHODCALLTYPE SelectQRect(HDC hDC, IQRect * pRect, LONG_PTR * pholdpn,
                                                  LONG_PTR * pholdbr) = 0;                          // 45
    virtual HRESULT STDMETHODCALLTYPE PtOnLine(POINT pt1, POINT pt2, SHORT nWeight, POINT pt) = 0;  // 46
    virtual HRESULT STDMETHODCALLTYPE MultiLineTextOut(HDC hDC, LPWSTR lpsz, SHORT nLen, RECT * prc, SHORT nAlign,
                                                       SHORT nLineHeight) = 0;                           // 47
    virtual HRESULT STDMETHODCALLTYPE get_IsStartNodeOffset(LONG * pVal) = 0;                            // 48
    virtual HRESULT STDMETHODCALLTYPE put_IsStartNodeOffset(LONG newVal) = 0;                            // 49
    virtual HRESULT STDMETHODCALLTYPE get_IsEndNodeOffset(LONG * pVal) = 0;                              // 50
    virtual HRESULT STDMETHODCALLTYPE put_IsEndNodeOffset(LONG newVal) = 0;                              // 51
    virtual HRESULT STDMETHODCALLTYPE get_LeftLim(SHORT * pVal) = 0;                                     // 52
    virtual HRESULT STDMETHODCALLTYPE put_LeftLim(SHORT newVal) = 0;                                     // 53
    virtual HRESULT STDMETHODCALLTYPE get_RightLim(SHORT * pVal) = 0;                                    // 54
    virtual HRESULT STDMETHODCALLTYPE put_RightLim(SHORT newVal) = 0;                                    // 55
    virtual HRESULT STDMETHODCALLTYPE get_BarHeight1(SHORT * pVal) = 0;                                  // 56
    virtual HRESULT STDMETHODCALLTYPE put_BarHeight1(SHORT newVal) = 0;                                  // 57
    virtual HRESULT STDMETHODCALLTYPE get_BarHeight2(SHORT * pVal) = 0;                                  // 58
    virtual HRESULT STDMETHODCALLTYPE put_BarHeight2(SHORT newVal) = 0;                                  // 59
    virtual HRESULT STDMETHODCALLTYPE get_BarOffset(SHORT * pVal) = 0;                                   // 60
    virtual HRESULT STDMETHODCALLTYPE put_BarOffset(SHORT newVal) = 0;                                   // 61
    virtual HRESULT STDMETHODCALLTYPE DrawQLine2(HDC hDC, POINT pt1, POINT pt2, IUnknown * pLine2) = 0;  // 62
    virtual HRESULT STDMETHODCALLTYPE get_STDx(LONG * pVal) = 0;                                         // 63
    virtual HRESULT STDMETHODCALLTYPE put_STDx(LONG newVal) = 0;                                         // 64
    virtual HRESULT STDMETHODCALLTYPE get_STDy(LONG * pVal) = 0;                                         // 65
    virtual HRESULT STDMETHODCALLTYPE put_STDy(LONG newVal) = 0;                                         // 66
    virtual HRESULT STDMETHODCALLTYPE get_SelectedQLine2(IUnknown * *pVal) = 0;                          // 67
    virtual HRESULT STDMETHODCALLTYPE put_SelectedQLine2(IUnknown * newVal) = 0;                         // 68
    virtual HRESULT STDMETHODCALLTYPE get_SelectedQRect2(IUnknown * *pVal) = 0;                          // 69
    virtual HRESULT STDMETHODCALLTYPE put_SelectedQRect2(IUnknown * newVal) = 0;                         // 70
    virtual HRESULT STDMETHODCALLTYPE DrawShapeSample2(HDC hDC, RECT * lprc, SHORT nDispMode) = 0;       // 71
    virtual HRESULT STDMETHODCALLTYPE DrawShapeSample2Ex(HDC hDC, RECT * lprc, SHORT nDispMode, SHORT nTextMode,
                                                         SHORT nTextFormat, SHORT nLeaderType, SHORT nLeaderStyle,
                                                         SHORT nLeaderAlign) = 0;                              // 72
    virtual HRESULT STDMETHODCALLTYPE DrawComment2(HDC hDC, RECT * prc, SHORT nLeftLim, SHORT nRightLim) = 0;  // 73
    virtual HRESULT STDMETHODCALLTYPE DrawActivity2(HDC hDC, POINT pt1, POINT pt2, LONG bAcross) = 0;          // 74
    virtual HRESULT STDMETHODCALLTYPE get_IsSlant(LONG * pVal) = 0;                                            // 75
    virtual HRESULT STDMETHODCALLTYPE put_IsSlant(LONG newVal) = 0;                                            // 76
    virtual HRESULT STDMETHODCALLTYPE get_HideType(SHORT * pVal) = 0;                                          // 77
    virtual HRESULT STDMETHODCALLTYPE put_HideType(SHORT newVal) = 0;                                          // 78
    virtual HRESULT STDMETHODCALLTYPE CreateActivityRgnEx(HDC hDC, POINT pt1, POINT pt2, SHORT nWeight,
                                                          HRGN * phRgn) = 0;  // 79
    virtual HRESULT STDMETHODCALLTYPE CreateNodeRgnEx(HDC hDC, SHORT nStyle, POINT pt, SHORT nDispMode, SHORT nWeight,
                                                      HRGN * phRgn) = 0;  // 80
    virtual HRESULT STDMETHODCALLTYPE get_IsBarNet(LONG * pVal) = 0;      // 81
    virtual HRESULT STDMETHODCALLTYPE put_IsBarNet(LONG newVal) = 0;      // 82
    virtual HRESULT STDMETHODCALLTYPE DrawHalfNode(HDC hDC, SHORT nNodeStyle, POINT pt, SHORT nDispMode,
                                                   SHORT nHalfCode) = 0;  // 83
    virtual HRESULT STDMETHODCALLTYPE SetHDC(HDC hDC) = 0;                // 84
};
