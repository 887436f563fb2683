// The user's settings store when it cannot be used: held locked by another process (at the start
// or later), damaged, cut short, emptied, no file at all, or in a folder that cannot be written.
// The process finds out at once, keeps its settings in memory, and never writes or removes the
// store; and the home folder a program without HOME uses.
#include <platform/registry.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::UserStoreState;

std::string bytes_of_file(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class UserStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/user-store-test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        user_ = dir_ / "user.db";
        ::setenv("VELTA_REGISTRY_MACHINE", (dir_ / "machine.db").c_str(), 1);
        ::setenv("VELTA_REGISTRY_USER", user_.c_str(), 1);
        platform::registry_reset_for_tests();
    }
    void TearDown() override
    {
        platform::registry_reset_for_tests();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // A store with one setting in it, written and closed as a program leaves it.
    void make_store_with_a_setting()
    {
        set_setting(7);
        platform::registry_reset_for_tests();
    }
    static LSTATUS set_setting(DWORD value, const char16_t* name = u"Setting")
    {
        platform::RegKey key;
        const LSTATUS rc = RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                          key.put(), nullptr);
        if (rc != ERROR_SUCCESS) return rc;
        return RegSetValueEx(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    static DWORD setting(const char16_t* name = u"Setting")
    {
        platform::RegKey key;
        DWORD value = 0, size = sizeof value, type = 0;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Test", 0, KEY_READ, key.put()) != ERROR_SUCCESS ||
            RegQueryValueEx(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
            return 0;
        return value;
    }
    // The process goes on with settings of its own, in memory only.
    void expect_settings_in_memory(const std::string& store_before)
    {
        EXPECT_EQ(setting(), 0u) << "nothing of the store is read";
        EXPECT_EQ(set_setting(9), ERROR_SUCCESS);
        EXPECT_EQ(setting(), 9u);
        platform::registry_reset_for_tests();
        EXPECT_EQ(bytes_of_file(user_), store_before) << "the store was written";
    }

    fs::path dir_;
    fs::path user_;
};

TEST_F(UserStore, AStoreThatOpensIsUsable)
{
    make_store_with_a_setting();
    EXPECT_EQ(platform::registry_user_store_state(), UserStoreState::usable);
    EXPECT_EQ(setting(), 7u);
}

// Another process holds the store locked for writing (a transaction it keeps open): the process
// learns so within a few seconds, where every registry call used to wait 30 s.
TEST_F(UserStore, AStoreHeldLockedElsewhereIsFoundAtOnceAndLeftAlone)
{
    make_store_with_a_setting();
    const std::string before = bytes_of_file(user_);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(user_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; CREATE TABLE held(x);", nullptr, nullptr, nullptr), SQLITE_OK);

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::registry_user_store_state(), UserStoreState::in_use);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "the full lock wait was taken";
    expect_settings_in_memory(before);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    platform::registry_reset_for_tests();
    EXPECT_EQ(platform::registry_user_store_state(), UserStoreState::usable);
    EXPECT_EQ(setting(), 7u) << "the store's settings are back once the lock is gone";
}

// Another process takes the store and keeps it locked after this one found it usable (as a second
// program's long write or a tool's exclusive transaction does): the first call that meets the lock
// gives up within the short wait, where each call used to wait 30 s and fail, and the rest of the
// run goes on in memory with every setting the store held, those changed in the run included. The
// store is not written again.
TEST_F(UserStore, ALockTakenWhileRunningIsFoundAtOnceAndTheRunGoesOnInMemory)
{
    make_store_with_a_setting();
    ASSERT_EQ(platform::registry_user_store_state(), UserStoreState::usable);
    ASSERT_EQ(set_setting(8, u"Earlier"), ERROR_SUCCESS);  // changed in the run before the lock
    platform::RegKey opened;                               // a key the program holds open across the lock
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Test", 0, KEY_ALL_ACCESS, opened.put()), ERROR_SUCCESS);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(user_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::string store_before = bytes_of_file(user_);
    const std::string log_before = bytes_of_file(user_.string() + "-wal");

    const auto started = std::chrono::steady_clock::now();
    const DWORD nine = 9;
    EXPECT_EQ(RegSetValueEx(opened.get(), u"Setting", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&nine), sizeof nine),
              ERROR_SUCCESS);
    EXPECT_EQ(set_setting(10, u"Later"), ERROR_SUCCESS);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "the full lock wait was taken";
    EXPECT_EQ(platform::registry_user_store_state(), UserStoreState::locked_while_running);
    EXPECT_EQ(setting(), 9u);
    EXPECT_EQ(setting(u"Later"), 10u);
    EXPECT_EQ(setting(u"Earlier"), 8u) << "a setting changed earlier in the run was lost";

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    EXPECT_EQ(set_setting(11), ERROR_SUCCESS);
    EXPECT_EQ(platform::registry_user_store_state(), UserStoreState::locked_while_running)
        << "the run stays in memory once it went there";
    opened.reset();
    platform::registry_reset_for_tests();
    // (Compared as a whole: a difference in pages of binary is no help to read.)
    EXPECT_TRUE(bytes_of_file(user_) == store_before) << "the store was written after the lock";
    EXPECT_TRUE(bytes_of_file(user_.string() + "-wal") == log_before) << "the store's log was written after the lock";
    sqlite3_close(other);

    EXPECT_EQ(platform::registry_user_store_state(), UserStoreState::usable);
    EXPECT_EQ(setting(), 7u);
    EXPECT_EQ(setting(u"Earlier"), 8u);
    EXPECT_EQ(setting(u"Later"), 0u);
}

// Something other than a file of the user's stands where the store or one of SQLite's files
// beside it would be. A named pipe used to hang the program before its window showed, SQLite
// waiting to read from it; each is now told as a store that cannot be read, naming the file that
// is wrong (a pipe at the log was told as the store itself, which a user might then delete), and
// left as it is.
TEST_F(UserStore, WhatIsNoFileAtTheStoresPathIsReportedAndLeftAsItIs)
{
    enum Kind { pipe, folder, device_link };
    struct Case {
        const char* what;
        std::string suffix;  // the store's path and this
        Kind kind;
    };
    const Case cases[] = {
        {"a named pipe for the store", "", pipe},
        {"a folder for the store", "", folder},
        {"a named pipe for the store's log", "-wal", pipe},
        {"a folder for the store's index", "-shm", folder},
        {"a link to a device for the store's journal", "-journal", device_link},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = user_.string() + c.suffix;
        platform::registry_reset_for_tests();
        std::error_code ec;
        fs::remove_all(user_, ec);
        for (const char* beside : {"-wal", "-shm", "-journal"})
            fs::remove_all(user_.string() + beside, ec);
        ASSERT_EQ(c.kind == pipe     ? ::mkfifo(path.c_str(), 0600)
                  : c.kind == folder ? ::mkdir(path.c_str(), 0700)
                                     : ::symlink("/dev/zero", path.c_str()),
                  0);
        EXPECT_EQ(platform::registry_user_store_state(), UserStoreState::damaged);
        EXPECT_EQ(platform::registry_user_store_fault_path(), path);
        EXPECT_EQ(set_setting(4), ERROR_SUCCESS);
        EXPECT_EQ(setting(), 4u);
        platform::registry_reset_for_tests();
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(c.kind == pipe     ? S_ISFIFO(st.st_mode)
                    : c.kind == folder ? S_ISDIR(st.st_mode)
                                       : S_ISLNK(st.st_mode))
            << "it was replaced";
        if (!c.suffix.empty()) {
            EXPECT_FALSE(fs::exists(user_)) << "a store was made beside the log";
        }
    }
    // A usable store is its own name.
    platform::registry_reset_for_tests();
    std::error_code ec;
    for (const char* beside : {"-wal", "-shm", "-journal"})
        fs::remove_all(user_.string() + beside, ec);
    EXPECT_EQ(platform::registry_user_store_state(), UserStoreState::usable);
    EXPECT_EQ(platform::registry_user_store_fault_path(), user_.string());
}

TEST_F(UserStore, ADamagedOrCutShortStoreIsReportedAndKeptAsItIs)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    make_store_with_a_setting();
    const std::string good = bytes_of_file(user_);
    ASSERT_GT(good.size(), 4096u);
    const Case cases[] = {
        {"not a store", std::string(8192, 'x')},
        {"cut short after its first page", good.substr(0, 4096)},
        {"its header only", good.substr(0, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::registry_reset_for_tests();
        fs::remove(fs::path(user_.string() + "-wal"));
        fs::remove(fs::path(user_.string() + "-shm"));
        std::ofstream(user_, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(platform::registry_user_store_state(), UserStoreState::damaged);
        expect_settings_in_memory(c.bytes);
    }
}

TEST_F(UserStore, AnEmptiedStoreIsReportedAndMadeAfresh)
{
    std::ofstream(user_, std::ios::binary | std::ios::trunc).flush();
    EXPECT_EQ(platform::registry_user_store_state(), UserStoreState::emptied);
    EXPECT_EQ(set_setting(5), ERROR_SUCCESS);
    platform::registry_reset_for_tests();
    EXPECT_EQ(platform::registry_user_store_state(), UserStoreState::usable);
    EXPECT_EQ(setting(), 5u);
}

// The store's folder cannot be made (a file stands where it would be): nothing is written.
TEST_F(UserStore, AStoreWhoseFolderCannotBeMadeIsReportedAndTheProcessGoesOn)
{
    std::ofstream(dir_ / "config") << "a file, not a folder";
    user_ = dir_ / "config" / "velta-x" / "user.db";
    ::setenv("VELTA_REGISTRY_USER", user_.c_str(), 1);
    platform::registry_reset_for_tests();
    EXPECT_EQ(platform::registry_user_store_state(), UserStoreState::unwritable);
    EXPECT_EQ(set_setting(3), ERROR_SUCCESS);
    EXPECT_EQ(setting(), 3u);
}

TEST(UserHome, WithoutHomeTheAccountsHomeFromThePasswordFileIsUsed)
{
    // The variables as they were are put back afterwards.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "VELTA_REGISTRY_USER"}) {
        const char* value = std::getenv(name);
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        ::unsetenv(name);
    }
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    const std::string home = platform::user_home_folder();
    const std::string store = platform::registry_user_store_path();
    for (const auto& [name, value] : saved)
        if (value) ::setenv(name, value->c_str(), 1);
    EXPECT_EQ(home, pw->pw_dir);
    EXPECT_EQ(store, std::string(pw->pw_dir) + "/.config/velta-x/user.db");
}

}  // namespace
