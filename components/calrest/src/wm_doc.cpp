#include "wm_doc.h"

#include <platform/com/com_ptr.h>
#include <platform/storage/storage.h>
#include <platform/text/convert.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "calrest_strings.h"

namespace calrest {

namespace {

// A library file holds at most 32767 records of a few hundred bytes each.
constexpr std::uintmax_t kMaxFileBytes = 64u * 1024 * 1024;

std::filesystem::path fs_path(std::u16string_view path)
{
    return std::filesystem::path(platform::utf16_to_utf8(path));
}

}  // namespace

bool read_library_file(std::u16string_view path, std::vector<std::uint8_t>& out)
{
    if (path.empty()) return false;
    const auto p = fs_path(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) return false;
    const std::uintmax_t size = std::filesystem::file_size(p, ec);
    if (ec || size > kMaxFileBytes) return false;
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    out.assign(static_cast<std::size_t>(size), 0);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<std::uintmax_t>(in.gcount()) == size;
}

bool write_library_file(std::u16string_view path, std::span<const std::uint8_t> bytes)
{
    if (path.empty()) return false;
    const auto target = fs_path(path);
    std::random_device rd;
    auto temp = target;
    temp += ".tmp" + std::to_string(rd());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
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
