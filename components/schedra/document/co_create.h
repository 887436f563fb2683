#pragma once
// Creation of an in-process object by class identifier, asking for the interface the pointer holds.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>

namespace schedra {

template <typename I> HRESULT create(REFCLSID clsid, platform::ComPtr<I>& out)
{
    out = nullptr;
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<I>(), out.put_void());
}

}  // namespace schedra
