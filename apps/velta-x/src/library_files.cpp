#include "library_files.h"

#include <platform/com/global.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/ole_persist.h>
#include <platform/storage/safe_save.h>
#include <platform/storage/stream.h>
#include <rostelstore/item_file.h>
#include <tablonstore/form_file.h>

#include <cstring>

namespace veltax {

HRESULT library_storage_image(IPersistStorage* object, std::string& image)
{
    return tablonstore::StandardStorageImage(object, image);
}

HRESULT library_write_file(const std::filesystem::path& path, const std::string& bytes)
{
    // Saved as every document is: the file's owner, group, permissions and other names stay.
    return platform::storage::write_whole_file(path.native(), bytes);
}

HRESULT write_form_library_file(const std::filesystem::path& path, std::int32_t paperWidth, std::int32_t paperHeight,
                                const CLSID* metaClass, IPersistStorage* form)
{
    // A missing form is refused here: the editor never registers an empty form file.
    if (!form) return E_POINTER;
    std::string record;
    const HRESULT hr = tablonstore::FormFileRecord(paperWidth, paperHeight, metaClass, form, record);
    return FAILED(hr) ? hr : library_write_file(path, record);
}

HRESULT write_item_library_file(const std::filesystem::path& path, IPersistStorage* items)
{
    // As with forms, the editor never registers an empty item file.
    if (!items) return E_POINTER;
    std::vector<std::uint8_t> record;
    const HRESULT hr = rostelstore::ItemFileRecord(items, record);
    return FAILED(hr) ? hr : library_write_file(path, std::string(record.begin(), record.end()));
}

}  // namespace veltax
