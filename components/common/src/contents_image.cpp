#include <common/contents_image.h>
#include <common/memory_storage.h>
#include <common/stream_io.h>
#include <platform/com/global.h>
#include <platform/storage/hglobal.h>

#include <cstring>

namespace common {

HRESULT write_contents_image(const std::function<HRESULT(IStream*)>& write, std::vector<std::uint8_t>& image)
{
    MemoryStorage memory;
    platform::ComPtr<IStream> stream;
    HRESULT hr = CreateMemoryStorage(memory);
    platform::ComPtr<ILockBytes>& bytes = memory.bytes;
    platform::ComPtr<IStorage>& storage = memory.storage;
    if (SUCCEEDED(hr)) hr = create_contents(storage.get(), stream.put());
    if (SUCCEEDED(hr)) hr = write(stream.get());
    if (FAILED(hr)) return hr;
    stream.reset();
    if (hr = storage->Commit(STGC_OVERWRITE); FAILED(hr)) return hr;
    storage.reset();

    STATSTG st{};
    HGLOBAL block = nullptr;
    if (hr = bytes->Stat(&st, STATFLAG_NONAME); FAILED(hr)) return hr;
    if (hr = GetHGlobalFromILockBytes(bytes.get(), &block); FAILED(hr)) return hr;
    if (!block || st.cbSize.QuadPart > GlobalSize(block)) return E_FAIL;
    const auto size = static_cast<std::size_t>(st.cbSize.QuadPart);
    std::vector<std::uint8_t> copy(size);
    const void* data = GlobalLock(block);
    if (!data) return E_OUTOFMEMORY;
    if (size) std::memcpy(copy.data(), data, size);
    GlobalUnlock(block);
    image = std::move(copy);
    return S_OK;
}

HRESULT open_contents_image(std::span<const std::uint8_t> image, platform::ComPtr<IStorage>& storage,
                            platform::ComPtr<IStream>& stream)
{
    platform::ComPtr<ILockBytes> bytes;
    HRESULT hr = platform::create_memory_lock_bytes(image.data(), image.size(), bytes.put());
    if (SUCCEEDED(hr))
        hr = StgOpenStorageOnILockBytes(bytes.get(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                        storage.put());
    if (SUCCEEDED(hr)) hr = open_contents(storage.get(), stream.put());
    return hr;
}

}  // namespace common
