#pragma once
// The image of a small compound file built in memory whose "Contents" stream holds one record,
// as objects keep their state in binary registry values.
#include <platform/com/com_ptr.h>
#include <platform/storage/storage.h>
#include <platform/storage/stream.h>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace common {

// Builds the image: a compound file on global memory with a "Contents" stream into which
// `write` puts the record. The first failure is answered; `image` is filled only on success.
HRESULT write_contents_image(const std::function<HRESULT(IStream*)>& write, std::vector<std::uint8_t>& image);

// Opens an image (the bytes are copied) and answers its storage and its "Contents" stream for
// reading; keep the storage while the stream is read. A damaged image answers the storage's
// error.
HRESULT open_contents_image(std::span<const std::uint8_t> image, platform::ComPtr<IStorage>& storage,
                            platform::ComPtr<IStream>& stream);

}  // namespace common
