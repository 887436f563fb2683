#pragma once
// Clone through a compound storage in memory: the object saves its storage form and a new
// object of its class loads it. The original's dirty state is left as it was.
#include <common/memory_storage.h>
#include <platform/com/com_ptr.h>
#include <platform/storage/storage.h>

namespace presetta {

// T is a PersistentObject; `dirty` is its modified flag, which a storage save would clear.
template <typename T> HRESULT CloneThroughStorage(T& self, bool& dirty, IUnknown** ppClone)
{
    if (!ppClone) return E_POINTER;
    *ppClone = nullptr;
    common::MemoryStorage memory;
    HRESULT hr = common::CreateMemoryStorage(memory);
    if (FAILED(hr)) return hr;
    const bool was_dirty = dirty;
    hr = static_cast<IPersistStorage&>(self).Save(memory.storage.get(), FALSE);
    dirty = was_dirty;
    if (FAILED(hr)) return hr;
    auto copy = T::make();
    if (!copy) return E_OUTOFMEMORY;
    IPersistStorage* const storage = copy.get();
    if (FAILED(hr = storage->Load(memory.storage.get()))) return hr;
    storage->SaveCompleted(nullptr);
    return copy->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppClone));
}

}  // namespace presetta
