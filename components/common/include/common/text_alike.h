#pragma once
// How much two long texts have alike at their starts and at their ends: what a comparison of
// two snapshots of one document needs to find the part that changed. The common run is compared
// a block at a time, then unit by unit.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace common {

namespace detail {
inline constexpr std::size_t kAlikeBlock = 512;
}

// The units both texts start with.
inline std::size_t alike_from_start(std::u16string_view a, std::u16string_view b)
{
    constexpr std::size_t block = detail::kAlikeBlock;
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i + block <= n && std::memcmp(a.data() + i, b.data() + i, block * sizeof(char16_t)) == 0)
        i += block;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// The units both texts end with, at most `limit`.
inline std::size_t alike_at_end(std::u16string_view a, std::u16string_view b, std::size_t limit)
{
    constexpr std::size_t block = detail::kAlikeBlock;
    const std::size_t n = std::min({a.size(), b.size(), limit});
    const char16_t* const a_end = a.data() + a.size();
    const char16_t* const b_end = b.data() + b.size();
    std::size_t i = 0;
    while (i + block <= n && std::memcmp(a_end - i - block, b_end - i - block, block * sizeof(char16_t)) == 0)
        i += block;
    while (i < n && a_end[-1 - static_cast<std::ptrdiff_t>(i)] == b_end[-1 - static_cast<std::ptrdiff_t>(i)])
        ++i;
    return i;
}

}  // namespace common
