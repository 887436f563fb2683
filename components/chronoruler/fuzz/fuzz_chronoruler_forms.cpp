// Feeds arbitrary bytes to the readers of the time scale: its stream form, its JSON form, a day
// pattern's stream form and the archive form of the records. A reader either loads a state
// whose tables stay within the limits of an axis or refuses and leaves the object as it was; it
// never crashes.
//
// The stream and JSON readers create the holiday masters by class identifier: point
// VELTA_REGISTRY_MACHINE at a registry store in which the holiday library is registered
// (FUZZ_MACHINE_REGISTRY sets a default).
#include <common/text_convert.h>
#include <platform/com/runtime.h>
#include <platform/storage/hglobal.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "time_scale.h"

namespace {

const bool kSetUp = [] {
#ifdef FUZZ_MACHINE_REGISTRY
    setenv("VELTA_REGISTRY_MACHINE", FUZZ_MACHINE_REGISTRY, 0);
#endif
    const auto user = std::filesystem::temp_directory_path() / "fuzz_chronoruler_user.db";
    setenv("VELTA_REGISTRY_USER", user.c_str(), 0);
    CoInitialize(nullptr);
    return true;
}();

platform::ComPtr<IStream> stream_of(const std::uint8_t* data, std::size_t size)
{
    platform::ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()))) return {};
    ULONG written = 0;
    if (size && FAILED(stream->Write(data, static_cast<ULONG>(size), &written))) return {};
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    return stream;
}

void check_tables(const chronoruler::CQTimeScale& ts)
{
    const auto units = ts.state().units;
    if (units < 0 || units > chronoruler::kMaxUnits) std::abort();
    if (ts.xref_table().size() != static_cast<std::size_t>(units) + 2) std::abort();
    if (ts.hskip_size() > units) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using chronoruler::CQTimeScale;
    {
        auto ts = CQTimeScale::make();
        auto stream = stream_of(data, size);
        if (ts && stream && ts->Load(stream.get()) == S_OK) check_tables(*ts);
    }
    {
        auto ts = CQTimeScale::make();
        const std::string text(reinterpret_cast<const char*>(data), size);
        platform::Bstr json = platform::Bstr::adopt(common::Utf8ToBstr(text));
        if (ts && ts->SetJson(json.get()) == S_OK) check_tables(*ts);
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
