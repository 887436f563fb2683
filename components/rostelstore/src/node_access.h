#pragma once
// The two queries every tree walk of the library makes: an object's identity and its item face.
#include <platform/com/com_ptr.h>

#include <rostelstore/irostel.h>

namespace rostelstore {

// The object's IUnknown (null for null), by which list entries and cursors compare.
inline platform::ComPtr<IUnknown> identity_of(IUnknown* object)
{
    platform::ComPtr<IUnknown> unk;
    if (object) object->QueryInterface(IID_IUnknown, unk.put_void());
    return unk;
}

// The object's IRostel, null when it is not an item.
inline platform::ComPtr<IRostel> node_of(IUnknown* object)
{
    platform::ComPtr<IRostel> node;
    if (object) object->QueryInterface(IID_IRostel, node.put_void());
    return node;
}

// Answers the held object's IUnknown through out, null when nothing is held; S_OK.
inline HRESULT hand_out_identity(IUnknown* held, IUnknown** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (held) held->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
    return S_OK;
}

}  // namespace rostelstore
