/*
 * Declares the abstract COM interface through which a host drives a form view: settings, attached
 * documents, editing, undo, printing and drawing. A host compiled against it calls by vtable
 * position, so the order of the declarations is part of the contract: adding, removing or moving a
 * method shifts the slots after it and breaks hosts already built. Each method reports failure
 * through its HRESULT and hands values back through pointer parameters, so the result has to be
 * checked before the value is read.
 */
#pragma once
// ITablonView: the form view control's dual interface, declared slot by slot in its order after
// IDispatch so that hosts can call it directly. Units are those of the form: 0.1 mm, the
// paper's origin at its top left.
#include <platform/com/color.h>
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>
#include <platform/com/types.h>
#include <platform/com/unknown.h>
#include <platform/gdi/types.h>

// The form view control: 100 members. Flags are 32-bit (0 off); Scale is a percentage; Tool and
// _sysTool are shared by every control of the process. Selections hands out the selected
// object as stored, without a reference of its own.
PLATFORM_INTERFACE(ITablonView, IDispatch, "FFBA9C32-AA57-46EE-978D-1DA08DB2C1A7")
{
    // Flags travel as LONG and not as VARIANT_BOOL, whose true value is -1. Test them for non-zero
    // rather than comparing them with VARIANT_TRUE.
    virtual HRESULT STDMETHODCALLTYPE get_Full(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Full(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Grid(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Grid(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CenterLine(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_CenterLine(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PrinterOffset(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_PrinterOffset(LONG newVal) = 0;
    // As a percentage, 50 stands for half size and 200 for double size. The SHORT cannot carry
    // more than 32767.
    virtual HRESULT STDMETHODCALLTYPE get_Scale(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Scale(SHORT newVal) = 0;
    // Objects cross this interface as plain IUnknown, so the compiler cannot tell a fitting object
    // from a wrong one. A mismatch can only show at run time.
    virtual HRESULT STDMETHODCALLTYPE Attach(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE Detach() = 0;
    // Because the value is shared, putting it through one control also changes what the other
    // controls of the process report.
    virtual HRESULT STDMETHODCALLTYPE get_Tool(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Tool(SHORT newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_PrintService(IUnknown * *ppUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_PrintService(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TablonDocument(IUnknown * *ppUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TablonDocument(IUnknown * pUnk) = 0;
    // In units of 0.1 mm, an A4 sheet is 2100 wide and 2970 high.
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
    // The four move queries have no put slot, unlike CanUndo and CanRedo above, so the get and put
    // slots do not alternate here.
    virtual HRESULT STDMETHODCALLTYPE get_CanMoveBack(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanMoveFront(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanMoveToBack(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanMoveToFront(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnMoveBack() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnMoveFront() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnMoveToBack() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnMoveToFront() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnObjectGroup() = 0;
    // An OLE_COLOR is either an RGB value or, with the high byte 0x80, a system colour index:
    // 0x8000000F names index 15. Translate it with OleTranslateColor before using it as a
    // COLORREF.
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
    // By the COM convention for out strings, the caller frees the returned BSTR with
    // SysFreeString. The same goes for the two menu texts below.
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
    // Takes the object itself and not the address of a pointer, so no new object can come back
    // this way. The caller has to supply one.
    virtual HRESULT STDMETHODCALLTYPE GetTablonSystemData(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MultiPaper(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_MultiPaper(LONG newVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE AttachAttr(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE DetachAttr() = 0;
    virtual HRESULT STDMETHODCALLTYPE AttachMulti(IUnknown * pUnk) = 0;
    // Needs the object to detach as an argument, where Detach and DetachAttr take none.
    virtual HRESULT STDMETHODCALLTYPE DetachMulti(IUnknown * pUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE DetachAll() = 0;
    virtual HRESULT STDMETHODCALLTYPE DoPrint(BSTR bstrAppName, BSTR bstrDocName) = 0;
    // Pages and copies are SHORTs, so a host with wider numbers has to check them first: 40000
    // would arrive as -25536. The strings are in parameters and stay the caller's to free.
    virtual HRESULT STDMETHODCALLTYPE DoPrintEx(BSTR bstrAppName, BSTR bstrDocName, BSTR bstrDevName, BSTR bstrPName,
                                                SHORT nFromPage, SHORT nToPage, SHORT nCopies) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanDelete(LONG * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE Draw(HDC hOleDC, LONG nLeft, LONG nTop, LONG nRight, LONG nBottom) = 0;
    // 0 creates the printer service; 1 lets go of documents, settings and service.
    virtual HRESULT STDMETHODCALLTYPE ViewInit(SHORT nMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDocument(IUnknown * pDocUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_SelCount(SHORT * pVal) = 0;
    // The usual COM rule for out pointers does not hold here. The caller must not release the
    // object it gets, and calls AddRef first if it wants to keep it.
    virtual HRESULT STDMETHODCALLTYPE Selections(SHORT nIndex, IUnknown * *ppUnk) = 0;
    // 0 left, 1 horizontal centre, 2 right, 3 top, 4 vertical centre, 5 bottom.
    virtual HRESULT STDMETHODCALLTYPE DoLayout(SHORT nCmdID) = 0;
    // The double underscore is the accessor prefix get_ followed by the property name _sysTool.
    virtual HRESULT STDMETHODCALLTYPE get__sysTool(SHORT * pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put__sysTool(SHORT newVal) = 0;
    // Both X values come first, then both Y values, not point by point. All four are LONG, so the
    // compiler accepts arguments in the wrong order.
    virtual HRESULT STDMETHODCALLTYPE SetContentsPosition(LONG nX1, LONG nX2, LONG nY1, LONG nY2) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsDraw(LONG * pVal) = 0;
    // A method added after this slot needs a new interface with its own identifier: a host that
    // asks for the present one cannot tell whether the extra slot exists.
    virtual HRESULT STDMETHODCALLTYPE put_IsDraw(LONG newVal) = 0;
};
