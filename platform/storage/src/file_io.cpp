#include "file_io.h"

#include <platform/registry/user_state.h>
#include <platform/storage/stream.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <new>
#include <csignal>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <thread>
#include <utility>
#include <unistd.h>

namespace platform::storage_detail {
namespace {

// Advisory lock bytes far beyond any content, one per access kind and share denial. Each opener
// holds shared locks on the bytes of what it does and what it denies; a new opener checks the
// opposite bytes while holding the gate (an exclusive flock on the file), so two openers never
// pass the check at once.
constexpr off_t kLockBase = 0x7FFFFF00;
constexpr off_t kAccessRead = kLockBase + 1;
constexpr off_t kAccessWrite = kLockBase + 2;
constexpr off_t kDenyRead = kLockBase + 3;
constexpr off_t kDenyWrite = kLockBase + 4;
// Held (exclusively) on a temporary file while a save writes it: a second sign, beside the
// name's process number, that its maker is still at work (one on another machine sharing the
// folder, say).
constexpr off_t kWriting = kLockBase + 5;

// How long an opener waits for another opener's check of the share locks (held for
// microseconds) before it answers that the file is in use: another program may hold the same
// whole-file lock for as long as it likes.
constexpr auto kGateWait = std::chrono::milliseconds(250);

std::atomic<FaultHook> g_fault_hook{nullptr};

struct Wants {
    bool read, write, deny_read, deny_write;
};

Wants wants_of(DWORD mode)
{
    const DWORD access = mode & 3;
    const DWORD share = mode & 0x70;
    Wants w{};
    w.read = access != STGM_WRITE;
    w.write = access != STGM_READ;
    w.deny_read = share == STGM_SHARE_EXCLUSIVE || share == STGM_SHARE_DENY_READ;
    w.deny_write = share == STGM_SHARE_EXCLUSIVE || share == STGM_SHARE_DENY_WRITE;
    return w;
}

int lock_byte(int fd, off_t at, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    int r;
    do {
        r = fcntl(fd, F_OFD_SETLK, &fl);
    } while (r < 0 && errno == EINTR);
    return r;
}

// True if another open file holds any lock on the byte.
bool held_by_other(int fd, off_t at)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &fl) < 0) return false;
    return fl.l_type != F_UNLCK;
}

HRESULT set_locks(int fd, const Wants& w)
{
    const std::pair<bool, off_t> bytes[] = {
        {w.read, kAccessRead}, {w.write, kAccessWrite}, {w.deny_read, kDenyRead}, {w.deny_write, kDenyWrite}};
    for (const auto& [on, at] : bytes)
        if (on && lock_byte(fd, at, F_RDLCK) < 0) return STG_E_LOCKVIOLATION;
    return S_OK;
}

std::string parent_dir(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

FileKind kind_of(mode_t mode)
{
    if (S_ISREG(mode)) return FileKind::regular;
    if (S_ISDIR(mode)) return FileKind::folder;
    if (S_ISFIFO(mode)) return FileKind::pipe;
    if (S_ISSOCK(mode)) return FileKind::socket;
    return FileKind::device;
}

HRESULT hr_of_kind(FileKind kind)
{
    return HRESULT_FROM_WIN32(kind == FileKind::folder ? ERROR_DIRECTORY : ERROR_BAD_FILE_TYPE);
}

// The temporary files of this suite carry their maker in their name, and a check over it that a
// name chosen by hand never has:
//   ".~" kind "." host "." pid "." nonce "." check ".tmp"
// kind: a short word of letters (what the file is for); host: 8 hexadecimal digits of the
// machine's name; pid: the making process, in decimal; nonce: 8 hexadecimal digits; check: 8
// hexadecimal digits over everything before it. Only such a file, of our own user, whose maker
// ran on this machine and is gone, and that no save holds locked, is ever removed.
constexpr std::string_view kTempSeal = "temporary file of the planning suite";

std::uint32_t fnv1a(std::string_view text, std::uint32_t h = 2166136261u)
{
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

std::string hex8(std::uint32_t v)
{
    char out[9];
    std::snprintf(out, sizeof out, "%08x", v);
    return out;
}

bool is_hex8(std::string_view s)
{
    return s.size() == 8 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::uint32_t seal_of(std::string_view body)
{
    return fnv1a(body, fnv1a(kTempSeal));
}

}  // namespace

std::uint32_t this_host()
{
    static const std::uint32_t host = [] {
        char name[256] = {};
        if (::gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
        return fnv1a(name);
    }();
    return host;
}

namespace {

// Removes the leftovers of killed saves and exports from a folder: our own temporary files
// (by their sealed name and our user) whose making process on this machine has ended (a zombie
// included), that no save holds and that no record of an unfinished save names.
void remove_dead_temps(const std::string& dir)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const int dfd = ::dirfd(d);
    bool looked_up = false;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> recorded;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        TempMaker maker;
        if (!parse_temp_name(name, &maker) || maker.host != this_host() || platform::process_runs(maker.pid)) continue;
        // The copy of a file's old content kept by a save in place that did not end is the only
        // whole copy there may be: it is never swept (unfinished_saves() tells of it).
        if (name.starts_with(kKeptCopyPrefix)) continue;
        const int fd = ::openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        UniqueFd f(fd);
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (held_by_other(fd, kWriting)) continue;
        // The whole new content of a save in place that did not end stays with its record.
        if (!std::exchange(looked_up, true)) recorded = recorded_files();
        if (std::find(recorded.begin(), recorded.end(), std::pair<std::uint64_t, std::uint64_t>(st.st_dev, st.st_ino)) !=
            recorded.end())
            continue;
        ::unlinkat(dfd, name.c_str(), 0);
    }
    ::closedir(d);
}

}  // namespace

void UniqueFd::reset(int fd)
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

bool path_from_utf16(const char16_t* path, std::string& out)
{
    out.clear();
    if (!path) return false;
    for (std::size_t i = 0; path[i]; ++i) {
        char32_t c = path[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            const char16_t lo = path[i + 1];
            if (lo < 0xDC00 || lo > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
            ++i;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            // A byte of a name that is no UTF-8 text, as path_to_utf16 keeps it.
            out.push_back(static_cast<char>(c - 0xDC00));
            continue;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return !out.empty();
}

std::u16string path_to_utf16(const std::string& path)
{
    std::u16string out;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(path[at]); };
    for (std::size_t i = 0; i < path.size();) {
        const unsigned char b = byte(i);
        // The length of a well-formed sequence starting here, and its first continuation's range
        // (no overlong form, no surrogate, nothing beyond U+10FFFF); 0 when none starts here.
        std::size_t n = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (b < 0x80) n = 1;
        else if (b >= 0xC2 && b <= 0xDF) n = 2;
        else if (b >= 0xE0 && b <= 0xEF) n = 3, low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
        else if (b >= 0xF0 && b <= 0xF4) n = 4, low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
        bool whole = n > 0 && i + n <= path.size();
        for (std::size_t k = 1; whole && k < n; ++k) {
            const unsigned char c = byte(i + k);
            whole = k == 1 ? c >= low && c <= high : c >= 0x80 && c <= 0xBF;
        }
        if (!whole) {
            // A byte of no UTF-8 text is kept as a lone low surrogate, which path_from_utf16 turns
            // back into the byte: the name stays the file system's.
            out.push_back(static_cast<char16_t>(0xDC00 + b));
            ++i;
            continue;
        }
        char32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        for (std::size_t k = 1; k < n; ++k)
            c = (c << 6) | (byte(i + k) & 0x3F);
        i += n;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

HRESULT hr_from_errno(int err)
{
    switch (err) {
    case ENOENT:
        return STG_E_FILENOTFOUND;
    case ENOTDIR:
        return STG_E_PATHNOTFOUND;
    case EACCES:
    case EPERM:
        return STG_E_ACCESSDENIED;
    case EROFS:
        return STG_E_DISKISWRITEPROTECTED;
    case EMFILE:
    case ENFILE:
        return STG_E_TOOMANYOPENFILES;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return STG_E_MEDIUMFULL;
    case ENOMEM:
        return STG_E_INSUFFICIENTMEMORY;
    case EISDIR:
        return HRESULT_FROM_WIN32(ERROR_DIRECTORY);
    case ENAMETOOLONG:
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    default:
        return STG_E_WRITEFAULT;
    }
}

HRESULT acquire_share_locks(int fd, DWORD grfMode)
{
    const Wants w = wants_of(grfMode);
    // The gate is a whole-file flock, which a descriptor opened for reading may take too. It is
    // never waited for without end: a file another program keeps locked is a file in use.
    const auto give_up = std::chrono::steady_clock::now() + kGateWait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return STG_E_LOCKVIOLATION;
        if (std::chrono::steady_clock::now() >= give_up) return STG_E_SHAREVIOLATION;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    HRESULT hr = S_OK;
    if ((w.read && held_by_other(fd, kDenyRead)) || (w.write && held_by_other(fd, kDenyWrite)) ||
        (w.deny_read && held_by_other(fd, kAccessRead)) || (w.deny_write && held_by_other(fd, kAccessWrite)))
        hr = STG_E_SHAREVIOLATION;
    // A lock of another program over the lock bytes (a whole-file record lock) is a file in use.
    if (SUCCEEDED(hr) && FAILED(set_locks(fd, w))) hr = STG_E_SHAREVIOLATION;
    ::flock(fd, LOCK_UN);
    return hr;
}

HRESULT set_share_locks(int fd, DWORD grfMode)
{
    return set_locks(fd, wants_of(grfMode));
}

FileKind file_kind(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return FileKind::none;
    return kind_of(st.st_mode);
}

HRESULT open_locked(const std::string& path, DWORD grfMode, bool create, UniqueFd& out, bool* created)
{
    const bool write = (grfMode & 3) != STGM_READ;
    for (int attempt = 0; attempt < 8; ++attempt) {
        // What is no regular file is refused before it is opened: opening a named pipe waits for
        // its other end, a device may act on being opened.
        if (const FileKind kind = file_kind(path); kind != FileKind::none && kind != FileKind::regular)
            return hr_of_kind(kind);
        // Not blocking either, for what may have taken the path's place since.
        const int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
        bool made = false;
        int fd = ::open(path.c_str(), flags);
        if (fd < 0 && errno == ENOENT && create) {
            fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
            made = fd >= 0;
            if (fd < 0 && errno == EEXIST) continue;
        }
        if (fd < 0) {
            const int err = errno;
            if (err == ENOENT) {
                struct stat st {};
                if (::stat(parent_dir(path).c_str(), &st) != 0) return STG_E_PATHNOTFOUND;
            }
            if (err == EISDIR || err == ENXIO) return hr_of_kind(err == EISDIR ? FileKind::folder : file_kind(path));
            return hr_from_errno(err);
        }
        UniqueFd f(fd);
        struct stat st {};
        if (fstat(fd, &st) != 0) return STG_E_READFAULT;
        if (!S_ISREG(st.st_mode)) return hr_of_kind(kind_of(st.st_mode));
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        if (HRESULT hr = acquire_share_locks(fd, grfMode); FAILED(hr)) {
            if (made) ::unlink(path.c_str());
            return hr;
        }
        // A save by another opener may have renamed a new file over the path meanwhile.
        struct stat now {};
        if (::stat(path.c_str(), &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev) continue;
        if (created) *created = made;
        out = std::move(f);
        return S_OK;
    }
    return STG_E_SHAREVIOLATION;
}

HRESULT reopen_for_reading(int fd, UniqueFd& out)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    int r = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    // Without /proc a duplicate serves, at the cost of sharing the description (and its locks).
    if (r < 0) r = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (r < 0) return hr_from_errno(errno);
    out.reset(r);
    return S_OK;
}

HRESULT read_at(int fd, std::uint64_t offset, void* dst, std::size_t n, std::size_t& got)
{
    got = 0;
    auto* p = static_cast<std::uint8_t*>(dst);
    while (got < n) {
        const ssize_t r = ::pread(fd, p + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return STG_E_READFAULT;
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return S_OK;
}

HRESULT GatherWriter::put(std::span<const std::uint8_t> bytes, bool stable)
{
    if (bytes.empty()) return S_OK;
    if (!stable) {
        if (HRESULT hr = flush(); FAILED(hr)) return hr;
        pending_.push_back(bytes);
        return flush();
    }
    pending_.push_back(bytes);
    pending_bytes_ += bytes.size();
    return pending_.size() >= 512 || pending_bytes_ >= (std::size_t{8} << 20) ? flush() : S_OK;
}

HRESULT GatherWriter::flush()
{
    std::vector<struct iovec> iov;
    iov.reserve(pending_.size());
    for (const auto& part : pending_)
        iov.push_back({const_cast<std::uint8_t*>(part.data()), part.size()});
    if (!iov.empty())
        if (const int err = fault_at(FileOp::write)) return hr_from_errno(err);
    std::size_t next = 0;
    while (next < iov.size()) {
        const ssize_t n =
            ::writev(fd_, iov.data() + next, static_cast<int>(std::min<std::size_t>(iov.size() - next, 1024)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return hr_from_errno(n < 0 ? errno : ENOSPC);
        // Steps over what was written, which may end inside a run.
        auto left = static_cast<std::size_t>(n);
        while (next < iov.size() && left >= iov[next].iov_len) {
            left -= iov[next].iov_len;
            ++next;
        }
        if (left) {
            iov[next].iov_base = static_cast<std::uint8_t*>(iov[next].iov_base) + left;
            iov[next].iov_len -= left;
        }
    }
    pending_.clear();
    pending_bytes_ = 0;
    return S_OK;
}

std::string save_target(const std::string& path)
{
    std::string at = path;
    // As many links as the system itself follows; a loop is left to the rename to report.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return at;
        link.resize(static_cast<std::size_t>(n));
        at = link[0] == '/' ? link : parent_dir(at) + "/" + link;
    }
    return at;
}

bool parse_temp_name(std::string_view name, TempMaker* maker)
{
    // ".~" kind "." host "." pid "." nonce "." check ".tmp"
    if (name.size() > 80 || !name.starts_with(".~") || !name.ends_with(".tmp")) return false;
    const std::string_view inner = name.substr(2, name.size() - 6);
    std::string_view parts[5];
    std::size_t at = 0;
    for (int i = 0; i < 5; ++i) {
        const std::size_t dot = inner.find('.', at);
        if ((dot == std::string_view::npos) != (i == 4)) return false;
        parts[i] = inner.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
        at = dot + 1;
    }
    const std::string_view kind = parts[0];
    if (kind.empty() || kind.size() > 8 ||
        !std::all_of(kind.begin(), kind.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return false;
    if (!is_hex8(parts[1]) || !is_hex8(parts[3]) || !is_hex8(parts[4])) return false;
    const std::string_view pid = parts[2];
    if (pid.empty() || pid.size() > 10 || pid[0] == '0' ||
        !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const std::string_view body = inner.substr(0, inner.size() - 9);
    if (hex8(seal_of(body)) != parts[4]) return false;
    if (maker) {
        maker->host = static_cast<std::uint32_t>(std::stoul(std::string(parts[1]), nullptr, 16));
        maker->pid = std::stol(std::string(pid));
    }
    return true;
}

bool is_temp_name(const std::string& name)
{
    return parse_temp_name(name, nullptr);
}

std::string new_temp_name(std::string_view kind, std::uint32_t nonce)
{
    const std::string body =
        std::string(kind) + "." + hex8(this_host()) + "." + std::to_string(::getpid()) + "." + hex8(nonce);
    return ".~" + body + "." + hex8(seal_of(body)) + ".tmp";
}

HRESULT create_owned_temp(const std::string& dir, std::string_view kind, UniqueFd& out, std::string& temp_path,
                          unsigned mode)
{
    remove_dead_temps(dir);
    std::random_device rd;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp_path = (dir.empty() || dir.back() != '/' ? dir + "/" : dir) + new_temp_name(kind, rd());
        const int fd =
            ::open(temp_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(mode & 0777));
        if (fd >= 0) {
            out.reset(fd);
            lock_byte(fd, kWriting, F_WRLCK);
            return S_OK;
        }
        if (errno != EEXIST) return hr_from_errno(errno);
    }
    return STG_E_WRITEFAULT;
}

namespace {

thread_local std::string g_kept_copy;
thread_local bool g_put_back = false;

// Whether a file's permissions are told by its mode alone: with an access list, the mode's group
// bits are the list's mask, not what the file's group may do.
bool has_access_list(int fd)
{
    return ::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) >= 0;
}

// Gives a new file beside the file `old_fd` (made 0600, nothing written yet) that file's owner,
// group and permissions, as far as this process may give them: the superuser keeps another user's
// file theirs, a member of the file's group keeps that group. The new file lets its group in only
// when it has the file's group and both permissions are told by the mode alone (with an access
// list the mode's group bits are the list's mask, not what the group may do); others are let in
// as the file lets them. The permissions come last (a change of owner may clear set-id bits).
void take_owner_and_mode(int fd, int old_fd, const struct stat& old, mode_t keep_bits)
{
    if (old.st_uid != ::geteuid()) (void)!::fchown(fd, old.st_uid, old.st_gid);
    struct stat made {};
    if (::fstat(fd, &made) == 0 && made.st_gid != old.st_gid) (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    mode_t mode = old.st_mode & keep_bits;
    if (::fstat(fd, &made) != 0 || made.st_gid != old.st_gid || has_access_list(fd) || has_access_list(old_fd))
        mode &= ~static_cast<mode_t>(S_IRWXG | S_ISGID);
    ::fchmod(fd, mode);
}

}  // namespace

void clear_save_outcome()
{
    g_kept_copy.clear();
    g_put_back = false;
}

HRESULT create_temp_beside(const std::string& path, const UniqueFd& like, UniqueFd& out, std::string& temp_path)
{
    clear_save_outcome();
    const std::string dir = parent_dir(save_target(path));
    if (const int err = fault_at(FileOp::create_temp)) return hr_from_errno(err);
    struct stat old {};
    const bool replacing = like && fstat(like.get(), &old) == 0;
    // A file that replaces another is the owner's alone until it has the other's owner, group
    // and permissions: nothing of it can be read by anyone the old file keeps out.
    if (HRESULT hr = create_owned_temp(dir, "save", out, temp_path, replacing ? 0600 : 0666); FAILED(hr)) return hr;
    if (replacing) take_owner_and_mode(out.get(), like.get(), old, 07777);
    return S_OK;
}

namespace {

// Bytes are copied between files in pieces of this size; each piece is one write (and one point
// a test may stop a save at).
constexpr std::size_t kPiece = std::size_t{256} << 10;

// Copies the first `size` bytes of one file over the start of another, by pieces; fault_at(op)
// comes before each write.
HRESULT copy_bytes(int from, int to, off_t size, FileOp op)
{
    std::vector<char> buffer(kPiece);
    for (off_t done = 0; done < size;) {
        const auto want = static_cast<std::size_t>(std::min<off_t>(size - done, static_cast<off_t>(kPiece)));
        std::size_t got = 0;
        if (HRESULT hr = read_at(from, static_cast<std::uint64_t>(done), buffer.data(), want, got); FAILED(hr))
            return hr;
        if (got != want) return STG_E_READFAULT;  // the file shrank under us
        if (const int err = fault_at(op)) return hr_from_errno(err);
        for (std::size_t put = 0; put < got;) {
            const ssize_t w = ::pwrite(to, buffer.data() + put, got - put, done + static_cast<off_t>(put));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return hr_from_errno(w < 0 ? errno : ENOSPC);
            put += static_cast<std::size_t>(w);
        }
        done += static_cast<off_t>(got);
    }
    return S_OK;
}

HRESULT sync_fd(int fd, FileOp op)
{
    if (const int err = fault_at(op)) return hr_from_errno(err);
    return ::fsync(fd) == 0 ? S_OK : hr_from_errno(errno);
}

void sync_folder_of(const std::string& path)
{
    const int dfd = ::open(parent_dir(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

std::uint64_t whole_blocks(std::uint64_t bytes, std::uint64_t block)
{
    return (bytes + block - 1) / block * block;
}

// Whether the file system of fd has room for a copy of old_size bytes and for the file to grow
// from old_size to new_size, with a margin for the file system's own records of them. A file
// system that does not say is taken to have room: its writes then tell.
bool room_for_save_in_place(int fd, std::uint64_t old_size, std::uint64_t new_size)
{
    struct statvfs vs {};
    if (::fstatvfs(fd, &vs) != 0) return true;
    const std::uint64_t block = vs.f_frsize ? vs.f_frsize : vs.f_bsize ? vs.f_bsize : 4096;
    const std::uint64_t copy = whole_blocks(old_size, block);
    const std::uint64_t growth =
        new_size > old_size ? whole_blocks(new_size, block) - whole_blocks(old_size, block) : 0;
    const std::uint64_t margin = 16 * block + (copy + growth) / 64;
    const std::uint64_t available = static_cast<std::uint64_t>(vs.f_bavail) * block;
    return available >= copy + growth + margin;
}

// The extended attributes of a file by name (a file system without them has none).
bool attribute_names(const std::string& path, int fd, std::vector<std::string>& out)
{
    out.clear();
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::listxattr(path.c_str(), nullptr, 0);
        if (size < 0) return errno == ENOTSUP;
        if (size == 0) return true;
        std::string list(static_cast<std::size_t>(size), '\0');
        const ssize_t got = fd >= 0 ? ::flistxattr(fd, list.data(), list.size())
                                    : ::listxattr(path.c_str(), list.data(), list.size());
        if (got < 0 && errno == ERANGE) continue;  // grew meanwhile
        if (got < 0) return false;
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            const std::size_t end = list.find('\0', at);
            if (end == std::string::npos) break;
            if (end > at) out.push_back(list.substr(at, end - at));
            at = end + 1;
        }
        return true;
    }
    return false;
}

// Gives the new file at to_fd the extended attributes of the file at `from` (its POSIX access list,
// system.posix_acl_access, among them) and takes away any it has that the old one has not (such
// as an access list inherited from the folder's default). False when one could not be given.
bool carry_attributes(const std::string& from, int to_fd)
{
    std::vector<std::string> names, had;
    if (!attribute_names(from, -1, names)) return false;
    if (attribute_names({}, to_fd, had))
        for (const std::string& name : had)
            if (std::find(names.begin(), names.end(), name) == names.end()) ::fremovexattr(to_fd, name.c_str());
    for (const std::string& name : names) {
        std::string value;
        ssize_t got = -1;
        for (int attempt = 0; attempt < 4; ++attempt) {
            const ssize_t size = ::getxattr(from.c_str(), name.c_str(), nullptr, 0);
            if (size < 0) return false;
            value.assign(static_cast<std::size_t>(size), '\0');
            got = ::getxattr(from.c_str(), name.c_str(), value.data(), value.size());
            if (got >= 0 || errno != ERANGE) break;
        }
        if (got < 0) return false;
        if (::fsetxattr(to_fd, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) != 0) return false;
    }
    return true;
}

// Replaces the content of the target file itself by the complete temporary file, for a target
// that a rename would not keep (see install_temp). Until the target is touched a failure leaves
// it as it was; after that a failure puts its old content back from the copy. On success the
// temporary file is removed and lock_fd holds the target.
HRESULT write_in_place(const std::string& target, const struct stat& at, const std::string& temp_path,
                       UniqueFd& temp_fd, DWORD grfMode, UniqueFd& lock_fd)
{
    UniqueFd fd(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!fd) return hr_from_errno(errno);
    struct stat now {};
    struct stat from {};
    if (fstat(fd.get(), &now) != 0 || now.st_ino != at.st_ino || now.st_dev != at.st_dev || !S_ISREG(now.st_mode) ||
        fstat(temp_fd.get(), &from) != 0)
        return STG_E_WRITEFAULT;
    const off_t old_size = now.st_size;
    const off_t new_size = from.st_size;

    // Room for both, or the save is refused before anything is written.
    if (const int err = fault_at(FileOp::room)) return hr_from_errno(err);
    if (!room_for_save_in_place(fd.get(), static_cast<std::uint64_t>(old_size), static_cast<std::uint64_t>(new_size)))
        return STG_E_MEDIUMFULL;

    // A whole copy of the old content beside it, on disk and named in the record of unfinished
    // saves (with the whole new content) before the target is touched. It is written as an
    // ordinary temporary file (which the sweep of leftovers takes should the save be killed now)
    // and takes its kept name, which no sweep removes, only once whole and recorded. It is made
    // the saver's alone, then given the file's group and permissions (without the group's and
    // others' write) as far as they let in no one the file keeps out, before any content goes in.
    UniqueFd keep;
    std::string copy_path;
    if (HRESULT hr = create_owned_temp(parent_dir(target), "copy", keep, copy_path, 0600); FAILED(hr)) return hr;
    std::string keep_path = copy_path;
    auto drop_copy = [&] {
        keep.reset();
        ::unlink(keep_path.c_str());
    };
    take_owner_and_mode(keep.get(), fd.get(), now, 0777 & ~static_cast<mode_t>(S_IWGRP | S_IWOTH));
    HRESULT hr = copy_bytes(fd.get(), keep.get(), old_size, FileOp::keep_copy);
    if (SUCCEEDED(hr)) hr = sync_fd(keep.get(), FileOp::sync_copy);
    if (FAILED(hr)) {
        drop_copy();
        return hr;
    }
    std::random_device rd;
    keep_path = parent_dir(target) + "/" + new_temp_name(kKeptCopyKind, rd());
    // Without a record a save killed now would be told to no one: the file is not touched.
    const std::string record = write_save_record(target, keep_path, temp_path);
    if (record.empty()) {
        keep_path = copy_path;
        drop_copy();
        return kSaveNotRecorded;
    }
    if (::link(copy_path.c_str(), keep_path.c_str()) != 0) {
        const int err = errno;
        remove_save_record(record);
        keep_path = copy_path;
        drop_copy();
        return hr_from_errno(err);
    }
    ::unlink(copy_path.c_str());
    sync_folder_of(keep_path);

    // From here on the target changes. The allocation takes the room the new content needs (a
    // failing one may have grown the file part of the way: the old content is put back whole).
    if (new_size > old_size) {
        if (const int err = fault_at(FileOp::allocate)) hr = hr_from_errno(err);
        else if (const int e = ::posix_fallocate(fd.get(), 0, new_size); e != 0 && e != EOPNOTSUPP && e != EINVAL)
            hr = hr_from_errno(e);
    }
    if (SUCCEEDED(hr)) hr = copy_bytes(temp_fd.get(), fd.get(), new_size, FileOp::write_in_place);
    if (SUCCEEDED(hr) && new_size < old_size && ::ftruncate(fd.get(), new_size) != 0) hr = hr_from_errno(errno);
    if (SUCCEEDED(hr)) hr = sync_fd(fd.get(), FileOp::sync_in_place);
    if (FAILED(hr)) {
        HRESULT back = S_OK;
        if (const int err = fault_at(FileOp::restore)) back = hr_from_errno(err);
        if (SUCCEEDED(back)) back = copy_bytes(keep.get(), fd.get(), old_size, FileOp::restore);
        if (SUCCEEDED(back) && ::ftruncate(fd.get(), old_size) != 0) back = hr_from_errno(errno);
        if (SUCCEEDED(back) && ::fsync(fd.get()) != 0) back = hr_from_errno(errno);
        if (SUCCEEDED(back)) {
            drop_copy();
            remove_save_record(record);
            g_put_back = true;
        } else {
            // The copy is the only whole old content left: it stays, and is told.
            g_kept_copy = keep_path;
        }
        return hr;
    }
    if (HRESULT locked = set_share_locks(fd.get(), grfMode); FAILED(locked)) {
        // The new content is in place and on disk; only the locks of the caller's hold are
        // missing, which the caller learns.
        drop_copy();
        remove_save_record(record);
        temp_fd.reset();
        ::unlink(temp_path.c_str());
        return locked;
    }
    drop_copy();
    remove_save_record(record);
    temp_fd.reset();
    ::unlink(temp_path.c_str());
    lock_fd = std::move(fd);
    return S_OK;
}

}  // namespace

std::string take_kept_copy()
{
    return std::exchange(g_kept_copy, {});
}

bool take_old_content_put_back()
{
    return std::exchange(g_put_back, false);
}

HRESULT install_temp(const std::string& path, const std::string& temp_path, UniqueFd& temp_fd, DWORD grfMode,
                     UniqueFd& lock_fd, bool keep_links)
{
    clear_save_outcome();
    if (const int err = fault_at(FileOp::sync_file)) return hr_from_errno(err);
    if (::fsync(temp_fd.get()) != 0) return hr_from_errno(errno);
    const std::string target = save_target(path);
    if (const int err = fault_at(FileOp::rename)) return hr_from_errno(err);
    struct stat at {};
    const bool replacing = ::stat(target.c_str(), &at) == 0 && S_ISREG(at.st_mode);
    // What a rename would not keep of the file it replaces: its other names (hard links), an
    // owner or group this process cannot give the new file, an extended attribute (an access
    // list) it cannot carry over. Such a file keeps all of them: its content is replaced in place.
    if (replacing && keep_links) {
        struct stat made {};
        const bool same_owner =
            fstat(temp_fd.get(), &made) == 0 && made.st_uid == at.st_uid && made.st_gid == at.st_gid;
        if (at.st_nlink > 1 || !same_owner || !carry_attributes(target, temp_fd.get()))
            return write_in_place(target, at, temp_path, temp_fd, grfMode, lock_fd);
        ::fchmod(temp_fd.get(), at.st_mode & 07777);
    } else if (replacing) {
        // Carried over as far as they may be.
        if (carry_attributes(target, temp_fd.get())) ::fchmod(temp_fd.get(), at.st_mode & 07777);
    }
    if (HRESULT hr = set_share_locks(temp_fd.get(), grfMode); FAILED(hr)) return hr;
    if (::rename(temp_path.c_str(), target.c_str()) != 0) return hr_from_errno(errno);
    lock_byte(temp_fd.get(), kWriting, F_UNLCK);
    // The rename itself is on disk only once the folder is; a failure here changes nothing the
    // caller could act on, the new content being in place.
    if (fault_at(FileOp::sync_folder) == 0) sync_folder_of(target);
    lock_fd = std::move(temp_fd);
    return S_OK;
}

HRESULT read_whole_file(const std::string& path, std::uint64_t max_bytes, std::string& out)
{
    UniqueFd fd;
    if (HRESULT hr = open_locked(path, STGM_READ | STGM_SHARE_DENY_WRITE, false, fd); FAILED(hr)) return hr;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return hr_from_errno(errno);
    if (static_cast<std::uint64_t>(info.st_size) > max_bytes) return STG_E_MEDIUMFULL;
    std::string bytes;
    try {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return hr_from_errno(errno);
        if (n == 0) break;
        if (bytes.size() + static_cast<std::size_t>(n) > max_bytes) return STG_E_MEDIUMFULL;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    out = std::move(bytes);
    return S_OK;
}

HRESULT write_whole_file(const std::string& path, std::string_view bytes)
{
    clear_save_outcome();
    // An existing file must be free: nobody may hold it while a new one takes its place.
    UniqueFd probe;
    if (::access(path.c_str(), F_OK) == 0)
        if (HRESULT hr = open_locked(path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, false, probe); FAILED(hr))
            return hr;
    UniqueFd temp;
    std::string temp_path;
    if (HRESULT hr = create_temp_beside(path, probe, temp, temp_path); FAILED(hr)) return hr;
    auto fail = [&](HRESULT hr) {
        temp.reset();
        ::unlink(temp_path.c_str());
        return hr;
    };
    if (const int err = fault_at(FileOp::write)) return fail(hr_from_errno(err));
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(temp.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(hr_from_errno(n < 0 ? errno : ENOSPC));
        done += static_cast<std::size_t>(n);
    }
    UniqueFd placed;
    if (HRESULT hr = install_temp(path, temp_path, temp, STGM_READ | STGM_SHARE_DENY_NONE, placed); FAILED(hr))
        return fail(hr);
    return S_OK;
}

void set_fault_hook(FaultHook hook)
{
    g_fault_hook.store(hook);
}

int fault_at(FileOp op)
{
    const FaultHook hook = g_fault_hook.load();
    return hook ? hook(op) : 0;
}

FileStamp stamp_of(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0) return {};
    return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::uint64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

FileStamp stamp_of_path(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::uint64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

FILETIME filetime_now()
{
    using namespace std::chrono;
    // 100-ns intervals since 1601-01-01.
    const auto since_unix = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    const std::uint64_t v = static_cast<std::uint64_t>(since_unix) + 116444736000000000ull;
    return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

}  // namespace platform::storage_detail
