#pragma once
// What the fuzz targets share: streams over the input, the "a refused load leaves the object as
// it was" check, text forms of the input, and a private registry store and scratch folder per
// process that are removed again when the process ends.
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/registry.h>
#include <platform/storage/storage.h>
#include <platform/testing/paths.h>
#include <platform/testing/temp_folder.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz {

using Bytes = std::span<const std::uint8_t>;

// A file of the checkout or of the build folder, found when the target runs (from its own place,
// <build>/fuzz/<target>, and the build folder's CMakeCache.txt): no path of the machine that
// built it is compiled in. FUZZ_BUILD_REGISTRY marks the targets whose objects are made through
// the build folder's registry store (build_path("/registry/machine.db")).
inline std::string source_path(std::string_view relative = {})
{
    return platform::testing::source_path(relative);
}

inline std::string build_path(std::string_view relative = {})
{
    return platform::testing::binary_path(relative);
}

inline platform::ComPtr<IStream> stream_over(Bytes bytes)
{
    platform::ComPtr<IStream> s;
    if (FAILED(platform::create_memory_stream(bytes.data(), bytes.size(), s.put()))) return {};
    return s;
}

// The bytes as UTF-16 code units (little-endian pairs; an odd last byte is dropped).
inline std::u16string utf16_of(Bytes bytes)
{
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return text;
}

inline std::string_view chars_of(Bytes bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Everything a stream holds, from its start.
inline std::vector<std::uint8_t> contents(IStream* s)
{
    STATSTG st{};
    if (FAILED(s->Stat(&st, STATFLAG_NONAME))) std::abort();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.cbSize.QuadPart));
    LARGE_INTEGER start{};
    s->Seek(start, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    if (!bytes.empty()) s->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got);
    bytes.resize(got);
    return bytes;
}

// The object's stream form as it stands. Saving into a memory stream cannot fail for an
// object in a sound state, so a failure is a finding.
template <typename Object> std::vector<std::uint8_t> saved(Object& object)
{
    platform::ComPtr<IStream> out;
    if (FAILED(platform::create_memory_stream(nullptr, 0, out.put()))) std::abort();
    if (FAILED(object.Save(out.get(), FALSE))) std::abort();
    return contents(out.get());
}

// Loads the bytes into the object through its stream face; a refused load must leave the
// object's stream form unchanged.
template <typename Object> HRESULT load_keeps_state(Object& object, Bytes bytes)
{
    auto s = stream_over(bytes);
    if (!s) return E_OUTOFMEMORY;
    const auto before = saved(object);
    const HRESULT hr = object.Load(s.get());
    if (FAILED(hr) && saved(object) != before) std::abort();
    return hr;
}

// With FUZZ_WRITE_SEEDS set to a folder, a target writes the sound forms its readers take, made
// by the suite's own writers, into that folder and ends (fuzz/run.sh adds them to the seeds).
inline const char* seed_folder()
{
    const char* folder = std::getenv("FUZZ_WRITE_SEEDS");
    return folder && *folder ? folder : nullptr;
}

// One seed: the selector byte that picks the reader, then the reader's input.
inline void write_seed(const std::string& name, std::uint8_t selector, Bytes bytes)
{
    std::ofstream out(std::filesystem::path(seed_folder()) / ("w" + std::to_string(selector) + "-" + name),
                      std::ios::binary | std::ios::trunc);
    out.put(static_cast<char>(selector));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void write_seed(const std::string& name, std::uint8_t selector, std::string_view text)
{
    write_seed(name, selector, Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Ends the set-up of a target that offers seeds: asked for them, it writes them and ends.
template <typename Write> void offer_seeds(Write write)
{
    if (!seed_folder()) return;
    write();
    std::exit(0);
}

// An input whose first byte picks the reader (the target takes it modulo its number of
// readers) and whose rest is that reader's input. Empty inputs and inputs beyond the limit are
// skipped (nullopt).
struct Input {
    std::uint8_t first;
    Bytes rest;
};
inline std::optional<Input> split(const std::uint8_t* data, std::size_t size, std::size_t limit = 1u << 20)
{
    if (size == 0 || size > limit) return std::nullopt;
    return Input{data[0], Bytes(data + 1, size - 1)};
}

inline std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A new folder of this process's own, made by mkdtemp in the temporary folder
// (fuzz_<name>_<pid>_XXXXXX, 0700), for registry stores and files the readers open by path.
// Folders of the user's own left by processes that are gone (a worker that crashed) are removed
// on start; this process's folder is removed at exit.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
    {
        namespace fs = std::filesystem;
        const fs::path tmp = platform::testing::temp_root();
        const std::string prefix = "fuzz_" + name + "_";
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(tmp, ec)) {
            const std::string leaf = entry.path().filename().string();
            if (leaf.rfind(prefix, 0) != 0) continue;
            struct stat st {};
            if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
            const long pid = std::strtol(leaf.c_str() + prefix.size(), nullptr, 10);
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
        }
        std::string pattern = (tmp / (prefix + std::to_string(::getpid()) + "_XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror(("fuzz: cannot make a folder in " + tmp.string()).c_str());
            std::abort();
        }
        path_ = pattern;
        folder() = path_;
        std::atexit([] {
            // Open stores keep working on removed files until the process ends.
            std::error_code ignored;
            std::filesystem::remove_all(folder(), ignored);
        });
    }
    const std::filesystem::path& path() const { return path_; }

    // Writes the bytes to a file of the folder and answers its path.
    std::u16string write(const std::string& leaf, Bytes bytes) const
    {
        const auto file = path_ / leaf;
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const std::string narrow = file.string();
        return {narrow.begin(), narrow.end()};  // the folder's path is ASCII
    }

    // Points both registry stores (or only the user store) into the folder.
    void use_private_registry(bool machine_too = true) const
    {
        if (machine_too) setenv("VELTA_REGISTRY_MACHINE", (path_ / "machine.db").c_str(), 1);
        setenv("VELTA_REGISTRY_USER", (path_ / "user.db").c_str(), 1);
    }

private:
    static std::filesystem::path& folder()
    {
        static std::filesystem::path p;
        return p;
    }
    std::filesystem::path path_;
};

}  // namespace fuzz
