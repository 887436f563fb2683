#pragma once
// Streams and lock bytes over a growable memory block. The block is either our own buffer or
// an HGLOBAL, so the same objects serve CreateStreamOnHGlobal and the plain memory streams.
#include <platform/storage/storage.h>

#include <cstdint>
#include <memory>

#include "object_out.h"

namespace platform::storage_detail {

class MemoryBlock {
public:
    virtual ~MemoryBlock() = default;
    virtual std::size_t size() const = 0;
    // False if the block cannot grow that far.
    virtual bool resize(std::size_t n) = 0;
    virtual void read(std::size_t at, void* dst, std::size_t n) const = 0;
    virtual void write(std::size_t at, const void* src, std::size_t n) = 0;
};

std::shared_ptr<MemoryBlock> make_vector_block(const void* data, std::size_t size);

// Null when the object cannot be made.
ComPtr<IStream> make_memory_stream(std::shared_ptr<MemoryBlock> block);
ComPtr<ILockBytes> make_memory_lock_bytes(std::shared_ptr<MemoryBlock> block);
// The block behind one of our memory streams or lock bytes, or null for any other object.
std::shared_ptr<MemoryBlock> block_of(IUnknown* obj);

}  // namespace platform::storage_detail
