// Feeds arbitrary bytes to the readers of the calendar set and the calendar display: both
// stream forms and both JSON forms. The first byte picks the reader. A refused read must leave
// the object as it was; a set read from a stream must save and read back to the same bytes.
//
// The sets create their date lines by class identifier: point VELTA_REGISTRY_MACHINE at a
// registry store in which the line attribute library is registered (FUZZ_BUILD_REGISTRY
// sets a default).
#include <common/text_convert.h>
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/storage/hglobal.h>
#include <platform/ui/service.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "fuzz_ui.h"

#include "cal_display.h"
#include "cal_set.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const bool kSetUp = [] {
#ifdef FUZZ_BUILD_REGISTRY
    setenv("VELTA_REGISTRY_MACHINE", fuzz::build_path("/registry/machine.db").c_str(), 0);
#endif
    // A user store of this process's own, removed when it ends.
    static const fuzz::ScratchFolder scratch("presetta");
    scratch.use_private_registry(false);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<fuzz::QuietUiService>());
    CoInitialize(nullptr);
    return true;
}();

platform::ComPtr<IStream> stream_of(const std::uint8_t* data, std::size_t size)
{
    platform::ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()))) return {};
    ULONG written = 0;
    if (size && FAILED(stream->Write(data, static_cast<ULONG>(size), &written))) return {};
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}

// The object's stream form as it stands; none when it cannot be written.
template <typename C> std::optional<Bytes> saved(C& object)
{
    auto out = stream_of(nullptr, 0);
    if (!out || FAILED(object.Save(out.get(), FALSE))) return std::nullopt;
    STATSTG st{};
    out->Stat(&st, STATFLAG_NONAME);
    Bytes bytes(static_cast<std::size_t>(st.cbSize.QuadPart));
    LARGE_INTEGER start{};
    out->Seek(start, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    out->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got);
    bytes.resize(got);
    return bytes;
}

template <typename C> std::string json_of(C& object)
{
    platform::Bstr text;
    if (FAILED(object.GetJson(text.put()))) std::abort();  // every state has a JSON form
    return common::BstrToUtf8(text.get());
}

template <typename C> void load_stream(const std::uint8_t* data, std::size_t size, bool round_trip)
{
    auto object = C::make();
    auto stream = stream_of(data, size);
    if (!object || !stream) return;
    const auto before = saved(*object);
    if (FAILED(object->Load(stream.get()))) {
        if (saved(*object) != before) std::abort();
        return;
    }
    json_of(*object);
    if (!round_trip) return;
    const auto first = saved(*object);
    if (!first) return;
    auto again = C::make();
    auto copy = stream_of(first->data(), first->size());
    if (!again || !copy) return;
    if (FAILED(again->Load(copy.get())) || saved(*again) != first) std::abort();
}

template <typename C> void load_json(const std::uint8_t* data, std::size_t size)
{
    auto object = C::make();
    if (!object) return;
    const std::string before = json_of(*object);
    platform::Bstr text = platform::Bstr::adopt(
        common::Utf8ToBstr(std::string_view(reinterpret_cast<const char*>(data), size)));
    if (FAILED(object->SetJson(text.get())) && json_of(*object) != before) std::abort();
    // Whatever was taken can be written again.
    json_of(*object);
}

void write_seed_forms()
{
    // A set of three calendar rows (year, month, day), and a display; each in both forms.
    auto set = presetta::CQCalSet::make();
    auto display = presetta::CQCalDisplay::make();
    if (!set || !display) std::abort();
    set->Add(13, platform::Bstr(u"%Y年").get(), 1);
    set->Add(10, platform::Bstr(u"%m月").get(), 1);
    set->Add(2, platform::Bstr(u"%d").get(), 0);
    if (const auto bytes = saved(*set)) fuzz::write_seed("set", 0, fuzz::Bytes(*bytes));
    if (const auto bytes = saved(*display)) fuzz::write_seed("display", 1, fuzz::Bytes(*bytes));
    fuzz::write_seed("set-json", 2, json_of(*set));
    fuzz::write_seed("display-json", 3, json_of(*display));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::offer_seeds(write_seed_forms);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!kSetUp || size == 0) return 0;
    const std::uint8_t* rest = data + 1;
    const std::size_t n = size - 1;
    switch (data[0] % 4) {
    case 0:
        load_stream<presetta::CQCalSet>(rest, n, true);
        break;
    case 1:
        load_stream<presetta::CQCalDisplay>(rest, n, false);
        break;
    case 2:
        load_json<presetta::CQCalSet>(rest, n);
        break;
    default:
        load_json<presetta::CQCalDisplay>(rest, n);
        break;
    }
    return 0;
}
