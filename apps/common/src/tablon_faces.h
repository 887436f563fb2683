#pragma once
// The faces of the print-form libraries that the editor calls: the form view control
// (ITablonView), the form document (ITablonDocument) and its draw objects (IQDrawObj). All three
// are dual interfaces, declared here slot by slot in their order after IDispatch so that the
// editor can call them directly; the display settings (ITablonImpl), the form-editor defaults
// (ITablonSystem) and the printer service (ISpooleryService) come from their own libraries'
// headers. Units are those of the form: 0.1 mm, the paper's origin at its top left.
#include <platform/com/color.h>
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>
#include <platform/com/ole_control.h>
#include <platform/com/types.h>
#include <platform/com/unknown.h>
#include <platform/gdi/types.h>
#include <platform/storage/font.h>
#include <platform/storage/picture.h>
#include <platform/storage/storage.h>
#include <platform/storage/stream.h>
#include <platform/ui/data_transfer.h>

#include <presetta/ispooleryservice.h>
#include <tablonpreset/itablonimpl.h>
#include <tablonpreset/itablonsystem.h>

namespace apps_common {

// The form view control (coclass TablonView).
inline constexpr CLSID kTablonViewClass = make_guid("7598CB72-E00C-11D2-80C2-00104B115836");
// The form document (coclass TablonDocument).
inline constexpr CLSID kTablonDocumentClass = make_guid("7598CB75-E00C-11D2-80C2-00104B115836");
// The draw object (coclass QDrawObj).
inline constexpr CLSID kQDrawObjClass = make_guid("7598CB8F-E00C-11D2-80C2-00104B115836");
// The resource graph control (coclass QGraph) and its dual interface, reached by name.
inline constexpr CLSID kQGraphClass = make_guid("1FDCAB97-1170-11D3-A50E-00104B115836");
inline constexpr IID kIidQGraph = make_guid("1FDCAB96-1170-11D3-A50E-00104B115836");

// Drawing tools of ITablonView::put_Tool (shared by every form view of the process).
enum TablonTool : SHORT {
    kToolSelect = 0,
    kToolSystemText = 12,
    kToolSystemDate = 13,
    kToolGraph = 14,
};

// Change codes of a form document's notices (IPropertyNotifySink::OnChanged).
inline constexpr DISPID kTablonChangeAll = -1;
inline constexpr DISPID kTablonChangeClosing = -2;
inline constexpr DISPID kTablonChangeSelection = 5;

}  // namespace apps_common

// The form view control: 100 members. Flags are 32-bit (0 off); Scale is a percentage; Tool and
// _sysTool are shared by every control of the process. Selections hands out the selected
// object as stored, without a reference of its own.
PLATFORM_INTERFACE(ITablonView, IDispatch, "FFBA9C32-AA57-46EE-978D-1DA08DB2C1A7")
{
    virtual HRESULT STDMETHODCALLTYPE get_Full(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Full(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Grid(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Grid(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CenterLine(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CenterLine(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PrinterOffset(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_PrinterOffset(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Scale(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Scale(SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE Attach(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE Detach() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Tool(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Tool(SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PrintService(IUnknown * *ppUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_PrintService(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TablonDocument(IUnknown * *ppUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TablonDocument(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PaperWidth(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_PaperWidth(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PaperHeight(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_PaperHeight(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GridWidth(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_GridWidth(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_GridHeight(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_GridHeight(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAspect(LONG cx, LONG cy, LONG bResizeFont) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CursorPosition(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CursorPosition(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE Undo() = 0;
    virtual HRESULT STDMETHODCALLTYPE Redo() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanUndo(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CanUndo(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanRedo(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CanRedo(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HistoryCount(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_HistoryCount(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ViewingOnly(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ViewingOnly(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PhysPaperOnly(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_PhysPaperOnly(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanMoveBack(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanMoveFront(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanMoveToBack(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanMoveToFront(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnMoveBack() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnMoveFront() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnMoveToBack() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnMoveToFront() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnObjectGroup() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_BackColor(OLE_COLOR newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanEdit(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CanEdit(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanNavigate(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnNavigate() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanCutCopy(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE DoCopy() = 0;
    virtual HRESULT STDMETHODCALLTYPE DoCut() = 0;
    virtual HRESULT STDMETHODCALLTYPE DoPaste() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanPasteSpecial(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE DoPasteSpecial() = 0;
    virtual HRESULT STDMETHODCALLTYPE Init() = 0;
    virtual HRESULT STDMETHODCALLTYPE Refresh() = 0;
    virtual HRESULT STDMETHODCALLTYPE SelectAll() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnDelete() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGroupText(BSTR * pbstrText) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnTextFitSize() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanFitSize(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnLogPaperSize() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUndoMenuText(BSTR * pbstrText) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRedoMenuText(BSTR * pbstrText) = 0;
    // 1 opens one undo step and records the object's state, 0 records its new state and closes it.
    virtual HRESULT STDMETHODCALLTYPE put_Semapho(LONG newVal, IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE ClearCommands() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanGroup(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanProperty(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnProperty(HWND hWnd) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetTablonSystemData(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTablonSystemData(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MultiPaper(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_MultiPaper(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE AttachAttr(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE DetachAttr() = 0;
    virtual HRESULT STDMETHODCALLTYPE AttachMulti(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE DetachMulti(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE DetachAll() = 0;
    virtual HRESULT STDMETHODCALLTYPE DoPrint(BSTR bstrAppName, BSTR bstrDocName) = 0;
    virtual HRESULT STDMETHODCALLTYPE DoPrintEx(BSTR bstrAppName, BSTR bstrDocName, BSTR bstrDevName, BSTR bstrPName,
                                                SHORT nFromPage, SHORT nToPage, SHORT nCopies) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanDelete(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE Draw(HDC hOleDC, LONG nLeft, LONG nTop, LONG nRight, LONG nBottom) = 0;
    // 0 creates the printer service; 1 lets go of documents, settings and service.
    virtual HRESULT STDMETHODCALLTYPE ViewInit(SHORT nMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDocument(IUnknown * pDocUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SelCount(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE Selections(SHORT nIndex, IUnknown * *ppUnk) = 0;
    // 0 left, 1 horizontal centre, 2 right, 3 top, 4 vertical centre, 5 bottom.
    virtual HRESULT STDMETHODCALLTYPE DoLayout(SHORT nCmdID) = 0;
    virtual HRESULT STDMETHODCALLTYPE get__sysTool(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put__sysTool(SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetContentsPosition(LONG nX1, LONG nX2, LONG nY1, LONG nY2) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsDraw(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsDraw(LONG newVal) = 0;
};

// The form document: 56 members. Borrowed pointers carry no reference.
PLATFORM_INTERFACE(ITablonDocument, IDispatch, "7598CB74-E00C-11D2-80C2-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE OnStartPage(IUnknown * piUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnEndPage() = 0;
    // Appends at the front, taking over the caller's reference.
    virtual HRESULT STDMETHODCALLTYPE Add(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindObject(POINT * ppt, IUnknown * *ppUnk, SHORT * pHandle) = 0;
    virtual HRESULT STDMETHODCALLTYPE Remove(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE HitTestDocument(HDC hDC, POINT * ppt, IUnknown * *ppUnk, SHORT * pHandle) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PaperWidth(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_PaperWidth(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PaperHeight(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_PaperHeight(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveBack(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveFront(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveToBack(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveToFront(IUnknown * pUnk) = 0;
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
    virtual HRESULT STDMETHODCALLTYPE get_Svg(BSTR * pVal) = 0;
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
    virtual HRESULT STDMETHODCALLTYPE get_FrameColor(OLE_COLOR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FrameColor(OLE_COLOR newVal) = 0;
};

// One draw object of a form. Type is the element kind (1-3 lines, 4 rectangle, 5 rounded
// rectangle, 6 ellipse, 7 sector, 8 text, 9 date, 10 embedded or system object, 11 picture,
// 15 group); LineType 5 draws no line; TextAlign holds the horizontal placement in bits 0-1 and
// the vertical in bits 2-3.
PLATFORM_INTERFACE(IQDrawObj, IDispatch, "7598CB8E-E00C-11D2-80C2-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE putref_Picture(IPictureDisp * newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Picture(IPictureDisp * newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Picture(IPictureDisp * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Type(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Type(SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_System(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_System(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPosition(RECT * pRect) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPosition(RECT * pRect) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Parent(IUnknown * *pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Parent(IUnknown * newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWnd) = 0;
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
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR newVal) = 0;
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
    virtual HRESULT STDMETHODCALLTYPE put_TextAlign(SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DateFormat(BSTR * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DateFormat(BSTR newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CornerX(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CornerX(SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CornerY(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CornerY(SHORT newVal) = 0;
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
    virtual HRESULT STDMETHODCALLTYPE GetQSysUnknown(IUnknown * *ppUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetGraphelUnknown(IUnknown * pUnk) = 0;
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
    virtual HRESULT STDMETHODCALLTYPE SelectFont(HDC hDC, LONG bOldMeta, HFONT * pholdft, INT * pnCY) = 0;
};

#include "apps_common.h"
