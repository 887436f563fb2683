#pragma once
// The print-form file (".lytx", and the older ".lyt" of the same layout), little-endian:
//   i32 paper width, i32 paper height, the 16-byte class identifier of the form's meta class
//   (16 zero bytes when it has none), u32 byte count N, then N bytes: the image of a compound
//   file the form saved itself into with the standard save (its root records the form
//   document's class and holds the "Contents" stream). N = 0: the file holds no form.
// Readers take the paper size from the form itself and ignore the header's.
//
// The one writer of the container: the editors build the record with FormFileRecord and put it
// in place through their own safe file write; the form document reads it through IPersistFile.
#include <platform/com/com_ptr.h>
#include <platform/com/global.h>
#include <platform/com/guid.h>
#include <platform/com/ole.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/ole_persist.h>
#include <platform/storage/storage.h>

#include <cstdint>
#include <string>

namespace tablonstore {

// The byte offset of N in a form file.
inline constexpr std::size_t kFormFileCountOffset = 24;
// The largest form file the form document reads whole (IPersistFile::Load): larger files
// answer STG_E_MEDIUMFULL unread.
inline constexpr std::uint64_t kMaxFormFileBytes = std::uint64_t{1} << 30;
// The most one form's JSON text may expand to: the byte counts its compressed embedded objects
// and pictures claim, added up over the whole form. A text claiming more is refused before any
// of it is expanded, and its SetJson answers kFormExpandsTooFar.
inline constexpr std::uint64_t kMaxFormExpandedBytes = std::uint64_t{256} << 20;
inline constexpr HRESULT kFormExpandsTooFar = MAKE_HRESULT(1, FACILITY_ITF, 0x0711);

// The image of a memory compound file `object` was saved into with OleSave (class identifier
// and streams). The first failing step's code is answered and `image` left empty.
inline HRESULT StandardStorageImage(IPersistStorage* object, std::string& image)
{
    image.clear();
    if (!object) return E_POINTER;
    platform::ComPtr<ILockBytes> bytes;
    HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put());
    if (FAILED(hr)) return hr;
    platform::ComPtr<IStorage> storage;
    hr = StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                      storage.put());
    if (FAILED(hr)) return hr;
    hr = OleSave(object, storage.get(), FALSE);
    object->SaveCompleted(nullptr);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = storage->Commit(STGC_DEFAULT))) return hr;
    STATSTG stat{};
    if (FAILED(hr = bytes->Stat(&stat, STATFLAG_NONAME))) return hr;
    HGLOBAL block = nullptr;
    if (FAILED(hr = GetHGlobalFromILockBytes(bytes.get(), &block))) return hr;
    const auto size = static_cast<std::size_t>(stat.cbSize.QuadPart);
    if (size > GlobalSize(block)) return E_UNEXPECTED;
    const void* p = GlobalLock(block);
    if (!p) return E_OUTOFMEMORY;
    image.assign(static_cast<const char*>(p), size);
    GlobalUnlock(block);
    return S_OK;
}

inline void AppendLe32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The whole record of a form file. `metaClass` null: 16 zero bytes. `form` null: N = 0.
inline HRESULT FormFileRecord(std::int32_t paperWidth, std::int32_t paperHeight, const CLSID* metaClass,
                              IPersistStorage* form, std::string& record)
{
    record.clear();
    std::string out;
    AppendLe32(out, static_cast<std::uint32_t>(paperWidth));
    AppendLe32(out, static_cast<std::uint32_t>(paperHeight));
    const CLSID meta = metaClass ? *metaClass : CLSID{};
    AppendLe32(out, meta.Data1);
    for (unsigned short half : {meta.Data2, meta.Data3}) {
        out.push_back(static_cast<char>(half & 0xFF));
        out.push_back(static_cast<char>(half >> 8));
    }
    out.append(reinterpret_cast<const char*>(meta.Data4), 8);
    std::string image;
    if (form) {
        if (const HRESULT hr = StandardStorageImage(form, image); FAILED(hr)) return hr;
    }
    AppendLe32(out, static_cast<std::uint32_t>(image.size()));
    out += image;
    record = std::move(out);
    return S_OK;
}

}  // namespace tablonstore
