// The tests' own folders and their steps as another user: a folder is new, private and gone
// after; a step as another user runs only where that user can really reach its paths, and says
// which folder it cannot reach otherwise.
#include <platform/testing/temp_folder.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::testing::TempFolder;

namespace {

mode_t mode_of(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST(TempFolder, EachIsNewPrivateAndRemovedWithWhatItHolds)
{
    std::string kept;
    {
        const TempFolder a("temp-folder-test"), b("temp-folder-test");
        EXPECT_NE(a.path(), b.path());
        EXPECT_EQ(fs::path(a.path()).parent_path(), fs::path(platform::testing::temp_root()));
        EXPECT_TRUE(S_ISDIR(mode_of(a.path())));
        EXPECT_EQ(mode_of(a.path()) & 07777, 0700u);
        EXPECT_EQ(a.path("x/y"), a.path() + "/x/y");
        EXPECT_EQ(a.path("/x"), a.path() + "/x");
        // A folder the test closed is removed too.
        fs::create_directories(a.path("closed/inner"));
        std::ofstream(a.path("closed/inner/file")) << "bytes";
        ASSERT_EQ(::chmod(a.path("closed").c_str(), 0), 0);
        kept = a.path();
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(TempFolder, ANameWithDigitsIsNeverOneAlreadyThere)
{
    const TempFolder parent("temp-folder-test");
    const TempFolder a = TempFolder::with_digits(parent.path(), "vx");
    const TempFolder b = TempFolder::with_digits(parent.path(), "vx");
    const std::string leaf = fs::path(a.path()).filename();
    ASSERT_EQ(leaf.size(), 10u);
    EXPECT_EQ(leaf.find_first_not_of("0123456789", 2), std::string::npos) << leaf;
    EXPECT_NE(a.path(), b.path());
    EXPECT_EQ(mode_of(a.path()) & 07777, 0700u);
}

// As the superuser: a folder of the superuser's that only its owner may enter is out of the
// other user's reach, and the step never runs; the open folder is within it. As anyone else the
// other user cannot be become, which is told, not passed over.
TEST(RunAsUser, TheStepRunsOnlyWhereTheOtherUserReachesItsPaths)
{
    const TempFolder closed("temp-folder-test");
    fs::create_directories(closed.path("inner"));
    const TempFolder open = TempFolder::open_to_others("temp-folder-test");
    EXPECT_EQ(mode_of(open.path()) & 07777, 0755u);
    bool ran = false;
    const auto step = [&ran] {
        ran = true;
        return ::geteuid() == platform::testing::kOtherUser ? 7 : 8;
    };
    if (::geteuid() != 0) {
        const auto refused = platform::testing::run_as_other_user({{open.path(), X_OK}}, step);
        EXPECT_FALSE(refused.reached());
        EXPECT_NE(refused.failure.find("cannot become uid 65534"), std::string::npos) << refused.failure;
        // The test's own user needs no change of rights.
        const auto own = platform::testing::run_as_user(::geteuid(), ::getegid(), {{closed.path("inner"), W_OK}},
                                                        [] { return 3; });
        EXPECT_TRUE(own.reached()) << own.failure;
        EXPECT_EQ(own.exit_code, 3);
        return;
    }
    const auto out_of_reach = platform::testing::run_as_other_user({{closed.path("inner"), F_OK}}, step);
    EXPECT_FALSE(out_of_reach.reached());
    EXPECT_EQ(out_of_reach.exit_code, -1);
    EXPECT_EQ(out_of_reach.failure.rfind("the folder " + closed.path() + " cannot be reached by uid 65534", 0), 0u)
        << out_of_reach.failure;

    const auto unwritable = platform::testing::run_as_other_user({{open.path(), W_OK}}, step);
    EXPECT_NE(unwritable.failure.find("the folder " + open.path() + " cannot be written by uid 65534"),
              std::string::npos)
        << unwritable.failure;

    const auto within = platform::testing::run_as_other_user({{open.path(), R_OK | X_OK}}, step);
    EXPECT_TRUE(within.reached()) << within.failure;
    EXPECT_EQ(within.exit_code, 7) << "the step ran as uid 65534";
    EXPECT_FALSE(ran) << "the step runs in the child only";
}

}  // namespace
