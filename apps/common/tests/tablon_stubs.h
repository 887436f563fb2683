/*
 * Gives each interface of the print-form libraries a base class whose members fail, so a test
 * double derives from one and overrides just the calls its test needs. The dispatch interfaces go
 * through TablonFakeDispatch, which answers the IDispatch part once, and each stub then adds the
 * interface's own members; TablonSysObjStub sits directly on its interface. No stub holds any
 * state, so there is no order of calls to keep, and a value put is not there to get.
 * QueryInterface, AddRef and Release are not defined here, so identity and lifetime are left to
 * the deriving class.
 */
#pragma once
// Every member of the print-form libraries' faces answering E_NOTIMPL, so that the pane's
// stand-ins (tablon_fakes.h) write only the members they answer.
#include <platform/com/dispatch.h>

#include <sysquote/iqsysobj.h>

#include "tablon_faces.h"

namespace tablon_fake {

template <typename I> struct TablonFakeDispatch : I {
    using interface_type = I;
    // The one member in these stubs that can succeed. Zero is the IDispatch answer for an object
    // without type information, so a caller that asks first has no reason to go on to GetTypeInfo.
    // The comma expression stores the 0 and then yields S_OK; a null pointer is not written
    // through and gives E_POINTER.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return n ? (*n = 0, S_OK) : E_POINTER; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Names are not resolved and the DISPID array is not filled, so a late-bound caller stops
    // here, before it has an id to pass to Invoke.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // The result VARIANT, the EXCEPINFO and the argument index are all untouched. The code is
        // not DISP_E_EXCEPTION, so a caller has no exception details to read or free.
        return E_NOTIMPL;
    }
};

// clang-format off
struct TablonViewStub : TablonFakeDispatch<ITablonView> {
    // Out parameters are not written on failure, here and in the getters that follow. With LONG
    // full = 5, get_Full(&full) returns E_NOTIMPL and full is still 5, so code under test has to
    // check the result or start from a known value.
    HRESULT STDMETHODCALLTYPE get_Full(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Full(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Grid(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Grid(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CenterLine(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_CenterLine(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_PrinterOffset(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_PrinterOffset(LONG) override { return E_NOTIMPL; }
    // Scale is a SHORT while its neighbours are LONG. An override must repeat the type exactly: a
    // LONG* version without the override keyword would be a separate overload, and calls through
    // the interface would still reach this stub.
    HRESULT STDMETHODCALLTYPE get_Scale(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Scale(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Attach(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Detach() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Tool(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Tool(SHORT) override { return E_NOTIMPL; }
    // No object is handed out, so there is no reference for the caller to release. An override
    // that does return one should add a reference for the caller first, as COM asks of out
    // interface pointers.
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
    // No string is allocated, so the caller has none to free. An override should return one made
    // with SysAllocString, since a BSTR handed out this way belongs to the caller.
    HRESULT STDMETHODCALLTYPE GetGroupText(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnTextFitSize() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanFitSize(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnLogPaperSize() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUndoMenuText(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRedoMenuText(BSTR*) override { return E_NOTIMPL; }
    // Named like a property setter, but it takes two values, a LONG and an object, and has no
    // matching get. An override has to keep both parameters.
    HRESULT STDMETHODCALLTYPE put_Semapho(LONG, IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ClearCommands() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanGroup(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanProperty(LONG*) override { return E_NOTIMPL; }
    // No window is opened on the given parent, so a test that reaches this call does not wait for
    // a user.
    HRESULT STDMETHODCALLTYPE OnProperty(HWND) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetTablonSystemData(IUnknown*) override { return E_NOTIMPL; }
    // The Get form takes a plain IUnknown*, as the Set form does, and not an IUnknown**. Nothing
    // can be returned through the parameter itself; an override that supplies data has to do so
    // through the object it is given.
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
    // The device context is left as it was. A test that compares pixels sees the background it
    // filled in beforehand, not a blank page made by this call.
    HRESULT STDMETHODCALLTYPE Draw(HDC, LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ViewInit(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDocument(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_SelCount(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Selections(SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoLayout(SHORT) override { return E_NOTIMPL; }
    // The property's own name begins with an underscore, hence the two in a row after get and put.
    // It is separate from get_Tool above, and answering one does not answer the other.
    HRESULT STDMETHODCALLTYPE get__sysTool(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put__sysTool(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetContentsPosition(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsDraw(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IsDraw(LONG) override { return E_NOTIMPL; }
};
struct TablonFormStub : TablonFakeDispatch<ITablonDocument> {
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
    // Not a count of 0 but a failed call. For an empty document an override must write 0 and
    // return S_OK; a caller that ignored the result here would loop up to whatever its variable
    // held before.
    HRESULT STDMETHODCALLTYPE GetElemCount(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveGroup(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetAspect(LONG, LONG, LONG) override { return E_NOTIMPL; }
    // The storage is not opened or read, and SaveProperty below writes nothing to its own, so a
    // save followed by a load through this stub carries no data.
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
    // DocVersion and ObjVersion are read-only on the document, whereas TablonDrawStub also has
    // put_ObjVersion.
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
    // No copy is made and the out pointer keeps its old value. A caller should start it at null,
    // so that releasing it after the failure is harmless.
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
struct TablonDrawStub : TablonFakeDispatch<IQDrawObj> {
    HRESULT STDMETHODCALLTYPE putref_Picture(IPictureDisp*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Picture(IPictureDisp*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Picture(IPictureDisp**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Type(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Type(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_System(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_System(LONG) override { return E_NOTIMPL; }
    // The caller supplies the RECT and it stays as it was: {0, 0, 0, 0} before the call is {0, 0,
    // 0, 0} after it. That could be mistaken for an empty object unless the result is checked.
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
    // Clone returns its copy through the pointer, while CloneObject further down takes no
    // parameters at all. They are different members, and an override of one does not serve the
    // other.
    HRESULT STDMETHODCALLTYPE Clone(IUnknown**) override { return E_NOTIMPL; }
    // This has the same name as the Win32 function IntersectRect. Inside a class derived from this
    // stub the unqualified name finds the member, so an override that wants the system function
    // must write ::IntersectRect.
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
    // The pen and brush handles are not set and nothing is selected into the device context. A
    // caller must not restore or delete them after this failure.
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
    // Both the font handle and the INT stay unset, and the device context keeps the font it had.
    HRESULT STDMETHODCALLTYPE SelectFont(HDC, LONG, HFONT*, INT*) override { return E_NOTIMPL; }
};
struct TablonImplStub : TablonFakeDispatch<ITablonImpl> {
    HRESULT STDMETHODCALLTYPE get_Full(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Full(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Grid(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Grid(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CenterLine(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_CenterLine(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CursorPosition(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_CursorPosition(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_PrinterOffset(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_PrinterOffset(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_MultiPaper(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_MultiPaper(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Scale(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Scale(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_GridWidth(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_GridWidth(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_GridHeight(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_GridHeight(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE NotifyChanged() override { return E_NOTIMPL; }
};
// Derives straight from IQSysObj instead of through TablonFakeDispatch, so it adds no IDispatch
// answers and has to state interface_type itself. Keeping the alias under the same name lets a
// template treat this stub like the others.
struct TablonSysObjStub : IQSysObj {
    using interface_type = IQSysObj;
    HRESULT STDMETHODCALLTYPE GetSysText(SHORT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSysText(SHORT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSysDate(SHORT, DATE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSysDate(SHORT, DATE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPage(SHORT) override { return E_NOTIMPL; }
    // For a three-page project an override writes 3 and returns S_OK. Without it the caller gets
    // no count, which differs from a count of 0.
    HRESULT STDMETHODCALLTYPE GetPageCount(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSysCount(SHORT*) override { return E_NOTIMPL; }
    // All three strings stay as the caller had them. They should start as null, because
    // SysFreeString accepts null but not an uninitialised pointer.
    HRESULT STDMETHODCALLTYPE GetClassInfo(BSTR*, BSTR*, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DrawSystem(SHORT, HDC, RECT*, SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSysInfo(SHORT, SHORT*, BSTR*, LONG*) override { return E_NOTIMPL; }
    // Neither the element count nor the array pointer of the CAUUID is written. An override that
    // returns ids should allocate the array with CoTaskMemAlloc, as COM expects the caller to free
    // it.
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
// clang-format on

}  // namespace tablon_fake
