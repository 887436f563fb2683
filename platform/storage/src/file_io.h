#pragma once
// Files on Linux for the storage layer: descriptors, share-mode locks between processes and
// saves that replace a file only once its new content is safely on disk. What other modules use
// as well (descriptors, locked opens, saves beside) is declared in the public safe_save.h.
#include <platform/com/hresult.h>
#include <platform/com/types.h>
#include <platform/storage/safe_save.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::storage_detail {

// Takes the share-mode locks that grfMode asks for (access and STGM_SHARE_*) on an open file,
// STG_E_SHAREVIOLATION if another opener's locks conflict.
HRESULT acquire_share_locks(int fd, DWORD grfMode);
// Takes the same locks without checking (for a file nobody else can have open yet).
HRESULT set_share_locks(int fd, DWORD grfMode);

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

FILETIME filetime_now();

// The kind of the temporary file that holds the old content of a file being saved in place
// (create_owned_temp), and the start of such a file's name. No sweep of leftovers removes one.
inline constexpr std::string_view kKeptCopyKind = "keep";
inline constexpr std::string_view kKeptCopyPrefix = ".~keep.";

// The check over this machine's name that temporary names carry.
std::uint32_t this_host();

// A name for a temporary file of ours (see create_owned_temp).
std::string new_temp_name(std::string_view kind, std::uint32_t nonce);

// Notes in the user's record of unfinished saves that `target` is about to be written in place,
// its old content whole in `copy` and the new in `temp` (each path made absolute), with this
// process's start time and boot; answers the record's path, empty when no record could be kept
// (no private records folder, say): the save in place is then refused.
std::string write_save_record(const std::string& target, const std::string& copy, const std::string& temp);
// Removes a record once its save has ended (its target whole, its copy gone).
void remove_save_record(const std::string& record);
// The files (device and inode) that the user's records name as a copy of old content or as the
// whole new content of a save: no sweep of leftovers removes them while their record stands.
std::vector<std::pair<std::uint64_t, std::uint64_t>> recorded_files();

}  // namespace platform::storage_detail
