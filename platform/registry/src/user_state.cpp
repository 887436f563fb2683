// The user's private state folders and the liveness of the runs recorded in them.
#include <platform/registry/registry.h>
#include <platform/registry/user_state.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Up to `cap` bytes of a small file of the kernel's; empty when it cannot be read.
std::string small_file(const std::string& path, std::size_t cap)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text(cap, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    return text;
}

// The first line of a small file of the kernel's.
std::string first_line(const std::string& path)
{
    std::string text = small_file(path, 512);
    if (const auto end = text.find('\n'); end != std::string::npos) text.resize(end);
    return text;
}

// The fields of /proc/<pid>/stat after the command name (which may hold blanks and
// parentheses: they start after the last ')'). [0] is the state, field 3 of the line.
std::vector<std::string> stat_fields(long pid)
{
    const std::string text = small_file("/proc/" + std::to_string(pid) + "/stat", 4096);
    const auto close = text.rfind(')');
    if (close == std::string::npos) return {};
    std::vector<std::string> out;
    std::string field;
    for (std::size_t at = close + 1; at <= text.size(); ++at) {
        const char c = at < text.size() ? text[at] : ' ';
        if (c == ' ' || c == '\n') {
            if (!field.empty()) out.push_back(std::move(field));
            field.clear();
        } else {
            field += c;
        }
    }
    return out;
}

// One folder `name` inside the folder parent_fd (AT_FDCWD for a path), as open_private_folder
// takes each.
PrivateFolder private_folder_at(int parent_fd, const std::string& name, int& out)
{
    out = -1;
    if (::mkdirat(parent_fd, name.c_str(), 0700) != 0 && errno != EEXIST) return PrivateFolder::unwritable;
    struct stat st {};
    if (::fstatat(parent_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return PrivateFolder::unwritable;
    if (S_ISLNK(st.st_mode)) return PrivateFolder::not_private;
    if (!S_ISDIR(st.st_mode)) return PrivateFolder::unwritable;
    if (st.st_uid != ::geteuid()) return PrivateFolder::not_private;
    const int fd = ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ELOOP || errno == ENOTDIR ? PrivateFolder::not_private : PrivateFolder::unwritable;
    // What was opened is what was looked at (nothing swapped a link in between).
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino ||
        opened.st_uid != ::geteuid()) {
        ::close(fd);
        return PrivateFolder::not_private;
    }
    if ((opened.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        ::close(fd);
        return PrivateFolder::not_private;
    }
    out = fd;
    return PrivateFolder::ok;
}

}  // namespace

std::string user_state_folder()
{
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/') return xdg;
    const std::string home = user_home_folder();
    return home.empty() || home[0] != '/' ? std::string() : home + "/.local/state";
}

PrivateFolder open_private_folder(const std::string& root, const std::vector<std::string>& names, int& fd)
{
    fd = -1;
    if (root.empty() || names.empty()) return PrivateFolder::unwritable;
    // The missing folders above, as the XDG rules ask (0700); those that exist are left alone.
    for (std::size_t at = root.find('/', 1); at != std::string::npos; at = root.find('/', at + 1))
        ::mkdir(root.substr(0, at).c_str(), 0700);
    ::mkdir(root.c_str(), 0700);
    int parent = AT_FDCWD;
    for (std::size_t i = 0; i < names.size(); ++i) {
        int next = -1;
        const PrivateFolder check = private_folder_at(parent, i == 0 ? root + "/" + names[0] : names[i], next);
        if (parent != AT_FDCWD) ::close(parent);
        if (check != PrivateFolder::ok) return check;
        parent = next;
    }
    fd = parent;
    return PrivateFolder::ok;
}

std::string process_start_time(long pid)
{
    if (pid <= 0) return {};
    const std::vector<std::string> fields = stat_fields(pid);
    // Field 22 of the line is the 20th after the state (field 3).
    return fields.size() > 19 ? fields[19] : std::string();
}

std::string boot_id()
{
    return first_line("/proc/sys/kernel/random/boot_id");
}

bool process_runs(long pid, std::string_view start, std::string_view boot)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return true;
    if (!boot.empty())
        if (const std::string now = boot_id(); !now.empty() && now != boot) return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    const std::vector<std::string> fields = stat_fields(pid);
    // Gone meanwhile, or not to be looked at: the signal's answer stands.
    if (fields.size() < 20) return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
    if (fields[0] == "Z" || fields[0] == "X" || fields[0] == "x") return false;
    return start.empty() || fields[19] == start;
}

}  // namespace platform
