/*
 * Declares the abstract contract for a set of drawing attributes that can be edited, copied and
 * stored as a unit. Colours and shape measures are plain get and put pairs, whereas lines and
 * boxes are objects reached by index and changed through their own interfaces. The set is filled
 * from a key name, a key handle, an XML document or a system object, and saved to the first three
 * of these. Since QLines and QRects lend their entries, the set must outlive a caller's use of
 * such a pointer unless the caller adds a reference.
 */
#pragma once
// IVeltaDrawAttr: the attributes a project network and its bar chart are drawn with: one line
// per display style and activity status (nine, the last the grid), one box per bar style and
// status (eight), five area and date-line colours and the bar, arrow and node shapes. QLines
// and QRects lend the held entry: the caller neither adds nor releases a reference.
#include <platform/com/dispatch.h>
#include <platform/com/types.h>

PLATFORM_INTERFACE(IVeltaDrawAttr, IDispatch, "828EE810-D971-4158-B45E-1DE7185E301D")
{
    // An OLE_COLOR is not always a plain RGB value: 0x000000FF is red, but 0x8000000F selects
    // system colour 15. Pass it through OleTranslateColor before using it as a COLORREF.
    virtual HRESULT STDMETHODCALLTYPE get_CalendarArea(OLE_COLOR * pVal) = 0;            // 1
    virtual HRESULT STDMETHODCALLTYPE put_CalendarArea(OLE_COLOR newVal) = 0;            // 1
    // In IQCalSet the member of this name is a SHORT and the colour is DateLine1_Color; here the
    // name itself stands for the colour.
    virtual HRESULT STDMETHODCALLTYPE get_DateLine1(OLE_COLOR * pVal) = 0;               // 2
    virtual HRESULT STDMETHODCALLTYPE put_DateLine1(OLE_COLOR newVal) = 0;               // 2
    virtual HRESULT STDMETHODCALLTYPE get_DateLine2(OLE_COLOR * pVal) = 0;               // 3
    virtual HRESULT STDMETHODCALLTYPE put_DateLine2(OLE_COLOR newVal) = 0;               // 3
    virtual HRESULT STDMETHODCALLTYPE get_Holiday(OLE_COLOR * pVal) = 0;                 // 4
    virtual HRESULT STDMETHODCALLTYPE put_Holiday(OLE_COLOR newVal) = 0;                 // 4
    virtual HRESULT STDMETHODCALLTYPE get_ItemArea(OLE_COLOR * pVal) = 0;                // 5
    virtual HRESULT STDMETHODCALLTYPE put_ItemArea(OLE_COLOR newVal) = 0;                // 5
    virtual HRESULT STDMETHODCALLTYPE LoadDefault(BSTR bstrKey) = 0;                     // 6
    virtual HRESULT STDMETHODCALLTYPE SaveDefault(BSTR bstrKey) = 0;                     // 7
    virtual HRESULT STDMETHODCALLTYPE LoadDefaultFromKey(LONG_PTR hKey) = 0;             // 8
    virtual HRESULT STDMETHODCALLTYPE SaveDefaultFromKey(LONG_PTR hKey) = 0;             // 9
    // The nine lines and eight boxes need separate loop bounds. Calling Release on the lent
    // pointer takes away the set's own reference, but an interface obtained from it by
    // QueryInterface carries a new reference that the caller does release.
    virtual HRESULT STDMETHODCALLTYPE get_QLines(SHORT nIndex, IUnknown * *pVal) = 0;    // 10
    virtual HRESULT STDMETHODCALLTYPE put_QLines(SHORT nIndex, IUnknown * newVal) = 0;   // 10
    virtual HRESULT STDMETHODCALLTYPE get_QRects(SHORT nIndex, IUnknown * *pVal) = 0;    // 11
    virtual HRESULT STDMETHODCALLTYPE put_QRects(SHORT nIndex, IUnknown * newVal) = 0;   // 11
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppClone) = 0;                    // 12
    // The source is typed as plain IUnknown, so the compiler accepts a pointer to an unrelated
    // object and a mismatch can only show up at run time.
    virtual HRESULT STDMETHODCALLTYPE SetFromSystem(IUnknown * pSystemUnk) = 0;          // 13
    virtual HRESULT STDMETHODCALLTYPE get_EnumType(SHORT * pVal) = 0;                    // 14
    virtual HRESULT STDMETHODCALLTYPE put_EnumType(SHORT newVal) = 0;                    // 14
    virtual HRESULT STDMETHODCALLTYPE get_BarHeight1(SHORT * pVal) = 0;                  // 15
    virtual HRESULT STDMETHODCALLTYPE put_BarHeight1(SHORT newVal) = 0;                  // 15
    virtual HRESULT STDMETHODCALLTYPE get_BarHeight2(SHORT * pVal) = 0;                  // 16
    virtual HRESULT STDMETHODCALLTYPE put_BarHeight2(SHORT newVal) = 0;                  // 16
    virtual HRESULT STDMETHODCALLTYPE get_BarLeft(SHORT * pVal) = 0;                     // 17
    virtual HRESULT STDMETHODCALLTYPE put_BarLeft(SHORT newVal) = 0;                     // 17
    virtual HRESULT STDMETHODCALLTYPE get_BarRight(SHORT * pVal) = 0;                    // 18
    virtual HRESULT STDMETHODCALLTYPE put_BarRight(SHORT newVal) = 0;                    // 18
    virtual HRESULT STDMETHODCALLTYPE get_NodeRadius(SHORT * pVal) = 0;                  // 19
    virtual HRESULT STDMETHODCALLTYPE put_NodeRadius(SHORT newVal) = 0;                  // 19
    virtual HRESULT STDMETHODCALLTYPE get_IsSlant(LONG * pVal) = 0;                      // 20
    virtual HRESULT STDMETHODCALLTYPE put_IsSlant(LONG newVal) = 0;                      // 20
    virtual HRESULT STDMETHODCALLTYPE get_ArrowType(SHORT * pVal) = 0;                   // 21
    virtual HRESULT STDMETHODCALLTYPE put_ArrowType(SHORT newVal) = 0;                   // 21
    // The format number can be set but not read back through this interface, so a caller that
    // needs it later must remember it.
    virtual HRESULT STDMETHODCALLTYPE SetFormatID(SHORT nID) = 0;                        // 22
    virtual HRESULT STDMETHODCALLTYPE LoadDefaultFromXml(IUnknown * pUnk) = 0;           // 23
    virtual HRESULT STDMETHODCALLTYPE SaveDefaultFromXml(IUnknown * pUnk) = 0;           // 24
};
