#pragma once
// A compound file on global memory: what an object saves itself into to be copied, or to hand
// its stored form on without a file.
#include <platform/com/com_ptr.h>
#include <platform/storage/storage.h>

#include <cstdint>
#include <span>
#include <vector>

namespace common {

// The storage and the bytes under it; keep both while the storage is used.
struct MemoryStorage {
    platform::ComPtr<ILockBytes> bytes;
    platform::ComPtr<IStorage> storage;
};

// A new, empty one (STGM_CREATE, exclusive, read-write). The first failure is answered and
// `out` is filled only on success.
HRESULT CreateMemoryStorage(MemoryStorage& out);

// A copy of `image` opened as a compound file with `mode`. The first failure is answered and
// `out` is filled only on success.
HRESULT OpenMemoryStorage(std::span<const std::uint8_t> image, DWORD mode, MemoryStorage& out);

// The committed bytes of a memory compound file (as many as the lock-bytes object reports).
HRESULT StorageImage(ILockBytes* bytes, std::vector<std::uint8_t>& image);

}  // namespace common
