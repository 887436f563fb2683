// The date picker: where it opens, the date it shows, and OK or Cancel.
#include <platform/testing/when_shown.h>
#include <platform/ui/monitor.h>
#include <platform/ui/window.h>

#include <QDialog>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>

#include "date_dialog.h"

namespace {

using platform::testing::when_shown;

void small_dialogs_press(QDialog* d, int button)
{
    auto* b = d->findChild<QPushButton*>(QString::number(button));
    ASSERT_TRUE(b) << button;
    b->click();
}

class SmallDialogs : public ::testing::Test {
protected:
    // A quit request left by an earlier test would end the next modal loop at once.
    void SetUp() override
    {
        platform::ui::pump_messages();
        QEventLoop absorb;
        QTimer::singleShot(0, &absorb, &QEventLoop::quit);
        absorb.exec();
    }
};

TEST_F(SmallDialogs, TheDatePickerOpensWhereItIsToldWithTheDateAndCancelKeepsIt)
{
    for (const int button : {IDOK, IDCANCEL}) {
        apps_common::CQDateDlg dlg;
        dlg.m_date = platform::DateTime(2026, 3, 17, 0, 0, 0);
        dlg.m_x = 140;
        dlg.m_y = 90;
        RECT at{};
        SYSTEMTIME selected{};
        when_shown([&](QDialog* d) {
            GetWindowRect(dlg.hwnd(), &at);
            dlg.SendDlgItemMessage(apps_common::CQDateDlg::kCalendar, MCM_GETCURSEL, 0,
                                   reinterpret_cast<LPARAM>(&selected));
            // The user picks another day before ending the dialog.
            SYSTEMTIME other{};
            other.wYear = 2026;
            other.wMonth = 3;
            other.wDay = 20;
            dlg.SendDlgItemMessage(apps_common::CQDateDlg::kCalendar, MCM_SETCURSEL, 0,
                                   reinterpret_cast<LPARAM>(&other));
            small_dialogs_press(d, button);
        });
        EXPECT_EQ(dlg.DoModal(), button);
        EXPECT_EQ(at.left, 140) << button;
        EXPECT_EQ(at.top, 90) << button;
        EXPECT_EQ(selected.wYear, 2026);
        EXPECT_EQ(selected.wMonth, 3);
        EXPECT_EQ(selected.wDay, 17);
        EXPECT_EQ(dlg.m_date.GetDay(), button == IDOK ? 20 : 17) << button;
    }
}

// Asked to open by the screen's right or bottom edge (a date row at the bottom of a pane on the
// right), the picker opens whole on the screen: moved left, and above its row when there is no
// room below it.
TEST_F(SmallDialogs, TheDatePickerStaysOnTheScreenByItsEdges)
{
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    const struct {
        int x, y;
    } places[] = {{width - 20, 90}, {140, height - 10}, {width - 5, height - 5}};
    for (const auto& place : places) {
        apps_common::CQDateDlg dlg;
        dlg.m_x = place.x;
        dlg.m_y = place.y;
        dlg.m_anchor_height = 18;
        RECT at{};
        when_shown([&](QDialog* d) {
            GetWindowRect(dlg.hwnd(), &at);
            small_dialogs_press(d, IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        SCOPED_TRACE(std::to_string(place.x) + "," + std::to_string(place.y));
        EXPECT_GE(at.left, 0);
        EXPECT_GE(at.top, 0);
        EXPECT_LE(at.right, width);
        EXPECT_LE(at.bottom, height);
        // Above the row it belongs to when it does not fit below.
        if (place.y > height / 2) {
            EXPECT_LE(at.bottom, place.y - 18);
        }
        if (place.x < width / 2) {
            EXPECT_EQ(at.left, place.x);
        }
    }
}

}  // namespace
