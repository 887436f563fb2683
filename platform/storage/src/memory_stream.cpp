/*
 * Implements in-memory IStream and ILockBytes objects on top of a MemoryBlock, plus a block kept
 * in a vector. The COM objects do the bounds checks and growth, and the block only copies bytes.
 * Writes go through grow_and_write, which enlarges the block before copying; reads are cut to the
 * block's current size. Blocks are held by shared_ptr, so clones see each other's data while
 * keeping their own positions. A private tag IID lets block_of get from a COM pointer back to its
 * block, which is how the HGLOBAL functions find their handle.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "stream_seek.h"
#include "memory_block.h"

namespace platform::storage_detail {
namespace {

// Both classes here answer this IID with the address of their block_ member, so block_of need not
// know which of the two it was given.
constexpr IID kMemoryTag = make_guid("2B9C4E51-7A0D-4C36-8F12-5D0E3A6B7C21");
// Blocks are addressed with 32-bit sizes by the callers that read them back (GlobalSize).
constexpr std::uint64_t kMaxBlock = 0xFFFFFFFFull;

class VectorBlock final : public MemoryBlock {
public:
    // With data the bytes are copied, so the caller's buffer may go away afterwards. Without data
    // the block starts as size zero bytes.
    VectorBlock(const void* data, std::size_t size)
        : bytes_(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + (data ? size : 0))
    {
        if (!data) bytes_.resize(size);
    }
    std::size_t size() const override { return bytes_.size(); }
    bool resize(std::size_t n) override
    {
        try {
            // Capacity at least doubles when it runs out, which keeps a long run of small writes
            // from copying the buffer each time. A failed allocation becomes false, so no
            // exception crosses the COM methods that call this.
            if (n > bytes_.capacity()) bytes_.reserve(std::max(n, bytes_.capacity() * 2));
            bytes_.resize(n);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    // No range check here or in write: the caller must keep at + n within size().
    void read(std::size_t at, void* dst, std::size_t n) const override { std::memcpy(dst, bytes_.data() + at, n); }
    void write(std::size_t at, const void* src, std::size_t n) override { std::memcpy(bytes_.data() + at, src, n); }

private:
    std::vector<std::uint8_t> bytes_;
};

// Writing past the end first grows the block, and the gap reads as zeros. With size 4, at 10 and
// cb 2, the block becomes 12 bytes and bytes 4 to 9 are zero. A write of no bytes returns early
// and never grows the block, even at a far offset.
HRESULT grow_and_write(MemoryBlock& b, std::uint64_t at, const void* pv, ULONG cb)
{
    if (cb == 0) return S_OK;
    const std::uint64_t end = at + cb;
    // For example, 0x20 bytes at 0xFFFFFFF0 would end at 0x100000010, beyond the limit, so nothing
    // is written.
    if (end > kMaxBlock) return STG_E_MEDIUMFULL;
    if (end > b.size() && !b.resize(static_cast<std::size_t>(end))) return STG_E_MEDIUMFULL;
    b.write(static_cast<std::size_t>(at), pv, cb);
    return S_OK;
}

class MemoryStream final : public ComObject<MemoryStream, IStream> {
public:
    explicit MemoryStream(std::shared_ptr<MemoryBlock> b) : block_(std::move(b)) {}
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == kMemoryTag) return answer_tag(this, &block_, ppv);
        return ComObject::query_extra_interface(riid, ppv);
    }
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead) *pcbRead = 0;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        const std::size_t size = block_->size();
        // Seeking or shrinking can leave the position at or past the end. That is a successful
        // read of 0 bytes, and the test also keeps size - pos_ below from wrapping.
        if (pos_ >= size) return S_OK;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(cb, size - pos_));
        block_->read(static_cast<std::size_t>(pos_), pv, n);
        pos_ += n;
        if (pcbRead) *pcbRead = static_cast<ULONG>(n);
        return S_OK;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten) *pcbWritten = 0;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        HRESULT hr = grow_and_write(*block_, pos_, pv, cb);
        // All or nothing: after a failed write the position is unchanged and the count stays 0.
        if (FAILED(hr)) return hr;
        pos_ += cb;
        if (pcbWritten) *pcbWritten = cb;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newpos) override
    {
        return storage_detail::seek_stream(pos_, block_->size(), move, origin, newpos);
    }
    HRESULT SetSize(ULARGE_INTEGER size) override
    {
        if (size.QuadPart > kMaxBlock) return STG_E_MEDIUMFULL;
        // Shrinking leaves pos_ alone, here and in any clone; Read and CopyTo cope with a position
        // past the end.
        return block_->resize(static_cast<std::size_t>(size.QuadPart)) ? S_OK : STG_E_MEDIUMFULL;
    }
    HRESULT CopyTo(IStream* dest, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override
    {
        if (pcbRead) pcbRead->QuadPart = 0;
        if (pcbWritten) pcbWritten->QuadPart = 0;
        if (!dest) return STG_E_INVALIDPOINTER;
        std::uint64_t read = 0, written = 0;
        std::vector<std::uint8_t> chunk;
        HRESULT hr = S_OK;
        std::uint64_t left = cb.QuadPart;
        while (left > 0) {
            // The size is read again on each pass, because dest may be a clone writing to this
            // same block.
            const std::size_t size = block_->size();
            if (pos_ >= size) break;
            // At most 1 MiB at a time, so copying 2.5 MiB takes passes of 1, 1 and 0.5 MiB. The
            // bytes go through chunk and not straight from the block, whose storage may move if
            // dest's write grows it.
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>({left, size - pos_, 1u << 20}));
            chunk.resize(n);
            block_->read(static_cast<std::size_t>(pos_), chunk.data(), n);
            // The position advances before the write, so after a failed write it already stands
            // past the piece that was read.
            pos_ += n;
            read += n;
            left -= n;
            ULONG put = 0;
            hr = dest->Write(chunk.data(), static_cast<ULONG>(n), &put);
            written += put;
            if (FAILED(hr)) break;
        }
        if (pcbRead) pcbRead->QuadPart = read;
        if (pcbWritten) pcbWritten->QuadPart = written;
        return hr;
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* st, DWORD) override
    {
        // The flag is ignored because there is no name to give: pwcsName stays null and the caller
        // has nothing to free.
        if (!st) return STG_E_INVALIDPOINTER;
        *st = STATSTG{};
        st->type = STGTY_STREAM;
        st->cbSize.QuadPart = block_->size();
        st->grfMode = STGM_READWRITE;
        return S_OK;
    }
    HRESULT Clone(IStream** out) override
    {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = nullptr;
        // Only the block is shared. Either stream can be released first, since each holds its own
        // reference to it.
        auto c = MemoryStream::make(block_);
        if (c) c->pos_ = pos_;
        return hand_out(std::move(c), out, E_OUTOFMEMORY);
    }

private:
    std::shared_ptr<MemoryBlock> block_;
    std::uint64_t pos_ = 0;
};

class MemoryLockBytes final : public ComObject<MemoryLockBytes, ILockBytes> {
public:
    explicit MemoryLockBytes(std::shared_ptr<MemoryBlock> b) : block_(std::move(b)) {}
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == kMemoryTag) return answer_tag(this, &block_, ppv);
        return ComObject::query_extra_interface(riid, ppv);
    }
    HRESULT ReadAt(ULARGE_INTEGER off, void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead) *pcbRead = 0;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        const std::size_t size = block_->size();
        // As in a stream's Read, an offset at or past the end gives S_OK with 0 bytes.
        if (off.QuadPart >= size) return S_OK;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(cb, size - off.QuadPart));
        block_->read(static_cast<std::size_t>(off.QuadPart), pv, n);
        if (pcbRead) *pcbRead = static_cast<ULONG>(n);
        return S_OK;
    }
    HRESULT WriteAt(ULARGE_INTEGER off, const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten) *pcbWritten = 0;
        if (!pv && cb) return STG_E_INVALIDPOINTER;
        HRESULT hr = grow_and_write(*block_, off.QuadPart, pv, cb);
        if (SUCCEEDED(hr) && pcbWritten) *pcbWritten = cb;
        return hr;
    }
    HRESULT Flush() override { return S_OK; }
    HRESULT SetSize(ULARGE_INTEGER cb) override
    {
        if (cb.QuadPart > kMaxBlock) return STG_E_MEDIUMFULL;
        return block_->resize(static_cast<std::size_t>(cb.QuadPart)) ? S_OK : STG_E_MEDIUMFULL;
    }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* st, DWORD) override
    {
        if (!st) return STG_E_INVALIDPOINTER;
        *st = STATSTG{};
        st->type = STGTY_LOCKBYTES;
        st->cbSize.QuadPart = block_->size();
        st->grfMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
        return S_OK;
    }

private:
    std::shared_ptr<MemoryBlock> block_;
};

}  // namespace

std::shared_ptr<MemoryBlock> make_vector_block(const void* data, std::size_t size)
{
    return std::make_shared<VectorBlock>(data, size);
}

ComPtr<IStream> make_memory_stream(std::shared_ptr<MemoryBlock> block)
{
    // The pointer from make is a temporary that drops its reference when the statement ends; the
    // returned ComPtr holds one of its own. A failed make passes through as null.
    return ComPtr<IStream>(MemoryStream::make(std::move(block)).get());
}

ComPtr<ILockBytes> make_memory_lock_bytes(std::shared_ptr<MemoryBlock> block)
{
    return ComPtr<ILockBytes>(MemoryLockBytes::make(std::move(block)).get());
}

std::shared_ptr<MemoryBlock> block_of(IUnknown* obj)
{
    if (!obj) return nullptr;
    void* p = nullptr;
    // Objects that don't know the tag refuse it, which is the normal answer for foreign streams
    // and not an error.
    if (FAILED(obj->QueryInterface(kMemoryTag, &p)) || !p) return nullptr;
    // The tag answers the block member; the reference QueryInterface added is given back.
    std::shared_ptr<MemoryBlock> b = *static_cast<std::shared_ptr<MemoryBlock>*>(p);
    // Released only after the shared_ptr was copied, since p points into the object. The copy then
    // keeps the block alive by itself.
    obj->Release();
    return b;
}

}  // namespace platform::storage_detail

namespace platform {

HRESULT create_memory_stream(const void* data, std::size_t size, IStream** out)
{
    if (!out) return E_POINTER;
    // Making the block or the object may throw; the exception is turned into E_OUTOFMEMORY here so
    // that it does not reach the caller.
    try {
        *out = storage_detail::make_memory_stream(storage_detail::make_vector_block(data, size)).detach();
        if (!*out) return E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT create_memory_lock_bytes(const void* data, std::size_t size, ILockBytes** out)
{
    if (!out) return E_POINTER;
    try {
        *out = storage_detail::make_memory_lock_bytes(storage_detail::make_vector_block(data, size)).detach();
        if (!*out) return E_OUTOFMEMORY;
    } catch (const std::bad_alloc&) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

}  // namespace platform
