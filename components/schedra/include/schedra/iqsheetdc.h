#pragma once
// IQSheetDC: the sheet geometry of a project document, converting sheet positions (column,
// row, sub-line) to drawing coordinates for the screen or for print (bPrint). Only the members
// the network objects call are declared here so far.
#include <platform/com/unknown.h>
#include <platform/storage/font.h>

PLATFORM_INTERFACE(IQSheetDC, IUnknown, "1FDCAB92-1170-11D3-A50E-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE get_ColumnUnitWidth(LONG bPrint, LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ItemCount(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ItemVisibility(SHORT nIndex, LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE _SHtoLP(SHORT nDir, LONG nSeg, LONG nOff, LONG * pnPos, LONG bPrint) = 0;
    virtual HRESULT STDMETHODCALLTYPE SHtoLP(LONG xKid, LONG nHID, LONG yKid, LONG nVID, LONG * px, LONG * py,
                                             LONG bPrint) = 0;
    // The number of columns of the sheet (for print or for the screen).
    virtual HRESULT STDMETHODCALLTYPE get_Columns(LONG bPrint, LONG * pVal) = 0;
    // The item rows: the row that shows an item (negative when none does), and each row's item,
    // row line (a line attribute), font (null: the document's item font) and text colour.
    virtual HRESULT STDMETHODCALLTYPE FindItemIndex(IUnknown * pItem, SHORT * pnIndex) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ItemObject(SHORT nIndex, IUnknown * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ItemLine(SHORT nIndex, IUnknown * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ItemFont(SHORT nIndex, IFontDisp * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ItemFont(SHORT nIndex, IFontDisp * newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ItemFontColor(SHORT nIndex, OLE_COLOR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ItemFontColor(SHORT nIndex, OLE_COLOR newVal) = 0;
};
