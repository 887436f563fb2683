#pragma once
// Small pieces the module's COM objects (platform::ComObject) share.
#include <platform/com/object.h>

namespace platform::storage_detail {

// Hands a newly made object out through *out, or answers `failure` when it could not be made.
template <typename I, typename T> HRESULT hand_out(ComPtr<T> made, I** out, HRESULT failure)
{
    if (!made) return failure;
    *out = static_cast<I*>(made.detach());
    return S_OK;
}

// Answers a private pointer for one of the module's own tag IIDs, holding a reference on the
// object as QueryInterface does; the caller releases the object when done with the pointer.
template <typename Obj> HRESULT answer_tag(Obj* obj, void* inside, void** ppv)
{
    obj->InternalAddRef();
    *ppv = inside;
    return S_OK;
}

}  // namespace platform::storage_detail
