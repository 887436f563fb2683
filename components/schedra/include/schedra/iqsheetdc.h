/*
 * Declares an abstract COM interface with no code of its own: callers reach the sheet through its
 * vtable, so the order of declarations is a contract between caller and implementer. Measures kept
 * apart for screen and print take bPrint as a key, while the current cell, the paging values and
 * the row items take none and have one value for both forms. Row items are addressed by a SHORT
 * position, which FindItemIndex finds from an object. Position conversions run one axis at a time
 * or both together, in either direction. QSheetDCNotImpl repeats these signatures, so a change
 * here has to be made there too.
 */
#pragma once
// IQSheetDC: the sheet geometry of a project document: the sizes of the screen and print forms
// of the sheet (bPrint chooses), the item rows, the calendar band painter and the conversions
// between sheet positions (column, row, sub-line) and logical pixels. FindItemIndex answers a
// row position, not an HRESULT. Dispatch-style numbers as trailing comments give the order.
#include <platform/com/unknown.h>
#include <platform/gdi/types.h>
#include <platform/storage/font.h>

// IUnknown's three methods come first in the vtable and the members follow in the order written,
// so adding, removing or moving one in the middle shifts every later slot and breaks callers built
// against the old order. The trailing numbers are not slots: a get and its put share a number but
// take a slot each, so the pair numbered 2 starts at the sixth entry, after three IUnknown methods
// and the pair numbered 1.
PLATFORM_INTERFACE(IQSheetDC, IUnknown, "1FDCAB92-1170-11D3-A50E-00104B115836")
{
    // The form comes first and the value second, and both are LONG, so swapped arguments still
    // compile: put_ColumnHeaderHeight(20, 1) asks for a height of 1 with bPrint 20, not for a
    // height of 20 with bPrint 1.
    virtual HRESULT STDMETHODCALLTYPE get_ColumnHeaderHeight(LONG bPrint, LONG * pVal) = 0;                       // 1
    virtual HRESULT STDMETHODCALLTYPE put_ColumnHeaderHeight(LONG bPrint, LONG newVal) = 0;                       // 1
    virtual HRESULT STDMETHODCALLTYPE get_RowHeaderWidth(LONG bPrint, LONG * pVal) = 0;                           // 2
    virtual HRESULT STDMETHODCALLTYPE put_RowHeaderWidth(LONG bPrint, LONG newVal) = 0;                           // 2
    virtual HRESULT STDMETHODCALLTYPE get_ColumnUnitWidth(LONG bPrint, LONG * pVal) = 0;                          // 3
    virtual HRESULT STDMETHODCALLTYPE put_ColumnUnitWidth(LONG bPrint, LONG newVal) = 0;                          // 3
    virtual HRESULT STDMETHODCALLTYPE get_RowUnitHeight(LONG bPrint, LONG * pVal) = 0;                            // 4
    virtual HRESULT STDMETHODCALLTYPE put_RowUnitHeight(LONG bPrint, LONG newVal) = 0;                            // 4
    virtual HRESULT STDMETHODCALLTYPE get_CalUnitHeight(LONG bPrint, LONG * pVal) = 0;                            // 5
    virtual HRESULT STDMETHODCALLTYPE put_CalUnitHeight(LONG bPrint, LONG newVal) = 0;                            // 5
    virtual HRESULT STDMETHODCALLTYPE get_Columns(LONG bPrint, LONG * pVal) = 0;                                  // 6
    virtual HRESULT STDMETHODCALLTYPE put_Columns(LONG bPrint, LONG newVal) = 0;                                  // 6
    virtual HRESULT STDMETHODCALLTYPE get_Rows(LONG bPrint, LONG * pVal) = 0;                                     // 7
    virtual HRESULT STDMETHODCALLTYPE put_Rows(LONG bPrint, LONG newVal) = 0;                                     // 7
    virtual HRESULT STDMETHODCALLTYPE get_LeftColumn(LONG bPrint, LONG * pVal) = 0;                               // 8
    virtual HRESULT STDMETHODCALLTYPE put_LeftColumn(LONG bPrint, LONG newVal) = 0;                               // 8
    virtual HRESULT STDMETHODCALLTYPE get_TopRow(LONG bPrint, LONG * pVal) = 0;                                   // 9
    virtual HRESULT STDMETHODCALLTYPE put_TopRow(LONG bPrint, LONG newVal) = 0;                                   // 9
    virtual HRESULT STDMETHODCALLTYPE get_CurrentColumn(LONG * pVal) = 0;                                         // 10
    virtual HRESULT STDMETHODCALLTYPE put_CurrentColumn(LONG newVal) = 0;                                         // 10
    virtual HRESULT STDMETHODCALLTYPE get_CurrentRow(LONG * pVal) = 0;                                            // 11
    virtual HRESULT STDMETHODCALLTYPE put_CurrentRow(LONG newVal) = 0;                                            // 11
    virtual HRESULT STDMETHODCALLTYPE get_UnitPerPage(LONG * pVal) = 0;                                           // 12
    virtual HRESULT STDMETHODCALLTYPE put_UnitPerPage(LONG newVal) = 0;                                           // 12
    virtual HRESULT STDMETHODCALLTYPE get_IsSkip(LONG nID, LONG * pVal) = 0;                                      // 13
    virtual HRESULT STDMETHODCALLTYPE put_IsSkip(LONG nID, LONG newVal) = 0;                                      // 13
    virtual HRESULT STDMETHODCALLTYPE get_ItemFieldWidth(LONG bPrint, LONG * pVal) = 0;                           // 14
    virtual HRESULT STDMETHODCALLTYPE put_ItemFieldWidth(LONG bPrint, LONG newVal) = 0;                           // 14
    // The rectangle is passed as a pointer to non-const, so the signature lets an implementation
    // change the caller's RECT. Here bPrint comes last, after bLink, while the size properties
    // take it first.
    virtual HRESULT STDMETHODCALLTYPE CalInit(SHORT nCalID, SHORT nID, RECT * prc, LONG bLink, LONG bPrint) = 0;  // 15
    virtual HRESULT STDMETHODCALLTYPE CalRelease() = 0;                                                           // 16
    virtual HRESULT STDMETHODCALLTYPE get_IsDrawLine(SHORT nID, LONG * pVal) = 0;                                 // 17
    virtual HRESULT STDMETHODCALLTYPE put_IsDrawLine(SHORT nID, LONG newVal) = 0;                                 // 17
    virtual HRESULT STDMETHODCALLTYPE get_RightColumn(LONG bPrint, LONG * pVal) = 0;                              // 18
    virtual HRESULT STDMETHODCALLTYPE put_RightColumn(LONG bPrint, LONG newVal) = 0;                              // 18
    virtual HRESULT STDMETHODCALLTYPE get_BottomRow(LONG bPrint, LONG * pVal) = 0;                                // 19
    virtual HRESULT STDMETHODCALLTYPE put_BottomRow(LONG bPrint, LONG newVal) = 0;                                // 19
    virtual HRESULT STDMETHODCALLTYPE GetDateStatus(SHORT nID, LONG * pbLine, LONG * pbHoliday) = 0;              // 20
    virtual HRESULT STDMETHODCALLTYPE get_ItemHeight(SHORT nIndex, SHORT * pVal) = 0;                             // 21
    virtual HRESULT STDMETHODCALLTYPE put_ItemHeight(SHORT nIndex, SHORT newVal) = 0;                             // 21
    // By the COM rules an interface pointer handed out through pVal carries a reference that the
    // caller must release. For the put, the caller keeps its own reference, and an implementation
    // that stores the object takes another.
    virtual HRESULT STDMETHODCALLTYPE get_ItemObject(SHORT nIndex, IUnknown * *pVal) = 0;                         // 22
    virtual HRESULT STDMETHODCALLTYPE put_ItemObject(SHORT nIndex, IUnknown * newVal) = 0;                        // 22
    virtual HRESULT STDMETHODCALLTYPE get_ItemFont(SHORT nIndex, IFontDisp * *pVal) = 0;                          // 23
    virtual HRESULT STDMETHODCALLTYPE put_ItemFont(SHORT nIndex, IFontDisp * newVal) = 0;                         // 23
    virtual HRESULT STDMETHODCALLTYPE get_ItemFontColor(SHORT nIndex, OLE_COLOR * pVal) = 0;                      // 24
    virtual HRESULT STDMETHODCALLTYPE put_ItemFontColor(SHORT nIndex, OLE_COLOR newVal) = 0;                      // 24
    virtual HRESULT STDMETHODCALLTYPE get_ItemLine(SHORT nIndex, IUnknown * *pVal) = 0;                           // 25
    virtual HRESULT STDMETHODCALLTYPE put_ItemLine(SHORT nIndex, IUnknown * newVal) = 0;                          // 25
    // The row position comes before the sub-item position, and both are SHORT, so the compiler
    // can't notice a swap. By the COM rules the caller frees the BSTR it gets with SysFreeString
    // and still owns the one it passes to the put.
    virtual HRESULT STDMETHODCALLTYPE get_ItemText(SHORT nIndex, SHORT nSubIndex, BSTR * pVal) = 0;               // 26
    virtual HRESULT STDMETHODCALLTYPE put_ItemText(SHORT nIndex, SHORT nSubIndex, BSTR newVal) = 0;               // 26
    virtual HRESULT STDMETHODCALLTYPE get_SubItemCount(SHORT * pVal) = 0;                                         // 27
    virtual HRESULT STDMETHODCALLTYPE get_SheetWidth(LONG * pVal) = 0;                                            // 28
    virtual HRESULT STDMETHODCALLTYPE get_SheetHeight(LONG * pVal) = 0;                                           // 29
    virtual HRESULT STDMETHODCALLTYPE DrawCalText(HDC hDC, RECT * prc, LONG bPrint) = 0;                          // 30
    virtual HRESULT STDMETHODCALLTYPE get_ItemCount(SHORT * pVal) = 0;                                            // 31
    // Converts along one axis, which nDir selects: a segment and an offset inside it go in and one
    // logical position comes out. SHtoLP takes the same kind of pair for x and for y and returns
    // both positions.
    virtual HRESULT STDMETHODCALLTYPE _SHtoLP(SHORT nDir, LONG nSeg, LONG nOff, LONG * pnPos, LONG bPrint) = 0;   // 32
    virtual HRESULT STDMETHODCALLTYPE SHtoLP(LONG xKid, LONG nHID, LONG yKid, LONG nVID, LONG * px, LONG * py,
                                             LONG bPrint) = 0;  // 33
    // The inverse of _SHtoLP: one logical position is split into a segment and an offset, so two
    // values come out where one went in. bOnline exists only in this one-axis form; LPtoSH has no
    // such parameter, so a caller that needs to choose it has to call this method for each axis.
    virtual HRESULT STDMETHODCALLTYPE _LPtoSH(SHORT nDir, LONG nz, LONG * pseg, LONG * pz, LONG bOnline,
                                              LONG bPrint) = 0;  // 34
    virtual HRESULT STDMETHODCALLTYPE LPtoSH(LONG x, LONG y, LONG * pxKid, LONG * pHID, LONG * pyKid, LONG * pVID,
                                             LONG bPrint) = 0;                               // 35
    // The return type is SHORT, so SUCCEEDED and FAILED don't fit: position 0 has the value of
    // S_OK, and position 1 has that of S_FALSE. Compare the result with the not-found value
    // instead.
    virtual SHORT STDMETHODCALLTYPE FindItemIndex(IUnknown * pUnk) = 0;                      // 36
    virtual HRESULT STDMETHODCALLTYPE AdjustHeight(SHORT nKID, LONG y) = 0;                  // 37
    virtual HRESULT STDMETHODCALLTYPE get_MaxPage(SHORT * pVal) = 0;                         // 38
    virtual HRESULT STDMETHODCALLTYPE get_CurrentPage(SHORT * pVal) = 0;                     // 39
    virtual HRESULT STDMETHODCALLTYPE put_CurrentPage(SHORT newVal) = 0;                     // 39
    virtual HRESULT STDMETHODCALLTYPE get_MinColumnUnitWidth(LONG bPrint, LONG * pVal) = 0;  // 40
    virtual HRESULT STDMETHODCALLTYPE get_rawItemFieldWidth(LONG * pVal) = 0;                // 41
    virtual HRESULT STDMETHODCALLTYPE DrawHoliday(HDC hDC, RECT * prc, LONG bPrint) = 0;     // 42
    virtual HRESULT STDMETHODCALLTYPE get_ItemVisibility(SHORT nIndex, LONG * pVal) = 0;     // 43
    virtual HRESULT STDMETHODCALLTYPE put_ItemVisibility(SHORT nIndex, LONG newVal) = 0;     // 43
    virtual HRESULT STDMETHODCALLTYPE SelectHolidayClip(HDC hDC, SHORT nMode) = 0;           // 44
    // Neither this method nor _releaseHolidayClip takes a device context or a handle, so whatever
    // is kept between the two calls has to live in the implementing object.
    virtual HRESULT STDMETHODCALLTYPE _backupHolidayClip() = 0;                              // 45
    virtual HRESULT STDMETHODCALLTYPE _releaseHolidayClip() = 0;                             // 46
};
