// What a save leaves when it is killed or fails at any step, and what it does with files that
// are locked, linked, long-named or left over from a killed save.
#include <platform/testing/save_faults.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <cstring>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "storage_test_util.h"

using namespace storage_test;
namespace fs = std::filesystem;

namespace {

constexpr DWORD kTransactedCreate = STGM_CREATE | STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_DENY_WRITE;

// A compound file at path holding one stream "S" with the bytes.
HRESULT save_docfile(const std::u16string& path, DWORD mode, const Bytes& bytes)
{
    ComPtr<IStorage> stg;
    HRESULT hr = StgCreateDocfile(path.c_str(), mode, 0, stg.put());
    if (FAILED(hr)) return hr;
    if (FAILED(hr = write_stream(stg.get(), u"S", bytes))) return hr;
    return stg->Commit(STGC_DEFAULT);
}

// The stream "S" of the compound file at path; empty when the file does not open.
Bytes stream_of(const std::u16string& path)
{
    ComPtr<IStorage> stg;
    if (FAILED(StgOpenStorage(path.c_str(), nullptr, kOpenRead, nullptr, 0, stg.put()))) return {};
    return read_stream(stg.get(), u"S");
}

std::vector<std::string> temp_files_in(const fs::path& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (platform::storage::is_temp_name(e.path().filename().string())) out.push_back(e.path().filename());
    return out;
}

void age(const fs::path& p, int seconds)
{
    fs::last_write_time(p, fs::last_write_time(p) - std::chrono::seconds(seconds));
}

// Runs body in a child that holds the file locked the way another program might, until the
// parent closes the pipe.
struct OtherProgramLock {
    pid_t pid = -1;
    int to_child = -1;
    OtherProgramLock(const fs::path& file, bool record_lock)
    {
        int ready[2], hold[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(hold), 0);
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            const int fd = ::open(file.c_str(), O_RDWR);
            if (record_lock) {
                struct flock fl {};
                fl.l_type = F_WRLCK;
                fl.l_whence = SEEK_SET;  // the whole file, as far as it may ever reach
                ::fcntl(fd, F_SETLK, &fl);
            } else {
                ::flock(fd, LOCK_EX);
            }
            char c = 1;
            (void)!::write(ready[1], &c, 1);
            (void)!::read(hold[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        char c;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        to_child = hold[1];
    }
    ~OtherProgramLock()
    {
        ::close(to_child);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
};

}  // namespace

TEST(SaveSafety, ACreateOverAnExistingFileReplacesItOnlyOnCommit)
{
    TempDir tmp;
    const auto path = tmp.u16path("backup.stg");
    const Bytes old_bytes = pattern(3000, 1), new_bytes = pattern(5000, 2);
    struct Case {
        const char* what;
        DWORD mode;
    };
    for (const Case& c : {Case{"direct", kCreate}, Case{"transacted", kTransactedCreate}}) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(save_docfile(path, kCreate, old_bytes), S_OK);
        const Bytes old_file = file_bytes(tmp.path("backup.stg"));
        {
            ComPtr<IStorage> stg;
            ASSERT_EQ(StgCreateDocfile(path.c_str(), c.mode, 0, stg.put()), S_OK);
            ASSERT_EQ(write_stream(stg.get(), u"S", new_bytes), S_OK);
            // A direct-mode commit of a stream does not write the half-made file either.
            ComPtr<IStream> s;
            ASSERT_EQ(stg->OpenStream(u"S", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, s.put()), S_OK);
            ASSERT_EQ(s->Commit(STGC_DEFAULT), S_OK);
            s = nullptr;
            EXPECT_EQ(file_bytes(tmp.path("backup.stg")), old_file);
            EXPECT_EQ(stream_of(path), Bytes{}) << "the old file holds the creator's share locks";
            ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
        }
        EXPECT_EQ(stream_of(path), new_bytes);
        EXPECT_TRUE(temp_files_in(tmp.dir()).empty());
    }

    // A transacted create released without commit, or reverted, leaves the old file.
    ASSERT_EQ(save_docfile(path, kCreate, old_bytes), S_OK);
    {
        ComPtr<IStorage> stg;
        ASSERT_EQ(StgCreateDocfile(path.c_str(), kTransactedCreate, 0, stg.put()), S_OK);
        ASSERT_EQ(write_stream(stg.get(), u"S", new_bytes), S_OK);
        ASSERT_EQ(stg->Revert(), S_OK);
        EXPECT_TRUE(element_names(stg.get()).empty()) << "reverted to the empty new file, not the old one";
        ASSERT_EQ(write_stream(stg.get(), u"S", new_bytes), S_OK);
    }
    EXPECT_EQ(stream_of(path), old_bytes);

    // A transacted create of a new file makes nothing at the path before its commit.
    const auto fresh = tmp.u16path("fresh.stg");
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgCreateDocfile(fresh.c_str(), kTransactedCreate, 0, stg.put()), S_OK);
    ASSERT_EQ(write_stream(stg.get(), u"S", new_bytes), S_OK);
    EXPECT_FALSE(fs::exists(tmp.path("fresh.stg")));
    ASSERT_EQ(stg->Commit(STGC_DEFAULT), S_OK);
    stg = nullptr;
    EXPECT_EQ(stream_of(fresh), new_bytes);
}

TEST(SaveSafety, ACreateOverAnExistingFileSurvivesAKillAtEveryStep)
{
    TempDir tmp;
    const auto path = tmp.u16path("backup.stg");
    const Bytes old_bytes = pattern(70000, 3), new_bytes = pattern(90000, 4);
    for (const DWORD mode : {kCreate, kTransactedCreate}) {
        int step = 0;
        for (;; ++step) {
            ASSERT_EQ(save_docfile(path, kCreate, old_bytes), S_OK);
            const bool killed = platform::testing::killed_at_step(step, [&] { save_docfile(path, mode, new_bytes); });
            const Bytes now = stream_of(path);
            if (!killed) {
                EXPECT_EQ(now, new_bytes);
                break;
            }
            EXPECT_TRUE(now == old_bytes || now == new_bytes)
                << "mode " << std::hex << mode << " killed at step " << std::dec << step;
        }
        EXPECT_GE(step, 4) << "the loop went through the steps of a save";
    }

    // What each killed save left behind went with the next save into the folder, its process
    // having ended.
    EXPECT_TRUE(temp_files_in(tmp.dir()).empty());
}

TEST(SaveSafety, ACreateThatFailsAtAnyStepLeavesTheOldFileAndNoTemporaryFile)
{
    TempDir tmp;
    const auto path = tmp.u16path("backup.stg");
    const Bytes old_bytes = pattern(4000, 5), new_bytes = pattern(6000, 6);
    for (const DWORD mode : {kCreate, kTransactedCreate}) {
        ASSERT_EQ(save_docfile(path, kCreate, old_bytes), S_OK);
        for (int step = 0;; ++step) {
            HRESULT hr;
            bool reached;
            {
                platform::testing::FailAtStep fail(step, ENOSPC);
                hr = save_docfile(path, mode, new_bytes);
                reached = fail.reached();
            }
            if (!reached) {
                EXPECT_EQ(hr, S_OK);
                break;
            }
            // A failure after the rename (the folder's flush) changes nothing the caller could act on.
            if (SUCCEEDED(hr)) {
                EXPECT_EQ(stream_of(path), new_bytes) << step;
                ASSERT_EQ(save_docfile(path, kCreate, old_bytes), S_OK);
                continue;
            }
            EXPECT_EQ(hr, STG_E_MEDIUMFULL) << step;
            EXPECT_EQ(stream_of(path), old_bytes) << step;
            EXPECT_TRUE(temp_files_in(tmp.dir()).empty()) << step;
        }
    }
}

TEST(SaveSafety, AFileAnotherProgramKeepsLockedAnswersThatItIsInUse)
{
    TempDir tmp;
    const auto path = tmp.u16path("held.stg");
    ASSERT_EQ(save_docfile(path, kCreate, pattern(100, 7)), S_OK);
    for (const bool record_lock : {false, true}) {
        SCOPED_TRACE(record_lock ? "record lock" : "whole-file flock");
        OtherProgramLock other(tmp.path("held.stg"), record_lock);
        const auto start = std::chrono::steady_clock::now();
        ComPtr<IStorage> stg;
        EXPECT_EQ(StgOpenStorage(path.c_str(), nullptr, kOpenRead, nullptr, 0, stg.put()), STG_E_SHAREVIOLATION);
        EXPECT_EQ(StgCreateDocfile(path.c_str(), kCreate, 0, stg.put()), STG_E_SHAREVIOLATION);
        ComPtr<IStream> s;
        EXPECT_EQ(platform::create_file_stream(path.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, s.put()),
                  STG_E_SHAREVIOLATION);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    EXPECT_EQ(stream_of(path), pattern(100, 7));
}

TEST(SaveSafety, EveryNameTheFileSystemAllowsSavesAndALongerOneSaysSo)
{
    TempDir tmp;
    // 255 bytes: the longest name; in Japanese 85 characters of three bytes each.
    const std::string longest = std::string(248, 'n') + ".veltax";
    std::string japanese;
    for (int i = 0; i < 83; ++i)
        japanese += "工";
    japanese += ".v";
    ASSERT_EQ(japanese.size(), 251u);
    for (const std::string& name : {longest, japanese}) {
        const auto path = tmp.u16path(name);
        ASSERT_EQ(save_docfile(path, kCreate, pattern(10, 1)), S_OK) << name.size();
        ASSERT_EQ(save_docfile(path, kTransactedCreate, pattern(20, 2)), S_OK) << name.size();
        EXPECT_EQ(stream_of(path), pattern(20, 2));
        ComPtr<IStream> s;
        ASSERT_EQ(platform::create_file_stream(path.c_str(), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, s.put()),
                  S_OK);
        ASSERT_EQ(s->Commit(STGC_DEFAULT), S_OK);
    }
    const auto too_long = tmp.u16path(longest + "x");
    EXPECT_EQ(save_docfile(too_long, kCreate, pattern(10, 1)),
              HRESULT_FROM_WIN32(platform::storage::ERROR_FILENAME_EXCED_RANGE));
    EXPECT_EQ(save_docfile(too_long, kTransactedCreate, pattern(10, 1)),
              HRESULT_FROM_WIN32(platform::storage::ERROR_FILENAME_EXCED_RANGE));
}

TEST(SaveSafety, ASaveThroughASymbolicLinkWritesTheFileItLeadsTo)
{
    TempDir tmp;
    fs::create_directories(tmp.path("real"));
    ASSERT_EQ(save_docfile(tmp.u16path("real/plan.stg"), kCreate, pattern(10, 1)), S_OK);
    fs::create_symlink("real/plan.stg", tmp.path("link.stg"));
    fs::create_symlink(tmp.path("link.stg"), tmp.path("link2.stg"));
    for (const char* via : {"link.stg", "link2.stg"}) {
        SCOPED_TRACE(via);
        ASSERT_EQ(save_docfile(tmp.u16path(via), kTransactedCreate, pattern(30, 3)), S_OK);
        ASSERT_EQ(save_docfile(tmp.u16path(via), kCreate, pattern(40, 4)), S_OK);
        EXPECT_TRUE(fs::is_symlink(tmp.path(via)));
        EXPECT_EQ(stream_of(tmp.u16path("real/plan.stg")), pattern(40, 4));
        // A stream created over the link and a storage opened through it and saved.
        ComPtr<IStream> s;
        ASSERT_EQ(platform::create_file_stream(tmp.u16path(via).c_str(),
                                               STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, s.put()),
                  S_OK);
        ASSERT_EQ(s->Commit(STGC_DEFAULT), S_OK);
        s = nullptr;
        EXPECT_TRUE(fs::is_symlink(tmp.path(via)));
        EXPECT_EQ(fs::file_size(tmp.path("real/plan.stg")), 0u);
        ASSERT_EQ(save_docfile(tmp.u16path(via), kCreate, pattern(40, 4)), S_OK);
    }
    EXPECT_TRUE(temp_files_in(tmp.dir()).empty());
    EXPECT_TRUE(temp_files_in(tmp.path("real")).empty());
}

// A temporary file made by a process that then ends (killed in the middle of its save) or that
// keeps running until the pipe closes; its name.
struct LeftoverMaker {
    pid_t pid = -1;
    int to_child = -1;
    std::string name;
    LeftoverMaker(const fs::path& dir, bool stays)
    {
        int named[2], hold[2];
        EXPECT_EQ(::pipe(named), 0);
        EXPECT_EQ(::pipe(hold), 0);
        pid = ::fork();
        if (pid == 0) {
            ::close(named[0]);
            ::close(hold[1]);
            platform::storage::UniqueFd fd;
            std::string made;
            platform::storage::create_owned_temp(dir.string(), "save", fd, made);
            made = fs::path(made).filename().string() + "\n";
            (void)!::write(named[1], made.data(), made.size());
            char c;
            if (stays) (void)!::read(hold[0], &c, 1);
            ::_exit(0);
        }
        ::close(named[1]);
        ::close(hold[0]);
        to_child = hold[1];
        char c;
        while (::read(named[0], &c, 1) == 1 && c != '\n') name += c;
        ::close(named[0]);
        if (!stays) end();
    }
    void end()
    {
        if (to_child >= 0) ::close(to_child);
        to_child = -1;
        if (pid > 0) ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~LeftoverMaker() { end(); }
};

TEST(SaveSafety, OnlyOurOwnTemporaryFilesWhoseProcessHasEndedAreRemoved)
{
    TempDir tmp;
    const auto path = tmp.u16path("plan.stg");
    LeftoverMaker dead(tmp.dir(), false), running(tmp.dir(), true);
    ASSERT_TRUE(platform::storage::is_temp_name(dead.name)) << dead.name;
    ASSERT_TRUE(platform::storage::is_temp_name(running.name)) << running.name;
    // One of this process, made by a save still at work.
    platform::storage::UniqueFd like, busy;
    std::string busy_path;
    ASSERT_EQ(platform::storage::create_temp_beside(tmp.path("other.stg").string(), like, busy, busy_path), S_OK);
    // Files of users that only look alike: the earlier short form, names a user picks, our form
    // with its check spoiled.
    std::string forged = dead.name;
    forged[forged.size() - 5] = forged[forged.size() - 5] == '0' ? '1' : '0';
    const std::vector<std::string> users = {".~0badf00d.tmp", "user.~12345678.tmp", "見積.~20261216.tmp",
                                            "notes.tmp", forged, dead.name + ".keep"};
    for (const auto& name : users) {
        write_file(tmp.path(name), {1, 2, 3});
        age(tmp.path(name), 3600);
    }
    EXPECT_FALSE(platform::storage::is_temp_name(forged));

    ASSERT_EQ(save_docfile(path, kCreate, pattern(10, 1)), S_OK);
    EXPECT_FALSE(fs::exists(tmp.path(dead.name)));
    EXPECT_TRUE(fs::exists(tmp.path(running.name))) << "its process still runs";
    EXPECT_TRUE(fs::exists(busy_path));
    for (const auto& name : users)
        EXPECT_TRUE(fs::exists(tmp.path(name))) << name;

    // Once the other process has ended, its file goes with the next save.
    running.end();
    ASSERT_EQ(save_docfile(path, kCreate, pattern(10, 2)), S_OK);
    EXPECT_FALSE(fs::exists(tmp.path(running.name)));
    EXPECT_TRUE(fs::exists(busy_path));
}

// A folder, a named pipe, a device and a socket are refused at once, by opens and saves alike,
// each with its own answer; nothing is made in their place. (Opening the pipe would wait for a
// writer for ever.)
TEST(SaveSafety, WhatIsNoRegularFileIsRefusedAtOnceAndLeftAsItIs)
{
    TempDir tmp;
    ASSERT_EQ(::mkfifo(tmp.path("pipe").c_str(), 0600), 0);
    fs::create_directory(tmp.path("folder"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sock_path = tmp.path("socket").string();
    // A socket's address holds fewer bytes than a deep build folder's path: the socket is bound
    // through a short link to the test's folder, and lands there.
    char link_dir[] = "/tmp/sockXXXXXX";
    ASSERT_NE(::mkdtemp(link_dir), nullptr);
    const fs::path link = fs::path(link_dir) / "d";
    fs::create_directory_symlink(tmp.dir(), link);
    struct LinkGone {
        fs::path dir;
        ~LinkGone() { fs::remove_all(dir); }
    } link_gone{link_dir};
    const std::string bound = (link / "socket").string();
    ASSERT_LT(bound.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, bound.c_str(), bound.size() + 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const HRESULT not_a_file = HRESULT_FROM_WIN32(platform::storage::ERROR_BAD_FILE_TYPE);
    const struct {
        std::string path;
        platform::storage::FileKind kind;
        HRESULT answer;
    } cases[] = {
        {tmp.path("pipe").string(), platform::storage::FileKind::pipe, not_a_file},
        {tmp.path("folder").string(), platform::storage::FileKind::folder,
         HRESULT_FROM_WIN32(platform::storage::ERROR_DIRECTORY)},
        {sock_path, platform::storage::FileKind::socket, not_a_file},
        {"/dev/null", platform::storage::FileKind::device, not_a_file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::storage::file_kind(c.path), c.kind);
        const std::u16string wide = fs::path(c.path).u16string();
        ComPtr<IStorage> stg;
        EXPECT_EQ(StgOpenStorage(wide.c_str(), nullptr, kOpenRead, nullptr, 0, stg.put()), c.answer);
        EXPECT_EQ(StgIsStorageFile(wide.c_str()), S_FALSE);
        ComPtr<IStream> s;
        EXPECT_EQ(platform::create_file_stream(wide.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, s.put()), c.answer);
        if (c.kind != platform::storage::FileKind::device) {
            EXPECT_EQ(save_docfile(wide, kCreate, pattern(10, 1)), c.answer);
            EXPECT_EQ(platform::storage::file_kind(c.path), c.kind);
        }
    }
    ::close(sock);
    EXPECT_TRUE(temp_files_in(tmp.dir()).empty());
}
