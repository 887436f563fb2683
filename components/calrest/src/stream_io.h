#pragma once
// Whole records on streams: exact reads and writes of little-endian values, and the "Contents"
// stream through which the objects' storage form is kept.
#include <platform/storage/storage.h>
#include <platform/storage/stream.h>

#include <cstdint>
#include <span>

namespace calrest {

// Reads exactly bytes.size() bytes. A failing stream's error is passed on; a stream that ends
// early answers STG_E_READFAULT.
HRESULT read_exact(IStream* stream, std::span<std::uint8_t> bytes);
// Writes all bytes; a short write answers STG_E_WRITEFAULT.
HRESULT write_all(IStream* stream, std::span<const std::uint8_t> bytes);

HRESULT read_i16(IStream* stream, std::int16_t& value);
HRESULT read_u32(IStream* stream, std::uint32_t& value);
HRESULT write_i16(IStream* stream, std::int16_t value);
HRESULT write_u32(IStream* stream, std::uint32_t value);

// The record of an object kept in the "Contents" stream of a storage.
HRESULT open_contents(IStorage* storage, IStream** out);
HRESULT create_contents(IStorage* storage, IStream** out);

}  // namespace calrest
