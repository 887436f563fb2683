#pragma once
// Whole records on streams: exact reads and writes, little-endian values read and written byte
// by byte, and the "Contents" stream in which an object keeps its storage form.
#include <platform/storage/storage.h>
#include <platform/storage/stream.h>

#include <cstdint>
#include <span>

namespace common {

// Reads exactly bytes.size() bytes, calling Read again after a partial read. A failing stream's
// error is passed on; a stream that ends early answers STG_E_READFAULT.
HRESULT read_exact(IStream* stream, std::span<std::uint8_t> bytes);
// Writes all bytes, calling Write again after a partial write; a stream that takes nothing more
// answers STG_E_WRITEFAULT.
HRESULT write_all(IStream* stream, std::span<const std::uint8_t> bytes);

// One little-endian value each. A failed read leaves value as it was.
HRESULT read_u8(IStream* stream, std::uint8_t& value);
HRESULT read_i16(IStream* stream, std::int16_t& value);
HRESULT read_u16(IStream* stream, std::uint16_t& value);
HRESULT read_i32(IStream* stream, std::int32_t& value);
HRESULT read_u32(IStream* stream, std::uint32_t& value);
HRESULT read_i64(IStream* stream, std::int64_t& value);
HRESULT read_f32(IStream* stream, float& value);
HRESULT read_f64(IStream* stream, double& value);

HRESULT write_u8(IStream* stream, std::uint8_t value);
HRESULT write_i16(IStream* stream, std::int16_t value);
HRESULT write_u16(IStream* stream, std::uint16_t value);
HRESULT write_i32(IStream* stream, std::int32_t value);
HRESULT write_u32(IStream* stream, std::uint32_t value);
HRESULT write_i64(IStream* stream, std::int64_t value);
HRESULT write_f32(IStream* stream, float value);
HRESULT write_f64(IStream* stream, double value);

// The record of an object kept in the "Contents" stream of a storage: opened for reading, or
// created (replacing any old one) for reading and writing. Both take the stream exclusively.
HRESULT open_contents(IStorage* storage, IStream** out);
HRESULT create_contents(IStorage* storage, IStream** out);

}  // namespace common
