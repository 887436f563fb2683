#include "common/stream_io.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "common/stream_read_buffer.h"
#include "common/stream_write_buffer.h"

namespace common {

namespace {

constexpr const OLECHAR* kContents = u"Contents";
// The largest piece handed to one Read or Write call, well inside a ULONG.
constexpr std::size_t kMaxPiece = 0x40000000;

template <typename U> U load_le(const std::uint8_t* b)
{
    U v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // The bytes as they lie: a single load, where the loop below is one per byte.
        std::memcpy(&v, b, sizeof v);
    } else {
        for (std::size_t i = 0; i < sizeof(U); ++i)
            v |= static_cast<U>(static_cast<U>(b[i]) << (8 * i));
    }
    return v;
}

template <typename U> void store_le(std::uint8_t* b, U v)
{
    for (std::size_t i = 0; i < sizeof(U); ++i)
        b[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

// T travels as the unsigned integer U of the same width.
template <typename T, typename U> HRESULT read_le(IStream* stream, T& value)
{
    static_assert(sizeof(T) == sizeof(U));
    std::uint8_t b[sizeof(U)];
    if (!StreamReadBuffer::take(stream, b, sizeof b))
        if (const HRESULT hr = read_exact(stream, b); FAILED(hr)) return hr;
    value = std::bit_cast<T>(load_le<U>(b));
    return S_OK;
}

template <typename T, typename U> HRESULT write_le(IStream* stream, T value)
{
    static_assert(sizeof(T) == sizeof(U));
    std::uint8_t b[sizeof(U)];
    store_le<U>(b, std::bit_cast<U>(value));
    return write_all(stream, b);
}

}  // namespace

HRESULT read_exact(IStream* stream, std::span<std::uint8_t> bytes)
{
    if (!stream) return E_POINTER;
    if (StreamReadBuffer::take(stream, bytes.data(), bytes.size())) return S_OK;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ULONG got = 0;
        const ULONG want = static_cast<ULONG>(std::min(bytes.size() - done, kMaxPiece));
        const HRESULT hr = stream->Read(bytes.data() + done, want, &got);
        if (FAILED(hr)) return hr;
        if (got == 0) return STG_E_READFAULT;
        done += std::min<std::size_t>(got, want);
    }
    return S_OK;
}

HRESULT write_all(IStream* stream, std::span<const std::uint8_t> bytes)
{
    if (!stream) return E_POINTER;
    if (StreamWriteBuffer::put(stream, bytes.data(), bytes.size())) return S_OK;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ULONG put = 0;
        const ULONG want = static_cast<ULONG>(std::min(bytes.size() - done, kMaxPiece));
        const HRESULT hr = stream->Write(bytes.data() + done, want, &put);
        if (FAILED(hr)) return hr;
        if (put == 0) return STG_E_WRITEFAULT;
        done += std::min<std::size_t>(put, want);
    }
    return S_OK;
}

HRESULT read_u8(IStream* stream, std::uint8_t& value)
{
    return read_le<std::uint8_t, std::uint8_t>(stream, value);
}
HRESULT read_i16(IStream* stream, std::int16_t& value)
{
    return read_le<std::int16_t, std::uint16_t>(stream, value);
}
HRESULT read_u16(IStream* stream, std::uint16_t& value)
{
    return read_le<std::uint16_t, std::uint16_t>(stream, value);
}
HRESULT read_i32(IStream* stream, std::int32_t& value)
{
    return read_le<std::int32_t, std::uint32_t>(stream, value);
}
HRESULT read_u32(IStream* stream, std::uint32_t& value)
{
    return read_le<std::uint32_t, std::uint32_t>(stream, value);
}
HRESULT read_i64(IStream* stream, std::int64_t& value)
{
    return read_le<std::int64_t, std::uint64_t>(stream, value);
}
HRESULT read_f32(IStream* stream, float& value)
{
    return read_le<float, std::uint32_t>(stream, value);
}
HRESULT read_f64(IStream* stream, double& value)
{
    return read_le<double, std::uint64_t>(stream, value);
}

HRESULT write_u8(IStream* stream, std::uint8_t value)
{
    return write_le<std::uint8_t, std::uint8_t>(stream, value);
}
HRESULT write_i16(IStream* stream, std::int16_t value)
{
    return write_le<std::int16_t, std::uint16_t>(stream, value);
}
HRESULT write_u16(IStream* stream, std::uint16_t value)
{
    return write_le<std::uint16_t, std::uint16_t>(stream, value);
}
HRESULT write_i32(IStream* stream, std::int32_t value)
{
    return write_le<std::int32_t, std::uint32_t>(stream, value);
}
HRESULT write_u32(IStream* stream, std::uint32_t value)
{
    return write_le<std::uint32_t, std::uint32_t>(stream, value);
}
HRESULT write_i64(IStream* stream, std::int64_t value)
{
    return write_le<std::int64_t, std::uint64_t>(stream, value);
}
HRESULT write_f32(IStream* stream, float value)
{
    return write_le<float, std::uint32_t>(stream, value);
}
HRESULT write_f64(IStream* stream, double value)
{
    return write_le<double, std::uint64_t>(stream, value);
}

HRESULT open_contents(IStorage* storage, IStream** out)
{
    if (!storage || !out) return E_POINTER;
    return storage->OpenStream(kContents, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, out);
}

HRESULT create_contents(IStorage* storage, IStream** out)
{
    if (!storage || !out) return E_POINTER;
    return storage->CreateStream(kContents, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, out);
}

}  // namespace common
