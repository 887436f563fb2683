/*
 * Gives draw objects and hosts one face of the form they belong to: its element list and stacking
 * order, paper and grid measures, fonts, storage and the host behind system elements. Results come
 * back through pointers, with the HRESULT telling success. In the other direction CQDrawObj
 * queries its parent for this interface when it needs the resolution, the paper size or the host,
 * and asks anew each time.
 */
#pragma once
// ITablonDocument: the print-form document's dual interface, declared slot by slot in its order
// after IDispatch. The list runs from the back (drawn first) to the front (hit first); form units
// are 0.1 mm with the paper's origin at its top left. Borrowed pointers carry no reference.
#include <platform/com/color.h>
#include <platform/com/dispatch.h>
#include <platform/com/types.h>
#include <platform/com/unknown.h>
#include <platform/gdi/types.h>
#include <platform/storage/font.h>
#include <platform/storage/storage.h>

// Callers reach a method by its place in the table, so inserting, removing or reordering one
// shifts the later slots and breaks code built against the old order while the identifier still
// matches.
PLATFORM_INTERFACE(ITablonDocument, IDispatch, "7598CB74-E00C-11D2-80C2-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE OnStartPage(IUnknown * piUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnEndPage() = 0;
    // Appends at the front, taking over the caller's reference.
    virtual HRESULT STDMETHODCALLTYPE Add(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindObject(POINT * ppt, IUnknown * *ppUnk, SHORT * pHandle) = 0;
    virtual HRESULT STDMETHODCALLTYPE Remove(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE HitTestDocument(HDC hDC, POINT * ppt, IUnknown * *ppUnk, SHORT * pHandle) = 0;
    // In form units an A4 sheet on its side is 2970 by 2100. CQDrawObj::FitSize starts from those
    // two numbers, lets this call and get_PaperHeight overwrite them, and then cuts the fitted box
    // to the paper.
    virtual HRESULT STDMETHODCALLTYPE get_PaperWidth(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_PaperWidth(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PaperHeight(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_PaperHeight(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveBack(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveFront(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveToBack(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveToFront(IUnknown * pUnk) = 0;
    // A SHORT carries the count, so 32767 elements are the most it can express.
    virtual HRESULT STDMETHODCALLTYPE GetElemCount(SHORT * pCount) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveGroup(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAspect(LONG cx, LONG cy, LONG bResizeFont) = 0;
    virtual HRESULT STDMETHODCALLTYPE LoadProperty(IStorage * pStg) = 0;
    virtual HRESULT STDMETHODCALLTYPE SaveProperty(IStorage * pStg, LONG fClearDirty) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIndex(IUnknown * pUnk, SHORT * pIndex) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveIndex(IUnknown * pUnk, SHORT nIndex) = 0;
    virtual HRESULT STDMETHODCALLTYPE Insert(SHORT nIndex, IUnknown * pUnk) = 0;
    // Tells the host and every advised sink that the form changed (pUnk is not used).
    virtual HRESULT STDMETHODCALLTYPE OnUpdateTablonObject(ULONG dwCHID, IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetTablonViewSite(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetQSysUnknown(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MetaClass(IUnknown * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_MetaClass(IUnknown * pVal) = 0;
    // The pointer is lent and must not be released by the caller. Draw objects query it for
    // IQSysObj, and the reference from that query is what they hold while they use the host.
    virtual HRESULT STDMETHODCALLTYPE GetQSysUnknown(IUnknown * *ppUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE UpdateView() = 0;
    // The system object with that id (borrowed); S_FALSE when there is none.
    virtual HRESULT STDMETHODCALLTYPE FindSysObject(SHORT nSysID, IUnknown * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE HitTestObject(HDC hDC, IUnknown * pUnk, POINT * ppt, SHORT * pHandle) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DocVersion(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ObjVersion(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GridWidth(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_GridWidth(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GridHeight(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_GridHeight(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsPermanent(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsPermanent(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE ObjectRelease() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetViewPosition(LONG * pleft, LONG * ptop, LONG * pright, LONG * pbottom) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetViewPosition(LONG left, LONG top, LONG right, LONG bottom) = 0;
    virtual HRESULT STDMETHODCALLTYPE CloneDocument(IUnknown * *ppCloneUnk) = 0;
    // The string is handed over to the caller, who frees it with SysFreeString.
    virtual HRESULT STDMETHODCALLTYPE get_Svg(BSTR * pVal) = 0;
    // A value of -1 stands for no resolution set yet. CQDrawObj::CreateCache builds no tool font
    // for zero or less, leaves font heights alone at 96 and scales them by 96 / dpi otherwise.
    virtual HRESULT STDMETHODCALLTYPE get_Dpi(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Dpi(SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ActivityFont(IFontDisp * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ActivityFont(IFontDisp * newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CalendarFont(IFontDisp * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CalendarFont(IFontDisp * newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_FormFont(IFontDisp * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FormFont(IFontDisp * newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ItemFont(IFontDisp * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ItemFont(IFontDisp * newVal) = 0;
    // An OLE_COLOR may name a system colour instead of an RGB value, so it has to go through
    // OleTranslateColor before GDI gets it.
    virtual HRESULT STDMETHODCALLTYPE get_FrameColor(OLE_COLOR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FrameColor(OLE_COLOR newVal) = 0;
};
