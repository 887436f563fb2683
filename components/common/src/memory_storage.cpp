#include <common/memory_storage.h>
#include <platform/storage/hglobal.h>

namespace common {

HRESULT CreateMemoryStorage(MemoryStorage& out)
{
    MemoryStorage made;
    HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, made.bytes.put());
    if (FAILED(hr)) return hr;
    hr = StgCreateDocfileOnILockBytes(made.bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                      made.storage.put());
    if (FAILED(hr)) return hr;
    out = std::move(made);
    return S_OK;
}

HRESULT OpenMemoryStorage(std::span<const std::uint8_t> image, DWORD mode, MemoryStorage& out)
{
    MemoryStorage made;
    HRESULT hr = platform::create_memory_lock_bytes(image.data(), image.size(), made.bytes.put());
    if (FAILED(hr)) return hr;
    if (FAILED(hr = StgOpenStorageOnILockBytes(made.bytes.get(), nullptr, mode, nullptr, 0, made.storage.put())))
        return hr;
    out = std::move(made);
    return S_OK;
}

HRESULT StorageImage(ILockBytes* bytes, std::vector<std::uint8_t>& image)
{
    if (!bytes) return E_INVALIDARG;
    STATSTG st{};
    HRESULT hr = bytes->Stat(&st, STATFLAG_NONAME);
    if (FAILED(hr)) return hr;
    if (st.cbSize.QuadPart > 0xFFFFFFFFu) return E_OUTOFMEMORY;
    image.resize(static_cast<std::size_t>(st.cbSize.QuadPart));
    ULONG got = 0;
    ULARGE_INTEGER at{};
    if (FAILED(hr = bytes->ReadAt(at, image.data(), static_cast<ULONG>(image.size()), &got))) return hr;
    return got == image.size() ? S_OK : STG_E_READFAULT;
}

}  // namespace common
