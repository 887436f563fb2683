#pragma once
// The seek rule every stream of this library follows: a move from the start, the current
// position or the end; a target before the start (or beyond what 64 bits hold) is refused.
#include <platform/storage/stream.h>

#include <cstdint>

namespace platform::storage_detail {

inline HRESULT seek_stream(std::uint64_t& pos, std::uint64_t size, LARGE_INTEGER move, DWORD origin,
                           ULARGE_INTEGER* newpos)
{
    std::int64_t base;
    switch (origin) {
    case STREAM_SEEK_SET:
        base = 0;
        break;
    case STREAM_SEEK_CUR:
        base = static_cast<std::int64_t>(pos);
        break;
    case STREAM_SEEK_END:
        base = static_cast<std::int64_t>(size);
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    std::int64_t target = 0;
    if (__builtin_add_overflow(base, move.QuadPart, &target) || target < 0) return STG_E_INVALIDFUNCTION;
    pos = static_cast<std::uint64_t>(target);
    if (newpos) newpos->QuadPart = pos;
    return S_OK;
}

}  // namespace platform::storage_detail
