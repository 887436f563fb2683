#include "library_files.h"

#include <platform/com/global.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/ole_persist.h>
#include <platform/storage/stream.h>

#include <QSaveFile>
#include <QString>

#include <cstring>

namespace veltax {

namespace {

void library_put_u32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// Appends the count and the image of `object`'s compound file.
HRESULT library_append_image(std::string& out, IPersistStorage* object)
{
    std::string image;
    const HRESULT hr = library_storage_image(object, image);
    if (FAILED(hr)) return hr;
    library_put_u32(out, std::uint32_t(image.size()));
    out += image;
    return S_OK;
}

}  // namespace

HRESULT library_storage_image(IPersistStorage* object, std::string& image)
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
    hr = storage->Commit(STGC_DEFAULT);
    if (FAILED(hr)) return hr;
    STATSTG stat{};
    hr = bytes->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr)) return hr;
    HGLOBAL block = nullptr;
    hr = GetHGlobalFromILockBytes(bytes.get(), &block);
    if (FAILED(hr)) return hr;
    const auto size = std::size_t(stat.cbSize.QuadPart);
    if (size > GlobalSize(block)) return E_UNEXPECTED;
    const void* p = GlobalLock(block);
    if (!p) return E_OUTOFMEMORY;
    image.assign(static_cast<const char*>(p), size);
    GlobalUnlock(block);
    return S_OK;
}

HRESULT library_write_file(const std::filesystem::path& path, const std::string& bytes)
{
    QSaveFile file(QString::fromStdU16String(path.u16string()));
    if (!file.open(QIODevice::WriteOnly)) return E_FAIL;
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        file.cancelWriting();
        return E_FAIL;
    }
    return file.commit() ? S_OK : E_FAIL;
}

HRESULT write_form_library_file(const std::filesystem::path& path, std::int32_t paperWidth, std::int32_t paperHeight,
                                const CLSID* metaClass, IPersistStorage* form)
{
    std::string record;
    library_put_u32(record, std::uint32_t(paperWidth));
    library_put_u32(record, std::uint32_t(paperHeight));
    const CLSID meta = metaClass ? *metaClass : CLSID{};
    library_put_u32(record, meta.Data1);
    for (unsigned short half : {meta.Data2, meta.Data3}) {
        record.push_back(char(half & 0xFF));
        record.push_back(char(half >> 8));
    }
    record.append(reinterpret_cast<const char*>(meta.Data4), 8);
    const HRESULT hr = library_append_image(record, form);
    return FAILED(hr) ? hr : library_write_file(path, record);
}

HRESULT write_item_library_file(const std::filesystem::path& path, IPersistStorage* items)
{
    std::string record;
    const HRESULT hr = library_append_image(record, items);
    return FAILED(hr) ? hr : library_write_file(path, record);
}

}  // namespace veltax
