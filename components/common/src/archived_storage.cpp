#include <common/archived_storage.h>
#include <common/contents_image.h>
#include <common/memory_storage.h>
#include <platform/com/com_ptr.h>
#include <platform/storage/ole_persist.h>

#include <limits>

namespace common {

namespace {

// An object's storage saved as OleSave does it, with the storage committed and its image taken.
HRESULT persist_storage_image(IPersistStorage* persist, std::vector<std::uint8_t>& image)
{
    MemoryStorage memory;
    HRESULT hr = CreateMemoryStorage(memory);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = OleSave(persist, memory.storage.get(), TRUE))) return hr;
    // Neither the completion nor the commit decides: the image is what the storage holds now.
    persist->SaveCompleted(memory.storage.get());
    memory.storage->Commit(STGC_OVERWRITE);
    memory.storage.reset();
    return StorageImage(memory.bytes.get(), image);
}

}  // namespace

HRESULT ObjectStorageImage(IUnknown* object, std::vector<std::uint8_t>& image)
{
    if (!object) return E_POINTER;
    std::vector<std::uint8_t> made;
    HRESULT hr = S_OK;
    platform::ComPtr<IPersistStorage> storage_face;
    platform::ComPtr<IPersistStreamInit> stream_init_face;
    platform::ComPtr<IPersistStream> stream_face;
    if (SUCCEEDED(object->QueryInterface(IID_IPersistStorage, storage_face.put_void())) && storage_face) {
        hr = persist_storage_image(storage_face.get(), made);
    } else if (SUCCEEDED(object->QueryInterface(IID_IPersistStreamInit, stream_init_face.put_void())) &&
               stream_init_face) {
        hr = write_contents_image(
            [&](IStream* contents) {
                CLSID clsid{};
                HRESULT step = stream_init_face->GetClassID(&clsid);
                if (SUCCEEDED(step)) step = WriteClassStm(contents, clsid);
                if (SUCCEEDED(step)) step = stream_init_face->Save(contents, TRUE);
                return step;
            },
            made);
    } else if (SUCCEEDED(object->QueryInterface(IID_IPersistStream, stream_face.put_void())) && stream_face) {
        hr = write_contents_image([&](IStream* contents) { return OleSaveToStream(stream_face.get(), contents); },
                                  made);
    } else {
        image.clear();
        return S_FALSE;
    }
    if (FAILED(hr)) return hr;
    image = std::move(made);
    return S_OK;
}

HRESULT WriteArchivedImage(platform::Archive& ar, std::span<const std::uint8_t> image)
{
    if (image.size() > std::numeric_limits<std::uint32_t>::max()) return STG_E_MEDIUMFULL;
    ar << static_cast<std::uint32_t>(image.size());
    if (!image.empty()) ar.write(image.data(), image.size());
    return S_OK;
}

HRESULT ReadArchivedImage(platform::Archive& ar, std::vector<std::uint8_t>& image)
{
    std::uint32_t size = 0;
    ar >> size;
    // The count is checked against what is there before anything is allocated for it.
    if (size > ar.remaining()) return E_FAIL;
    std::vector<std::uint8_t> bytes(size);
    if (size && ar.read(bytes.data(), bytes.size()) != bytes.size()) return E_FAIL;
    image = std::move(bytes);
    return S_OK;
}

HRESULT WriteStorageToArchive(platform::Archive& ar, IUnknown* object)
{
    if (!object) return WriteArchivedImage(ar, {});
    std::vector<std::uint8_t> image;
    const HRESULT hr = ObjectStorageImage(object, image);
    if (hr != S_OK) return SUCCEEDED(hr) ? S_OK : hr;
    return WriteArchivedImage(ar, image);
}

namespace {

HRESULT load_image(const std::vector<std::uint8_t>& image, IUnknown* object)
{
    HRESULT hr = S_OK;
    {
        MemoryStorage memory;
        if (FAILED(hr = OpenMemoryStorage(image, STGM_READ | STGM_SHARE_EXCLUSIVE, memory))) return hr;
        platform::ComPtr<IPersistStorage> persist;
        if (FAILED(hr = object->QueryInterface(IID_IPersistStorage, persist.put_void()))) return hr;
        if (!persist) return E_NOINTERFACE;
        if (FAILED(hr = persist->Load(memory.storage.get()))) return hr;
        memory.storage->Commit(STGC_DEFAULT);  // read-only: nothing to keep, whatever it answers
    }
    platform::ComPtr<IPersistStreamInit> fresh;
    if (FAILED(hr = object->QueryInterface(IID_IPersistStreamInit, fresh.put_void()))) return hr;
    if (!fresh) return E_NOINTERFACE;
    hr = fresh->InitNew();
    return FAILED(hr) ? hr : S_OK;
}

}  // namespace

HRESULT ReadStorageFromArchive(platform::Archive& ar, IUnknown* object)
{
    std::vector<std::uint8_t> image;
    HRESULT hr = ReadArchivedImage(ar, image);
    if (FAILED(hr) || image.empty()) return hr;
    if (!object) return E_POINTER;
    return load_image(image, object);
}

HRESULT ReadWholeArchivedImage(platform::Archive& ar, std::vector<std::uint8_t>& image)
{
    if (ar.remaining() < 4) return STG_E_DOCFILECORRUPT;
    std::uint32_t size = 0;
    ar >> size;
    if (size == 0 || size != ar.remaining()) return STG_E_DOCFILECORRUPT;
    std::vector<std::uint8_t> bytes(size);
    if (ar.read(bytes.data(), bytes.size()) != bytes.size()) return STG_E_DOCFILECORRUPT;
    image = std::move(bytes);
    return S_OK;
}

HRESULT ReadOnlyStorageFromArchive(platform::Archive& ar, IUnknown* object)
{
    if (!object) return E_POINTER;
    std::vector<std::uint8_t> image;
    if (HRESULT hr = ReadWholeArchivedImage(ar, image); FAILED(hr)) return hr;
    const HRESULT hr = load_image(image, object);
    // An image that is no compound file, or one whose object cannot read it, is damage as well.
    if (hr == STG_E_FILEALREADYEXISTS || hr == STG_E_INVALIDHEADER) return STG_E_DOCFILECORRUPT;
    return hr;
}

}  // namespace common
