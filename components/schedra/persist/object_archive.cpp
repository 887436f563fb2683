/*
 * Carries one object through an archive as a counted block, with a compound file in memory between
 * them: the object deals only with a storage, the archive only with bytes.
 */
#include "object_archive.h"

#include <common/memory_storage.h>
#include <platform/com/com_ptr.h>
#include <platform/com/ole.h>

#include <cstdint>
#include <vector>

namespace schedra {

using platform::ComPtr;

HRESULT SaveObjectToArchive(platform::Archive& ar, IUnknown* object, BOOL fSameAsLoad)
{
    if (!object) {
        ar << std::uint32_t{0};
        return S_OK;
    }
    common::MemoryStorage memory;
    HRESULT hr = common::CreateMemoryStorage(memory);
    if (FAILED(hr)) return hr;
    ComPtr<IPersistStorage> persist;
    if (FAILED(object->QueryInterface(IID_IPersistStorage, persist.put_void())) || !persist) return E_NOINTERFACE;
    if (FAILED(hr = persist->Save(memory.storage.get(), fSameAsLoad))) return hr;
    // Save leaves the object barred from writing to its storage; this call ends that state.
    if (FAILED(hr = persist->SaveCompleted(memory.storage.get()))) return hr;
    // The root is committed before its bytes are copied, so that the image holds what the object
    // wrote.
    if (FAILED(hr = memory.storage->Commit(STGC_OVERWRITE))) return hr;
    std::vector<std::uint8_t> image;
    if (FAILED(hr = common::StorageImage(memory.bytes.get(), image))) return hr;
    ar << static_cast<std::uint32_t>(image.size());
    ar.write(image.data(), image.size());
    return S_OK;
}

HRESULT LoadObjectFromArchive(platform::Archive& ar, IUnknown* object)
{
    std::uint32_t size = 0;
    ar >> size;
    if (size == 0) return S_OK;
    if (size > ar.remaining()) throw platform::ArchiveException(platform::ArchiveException::endOfFile);
    std::vector<std::uint8_t> image(size);
    // The image is consumed before the object is examined: with N = 512 the archive has moved 516
    // bytes even when E_NOINTERFACE follows.
    ar.read_exact(image.data(), image.size());
    common::MemoryStorage memory;
    HRESULT hr = common::OpenMemoryStorage(image, STGM_READ | STGM_SHARE_EXCLUSIVE, memory);
    if (FAILED(hr)) return hr;
    ComPtr<IPersistStorage> persist;
    if (!object || FAILED(object->QueryInterface(IID_IPersistStorage, persist.put_void())) || !persist)
        return E_NOINTERFACE;
    return persist->Load(memory.storage.get());
}

}  // namespace schedra
