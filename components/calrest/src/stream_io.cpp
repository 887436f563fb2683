#include "stream_io.h"

#include <algorithm>

namespace calrest {

namespace {

constexpr const OLECHAR* kContents = u"Contents";

}  // namespace

HRESULT read_exact(IStream* stream, std::span<std::uint8_t> bytes)
{
    if (!stream) return E_POINTER;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ULONG got = 0;
        const ULONG want = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - done, 0x40000000));
        const HRESULT hr = stream->Read(bytes.data() + done, want, &got);
        if (FAILED(hr)) return hr;
        if (got == 0) return STG_E_READFAULT;
        done += got;
    }
    return S_OK;
}

HRESULT write_all(IStream* stream, std::span<const std::uint8_t> bytes)
{
    if (!stream) return E_POINTER;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ULONG put = 0;
        const ULONG want = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - done, 0x40000000));
        const HRESULT hr = stream->Write(bytes.data() + done, want, &put);
        if (FAILED(hr)) return hr;
        if (put == 0) return STG_E_WRITEFAULT;
        done += put;
    }
    return S_OK;
}

HRESULT read_i16(IStream* stream, std::int16_t& value)
{
    std::uint8_t b[2];
    const HRESULT hr = read_exact(stream, b);
    if (SUCCEEDED(hr)) value = static_cast<std::int16_t>(b[0] | (b[1] << 8));
    return hr;
}

HRESULT read_u32(IStream* stream, std::uint32_t& value)
{
    std::uint8_t b[4];
    const HRESULT hr = read_exact(stream, b);
    if (SUCCEEDED(hr))
        value = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return hr;
}

HRESULT write_i16(IStream* stream, std::int16_t value)
{
    const auto v = static_cast<std::uint16_t>(value);
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)};
    return write_all(stream, b);
}

HRESULT write_u32(IStream* stream, std::uint32_t value)
{
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
                               static_cast<std::uint8_t>((value >> 16) & 0xFF), static_cast<std::uint8_t>(value >> 24)};
    return write_all(stream, b);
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

}  // namespace calrest
