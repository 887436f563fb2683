// Memory streams and lock bytes whose bytes live in an HGLOBAL, so that a caller can hand the
// block on (clipboard, registry) after writing through the stream.
#include <platform/storage/hglobal.h>

#include <algorithm>
#include <cstring>

#include "memory_block.h"

namespace platform::storage_detail {
namespace {

class GlobalBlockImpl final : public MemoryBlock {
public:
    // An existing block counts as data in full: the stream's first size is whatever GlobalSize
    // reports.
    GlobalBlockImpl(HGLOBAL h, bool owned) : h_(h), owned_(owned), size_(GlobalSize(h)) {}
    ~GlobalBlockImpl() override
    {
        if (owned_) GlobalFree(h_);
    }
    HGLOBAL handle() const { return h_; }
    std::size_t size() const override { return size_; }
    // size_ is the data's length and GlobalSize the capacity. Shrinking only lowers size_. Growing
    // past a capacity of 100 to 101 asks for 150, and to 400 asks for 400; if the larger request
    // fails, exactly n is tried.
    bool resize(std::size_t n) override
    {
        const std::size_t cap = GlobalSize(h_);
        if (n > cap) {
            // Grow ahead of need so that many small writes do not copy the block each time.
            std::size_t want = std::max(n, cap + cap / 2);
            if (!GlobalReAlloc(h_, want, GMEM_MOVEABLE) && !GlobalReAlloc(h_, want = n, GMEM_MOVEABLE)) return false;
        }
        // Bytes past size_ may be left over from before a shrink. Going from 10 to 4 and then to 8
        // must show zeros in bytes 4 to 7, not the old data.
        if (n > size_) {
            GlobalLockGuard g(h_);
            if (!g.get()) return false;
            std::memset(static_cast<std::uint8_t*>(g.get()) + size_, 0, n - size_);
        }
        size_ = n;
        return true;
    }
    // The range is not checked here: callers keep at + n within size().
    void read(std::size_t at, void* dst, std::size_t n) const override
    {
        GlobalLockGuard g(h_);
        if (g.get()) std::memcpy(dst, static_cast<const std::uint8_t*>(g.get()) + at, n);
    }
    void write(std::size_t at, const void* src, std::size_t n) override
    {
        GlobalLockGuard g(h_);
        if (g.get()) std::memcpy(static_cast<std::uint8_t*>(g.get()) + at, src, n);
    }
    // Trims the block to the data, for readers that go by GlobalSize.
    void trim()
    {
        if (GlobalSize(h_) != size_) GlobalReAlloc(h_, size_, GMEM_MOVEABLE);
    }

private:
    HGLOBAL h_;
    bool owned_;
    std::size_t size_;
};

// Without a handle an empty moveable block is made, which later writes grow. Ownership follows del
// in both cases, so with FALSE the block outlives the stream and the caller has to free it.
HRESULT make_block(HGLOBAL h, BOOL del, std::shared_ptr<MemoryBlock>& out)
{
    bool owned = del != FALSE;
    if (!h) {
        h = GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, 0);
        if (!h) return E_OUTOFMEMORY;
    }
    try {
        out = std::make_shared<GlobalBlockImpl>(h, owned);
    } catch (const std::bad_alloc&) {
        if (owned) GlobalFree(h);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT handle_of(IUnknown* obj, HGLOBAL* out)
{
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // The cast fails for a memory stream over a plain buffer, and block_of gives null for foreign
    // objects; both end as E_INVALIDARG.
    auto b = std::dynamic_pointer_cast<GlobalBlockImpl>(block_of(obj));
    if (!b) return E_INVALIDARG;
    // The slack from growing ahead is cut off before the handle leaves. Ownership does not change
    // hands here.
    b->trim();
    *out = b->handle();
    return S_OK;
}

}  // namespace
}  // namespace platform::storage_detail

using namespace platform::storage_detail;

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, IStream** ppstm)
{
    if (!ppstm) return E_INVALIDARG;
    *ppstm = nullptr;
    std::shared_ptr<MemoryBlock> b;
    HRESULT hr = make_block(hGlobal, fDeleteOnRelease, b);
    if (FAILED(hr)) return hr;
    *ppstm = make_memory_stream(std::move(b)).detach();
    // If no stream could be made, the block's last reference is already gone, and an owned handle
    // was freed with it.
    return *ppstm ? S_OK : E_OUTOFMEMORY;
}

HRESULT GetHGlobalFromStream(IStream* pstm, HGLOBAL* phglobal)
{
    return handle_of(pstm, phglobal);
}

HRESULT CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, ILockBytes** pplkbyt)
{
    if (!pplkbyt) return E_INVALIDARG;
    *pplkbyt = nullptr;
    std::shared_ptr<MemoryBlock> b;
    HRESULT hr = make_block(hGlobal, fDeleteOnRelease, b);
    if (FAILED(hr)) return hr;
    *pplkbyt = make_memory_lock_bytes(std::move(b)).detach();
    return *pplkbyt ? S_OK : E_OUTOFMEMORY;
}

HRESULT GetHGlobalFromILockBytes(ILockBytes* plkbyt, HGLOBAL* phglobal)
{
    return handle_of(plkbyt, phglobal);
}
