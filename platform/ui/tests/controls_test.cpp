/*
 * Drives Windows-style controls that are backed by Qt widgets and checks both directions: what the
 * owner gets back from the messages it sends, and what the owner is told when a user clicks or
 * types. A test describes its controls with with(), gives the template to a ProbeDialog, installs
 * its handlers and calls open() before sending anything; the tool tip test builds its own owner
 * window instead. Input arrives either as a message to a control id or as a Qt event to the widget
 * behind it. Results are read from message return values, from notify_handler, and from the
 * dialog's commands, scrolls and notices. Much of the checking rests on one distinction: a change
 * made by the owner usually stays silent, while the same change made by the user is reported.
 */
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <tuple>

#include "test_support.h"

using namespace platform::ui;
using ui_test::ProbeDialog;

namespace {

// Wraps the controls in a template of a fixed 300 by 200, big enough for the layouts below. The
// vector is taken by value and moved on, so a braced list can be passed directly. Order in the
// list matters to callers: automatic buddies and radio groups depend on it.
DialogTemplate with(std::vector<ControlSpec> controls)
{
    DialogTemplate t;
    t.cx = 300;
    t.cy = 200;
    t.controls = std::move(controls);
    return t;
}

// Finds the arrow button by its Qt object name and clicks it. The ASSERT leaves this helper alone,
// not the calling test, so a missing button also shows up in the caller's later checks on position
// or notifications.
void click(QWidget* w, const char* child)
{
    auto* b = w->findChild<QToolButton*>(child);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
}

// ---- up-down ----

struct SpinCase {
    // Becomes the suffix of the generated test name, so it has to be unique and made of letters,
    // digits and underscores.
    const char* name;
    // When false, no range message is sent, lower and upper are ignored, and the control keeps the
    // range it was created with.
    bool set_range;
    int lower, upper;
    // A step of 1 is taken as the control's default and sends no UDM_SETACCEL.
    int step;
    const char* arrow;
    // Signed change expected both in the notification and in the position, for example -10 takes
    // 50 to 40.
    int delta;
};

class UpDownSign : public ::testing::TestWithParam<SpinCase> {};

// The sign follows the direction of the range, not the arrow. An up-down control starts with the
// limits reversed, lower 100 and upper 0, so "up" heads for 0 and reports -1 (50 becomes 49). Once
// the range is 0 to 300, "up" reports +1 and 50 becomes 51.
TEST_P(UpDownSign, DeltaPosCarriesTheDesktopSign)
{
    const SpinCase c = GetParam();
    // UDS_AUTOBUDDY takes the control that precedes the up-down as its buddy, so the edit has to
    // come first in the list.
    ProbeDialog dlg(with({control(202, ControlKind::Edit, 10, 10, 40, 14, u"", WS_TABSTOP | ES_NUMBER),
                          control(203, ControlKind::UpDown, 50, 10, 10, 14, u"",
                                  UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS)}));
    std::vector<NMUPDOWN> seen;
    // The record is copied, so it can be examined after the notification has returned. Returning 0
    // lets the step go ahead.
    dlg.notify_handler = [&](int, NMHDR* nm) -> LRESULT {
        if (nm->code == UDN_DELTAPOS) seen.push_back(*reinterpret_cast<NMUPDOWN*>(nm));
        return 0;
    };
    HWND h = dlg.open();
    if (c.set_range) dlg.SendDlgItemMessage(203, UDM_SETRANGE32, static_cast<WPARAM>(c.lower), c.upper);
    if (c.step != 1) {
        // One acceleration entry: from second 0 on, each step moves by the given amount. The count
        // 1 goes in wParam.
        UDACCEL acc{0, static_cast<UINT>(c.step)};
        dlg.SendDlgItemMessage(203, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&acc));
    }
    // Starting at 50 leaves room in both directions, so no step here is cut short by a limit.
    dlg.SendDlgItemMessage(203, UDM_SETPOS32, 0, 50);
    click(ui_test::control(h, 203), c.arrow);
    // One click has to give exactly one notification. This is an ASSERT because the lines below
    // read seen[0].
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].iDelta, c.delta);
    // iPos is the position before the step, still 50, while UDM_GETPOS32 further down already
    // gives 50 plus the delta.
    EXPECT_EQ(seen[0].iPos, 50);
    EXPECT_EQ(seen[0].hdr.idFrom, 203u);
    // The control moves and writes its buddy; the parent hears WM_VSCROLL.
    EXPECT_EQ(dlg.SendDlgItemMessage(203, UDM_GETPOS32, 0, 0), 50 + c.delta);
    EXPECT_EQ(dlg.GetDlgItemInt(202), 50 + c.delta);
    ASSERT_FALSE(dlg.scrolls.empty());
    EXPECT_EQ(dlg.scrolls[0], (std::pair<UINT, WORD>{WM_VSCROLL, SB_THUMBPOSITION}));
}

INSTANTIATE_TEST_SUITE_P(Cases, UpDownSign,
                         ::testing::Values(SpinCase{"default_up", false, 0, 0, 1, "up", -1},
                                           SpinCase{"default_down", false, 0, 0, 1, "down", +1},
                                           SpinCase{"normal_up", true, 0, 300, 1, "up", +1},
                                           SpinCase{"normal_down", true, 0, 300, 1, "down", -1},
                                           SpinCase{"step_10_up", true, 0, 300, 10, "up", +10},
                                           SpinCase{"step_10_down", true, 0, 300, 10, "down", -10}),
                         [](const auto& info) { return std::string(info.param.name); });

// The notification goes out before the position changes, so the parent can veto the step or
// rewrite iDelta through the pointer it is given. The handler reads mode by reference, which lets
// one dialog run through the different answers.
TEST(UpDown, ParentMayRefuseOrChangeTheStep)
{
    ProbeDialog dlg(with({control(202, ControlKind::Edit, 10, 10, 40, 14),
                          control(203, ControlKind::UpDown, 50, 10, 10, 14, u"", UDS_AUTOBUDDY | UDS_SETBUDDYINT)}));
    // 0 lets the step pass, 1 refuses it by the return value, 2 cancels it by making the delta
    // zero, 3 asks for far too large a step.
    int mode = 0;
    dlg.notify_handler = [&](int, NMHDR* nm) -> LRESULT {
        auto* ud = reinterpret_cast<NMUPDOWN*>(nm);
        if (mode == 1) return 1;  // refuse
        if (mode == 2) ud->iDelta = 0;
        if (mode == 3) ud->iDelta = 1000;  // clamped to the range
        return 0;
    };
    HWND h = dlg.open();
    dlg.SendDlgItemMessage(203, UDM_SETRANGE32, 0, 20);
    dlg.SendDlgItemMessage(203, UDM_SETPOS32, 0, 5);
    // A refusal and a zero delta must look the same from outside: the position stays at 5.
    for (int m : {1, 2}) {
        mode = m;
        click(ui_test::control(h, 203), "up");
        EXPECT_EQ(dlg.SendDlgItemMessage(203, UDM_GETPOS32, 0, 0), 5);
    }
    // 5 + 1000 is 1005, which is cut back to the upper limit 20 instead of being rejected.
    mode = 3;
    click(ui_test::control(h, 203), "up");
    EXPECT_EQ(dlg.SendDlgItemMessage(203, UDM_GETPOS32, 0, 0), 20);
    // A number typed into the buddy is where the next step starts.
    mode = 0;
    // The position is 20 at this point. Stepping down from the typed 10 gives 9; a control that
    // trusted its stored position would give 19.
    dlg.SetDlgItemText(202, u"10");
    click(ui_test::control(h, 203), "down");
    EXPECT_EQ(dlg.GetDlgItemText(202), u"9");
    // The 16-bit range message packs the upper limit in the low word.
    dlg.SendDlgItemMessage(203, UDM_SETRANGE, 0, MAKELPARAM(0, 100));
    // Low word 0 is the upper limit and high word 100 the lower one, so a reversed range has to
    // come back in the same packing.
    EXPECT_EQ(dlg.SendDlgItemMessage(203, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
}

// ---- date-time picker ----

TEST(DateTimePicker, ShowsTheCustomFormatAndReportsUserChanges)
{
    // Covers both directions of the picker: the owner sets a date and formats silently, then one
    // key press by the user is reported once.
    ProbeDialog dlg(with({control(108, ControlKind::DateTimePicker, 10, 10, 150, 14, u"", WS_TABSTOP)}));
    std::vector<NMDATETIMECHANGE> changes;
    dlg.notify_handler = [&](int, NMHDR* nm) -> LRESULT {
        if (nm->code == DTN_DATETIMECHANGE) changes.push_back(*reinterpret_cast<NMDATETIMECHANGE*>(nm));
        return 0;
    };
    HWND h = dlg.open();
    HWND dtp = GetDlgItem(h, 108);
    // The fields run year, month, day of week, day, hour, minute, second, millisecond. The day of
    // week is 0 here, which is also right for this date, a Sunday.
    SYSTEMTIME st{2026, 12, 0, 13, 9, 30, 0, 0};
    EXPECT_TRUE(SendMessage(dtp, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)));
    struct Case {
        const char16_t* format;
        const char16_t* shown;
    };
    // One date is shown through several formats in turn. The third shows 09:30 although the two
    // before it had no time fields, so a format may hide the time but must not drop it. Month and
    // weekday names are expected in Japanese. Quoted text such as 'Day' is literal, so its letters
    // are not read as date fields.
    const Case cases[] = {
        {u"yyyy/MM/dd", u"2026/12/13"},
        {u"yyyy年 MMMMdd日 dddd", u"2026年 12月13日 日曜日"},
        {u"yyyy年 MMMMdd日 dddd HH:mm", u"2026年 12月13日 日曜日 09:30"},
        {u"'Day' d", u"Day 13"},
    };
    for (const auto& c : cases) {
        SendMessage(dtp, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(c.format));
        EXPECT_EQ(window_text(dtp), c.shown) << QString::fromUtf16(c.format).toStdString();
    }
    EXPECT_TRUE(changes.empty());  // changes made by the owner are not reported

    SendMessage(dtp, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(u"yyyy/MM/dd"));
    auto* edit = dtp->widget()->findChild<QDateTimeEdit*>("edit");
    ASSERT_NE(edit, nullptr);
    // The Up key steps whichever section is current, so the day section is chosen first; the key
    // then turns 13 into 14.
    edit->setFocus();
    edit->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(edit, Qt::Key_Up);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].dwFlags, GDT_VALID);
    EXPECT_EQ(changes[0].st.wDay, 14);
    EXPECT_EQ(changes[0].nmhdr.idFrom, 108u);
    // Reads the value back through the message as well, to show that the notification and the
    // stored date agree. The day of week is worked out for the new date: 14 December 2026 is a
    // Monday.
    SYSTEMTIME now{};
    EXPECT_EQ(SendMessage(dtp, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&now)), GDT_VALID);
    EXPECT_EQ(now.wDay, 14);
    EXPECT_EQ(now.wDayOfWeek, 1);  // Monday
}

// A click selects the field it lands in and digits typed replace that field's value, up to the
// field's width; each value taken is reported once.
TEST(DateTimePicker, AClickedFieldTakesTheDigitsTyped)
{
    // The cases further down form a chain on one picker: each starts from the date the previous
    // one left, so reordering them changes the expected texts.
    ProbeDialog dlg(with({control(108, ControlKind::DateTimePicker, 10, 10, 150, 14, u"", WS_TABSTOP)}));
    std::vector<SYSTEMTIME> changes;
    dlg.notify_handler = [&](int, NMHDR* nm) -> LRESULT {
        if (nm->code == DTN_DATETIMECHANGE) changes.push_back(reinterpret_cast<NMDATETIMECHANGE*>(nm)->st);
        return 0;
    };
    HWND h = dlg.open();
    HWND dtp = GetDlgItem(h, 108);
    SendMessage(dtp, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(u"yyyy/MM/dd"));
    // A leap day, chosen so that changing the year to 2027 forces the day to be adjusted.
    SYSTEMTIME st{2024, 2, 0, 29, 0, 0, 0, 0};
    SendMessage(dtp, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
    auto* edit = dtp->widget()->findChild<QDateTimeEdit*>("edit");
    auto* line = edit->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    // Clicks on the character at the given index. The cursor is placed there just to learn its
    // pixel position, and 3 pixels are added so that the click lands inside the character instead
    // of on its left edge. The cursor then returns to 0, so the field must be selected by the
    // click and not by this preparation.
    const auto click_on = [&](int character) {
        line->setCursorPosition(character);
        const QPoint inside = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center() + QPoint(3, 0);
        line->setCursorPosition(0);
        QTest::mouseClick(line, Qt::LeftButton, {}, inside);
    };
    struct Case {
        // Index into yyyy/MM/dd: 0 to 3 is the year, 5 and 6 the month, 8 and 9 the day.
        int character;  // clicked: in the year, the month or the day
        const char* typed;
        const char16_t* shown;
        // Number of change notifications expected for the whole typed string, not per key.
        size_t reports;
    };
    // Tracing "12" after January: the 1 means January again, so nothing changes and nothing is
    // reported; the 2 makes it December, one report. Tracing "39": the 3 is taken as day 3 and
    // reported, then 39 is impossible, so the 9 becomes day 9 and is reported too, which makes
    // two.
    const Case cases[] = {
        {2, "2027", u"2027/02/28", 1},  // the year's four digits; the 29th is past February's end
        {6, "7", u"2027/07/28", 1},     // no month starts with 7x: taken at once
        {6, "1", u"2027/01/28", 1},     // a 1 may go on to 1x: shown as the month meanwhile
        {6, "12", u"2027/12/28", 1},    // its 1 leaves January as it was
        {9, "05", u"2027/12/05", 1},    // a leading 0 waits for the second digit
        {9, "39", u"2027/12/09", 2},    // no 39th: the 9 starts the day afresh
        {1, "20", u"2027/12/09", 0},    // a year half typed keeps the year shown
    };
    for (const auto& c : cases) {
        // Dropping earlier reports lets the count below belong to this case alone.
        changes.clear();
        click_on(c.character);
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(window_text(dtp), c.shown) << c.typed;
        EXPECT_EQ(changes.size(), c.reports) << c.typed;
    }
    SYSTEMTIME now{};
    // The last case left "20" half typed in the year. The stored value must still be the full
    // 2027/12/09, not something built from the unfinished digits.
    EXPECT_EQ(SendMessage(dtp, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&now)), GDT_VALID);
    EXPECT_EQ(std::tuple(now.wYear, now.wMonth, now.wDay), std::tuple(WORD{2027}, WORD{12}, WORD{9}));
}

// With DTS_SHOWNONE a picker may hold no date at all. The owner sets that state with GDT_NONE,
// reading it back returns GDT_NONE, and the user leaves it through the check box.
TEST(DateTimePicker, ShowNoneReportsNoDate)
{
    ProbeDialog dlg(with({control(108, ControlKind::DateTimePicker, 10, 10, 150, 14, u"", DTS_SHOWNONE)}));
    std::vector<DWORD> flags;
    dlg.notify_handler = [&](int, NMHDR* nm) -> LRESULT {
        // No filter on the notification code, so the comparison with a single GDT_VALID below also
        // proves that the owner's own change to "none" was not reported.
        flags.push_back(reinterpret_cast<NMDATETIMECHANGE*>(nm)->dwFlags);
        return 0;
    };
    HWND h = dlg.open();
    HWND dtp = GetDlgItem(h, 108);
    EXPECT_TRUE(SendMessage(dtp, DTM_SETSYSTEMTIME, GDT_NONE, 0));
    SYSTEMTIME st{};
    EXPECT_EQ(SendMessage(dtp, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)), GDT_NONE);
    // The child named "none" is the check box that switches between no date and a date; clicking
    // it here brings a date back.
    dtp->widget()->findChild<QCheckBox*>("none")->click();
    EXPECT_EQ(flags, std::vector<DWORD>{GDT_VALID});
    // 30 February does not exist, so the message has to return FALSE instead of rolling over into
    // March.
    SYSTEMTIME bad{2026, 2, 0, 30, 0, 0, 0, 0};
    EXPECT_FALSE(SendMessage(dtp, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&bad)));
}

// ---- edit ----

TEST(Edit, NotificationsForTypingAndForTextSetByTheOwner)
{
    // Single-line and multi-line edits differ when their owner sets the text: the first sends
    // EN_UPDATE and EN_CHANGE, the second sends neither.
    ProbeDialog dlg(with({control(1013, ControlKind::Edit, 10, 10, 100, 14, u"", WS_TABSTOP),
                          control(206, ControlKind::Edit, 10, 30, 100, 40, u"", ES_MULTILINE | WS_VSCROLL)}));
    HWND h = dlg.open();
    // Picks out the two text codes for one control, in the order they arrived. Other commands,
    // such as focus changes, are left out so that the exact comparison below holds.
    auto codes = [&](WORD id) {
        std::vector<WORD> r;
        for (auto& c : dlg.commands)
            if (c.id == id && (c.code == EN_UPDATE || c.code == EN_CHANGE)) r.push_back(c.code);
        return r;
    };
    dlg.SetDlgItemText(1013, u"abc");
    dlg.SetDlgItemText(206, u"line1\nline2");
    EXPECT_EQ(codes(1013), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));
    EXPECT_TRUE(codes(206).empty());  // a multi-line edit stays silent about WM_SETTEXT
    // The line break comes back as the single \n it was set with.
    EXPECT_EQ(dlg.GetDlgItemText(206), u"line1\nline2");

    // With a limit of 5 and "abc" already there, typing "defg" adds d and e, and the f and g are
    // refused.
    dlg.SendDlgItemMessage(1013, EM_LIMITTEXT, 5, 0);
    auto* line = qobject_cast<QLineEdit*>(ui_test::control(h, 1013));
    line->setFocus();
    // Puts the cursor behind the existing text and drops any selection, so the typed letters are
    // appended.
    QTest::keyClick(line, Qt::Key_End);
    QTest::keyClicks(line, "defg");
    EXPECT_EQ(dlg.GetDlgItemText(1013), u"abcde");

    DWORD start = 0, end = 0;
    // The end position is exclusive: 1 to 3 covers two characters, the second and third.
    dlg.SendDlgItemMessage(1013, EM_SETSEL, 1, 3);
    dlg.SendDlgItemMessage(1013, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 3u);
}

// Leading and trailing blanks are accepted, but any other stray character fails the whole text
// instead of yielding the digits before it. A failed parse returns 0, so the ok flag is what tells
// it apart from a real zero.
TEST(Edit, GetDlgItemIntParsesLikeTheDesktop)
{
    ProbeDialog dlg(with({control(202, ControlKind::Edit, 10, 10, 40, 14)}));
    dlg.open();
    struct Case {
        const char16_t* text;
        bool is_signed;
        bool ok;
        int value;
    };
    // The limits sit on both sides of 32 bits. Signed 2147483648 is one too large and fails, while
    // -2147483648 just fits. Unsigned 4294967295 is valid, but the function returns int, so the
    // same bits come out as -1. A minus sign is refused when reading unsigned.
    const Case cases[] = {
        {u"42", true, true, 42},
        {u"  -17 ", true, true, -17},
        {u"-17", false, false, 0},
        {u"", true, false, 0},
        {u"12a", true, false, 0},
        {u"2147483648", true, false, 0},
        {u"-2147483648", true, true, INT32_MIN},
        {u"4294967295", false, true, -1},
        {u"1 2", true, false, 0},
    };
    for (const auto& c : cases) {
        dlg.SetDlgItemText(202, c.text);
        // Starts at a value that is neither TRUE nor FALSE. If the call left it untouched, it
        // would count as success and the failing cases would be noticed.
        BOOL ok = -1;
        const int v = dlg.GetDlgItemInt(202, &ok, c.is_signed);
        EXPECT_EQ(ok != 0, c.ok) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(v, c.value) << QString::fromUtf16(c.text).toStdString();
    }
}

// ---- buttons ----

TEST(Buttons, AutoRadioGroupsStartAtWsGroup)
{
    // WS_GROUP on 301 and 303 cuts the radio buttons into two groups, 301 with 302 and 303 with
    // 304, though they share one parent. Grouping by parent, as Qt's auto-exclusive buttons do,
    // would make the four exclude one another.
    ProbeDialog dlg(with({control(301, ControlKind::Button, 10, 10, 50, 10, u"A", BS_AUTORADIOBUTTON | WS_GROUP),
                          control(302, ControlKind::Button, 10, 20, 50, 10, u"B", BS_AUTORADIOBUTTON),
                          control(303, ControlKind::Button, 10, 30, 50, 10, u"C", BS_AUTORADIOBUTTON | WS_GROUP),
                          control(304, ControlKind::Button, 10, 40, 50, 10, u"D", BS_AUTORADIOBUTTON),
                          control(305, ControlKind::Button, 10, 50, 50, 10, u"E", BS_CHECKBOX)}));
    HWND h = dlg.open();
    dlg.CheckRadioButton(301, 302, 301);
    dlg.CheckDlgButton(303, BST_CHECKED);
    // click() stands for the user's action here: B is checked and A, in the same group, is cleared
    // without any message from the owner.
    qobject_cast<QAbstractButton*>(ui_test::control(h, 302))->click();
    EXPECT_EQ(dlg.IsDlgButtonChecked(301), BST_UNCHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(302), BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(303), BST_CHECKED);  // another group
    // Qt ignores an attempt to uncheck the checked button of an exclusive group, so this passes
    // only if the control deals with that case itself.
    dlg.CheckDlgButton(303, BST_UNCHECKED);               // the owner may clear a whole group
    EXPECT_EQ(dlg.IsDlgButtonChecked(303), BST_UNCHECKED);
    // A plain check box keeps its state until its owner changes it, but reports the click.
    qobject_cast<QAbstractButton*>(ui_test::control(h, 305))->click();
    EXPECT_EQ(dlg.IsDlgButtonChecked(305), BST_UNCHECKED);
    // The scan covers the whole command list, because the other button changes may have left
    // entries of their own.
    bool clicked = false;
    for (auto& c : dlg.commands)
        clicked = clicked || (c.id == 305 && c.code == BN_CLICKED);
    EXPECT_TRUE(clicked);
}

// Buttons and labels show the access keys of their texts as Qt does; the window keeps the text
// it was given.
TEST(Buttons, AccessKeyMarksShowInQtsFormAndTheTextStaysAsGiven)
{
    // The literal is split after \x1e because a hex escape takes in as many hex digits as follow;
    // "\x1eA" would be read as one different character. On screen the character behind \x1e
    // becomes the access key, and \x1f is dropped together with the character behind it.
    const char16_t kMarked[] = u"プロパティ(\x1e" u"A\x1fｱ)";
    ProbeDialog dlg(with({control(310, ControlKind::Button, 10, 10, 80, 12, kMarked, BS_PUSHBUTTON),
                          control(311, ControlKind::Button, 10, 30, 80, 12, u"削除(&D)", BS_AUTOCHECKBOX),
                          control(312, ControlKind::Static, 10, 50, 80, 12, kMarked, SS_LEFT)}));
    HWND h = dlg.open();
    EXPECT_EQ(qobject_cast<QAbstractButton*>(ui_test::control(h, 310))->text(), QStringLiteral("プロパティ(&A)"));
    // Text that already uses & needs no conversion and passes through as it is.
    EXPECT_EQ(qobject_cast<QAbstractButton*>(ui_test::control(h, 311))->text(), QStringLiteral("削除(&D)"));
    // The label shows the letter without a mark, since the & would be visible in a plain QLabel.
    EXPECT_EQ(qobject_cast<QLabel*>(ui_test::control(h, 312))->text(), QStringLiteral("プロパティ(A)"));
    {
        // Reading the window text must give back the control characters, not the converted form
        // shown by the widget.
        OLECHAR buffer[32] = {};
        GetWindowText(GetDlgItem(h, 310), buffer, 32);
        EXPECT_EQ(std::u16string(buffer), kMarked);
    }
    // Text set later has to go through the same conversion as text from the template.
    SetWindowText(GetDlgItem(h, 310), u"閉じる(\x1e" u"C\x1fﾄ)");
    EXPECT_EQ(qobject_cast<QAbstractButton*>(ui_test::control(h, 310))->text(), QStringLiteral("閉じる(&C)"));
}

// ---- combo box and list box ----

TEST(ComboBox, ItemsDataAndNotifications)
{
    // Two styles are needed: 110 is a pure list without an edit field, 111 has one and so can send
    // the edit notifications checked at the end.
    ProbeDialog dlg(with({control(110, ControlKind::ComboBox, 10, 10, 100, 80, u"", CBS_DROPDOWNLIST | WS_TABSTOP),
                          control(111, ControlKind::ComboBox, 10, 30, 100, 80, u"", CBS_DROPDOWN | WS_TABSTOP)}));
    HWND h = dlg.open();
    for (const char16_t* s : {u"標準", u"塗潰し", u"なし"})
        dlg.SendDlgItemMessage(110, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(dlg.SendDlgItemMessage(110, CB_GETCOUNT), 3);
    EXPECT_EQ(dlg.SendDlgItemMessage(110, CB_GETCURSEL), CB_ERR);  // adding selects nothing
    // The data belongs to the item at index 2, independently of the selection, which is still
    // empty here.
    dlg.SendDlgItemMessage(110, CB_SETITEMDATA, 2, 0x1234);
    EXPECT_EQ(dlg.SendDlgItemMessage(110, CB_GETITEMDATA, 2), 0x1234);
    EXPECT_EQ(dlg.SendDlgItemMessage(110, CB_SETCURSEL, 1), 1);
    EXPECT_EQ(dlg.SendDlgItemMessage(110, CB_GETCURSEL), 1);
    // An index past the end is an error and also clears the selection, so the next query gives -1
    // and not the earlier 1.
    EXPECT_EQ(dlg.SendDlgItemMessage(110, CB_SETCURSEL, 7), CB_ERR);
    EXPECT_EQ(dlg.SendDlgItemMessage(110, CB_GETCURSEL), -1);
    // Starting after index -1 searches from the first item. The match must be the whole string.
    EXPECT_EQ(
        dlg.SendDlgItemMessage(110, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"なし")), 2);
    EXPECT_EQ(dlg.SendDlgItemMessage(110, CB_GETITEMDATA, 9), CB_ERR);
    char16_t buf[16] = {};
    // Returns the length in characters without the terminator, 2 for this text.
    EXPECT_EQ(dlg.SendDlgItemMessage(110, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buf)), 2);
    EXPECT_EQ(std::u16string(buf), u"標準");
    EXPECT_EQ(combo_box_text(GetDlgItem(h, 110), 1), u"塗潰し");
    // With three items, index 3 is just past the end and yields an empty string.
    EXPECT_EQ(combo_box_text(GetDlgItem(h, 110), 3), u"");
    for (auto& c : dlg.commands)  // nothing the owner did is reported
        EXPECT_TRUE(c.code == CBN_SETFOCUS || c.code == CBN_KILLFOCUS) << c.code;

    auto* combo = qobject_cast<QComboBox*>(ui_test::control(h, 110));
    combo->setFocus();
    // Nothing is selected at this point, so the first Down key moves to item 0; being a user
    // action, it must send CBN_SELCHANGE.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(dlg.SendDlgItemMessage(110, CB_GETCURSEL), 0);
    bool selchange = false;
    for (auto& c : dlg.commands)
        selchange = selchange || (c.id == 110 && c.code == CBN_SELCHANGE);
    EXPECT_TRUE(selchange);

    auto* edit = qobject_cast<QComboBox*>(ui_test::control(h, 111))->lineEdit();
    ASSERT_NE(edit, nullptr);
    // A single typed character keeps the expected list to one pair, with the update code ahead of
    // the change code.
    QTest::keyClicks(edit, "x");
    std::vector<WORD> codes;
    for (auto& c : dlg.commands)
        if (c.id == 111 && (c.code == CBN_EDITUPDATE || c.code == CBN_EDITCHANGE)) codes.push_back(c.code);
    EXPECT_EQ(codes, (std::vector<WORD>{CBN_EDITUPDATE, CBN_EDITCHANGE}));
}

TEST(ComboBox, ADropDownBoxIsOneFieldHighWhateverListHeightTheTemplateGives)
{
    // The template's height of a drop-down box counts its dropped list: drawn at that height the
    // box covered the controls below it.
    ProbeDialog dlg(with({control(110, ControlKind::ComboBox, 10, 10, 100, 120, u"", CBS_DROPDOWNLIST | WS_TABSTOP),
                          control(111, ControlKind::ComboBox, 10, 30, 100, 120, u"", CBS_DROPDOWN | WS_TABSTOP),
                          control(112, ControlKind::ComboBox, 10, 50, 100, 120, u"", CBS_SIMPLE | WS_TABSTOP)}));
    HWND h = dlg.open();
    // The widget's own preferred height serves as the measure, so the test does not depend on font
    // or style.
    const int field = qobject_cast<QComboBox*>(ui_test::control(h, 110))->sizeHint().height();
    for (int id : {110, 111}) {
        RECT r{};
        GetWindowRect(GetDlgItem(h, id), &r);
        EXPECT_EQ(r.bottom - r.top, field) << id;
    }
    // A CBS_SIMPLE box has its list permanently open, so it keeps the template's height. More than
    // three fields high is enough to tell it from the two boxes above.
    RECT simple{};
    GetWindowRect(GetDlgItem(h, 112), &simple);
    EXPECT_GT(simple.bottom - simple.top, 3 * field);
}

// Single and multiple selection answer to different messages. LB_SETCURSEL works on list 120 and
// fails on 121, while LB_GETSELCOUNT fails on 120.
TEST(ListBox, SelectionModesAndNotifications)
{
    ProbeDialog dlg(with({control(120, ControlKind::ListBox, 10, 10, 100, 80, u"", LBS_NOTIFY | WS_TABSTOP),
                          control(121, ControlKind::ListBox, 120, 10, 100, 80, u"", LBS_EXTENDEDSEL | LBS_NOTIFY)}));
    HWND h = dlg.open();
    for (int id : {120, 121})
        for (const char16_t* s : {u"一", u"二", u"三"})
            dlg.SendDlgItemMessage(id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(dlg.SendDlgItemMessage(120, LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(dlg.SendDlgItemMessage(120, LB_SETCURSEL, 2), 2);
    EXPECT_EQ(dlg.SendDlgItemMessage(120, LB_GETCURSEL), 2);
    EXPECT_EQ(dlg.SendDlgItemMessage(120, LB_GETSELCOUNT), LB_ERR);
    EXPECT_EQ(dlg.SendDlgItemMessage(121, LB_SETCURSEL, 1), LB_ERR);  // multi-select lists use LB_SETSEL
    dlg.SendDlgItemMessage(121, LB_SETSEL, TRUE, 0);
    dlg.SendDlgItemMessage(121, LB_SETSEL, TRUE, 2);
    int sel[4] = {};
    // The 4 is the capacity of sel; the return value is the number of indices written, here 2, in
    // ascending order.
    EXPECT_EQ(dlg.SendDlgItemMessage(121, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(sel)), 2);
    EXPECT_EQ(sel[0], 0);
    EXPECT_EQ(sel[1], 2);
    EXPECT_EQ(list_box_text(GetDlgItem(h, 121), 2), u"三");
    // Returns the number of strings left, 2 of the former 3.
    EXPECT_EQ(dlg.SendDlgItemMessage(121, LB_DELETESTRING, 1), 2);
    // By now strings have been added, selected and deleted in both lists, and none of it may have
    // reached the command list.
    EXPECT_TRUE(dlg.commands.empty());

    auto* list = qobject_cast<QListWidget*>(ui_test::control(h, 120));
    const QRect r = list->visualItemRect(list->item(0));
    // An item view receives its mouse input in the viewport, and visualItemRect is given in the
    // same coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    std::vector<WORD> codes;
    for (auto& c : dlg.commands)
        codes.push_back(c.code);
    // Searches for the codes instead of comparing a fixed sequence, since focus or repeated
    // selection codes may stand between them.
    EXPECT_NE(std::find(codes.begin(), codes.end(), LBN_SELCHANGE), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), LBN_DBLCLK), codes.end());
    EXPECT_EQ(dlg.SendDlgItemMessage(120, LB_GETCURSEL), 0);
}

// ---- list view ----

TEST(ListView, ReportItemsAndItemChanged)
{
    ProbeDialog dlg(with({control(1154, ControlKind::ListView, 10, 10, 200, 100, u"", LVS_REPORT | LVS_SINGLESEL)}));
    std::vector<NMLISTVIEW> changes;
    dlg.notify_handler = [&](int, NMHDR* nm) -> LRESULT {
        if (nm->code == LVN_ITEMCHANGED) changes.push_back(*reinterpret_cast<NMLISTVIEW*>(nm));
        return 0;
    };
    HWND h = dlg.open();
    HWND lv = GetDlgItem(h, 1154);
    // A mask of 0 in wParam means that the styles in lParam are applied as a whole.
    SendMessage(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
    char16_t head[] = u"補助データ";
    LVCOLUMNW col{LVCF_TEXT | LVCF_WIDTH, 0, 150, head, 0, 0};
    EXPECT_EQ(SendMessage(lv, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&col)), 0);
    for (int i = 0; i < 3; ++i) {
        std::u16string t = u"行" + std::u16string(1, static_cast<char16_t>(u'0' + i));
        // The item's own value is 100 plus its row, so later checks can tell which row a
        // notification is about even if indices move. The return value is the index of the new
        // row.
        LVITEMW it{LVIF_TEXT | LVIF_PARAM, i, 0, 0, 0, t.data(), 0, 0, 100 + i, 0};
        EXPECT_EQ(SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it)), i);
    }
    char16_t sub[] = u"副";
    // LVM_SETITEMTEXT takes the row from wParam and the sub-item from the structure, here row 1
    // and sub-item 1. The mask stays 0 because this message does not use it.
    LVITEMW st{0, 0, 1, 0, 0, sub, 0, 0, 0, 0};
    SendMessage(lv, LVM_SETITEMTEXT, 1, reinterpret_cast<LPARAM>(&st));
    char16_t buf[32] = {};
    LVITEMW get{0, 0, 1, 0, 0, buf, 32, 0, 0, 0};
    // Returns the number of characters copied; the 32 in the structure is the buffer size,
    // terminator included.
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMTEXT, 1, reinterpret_cast<LPARAM>(&get)), 1);
    EXPECT_EQ(std::u16string(buf), u"副");
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMCOUNT), 3);

    // Removes whatever the insertions reported, so the checks below see the state change alone.
    changes.clear();
    LVITEMW sel{};
    // Bits outside stateMask are left as they are, so both the mask and the state have to name the
    // flags being set.
    sel.state = sel.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessage(lv, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&sel));
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().iItem, 2);
    EXPECT_TRUE(changes.back().uNewState & LVIS_SELECTED);
    // Row 2 was inserted with 100 + 2, and the notification must carry that value along with the
    // index.
    EXPECT_EQ(changes.back().lParam, 102);
    // Starting at -1 includes row 0 in the search.
    EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);

    LVITEMW check{};
    check.stateMask = LVIS_STATEIMAGEMASK;
    // The check box is kept as a state image number in the item state: 1 is unchecked, 2 is
    // checked. The macro shifts the number up by 12 bits, so 2 becomes 0x2000.
    check.state = INDEXTOSTATEIMAGEMASK(2);
    SendMessage(lv, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&check));
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK),
              static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(2)));
    // Removing row 0 moves the selected row from 2 to 1; the selection has to travel with the item
    // and not stay at its old index.
    EXPECT_TRUE(SendMessage(lv, LVM_DELETEITEM, 0));
    EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
}

// ---- tree view ----

TEST(TreeView, LabelEditingAskTheParent)
{
    // The parent has a say twice: returning TRUE at the begin notification stops the editor from
    // opening, and returning FALSE at the end notification throws the new label away. Both flags
    // are captured by reference, so the steps below can switch the answers.
    ProbeDialog dlg(with({control(208, ControlKind::TreeView, 10, 10, 200, 120, u"",
                                  TVS_EDITLABELS | TVS_HASBUTTONS | TVS_LINESATROOT | WS_TABSTOP)}));
    bool refuse_begin = false, accept_end = true;
    std::vector<std::pair<UINT, std::u16string>> events;
    dlg.notify_handler = [&](int, NMHDR* nm) -> LRESULT {
        if (nm->code == TVN_BEGINLABELEDIT) {
            events.emplace_back(nm->code, u"");
            return refuse_begin ? TRUE : FALSE;
        }
        if (nm->code == TVN_ENDLABELEDIT) {
            auto* di = reinterpret_cast<NMTVDISPINFO*>(nm);
            // A null text pointer signals that editing was cancelled. It is recorded as a marker
            // string, which keeps it distinct from a label edited to be empty.
            events.emplace_back(nm->code, di->item.pszText ? std::u16string(di->item.pszText) : u"<cancel>");
            return accept_end ? TRUE : FALSE;
        }
        // Selection changes go into the same list, which is why events is cleared before an edit
        // is examined.
        if (nm->code == TVN_SELCHANGED) events.emplace_back(nm->code, u"");
        return 0;
    };
    HWND h = dlg.open();
    HWND tv = GetDlgItem(h, 208);
    char16_t a[] = u"A4", b[] = u"A3";
    TVINSERTSTRUCTW ins{TVI_ROOT, TVI_LAST, {TVIF_TEXT | TVIF_PARAM, nullptr, 0, 0, a, 0, 0, 0, 0, 9}};
    auto first = reinterpret_cast<HTREEITEM>(SendMessage(tv, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
    // The structure is reused with a different text and parent, so the child also carries the
    // value 9.
    ins.item.pszText = b;
    ins.hParent = first;
    auto child = reinterpret_cast<HTREEITEM>(SendMessage(tv, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(
        reinterpret_cast<HTREEITEM>(SendMessage(tv, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(first))),
        child);
    EXPECT_EQ(
        reinterpret_cast<HTREEITEM>(SendMessage(tv, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(child))),
        first);
    EXPECT_TRUE(SendMessage(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first)));
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tv, TVM_GETNEXTITEM, TVGN_CARET, 0)), first);

    // Plays one complete edit of the first item: open the editor, replace its text, finish with
    // Return or Escape. Returns false if no editor appeared, which is how a refused begin is
    // recognised.
    auto edit_to = [&](const char* text, bool cancel) {
        SendMessage(tv, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(first));
        auto* editor = tv->widget()->findChild<QLineEdit*>();
        if (!editor) return false;
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, cancel ? Qt::Key_Escape : Qt::Key_Return);
        QApplication::processEvents();
        // Carries out pending deferred deletes, which processEvents alone may leave waiting.
        // Otherwise the next call's findChild could pick up the closed editor instead of the new
        // one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    };
    events.clear();
    ASSERT_TRUE(edit_to("A2", false));
    TVITEMW item{};
    char16_t buf[32] = {};
    item.mask = TVIF_TEXT | TVIF_PARAM;
    item.hItem = first;
    item.pszText = buf;
    item.cchTextMax = 32;
    SendMessage(tv, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::u16string(buf), u"A2");
    EXPECT_EQ(item.lParam, 9);
    // At least two events are needed before indexing; begin has to come first and end second,
    // carrying the typed text.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].first, TVN_BEGINLABELEDIT);
    EXPECT_EQ(events[1], (std::pair<UINT, std::u16string>{TVN_ENDLABELEDIT, u"A2"}));

    events.clear();
    accept_end = false;
    edit_to("B5", false);
    SendMessage(tv, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::u16string(buf), u"A2");  // the parent refused the new label

    events.clear();
    // Escape still has to produce an end notification, with no text. The last event is checked,
    // whatever came before it.
    edit_to("C1", true);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (std::pair<UINT, std::u16string>{TVN_ENDLABELEDIT, u"<cancel>"}));

    // With the begin refused, edit_to finds no editor and types nothing.
    events.clear();
    refuse_begin = true;
    EXPECT_FALSE(edit_to("D", false));
    // Deleting the parent takes the child with it, so the count falls to 0 and the child's old
    // handle has to be answered with FALSE.
    EXPECT_TRUE(SendMessage(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(first)));
    EXPECT_EQ(SendMessage(tv, TVM_GETCOUNT), 0);
    EXPECT_FALSE(SendMessage(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(child)));  // gone with its parent
}

// The action field tells a click from a key press, so the control has to remember what kind of
// input led to the selection change.
TEST(TreeView, SelectionChangeByMouseCarriesTheCause)
{
    ProbeDialog dlg(with({control(208, ControlKind::TreeView, 10, 10, 200, 120, u"", WS_TABSTOP)}));
    std::vector<UINT> actions;
    dlg.notify_handler = [&](int, NMHDR* nm) -> LRESULT {
        if (nm->code == TVN_SELCHANGED) actions.push_back(reinterpret_cast<NMTREEVIEW*>(nm)->action);
        return 0;
    };
    HWND h = dlg.open();
    HWND tv = GetDlgItem(h, 208);
    char16_t a[] = u"one", b[] = u"two";
    TVINSERTSTRUCTW ins{TVI_ROOT, TVI_LAST, {TVIF_TEXT, nullptr, 0, 0, a, 0, 0, 0, 0, 0}};
    SendMessage(tv, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins));
    ins.item.pszText = b;
    SendMessage(tv, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins));
    auto* tree = qobject_cast<QTreeWidget*>(tv->widget());
    // Clicks the second item, then Up moves back to the first. Both are real changes, so both send
    // a notification, each with its own cause.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(1)).center());
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.back(), TVC_BYMOUSE);
    QTest::keyClick(tree, Qt::Key_Up);
    EXPECT_EQ(actions.back(), TVC_BYKEYBOARD);
}

// ---- track bar and tab ----

TEST(TrackBar, ReportsThroughScrollMessages)
{
    ProbeDialog dlg(with({control(104, ControlKind::TrackBar, 10, 10, 20, 80, u"", TBS_VERT | WS_TABSTOP)}));
    HWND h = dlg.open();
    // Both limits travel as 16-bit words, minimum in the low one. -5 is packed as 0xFFFB and has
    // to be read back as signed; read as unsigned it would be 65531.
    dlg.SendDlgItemMessage(104, TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<WORD>(-5), 0));
    dlg.SendDlgItemMessage(104, TBM_SETPOS, TRUE, -3);
    EXPECT_EQ(dlg.SendDlgItemMessage(104, TBM_GETPOS), -3);
    EXPECT_EQ(dlg.SendDlgItemMessage(104, TBM_GETRANGEMIN), -5);
    EXPECT_TRUE(dlg.scrolls.empty());
    auto* s = qobject_cast<QSlider*>(ui_test::control(h, 104));
    // One single step as a user would cause it: -3 becomes -2. The vertical style makes it
    // WM_VSCROLL, and a growing value counts as "line down". The first message is checked, so
    // others may follow it.
    s->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_FALSE(dlg.scrolls.empty());
    EXPECT_EQ(dlg.scrolls.front(), (std::pair<UINT, WORD>{WM_VSCROLL, TB_LINEDOWN}));
    EXPECT_EQ(dlg.SendDlgItemMessage(104, TBM_GETPOS), -2);
}

// A tab control as tall as its pages, with more tabs than its width holds: the row of tabs keeps
// the tabs' height, and its scroll buttons stand in that row (they were as tall as the whole
// control, two strips down its right side over the pages).
TEST(TabControl, ScrollButtonsStandInTheRowOfTabs)
{
    // Width 120 is too narrow for the eight tabs added below, and height 150 is far more than one
    // row of tabs, which makes a bar stretched to the control's height easy to detect.
    ProbeDialog dlg(with({control(300, ControlKind::TabControl, 0, 0, 120, 150)}));
    HWND h = dlg.open();
    std::u16string names[] = {u"期間", u"補助項目", u"カレンダー", u"項目帯", u"レイヤ", u"印刷範囲", u"拡張文字", u"色"};
    for (auto& name : names) {
        TCITEMW it{};
        it.mask = TCIF_TEXT;
        it.pszText = name.data();
        // Inserting at the current count appends, so the tabs keep the order of the array.
        const auto count = dlg.SendDlgItemMessage(300, TCM_GETITEMCOUNT);
        dlg.SendDlgItemMessage(300, TCM_INSERTITEM, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&it));
    }
    QWidget* control = ui_test::control(h, 300);
    auto* bar = control->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->count(), 8);
    EXPECT_EQ(bar->y(), 0);
    // Allows 4 pixels over the height of a tab for the style's own margins.
    EXPECT_LE(bar->height(), bar->tabRect(0).height() + 4);
    EXPECT_LT(bar->height(), control->height() / 3);
    int shown = 0;
    for (const QToolButton* button : bar->findChildren<QToolButton*>()) {
        // Asks whether the button would be visible if the bar were, so buttons the bar keeps
        // hidden are not counted.
        if (!button->isVisibleTo(bar)) continue;
        ++shown;
        EXPECT_LE(button->geometry().bottom(), bar->height()) << button->objectName().toStdString();
    }
    EXPECT_EQ(shown, 2) << "the tabs that do not fit scroll";
    // The last tab can be chosen and is then shown whole in the row.
    dlg.SendDlgItemMessage(300, TCM_SETCURSEL, 7);
    // The rectangle is in the bar's coordinates, so a negative left edge would mean that the tab
    // is scrolled out at the left.
    EXPECT_GE(bar->tabRect(7).left(), 0);
}

// Switching tabs by message sends nothing, while a click asks first with TCN_SELCHANGING and then
// confirms with TCN_SELCHANGE.
TEST(TabControl, SelChangeOnlyForTheUserAndSelChangingMayRefuse)
{
    ProbeDialog dlg(with({control(300, ControlKind::TabControl, 0, 0, 200, 14)}));
    bool refuse = false;
    // Nonzero only for TCN_SELCHANGING while refuse is set, and that is the answer that keeps the
    // current tab.
    dlg.notify_handler = [&](int, NMHDR* nm) -> LRESULT { return nm->code == TCN_SELCHANGING && refuse; };
    HWND h = dlg.open();
    char16_t t1[] = u"線", t2[] = u"色";
    TCITEMW it{TCIF_TEXT | TCIF_PARAM, 0, 0, t1, 0, 0, 11};
    dlg.SendDlgItemMessage(300, TCM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    it.pszText = t2;
    it.lParam = 22;
    dlg.SendDlgItemMessage(300, TCM_INSERTITEM, 1, reinterpret_cast<LPARAM>(&it));
    // Returns the tab selected before, 0, which shows that the first inserted tab became current
    // by itself.
    EXPECT_EQ(dlg.SendDlgItemMessage(300, TCM_SETCURSEL, 1), 0);
    EXPECT_TRUE(dlg.notices.empty());
    auto* bar = ui_test::control(h, 300)->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(dlg.SendDlgItemMessage(300, TCM_GETCURSEL), 0);
    // Exactly two notices, the question and the confirmation, so the one at index 1 must be the
    // confirmation.
    ASSERT_EQ(dlg.notices.size(), 2u);
    EXPECT_EQ(dlg.notices[1].second, TCN_SELCHANGE);
    refuse = true;
    // Tab 0 is current after the first click. This click on tab 1 is refused, so the selection
    // stays at 0.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(dlg.SendDlgItemMessage(300, TCM_GETCURSEL), 0);
}

}  // namespace

namespace {

TEST(Toolbar, ClicksArriveAsCommandsAndIndeterminateDisables)
{
    ProbeDialog dlg(with({control(32941, ControlKind::Button, 0, 0, 10, 10, u"", BS_PUSHBUTTON)}));
    // Hides the push button whose id the toolbar shares, so its command can be reached through the
    // toolbar although the button itself is out of sight. It is set before open(), like the other
    // handlers.
    dlg.init_handler = [&] { ShowWindow(dlg.GetDlgItem(32941), SW_HIDE); };
    HWND h = dlg.open();
    // For a child window the menu argument carries the control id, here 1000.
    HWND tb = CreateWindowEx(0, u"ToolbarWindow32", nullptr, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_TOP, 0, 0, 200,
                             24, h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(1000)));
    ASSERT_NE(tb, nullptr);
    // Tells the toolbar the size of the button structure; it has to be sent before any buttons are
    // added.
    SendMessage(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // Image index, command id, state and style come first in each entry. The separator counts as a
    // button, so the total is 4 and command 32942 has index 2.
    TBBUTTON buttons[] = {
        {0, 32941, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
        {0, 0, 0, BTNS_SEP, {}, 0, 0},
        {1, 32942, TBSTATE_ENABLED, BTNS_CHECK, {}, 0, 0},
        {2, 32943, TBSTATE_ENABLED, BTNS_DROPDOWN, {}, 0, 0},
    };
    EXPECT_TRUE(SendMessage(tb, TB_ADDBUTTONS, 4, reinterpret_cast<LPARAM>(buttons)));
    EXPECT_EQ(SendMessage(tb, TB_BUTTONCOUNT), 4);
    EXPECT_EQ(SendMessage(tb, TB_COMMANDTOINDEX, 32942), 2);

    auto* bar = tb->widget();
    // Looks an action up by the command id stored in its data. Separators are skipped, and an
    // unknown id gives a null pointer.
    auto find = [&](int id) -> QAction* {
        for (QAction* a : bar->actions())
            if (a->data().toInt() == id && !a->isSeparator()) return a;
        return nullptr;
    };
    // The same command as the hidden push button with that id.
    find(32941)->trigger();
    ASSERT_FALSE(dlg.commands.empty());
    EXPECT_EQ(dlg.commands.back().id, 32941);
    EXPECT_EQ(dlg.commands.back().code, BN_CLICKED);

    // Triggering a check-style button toggles it, so it is on afterwards; the owner then switches
    // it off by message and the Qt action has to follow.
    find(32942)->trigger();
    EXPECT_TRUE(SendMessage(tb, TB_ISBUTTONCHECKED, 32942));
    SendMessage(tb, TB_CHECKBUTTON, 32942, MAKELPARAM(FALSE, 0));
    EXPECT_FALSE(find(32942)->isChecked());

    // Indeterminate greys the action out but does not clear TBSTATE_ENABLED: the state reads as
    // both flags together, so it cannot be derived from the Qt action alone.
    SendMessage(tb, TB_INDETERMINATE, 32943, MAKELPARAM(TRUE, 0));
    EXPECT_FALSE(find(32943)->isEnabled());
    EXPECT_EQ(SendMessage(tb, TB_GETSTATE, 32943), TBSTATE_ENABLED | TBSTATE_INDETERMINATE);
    // Replaces the entire state. Leaving out the indeterminate flag clears it, and the action is
    // usable again.
    SendMessage(tb, TB_SETSTATE, 32943, MAKELPARAM(TBSTATE_ENABLED, 0));
    EXPECT_TRUE(find(32943)->isEnabled());
}

}  // namespace

namespace {

// The text is not stored with the tool but fetched from the owner when the tip is shown. Other
// messages go on to DefWindowProc.
TEST(ToolTip, TrackingTipAsksItsOwnerForTheText)
{
    int asked = 0;
    HWND owner = create_window(nullptr, RECT{0, 0, 200, 100}, WS_POPUP | WS_VISIBLE,
                               [&](HWND self, UINT msg, WPARAM wp, LPARAM lp) {
                                   if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == TTN_GETDISPINFOW) {
                                       auto* di = reinterpret_cast<NMTTDISPINFOW*>(lp);
                                       ++asked;
                                       std::u16string t = u"開始 2026/12/13";
                                       // The text is written into the buffer inside the
                                       // notification structure and terminated by hand, since
                                       // std::copy moves just the characters. A local string is
                                       // therefore fine as the source.
                                       std::copy(t.begin(), t.end(), di->szText);
                                       di->szText[t.size()] = 0;
                                       return LRESULT{0};
                                   }
                                   return DefWindowProc(self, msg, wp, lp);
                               });
    HWND tip = CreateWindowEx(0, u"tooltips_class32", nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0,
                              owner, nullptr);
    ASSERT_NE(tip, nullptr);
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    // A tracking tip appears and moves by message instead of by hovering, and the absolute flag
    // places it exactly at the given coordinates.
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    ti.hwnd = owner;
    // Window and id together identify the tool, which is why adding the same pair again returns
    // FALSE.
    ti.uId = 1;
    ti.lpszText = LPSTR_TEXTCALLBACKW;
    // The 64-bit layout: 4 + 4 for size and flags, 8 + 8 for window and id, 16 for the rectangle,
    // and four fields of 8 make 72.
    EXPECT_EQ(sizeof(TOOLINFOW), 72u);
    EXPECT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_FALSE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));  // already there
    // The position is set before the tip is activated, so it appears in the right place at once.
    SendMessage(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(30, 40));
    SendMessage(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    EXPECT_TRUE(tip->widget()->isVisible());
    EXPECT_EQ(window_text(tip), u"開始 2026/12/13");
    // Showing the tip and reading its text must ask the owner a single time.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(tip->widget()->pos(), QPoint(30, 40));
    SendMessage(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    EXPECT_FALSE(tip->widget()->isVisible());
    SendMessage(tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    // The tip refers to its owner, so it is destroyed first.
    DestroyWindow(tip);
    DestroyWindow(owner);
}

}  // namespace

namespace {

// The owner's selection is silent, an arrow key on the calendar is reported. The handler keeps the
// start of the selection because the control reports selections as a range.
TEST(MonthCalendar, SelectionByOwnerAndByUser)
{
    ProbeDialog dlg(with({control(530, ControlKind::MonthCalendar, 5, 5, 150, 100)}));
    std::vector<UINT> codes;
    WORD day = 0;
    dlg.notify_handler = [&](int, NMHDR* nm) -> LRESULT {
        codes.push_back(nm->code);
        day = reinterpret_cast<NMSELCHANGE*>(nm)->stSelStart.wDay;
        return 0;
    };
    HWND h = dlg.open();
    SYSTEMTIME st{2026, 12, 0, 13, 0, 0, 0, 0};
    EXPECT_TRUE(dlg.SendDlgItemMessage(530, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&st)));
    EXPECT_TRUE(codes.empty());
    SYSTEMTIME got{};
    EXPECT_TRUE(dlg.SendDlgItemMessage(530, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&got)));
    EXPECT_EQ(got.wDay, 13);
    // Worked out from the date: the owner's structure is separate, and got starts out zeroed, so
    // the day check above is what proves it was filled.
    EXPECT_EQ(got.wDayOfWeek, 0);  // Sunday
    auto* cal = qobject_cast<QCalendarWidget*>(ui_test::control(h, 530));
    cal->setFocus();
    // The key goes to the item view inside the calendar, which is the part that handles arrow
    // keys; Right moves from the 13th to the 14th.
    QTest::keyClick(cal->findChild<QAbstractItemView*>(), Qt::Key_Right);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), MCN_SELCHANGE);
    EXPECT_EQ(day, 14);
}

TEST(Progress, RangeStepAndPosition)
{
    ProbeDialog dlg(with({control(30722, ControlKind::Progress, 5, 5, 150, 10)}));
    dlg.open();
    dlg.SendDlgItemMessage(30722, PBM_SETRANGE32, 0, 200);
    dlg.SendDlgItemMessage(30722, PBM_SETSTEP, 50);
    // Both PBM_STEPIT and PBM_SETPOS return the position from before the call. The step returns 0
    // and leaves 50, which the next message then returns.
    EXPECT_EQ(dlg.SendDlgItemMessage(30722, PBM_STEPIT), 0);
    EXPECT_EQ(dlg.SendDlgItemMessage(30722, PBM_SETPOS, 500), 50);  // clamped below
    EXPECT_EQ(dlg.SendDlgItemMessage(30722, PBM_GETPOS), 200);
}

// Twelve items do not fit into a height of 40, so they have to run down the first column and go on
// to the right of it.
TEST(ListBox, MultiColumnItemsContinueInTheNextColumn)
{
    ProbeDialog dlg(
        with({control(140, ControlKind::ListBox, 5, 5, 150, 40, u"", LBS_MULTICOLUMN | LBS_NOINTEGRALHEIGHT)}));
    HWND h = dlg.open();
    dlg.SendDlgItemMessage(140, LB_SETCOLUMNWIDTH, 60);
    for (int i = 0; i < 12; ++i) {
        std::u16string s(1, static_cast<char16_t>(u'A' + i));
        dlg.SendDlgItemMessage(140, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    }
    // Lets pending layout work finish, since the item rectangles below are meaningful only once
    // the items are placed.
    QApplication::processEvents();
    auto* list = qobject_cast<QListWidget*>(ui_test::control(h, 140));
    const QRect first = list->visualItemRect(list->item(0));
    const QRect last = list->visualItemRect(list->item(11));
    EXPECT_EQ(list->visualItemRect(list->item(1)).left(), first.left());  // down the column
    EXPECT_GE(last.left(), first.left() + 60);                            // then the next column
    RECT r{};
    // The rectangle given to the owner has to match the one Qt uses for the item, so that owner
    // code measuring a column gets its true width.
    EXPECT_EQ(dlg.SendDlgItemMessage(140, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)), 1);
    EXPECT_EQ(r.right - r.left, first.width());
}

}  // namespace
