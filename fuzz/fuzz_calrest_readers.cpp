// Feeds arbitrary bytes to the readers of the holiday masters and libraries: the yearly and
// weekly master stream forms, both libraries' stream forms and the library file's record
// archive. A failed read must leave the object as it was and report a failure.
#include <platform/com/com_ptr.h>
#include <platform/com/runtime.h>
#include <platform/storage/storage.h>
#include <platform/ui/service.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include "master_lib.h"
#include "master_records.h"
#include "wm_doc.h"

namespace {

platform::ComPtr<IStream> stream_over(std::span<const std::uint8_t> bytes)
{
    platform::ComPtr<IStream> s;
    if (FAILED(platform::create_memory_stream(bytes.data(), bytes.size(), s.put()))) return {};
    return s;
}

// The object's stream form as it stands.
template <typename C> std::vector<std::uint8_t> saved(C& object)
{
    platform::ComPtr<IStream> out;
    if (FAILED(platform::create_memory_stream(nullptr, 0, out.put()))) return {};
    if (FAILED(object.Save(out.get(), FALSE))) std::abort();  // a memory stream takes any record
    STATSTG st{};
    out->Stat(&st, STATFLAG_NONAME);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.cbSize.QuadPart));
    LARGE_INTEGER start{};
    out->Seek(start, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    out->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got);
    bytes.resize(got);
    return bytes;
}

// Loads the bytes into a fresh object of class C; a refused load must leave it unchanged.
template <typename C> void load_stream(std::span<const std::uint8_t> bytes)
{
    auto object = C::make();
    auto s = stream_over(bytes);
    if (!object || !s) return;
    const auto before = saved(*object);
    if (FAILED(object->Load(s.get())) && saved(*object) != before) std::abort();
}

template <typename Record> void read_archive(std::span<const std::uint8_t> bytes)
{
    try {
        calrest::read_record_archive(bytes, Record::class_info());
    } catch (const platform::ArchiveException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A private registry store, and message boxes recorded rather than shown.
    const std::string base = "/tmp/fuzz_calrest_" + std::to_string(::getpid());
    setenv("VELTA_REGISTRY_MACHINE", (base + "_machine.db").c_str(), 1);
    setenv("VELTA_REGISTRY_USER", (base + "_user.db").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static platform::ui::ScopedUiService ui(std::make_shared<platform::ui::RecordingUiService>());
    CoInitialize(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    // The first byte picks the reader, the rest is its input.
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    switch (data[0] % 6) {
    case 0: load_stream<calrest::CYMaster>(bytes); break;
    case 1: load_stream<calrest::CWMaster>(bytes); break;
    case 2: load_stream<calrest::CYMasterLib>(bytes); break;
    case 3: load_stream<calrest::CWMasterLib>(bytes); break;
    case 4: read_archive<calrest::CYearObj>(bytes); break;
    case 5: read_archive<calrest::CWeekObj>(bytes); break;
    }
    return 0;
}
