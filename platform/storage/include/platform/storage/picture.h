#pragma once
// The standard picture object: IPicture, IPictureDisp and IPersistStream over a decoded image
// (BMP, PNG, JPEG, GIF, ICO). Its persisted form is the 32-bit tag 0x0000746C, the 32-bit byte
// count, then the picture file's own bytes; OleLoadPicture reads that form or a bare picture
// file.
//
// OLE_HANDLE is 32 bits wide, so get_Handle answers a number that stands for the bitmap;
// platform::picture_bitmap turns it back into the HBITMAP (valid while the picture lives).
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>
#include <platform/gdi/types.h>
#include <platform/storage/stream.h>

inline constexpr CLSID CLSID_StdPicture = make_guid("0BE35204-8F91-11CE-9DE3-00AA004BB851");

using OLE_XPOS_HIMETRIC = LONG;
using OLE_YPOS_HIMETRIC = LONG;
using OLE_XSIZE_HIMETRIC = LONG;
using OLE_YSIZE_HIMETRIC = LONG;

constexpr SHORT PICTYPE_UNINITIALIZED = -1;
constexpr SHORT PICTYPE_NONE = 0;
constexpr SHORT PICTYPE_BITMAP = 1;
constexpr SHORT PICTYPE_METAFILE = 2;
constexpr SHORT PICTYPE_ICON = 3;
constexpr SHORT PICTYPE_ENHMETAFILE = 4;

constexpr DWORD PICTURE_SCALABLE = 0x1;
constexpr DWORD PICTURE_TRANSPARENT = 0x2;

constexpr DWORD LP_DEFAULT = 0x00;
constexpr DWORD LP_MONOCHROME = 0x01;
constexpr DWORD LP_VGACOLOR = 0x02;
constexpr DWORD LP_COLOR = 0x04;

PLATFORM_INTERFACE(IPicture, IUnknown, "7BF80980-BF32-101A-8BBB-00AA00300CAB")
{
    virtual HRESULT get_Handle(OLE_HANDLE * pHandle) = 0;
    virtual HRESULT get_hPal(OLE_HANDLE * phPal) = 0;
    virtual HRESULT get_Type(SHORT * pType) = 0;
    virtual HRESULT get_Width(OLE_XSIZE_HIMETRIC * pWidth) = 0;
    virtual HRESULT get_Height(OLE_YSIZE_HIMETRIC * pHeight) = 0;
    // Draws the source rectangle (HIMETRIC, y measured upwards from the bottom: pass
    // (0, height, width, -height) for the whole picture upright) into (x, y, cx, cy) of hDC.
    virtual HRESULT Render(HDC hDC, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
                           OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, LPCRECT pRcWBounds) = 0;
    virtual HRESULT set_hPal(OLE_HANDLE hPal) = 0;
    virtual HRESULT get_CurDC(HDC * phDC) = 0;
    virtual HRESULT SelectPicture(HDC hDCIn, HDC * phDCOut, OLE_HANDLE * phBmpOut) = 0;
    virtual HRESULT get_KeepOriginalFormat(BOOL * pKeep) = 0;
    virtual HRESULT put_KeepOriginalFormat(BOOL keep) = 0;
    virtual HRESULT PictureChanged() = 0;
    // Writes the picture as a file (its original bytes, or a BMP file); *pCbSize gets the size.
    virtual HRESULT SaveAsFile(IStream * pStream, BOOL fSaveMemCopy, LONG * pCbSize) = 0;
    virtual HRESULT get_Attributes(DWORD * pDwAttr) = 0;
};

// The dispatch face: Handle 0, hPal 2, Type 3, Width 4, Height 5 (read-only here).
PLATFORM_INTERFACE(IPictureDisp, IDispatch, "7BF80981-BF32-101A-8BBB-00AA00300CAB"){};

struct PICTDESC {
    UINT cbSizeofstruct;
    UINT picType;
    union {
        struct {
            HBITMAP hbitmap;
            HPALETTE hpal;
        } bmp;
        struct {
            HENHMETAFILE hemf;
        } emf;
    };
};
using LPPICTDESC = PICTDESC*;

// lSize 0 reads to the end of the stream. fRunmode is accepted and ignored.
HRESULT OleLoadPicture(IStream* lpstream, LONG lSize, BOOL fRunmode, REFIID riid, LPVOID* lplpvObj);
// As OleLoadPicture; the desired size and flags are accepted and ignored (pictures keep their
// own size).
HRESULT OleLoadPictureEx(IStream* lpstream, LONG lSize, BOOL fRunmode, REFIID riid, DWORD xSizeDesired,
                         DWORD ySizeDesired, DWORD dwFlags, LPVOID* lplpvObj);
// A picture of a bitmap (copied; with fOwn the handle is deleted when the picture goes) or, with
// a null description, an empty picture (PICTYPE_NONE).
HRESULT OleCreatePictureIndirect(LPPICTDESC lpPictDesc, REFIID riid, BOOL fOwn, LPVOID* lplpvObj);

namespace platform {

// The bitmap an OLE_HANDLE from get_Handle stands for; null when there is none.
HBITMAP picture_bitmap(OLE_HANDLE handle);

}  // namespace platform
