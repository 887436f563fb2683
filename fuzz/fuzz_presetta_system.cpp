// Feeds arbitrary bytes to the readers of the system defaults: its stream form (item columns,
// system strings, the two holiday libraries and four fonts) and its JSON form. Whatever a reader
// took must write itself and read back to the same stream bytes, or to a JSON text that then
// stays the same.
//
// The owned objects are created by class identifier: VELTA_REGISTRY_MACHINE must name a registry
// store in which their libraries are registered (FUZZ_BUILD_REGISTRY sets the build tree's).
#include <common/text_convert.h>
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz_support.h"
#include "fuzz_ui.h"
#include "velta_system.h"

namespace {

using fuzz::Bytes;
using fuzz::saved;
using presetta::CVeltaSystem;

void load_stream(Bytes bytes)
{
    auto system = CVeltaSystem::make();
    auto s = fuzz::stream_over(bytes);
    if (!system || !s || FAILED(system->Load(s.get()))) return;
    const auto first = saved(*system);
    auto again = CVeltaSystem::make();
    auto copy = fuzz::stream_over(first);
    if (!again || !copy) return;
    if (FAILED(again->Load(copy.get())) || saved(*again) != first) std::abort();
}

// The JSON written back is taken again. A part may write a value that it reads as its default
// (an owned object without a font writes null and reads the default font), so the text is
// compared from its second writing on.
platform::Bstr written_after(const BSTR text)
{
    platform::Bstr out;
    auto system = CVeltaSystem::make();
    if (!system) return out;
    if (FAILED(system->SetJson(text)) || FAILED(system->GetJson(out.put()))) std::abort();
    return out;
}

void read_json(Bytes bytes)
{
    auto system = CVeltaSystem::make();
    if (!system) return;
    platform::Bstr text = platform::Bstr::adopt(common::Utf8ToBstr(fuzz::chars_of(bytes)));
    if (FAILED(system->SetJson(text.get()))) return;
    platform::Bstr first;
    if (FAILED(system->GetJson(first.put()))) std::abort();
    const platform::Bstr second = written_after(first.get());
    const platform::Bstr third = written_after(second.get());
    if (platform::bstr_view(second.get()) != platform::bstr_view(third.get())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
#ifdef FUZZ_BUILD_REGISTRY
    setenv("VELTA_REGISTRY_MACHINE", fuzz::build_path("/registry/machine.db").c_str(), 0);
#endif
    static const fuzz::ScratchFolder scratch("presetta_system");
    scratch.use_private_registry(false);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    fuzz::offer_seeds([] {
        auto system = CVeltaSystem::make();
        if (!system) return;
        platform::ComPtr<IRostelFieldSet> fields;
        system->QueryInterface(fields.put());
        if (fields) fields->SetDefault();
        fuzz::write_seed("system", 0, saved(*system));
        platform::Bstr json;
        system->GetJson(json.put());
        fuzz::write_seed("system", 1, common::BstrToUtf8(json.get()));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size);
    if (!input) return 0;
    if (input->first % 2 == 0)
        load_stream(input->rest);
    else
        read_json(input->rest);
    return 0;
}
