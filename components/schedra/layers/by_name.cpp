/*
 * Reaches properties and methods of COM objects by name through late binding. Each get, put or
 * call first goes through dispid_of, which finds the dispatch interface and the name's id, and
 * then makes one Invoke with arguments packed for that kind of access. ForEachMember walks a
 * collection through its enumerator instead.
 */
#include "by_name.h"

#include <platform/com/com_ptr.h>
#include <platform/com/enum.h>

#include <algorithm>
#include <vector>

namespace schedra {

using platform::ComPtr;

namespace {

HRESULT dispid_of(IUnknown* object, const char16_t* name, ComPtr<IDispatch>& face, DISPID& id)
{
    if (!object) return E_POINTER;
    if (FAILED(object->QueryInterface(IID_IDispatch, face.put_void())) || !face) return E_NOINTERFACE;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    return face->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
}

}  // namespace

HRESULT GetByName(IUnknown* object, const char16_t* name, VARIANT* out)
{
    ComPtr<IDispatch> face;
    DISPID id = 0;
    if (const HRESULT hr = dispid_of(object, name, face, id); FAILED(hr)) return hr;
    DISPPARAMS none{};
    return face->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, out, nullptr, nullptr);
}

HRESULT PutByName(IUnknown* object, const char16_t* name, const VARIANT& value)
{
    ComPtr<IDispatch> face;
    DISPID id = 0;
    if (const HRESULT hr = dispid_of(object, name, face, id); FAILED(hr)) return hr;
    // A shallow copy, because DISPPARAMS wants a mutable argument. It is never cleared, so strings
    // or objects inside still belong to the caller.
    VARIANT arg = value;
    // IDispatch expects the new value of a put as a named argument with this id.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&arg, &named, 1, 1};
    return face->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

HRESULT PutObjectByName(IUnknown* object, const char16_t* name, IUnknown* value)
{
    return PutByName(object, name, ObjectArg(value));
}

HRESULT InvokeByName(IUnknown* object, const char16_t* name, std::initializer_list<VARIANT> args)
{
    ComPtr<IDispatch> face;
    DISPID id = 0;
    if (const HRESULT hr = dispid_of(object, name, face, id); FAILED(hr)) return hr;
    // A call with (a, b) is therefore passed as {b, a}.
    std::vector<VARIANT> reversed(args.begin(), args.end());  // DISPPARAMS holds the last first
    std::reverse(reversed.begin(), reversed.end());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return face->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

VARIANT ObjectArg(IUnknown* value)
{
    VARIANT v;
    VariantInit(&v);
    // No reference is added, so the result must not be passed to VariantClear, which would release
    // one the caller still owns.
    v.vt = VT_UNKNOWN;
    v.punkVal = value;
    return v;
}
VARIANT ShortArg(SHORT value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I2;
    v.iVal = value;
    return v;
}
VARIANT LongArg(LONG value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

DATE DateByName(IUnknown* object, const char16_t* name, DATE fallback)
{
    VARIANT v, d;
    VariantInit(&v);
    VariantInit(&d);
    DATE out = fallback;
    // Either a failed read or a failed conversion leaves the fallback in place. Only v is cleared,
    // as it may hold a string or object, while a VT_DATE value owns nothing.
    if (SUCCEEDED(GetByName(object, name, &v)) && SUCCEEDED(VariantChangeType(&d, &v, 0, VT_DATE))) out = d.date;
    VariantClear(&v);
    return out;
}

void ForEachMember(IUnknown* collection, const std::function<void(IUnknown*)>& visit)
{
    ComPtr<IEnumVARIANT> members;
    if (!collection || FAILED(collection->QueryInterface(IID_IEnumVARIANT, members.put_void())) || !members) return;
    // The enumerator keeps a position, so an earlier walk could otherwise make this one start part
    // way.
    members->Reset();
    VARIANT v;
    VariantInit(&v);
    ULONG got = 0;
    while (members->Next(1, &v, &got) == S_OK && got == 1) {
        if (v.punkVal) visit(v.punkVal);  // borrowed: the enumerator adds no reference
        // Reinitialised rather than cleared: clearing would release a reference that this loop
        // does not hold.
        VariantInit(&v);
    }
}

}  // namespace schedra
