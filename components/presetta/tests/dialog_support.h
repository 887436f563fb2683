#pragma once
// Driving the calendar dialogs and pages offscreen: controls found by their ids, user choices
// sent as the notifications the controls would send, and a fixed clock for the samples.
#include <platform/com/variant.h>
#include <platform/testing/when_shown.h>
#include <platform/ui.h>

#include <QDialog>
#include <QPushButton>
#include <QWidget>

#include <string>
#include <vector>

#include "cal_row_text.h"

namespace presetta_test {

using platform::testing::when_shown;

inline HWND item_of(const QWidget* parent, int id)
{
    auto* w = parent->findChild<QWidget*>(QString::number(id));
    return w ? platform::ui::window_from_widget(w) : nullptr;
}

inline std::u16string text_in(const QWidget* parent, int id)
{
    return platform::ui::window_text(item_of(parent, id));
}

inline bool enabled(const QWidget* parent, int id)
{
    return IsWindowEnabled(item_of(parent, id));
}

inline bool shown(const QWidget* parent, int id)
{
    HWND item = item_of(parent, id);
    return item && !item->widget()->isHidden();
}

inline void click(const QWidget* parent, int id)
{
    if (auto* b = parent->findChild<QPushButton*>(QString::number(id))) b->click();
}

inline void command(HWND item, WORD code)
{
    SendMessage(GetParent(item), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(item), code), reinterpret_cast<LPARAM>(item));
}

// Picks entry `index` of a drop-down list as the user would.
inline void choose(const QWidget* parent, int id, int index)
{
    HWND item = item_of(parent, id);
    SendMessage(item, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    command(item, CBN_SELCHANGE);
}

// Types a text into the edit field of a combo box.
inline void type_into(const QWidget* parent, int id, const std::u16string& text)
{
    HWND item = item_of(parent, id);
    SetWindowText(item, text.c_str());
    command(item, CBN_EDITUPDATE);
}

inline std::vector<std::u16string> entries_of(const QWidget* parent, int id)
{
    HWND item = item_of(parent, id);
    std::vector<std::u16string> out;
    const auto n = SendMessage(item, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i)
        out.push_back(platform::ui::combo_box_text(item, i));
    return out;
}

inline int selection_of(const QWidget* parent, int id)
{
    return static_cast<int>(SendMessage(item_of(parent, id), CB_GETCURSEL, 0, 0));
}

inline DATE date_of(int year, int month, int day, int hour = 0, int minute = 0)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    DATE d = 0;
    SystemTimeToVariantTime(&st, &d);
    return d;
}

// The date a picker shows, at midnight; 0 when it shows none.
inline DATE picker_day(const QWidget* parent, int id)
{
    SYSTEMTIME st{};
    if (SendMessage(item_of(parent, id), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) != GDT_VALID) return 0;
    return date_of(st.wYear, st.wMonth, st.wDay);
}

inline void set_picker(const QWidget* parent, int id, DATE date)
{
    SYSTEMTIME st{};
    VariantTimeToSystemTime(date, &st);
    SendMessage(item_of(parent, id), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

// Tuesday 2024-03-05 09:07: every sample in the tests is rendered for it.
inline const DATE kSampleNow = date_of(2024, 3, 5, 9, 7);

}  // namespace presetta_test
