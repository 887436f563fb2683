// A save over a file that a rename would not keep (a second name, an owner this process cannot
// give) writes it in place. Whatever fails or is killed on the way, every name holds the old
// bytes or the whole new ones: the room is checked first, a whole copy of the old content is kept
// until the new one is on disk, and the old content goes back on a failure. A copy that could not
// be given back (the process killed, or putting it back failing too) stays and is told.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <platform/testing/temp_folder.h>

#include "../src/file_io.h"
#include "storage_test_util.h"

using namespace storage_test;
namespace fs = std::filesystem;
namespace st = platform::storage;

namespace {

// What the fault hook does: the nth call (from 1) of `op` fails with err, or kills the process
// (err 0); before failing an allocation it may grow the file the way a failing posix_fallocate
// leaves it, part of the way; `restore_err` makes putting the old content back fail as well.
struct Fault {
    st::FileOp op;
    int nth;
    int err;
    bool grow_part_way = false;
    int restore_err = 0;
};

struct HookState {
    Fault fault{};
    int seen = 0;
    std::string grow_path;
    off_t grow_to = 0;
};
HookState g_hook;

int fault_hook(st::FileOp op)
{
    if (op == st::FileOp::restore && g_hook.fault.restore_err) return g_hook.fault.restore_err;
    if (op != g_hook.fault.op || ++g_hook.seen != g_hook.fault.nth) return 0;
    if (g_hook.fault.err == 0) ::raise(SIGKILL);
    if (g_hook.fault.grow_part_way) (void)!::truncate(g_hook.grow_path.c_str(), g_hook.grow_to);
    return g_hook.fault.err;
}

// Saves with the fault armed; answers the save's result.
HRESULT save_with(const Fault& fault, const fs::path& file, const Bytes& bytes)
{
    g_hook = HookState{fault, 0, file.string(), static_cast<off_t>(fs::file_size(file) + bytes.size()) / 2};
    st::set_fault_hook(&fault_hook);
    const HRESULT hr = st::write_whole_file(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    st::set_fault_hook(nullptr);
    return hr;
}

std::vector<std::string> names_in(const fs::path& dir, std::string_view starting)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with(starting)) out.push_back(e.path().filename());
    return out;
}

// Waits for a child to end and leaves it unreaped (a zombie, as a killed program is until its
// parent looks); true when a signal ended it.
bool wait_unreaped(pid_t pid)
{
    siginfo_t info {};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) == 0 && info.si_code == CLD_KILLED;
}

// An access list giving user `uid` read and write (and the file's group nothing): the kernel's
// binary form of it.
std::string access_list_for(std::uint32_t uid)
{
    const auto entry = [](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        std::string e(8, '\0');
        std::memcpy(e.data(), &tag, 2);
        std::memcpy(e.data() + 2, &perm, 2);
        std::memcpy(e.data() + 4, &id, 4);
        return e;
    };
    const std::uint32_t version = 2;
    std::string acl(reinterpret_cast<const char*>(&version), 4);
    return acl + entry(0x01, 6, 0xFFFFFFFF) + entry(0x02, 6, uid) + entry(0x04, 0, 0xFFFFFFFF) +
           entry(0x10, 6, 0xFFFFFFFF) + entry(0x20, 0, 0xFFFFFFFF);
}

class SaveInPlace : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The record of unfinished saves goes to the test's own state folder.
        state_ = tmp_.path("state");
        fs::create_directories(state_);
        const char* was = std::getenv("XDG_STATE_HOME");
        saved_state_ = was ? std::optional<std::string>(was) : std::nullopt;
        ::setenv("XDG_STATE_HOME", state_.c_str(), 1);
        fs::create_directories(tmp_.path("work"));
        file_ = tmp_.path("work/plan.json");
        other_ = tmp_.path("work/other-name.json");
    }
    void TearDown() override
    {
        if (saved_state_) ::setenv("XDG_STATE_HOME", saved_state_->c_str(), 1);
        else ::unsetenv("XDG_STATE_HOME");
    }
    void make_linked_file(const Bytes& bytes)
    {
        fs::remove(file_);
        fs::remove(other_);
        write_file(file_, bytes);
        fs::create_hard_link(file_, other_);
    }
    // Both names still one file, holding one of the two contents whole.
    void expect_one_of(const Bytes& a, const Bytes& b, const std::string& what)
    {
        const Bytes now = file_bytes(file_);
        EXPECT_TRUE(now == a || now == b) << what << ": " << now.size() << " bytes";
        EXPECT_TRUE(file_bytes(other_) == now) << what;
        struct stat s {};
        ASSERT_EQ(::stat(file_.c_str(), &s), 0);
        EXPECT_EQ(s.st_nlink, 2u) << what;
    }
    fs::path records() const { return state_ / "planning-suite" / "unfinished-saves"; }

    TempDir tmp_;
    fs::path state_, file_, other_;
    std::optional<std::string> saved_state_;
};

// Each fault of a save in place fails the save with its error and leaves the old bytes under both
// names, with no copy, temporary file or record left behind.
TEST_F(SaveInPlace, EveryFailureIsToldAndLeavesTheOldBytesUnderBothNames)
{
    // Larger than the old content (the file grows) and over several pieces of the copy.
    const Bytes old_bytes = pattern(700 << 10, 1), new_bytes = pattern(1100 << 10, 2), shorter = pattern(300 << 10, 3);
    const struct {
        const char* what;
        Fault fault;
        HRESULT hr;
        const Bytes* saved;
    } cases[] = {
        {"no room for both", {st::FileOp::room, 1, ENOSPC}, STG_E_MEDIUMFULL, &new_bytes},
        {"the copy's write fails", {st::FileOp::keep_copy, 2, ENOSPC}, STG_E_MEDIUMFULL, &new_bytes},
        {"the copy's sync fails", {st::FileOp::sync_copy, 1, EIO}, STG_E_WRITEFAULT, &new_bytes},
        {"an allocation that grew the file fails", {st::FileOp::allocate, 1, ENOSPC, true}, STG_E_MEDIUMFULL, &new_bytes},
        {"EIO at the first write", {st::FileOp::write_in_place, 1, EIO}, STG_E_WRITEFAULT, &new_bytes},
        {"EIO at the third write", {st::FileOp::write_in_place, 3, EIO}, STG_E_WRITEFAULT, &new_bytes},
        {"EROFS at the last write", {st::FileOp::write_in_place, 5, EROFS}, STG_E_DISKISWRITEPROTECTED, &new_bytes},
        {"EIO at the second write of a shorter file", {st::FileOp::write_in_place, 2, EIO}, STG_E_WRITEFAULT, &shorter},
        {"the sync in place fails", {st::FileOp::sync_in_place, 1, EIO}, STG_E_WRITEFAULT, &new_bytes},
        {"the sync of a shorter file fails", {st::FileOp::sync_in_place, 1, EIO}, STG_E_WRITEFAULT, &shorter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make_linked_file(old_bytes);
        EXPECT_EQ(save_with(c.fault, file_, *c.saved), c.hr);
        EXPECT_GT(g_hook.seen, c.fault.nth - 1) << "the fault point was reached";
        EXPECT_TRUE(file_bytes(file_) == old_bytes);
        EXPECT_TRUE(file_bytes(other_) == old_bytes);
        EXPECT_TRUE(names_in(tmp_.path("work"), ".~").empty());
        EXPECT_TRUE(st::take_kept_copy().empty());
        EXPECT_TRUE(!fs::exists(records()) || fs::is_empty(records()));
    }
    // And without a fault the save goes through, keeping both names.
    make_linked_file(old_bytes);
    EXPECT_EQ(save_with({st::FileOp::room, 99, EIO}, file_, new_bytes), S_OK);
    expect_one_of(new_bytes, new_bytes, "saved");
    EXPECT_TRUE(names_in(tmp_.path("work"), ".~").empty());
}

// When the old content cannot be put back either, the save still fails, and the whole copy of the
// old content stays beside the file, named by take_kept_copy() and, once the process has ended,
// by the record of unfinished saves.
TEST_F(SaveInPlace, WhenTheOldBytesCannotGoBackTheCopyStaysAndIsTold)
{
    const Bytes old_bytes = pattern(600 << 10, 4), new_bytes = pattern(800 << 10, 5);
    make_linked_file(old_bytes);
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const HRESULT hr = save_with({st::FileOp::write_in_place, 2, EIO, false, EIO}, file_, new_bytes);
        const std::string told = (hr == STG_E_WRITEFAULT ? "failed " : "other ") + st::take_kept_copy();
        (void)!::write(pipe_fds[1], told.data(), told.size());
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string told;
    char buf[512];
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) told.append(buf, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
    ASSERT_TRUE(told.starts_with("failed ")) << told;
    const std::string copy = told.substr(7);
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(fs::path(copy).parent_path(), tmp_.path("work"));
    EXPECT_TRUE(file_bytes(copy) == old_bytes);
    const auto unfinished = st::unfinished_saves();
    ASSERT_EQ(unfinished.size(), 1u);
    EXPECT_EQ(unfinished[0].target, file_.string());
    EXPECT_EQ(unfinished[0].copy, copy);
    // The next save in the folder sweeps the dead process's temporary file, never the copy; the
    // record stays while the copy does.
    write_file(tmp_.path("work/another.json"), {1});
    ASSERT_EQ(st::write_whole_file(tmp_.path("work/another.json"), "x"), S_OK);
    EXPECT_TRUE(file_bytes(copy) == old_bytes);
    EXPECT_EQ(st::unfinished_saves().size(), 1u);
    // Once the user has put the copy back, the record goes with the copy.
    fs::copy_file(copy, file_, fs::copy_options::overwrite_existing);
    EXPECT_TRUE(st::unfinished_saves().empty());
    EXPECT_FALSE(fs::exists(copy));
}

// A save killed at any step of its write in place leaves both names whole, old or new, or else a
// whole copy of the old content that the next start learns of; a record whose file is whole goes
// with its copy.
TEST_F(SaveInPlace, AKillAtAnyStepLeavesBothNamesWholeOrTheCopyTold)
{
    const Bytes old_bytes = pattern(700 << 10, 6), new_bytes = pattern(900 << 10, 7);
    const struct {
        st::FileOp op;
        int steps;
    } points[] = {{st::FileOp::room, 1},      {st::FileOp::keep_copy, 3},      {st::FileOp::sync_copy, 1},
                  {st::FileOp::allocate, 1},  {st::FileOp::write_in_place, 4}, {st::FileOp::sync_in_place, 1}};
    int torn = 0;
    for (const auto& point : points)
        for (int nth = 1; nth <= point.steps; ++nth) {
            const std::string what = "op " + std::to_string(static_cast<int>(point.op)) + " #" + std::to_string(nth);
            SCOPED_TRACE(what);
            make_linked_file(old_bytes);
            const pid_t pid = ::fork();
            if (pid == 0) {
                save_with({point.op, nth, 0}, file_, new_bytes);
                ::_exit(3);
            }
            // Looked at while the killed process is still a zombie, as a program started at once
            // after the kill finds it.
            ASSERT_TRUE(wait_unreaped(pid)) << "killed at the step";
            const Bytes now = file_bytes(file_);
            EXPECT_TRUE(file_bytes(other_) == now);
            const auto unfinished = st::unfinished_saves();
            if (now == old_bytes || now == new_bytes) {
                EXPECT_TRUE(unfinished.empty());
                EXPECT_TRUE(names_in(tmp_.path("work"), ".~keep.").empty()) << "a needless copy went";
            } else {
                ++torn;
                ASSERT_EQ(unfinished.size(), 1u) << "a torn file is told";
                EXPECT_EQ(unfinished[0].target, file_.string());
                EXPECT_TRUE(file_bytes(unfinished[0].copy) == old_bytes) << "the copy is whole";
                EXPECT_TRUE(file_bytes(unfinished[0].new_content) == new_bytes) << "the new content is whole";
                // Swept by no save in the folder while the record stands.
                ASSERT_EQ(st::write_whole_file(tmp_.path("work/another.json"), "x"), S_OK);
                EXPECT_TRUE(fs::exists(unfinished[0].copy));
                EXPECT_TRUE(file_bytes(unfinished[0].new_content) == new_bytes);
                EXPECT_EQ(st::unfinished_saves().size(), 1u);
                // Once the user has put the new content in place, the record goes with both.
                fs::copy_file(unfinished[0].new_content, file_, fs::copy_options::overwrite_existing);
                EXPECT_TRUE(st::unfinished_saves().empty());
                EXPECT_TRUE(names_in(tmp_.path("work"), ".~").empty());
            }
            ::waitpid(pid, nullptr, 0);
        }
    EXPECT_GT(torn, 0) << "the writes in place were reached";
}

// A file with an access list and an extended attribute keeps both when the save replaces it by a
// rename.
TEST_F(SaveInPlace, AccessListsAndExtendedAttributesGoOverWithARename)
{
    // An access list giving user 65534 read and write: the kernel's binary form of it.
    const auto entry = [](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        std::string e(8, '\0');
        std::memcpy(e.data(), &tag, 2);
        std::memcpy(e.data() + 2, &perm, 2);
        std::memcpy(e.data() + 4, &id, 4);
        return e;
    };
    const std::uint32_t version = 2;
    std::string acl(reinterpret_cast<const char*>(&version), 4);
    acl += entry(0x01, 6, 0xFFFFFFFF) + entry(0x02, 6, 65534) + entry(0x04, 4, 0xFFFFFFFF) +
           entry(0x10, 6, 0xFFFFFFFF) + entry(0x20, 4, 0xFFFFFFFF);
    const fs::path shared = tmp_.path("work/shared.json");
    write_file(shared, pattern(100, 8));
    ::chmod(shared.c_str(), 0640);
    if (::setxattr(shared.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "this file system takes no access lists: " << std::strerror(errno);
    ASSERT_EQ(::setxattr(shared.c_str(), "user.project", "east-wing", 9, 0), 0) << std::strerror(errno);
    struct stat before {};
    ASSERT_EQ(::stat(shared.c_str(), &before), 0);
    ASSERT_EQ(st::write_whole_file(shared, "renamed into place"), S_OK);
    struct stat after {};
    ASSERT_EQ(::stat(shared.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a rename";
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    std::string got(256, '\0');
    const ssize_t n = ::getxattr(shared.c_str(), "system.posix_acl_access", got.data(), got.size());
    ASSERT_GE(n, 0) << std::strerror(errno);
    got.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(got, acl);
    char value[32] = {};
    EXPECT_EQ(::getxattr(shared.c_str(), "user.project", value, sizeof value), 9);
    EXPECT_STREQ(value, "east-wing");
}

// A file of the superuser's that another user may write, saved by that user, who cannot give the
// new file its owner: it is written in place and stays the superuser's.
TEST_F(SaveInPlace, AFileWhoseOwnerCannotBeKeptIsWrittenInPlaceAndStaysItsOwners)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can make a file of another user's to save as that user";
    // The colleague's folders lie where that user can reach them: the test's own folder may be
    // below one only its owner may enter (a build tree in a home folder).
    const auto open = platform::testing::TempFolder::open_to_others("save-in-place");
    const fs::path work = open.path("work"), state = open.path("state");
    fs::create_directories(work);
    fs::create_directories(state);
    struct stat before {}, after {};
    const fs::path theirs = work / "theirs.json";
    write_file(theirs, pattern(5000, 9));
    ASSERT_EQ(::chmod(theirs.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(work.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(state.c_str(), 0777), 0);
    ASSERT_EQ(::stat(theirs.c_str(), &before), 0);
    // The colleague keeps its records in a state folder of its own.
    const std::string colleague_state = (state / "colleague").string();
    const auto run = platform::testing::run_as_other_user(
        {{theirs, R_OK | W_OK}, {work, W_OK | X_OK}, {state, W_OK | X_OK}}, [&] {
            ::setenv("XDG_STATE_HOME", colleague_state.c_str(), 1);
            return st::write_whole_file(theirs, "saved by a colleague") == S_OK ? 0 : 1;
        });
    ASSERT_TRUE(run.reached()) << run.failure;
    EXPECT_EQ(run.exit_code, 0);
    ASSERT_EQ(::stat(theirs.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 0u) << "the file stays its owner's";
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_ino, before.st_ino);
    const Bytes now = file_bytes(theirs);
    EXPECT_EQ(std::string(now.begin(), now.end()), "saved by a colleague");
    EXPECT_TRUE(names_in(work, ".~").empty());
}

// A save in place killed part-way by a child process; answers false when it was not killed.
bool kill_save_part_way(const fs::path& file, const Bytes& bytes)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        save_with({st::FileOp::write_in_place, 2, 0}, file, bytes);
        ::_exit(3);
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status);
}

// The records of a killed save are told by every start that can see them, whatever folder it
// starts in, whatever process took the id since, and however long the file's folder was away.
TEST_F(SaveInPlace, ARecordIsToldWhereverAndWheneverTheSaveCanBeSeen)
{
    const Bytes old_bytes = pattern(600 << 10, 11), new_bytes = pattern(700 << 10, 12);
    make_linked_file(old_bytes);

    // Given by a path relative to the folder the save ran in: the record holds it absolute.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(tmp_.path("work").c_str()) != 0) ::_exit(2);
        save_with({st::FileOp::write_in_place, 2, 0}, "plan.json", new_bytes);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    auto unfinished = st::unfinished_saves();
    ASSERT_EQ(unfinished.size(), 1u);
    EXPECT_EQ(unfinished[0].target, file_.string());
    EXPECT_EQ(fs::path(unfinished[0].copy).parent_path(), tmp_.path("work"));
    EXPECT_TRUE(file_bytes(unfinished[0].copy) == old_bytes);
    EXPECT_TRUE(file_bytes(unfinished[0].new_content) == new_bytes);

    // The folder away (a stick pulled out, a share not mounted): nothing is told and the record
    // stays; back, it is told again.
    ASSERT_EQ(::rename(tmp_.path("work").c_str(), tmp_.path("away").c_str()), 0);
    EXPECT_TRUE(st::unfinished_saves().empty());
    EXPECT_EQ(names_in(records(), ".~record.").size(), 1u);
    // An empty folder where it was, as an unmounted share leaves, is not it either.
    fs::create_directories(tmp_.path("work"));
    EXPECT_TRUE(st::unfinished_saves().empty());
    EXPECT_EQ(names_in(records(), ".~record.").size(), 1u);
    fs::remove(tmp_.path("work"));
    ASSERT_EQ(::rename(tmp_.path("away").c_str(), tmp_.path("work").c_str()), 0);
    EXPECT_EQ(st::unfinished_saves().size(), 1u);

    // A record naming a process that runs now, with another start time or in another boot, is
    // a dead one's (the id was given again); with its own, the save is under way.
    const std::string keep = unfinished[0].copy, temp = unfinished[0].new_content;
    std::string record = platform::storage_detail::write_save_record(file_.string(), keep, temp);
    ASSERT_FALSE(record.empty());
    const auto own = names_in(records(), ".~record.");
    const auto rewrite = [&](std::size_t field, const std::string& value) {
        std::ifstream in(record, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        std::vector<std::string> fields;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\0', at);
            fields.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        ASSERT_EQ(fields.size(), 7u);
        fields[field] = value;
        std::ofstream out(record, std::ios::binary | std::ios::trunc);
        for (const auto& f : fields) out << f << '\0';
    };
    for (const auto& [field, value] : {std::pair<std::size_t, std::string>{4, "1"}, {5, "another-boot"}}) {
        SCOPED_TRACE(field);
        // The first record (of the killed child) is told; this process's own is not, until it
        // says it belongs to another start.
        EXPECT_EQ(st::unfinished_saves().size(), 1u);
        rewrite(field, value);
        EXPECT_EQ(st::unfinished_saves().size(), 2u);
        ::unlink(record.c_str());
        record = platform::storage_detail::write_save_record(file_.string(), keep, temp);
        ASSERT_FALSE(record.empty());
    }
    ::unlink(record.c_str());
}

// Every copy and temporary file a save in place leaves beside a file of another user lets in
// no one the file keeps out: the file's group where the saver may give it and the file's mode
// tells its group's access, else no group access; others as the file lets them.
TEST_F(SaveInPlace, WhatAKilledSaveLeavesBesideAFileLetsInNoOneTheFileKeepsOut)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can make other users' files and groups";
    constexpr gid_t kTeam = 23101, kSecret = 23102;
    constexpr uid_t kColleague = 23103, kSaver = 65534;
    const struct {
        const char* what;
        std::vector<gid_t> groups;  // the saver's
        bool access_list;  // the file lets the saver write by an access list (its group nothing)
        mode_t mode;
    } cases[] = {
        {"a member of the file's group, in a setgid folder of another", {kTeam, kSecret}, false, 0660},
        {"a writer by an access list", {kTeam}, true, 0600},
    };
    // The team's folders lie where the saver can reach them: the test's own folder may be below
    // one only its owner may enter (a build tree in a home folder).
    const auto open = platform::testing::TempFolder::open_to_others("keep-modes");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = open.path(std::string("team-") + (c.access_list ? "acl" : "group"));
        fs::create_directories(folder);
        ASSERT_EQ(::chown(folder.c_str(), 0, kTeam), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 02770), 0);
        const fs::path file = folder / "plan.json", second = folder / "plan-2.json";
        write_file(file, pattern(600 << 10, 13));
        ASSERT_EQ(::link(file.c_str(), second.c_str()), 0);
        ASSERT_EQ(::chown(file.c_str(), kColleague, kSecret), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (c.access_list) {
            const std::string acl = access_list_for(kSaver);
            if (::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
                GTEST_SKIP() << "this file system takes no access lists: " << std::strerror(errno);
        }
        const fs::path saver_state = open.path("saver-state");
        fs::create_directories(saver_state);
        ASSERT_EQ(::chown(saver_state.c_str(), kSaver, kSaver), 0);
        const std::string state_text = saver_state.string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("XDG_STATE_HOME", state_text.c_str(), 1);
            ::umask(002);
            if (::setgroups(c.groups.size(), c.groups.data()) != 0 || ::setgid(kTeam) != 0 || ::setuid(kSaver) != 0)
                ::_exit(2);
            if (!platform::testing::reach_failure({{file.string(), W_OK}, {state_text, W_OK | X_OK}}).empty()) ::_exit(77);
            save_with({st::FileOp::write_in_place, 2, 0}, file, pattern(800 << 10, 14));
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 77)
            << "the file " << file << " or the folder " << state_text << " cannot be reached by uid " << kSaver;
        ASSERT_TRUE(WIFSIGNALED(status)) << "killed part-way: " << status;
        const auto keeps = names_in(folder, ".~keep."), saves = names_in(folder, ".~save.");
        ASSERT_EQ(keeps.size(), 1u);
        ASSERT_EQ(saves.size(), 1u);
        for (const std::string& name : {keeps[0], saves[0]}) {
            SCOPED_TRACE(name);
            struct stat st {};
            ASSERT_EQ(::stat((folder / name).c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, kSaver);
            EXPECT_EQ(st.st_mode & 07, 0u) << std::oct << st.st_mode;
            if (c.access_list) {
                EXPECT_EQ(st.st_mode & 070, 0u) << std::oct << st.st_mode;
            } else {
                EXPECT_EQ(st.st_gid, kSecret);
                EXPECT_EQ(st.st_mode & 070 & ~c.mode, 0u) << std::oct << st.st_mode;
            }
        }
    }
}

// Where no record of a save in place can be kept, the save is refused before the file is
// touched; a folder of the user's own that others could reach is made theirs alone and used.
TEST_F(SaveInPlace, WithoutARecordTheSaveInPlaceIsRefusedAndTheFileUntouched)
{
    const Bytes old_bytes = pattern(300 << 10, 15), new_bytes = pattern(400 << 10, 16);
    const fs::path suite = state_ / "planning-suite";
    const fs::path elsewhere = tmp_.path("elsewhere");
    const struct {
        const char* what;
        std::function<std::string()> set_up;  // answers XDG_STATE_HOME
        bool refused;
    } cases[] = {
        {"a state folder under a file",
         [&] {
             write_file(tmp_.path("a-file"), {1});
             return tmp_.path("a-file/state").string();
         },
         true},
        {"a file where the suite's folder should be",
         [&] {
             write_file(suite, {1});
             return state_.string();
         },
         true},
        {"the records' folder a link",
         [&] {
             fs::create_directories(suite);
             fs::create_directories(elsewhere);
             fs::create_directory_symlink(elsewhere, suite / "unfinished-saves");
             return state_.string();
         },
         true},
        {"the suite's folder another user's",
         [&] {
             fs::create_directories(suite);
             if (::chown(suite.c_str(), ::geteuid() == 65534 ? 0 : 65534, static_cast<gid_t>(-1)) != 0) return std::string();
             return state_.string();
         },
         true},
        {"the records' folder the user's and writable by the group",
         [&] {
             fs::create_directories(suite / "unfinished-saves");
             ::chmod((suite / "unfinished-saves").c_str(), 0775);
             return state_.string();
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(state_);
        fs::remove_all(elsewhere);
        fs::create_directories(state_);
        const std::string state = c.set_up();
        if (state.empty()) {
            // Only the superuser can give a folder to another user; as anyone else the case is
            // left to a run as root (CI makes both).
            EXPECT_NE(::geteuid(), 0u) << "not set up: another user's folder";
            continue;
        }
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        make_linked_file(old_bytes);
        if (c.refused) {
            EXPECT_EQ(save_with({st::FileOp::room, 99, 0}, file_, new_bytes), st::kSaveNotRecorded);
            expect_one_of(old_bytes, old_bytes, "untouched");
            EXPECT_TRUE(names_in(tmp_.path("work"), ".~").empty());
            EXPECT_TRUE(!fs::exists(elsewhere) || fs::is_empty(elsewhere)) << "nothing through the link";
            EXPECT_EQ(st::unfinished_saves_folder(), state + "/planning-suite/unfinished-saves");
        } else {
            // Killed part-way, the save was recorded in the folder, now the user's alone.
            ASSERT_TRUE(kill_save_part_way(file_, new_bytes));
            struct stat st {};
            ASSERT_EQ(::lstat(records().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
            EXPECT_EQ(st::unfinished_saves().size(), 1u);
        }
    }
    ::setenv("XDG_STATE_HOME", state_.c_str(), 1);
}

// A save in place that fails and puts the old content back says so, once.
TEST_F(SaveInPlace, APutBackIsToldOnce)
{
    make_linked_file(pattern(300 << 10, 17));
    EXPECT_EQ(save_with({st::FileOp::write_in_place, 1, EIO}, file_, pattern(400 << 10, 18)), STG_E_WRITEFAULT);
    EXPECT_TRUE(st::take_old_content_put_back());
    EXPECT_FALSE(st::take_old_content_put_back());
    // A failure before the file is touched puts nothing back.
    EXPECT_EQ(save_with({st::FileOp::room, 1, ENOSPC}, file_, pattern(400 << 10, 18)), STG_E_MEDIUMFULL);
    EXPECT_FALSE(st::take_old_content_put_back());
}

}  // namespace
