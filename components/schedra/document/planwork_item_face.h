#pragma once
// The project document as an item tree and a column provider for item views and the print-form
// host: the root item whose children are the layers, and the columns of the layer list. Nearly
// everything is passed on to the layer list, which implements the same interfaces for its
// layers; without a layer list (or when it lacks the interface) the answer is S_FALSE. The name,
// the extension data, the copy and the embedded object's operations are the document's own (its
// IPlanwork members of the same signature answer for both faces).
//
// Both faces reach the document through its own QueryInterface, so they need nothing of the
// document's class.
#include <rostelstore/irostel.h>
#include <rostelstore/irostelcolumn.h>
#include <schedra/not_implemented_faces.h>

namespace schedra {

class PlanworkRostelFace : public RostelNotImpl<IRostel> {
public:
    HRESULT get_URL(BSTR* pVal) override;
    HRESULT get_ObjectEx(IDispatch** pVal) override;
    HRESULT put_ObjectEx(IDispatch* newVal) override;
    HRESULT get_Parent(IUnknown** pVal) override;
    HRESULT get_Children(IDispatch** pVal) override;
    HRESULT get_AutoActivate(SHORT* pVal) override;
    HRESULT put_AutoActivate(SHORT newVal) override;
    HRESULT get_ShowChildren(LONG* pVal) override;
    HRESULT put_ShowChildren(LONG newVal) override;
    HRESULT get_Count(SHORT* pVal) override;
    HRESULT Add(IUnknown* pUnk) override;
    HRESULT InsertHead(IUnknown* pUnk) override;
    HRESULT InsertAfter(IUnknown* pOrg, IUnknown* pUnk) override;
    HRESULT Remove(IUnknown* pUnk) override;
    HRESULT _GetInternalPointer(void** ppVal) override;
    HRESULT ShowProperty(HWND hWnd) override;
    HRESULT get_ChildNext(IUnknown* pUnk, IUnknown** pVal) override;
    HRESULT Clear() override;
    HRESULT NotifyChanged(LONG lCHID) override;
    HRESULT MoveChild() override { return S_FALSE; }
    HRESULT MoveHead() override { return S_FALSE; }
    HRESULT MoveNext() override { return S_FALSE; }
    HRESULT MoveParent() override { return S_FALSE; }
    HRESULT MovePrev() override { return S_FALSE; }
    HRESULT MoveTail() override { return S_FALSE; }
    HRESULT MovePosition(SHORT) override { return S_FALSE; }
    HRESULT DeleteSelf(LONG) override { return S_FALSE; }
    HRESULT get_Document(IUnknown**) override { return S_OK; }
    HRESULT put_Document(IUnknown*) override { return S_OK; }
    HRESULT GetSelfPosition(SHORT* pnPos, SHORT* pnRange) override;
    HRESULT get_Next(IUnknown** pVal) override;
    HRESULT get_Prev(IUnknown** pVal) override;
    HRESULT get_Head(IUnknown** pVal) override;
    HRESULT get_Tail(IUnknown** pVal) override;
    HRESULT get_Sibling(SHORT nPos, IUnknown** pVal) override;
    HRESULT get_ObjectName(BSTR* pVal) override;
    HRESULT FindIndex(SHORT nIndex, IUnknown** ppUnk) override;
    HRESULT InsertBefore(IUnknown* pOrg, IUnknown* pUnk) override;
    HRESULT SetVisible(LONG bShow) override;
    HRESULT get_ChildCount(SHORT* pVal) override;
    HRESULT get_EditMode(SHORT* pVal) override;
    HRESULT put_EditMode(SHORT) override { return S_OK; }
    HRESULT MoveNextEx() override;
    HRESULT MovePrevEx(SHORT nLevel) override;
    HRESULT AddEx(IUnknown* pUnk, LONG bChild, LONG bMove) override;
    HRESULT get_NextEx(IUnknown** pVal) override;
    HRESULT get_PrevEx(SHORT nLevel, IUnknown** pVal) override;
    HRESULT RemoveAll() override;
};

class PlanworkColumnFace : public IRostelColumn {
public:
    using interface_type = IRostelColumn;

    HRESULT get_Columns(SHORT* pVal) override;
    HRESULT GetColumnInfo(SHORT nIndex, BSTR* pName, SHORT* pFmt, SHORT* pWidth) override;
    HRESULT get_ColWidth(SHORT nIndex, SHORT* pVal) override;
    HRESULT put_ColWidth(SHORT nIndex, SHORT newVal) override;
    HRESULT get_ColFormat(SHORT nIndex, SHORT* pVal) override;
    HRESULT put_ColFormat(SHORT, SHORT) override { return S_OK; }
    HRESULT get_ColName(SHORT nIndex, BSTR* pVal) override;
    HRESULT put_ColName(SHORT, BSTR) override { return S_OK; }
    HRESULT get_IsColVisible(SHORT, LONG* pVal) override;
    HRESULT put_IsColVisible(SHORT, LONG) override { return S_OK; }
    HRESULT get_IsColPrint(SHORT, LONG* pVal) override;
    HRESULT put_IsColPrint(SHORT, LONG) override { return S_OK; }
    HRESULT ItemDown(SHORT) override { return E_NOTIMPL; }
    HRESULT ItemUp(SHORT) override { return E_NOTIMPL; }
    HRESULT ColumnUpdate() override;
    HRESULT get_ColID(SHORT nIndex, SHORT* pVal) override;
    HRESULT put_ColID(SHORT, SHORT) override { return E_NOTIMPL; }
    SHORT FindIndex(SHORT nID) override { return nID; }
};

}  // namespace schedra
