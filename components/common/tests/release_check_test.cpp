#include <common/release_check.h>
#include <platform/com/memory.h>

#include <gtest/gtest.h>

namespace {

class Versioned final : public common::IQReleaseCheckImpl<Versioned> {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};

TEST(ReleaseCheck, AnswersThisModulesOwnBlock)
{
    Versioned v;
    platform::Bstr version;
    ASSERT_EQ(v.GetFileVersion(version.put()), S_OK);
    EXPECT_EQ(version.str(), platform::module_version().file_version);
    EXPECT_EQ(version.str().rfind(u"1.0.0.", 0), 0u);
    SHORT build = -7;
    ASSERT_EQ(v.GetSpecialBuild(&build), S_OK);
    EXPECT_EQ(build, common::SpecialBuildNumber(platform::module_version().special_build));
    LONG release = 0;
    EXPECT_EQ(v.IsReleaseBuild(&release), S_OK);
    EXPECT_EQ(release, 1);
}

TEST(ReleaseCheck, BlockValuesAsTheyStand)
{
    const platform::ModuleVersion with_text{u"m", u"2.3.4.5 beta", u"", true};
    platform::Bstr text;
    ASSERT_EQ(common::ReleaseCheckFileVersion(with_text, text.put()), S_OK);
    EXPECT_EQ(text.str(), u"2.3.4.5 beta");  // no trimming or conversion
    SHORT build = 9;
    EXPECT_EQ(common::ReleaseCheckSpecialBuild(with_text, &build), S_OK);
    EXPECT_EQ(build, 0);  // an empty value reads as 0

    const platform::ModuleVersion missing_values{u"m", nullptr, nullptr, true};
    ASSERT_EQ(common::ReleaseCheckFileVersion(missing_values, text.put()), S_OK);
    EXPECT_EQ(text.str(), u"");
    EXPECT_EQ(common::ReleaseCheckSpecialBuild(missing_values, &build), S_OK);
    EXPECT_EQ(build, 0);
}

TEST(ReleaseCheck, ModuleWithoutBlockAnswersSFalseAndLeavesTheOutParameter)
{
    const platform::ModuleVersion none{u"m", u"1.0", u"3", false};
    BSTR text = reinterpret_cast<BSTR>(0x1);
    EXPECT_EQ(common::ReleaseCheckFileVersion(none, &text), S_FALSE);
    EXPECT_EQ(text, reinterpret_cast<BSTR>(0x1));
    SHORT build = 42;
    EXPECT_EQ(common::ReleaseCheckSpecialBuild(none, &build), S_FALSE);
    EXPECT_EQ(build, 42);
    EXPECT_EQ(common::ReleaseCheckSpecialBuild(none, nullptr), E_POINTER);
}

TEST(ReleaseCheck, SpecialBuildTakesTheLeadingNumber)
{
    const std::pair<const char16_t*, SHORT> cases[] = {
        {u"123", 123}, {u"  5", 0}, {u"-12", -12}, {u"+7x", 7}, {u"42.1", 42}, {u"abc", 0}, {u"70000", 4464},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(common::SpecialBuildNumber(text), expected);
}

}  // namespace
