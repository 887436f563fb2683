#pragma once
// Whether a stream still holds a number of bytes past its position: readers ask before they
// allocate for a count or length they have just read, so that a damaged count fails at once
// instead of reserving memory for bytes that are not there.
#include <platform/storage/stream.h>

#include <cstdint>

namespace common {

// True when the stream holds at least n more bytes, or when it cannot tell (a stream without
// position or size answers in its reads instead).
inline bool StreamHolds(IStream* stream, std::uint64_t n)
{
    if (!stream) return false;
    LARGE_INTEGER zero{};
    ULARGE_INTEGER at{};
    STATSTG st{};
    if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &at)) || FAILED(stream->Stat(&st, STATFLAG_NONAME))) return true;
    const std::uint64_t size = st.cbSize.QuadPart;
    return at.QuadPart <= size && size - at.QuadPart >= n;
}

}  // namespace common
