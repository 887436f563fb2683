// Feeds arbitrary bytes to the item library's readers: the item stream (with its object
// records and embedded-object images), the .itm file and the item JSON form. The first byte
// picks the reader. A refused read must leave the item as it was.
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/storage/storage.h>
#include <platform/ui/service.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "item_records.h"
#include "rostel.h"
#include "rostel_document.h"

namespace {

using platform::ComPtr;

ComPtr<IStream> stream_over(std::span<const std::uint8_t> bytes)
{
    ComPtr<IStream> s;
    if (FAILED(platform::create_memory_stream(bytes.data(), bytes.size(), s.put()))) return {};
    return s;
}

// The item's stream form as it stands.
std::vector<std::uint8_t> saved(IRostel* item)
{
    std::vector<std::uint8_t> bytes;
    if (FAILED(rostelstore::SavedBytes(item, bytes))) std::abort();  // a memory stream takes any item
    return bytes;
}

ComPtr<IRostel> sample_item()
{
    ComPtr<IRostel> item;
    if (FAILED(rostelstore::CRostel::create(item))) std::abort();
    ComPtr<IRostel> child;
    rostelstore::CRostel::create(child);
    item->Add(child.get());
    return item;
}

void release_tree(IRostel* item)
{
    item->put_Parent(nullptr);
    item->Clear();
}

void load_item_stream(std::span<const std::uint8_t> bytes)
{
    ComPtr<IRostel> item = sample_item();
    auto s = stream_over(bytes);
    if (!s) return;
    const auto before = saved(item.get());
    ComPtr<IPersistStreamInit> persist;
    item->QueryInterface(IID_IPersistStreamInit, persist.put_void());
    if (FAILED(persist->Load(s.get())) && saved(item.get()) != before) std::abort();
    release_tree(item.get());
}

void load_item_json(std::span<const std::uint8_t> bytes)
{
    ComPtr<IRostel> item = sample_item();
    const auto before = saved(item.get());
    ComPtr<IQJson> json;
    item->QueryInterface(IID_IQJson, json.put_void());
    platform::Bstr text = platform::Bstr::adopt(
        common::Utf8ToBstr(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    if (FAILED(json->SetJson(text.get())) && saved(item.get()) != before) std::abort();
    release_tree(item.get());
}

// Private registry stores and item files of this process's own, removed when it ends.
const fuzz::ScratchFolder& scratch()
{
    static const fuzz::ScratchFolder folder("rostelstore");
    return folder;
}

void load_itm_file(std::span<const std::uint8_t> bytes)
{
    const std::u16string path = scratch().write("input.itm", bytes);
    ComPtr<IPersistFile> file;
    if (FAILED(rostelstore::CRostelDocument::create_instance(nullptr, IID_IPersistFile, file.put_void()))) return;
    file->Load(path.c_str(), 0);
    if (ComPtr<IRostelDocument> doc = file.query<IRostelDocument>()) doc->Init(1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Message boxes are recorded rather than shown.
    scratch().use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<platform::ui::RecordingUiService>());
    CoInitialize(nullptr);
    // Object records may name items: they are made in this process.
    rostelstore::AllowObjectClass(CLSID_Rostel, [](REFIID riid, void** ppv) {
        return rostelstore::CRostel::create_instance(nullptr, riid, ppv);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        load_item_stream(rest);
        break;
    case 1:
        load_itm_file(rest);
        break;
    default:
        load_item_json(rest);
        break;
    }
    return 0;
}
