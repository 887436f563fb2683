#pragma once
// Test support: a folder of the test's own, and steps run as another user.
//
//   platform::testing::TempFolder folder;          // made fresh by mkdtemp, 0700, removed after
//   folder.path("work/plan.json")                  // a path inside it
//
// The folder is made directly in the system's temporary folder ($TMPDIR when it names a folder,
// else /tmp) under a name mkdtemp draws, so no other test, run or user can have put anything
// there first; it goes with everything in it when the object goes.
//
// A test that acts as another user cannot count on the checkout or the build folder: both may
// lie below a folder only their owner may enter (a clone in a home folder, in /root). Such a test
// takes a folder that other users can pass, and runs the other user's steps through
// run_as_user(), which checks that user's reach before the step runs:
//
//   auto folder = platform::testing::TempFolder::open_to_others();
//   const auto run = platform::testing::run_as_user(platform::testing::kOtherUser,
//                                                   platform::testing::kOtherGroup,
//                                                   {{folder.path("work/plan.json"), R_OK | W_OK}},
//                                                   [&] { return save() ? 0 : 1; });
//   ASSERT_TRUE(run.reached()) << run.failure;   // "the folder X cannot be reached by uid 65534"
//   EXPECT_EQ(run.exit_code, 0);
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <initializer_list>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform::testing {

// The user and group a test acts as when it acts as another user: "nobody" and "nogroup".
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

namespace temp_folder_detail {

inline bool is_folder(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether every folder from the root down to `path` (itself included) lets every user pass.
inline bool others_can_pass(const std::string& path)
{
    std::string at;
    for (std::size_t from = 0; from <= path.size();) {
        const std::size_t slash = path.find('/', from + 1);
        at = path.substr(0, slash == std::string::npos ? path.size() : slash);
        struct stat st {};
        if (::stat(at.empty() ? "/" : at.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
        if (slash == std::string::npos) break;
        from = slash;
    }
    return true;
}

// Every entry below `path` given back to its owner's reach, so that a folder a test closed can
// be removed.
inline void open_for_removal(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    for (auto it = std::filesystem::recursive_directory_iterator(
             path, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        ec.clear();
    }
}

}  // namespace temp_folder_detail

// The system's temporary folder: $TMPDIR when it names a folder, else /tmp.
inline std::string temp_root()
{
    const char* dir = std::getenv("TMPDIR");
    if (dir != nullptr && temp_folder_detail::is_folder(dir)) return dir;
    return "/tmp";
}

class TempFolder {
public:
    // A new folder, 0700, directly in the temporary folder; `label` starts its name, to tell by
    // it which test left it when a run is killed.
    explicit TempFolder(std::string_view label = "test") : TempFolder(temp_root(), label) {}

    // A new folder in `parent` (which must exist).
    TempFolder(const std::string& parent, std::string_view label)
    {
        std::string pattern = parent + "/" + std::string(label) + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a folder in " + parent + ": " + std::strerror(errno));
        path_ = pattern;
    }

    // A new folder in `parent` whose name is `label` and eight random digits, 0700: for a test
    // whose picture shows the path, where every name must take the same width. Made by mkdir,
    // which fails on any name already there (a link included), trying other digits then.
    static TempFolder with_digits(const std::string& parent, std::string_view label)
    {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string digits = std::to_string(10000000 + random() % 90000000);
            const std::string path = parent + "/" + std::string(label) + digits;
            if (::mkdir(path.c_str(), 0700) == 0) return TempFolder(Made{path});
            if (errno != EEXIST)
                throw std::runtime_error("cannot make a folder in " + parent + ": " + std::strerror(errno));
        }
        throw std::runtime_error("no free name for a folder in " + parent);
    }

    // A new folder that every user may pass and list (0755), in the first temporary folder
    // ($TMPDIR, then /tmp) whose whole way from the root every user may pass.
    static TempFolder open_to_others(std::string_view label = "test")
    {
        std::vector<std::string> parents;
        if (const char* dir = std::getenv("TMPDIR"); dir != nullptr && temp_folder_detail::is_folder(dir))
            parents.emplace_back(dir);
        parents.emplace_back("/tmp");
        for (const std::string& parent : parents) {
            if (!temp_folder_detail::others_can_pass(parent)) continue;
            TempFolder folder(parent, label);
            if (::chmod(folder.path_.c_str(), 0755) != 0)
                throw std::runtime_error("cannot open " + folder.path_ + " to others: " + std::strerror(errno));
            return folder;
        }
        throw std::runtime_error("no temporary folder that every user may pass ($TMPDIR, /tmp)");
    }

    TempFolder(TempFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    TempFolder& operator=(TempFolder&& other) noexcept
    {
        if (this != &other) {
            remove();
            path_ = std::exchange(other.path_, {});
        }
        return *this;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() { remove(); }

    const std::string& path() const { return path_; }
    // A path inside the folder ("a/b" and "/a/b" alike).
    std::string path(std::string_view relative) const
    {
        if (relative.empty()) return path_;
        return relative.front() == '/' ? path_ + std::string(relative) : path_ + "/" + std::string(relative);
    }

private:
    struct Made {
        std::string path;
    };
    explicit TempFolder(Made made) : path_(std::move(made.path)) {}

    void remove()
    {
        if (path_.empty()) return;
        temp_folder_detail::open_for_removal(path_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        path_.clear();
    }

    std::string path_;
};

// What a path must allow the other user: F_OK (reach it), or R_OK, W_OK, X_OK combined.
struct Reach {
    std::string path;
    int mode = F_OK;
};

// Why the calling process cannot reach each path with its mode, or empty when it can: the first
// folder on the way it may not pass ("the folder X cannot be reached by uid N"), or the path
// itself refusing the mode. Meant for a child that has become the other user.
inline std::string reach_failure(const std::vector<Reach>& reach)
{
    const std::string user = "uid " + std::to_string(::geteuid());
    for (const Reach& r : reach) {
        for (std::size_t slash = r.path.find('/', 1); slash != std::string::npos; slash = r.path.find('/', slash + 1)) {
            const std::string folder = r.path.substr(0, slash);
            if (::access(folder.c_str(), X_OK) != 0)
                return "the folder " + folder + " cannot be reached by " + user + " (" + std::strerror(errno) +
                       "), so neither can " + r.path;
        }
        if (::access(r.path.c_str(), r.mode) != 0) {
            std::string what;
            if (r.mode & R_OK) what += " read";
            if (r.mode & W_OK) what += std::string(what.empty() ? "" : ",") + " written";
            if (r.mode & X_OK) what += std::string(what.empty() ? "" : ",") + " passed";
            return (temp_folder_detail::is_folder(r.path) ? "the folder " : "the file ") + r.path + " cannot be" +
                   (what.empty() ? std::string(" reached") : what) + " by " + user + " (" + std::strerror(errno) + ")";
        }
    }
    return {};
}

struct UserRun {
    int exit_code = -1;   // the step's answer; -1 when the step did not run or the child did not exit
    std::string failure;  // why the step did not run: rights not dropped, a path out of reach
    bool reached() const { return failure.empty(); }
};

// Runs `step` in a forked child that becomes the user (its only group `gid`, then the group and
// the user), checks there that it reaches every path of `reach`, and answers the step's exit
// code. The step runs only when every path is within the user's reach; otherwise `failure` says
// which is not. Only the superuser may become another user: from anyone else, `failure` says so,
// unless `uid` is the process's own (the child then keeps its rights).
inline UserRun run_as_user(uid_t uid, gid_t gid, const std::vector<Reach>& reach, const std::function<int()>& step)
{
    UserRun run;
    int fds[2];
    if (::pipe(fds) != 0) {
        run.failure = std::string("no pipe: ") + std::strerror(errno);
        return run;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        run.failure = std::string("no child: ") + std::strerror(errno);
        return run;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const auto fail = [&](const std::string& why) {
            (void)!::write(fds[1], why.data(), why.size());
            ::_exit(125);
        };
        if (::geteuid() != uid &&
            (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            fail("cannot become uid " + std::to_string(uid) + ": " + std::strerror(errno));
        if (::geteuid() != uid || ::getuid() != uid || (uid != 0 && ::setuid(0) == 0))
            fail("the rights were not dropped to uid " + std::to_string(uid));
        if (std::string why = reach_failure(reach); !why.empty()) fail(why);
        ::close(fds[1]);
        ::_exit(step());
    }
    ::close(fds[1]);
    char buf[1024];
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0)
            run.failure.append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (run.failure.empty()) {
        if (WIFEXITED(status))
            run.exit_code = WEXITSTATUS(status);
        else
            run.failure = "the step as uid " + std::to_string(uid) + " ended by signal " +
                          std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    return run;
}

// The same as the other user, nobody/nogroup.
inline UserRun run_as_other_user(const std::vector<Reach>& reach, const std::function<int()>& step)
{
    return run_as_user(kOtherUser, kOtherGroup, reach, step);
}

}  // namespace platform::testing
