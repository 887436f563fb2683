#pragma once
// Small helpers of the layer's network code: an object asked for an interface, an object's
// identity (its IUnknown, which the network lists compare by), a pointer handed to a list's
// Add or Remove, and a membership test and removal that work on any of the layer's three lists.
#include <platform/com/com_ptr.h>
#include <platform/com/variant.h>

#include <schedra/iprojnode.h>
#include <string>
#include <string_view>
#include <vector>

namespace schedra {

// The object as the interface I (with a reference of its own), or null.
template <typename I> platform::ComPtr<I> Query(IUnknown* unk)
{
    platform::ComPtr<I> out;
    if (unk) unk->QueryInterface(uuidof<I>(), out.put_void());
    return out;
}
inline platform::ComPtr<IUnknown> Identity(IUnknown* unk)
{
    return Query<IUnknown>(unk);
}

// A VARIANT that lends the pointer to Add or Remove (the lists look at the pointer only).
inline VARIANT PointerArg(IUnknown* unk)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UNKNOWN;
    v.punkVal = unk;
    return v;
}

// Whether the object is a member of the node, activity or comment list `list`.
bool ListHas(IUnknown* list, IUnknown* object);
// Takes the object out of the node, activity or comment list, releasing the list's reference
// when `release` is set.
HRESULT ListRemove(IUnknown* list, IUnknown* object, bool release);

// The unmarked end nodes of the node's fixed outgoing activities: the nodes a move of the node
// drags along.
std::vector<platform::ComPtr<IProjNode>> FixedSuccessors(IProjNode* node);

// The message with its "%s" replaced by the layer's name (the name never reaches a format
// routine).
std::u16string WithLayerName(std::u16string_view pattern, std::u16string_view name);

}  // namespace schedra
