// Feeds arbitrary bytes to the readers of the system strings: the table's and an entry's stream
// form, the table's registry image (from an opened key and by the key's name), the table's and an
// entry's JSON, and the stream form of the form defaults and of a view's display settings (whose
// accepted zoom and grid spacing must lie in their ranges). A refused stream, registry or entry
// JSON read must leave the object as it was.
#include <common/json_face.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/registry.h>
#include <platform/storage/storage.h>
#include <platform/ui/service.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "q_sysquote.h"
#include "sysquote_item.h"
#include "tablon_impl.h"
#include "tablon_system.h"

namespace {

using fuzz::saved;
using fuzz::stream_over;

// A table holding one entry, so that "unchanged" means something.
platform::ComPtr<sysquote::CQSysquote> filled_table()
{
    auto table = sysquote::CQSysquote::make();
    auto item = sysquote::CSysquoteItem::make();
    if (!table || !item) return {};
    item->put_ID(1);
    item->put_SysID(-8);
    table->Add(static_cast<ISysquoteItem*>(item.detach()));
    return table;
}

template <typename C> void load_stream(platform::ComPtr<C> object, std::span<const std::uint8_t> bytes)
{
    if (object) fuzz::load_keeps_state(*object, bytes);
}

// A view's display settings: whatever loads gives a zoom and grid spacing that drawing can use.
void load_view_settings(std::span<const std::uint8_t> bytes)
{
    auto settings = tablonpreset::CTablonImpl::make();
    if (!settings || FAILED(fuzz::load_keeps_state(*settings, bytes))) return;
    SHORT scale = 0;
    LONG width = 0, height = 0;
    settings->get_Scale(&scale);
    settings->get_GridWidth(&width);
    settings->get_GridHeight(&height);
    if (scale < 10 || scale > 1000 || width < 10 || width > 200 || height < 10 || height > 200) std::abort();
}

// The bytes as the registry image, their length as the stored size; read from the opened key,
// or by the key's name as the program's defaults are.
void load_registry(std::span<const std::uint8_t> bytes, bool by_name)
{
    auto table = filled_table();
    platform::RegKey key, size_key, data_key;
    if (!table || RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\FuzzSysquote", 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                 nullptr, key.put(), nullptr) != ERROR_SUCCESS)
        return;
    const auto size = static_cast<DWORD>(bytes.size());
    if (RegCreateKeyEx(key.get(), u"DataSize", 0, nullptr, 0, KEY_WRITE, nullptr, size_key.put(), nullptr) !=
            ERROR_SUCCESS ||
        RegCreateKeyEx(key.get(), u"BinaryData", 0, nullptr, 0, KEY_WRITE, nullptr, data_key.put(), nullptr) !=
            ERROR_SUCCESS)
        return;
    RegSetValueEx(size_key.get(), u"QSysquote", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&size), sizeof size);
    RegSetValueEx(data_key.get(), u"QSysquote", 0, REG_BINARY, bytes.data(), size);
    const auto before = saved(*table);
    const HRESULT hr = by_name ? table->LoadDefault(platform::Bstr(u"Software\\FuzzSysquote").get())
                               : table->LoadDefaultFromKey(reinterpret_cast<LONG_PTR>(key.get()));
    if (hr != S_OK && saved(*table) != before) std::abort();
}

platform::Bstr text_of(std::span<const std::uint8_t> bytes)
{
    const std::string_view utf8(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return platform::Bstr::adopt(common::Utf8ToBstr(utf8));
}

void read_table_json(std::span<const std::uint8_t> bytes)
{
    auto table = filled_table();
    if (!table) return;
    const HRESULT hr = table->SetJson(text_of(bytes).get());
    SHORT count = 0;
    table->get_Count(&count);
    // Whatever was read, the table writes a value that reads back.
    platform::Bstr again;
    if (SUCCEEDED(hr) && SUCCEEDED(table->GetJson(again.put())) && FAILED(table->SetJson(again.get())) && count > 0)
        std::abort();
}

void read_item_json(std::span<const std::uint8_t> bytes)
{
    auto item = sysquote::CSysquoteItem::make();
    if (!item) return;
    const auto before = item->record();
    if (FAILED(item->SetJson(text_of(bytes).get())) && !(item->record() == before)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Private registry stores of this process's own, removed when it ends, and message boxes
    // answered, neither shown nor kept.
    static const fuzz::ScratchFolder scratch("sysquote");
    scratch.use_private_registry();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    fuzz::offer_seeds([] {
        auto table = filled_table();
        auto item = sysquote::CSysquoteItem::make();
        auto form_defaults = tablonpreset::CTablonSystem::make();
        if (!table || !item || !form_defaults) std::abort();
        item->put_ID(3);
        item->put_Name(platform::Bstr(u"工事名").get());
        const auto table_bytes = saved(*table);
        fuzz::write_seed("table", 0, fuzz::Bytes(table_bytes));
        fuzz::write_seed("item", 1, fuzz::Bytes(saved(*item)));
        fuzz::write_seed("registry", 2, fuzz::Bytes(table_bytes));
        fuzz::write_seed("registry-by-name", 7, fuzz::Bytes(table_bytes));
        platform::Bstr json;
        if (SUCCEEDED(table->GetJson(json.put())))
            fuzz::write_seed("table-json", 3, common::BstrToUtf8(json.get()));
        platform::Bstr item_json;
        if (SUCCEEDED(item->GetJson(item_json.put())))
            fuzz::write_seed("item-json", 4, common::BstrToUtf8(item_json.get()));
        fuzz::write_seed("form-defaults", 5, fuzz::Bytes(saved(*form_defaults)));
        auto view_settings = tablonpreset::CTablonImpl::make();
        if (!view_settings) std::abort();
        fuzz::write_seed("view-settings", 6, fuzz::Bytes(saved(*view_settings)));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    // The first byte picks the reader, the rest is its input.
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    switch (data[0] % 8) {
    case 0:
        load_stream(filled_table(), bytes);
        break;
    case 1:
        load_stream(sysquote::CSysquoteItem::make(), bytes);
        break;
    case 2:
        load_registry(bytes, false);
        break;
    case 3:
        read_table_json(bytes);
        break;
    case 4:
        read_item_json(bytes);
        break;
    case 5:
        load_stream(tablonpreset::CTablonSystem::make(), bytes);
        break;
    case 6:
        load_view_settings(bytes);
        break;
    case 7:
        load_registry(bytes, true);
        break;
    }
    return 0;
}
