#pragma once
// Reading and writing whole records on streams, and the "Contents" stream of a storage.
#include <platform/storage/storage.h>
#include <platform/storage/stream.h>

#include <span>

namespace penline {

// Reads exactly bytes.size() bytes. A failing stream's error is passed on; a stream that ends
// early answers STG_E_READFAULT.
HRESULT read_exact(IStream* stream, std::span<BYTE> bytes);
// Writes all bytes; a short write answers STG_E_WRITEFAULT.
HRESULT write_all(IStream* stream, std::span<const BYTE> bytes);

// The record of an object kept in the "Contents" stream of a storage.
HRESULT open_contents(IStorage* storage, IStream** out);
HRESULT create_contents(IStorage* storage, IStream** out);

}  // namespace penline
