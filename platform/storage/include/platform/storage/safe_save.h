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
#include <string_view>
#include <vector>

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

// A path is the file system's bytes. As UTF-16 a byte of no UTF-8 text is a lone low surrogate
// (U+DC80-U+DCFF for the bytes 0x80-0xFF), so that every name read from the file system or the
// command line comes back to the same bytes.
// UTF-16 path to the file system's bytes; other ill-formed text is refused.
bool path_from_utf16(const char16_t* path, std::string& out);
// The file system's bytes as UTF-16.
std::u16string path_to_utf16(const std::string& path);

// The system error of a file name longer than the file system allows, which a save answers as
// HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE).
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;

// What a path names when it is no regular file. Opens and saves refuse such a path at once, with
// HRESULT_FROM_WIN32(ERROR_DIRECTORY) for a folder and HRESULT_FROM_WIN32(ERROR_BAD_FILE_TYPE)
// for a named pipe, a device or a socket (opening a pipe would wait for its writer for ever).
inline constexpr DWORD ERROR_BAD_FILE_TYPE = 222;
inline constexpr DWORD ERROR_DIRECTORY = 267;
enum class FileKind { none, regular, folder, pipe, device, socket };
// The kind of what the path names, links followed (none: nothing there, or it cannot be looked at).
FileKind file_kind(const std::string& path);

// The STG_E_ code for an errno from opening or writing a file (a name too long for the file
// system answers HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE)).
HRESULT hr_from_errno(int err);

// Opens a file by path for a storage or stream and takes its share locks. The descriptor is
// checked to still be the file at the path after locking (a save may have replaced it).
HRESULT open_locked(const std::string& path, DWORD grfMode, bool create, UniqueFd& out, bool* created = nullptr);

// The file a save of path replaces: path itself, or the file a symbolic link at path leads to
// (so that a save writes through the link and keeps it).
std::string save_target(const std::string& path);

// A new empty file beside the save target of path for a save that replaces it: a temporary file
// of ours (create_owned_temp, kind "save"). When `like` is open (the file it replaces) the new
// file is made the saver's alone, then given the owner, group and permissions of `like` as far as
// the process may give them and as far as they let in no one that file keeps out: without that
// file's group, or where an access list tells the permissions, its group is not let in.
HRESULT create_temp_beside(const std::string& path, const UniqueFd& like, UniqueFd& out, std::string& temp_path);
// Flushes the temporary file, takes grfMode's locks on it, renames it over the save target of
// path and flushes the folder; lock_fd then holds it. The new file takes the extended attributes
// (POSIX access lists among them) of the one it replaces.
// A target with other names (hard links), whose owner or group the new file could not be given,
// or an extended attribute of which could not be carried over, is written in place instead when
// keep_links is set, and lock_fd holds the target: after checking that the file system holds both
// the new content and a copy of the old (STG_E_MEDIUMFULL at once otherwise), a whole copy of the
// old content is made beside it (letting in no one the file keeps out), synced and named, with
// the temporary file that holds the whole new content, in the user's record of unfinished saves;
// where no record can be kept the save fails with kSaveNotRecorded before the target is touched.
// Only then is the target written and synced, and the copy and its record go. A failure once the
// target was touched puts the old content back (the target holds, under every name, its old bytes
// or the whole new ones, never a mix; take_old_content_put_back() then answers true); should even
// that fail, the copy stays, take_kept_copy() names it and unfinished_saves() answers it after
// the process has ended. A crash leaves the copy and the new content, which no sweep of leftovers
// removes while their record stands. On failure the caller removes the temporary file.
HRESULT install_temp(const std::string& path, const std::string& temp_path, UniqueFd& temp_fd, DWORD grfMode,
                     UniqueFd& lock_fd, bool keep_links = true);
// Reads a whole file by path as every open of a document checks it: what is no regular file is
// refused before it is opened (as open_locked does), a file another process holds for writing
// answers STG_E_SHAREVIOLATION, and a file larger than max_bytes answers STG_E_MEDIUMFULL before
// anything is read (a file growing past it while read, too).
HRESULT read_whole_file(const std::string& path, std::uint64_t max_bytes, std::string& out);
// Writes the bytes to the path as a save does: an existing file must be free (else
// STG_E_SHAREVIOLATION), the new content goes to a temporary file beside it, which then takes its
// place (create_temp_beside, install_temp), so a failed write leaves the old file as it was.
HRESULT write_whole_file(const std::string& path, std::string_view bytes);
// The suite's temporary files (the saves' files beside their targets, the exports' scratch
// files) are marked by their name, which tells what made them: a short kind word, the machine,
// the making process and a check over these that a name picked by hand does not have,
//   ".~<kind>.<host>.<pid>.<nonce>.<check>.tmp"
// create_owned_temp first removes from the folder the leftovers of killed saves and exports:
// files with such a name, of the same user, whose making process ran on this machine and has
// ended (a zombie has), that no save holds locked and that no record of an unfinished save names.
// Nothing else in the folder is ever touched. The new file
// (created exclusively, never through a link) is locked as being written until it is renamed
// into place or removed.
struct TempMaker {
    std::uint32_t host = 0;
    long pid = 0;
};
// The file is made with `mode` (less the umask).
HRESULT create_owned_temp(const std::string& dir, std::string_view kind, UniqueFd& out, std::string& temp_path,
                          unsigned mode = 0666);
// True when a file name is one of ours, as above; `maker` (when given) learns who made it.
bool parse_temp_name(std::string_view file_name, TempMaker* maker);
bool is_temp_name(const std::string& file_name);
// A test seam: the steps of a save that touch the file system, in the order a save takes them.
// A save in place (install_temp) takes, after `rename`: `room` (the check that both the new
// content and a copy of the old fit), `keep_copy` (each write of the copy of the old content),
// `sync_copy`, `allocate` (the target's room, where a failing allocation may have grown it part
// of the way), `write_in_place` (each write into the target), `sync_in_place`; and on a failure
// `restore` (putting the old content back).
enum class FileOp {
    create_temp,
    write,
    sync_file,
    rename,
    sync_folder,
    room,
    keep_copy,
    sync_copy,
    allocate,
    write_in_place,
    sync_in_place,
    restore
};
// Called before each such step of every save; an answer other than 0 is an errno the step then
// fails with. A test may also end the process there, to see what a kill at that step leaves.
using FaultHook = int (*)(FileOp op);
void set_fault_hook(FaultHook hook);
// The hook's answer for a step (0 without a hook).
int fault_at(FileOp op);

// A save in place refused because no record of it could be kept in the user's records folder
// (unfinished_saves_folder()): the state folder cannot be written, or the folder is a link or
// another user's. The file is untouched.
inline constexpr HRESULT kSaveNotRecorded = MAKE_HRESULT(1, FACILITY_ITF, 0x0A01);

// What the calling thread's last save left to tell; each save forgets what the one before left
// (create_temp_beside, install_temp and write_whole_file start afresh, and so may a caller whose
// save can fail before those: clear_save_outcome()).
void clear_save_outcome();
// The copy of a file's old content that the calling thread's last failed save in place had to
// keep, the old content not going back into the file; empty when there is none. Answered once:
// the message that tells of it takes it.
std::string take_kept_copy();
// Whether the calling thread's last failed save in place put the file's old content back (the
// file then holds what it held, with a new modification time). Answered once.
bool take_old_content_put_back();
// A save in place that did not end: the file it wrote, the whole copy of its old content and the
// whole new content it was writing (empty when that file is gone). All absolute paths.
struct UnfinishedSave {
    std::string target;
    std::string copy;
    std::string new_content;
};
// The saves in place of this user on this machine whose process ended before they did (killed,
// or a save whose old content could not be put back). A record whose copy is gone, or whose file
// holds the copy's content or the save's whole new content, is done with: it goes, with its copy.
// The others are answered and kept (and their copies never removed by this layer), so that every
// start tells them until the user has dealt with the copy. A record is told once its process
// has ended: no process has its id, a zombie has, or one that started at another time or in
// another boot. A record whose copy's folder cannot be reached now (not mounted, no access) is
// kept, untold, for a later start. The records are kept in unfinished_saves_folder().
std::vector<UnfinishedSave> unfinished_saves();
// The user's records folder: planning-suite/unfinished-saves in the user's state folder
// ($XDG_STATE_HOME, else ~/.local/state).
std::string unfinished_saves_folder();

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

using storage_detail::create_owned_temp;
using storage_detail::create_temp_beside;
using storage_detail::ERROR_BAD_FILE_TYPE;
using storage_detail::ERROR_DIRECTORY;
using storage_detail::file_kind;
using storage_detail::FileKind;
using storage_detail::ERROR_FILENAME_EXCED_RANGE;
using storage_detail::FaultHook;
using storage_detail::FileOp;
using storage_detail::hr_from_errno;
using storage_detail::install_temp;
using storage_detail::is_temp_name;
using storage_detail::parse_temp_name;
using storage_detail::read_whole_file;
using storage_detail::write_whole_file;
using storage_detail::TempMaker;
using storage_detail::UnfinishedSave;
using storage_detail::take_kept_copy;
using storage_detail::take_old_content_put_back;
using storage_detail::clear_save_outcome;
using storage_detail::kSaveNotRecorded;
using storage_detail::unfinished_saves_folder;
using storage_detail::unfinished_saves;
using storage_detail::open_locked;
using storage_detail::path_from_utf16;
using storage_detail::path_to_utf16;
using storage_detail::save_target;
using storage_detail::set_fault_hook;
using storage_detail::stamp_of;
using storage_detail::stamp_of_path;

}  // namespace platform::storage
