/*
 * Supplies default answers for two COM interfaces, so that a test's fake has to spell out only the
 * members it cares about. The members overridden here return a failure code and do nothing else:
 * they read no argument, write no output and call no other member. Neither class has data, so no
 * order of calls matters at this level, and a fake that must remember something brings its own
 * fields. QueryInterface, AddRef and Release are not among the overrides, so identity, lifetime
 * and reference counting are left to the derived class.
 */
#pragma once
// Bases for stand-ins of the print form in the server item's tests: the form document and the
// form view control with every member answering E_NOTIMPL.
#include <tablonstore/itablondocument.h>

#include "tablon_faces.h"

namespace veltax_test {

// Every member of ITablonDocument answers E_NOTIMPL; a stand-in overrides what its test uses.
class TablonDocumentStub : public ITablonDocument {
public:
    using interface_type = ITablonDocument;
    // Fails rather than answering S_OK with a count of 0, which in IDispatch would be the regular
    // way to say that there is no type information. The count is left unwritten.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // No name is turned into a DISPID, so a script-style caller stops here, before it has an id to
    // pass to Invoke.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // Invoke does not dispatch to the members below. A derived class that overrides
        // get_PaperWidth answers direct calls through the interface, but a late-bound call for the
        // same property still ends here with E_NOTIMPL, and VARIANT and EXCEPINFO stay as the
        // caller set them.
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE OnStartPage(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnEndPage() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Add(IUnknown*) override { return E_NOTIMPL; }
    // A failure is not the same as "nothing at this point": the object pointer and the SHORT are
    // left unwritten, so a test of the empty case needs an override that sets them and returns its
    // own success code.
    HRESULT STDMETHODCALLTYPE FindObject(POINT*, IUnknown**, SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Remove(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE HitTestDocument(HDC, POINT*, IUnknown**, SHORT*) override { return E_NOTIMPL; }
    // E_NOTIMPL is 0x80004001, negative as an HRESULT, so FAILED() is true and a comparison with
    // S_OK is false. The LONG is not set to 0: a caller that starts with 2970 in its variable and
    // ignores the result goes on with 2970.
    HRESULT STDMETHODCALLTYPE get_PaperWidth(LONG*) override { return E_NOTIMPL; }
    // The width is dropped. Overriding only the getter gives a fixed paper size; a test that
    // writes 2100 and expects to read 2100 back needs both halves overridden over a shared field,
    // and likewise for the height.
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
    // The storage is not opened, read or AddRef'd, so the caller's reference remains the only one
    // this call has to do with.
    HRESULT STDMETHODCALLTYPE LoadProperty(IStorage*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SaveProperty(IStorage*, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIndex(IUnknown*, SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE MoveIndex(IUnknown*, SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Insert(SHORT, IUnknown*) override { return E_NOTIMPL; }
    // Even a notification is answered with a failure, so a sender that checks the result sees an
    // error. Override it with S_OK where the sender has to carry on.
    HRESULT STDMETHODCALLTYPE OnUpdateTablonObject(ULONG, IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetTablonViewSite(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetQSysUnknown(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_MetaClass(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_MetaClass(IUnknown*) override { return E_NOTIMPL; }
    // The output pointer is not cleared. It stays null only if the caller began with null, so the
    // result must be checked before the pointer is used or released.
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
    // This is an interface member of its own and not IUnknown::Release: it changes no reference
    // count and destroys nothing.
    HRESULT STDMETHODCALLTYPE ObjectRelease() override { return E_NOTIMPL; }
    // None of the four outputs is written, so the caller cannot take them for an empty rectangle
    // at the origin.
    HRESULT STDMETHODCALLTYPE GetViewPosition(LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetViewPosition(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
    // No copy is made and no reference is handed out, so there is nothing for the caller to
    // release after the failure.
    HRESULT STDMETHODCALLTYPE CloneDocument(IUnknown**) override { return E_NOTIMPL; }
    // No BSTR is allocated, so the caller gets no string to free. An override that does return
    // text must allocate it with SysAllocString, since by COM rules the caller frees an output
    // string.
    HRESULT STDMETHODCALLTYPE get_Svg(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Dpi(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Dpi(SHORT) override { return E_NOTIMPL; }
    // The font getters hand out no default font. An override that returns one must AddRef it
    // first, because the caller owns the reference it receives.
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

// Every member of ITablonView answers E_NOTIMPL; a stand-in overrides what its test uses.
class TablonViewStub : public ITablonView {
public:
    using interface_type = ITablonView;
    // The IDispatch members are repeated because the two stubs share no base class of their own.
    // Changing the answer in one class leaves the other as it was.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // As with the document, overriding a view member does not make it reachable through
        // Invoke; late-bound callers need an override of this method too.
        return E_NOTIMPL;
    }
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
    // The state queries fail instead of reporting 0. Code that treats a failed call and a "no"
    // differently therefore takes its error path here; to test the "no", override the getter to
    // write 0 and return S_OK.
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
    // The window handle is not used, so no property dialog opens and the call returns at once.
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
    // Nothing is printed, and the strings still belong to the caller, as input BSTRs do in COM.
    HRESULT STDMETHODCALLTYPE DoPrint(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoPrintEx(BSTR, BSTR, BSTR, BSTR, SHORT, SHORT, SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanDelete(LONG*) override { return E_NOTIMPL; }
    // Nothing is drawn and the device context keeps its state. A drawing test needs an override
    // that makes its own GDI calls, or the output stays empty.
    HRESULT STDMETHODCALLTYPE Draw(HDC, LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ViewInit(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDocument(IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_SelCount(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Selections(SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoLayout(SHORT) override { return E_NOTIMPL; }
    // Separate from get_Tool despite the similar name: overriding one has no effect on the other.
    HRESULT STDMETHODCALLTYPE get__sysTool(SHORT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put__sysTool(SHORT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetContentsPosition(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsDraw(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IsDraw(LONG) override { return E_NOTIMPL; }
};

}  // namespace veltax_test
