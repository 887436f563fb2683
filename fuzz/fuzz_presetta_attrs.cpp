// Feeds arbitrary bytes to the readers of the drawing attributes and the item columns: the
// attribute set's, a column's and a column set's stream forms, the column set's registry image,
// and the three JSON forms. A refused read of a set must leave it as it was; whatever a reader
// took must write itself and read back to the same bytes.
//
// The entries are line and box attributes created by class identifier: VELTA_REGISTRY_MACHINE
// must name a registry store in which their library is registered (FUZZ_BUILD_REGISTRY sets
// the build tree's).
#include <common/json_face.h>
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/registry.h>
#include <platform/ui/service.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "draw_attr.h"
#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "rostel_field.h"
#include "rostel_field_set.h"

namespace {

using fuzz::Bytes;
using fuzz::saved;

platform::Bstr text_of(Bytes bytes)
{
    return platform::Bstr::adopt(common::Utf8ToBstr(fuzz::chars_of(bytes)));
}

// What a load took must save, and read back to the same bytes.
template <typename C> void reads_back(C& object)
{
    const auto first = saved(object);
    auto again = C::make();
    if (!again) return;
    if (FAILED(fuzz::load_keeps_state(*again, first)) || saved(*again) != first) std::abort();
}

template <typename C> void load_set(platform::ComPtr<C> object, Bytes bytes)
{
    if (!object) return;
    if (SUCCEEDED(fuzz::load_keeps_state(*object, bytes))) reads_back(*object);
}

// A column's record may be refused by its own properties after the record was read; the column
// is still whole and writes itself.
void load_column(Bytes bytes)
{
    auto column = presetta::CRostelField::make();
    auto s = fuzz::stream_over(bytes);
    if (!column || !s) return;
    if (SUCCEEDED(column->Load(s.get()))) reads_back(*column);
    saved(*column);
}

void load_registry(Bytes bytes)
{
    auto set = presetta::CRostelFieldSet::make();
    platform::RegKey key, size_key, data_key;
    if (!set || RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\FuzzFields", 0, nullptr, 0, KEY_READ | KEY_WRITE,
                               nullptr, key.put(), nullptr) != ERROR_SUCCESS)
        return;
    set->SetDefault();
    const auto size = static_cast<DWORD>(bytes.size());
    if (RegCreateKeyEx(key.get(), u"DataSize", 0, nullptr, 0, KEY_WRITE, nullptr, size_key.put(), nullptr) !=
            ERROR_SUCCESS ||
        RegCreateKeyEx(key.get(), u"BinaryData", 0, nullptr, 0, KEY_WRITE, nullptr, data_key.put(), nullptr) !=
            ERROR_SUCCESS)
        return;
    RegSetValueEx(size_key.get(), u"RostelFieldSet", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&size), sizeof size);
    RegSetValueEx(data_key.get(), u"RostelFieldSet", 0, REG_BINARY, bytes.data(), size);
    const auto before = saved(*set);
    if (set->LoadDefaultFromKey(reinterpret_cast<LONG_PTR>(key.get())) != S_OK && saved(*set) != before) std::abort();
}

// A refused text leaves the object's JSON as it was; a taken one writes a JSON that is taken
// again.
template <typename C> void read_json(Bytes bytes)
{
    auto object = C::make();
    if (!object) return;
    platform::Bstr before, after;
    if (FAILED(object->GetJson(before.put()))) std::abort();
    const HRESULT hr = object->SetJson(text_of(bytes).get());
    if (FAILED(object->GetJson(after.put()))) std::abort();
    if (FAILED(hr)) {
        if (platform::bstr_view(before.get()) != platform::bstr_view(after.get())) std::abort();
        return;
    }
    saved(*object);
    auto again = C::make();
    if (again && FAILED(again->SetJson(after.get()))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
#ifdef FUZZ_BUILD_REGISTRY
    setenv("VELTA_REGISTRY_MACHINE", fuzz::build_path("/registry/machine.db").c_str(), 0);
#endif
    // A private user store of this process's own, removed when it ends, and message boxes
    // answered, neither shown nor kept.
    static const fuzz::ScratchFolder scratch("presetta_attrs");
    scratch.use_private_registry(false);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    fuzz::offer_seeds([] {
        auto attrs = presetta::CVeltaDrawAttr::make();
        auto set = presetta::CRostelFieldSet::make();
        if (!attrs || !set) return;
        attrs->SetFromSystem(nullptr);
        set->SetDefault();
        fuzz::write_seed("attrs2", 0, saved(*attrs));
        attrs->SetFormatID(1);
        fuzz::write_seed("attrs1", 0, saved(*attrs));
        fuzz::write_seed("column", 2, saved(*static_cast<presetta::CRostelField*>(
                                          presetta::FieldOf(set->columns()[0].get()).get())));
        fuzz::write_seed("set", 3, saved(*set));
        platform::Bstr json;
        attrs->GetJson(json.put());
        fuzz::write_seed("attrs", 1, common::BstrToUtf8(json.get()));
        platform::Bstr set_json;
        set->GetJson(set_json.put());
        fuzz::write_seed("set", 6, common::BstrToUtf8(set_json.get()));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    switch (input->first % 7) {
    case 0:
        load_set(presetta::CVeltaDrawAttr::make(), input->rest);
        break;
    case 1:
        read_json<presetta::CVeltaDrawAttr>(input->rest);
        break;
    case 2:
        load_column(input->rest);
        break;
    case 3:
        load_set(presetta::CRostelFieldSet::make(), input->rest);
        break;
    case 4:
        load_registry(input->rest);
        break;
    case 5:
        read_json<presetta::CRostelField>(input->rest);
        break;
    default:
        read_json<presetta::CRostelFieldSet>(input->rest);
        break;
    }
    return 0;
}
