#pragma once
// Files by path with the storage layer's guarantees, for modules that keep files of their own
// beside compound files: share-mode locks honoured between processes (the same ones
// StgOpenStorage takes) and saves that replace a file only once its new content is safely on
// disk, written beside it and renamed over it.
//
// The storage layer's own sources use these same functions; the declarations live here so that
// there is one set of them, and namespace platform::storage names them for other modules.
#include <platform/com/hresult.h>
#include <platform/com/types.h>

#include <cstdint>
#include <string>

namespace platform::storage_detail {

// Owns a file descriptor.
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

// The STG_E_ code for an errno from opening or writing a file.
HRESULT hr_from_errno(int err);

// Opens a file by path for a storage or stream and takes its share locks. The descriptor is
// checked to still be the file at the path after locking (a save may have replaced it).
HRESULT open_locked(const std::string& path, DWORD grfMode, bool create, UniqueFd& out, bool* created = nullptr);

// A new empty file beside path (with the permissions of `like`, when open) for a save that
// replaces path.
HRESULT create_temp_beside(const std::string& path, const UniqueFd& like, UniqueFd& out, std::string& temp_path);
// Flushes the temporary file, takes grfMode's locks on it and renames it over path; lock_fd then
// holds it. On failure the caller removes the temporary file.
HRESULT install_temp(const std::string& path, const std::string& temp_path, UniqueFd& temp_fd, DWORD grfMode,
                     UniqueFd& lock_fd);

// The change stamp of the file at a path (inode, size, modification time), to tell whether
// someone else has saved it since it was read. All zero when the file cannot be examined.
struct FileStamp {
    std::uint64_t dev = 0, ino = 0, size = 0;
    std::int64_t mtime_ns = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp stamp_of(int fd);
FileStamp stamp_of_path(const std::string& path);

}  // namespace platform::storage_detail

namespace platform::storage {

using storage_detail::FileStamp;
using storage_detail::UniqueFd;

using storage_detail::create_temp_beside;
using storage_detail::hr_from_errno;
using storage_detail::install_temp;
using storage_detail::open_locked;
using storage_detail::path_from_utf16;
using storage_detail::stamp_of;
using storage_detail::stamp_of_path;

}  // namespace platform::storage
