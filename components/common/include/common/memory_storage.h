#pragma once
// A compound file on global memory: what an object saves itself into to be copied, or to hand
// its stored form on without a file.
#include <platform/com/com_ptr.h>
#include <platform/storage/storage.h>

namespace common {

// The storage and the bytes under it; keep both while the storage is used.
struct MemoryStorage {
    platform::ComPtr<ILockBytes> bytes;
    platform::ComPtr<IStorage> storage;
};

// A new, empty one (STGM_CREATE, exclusive, read-write). The first failure is answered and
// `out` is filled only on success.
HRESULT CreateMemoryStorage(MemoryStorage& out);

}  // namespace common
