// The user's record of saves in place that are under way: one small file per save, in a folder
// of the user's state, written (and synced) before the target is touched and removed once the
// target is whole again. What a killed save leaves there is answered at the next start.
#include "file_io.h"

#include <platform/registry/registry.h>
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
constexpr std::string_view kRecordMark = "unfinished save 1";

std::string records_folder()
{
    // As the backups' folder: $XDG_STATE_HOME, else the home's .local/state, the home taken from
    // the password file where HOME is not set (cron, a service, `env -i`).
    std::string root;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/') {
        root = xdg;
    } else if (const std::string home = platform::user_home_folder(); !home.empty() && home[0] == '/') {
        root = home + "/.local/state";
    } else {
        return {};
    }
    return root + "/planning-suite/unfinished-saves";
}

// A folder of this user's that no one else may write into (so that no one else can put a
// record there that would have us remove a file).
bool private_folder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool make_folders(const std::string& path)
{
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return private_folder(path);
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

// A regular file of ours at a path, opened for reading (never a link, a pipe or a device).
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

// Removes a kept copy that is no longer needed: only a file named as one, of this user's.
void remove_copy(const std::string& copy)
{
    const auto slash = copy.rfind('/');
    const std::string name = slash == std::string::npos ? copy : copy.substr(slash + 1);
    struct stat st {};
    if (!name.starts_with(kKeptCopyPrefix) || !is_temp_name(name) || ::lstat(copy.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return;
    ::unlink(copy.c_str());
}

}  // namespace

std::string write_save_record(const std::string& target, const std::string& copy, const std::string& temp)
{
    const std::string folder = records_folder();
    if (folder.empty() || !make_folders(folder)) return {};
    std::random_device rd;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string path = folder + "/" + new_temp_name(kRecordKind, rd());
        UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd) {
            if (errno == EEXIST) continue;
            return {};
        }
        std::string text(kRecordMark);
        for (const std::string* field : {&target, &copy, &temp}) {
            text += '\0';
            text += *field;
        }
        text += '\0';
        if (!write_record_bytes(fd.get(), text) || ::fsync(fd.get()) != 0) {
            ::unlink(path.c_str());
            return {};
        }
        const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
        return path;
    }
    return {};
}

void remove_save_record(const std::string& record)
{
    if (!record.empty()) ::unlink(record.c_str());
}

std::vector<UnfinishedSave> unfinished_saves()
{
    std::vector<UnfinishedSave> out;
    const std::string folder = records_folder();
    if (folder.empty() || !private_folder(folder)) return out;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return out;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        TempMaker maker;
        if (!name.starts_with(std::string(".~") + std::string(kRecordKind) + ".") || !parse_temp_name(name, &maker) ||
            maker.host != this_host() || process_alive(maker.pid))
            continue;
        const std::string path = folder + "/" + name;
        std::string text;
        {
            const UniqueFd fd = open_regular(path);
            struct stat st {};
            if (!fd || ::fstat(fd.get(), &st) != 0 || st.st_uid != ::geteuid() || st.st_size > 65536) continue;
            text.resize(static_cast<std::size_t>(st.st_size));
            std::size_t got = 0;
            if (FAILED(read_at(fd.get(), 0, text.data(), text.size(), got))) continue;
            text.resize(got);
        }
        // The mark, then the target, the copy and the new content, each ended by a zero byte.
        std::vector<std::string> fields;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\0', at);
            if (end == std::string::npos) break;
            fields.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        if (fields.size() != 4 || fields[0] != kRecordMark) continue;  // not ours, or cut short: left alone
        const std::string& target = fields[1];
        const std::string& copy = fields[2];
        const std::string& temp = fields[3];
        struct stat st {};
        const bool copy_there = ::lstat(copy.c_str(), &st) == 0;
        // Done with: the save ended after removing its copy, or the file holds the old content
        // or the whole new one.
        if (!copy_there) {
            ::unlink(path.c_str());
            continue;
        }
        if (same_content(target, copy) || same_content(target, temp)) {
            remove_copy(copy);
            ::unlink(path.c_str());
            continue;
        }
        out.push_back({target, copy});
    }
    return out;
}

}  // namespace platform::storage_detail
