#pragma once
// Files on Linux for the storage layer: descriptors, share-mode locks between processes and
// saves that replace a file only once its new content is safely on disk.
#include <platform/com/hresult.h>
#include <platform/com/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::storage_detail {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept
    {
        reset(o.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release()
    {
        const int f = fd_;
        fd_ = -1;
        return f;
    }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// UTF-16 path to the file system's UTF-8; ill-formed text is refused.
bool path_from_utf16(const char16_t* path, std::string& out);
std::u16string path_to_utf16(const std::string& path);

// The STG_E_ code for an errno from opening or writing a file.
HRESULT hr_from_errno(int err);

// Takes the share-mode locks that grfMode asks for (access and STGM_SHARE_*) on an open file,
// STG_E_SHAREVIOLATION if another opener's locks conflict.
HRESULT acquire_share_locks(int fd, DWORD grfMode);
// Takes the same locks without checking (for a file nobody else can have open yet).
HRESULT set_share_locks(int fd, DWORD grfMode);

// Opens a file by path for a storage or stream and takes its share locks. The descriptor is
// checked to still be the file at the path after locking (a save may have replaced it).
HRESULT open_locked(const std::string& path, DWORD grfMode, bool create, UniqueFd& out, bool* created = nullptr);

// A new descriptor of the same file for reading, with an open file description of its own (so
// that closing it never touches the share locks held through fd).
HRESULT reopen_for_reading(int fd, UniqueFd& out);

// Reads up to n bytes at offset; got < n only at the end of the file.
HRESULT read_at(int fd, std::uint64_t offset, void* dst, std::size_t n, std::size_t& got);

// Writes byte runs to a file in order. Runs that stay valid until flush() are gathered into few
// system calls; the others are written at once.
class GatherWriter {
public:
    explicit GatherWriter(int fd) : fd_(fd) {}
    HRESULT put(std::span<const std::uint8_t> bytes, bool stable);
    HRESULT flush();

private:
    int fd_;
    std::vector<std::span<const std::uint8_t>> pending_;
    std::size_t pending_bytes_ = 0;
};

// A new empty file beside path (with the permissions of `like`, when open) for a save that
// replaces path.
HRESULT create_temp_beside(const std::string& path, const UniqueFd& like, UniqueFd& out, std::string& temp_path);
// Flushes the temporary file, takes grfMode's locks on it and renames it over path; lock_fd then
// holds it. On failure the caller removes the temporary file.
HRESULT install_temp(const std::string& path, const std::string& temp_path, UniqueFd& temp_fd, DWORD grfMode,
                     UniqueFd& lock_fd);

// The change stamp of the file at a path (inode, size, modification time), to tell whether
// someone else has saved it since it was read.
struct FileStamp {
    std::uint64_t dev = 0, ino = 0, size = 0;
    std::int64_t mtime_ns = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp stamp_of(int fd);
FileStamp stamp_of_path(const std::string& path);

FILETIME filetime_now();

}  // namespace platform::storage_detail
