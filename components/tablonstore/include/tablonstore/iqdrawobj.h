/*
 * Gives callers one dual interface for whatever a form can draw, from a plain line to a group,
 * with Type saying which element an object is and so which of the other properties matter to it.
 * Compiled callers reach a member by its slot, so reordering, inserting or removing a declaration
 * breaks callers built earlier; a new member goes at the end. Results come back through pointer
 * arguments, while the HRESULT carries success or failure. S_FALSE also passes SUCCEEDED, so a
 * search that may find nothing is compared with S_OK. A borrowed pointer must not go into a holder
 * that releases it, as that would drop a reference nobody took.
 */
#pragma once
// IQDrawObj: the draw object's dual interface, declared slot by slot in its order after
// IDispatch. Positions are rectangles of four 32-bit form units; a line keeps its start in
// (left, top) and its end in (right, bottom).
#include <platform/com/color.h>
#include <platform/com/dispatch.h>
#include <platform/com/types.h>
#include <platform/com/unknown.h>
#include <platform/gdi/types.h>
#include <platform/storage/font.h>
#include <platform/storage/picture.h>
#include <platform/storage/storage.h>
#include <platform/storage/stream.h>
#include <platform/ui/data_transfer.h>

// One draw object of a form. Type is the element kind (1-3 lines, 4 rectangle, 5 rounded
// rectangle, 6 ellipse, 7 sector, 8 text, 9 date, 10 embedded or system object, 11 picture,
// 15 group); LineType 5 draws no line; TextAlign holds the horizontal placement in bits 0-1 and
// the vertical in bits 2-3.
PLATFORM_INTERFACE(IQDrawObj, IDispatch, "7598CB8E-E00C-11D2-80C2-00104B115836")
{
    // Automation tells assignment by reference (putref) from plain assignment (put), so a picture
    // has a slot for each, and an implementing class has to supply both.
    virtual HRESULT STDMETHODCALLTYPE putref_Picture(IPictureDisp * newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Picture(IPictureDisp * newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Picture(IPictureDisp * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Type(SHORT * pVal) = 0;
    // The form's own test sets the kind before the position. The order matters to anyone checking
    // a rectangle, because SidesInverted needs the kind to decide whether reversed sides are
    // allowed.
    virtual HRESULT STDMETHODCALLTYPE put_Type(SHORT newVal) = 0;
    // Type 10 alone does not settle what an object is: it covers embedded and system objects, and
    // a caller has to read this flag as well to tell them apart.
    virtual HRESULT STDMETHODCALLTYPE get_System(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_System(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPosition(RECT * pRect) = 0;
    // PositionInverted is the check to make on a rectangle before it comes here. With left 500 and
    // right 300, kind 2 passes because lines may run either way, while kind 4 counts as inside
    // out.
    virtual HRESULT STDMETHODCALLTYPE SetPosition(RECT * pRect) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Parent(IUnknown * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Parent(IUnknown * newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWnd) = 0;
    // An OLE_COLOR is either a plain colour laid out as 0x00BBGGRR, so 0x000000FF is pure red, or
    // a system colour index with the top bit set. It has to be translated before it is used as a
    // GDI colour.
    virtual HRESULT STDMETHODCALLTYPE get_FrameColor(OLE_COLOR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FrameColor(OLE_COLOR newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_BackColor(OLE_COLOR newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TextColor(OLE_COLOR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TextColor(OLE_COLOR newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TextBkColor(OLE_COLOR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TextBkColor(OLE_COLOR newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TextFont(IFontDisp * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TextFont(IFontDisp * newVal) = 0;
    // By the COM rule for returned strings the caller owns the BSTR and frees it. A null BSTR
    // stands for an empty string, so test the length and not the pointer.
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR newVal) = 0;
    // The yes/no properties travel as 32-bit LONG, not as the 16-bit VARIANT_BOOL. Passing the
    // address of a VARIANT_BOOL through a cast would let the getter write past it.
    virtual HRESULT STDMETHODCALLTYPE get_WithFill(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_WithFill(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WithFrame(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_WithFrame(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WithText(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_WithText(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_LineType(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_LineType(SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FillPattern(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FillPattern(SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TextAlign(SHORT * pVal) = 0;
    // Both placements share this value, so changing one means keeping the other's bits. For
    // example 9 holds horizontal 1 (9 & 3) and vertical 2 (9 >> 2); setting horizontal to 2 gives
    // (9 & ~3) | 2 = 10.
    virtual HRESULT STDMETHODCALLTYPE put_TextAlign(SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DateFormat(BSTR * pVal) = 0;
    // The property page and the editors' panes offer the strings in kDateFormats, so a format
    // outside that list has no entry there to match.
    virtual HRESULT STDMETHODCALLTYPE put_DateFormat(BSTR newVal) = 0;
    // Corner sizes are 16-bit although positions are 32-bit. A length of 40000 taken from a
    // rectangle would arrive here as -25536, so limit it to 32767 first.
    virtual HRESULT STDMETHODCALLTYPE get_CornerX(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CornerX(SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CornerY(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CornerY(SHORT newVal) = 0;
    // A DATE is a double counting days from 30 December 1899, with the time of day as the
    // fraction: 36526.5 is noon on 1 January 2000.
    virtual HRESULT STDMETHODCALLTYPE get_Date(DATE * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Date(DATE newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ArcType(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ArcType(SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Text(BSTR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Text(BSTR newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WithCorner(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_WithCorner(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WithPrintDate(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_WithPrintDate(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE InitObject() = 0;
    virtual HRESULT STDMETHODCALLTYPE ObjectClose(DWORD dwCloseOption) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Object(IUnknown * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Object(IUnknown * newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE HitTest(POINT * ppt, SHORT * pHandle) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RemoveDoc(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_RemoveDoc(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddGroupMember(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveTo(RECT * pRect) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResizeTo(RECT * pRect, LONG bResizeFont) = 0;
    // Members are added one at a time but removed only all together. To take a single one out, a
    // caller empties the group and adds the rest again.
    virtual HRESULT STDMETHODCALLTYPE RemoveAllGroupMember() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WithURL(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_WithURL(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_URL(BSTR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_URL(BSTR newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WithEdit(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_WithEdit(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE Navigate(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE ObjectDraw(HDC hDC) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateOleObject(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE ObjectRelease() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IUnknown * *ppUnk) = 0;
    // The answer is in pbOverlap; a success code alone does not mean that the rectangles overlap.
    virtual HRESULT STDMETHODCALLTYPE IntersectRect(RECT * pRect, LONG * pbOverlap) = 0;
    virtual HRESULT STDMETHODCALLTYPE ObjectActivate(SHORT nVerb, HWND hParent) = 0;
    virtual HRESULT STDMETHODCALLTYPE FitSize(HDC hDC) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanFitSize(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SaveProperty(IStorage * pStg, LONG fClearDirty) = 0;
    virtual HRESULT STDMETHODCALLTYPE LoadProperty(IStorage * pStg) = 0;
    virtual HRESULT STDMETHODCALLTYPE SavePropertyStream(IStream * pStm, LONG fSameAsLoad) = 0;
    virtual HRESULT STDMETHODCALLTYPE LoadPropertyStream(IStream * pStm) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_OldObject(IUnknown * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_OldObject(IUnknown * newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NewObject(IUnknown * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_NewObject(IUnknown * newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE CloneObject() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SysID(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_SysID(SHORT newVal) = 0;
    // The form's host, borrowed from the parent form (no reference).
    virtual HRESULT STDMETHODCALLTYPE GetQSysUnknown(IUnknown * *ppUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetGraphelUnknown(IUnknown * pUnk) = 0;
    // The first object showing field nSysID, depth first through groups, borrowed; S_FALSE when none.
    virtual HRESULT STDMETHODCALLTYPE FindSysObject(SHORT nSysID, IUnknown * *ppUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanDelete(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateOleObjectFromData(IDataObject * pDataObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE SelectPenBrush(HDC hDC, LONG bOldMeta, HPEN * pholdpn, HBRUSH * pholdbr) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FormattedValue(BSTR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_LineWidth(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_LineWidth(SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE UpdateCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE DeleteCache() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HasFont(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get__fontName(BSTR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put__fontName(BSTR newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get__fontSize(SHORT * pVal) = 0;
    // Only whole numbers fit: a 10.5 passed here becomes 10. The Size of the font object behind
    // TextFont can hold the fraction.
    virtual HRESULT STDMETHODCALLTYPE put__fontSize(SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get__fontBold(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put__fontBold(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get__fontItalic(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put__fontItalic(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get__fontUnderline(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put__fontUnderline(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get__fontStrike(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put__fontStrike(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ObjVersion(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ObjVersion(SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Svg(BSTR * pVal) = 0;
    // Stands apart from SelectPenBrush because moving it up beside its relative would shift each
    // slot in between.
    virtual HRESULT STDMETHODCALLTYPE SelectFont(HDC hDC, LONG bOldMeta, HFONT * pholdft, INT * pnCY) = 0;
};
