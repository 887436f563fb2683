#include "class_cache.h"

#include <utility>
#include <vector>

namespace schedra {

HRESULT CreateKeptClassInstance(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Without the in-process server flag only the class objects registered in the process are
    // looked at, and the registry is not read.
    platform::ComPtr<IClassFactory> factory;
    if (SUCCEEDED(CoGetClassObject(clsid, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory, factory.put_void())) &&
        factory)
        return factory->CreateInstance(nullptr, riid, ppv);
    thread_local std::vector<std::pair<CLSID, platform::ComPtr<IClassFactory>>> kept;
    for (const auto& [id, held] : kept)
        if (id == clsid) return held->CreateInstance(nullptr, riid, ppv);
    const HRESULT hr = CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.put_void());
    if (FAILED(hr)) return hr;
    if (!factory) return E_UNEXPECTED;
    kept.emplace_back(clsid, factory);
    return factory->CreateInstance(nullptr, riid, ppv);
}

}  // namespace schedra
