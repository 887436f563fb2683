#include <platform/version.h>

#include <gtest/gtest.h>

#include <string>

extern "C" const platform::ModuleVersion* version_probe_block();

namespace {

std::u16string str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

TEST(VersionBlock, EachModuleAnswersItsOwnBlock)
{
    const auto& mine = platform::module_version();
    const auto* lib = version_probe_block();
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(str(mine.module_name), u"platform_version_tests");
    EXPECT_EQ(str(lib->module_name), u"version_probe");
    EXPECT_NE(&mine, lib);
}

TEST(VersionBlock, FileVersionIsOneZeroZeroAndTheBuildNumber)
{
    const auto& v = platform::module_version();
    const std::u16string fv = str(v.file_version);
    const std::u16string build = str(v.special_build);
    ASSERT_FALSE(build.empty());
    for (char16_t c : build) EXPECT_TRUE(c >= u'0' && c <= u'9');
    EXPECT_EQ(fv, u"1.0.0." + build);
    EXPECT_TRUE(v.has_block);
}

}  // namespace
