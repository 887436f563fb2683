#pragma once
// The objects the meta form is made of come from the other libraries of the suite, created by
// class identifier.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>

namespace templex {

// A new object of the class asked for interface I; its failure (the class is not registered,
// the object lacks I) is answered and `out` left null.
template <typename I> HRESULT create_member(const CLSID& clsid, platform::ComPtr<I>& out)
{
    out.reset();
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<I>(), out.put_void());
    if (FAILED(hr)) {
        out.reset();
        return hr;
    }
    return out ? S_OK : E_NOINTERFACE;
}

}  // namespace templex
