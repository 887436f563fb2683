#include "wm_doc.h"

#include <platform/com/com_ptr.h>
#include <platform/storage/safe_save.h>
#include <platform/storage/storage.h>

#include "calrest_strings.h"

namespace calrest {

namespace {

// A library file holds at most 32767 records of a few hundred bytes each.
constexpr std::uint64_t kMaxFileBytes = 64u * 1024 * 1024;

}  // namespace

bool read_library_file(std::u16string_view path, std::vector<std::uint8_t>& out)
{
    std::string p;
    if (path.empty() || !platform::storage::path_from_utf16(std::u16string(path).c_str(), p)) return false;
    // Read as every document is: a regular file within its size, nothing else.
    std::string bytes;
    if (FAILED(platform::storage::read_whole_file(p, kMaxFileBytes, bytes))) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool write_library_file(std::u16string_view path, std::span<const std::uint8_t> bytes)
{
    std::string p;
    if (path.empty() || !platform::storage::path_from_utf16(std::u16string(path).c_str(), p)) return false;
    // Saved as every document is: a file that is there keeps its owner, group, permissions and
    // other names, and a failure leaves it as it was.
    return SUCCEEDED(platform::storage::write_whole_file(
        p, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

std::vector<std::shared_ptr<platform::Serializable>> read_record_archive(std::span<const std::uint8_t> bytes,
                                                                         const platform::RuntimeClass& allowed)
{
    platform::ComPtr<IStream> stream;
    if (FAILED(platform::create_memory_stream(bytes.data(), bytes.size(), stream.put())) || !stream)
        throw platform::ArchiveException(platform::ArchiveException::generic, E_OUTOFMEMORY);
    platform::ArchiveClassRegistry classes;
    classes.add(allowed);
    platform::Archive ar(stream.get(), platform::Archive::Mode::load, &classes);
    auto list = ar.read_object_list<platform::Serializable>();
    ar.close();
    return list;
}

std::vector<std::uint8_t> write_record_archive(std::span<const platform::Serializable* const> records)
{
    platform::ComPtr<IStream> stream;
    if (FAILED(platform::create_memory_stream(nullptr, 0, stream.put())) || !stream)
        throw platform::ArchiveException(platform::ArchiveException::generic, E_OUTOFMEMORY);
    {
        platform::Archive ar(stream.get(), platform::Archive::Mode::store);
        ar.write_count(records.size());
        for (const platform::Serializable* r : records)
            ar.write_object(r);
        ar.close();
    }
    STATSTG st{};
    if (FAILED(stream->Stat(&st, STATFLAG_NONAME)))
        throw platform::ArchiveException(platform::ArchiveException::streamError);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    ULONG got = 0;
    if (FAILED(stream->Seek(zero, STREAM_SEEK_SET, nullptr)) ||
        FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got)) || got != bytes.size())
        throw platform::ArchiveException(platform::ArchiveException::streamError);
    return bytes;
}

void report_file_open_failure(std::u16string_view path)
{
    strings::show_message(strings::format_message(strings::kFileOpenFailed, path));
}

void report_file_save_failure(std::u16string_view path)
{
    strings::show_message(strings::format_message(strings::kFileSaveFailed, path));
}

}  // namespace calrest
