// Editing the masters in the holiday frame: the time scale shows itself in the stock frame and
// rebuilds its tables after the frame, accepted or cancelled, since the pages change the masters
// at once. The frame comes from a stand-in library that a private registry store names.
#include <common/stock_frame.h>
#include <platform/registry.h>
#include <platform/testing/paths.h>
#include <platform/testing/temp_folder.h>
#include <platform/testing/when_shown.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>

#include "test_util.h"

namespace chrono_test {
namespace {

namespace fs = std::filesystem;

class HolidayFrame : public TimeScaleTest {
protected:
    void SetUp() override
    {
        TimeScaleTest::SetUp();
        // The masters are created while the build tree's registry is in use.
        week_ = weekend_master();
        ts_ = day_axis(date(2024, 4, 1), 14, nullptr, week_.get());
        dir_ = folder_.emplace("chronoruler-frame").path();
        const char* old = std::getenv("VELTA_REGISTRY_MACHINE");
        if (old) saved_ = old;
        setenv("VELTA_REGISTRY_MACHINE", (dir_ / "machine.db").c_str(), 1);
        platform::registry_reset_for_tests();
    }
    void TearDown() override
    {
        if (saved_)
            setenv("VELTA_REGISTRY_MACHINE", saved_->c_str(), 1);
        else
            unsetenv("VELTA_REGISTRY_MACHINE");
        platform::registry_reset_for_tests();
        fs::remove_all(dir_);
        TimeScaleTest::TearDown();
    }
    static void register_frame(const std::u16string& path)
    {
        const std::u16string key_name =
            u"CLSID\\" + platform::guid_to_u16string(common::kStockPageLibraryClass) + u"\\InprocServer32";
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, key_name.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                                 &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                static_cast<DWORD>((path.size() + 1) * 2)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    LONG working_days()
    {
        LONG n = 0;
        ts_->GetWorkDays(date(2024, 4, 1), date(2024, 4, 15), &n);
        return n;
    }

    ComPtr<IWMaster> week_;
    ComPtr<CQTimeScale> ts_;
    fs::path dir_;
    std::optional<platform::testing::TempFolder> folder_;  // the folder dir_ names, removed with the fixture
    std::optional<std::string> saved_;
};

TEST_F(HolidayFrame, TablesFollowTheMastersWhetherTheFrameIsAcceptedOrCancelled)
{
    register_frame(fs::path(platform::testing::binary_path(FAKE_FRAME_PATH)).u16string());
    ASSERT_EQ(working_days(), 10);
    EXPECT_EQ(ts_->EditHolidayMaster(nullptr), S_OK);
    EXPECT_EQ(working_days(), 8);  // the two Wednesdays are holidays now
    // Cancelled after clicks: the frame's result, and the count from the changed master.
    EXPECT_EQ(ts_->EditHolidayMaster(nullptr), S_FALSE);
    EXPECT_EQ(working_days(), 6);  // and the two Thursdays
    EXPECT_EQ(ts_->EditHolidayMaster(nullptr), S_FALSE);
    EXPECT_EQ(working_days(), 6);
    // The weekly master's own frame, cancelled after clicks.
    EXPECT_EQ(ts_->EditWeekMaster(nullptr), S_FALSE);
    EXPECT_EQ(working_days(), 4);  // and the two Fridays
}

TEST_F(HolidayFrame, WithoutAFrameNothingChanges)
{
    EXPECT_EQ(ts_->EditHolidayMaster(nullptr), E_FAIL);
    EXPECT_EQ(working_days(), 10);
}

// The real frame with the holiday library's pages, from the build tree's registry store: a click
// in the weekly page changes the time scale's master at once, and after Cancel the working days
// are counted from the changed master.
TEST_F(TimeScaleTest, ClicksInACancelledHolidayFrameCountInTheWorkingDays)
{
    auto week = weekend_master();
    auto ts = day_axis(date(2024, 4, 1), 14, nullptr, week.get());
    bool clicked = false;
    platform::testing::when_shown([&](QDialog* frame) {
        auto* wednesday = frame->findChild<QAbstractButton*>(QStringLiteral("1003"));  // week 0: April 3
        ASSERT_TRUE(wednesday);
        wednesday->click();
        QApplication::processEvents();
        frame->findChild<QAbstractButton*>(QString::number(IDCANCEL))->click();
        clicked = true;
    });
    EXPECT_EQ(ts->EditHolidayMaster(nullptr), S_FALSE);
    EXPECT_TRUE(clicked);
    LONG n = 0;
    ts->GetWorkDays(date(2024, 4, 1), date(2024, 4, 15), &n);
    EXPECT_EQ(n, 9);
}

}  // namespace
}  // namespace chrono_test
