// Global memory blocks. Each handle points at a block record; the bytes live in a separate
// allocation so that a handle stays valid across GlobalReAlloc. Live handles are tracked, so a
// stale or foreign handle is refused instead of being dereferenced.
#include <platform/com/global.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

struct GlobalBlock {
    unsigned char* data = nullptr;
    SIZE_T size = 0;
    UINT flags = 0;
    UINT locks = 0;
};

namespace {

std::mutex& mtx()
{
    static std::mutex m;
    return m;
}
std::unordered_set<GlobalBlock*>& live()
{
    static std::unordered_set<GlobalBlock*> s;
    return s;
}
std::unordered_map<const void*, GlobalBlock*>& by_data()
{
    static std::unordered_map<const void*, GlobalBlock*> m;
    return m;
}

bool is_live(GlobalBlock* b)
{
    return b && live().count(b) != 0;
}

// At least one byte, so a zero-size block still has an address of its own.
unsigned char* alloc_global_bytes(SIZE_T n, bool zero)
{
    const SIZE_T real = n ? n : 1;
    return static_cast<unsigned char*>(zero ? std::calloc(real, 1) : std::malloc(real));
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    if (dwBytes > (SIZE_T{1} << 40)) return nullptr;
    auto* b = static_cast<GlobalBlock*>(std::malloc(sizeof(GlobalBlock)));
    if (!b) return nullptr;
    new (b) GlobalBlock();
    b->data = alloc_global_bytes(dwBytes, (uFlags & GMEM_ZEROINIT) != 0);
    if (!b->data) {
        std::free(b);
        return nullptr;
    }
    b->size = dwBytes;
    b->flags = uFlags;
    std::lock_guard<std::mutex> lock(mtx());
    try {
        live().insert(b);
        by_data()[b->data] = b;
    } catch (...) {
        live().erase(b);
        std::free(b->data);
        std::free(b);
        return nullptr;
    }
    return b;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags)
{
    std::lock_guard<std::mutex> lock(mtx());
    if (!is_live(hMem)) return nullptr;
    if (uFlags & GMEM_MODIFY) {
        hMem->flags = (hMem->flags & ~GMEM_MOVEABLE) | (uFlags & GMEM_MOVEABLE);
        return hMem;
    }
    if (dwBytes > (SIZE_T{1} << 40)) return nullptr;
    unsigned char* fresh = alloc_global_bytes(dwBytes, false);
    if (!fresh) return nullptr;
    const SIZE_T keep = dwBytes < hMem->size ? dwBytes : hMem->size;
    if (keep) std::memcpy(fresh, hMem->data, keep);
    // New bytes are zeroed whether or not GMEM_ZEROINIT asks: stale heap bytes are never handed out.
    if (dwBytes > keep) std::memset(fresh + keep, 0, dwBytes - keep);
    try {
        by_data()[fresh] = hMem;
    } catch (...) {
        std::free(fresh);
        return nullptr;
    }
    by_data().erase(hMem->data);
    std::free(hMem->data);
    hMem->data = fresh;
    hMem->size = dwBytes;
    return hMem;
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(mtx());
    if (!is_live(hMem)) return nullptr;
    ++hMem->locks;
    return hMem->data;
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(mtx());
    if (!is_live(hMem) || hMem->locks == 0) return FALSE;
    --hMem->locks;
    return hMem->locks != 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(mtx());
    return is_live(hMem) ? hMem->size : 0;
}

UINT GlobalFlags(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(mtx());
    if (!is_live(hMem)) return 0x8000;  // GMEM_INVALID_HANDLE
    return hMem->locks & 0xFF;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    if (!hMem) return nullptr;
    std::lock_guard<std::mutex> lock(mtx());
    if (!is_live(hMem)) return hMem;
    live().erase(hMem);
    by_data().erase(hMem->data);
    std::free(hMem->data);
    hMem->~GlobalBlock();
    std::free(hMem);
    return nullptr;
}

HGLOBAL GlobalHandle(LPCVOID pMem)
{
    std::lock_guard<std::mutex> lock(mtx());
    const auto it = by_data().find(pMem);
    return it == by_data().end() ? nullptr : it->second;
}
