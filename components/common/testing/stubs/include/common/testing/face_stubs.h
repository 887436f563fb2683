#pragma once
// Every member of the faces the tests' stand-ins answer for, answering E_NOTIMPL: the print-form
// libraries' faces (the form view control, the form document and its draw objects, the system
// fields) and the project's faces a print panel reads (the time scale, the undo engine, the print
// ranges) with the printer service. A stand-in derives from a stub and writes only the members it
// answers.
#include <platform/com/dispatch.h>
#include <platform/com/unknown.h>

#include <chronoruler/iqtimescale.h>
#include <presetta/ispooleryservice.h>
#include <revertix/revertix.h>
#include <schedra/iprintrange.h>
#include <schedra/iprintranges.h>
#include <sysquote/iqsysobj.h>
#include <tablonpane/tablonpane.h>
#include <tablonstore/iqdrawobj.h>
#include <tablonstore/itablondocument.h>

namespace face_stubs {

// The dispatch members of a dual interface: no type information, nothing to invoke.
template <typename I> struct DispatchStub : I {
    using interface_type = I;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return n ? (*n = 0, S_OK) : E_POINTER; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

// clang-format off
struct TablonViewStub : DispatchStub<ITablonView> {
    HRESULT STDMETHODCALLTYPE get_Full(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Full(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Grid(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Grid(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CenterLine(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_CenterLine(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_PrinterOffset(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_PrinterOffset(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Scale(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Scale(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Attach(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Detach() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Tool(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Tool(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_PrintService(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_PrintService(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TablonDocument(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_TablonDocument(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_PaperWidth(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_PaperWidth(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_PaperHeight(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_PaperHeight(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_GridWidth(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_GridWidth(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_GridHeight(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_GridHeight(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetAspect(LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CursorPosition(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_CursorPosition(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Undo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Redo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanUndo(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_CanUndo(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanRedo(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_CanRedo(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_HistoryCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_HistoryCount(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ViewingOnly(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ViewingOnly(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_PhysPaperOnly(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_PhysPaperOnly(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanMoveBack(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanMoveFront(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanMoveToBack(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanMoveToFront(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnMoveBack() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnMoveFront() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnMoveToBack() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnMoveToFront() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnObjectGroup() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_BackColor(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanEdit(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_CanEdit(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanNavigate(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnNavigate() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanCutCopy(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoCopy() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoCut() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoPaste() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanPasteSpecial(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoPasteSpecial() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Init() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Refresh() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SelectAll() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnDelete() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetGroupText(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnTextFitSize() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanFitSize(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnLogPaperSize() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUndoMenuText(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRedoMenuText(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Semapho(LONG, IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ClearCommands() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanGroup(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanProperty(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnProperty(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetTablonSystemData(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTablonSystemData(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_MultiPaper(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_MultiPaper(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AttachAttr(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DetachAttr() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AttachMulti(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DetachMulti(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DetachAll() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoPrint(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoPrintEx(BSTR, BSTR, BSTR, BSTR, SHORT, SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanDelete(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Draw(HDC, LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ViewInit(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDocument(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_SelCount(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Selections(SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoLayout(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get__sysTool(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put__sysTool(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetContentsPosition(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsDraw(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IsDraw(LONG) override { return E_NOTIMPL; }
};
struct TablonFormStub : DispatchStub<ITablonDocument> {
    HRESULT STDMETHODCALLTYPE OnStartPage(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnEndPage() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Add(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindObject(POINT*, IUnknown**, SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Remove(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE HitTestDocument(HDC, POINT*, IUnknown**, SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_PaperWidth(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_PaperWidth(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_PaperHeight(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_PaperHeight(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MoveBack(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MoveFront(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MoveToBack(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MoveToFront(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetElemCount(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveGroup(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetAspect(LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LoadProperty(IStorage*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SaveProperty(IStorage*, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIndex(IUnknown*, SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MoveIndex(IUnknown*, SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Insert(SHORT, IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUpdateTablonObject(ULONG, IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetTablonViewSite(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetQSysUnknown(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_MetaClass(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_MetaClass(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetQSysUnknown(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UpdateView() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindSysObject(SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE HitTestObject(HDC, IUnknown*, POINT*, SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_DocVersion(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ObjVersion(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_GridWidth(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_GridWidth(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_GridHeight(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_GridHeight(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsPermanent(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IsPermanent(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ObjectRelease() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetViewPosition(LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetViewPosition(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CloneDocument(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Svg(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Dpi(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Dpi(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ActivityFont(IFontDisp**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ActivityFont(IFontDisp*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CalendarFont(IFontDisp**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_CalendarFont(IFontDisp*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FormFont(IFontDisp**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_FormFont(IFontDisp*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ItemFont(IFontDisp**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ItemFont(IFontDisp*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FrameColor(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_FrameColor(OLE_COLOR) override { return E_NOTIMPL; }
};
struct TablonDrawStub : DispatchStub<IQDrawObj> {
    HRESULT STDMETHODCALLTYPE putref_Picture(IPictureDisp*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Picture(IPictureDisp*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Picture(IPictureDisp**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Type(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Type(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_System(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_System(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPosition(RECT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPosition(RECT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Parent(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Parent(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShowProperty(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FrameColor(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_FrameColor(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_BackColor(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TextColor(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_TextColor(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TextBkColor(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_TextBkColor(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TextFont(IFontDisp**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_TextFont(IFontDisp*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Name(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_WithFill(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_WithFill(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_WithFrame(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_WithFrame(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_WithText(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_WithText(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_LineType(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_LineType(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FillPattern(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_FillPattern(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TextAlign(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_TextAlign(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_DateFormat(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_DateFormat(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CornerX(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_CornerX(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CornerY(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_CornerY(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Date(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Date(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ArcType(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ArcType(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Text(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Text(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_WithCorner(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_WithCorner(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_WithPrintDate(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_WithPrintDate(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InitObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ObjectClose(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Object(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Object(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE HitTest(POINT*, SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RemoveDoc(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_RemoveDoc(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddGroupMember(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MoveTo(RECT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ResizeTo(RECT*, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveAllGroupMember() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_WithURL(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_WithURL(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_URL(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_URL(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_WithEdit(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_WithEdit(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Navigate(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ObjectDraw(HDC) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateOleObject(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ObjectRelease() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IntersectRect(RECT*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ObjectActivate(SHORT, HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FitSize(HDC) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanFitSize(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SaveProperty(IStorage*, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LoadProperty(IStorage*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SavePropertyStream(IStream*, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LoadPropertyStream(IStream*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_OldObject(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_OldObject(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_NewObject(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_NewObject(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CloneObject() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_SysID(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_SysID(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetQSysUnknown(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetGraphelUnknown(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindSysObject(SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanDelete(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateOleObjectFromData(IDataObject*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SelectPenBrush(HDC, LONG, HPEN*, HBRUSH*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FormattedValue(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_LineWidth(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_LineWidth(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateCache() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UpdateCache() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteCache() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_HasFont(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get__fontName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put__fontName(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get__fontSize(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put__fontSize(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get__fontBold(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put__fontBold(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get__fontItalic(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put__fontItalic(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get__fontUnderline(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put__fontUnderline(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get__fontStrike(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put__fontStrike(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ObjVersion(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ObjVersion(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Svg(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SelectFont(HDC, LONG, HFONT*, INT*) override { return E_NOTIMPL; }
};
struct TablonSysObjStub : IQSysObj {
    using interface_type = IQSysObj;
    HRESULT STDMETHODCALLTYPE GetSysText(SHORT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSysText(SHORT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSysDate(SHORT, DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSysDate(SHORT, DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPage(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPageCount(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSysCount(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClassInfo(BSTR*, BSTR*, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DrawSystem(SHORT, HDC, RECT*, SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSysInfo(SHORT, SHORT*, BSTR*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSysPages(SHORT, CAUUID*, SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UpdateSystem(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetHostUnknown(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetGraphelUnknown(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSysFormat(SHORT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSysFormat(SHORT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSysVisible(SHORT, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSysVisible(SHORT, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE NotifyChanged() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LoadPropertyStream(IStream*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SavePropertyStream(IStream*, BOOL) override { return E_NOTIMPL; }
};
struct QTimeScaleStub : DispatchStub<IQTimeScale> {
    HRESULT STDMETHODCALLTYPE get_TimeUnit(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_TimeUnit(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_TimeScale(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_TimeScale(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_StartDate(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_StartDate(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_EndDate(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_EndDate(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ProjectStartDate(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ProjectStartDate(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ProjectEndDate(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ProjectEndDate(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_EndTime(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_EndTime(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ProjectEndTime(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ProjectEndTime(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Days(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Days(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Units(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Units(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_YearMaster(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_YearMaster(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_WeekMaster(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_WeekMaster(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsHoliday(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IsHoliday(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsIdleTime(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IsIdleTime(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateFromDays(DATE, LONG, IUnknown*, IUnknown*, SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateFromDate(DATE, DATE, IUnknown*, IUnknown*, SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Combine(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsSameScale(IUnknown*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTimeCount(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetHolidays(DATE, DATE, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetWorkDays(DATE, DATE, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetID(DATE, LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTime(LONG, LONG, DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetWorkDays(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsValidDate(DATE, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetHSkipID(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetHSkipSize(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ChangeStartDate(DATE, LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetXRefID(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EditWeekMaster(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EditYearMaster(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EditHolidayMaster(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ModifyTerm(DATE, DATE, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ApplyHappyMonday(DATE, DATE, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsHolidayDateTime(DATE, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE _calcMinNextWorkDayID(LONG, LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE _calcMaxNextWorkDayID(LONG, LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsHappy(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IsHappy(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE _updateHappy() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE _syncHappyFlag(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE _updateHoliday() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE _setStartDate(DATE) override { return E_NOTIMPL; }
};
struct QCmdProcStub : IQCmdProc {
    using interface_type = IQCmdProc;
    HRESULT STDMETHODCALLTYPE Init(SHORT, ULONG, ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Submit(IUnknown*, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Commit() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revoke() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RollBack() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Backup() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Recover() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Undo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Redo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CanUndo(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CanRedo(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ClearCommands() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetReference() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsReference(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsSemapho(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSemapho(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IncrementPointer() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DiscardAfter() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUndoMenuStrings(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRedoMenuStrings(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMaxCommands(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMaxCommands(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetCommandName(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ClearCommandName() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ResetReference() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SubmitCommand(GUID, SHORT, SHORT, IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Document(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Document(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_UndoMax(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_UndoMax(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FileBackupCount(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_FileBackupCount(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FullCommit() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE StreamOut(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CommitCateg(SHORT) override { return E_NOTIMPL; }
};
struct SpooleryServiceStub : ISpooleryService {
    using interface_type = ISpooleryService;
    HRESULT STDMETHODCALLTYPE GetDefaultPaperSize(LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPrinterOffset(LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLogPaperCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPhysPaperCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLogPaperName(SHORT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLogPaperSize(SHORT, LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLogPaperID(LONG, LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoPreparePrinting(LONG, LONG, LONG, DVTARGETDEVICE**, LONG*, LONG*, SHORT*, SHORT*, SIZE*, SIZE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPhysPaperName(LONG, LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_PhysPaperOnly(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_PhysPaperOnly(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PaperSizeDialog(HWND, LONG*, LONG*, SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanPrint(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPhysPaperInfo(LONG, LONG, SHORT*, SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsCustomSizePaper(SHORT, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoPrintSetup(LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AdviseNotifySink(IUnknown*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnadviseNotifySink(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateTargetDevice(DVTARGETDEVICE**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteTargetDevice(DVTARGETDEVICE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoPrepareDialog(HWND, LONG, LONG, LONG, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FromPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_FromPage(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ToPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ToPage(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Copies(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Copies(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_MaxPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_MaxPage(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_MinPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_MinPage(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetAbortProc() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ResetAbortProc() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_DeviceName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_DeviceName(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_PortName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_PortName(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoAdvancedPrintSetup(HWND, LONG, SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SelectPrinter(BSTR, BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoPreparePrintingSimple(LONG, LONG, LONG) override { return E_NOTIMPL; }
};
struct PrintRangesStub : DispatchStub<IPrintRanges> {
    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Count(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Add(VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Item(SHORT, IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Document(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Document(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindIndex(IUnknown*, SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InsertItem(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteItem(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Remove(VARIANT, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveAll(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_DocVersion(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ObjVersion(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CleanUp() override { return E_NOTIMPL; }
};
struct PrintRangeStub : DispatchStub<IPrintRange> {
    HRESULT STDMETHODCALLTYPE get_Document(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Document(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_StartDate(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_StartDate(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_EndDate(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_EndDate(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_StartID(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_StartID(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_EndID(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_EndID(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Name(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Heading(SHORT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Heading(SHORT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_HeadingPosition(SHORT, SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_HeadingPosition(SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_HeadingObject(SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_HeadingObject(SHORT, IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RecalcDays() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InsertItem(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteItem(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRangeRect(LONG, LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUpdatePositionFromTime() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ManagedStartDate(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ManagedStartDate(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ManagedEndDate(DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ManagedEndDate(DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ManagedStartID(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ManagedStartID(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ManagedEndID(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ManagedEndID(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsSync(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IsSync(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SyncManagedData() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetFormatID(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE _isOutofRange(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE _isMinerRange(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE _isMinerManagedRange(LONG, LONG) override { return E_NOTIMPL; }
};
// clang-format on

}  // namespace face_stubs
