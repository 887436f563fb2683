/*
 * Answers the item and column interfaces with fixed results. Neither class declares a field, so
 * what a setter here accepts is dropped and the matching getter keeps giving its constant. Getters
 * mostly go through small static helpers that refuse a null out pointer first and then write the
 * result, so even a failing answer leaves a defined value behind. A derived class that overrides
 * one half of a get and put pair must therefore look at the other half too.
 */
#pragma once
// The item faces every class of the resource library shares: the answers of IRostel and
// IRostelColumn that do not depend on what the object stands for. A class derives from these
// and overrides the members it answers itself (name, parent, children, counts, columns,
// property display and change notices).
#include <platform/com/dispatch.h>
#include <platform/com/memory.h>

#include <rostelstore/irostel.h>
#include <rostelstore/irostelcolumn.h>
#include <span>

namespace glossar {

// D is the concrete class deriving from this template. It is handed on to DispatchImpl and is the
// target of the cast in _GetInternalPointer, so naming another class there would make that cast
// wrong.
template <typename D> class ResourceItemFace : public platform::DispatchImpl<D, IRostel> {
public:
    // The unnamed pointer parameter only selects the interface by overload. A derived class that
    // declares its own dispatch_table for another interface hides this one unless it brings it
    // back with a using declaration.
    static std::span<const platform::DispMember> dispatch_table(const IRostel*) { return {}; }

    HRESULT put_Name(BSTR) override { return S_OK; }
    HRESULT get_URL(BSTR* pVal) override { return empty_text(pVal); }
    HRESULT put_URL(BSTR) override { return E_NOTIMPL; }
    // Null comes with S_OK here, so a caller has to test the pointer as well as the result.
    HRESULT get_ObjectEx(IDispatch** pVal) override { return null_out(pVal, S_OK); }
    // S_FALSE passes a SUCCEEDED test although nothing was done, while the E_NOTIMPL answers fail
    // it. Swapping one for the other changes which path such callers take.
    HRESULT put_ObjectEx(IDispatch*) override { return S_FALSE; }
    HRESULT get_Sysquote(IUnknown** pVal) override { return null_out(pVal, E_NOTIMPL); }
    HRESULT put_Sysquote(IUnknown*) override { return E_NOTIMPL; }
    HRESULT get_Children(IDispatch** pVal) override { return null_out(pVal, S_OK); }
    HRESULT put_Children(IDispatch*) override { return E_NOTIMPL; }
    HRESULT get_AutoActivate(SHORT* pVal) override { return value_out(pVal, SHORT{0}); }
    HRESULT put_AutoActivate(SHORT) override { return S_OK; }
    HRESULT get_ShowChildren(LONG* pVal) override { return value_out(pVal, LONG{1}); }
    HRESULT put_ShowChildren(LONG) override { return S_OK; }
    HRESULT Add(IUnknown*) override { return E_NOTIMPL; }
    HRESULT InsertHead(IUnknown*) override { return S_FALSE; }
    HRESULT InsertAfter(IUnknown*, IUnknown*) override { return S_FALSE; }
    HRESULT Remove(IUnknown*) override { return S_FALSE; }
    // Gives the address of the concrete object, which can differ from the address of its IRostel
    // base. The receiver must cast the void pointer back to exactly D. No reference is added, so
    // the pointer must not be released and is good only while the object lives.
    HRESULT _GetInternalPointer(void** ppVal) override
    {
        if (!ppVal) return E_POINTER;
        *ppVal = static_cast<D*>(this);
        return S_OK;
    }
    HRESULT get_ChildNext(IUnknown*, IUnknown** pVal) override { return null_out(pVal, E_INVALIDARG); }
    HRESULT CreateOleObject() override { return E_NOTIMPL; }
    HRESULT InitObject() override { return E_NOTIMPL; }
    HRESULT ObjectRelease() override { return E_NOTIMPL; }
    HRESULT ObjectActivate(SHORT, HWND) override { return E_NOTIMPL; }
    HRESULT Clear() override { return E_NOTIMPL; }
    HRESULT MoveChild() override { return S_FALSE; }
    HRESULT MoveHead() override { return S_FALSE; }
    HRESULT MoveNext() override { return S_FALSE; }
    HRESULT MoveParent() override { return S_FALSE; }
    HRESULT MovePrev() override { return S_FALSE; }
    HRESULT MoveTail() override { return S_FALSE; }
    HRESULT MovePosition(SHORT) override { return S_FALSE; }
    HRESULT DeleteSelf(LONG) override { return S_FALSE; }
    HRESULT get_Document(IUnknown** pVal) override { return null_out(pVal, S_OK); }
    HRESULT put_Document(IUnknown*) override { return S_OK; }
    // Both pointers are checked before either is written, so a refused call changes neither. The
    // answer is position 0 in a range of 1, an item standing alone.
    HRESULT GetSelfPosition(SHORT* pnPos, SHORT* pnRange) override
    {
        if (!pnPos || !pnRange) return E_POINTER;
        *pnPos = 0;
        *pnRange = 1;
        return S_OK;
    }
    HRESULT get_Next(IUnknown** pVal) override { return null_out(pVal, E_NOTIMPL); }
    HRESULT get_Prev(IUnknown** pVal) override { return null_out(pVal, E_NOTIMPL); }
    HRESULT get_Head(IUnknown** pVal) override { return null_out(pVal, E_NOTIMPL); }
    HRESULT get_Tail(IUnknown** pVal) override { return null_out(pVal, E_NOTIMPL); }
    HRESULT get_Sibling(SHORT, IUnknown** pVal) override { return null_out(pVal, E_NOTIMPL); }
    HRESULT get_ObjectName(BSTR* pVal) override { return empty_text(pVal); }
    // S_FALSE with a null pointer: a SUCCEEDED test alone does not prove that there is a clone.
    HRESULT Clone(IUnknown** ppUnk) override { return null_out(ppUnk, S_FALSE); }
    HRESULT InsertBefore(IUnknown*, IUnknown*) override { return S_FALSE; }
    HRESULT SetVisible(LONG) override { return S_OK; }
    HRESULT get_EditMode(SHORT* pVal) override { return value_out(pVal, SHORT{0}); }
    HRESULT put_EditMode(SHORT) override { return S_OK; }
    HRESULT MoveNextEx() override { return S_FALSE; }
    HRESULT MovePrevEx(SHORT) override { return S_FALSE; }
    HRESULT AddEx(IUnknown*, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT get_NextEx(IUnknown** pVal) override { return null_out(pVal, S_FALSE); }
    HRESULT get_PrevEx(SHORT, IUnknown** pVal) override { return null_out(pVal, S_FALSE); }
    HRESULT RemoveAll() override { return E_NOTIMPL; }

protected:
    // Hands out a newly made empty string, which the caller frees as usual for a BSTR.
    static HRESULT empty_text(BSTR* out)
    {
        if (!out) return E_POINTER;
        *out = platform::bstr_from(u"");
        return S_OK;
    }
    // The pointer is cleared whatever the answer is, so a caller that releases it after a failure
    // does not touch an uninitialized value.
    template <typename P> static HRESULT null_out(P** out, HRESULT answer)
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        return answer;
    }
    // V is deduced from both arguments, which is why callers write SHORT{0}: a plain 0 beside a
    // SHORT pointer would deduce two different types and not compile.
    template <typename V> static HRESULT value_out(V* out, V value)
    {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
};

// The column members no class of the library answers itself.
class ResourceColumnFace : public IRostelColumn {
public:
    using interface_type = IRostelColumn;

    HRESULT put_ColFormat(SHORT, SHORT) override { return S_OK; }
    HRESULT put_ColName(SHORT, BSTR) override { return E_NOTIMPL; }
    // Stays 1 even after put_IsColVisible was given 0, since that setter stores nothing.
    HRESULT get_IsColVisible(SHORT, LONG* pVal) override { return one(pVal); }
    HRESULT put_IsColVisible(SHORT, LONG) override { return S_OK; }
    HRESULT get_IsColPrint(SHORT, LONG* pVal) override { return one(pVal); }
    HRESULT put_IsColPrint(SHORT, LONG) override { return S_OK; }
    HRESULT ItemDown(SHORT) override { return S_OK; }
    HRESULT ItemUp(SHORT) override { return S_OK; }
    HRESULT ColumnUpdate() override { return S_OK; }
    // Column IDs equal column indexes: index 3 gives ID 3, and FindIndex(3) gives 3 back. A class
    // that overrides one of the two must override the other to match.
    HRESULT get_ColID(SHORT nIndex, SHORT* pVal) override
    {
        if (!pVal) return E_POINTER;
        *pVal = nIndex;
        return S_OK;
    }
    HRESULT put_ColID(SHORT, SHORT) override { return S_OK; }
    SHORT FindIndex(SHORT nID) override { return nID; }

private:
    static HRESULT one(LONG* out)
    {
        if (!out) return E_POINTER;
        *out = 1;
        return S_OK;
    }
};

}  // namespace glossar
