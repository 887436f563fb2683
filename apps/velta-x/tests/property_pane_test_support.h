// What the property pane's tests do with a row as a user does: pick a date in a date item's
// calendar and confirm it.
#pragma once

#include <platform/com/datetime.h>
#include <platform/testing/when_shown.h>
#include <platform/ui/window.h>

#include <QDialog>
#include <QPushButton>
#include <gtest/gtest.h>

#include "property_grid_items.h"
#include "small_dialogs.h"

namespace veltax_test {

// Opens the date item's calendar, picks the date there and presses OK.
inline void choose_date_in(platform::frame::PropertyGridProperty* row, const platform::DateTime& date)
{
    auto* item = dynamic_cast<veltax::CQPropertyGridDateProperty*>(row);
    ASSERT_NE(item, nullptr);
    bool ran = false;
    platform::testing::when_shown([&](QDialog* d) {
        ran = true;
        SYSTEMTIME pick{};
        date.GetAsSystemTime(pick);
        SendDlgItemMessage(platform::ui::window_from_widget(d), veltax::CQDateDlg::kCalendar, MCM_SETCURSEL, 0,
                           reinterpret_cast<LPARAM>(&pick));
        d->findChild<QPushButton*>(QString::number(IDOK))->click();
    });
    item->OnClickButton(POINT{0, 0});
    ASSERT_TRUE(ran);
}

}  // namespace veltax_test
