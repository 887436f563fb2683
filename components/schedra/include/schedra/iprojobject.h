#pragma once
// IProjObject: the drawing face that activities, nodes and comments share: the element's kind,
// its hit region, and the font and colour of its text. The network view uses it on a selection
// without knowing what each element is.
#include <platform/com/unknown.h>
#include <platform/gdi/types.h>
#include <platform/storage/font.h>

PLATFORM_INTERFACE(IProjObject, IUnknown, "9EBE3F41-61EB-4662-A126-07A8151DFAC4")
{
    virtual HRESULT STDMETHODCALLTYPE CreateHitRegion(IUnknown * pHelper, HDC hDC, LONG bPrint, HRGN * phRgn) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ObjectType(SHORT * pVal) = 0;  // 0 node, 1 activity, 2 comment
    virtual HRESULT STDMETHODCALLTYPE put_TextFont(IFontDisp * pFont) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FontName(BSTR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FontName(BSTR newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FontSize(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FontSize(SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TextColor(OLE_COLOR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TextColor(OLE_COLOR newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FontBold(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FontBold(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FontItalic(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FontItalic(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FontUnderline(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FontUnderline(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FontStrikethrough(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FontStrikethrough(LONG newVal) = 0;
};
