#pragma once
// Global memory blocks: GlobalAlloc and friends over our own blocks. An HGLOBAL is an opaque
// handle to a block; GMEM_FIXED and GMEM_MOVEABLE blocks behave alike (they never move while
// locked), GlobalLock counts locks and GlobalSize answers the requested size.
#include <platform/com/types.h>

struct GlobalBlock;
using HGLOBAL = GlobalBlock*;
using HLOCAL = HGLOBAL;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_NOCOMPACT = 0x0010;
constexpr UINT GMEM_NODISCARD = 0x0020;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_DISCARDABLE = 0x0100;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = GMEM_SHARE;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// A new block of dwBytes (zeroed with GMEM_ZEROINIT); null on failure.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// Resizes a block (its handle stays the same); new bytes are zeroed with GMEM_ZEROINIT. A locked
// block may be resized too: pointers from an earlier GlobalLock become invalid. Null on
// failure, leaving the block as it was.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
// A pointer to the block's bytes (never null for a live block, even of size 0); null for a
// null handle.
LPVOID GlobalLock(HGLOBAL hMem);
// FALSE once the lock count is back to zero (as documented), TRUE while still locked.
BOOL GlobalUnlock(HGLOBAL hMem);
SIZE_T GlobalSize(HGLOBAL hMem);
UINT GlobalFlags(HGLOBAL hMem);
// Frees a block; answers null on success and the handle on failure.
HGLOBAL GlobalFree(HGLOBAL hMem);
// The handle of a pointer answered by GlobalLock; null when it is not the start of a block.
HGLOBAL GlobalHandle(LPCVOID pMem);

namespace platform {

// Owns one HGLOBAL.
class GlobalMemory {
public:
    GlobalMemory() noexcept = default;
    explicit GlobalMemory(HGLOBAL h) noexcept : h_(h) {}
    GlobalMemory(const GlobalMemory&) = delete;
    GlobalMemory& operator=(const GlobalMemory&) = delete;
    GlobalMemory(GlobalMemory&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    GlobalMemory& operator=(GlobalMemory&& o) noexcept
    {
        if (this != &o) {
            reset();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    ~GlobalMemory() { reset(); }
    void reset() noexcept
    {
        if (h_) GlobalFree(h_);
        h_ = nullptr;
    }
    HGLOBAL get() const noexcept { return h_; }
    [[nodiscard]] HGLOBAL release() noexcept
    {
        HGLOBAL h = h_;
        h_ = nullptr;
        return h;
    }
    explicit operator bool() const noexcept { return h_ != nullptr; }

private:
    HGLOBAL h_ = nullptr;
};

// Locks a block for the lifetime of the guard.
class GlobalLockGuard {
public:
    explicit GlobalLockGuard(HGLOBAL h) noexcept : h_(h), p_(GlobalLock(h)) {}
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;
    ~GlobalLockGuard()
    {
        if (p_) GlobalUnlock(h_);
    }
    void* get() const noexcept { return p_; }
    SIZE_T size() const noexcept { return GlobalSize(h_); }

private:
    HGLOBAL h_;
    void* p_;
};

}  // namespace platform
