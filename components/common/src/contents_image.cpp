#include <common/contents_image.h>
#include <common/memory_storage.h>
#include <common/stream_io.h>

namespace common {

HRESULT write_contents_image(const std::function<HRESULT(IStream*)>& write, std::vector<std::uint8_t>& image)
{
    MemoryStorage memory;
    platform::ComPtr<IStream> stream;
    HRESULT hr = CreateMemoryStorage(memory);
    if (SUCCEEDED(hr)) hr = create_contents(memory.storage.get(), stream.put());
    if (SUCCEEDED(hr)) hr = write(stream.get());
    if (FAILED(hr)) return hr;
    stream.reset();
    if (hr = memory.storage->Commit(STGC_OVERWRITE); FAILED(hr)) return hr;
    memory.storage.reset();
    std::vector<std::uint8_t> copy;
    if (hr = StorageImage(memory.bytes.get(), copy); FAILED(hr)) return hr;
    image = std::move(copy);
    return S_OK;
}

HRESULT open_contents_image(std::span<const std::uint8_t> image, platform::ComPtr<IStorage>& storage,
                            platform::ComPtr<IStream>& stream)
{
    MemoryStorage memory;
    HRESULT hr = OpenMemoryStorage(image, STGM_READ | STGM_SHARE_EXCLUSIVE, memory);
    if (SUCCEEDED(hr)) hr = open_contents(memory.storage.get(), stream.put());
    if (SUCCEEDED(hr)) storage = memory.storage;
    return hr;
}

}  // namespace common
