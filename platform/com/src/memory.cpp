#include <platform/com/large_pages.h>
#include <platform/com/memory.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#if defined(__linux__)
#include <sys/mman.h>
#endif

LPVOID CoTaskMemAlloc(SIZE_T cb) { return std::malloc(cb ? cb : 1); }
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb) { return std::realloc(pv, cb ? cb : 1); }
void CoTaskMemFree(LPVOID pv) { std::free(pv); }

namespace {

// The block: 4 spare bytes (keeps the text 8-byte aligned), the 32-bit byte length, the text,
// and a two-byte NUL.
constexpr std::size_t kHeader = 8;
constexpr std::size_t kMaxBytes = std::numeric_limits<std::uint32_t>::max() - 16;

BSTR alloc_bytes(const void* src, std::size_t bytes)
{
    if (bytes > kMaxBytes) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(kHeader + bytes + 2));
    if (!block) return nullptr;
    const auto len = static_cast<std::uint32_t>(bytes);
    std::memcpy(block + 4, &len, 4);
    if (src && bytes)
        std::memcpy(block + kHeader, src, bytes);
    else if (bytes)
        std::memset(block + kHeader, 0, bytes);
    block[kHeader + bytes] = 0;
    block[kHeader + bytes + 1] = 0;
    return reinterpret_cast<BSTR>(block + kHeader);
}

unsigned char* block_of(BSTR b) { return reinterpret_cast<unsigned char*>(b) - kHeader; }

}  // namespace

BSTR SysAllocString(const OLECHAR* psz)
{
    if (!psz) return nullptr;
    return SysAllocStringLen(psz, static_cast<UINT>(std::char_traits<char16_t>::length(psz)));
}

BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch)
{
    return alloc_bytes(pch, static_cast<std::size_t>(cch) * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* psz, UINT len) { return alloc_bytes(psz, len); }

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* pch, UINT cch)
{
    if (!pbstr) return FALSE;
    BSTR fresh = SysAllocStringLen(pch, cch);
    if (!fresh) return FALSE;
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz)
{
    if (!psz) return SysReAllocStringLen(pbstr, nullptr, 0);
    return SysReAllocStringLen(pbstr, psz, static_cast<UINT>(std::char_traits<char16_t>::length(psz)));
}

void SysFreeString(BSTR bstr)
{
    if (bstr) std::free(block_of(bstr));
}

UINT SysStringByteLen(BSTR bstr)
{
    if (!bstr) return 0;
    std::uint32_t len;
    std::memcpy(&len, block_of(bstr) + 4, 4);
    return len;
}

UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / sizeof(OLECHAR); }

namespace platform {

void ask_for_large_pages([[maybe_unused]] void* block, [[maybe_unused]] std::size_t size) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    if (size < 2 * kLargePage) return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (start + size) & ~(kLargePage - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

namespace detail {

BSTR bstr_reserve(std::size_t capacity) noexcept
{
    if (capacity > kMaxBytes / 2) return nullptr;
    const std::size_t size = kHeader + capacity * 2 + 2;
    auto* block = static_cast<unsigned char*>(std::malloc(size));
    if (block) ask_for_large_pages(block, size);
    return block ? reinterpret_cast<BSTR>(block + kHeader) : nullptr;
}

BSTR bstr_settle(BSTR b, std::size_t length) noexcept
{
    unsigned char* block = block_of(b);
    // Shrinking gives the tail back in place; should it fail, the larger block still serves.
    if (void* smaller = std::realloc(block, kHeader + length * 2 + 2)) block = static_cast<unsigned char*>(smaller);
    const auto bytes = static_cast<std::uint32_t>(length * 2);
    std::memcpy(block + 4, &bytes, 4);
    block[kHeader + bytes] = 0;
    block[kHeader + bytes + 1] = 0;
    return reinterpret_cast<BSTR>(block + kHeader);
}

}  // namespace detail

BSTR bstr_from(std::u16string_view s)
{
    if (s.size() > kMaxBytes / 2) return nullptr;
    return SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
}

}  // namespace platform
