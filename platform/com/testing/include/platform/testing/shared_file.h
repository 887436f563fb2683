#pragma once
// Test support: a user's file as every save must keep it. The file gets a second name (a hard
// link beside it), the permissions 0640 and, when the test runs as the superuser, another user's
// owner and group (only the superuser may give a file away; otherwise the owner is the test's
// own). After the save, expect_kept checks that both names are still the one file, holding the
// same new bytes, with the owner, group and permissions it had.
//
//     platform::testing::SharedFile shared(path, "old text");
//     save(path);
//     EXPECT_EQ(shared.expect_kept(), "what the save writes");
#include <platform/testing/temp_folder.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::testing {

class SharedFile {
public:
    static constexpr uid_t kOtherUser = platform::testing::kOtherUser;    // nobody
    static constexpr gid_t kOtherGroup = platform::testing::kOtherGroup;  // nogroup

    // Makes the file at path (the file system's bytes) holding bytes; its second name is path
    // with "-other-name" appended.
    SharedFile(std::string path, std::string_view bytes) : path_(std::move(path)), other_(path_ + "-other-name")
    {
        std::ofstream(path_, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
        original_ = bytes;
        if (::link(path_.c_str(), other_.c_str()) != 0) ADD_FAILURE() << "no second name for " << path_;
        if (::chmod(path_.c_str(), 0640) != 0) ADD_FAILURE() << "chmod " << path_;
        if (superuser() && ::chown(path_.c_str(), kOtherUser, kOtherGroup) != 0) ADD_FAILURE() << "chown " << path_;
        if (::stat(path_.c_str(), &before_) != 0) ADD_FAILURE() << "stat " << path_;
    }

    static bool superuser() { return ::geteuid() == 0; }
    const std::string& path() const { return path_; }
    const std::string& other_name() const { return other_; }

    // After a save: the one file under both names, its owner, group and permissions as before,
    // its bytes changed. Answers the bytes (both names hold the same).
    std::string expect_kept() const
    {
        struct stat after {};
        if (::stat(path_.c_str(), &after) != 0) {
            ADD_FAILURE() << path_ << " is gone";
            return {};
        }
        EXPECT_EQ(after.st_ino, before_.st_ino) << "the file was replaced by a new one";
        EXPECT_EQ(after.st_nlink, 2u) << "the second name was lost";
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        EXPECT_EQ(after.st_uid, before_.st_uid);
        EXPECT_EQ(after.st_gid, before_.st_gid);
        const std::string bytes = bytes_of(path_);
        // Compared whole, never printed: the bytes may be a binary file's.
        EXPECT_TRUE(bytes_of(other_) == bytes) << "the second name holds other bytes";
        EXPECT_TRUE(bytes != original_) << "the save wrote nothing";
        return bytes;
    }

    static std::string bytes_of(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_, other_, original_;
    struct stat before_ {};
};

}  // namespace platform::testing
