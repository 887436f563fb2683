// Feeds arbitrary bytes to the readers of the time scale: its stream form, its JSON form, a day
// pattern's stream form and the archive form of the records. A reader either loads a state
// whose tables stay within the limits of an axis or refuses and leaves the object as it was; it
// never crashes.
//
// The stream and JSON readers create the holiday masters by class identifier: point
// VELTA_REGISTRY_MACHINE at a registry store in which the holiday library is registered
// (FUZZ_BUILD_REGISTRY sets a default, the build tree's store).
#include <common/text_convert.h>
#include <platform/com/runtime.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "time_scale.h"

namespace {

platform::ComPtr<IStream> stream_of(const std::uint8_t* data, std::size_t size)
{
    return fuzz::stream_over({data, size});
}

void check_tables(const chronoruler::CQTimeScale& ts)
{
    const auto units = ts.state().units;
    if (units < 0 || units > chronoruler::kMaxUnits) std::abort();
    if (ts.xref_table().size() != static_cast<std::size_t>(units) + 2) std::abort();
    if (ts.hskip_size() > units) std::abort();
}

// A new time scale's stream and JSON forms.
void write_seeds()
{
    auto ts = chronoruler::CQTimeScale::make();
    const auto stream = fuzz::saved(*ts);
    std::ofstream(std::filesystem::path(fuzz::seed_folder()) / "w-stream", std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
    platform::Bstr json;
    ts->GetJson(json.put());
    std::ofstream(std::filesystem::path(fuzz::seed_folder()) / "w-json") << common::BstrToUtf8(json.get());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
#ifdef FUZZ_BUILD_REGISTRY
    setenv("VELTA_REGISTRY_MACHINE", fuzz::build_path("/registry/machine.db").c_str(), 0);
#endif
    // A user store of this process's own, removed when it ends.
    static const fuzz::ScratchFolder scratch("chronoruler");
    scratch.use_private_registry(false);
    CoInitialize(nullptr);
    fuzz::offer_seeds(write_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using chronoruler::CQTimeScale;
    {
        auto ts = CQTimeScale::make();
        if (ts && fuzz::load_keeps_state(*ts, {data, size}) == S_OK) check_tables(*ts);
    }
    {
        auto ts = CQTimeScale::make();
        const std::string text(reinterpret_cast<const char*>(data), size);
        platform::Bstr json = platform::Bstr::adopt(common::Utf8ToBstr(text));
        if (ts) {
            const auto before = fuzz::saved(*ts);
            if (ts->SetJson(json.get()) == S_OK)
                check_tables(*ts);
            else if (fuzz::saved(*ts) != before)
                std::abort();
        }
    }
    {
        chronoruler::DayFlag pattern;
        auto stream = stream_of(data, size);
        if (stream) (void)pattern.load(stream.get());
    }
    {
        auto stream = stream_of(data, size);
        if (stream) {
            try {
                platform::Archive ar(stream.get(), platform::Archive::Mode::load, &chronoruler::record_classes());
                (void)ar.read_object();
            } catch (const platform::ArchiveException&) {
            }
        }
    }
    return 0;
}
