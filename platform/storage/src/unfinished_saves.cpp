// The user's record of saves in place that are under way: one small file per save, in a folder
// of the user's state, written (and synced) before the target is touched and removed once the
// target is whole again. What a killed save leaves there is answered at the next start.
#include "file_io.h"

#include <platform/registry/user_state.h>
#include <platform/storage/safe_save.h>

#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::storage_detail {
namespace {

constexpr std::string_view kRecordKind = "record";
// The mark of a record, then its fields, each ended by a zero byte: the target, the whole copy
// of its old content, the whole new content, the saving process's start time and boot, and the
// identity of the target's folder (device and inode). Records of the first form hold only the three paths.
constexpr std::string_view kRecordMark = "unfinished save 2";
constexpr std::string_view kRecordMarkPaths = "unfinished save 1";

const std::vector<std::string> kRecordsPath = {"planning-suite", "unfinished-saves"};

struct Record {
    std::string path;  // of the record itself
    long pid = 0;
    std::string target, copy, temp, start, boot, folder_id;
};

// A path as the file system's bytes, made absolute against the working folder (so that a start
// from another folder finds it) and otherwise kept as given (no link resolved, no ".." taken
// out); empty when the working folder is unknown.
std::string absolute_path(std::string_view path)
{
    if (!path.empty() && path[0] == '/') return std::string(path);
    // "./name" (as a save of a bare name makes its copy's) is the name in the working folder.
    while (path.starts_with("./"))
        path.remove_prefix(2);
    std::string cwd(4096, '\0');
    while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
        if (errno != ERANGE || cwd.size() > (1u << 20)) return {};
        cwd.resize(cwd.size() * 2);
    }
    cwd.resize(std::strlen(cwd.c_str()));
    if (cwd.empty() || cwd[0] != '/') return {};  // "(unreachable)": a folder outside our root
    return (cwd.back() == '/' ? cwd : cwd + "/") + std::string(path);
}

std::string folder_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool write_record_bytes(int fd, std::string_view bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A regular file at a path, opened for reading (never a pipe or a device).
UniqueFd open_regular(const std::string& path)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return fd;
}

// Whether two files hold the same bytes.
bool same_content(const std::string& a, const std::string& b)
{
    const UniqueFd fa = open_regular(a), fb = open_regular(b);
    struct stat sa {}, sb {};
    if (!fa || !fb || ::fstat(fa.get(), &sa) != 0 || ::fstat(fb.get(), &sb) != 0 || sa.st_size != sb.st_size)
        return false;
    std::vector<char> ba(std::size_t{1} << 16), bb(ba.size());
    for (std::uint64_t at = 0; at < static_cast<std::uint64_t>(sa.st_size);) {
        std::size_t ga = 0, gb = 0;
        if (FAILED(read_at(fa.get(), at, ba.data(), ba.size(), ga)) || FAILED(read_at(fb.get(), at, bb.data(), bb.size(), gb)) ||
            ga != gb || ga == 0 || std::memcmp(ba.data(), bb.data(), ga) != 0)
            return false;
        at += ga;
    }
    return true;
}

// Removes a file a save left that is no longer needed: only a file named as our temporary files
// are, of this user's.
void remove_leftover(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat st {};
    if (!is_temp_name(name) || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return;
    ::unlink(path.c_str());
}

// The records' folder opened, when it exists (it is then made the user's alone if others could
// reach it; a link or another user's folder is not read); -1 otherwise.
int open_existing_records_folder(std::string& folder)
{
    const std::string root = platform::user_state_folder();
    if (root.empty()) return -1;
    folder = root + "/" + kRecordsPath[0] + "/" + kRecordsPath[1];
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return -1;
    int fd = -1;
    return platform::open_private_folder(root, kRecordsPath, fd) == platform::PrivateFolder::ok ? fd : -1;
}

// The records in the folder (open as dfd) made on this machine, whatever their process, in the
// order of their names. A record another user put there, cut short or not ours is left out.
std::vector<Record> read_records(int dfd, const std::string& folder)
{
    std::vector<Record> out;
    const int dup = ::fcntl(dfd, F_DUPFD_CLOEXEC, 0);
    DIR* d = dup >= 0 ? ::fdopendir(dup) : nullptr;
    if (!d) {
        if (dup >= 0) ::close(dup);
        return out;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        TempMaker maker;
        if (!name.starts_with(std::string(".~") + std::string(kRecordKind) + ".") || !parse_temp_name(name, &maker) ||
            maker.host != this_host())
            continue;
        std::string text;
        {
            const UniqueFd fd(::openat(dfd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
            struct stat st {};
            if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
                st.st_size > 65536)
                continue;
            text.resize(static_cast<std::size_t>(st.st_size));
            std::size_t got = 0;
            if (FAILED(read_at(fd.get(), 0, text.data(), text.size(), got))) continue;
            text.resize(got);
        }
        std::vector<std::string> fields;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\0', at);
            if (end == std::string::npos) break;
            fields.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        Record r;
        r.path = folder + "/" + name;
        r.pid = maker.pid;
        if (fields.size() == 7 && fields[0] == kRecordMark) {
            r.start = fields[4];
            r.boot = fields[5];
            r.folder_id = fields[6];
        } else if (fields.size() != 4 || fields[0] != kRecordMarkPaths) {
            continue;  // not ours, or cut short: left alone
        }
        r.target = fields[1];
        r.copy = fields[2];
        r.temp = fields[3];
        out.push_back(std::move(r));
    }
    return out;
}

std::string folder_identity(const struct stat& st)
{
    return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_ino));
}

// Whether the folder a copy was kept in is there to be looked in: it exists, may be searched, and
// is the folder the save wrote in (the same folder, or the saved file is in it), not the empty
// folder that a file system not mounted now leaves at its mount point.
bool folder_reachable(const Record& r)
{
    const std::string folder = folder_of(r.copy);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::access(folder.c_str(), X_OK) != 0) return false;
    if (r.folder_id.empty() || r.folder_id == folder_identity(st)) return true;
    struct stat target {};
    return ::lstat(r.target.c_str(), &target) == 0;
}

}  // namespace

std::string unfinished_saves_folder()
{
    const std::string root = platform::user_state_folder();
    return (root.empty() ? std::string("~/.local/state") : root) + "/" + kRecordsPath[0] + "/" + kRecordsPath[1];
}

std::string write_save_record(const std::string& target, const std::string& copy, const std::string& temp)
{
    const std::string root = platform::user_state_folder();
    const std::string abs_target = absolute_path(target), abs_copy = absolute_path(copy), abs_temp = absolute_path(temp);
    if (root.empty() || abs_target.empty() || abs_copy.empty() || abs_temp.empty()) return {};
    struct stat folder {};
    if (::stat(folder_of(abs_target).c_str(), &folder) != 0) return {};
    int dfd = -1;
    if (platform::open_private_folder(root, kRecordsPath, dfd) != platform::PrivateFolder::ok) return {};
    const UniqueFd dir(dfd);
    std::random_device rd;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string name = new_temp_name(kRecordKind, rd());
        UniqueFd fd(::openat(dir.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd) {
            if (errno == EEXIST) continue;
            return {};
        }
        std::string text(kRecordMark);
        const std::string fields[] = {abs_target,
                                      abs_copy,
                                      abs_temp,
                                      platform::process_start_time(::getpid()),
                                      platform::boot_id(),
                                      folder_identity(folder)};
        for (const std::string& field : fields) {
            text += '\0';
            text += field;
        }
        text += '\0';
        if (!write_record_bytes(fd.get(), text) || ::fsync(fd.get()) != 0 || ::fsync(dir.get()) != 0) {
            ::unlinkat(dir.get(), name.c_str(), 0);
            return {};
        }
        return root + "/" + kRecordsPath[0] + "/" + kRecordsPath[1] + "/" + name;
    }
    return {};
}

void remove_save_record(const std::string& record)
{
    if (!record.empty()) ::unlink(record.c_str());
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> recorded_files()
{
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    std::string folder;
    const UniqueFd dir(open_existing_records_folder(folder));
    if (!dir) return out;
    for (const Record& r : read_records(dir.get(), folder))
        for (const std::string* path : {&r.copy, &r.temp}) {
            struct stat st {};
            if (::lstat(path->c_str(), &st) == 0) out.emplace_back(st.st_dev, st.st_ino);
        }
    return out;
}

std::vector<UnfinishedSave> unfinished_saves()
{
    std::vector<UnfinishedSave> out;
    std::string folder;
    const UniqueFd dir(open_existing_records_folder(folder));
    if (!dir) return out;
    for (const Record& r : read_records(dir.get(), folder)) {
        if (platform::process_runs(r.pid, r.start, r.boot)) continue;  // a save under way
        struct stat st {};
        if (::lstat(r.copy.c_str(), &st) != 0) {
            // Gone from a folder that is there: the save ended after removing its copy, or the user
            // has dealt with it. A folder that cannot be reached now (not mounted, no access) keeps
            // its record for a later start.
            if (errno == ENOENT && folder_reachable(r)) ::unlink(r.path.c_str());
            continue;
        }
        // Done with: the file holds the old content or the whole new one.
        if (same_content(r.target, r.copy) || same_content(r.target, r.temp)) {
            remove_leftover(r.copy);
            remove_leftover(r.temp);
            ::unlink(r.path.c_str());
            continue;
        }
        struct stat temp {};
        const bool temp_there = ::lstat(r.temp.c_str(), &temp) == 0 && S_ISREG(temp.st_mode);
        out.push_back({r.target, r.copy, temp_there ? r.temp : std::string()});
    }
    return out;
}

}  // namespace platform::storage_detail
