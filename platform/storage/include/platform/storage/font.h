#pragma once
// The standard font object: IFont, IFontDisp and IPersistStream, created by
// OleCreateFontIndirect or by loading its persisted form. The persisted form is: version byte
// 0x01, 16-bit charset, flag byte (0x01 bold, 0x02 italic, 0x04 underline, 0x08 strikethrough),
// 16-bit weight, 32-bit size in ten-thousandths of a point, a length byte and the face name in
// the Japanese ANSI code page (CP932).
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>
#include <platform/com/variant.h>
#include <platform/gdi/types.h>
#include <platform/storage/stream.h>

inline constexpr CLSID CLSID_StdFont = make_guid("0BE35203-8F91-11CE-9DE3-00AA004BB851");

struct TEXTMETRICOLE;  // QueryTextMetrics is not offered (E_NOTIMPL)

PLATFORM_INTERFACE(IFont, IUnknown, "BEF6E002-A874-101A-8BBA-00AA00300CAB")
{
    virtual HRESULT get_Name(BSTR * pName) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT get_Size(CY * pSize) = 0;
    virtual HRESULT put_Size(CY size) = 0;
    virtual HRESULT get_Bold(BOOL * pBold) = 0;
    virtual HRESULT put_Bold(BOOL bold) = 0;
    virtual HRESULT get_Italic(BOOL * pItalic) = 0;
    virtual HRESULT put_Italic(BOOL italic) = 0;
    virtual HRESULT get_Underline(BOOL * pUnderline) = 0;
    virtual HRESULT put_Underline(BOOL underline) = 0;
    virtual HRESULT get_Strikethrough(BOOL * pStrikethrough) = 0;
    virtual HRESULT put_Strikethrough(BOOL strikethrough) = 0;
    virtual HRESULT get_Weight(SHORT * pWeight) = 0;
    virtual HRESULT put_Weight(SHORT weight) = 0;
    virtual HRESULT get_Charset(SHORT * pCharset) = 0;
    virtual HRESULT put_Charset(SHORT charset) = 0;
    // A GDI font for the current size and ratio, owned by the font object.
    virtual HRESULT get_hFont(HFONT * phFont) = 0;
    virtual HRESULT Clone(IFont * *ppFont) = 0;
    // S_OK when every property is equal, S_FALSE otherwise.
    virtual HRESULT IsEqual(IFont * pFontOther) = 0;
    virtual HRESULT SetRatio(LONG cyLogical, LONG cyHimetric) = 0;
    virtual HRESULT QueryTextMetrics(TEXTMETRICOLE * pTM) = 0;
    virtual HRESULT AddRefHfont(HFONT hFont) = 0;
    virtual HRESULT ReleaseHfont(HFONT hFont) = 0;
    virtual HRESULT SetHdc(HDC hDC) = 0;
};

// The dispatch face of the font: Name 0, Size 2, Bold 3, Italic 4, Underline 5,
// Strikethrough 6, Weight 7, Charset 8.
PLATFORM_INTERFACE(IFontDisp, IDispatch, "BEF6E003-A874-101A-8BBA-00AA00300CAB"){};

constexpr DISPID DISPID_FONT_NAME = 0;
constexpr DISPID DISPID_FONT_SIZE = 2;
constexpr DISPID DISPID_FONT_BOLD = 3;
constexpr DISPID DISPID_FONT_ITALIC = 4;
constexpr DISPID DISPID_FONT_UNDER = 5;
constexpr DISPID DISPID_FONT_STRIKE = 6;
constexpr DISPID DISPID_FONT_WEIGHT = 7;
constexpr DISPID DISPID_FONT_CHARSET = 8;

struct FONTDESC {
    UINT cbSizeofstruct;
    LPOLESTR lpstrName;
    CY cySize;
    SHORT sWeight;
    SHORT sCharset;
    BOOL fItalic;
    BOOL fUnderline;
    BOOL fStrikethrough;
};
using LPFONTDESC = FONTDESC*;

// cbSizeofstruct must be 40, the documented size of the structure on 64-bit Windows.
HRESULT OleCreateFontIndirect(LPFONTDESC lpFontDesc, REFIID riid, LPVOID* lplpvObj);
