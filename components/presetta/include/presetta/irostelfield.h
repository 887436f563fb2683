/*
 * Declares the abstract contract for a single column, which is held and ordered by an
 * IRostelFieldSet. The column keeps its own look and its number, but its width only becomes a
 * length together with the unit kept by the set. It reads itself from and writes itself to one XML
 * node, where the set works on a whole document.
 */
#pragma once
// IRostelField: one column of the item area: width (in the set's width units), number, font,
// text colour and separator line. The column's Style and Color are its separator line's.
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>  // HWND
#include <platform/com/types.h>

PLATFORM_INTERFACE(IRostelField, IDispatch, "0AEDEE03-E402-11D3-A886-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_Width(SHORT * pVal) = 0;                  // 1
    virtual HRESULT STDMETHODCALLTYPE put_Width(SHORT newVal) = 0;                  // 1
    // The font arrives as IUnknown, so a caller must use QueryInterface to reach a font interface
    // and release what that returns.
    virtual HRESULT STDMETHODCALLTYPE get_Font(IUnknown * *pVal) = 0;               // 2
    virtual HRESULT STDMETHODCALLTYPE put_Font(IUnknown * newVal) = 0;              // 2
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWnd, SHORT nIndex) = 0;    // 3
    virtual HRESULT STDMETHODCALLTYPE get_Style(SHORT * pVal) = 0;                  // 4
    virtual HRESULT STDMETHODCALLTYPE put_Style(SHORT newVal) = 0;                  // 4
    virtual HRESULT STDMETHODCALLTYPE get_Color(OLE_COLOR * pVal) = 0;              // 5
    virtual HRESULT STDMETHODCALLTYPE put_Color(OLE_COLOR newVal) = 0;              // 5
    // The number has no put; Renumber is the member that takes a new one.
    virtual HRESULT STDMETHODCALLTYPE get_Index(SHORT * pVal) = 0;                  // 6
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppClone) = 0;               // 7
    virtual HRESULT STDMETHODCALLTYPE get_TextColor(OLE_COLOR * pVal) = 0;          // 8
    virtual HRESULT STDMETHODCALLTYPE put_TextColor(OLE_COLOR newVal) = 0;          // 8
    virtual HRESULT STDMETHODCALLTYPE Renumber(SHORT nNumber) = 0;                  // 9
    virtual HRESULT STDMETHODCALLTYPE InitFromXml(IUnknown * pNode) = 0;            // 10
    virtual HRESULT STDMETHODCALLTYPE SetToXml(IUnknown * pNode) = 0;               // 11
    virtual HRESULT STDMETHODCALLTYPE get_ObjVersion(SHORT * pVal) = 0;             // 12
    virtual HRESULT STDMETHODCALLTYPE put_ObjVersion(SHORT newVal) = 0;             // 12
    virtual HRESULT STDMETHODCALLTYPE UpdateCache() = 0;                            // 13
};
