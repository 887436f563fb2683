#pragma once
// The library files the editor registers a print form or an item master into.
//
// A print-form file (".lytx"), little-endian: the paper width and height (signed 32-bit), the
// class identifier of the form's meta class (16 zero bytes when it has none), a 32-bit byte
// count N and N bytes: the image of a compound file the form saved itself into with the
// standard save. The record is built by the form library (tablonstore/form_file.h), whose form
// document reads it back. An item file (".itm") holds only the count and the image, built by
// the item library's one writer (rostelstore/item_file.h).
//
// The whole record is made in memory and saved as every document is (the storage layer's
// write_whole_file): a failure at any step leaves the previous file as it was, and a file that is
// there keeps its owner, group, permissions and other names.
#include <platform/com/guid.h>
#include <platform/com/hresult.h>
#include <platform/com/ole.h>
#include <platform/storage/storage.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace veltax {

// The image of a memory compound file `object` was saved into (class identifier and streams).
HRESULT library_storage_image(IPersistStorage* object, std::string& image);

// Replaces `path` with `bytes` as a save does; the storage layer's answer (nothing changed) on
// failure.
HRESULT library_write_file(const std::filesystem::path& path, const std::string& bytes);

// `metaClass` null or the null identifier: 16 zero bytes.
HRESULT write_form_library_file(const std::filesystem::path& path, std::int32_t paperWidth, std::int32_t paperHeight,
                                const CLSID* metaClass, IPersistStorage* form);
HRESULT write_item_library_file(const std::filesystem::path& path, IPersistStorage* items);

}  // namespace veltax
