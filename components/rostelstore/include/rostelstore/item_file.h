#pragma once
// The item-master file (".itm"), little-endian, nothing before or after:
//   u32 byte count N, then N bytes: the image of a compound file the item document saved itself
//   into with the standard save (its root carries the class of RostelDocument and holds the
//   "Contents" stream with the root item's item stream). N = 0: no item document.
//
// The one writer of the record: the item document's own file save, the item-master editor's
// document and the schedule editor's library command all build it here and put it in place
// through their own safe write. The reader takes an image only when its root names the item
// document's class; no other class is ever created from a file.
#include <common/archived_storage.h>
#include <common/memory_storage.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include <rostelstore/ids.h>
#include <rostelstore/irosteldocument.h>

namespace rostelstore {

// The record for `items` (null: the four zero bytes of "no item document"). An object that
// cannot save itself into a storage is refused with E_NOINTERFACE. The first failing step's
// code is answered with `record` untouched.
inline HRESULT ItemFileRecord(IUnknown* items, std::vector<std::uint8_t>& record)
{
    std::vector<std::uint8_t> image;
    if (items) {
        platform::ComPtr<IPersistStorage> storage;
        if (FAILED(items->QueryInterface(IID_IPersistStorage, storage.put_void())) || !storage) return E_NOINTERFACE;
        if (const HRESULT hr = common::ObjectStorageImage(storage.get(), image); FAILED(hr)) return hr;
    }
    if (image.size() > std::numeric_limits<std::uint32_t>::max()) return STG_E_MEDIUMFULL;
    std::vector<std::uint8_t> out;
    out.reserve(4 + image.size());
    const auto n = static_cast<std::uint32_t>(image.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((n >> (8 * i)) & 0xFF));
    out.insert(out.end(), image.begin(), image.end());
    record = std::move(out);
    return S_OK;
}

// A new item document loaded from the image of a record. The image's root must name the item
// document's class (STG_E_OLDFORMAT otherwise, before anything is created); an image that is no
// compound file or that the document refuses answers that step's code. `out` is set only on
// success.
inline HRESULT LoadItemImage(std::span<const std::uint8_t> image, platform::ComPtr<IRostelDocument>& out)
{
    common::MemoryStorage memory;
    HRESULT hr = common::OpenMemoryStorage(image, STGM_READ | STGM_SHARE_EXCLUSIVE, memory);
    if (FAILED(hr)) return hr;
    CLSID root{};
    if (FAILED(hr = ReadClassStg(memory.storage.get(), &root))) return hr;
    if (!IsEqualGUID(root, CLSID_RostelDocument)) return STG_E_OLDFORMAT;
    platform::ComPtr<IRostelDocument> document;
    if (FAILED(hr = CoCreateInstance(CLSID_RostelDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelDocument,
                                     document.put_void())))
        return hr;
    if (!document) return E_NOINTERFACE;
    platform::ComPtr<IPersistStorage> storage;
    if (FAILED(document->QueryInterface(IID_IPersistStorage, storage.put_void())) || !storage) return E_NOINTERFACE;
    if (FAILED(hr = storage->Load(memory.storage.get()))) {
        document->Init(1);
        return hr;
    }
    out = std::move(document);
    return S_OK;
}

}  // namespace rostelstore
