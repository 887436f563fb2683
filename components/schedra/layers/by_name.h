#pragma once
// Properties read and written by name through an object's dispatch interface, and a walk over
// the members of a collection. The layer and the document reach the comments and the progress
// line this way, so that they depend on nothing but the names of those classes' properties.
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/com/variant.h>

#include <functional>
#include <initializer_list>

namespace schedra {

// Property get by name into `out` (which the caller clears); a failure when the object has no
// dispatch face, no such property or refuses.
HRESULT GetByName(IUnknown* object, const char16_t* name, VARIANT* out);
// Property put by name.
HRESULT PutByName(IUnknown* object, const char16_t* name, const VARIANT& value);
HRESULT PutObjectByName(IUnknown* object, const char16_t* name, IUnknown* value);
// The value of a DATE (or convertible) property; `fallback` when it cannot be read.
DATE DateByName(IUnknown* object, const char16_t* name, DATE fallback = 0);

// Calls the method by name with the arguments (in the order the method takes them); a failure
// when the object has no dispatch face or no such method.
HRESULT InvokeByName(IUnknown* object, const char16_t* name, std::initializer_list<VARIANT> args = {});
VARIANT ObjectArg(IUnknown* value);  // borrowed for the call
VARIANT ShortArg(SHORT value);
VARIANT LongArg(LONG value);

// A held member handed out as IUnknown with a reference of its own; null and S_OK when none.
template <typename I> HRESULT HandOutUnknown(const platform::ComPtr<I>& held, IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!held) return S_OK;
    return held->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
}

// A part made by another library that is not installed yet: its member stays empty.
inline bool NotInstalledYet(HRESULT hr)
{
    return hr == REGDB_E_CLASSNOTREG || hr == CLASS_E_CLASSNOTAVAILABLE;
}

// Calls `visit` with every member of a list that answers Count and Item (nodes, activities,
// layers), taken through Item one at a time and asked for the interface I; members that do not
// answer it are passed over. Nothing happens without a list.
template <typename I, typename List> void ForEachItem(List* list, const std::function<void(I*)>& visit)
{
    SHORT n = 0;
    if (!list || FAILED(list->get_Count(&n))) return;
    for (SHORT i = 0; i < n; ++i) {
        platform::ComPtr<IDispatch> item;
        if (list->Item(i, item.put()) != S_OK || !item) continue;
        platform::ComPtr<I> face;
        if (SUCCEEDED(item->QueryInterface(uuidof<I>(), face.put_void())) && face) visit(face.get());
    }
}

// Calls `visit` with every member of the collection, in order, through the collection's own
// enumerator (members are borrowed). Nothing happens without a collection or an enumerator.
void ForEachMember(IUnknown* collection, const std::function<void(IUnknown*)>& visit);

}  // namespace schedra
