#pragma once
// Answers every member of the item interface with E_NOTIMPL, so that a test's fake of an
// interface built on it writes only the members it plays. It has no dispatch table.
#include <rostelstore/irostel.h>

namespace schedra_test {

template <typename Base> class RostelStub : public Base {
public:
    using interface_type = Base;  // for the object template

    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_Name(BSTR) override { return E_NOTIMPL; }
    HRESULT get_URL(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_URL(BSTR) override { return E_NOTIMPL; }
    HRESULT get_ObjectEx(IDispatch**) override { return E_NOTIMPL; }
    HRESULT put_ObjectEx(IDispatch*) override { return E_NOTIMPL; }
    HRESULT get_Sysquote(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Sysquote(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Parent(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Parent(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Children(IDispatch**) override { return E_NOTIMPL; }
    HRESULT put_Children(IDispatch*) override { return E_NOTIMPL; }
    HRESULT get_AutoActivate(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_AutoActivate(SHORT) override { return E_NOTIMPL; }
    HRESULT get_ShowChildren(LONG*) override { return E_NOTIMPL; }
    HRESULT put_ShowChildren(LONG) override { return E_NOTIMPL; }
    HRESULT get_Count(SHORT*) override { return E_NOTIMPL; }
    HRESULT Add(IUnknown*) override { return E_NOTIMPL; }
    HRESULT InsertHead(IUnknown*) override { return E_NOTIMPL; }
    HRESULT InsertAfter(IUnknown*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT Remove(IUnknown*) override { return E_NOTIMPL; }
    HRESULT _GetInternalPointer(void**) override { return E_NOTIMPL; }
    HRESULT ShowProperty(HWND) override { return E_NOTIMPL; }
    HRESULT get_ChildNext(IUnknown*, IUnknown**) override { return E_NOTIMPL; }
    HRESULT CreateOleObject() override { return E_NOTIMPL; }
    HRESULT InitObject() override { return E_NOTIMPL; }
    HRESULT ObjectRelease() override { return E_NOTIMPL; }
    HRESULT ObjectActivate(SHORT, HWND) override { return E_NOTIMPL; }
    HRESULT Clear() override { return E_NOTIMPL; }
    HRESULT NotifyChanged(LONG) override { return E_NOTIMPL; }
    HRESULT MoveChild() override { return E_NOTIMPL; }
    HRESULT MoveHead() override { return E_NOTIMPL; }
    HRESULT MoveNext() override { return E_NOTIMPL; }
    HRESULT MoveParent() override { return E_NOTIMPL; }
    HRESULT MovePrev() override { return E_NOTIMPL; }
    HRESULT MoveTail() override { return E_NOTIMPL; }
    HRESULT MovePosition(SHORT) override { return E_NOTIMPL; }
    HRESULT DeleteSelf(LONG) override { return E_NOTIMPL; }
    HRESULT get_Document(IUnknown**) override { return E_NOTIMPL; }
    HRESULT put_Document(IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetSelfPosition(SHORT*, SHORT*) override { return E_NOTIMPL; }
    HRESULT get_Next(IUnknown**) override { return E_NOTIMPL; }
    HRESULT get_Prev(IUnknown**) override { return E_NOTIMPL; }
    HRESULT get_Head(IUnknown**) override { return E_NOTIMPL; }
    HRESULT get_Tail(IUnknown**) override { return E_NOTIMPL; }
    HRESULT get_Sibling(SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT get_ObjectName(BSTR*) override { return E_NOTIMPL; }
    HRESULT FindIndex(SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT Clone(IUnknown**) override { return E_NOTIMPL; }
    HRESULT InsertBefore(IUnknown*, IUnknown*) override { return E_NOTIMPL; }
    HRESULT SetVisible(LONG) override { return E_NOTIMPL; }
    HRESULT get_ChildCount(SHORT*) override { return E_NOTIMPL; }
    HRESULT get_EditMode(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_EditMode(SHORT) override { return E_NOTIMPL; }
    HRESULT MoveNextEx() override { return E_NOTIMPL; }
    HRESULT MovePrevEx(SHORT) override { return E_NOTIMPL; }
    HRESULT AddEx(IUnknown*, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_NextEx(IUnknown**) override { return E_NOTIMPL; }
    HRESULT get_PrevEx(SHORT, IUnknown**) override { return E_NOTIMPL; }
    HRESULT RemoveAll() override { return E_NOTIMPL; }
};

}  // namespace schedra_test
