// The term page offscreen, hosted as a property page with message boxes recorded: what the
// user sees after each edit, the deferred limit messages, Apply and the input method.
#include <platform/testing/when_shown.h>
#include <platform/ui.h>
#include <platform/ui/pagehost.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "proj_new_prop.h"
#include "test_util.h"

using namespace spanset_test;
using spanset::CProjNewProp;

namespace {

// Drives the term page the way a user does, by changing the Qt widgets inside it, and judges the
// outcome by window messages, recorded message boxes and the template's own values. Widgets carry
// their control id as object name, which is how find reaches them; it returns null when nothing
// matches. A typical test builds a template, opens the page over it in host_, edits through type,
// click, choose or pick, and then compares. Those helpers let queued events run before they
// return, so deferred messages have arrived by the time of the checks.
template <typename W> W* find(QWidget* root, int id)
{
    QWidget* w = root->findChild<QWidget*>(QString::number(id));
    if (!w) return nullptr;
    if (auto* exact = qobject_cast<W*>(w)) return exact;
    // The named widget can be a container around the real control; then the first W inside it is
    // taken.
    return w->findChild<W*>();
}

// Adds a hosted page to the base fixture. A test has one host_, so opening and closing the page go
// through the same object throughout.
class PageTest : public TermTest {
protected:
    void SetUp() override
    {
        TermTest::SetUp();
        host_.resize(500, 400);
    }
    void TearDown() override
    {
        // The page goes first, while what the base fixture set up is still in place.
        host_.close_page();
        TermTest::TearDown();
    }

    // Opens the page over the template (and a project time scale); pending posted messages
    // are delivered before the test looks.
    ComPtr<CProjNewProp> open(IUnknown* t, IUnknown* project_scale = nullptr)
    {
        auto page = CProjNewProp::make();
        IUnknown* objects[] = {t, project_scale};
        // The count decides whether the page sees a second object, so a null project scale is not
        // passed on at all.
        EXPECT_EQ(host_.set_page(page.get(), objects, project_scale ? 2 : 1), S_OK);
        settle();
        return page;
    }

    // Limit messages come through a posted command, so a check made without this could run before
    // the box is recorded.
    static void settle() { QApplication::processEvents(); }

    void type(int id, const QString& text)
    {
        auto* edit = find<QLineEdit>(&host_, id);
        ASSERT_TRUE(edit) << id;
        // setText replaces the whole content in one step, so the page sees a single change rather
        // than one per digit. A failed ASSERT above leaves just this helper; the test itself goes
        // on.
        edit->setText(text);
        settle();
    }
    void click(int id)
    {
        auto* button = find<QAbstractButton>(&host_, id);
        ASSERT_TRUE(button) << id;
        button->click();
        settle();
    }
    void choose(int id, int index)
    {
        auto* box = find<QComboBox>(&host_, id);
        ASSERT_TRUE(box) << id;
        // Qt signals a change of index, so choosing the entry already selected would reach the
        // page as no event.
        box->setCurrentIndex(index);
        settle();
    }
    void pick(int id, DATE day)
    {
        auto* edit = find<QDateTimeEdit>(&host_, id);
        ASSERT_TRUE(edit) << id;
        const platform::DateTime d(day);
        // Just the calendar date is handed over; a time of day in the argument is dropped.
        edit->setDate(QDate(d.GetYear(), d.GetMonth(), d.GetDay()));
        settle();
    }
    DATE shown_date(CProjNewProp* page, int id)
    {
        SYSTEMTIME st{};
        // GDT_VALID confirms that the control holds a date; otherwise st would still be zeros and
        // the comparison meaningless.
        EXPECT_EQ(page->SendDlgItemMessage(id, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)),
                  static_cast<LRESULT>(GDT_VALID));
        return date(st.wYear, st.wMonth, st.wDay);
    }

    platform::ui::PropertyPageHost host_;
    // A Monday, which the working-day figures below rely on: weeks counted from it start with five
    // working days.
    const DATE monday_ = date(2024, 4, 1);
};

// Uses values that differ from the defaults (2-hour slots, year master 1), so a control left
// unfilled would show up.
TEST_F(PageTest, OpensWithTheTemplatesTerm)
{
    auto t = new_template(monday_, 10, 1, 2);
    t->put_Name(bstr("工事").get());
    t->put_YearMasterID(1);
    auto page = open(t->controlling_unknown());
    EXPECT_EQ(page->GetDlgItemText(CProjNewProp::kName), u"工事");
    EXPECT_EQ(shown_date(page.get(), CProjNewProp::kStart), monday_);
    EXPECT_EQ(shown_date(page.get(), CProjNewProp::kEnd), monday_ + 9);
    EXPECT_EQ(page->GetDlgItemInt(CProjNewProp::kDays), 10u);
    // 1 to 10 April contains one weekend, the 6th and 7th, so 10 - 2 = 8.
    EXPECT_EQ(page->GetDlgItemInt(CProjNewProp::kWorkDays), 8u);
    EXPECT_EQ(page->SendDlgItemMessage(CProjNewProp::kUnit, CB_GETCOUNT), 3);
    EXPECT_EQ(platform::ui::combo_box_text(page->GetDlgItem(CProjNewProp::kUnit), 1), u"時間");
    EXPECT_EQ(page->SendDlgItemMessage(CProjNewProp::kUnit, CB_GETCURSEL), 1);
    EXPECT_EQ(page->SendDlgItemMessage(CProjNewProp::kSlotSize, CB_GETCOUNT), 7);
    EXPECT_EQ(
        platform::ui::combo_box_text(page->GetDlgItem(CProjNewProp::kSlotSize),
                                     static_cast<int>(page->SendDlgItemMessage(CProjNewProp::kSlotSize, CB_GETCURSEL))),
        u"2");
    EXPECT_EQ(page->SendDlgItemMessage(CProjNewProp::kYearMaster, CB_GETCURSEL), 1);
    EXPECT_EQ(page->SendDlgItemMessage(CProjNewProp::kWeekMaster, CB_GETCOUNT), 2);
    EXPECT_EQ(page->IsDlgButtonChecked(CProjNewProp::kCalendarRadio), static_cast<UINT>(BST_CHECKED));
    // Opening recalculates and leaves no typed count waiting, so there is nothing to calculate
    // yet.
    EXPECT_FALSE(IsWindowEnabled(page->GetDlgItem(CProjNewProp::kCalculate)));
    EXPECT_FALSE(IsWindowVisible(page->GetDlgItem(CProjNewProp::kErrorTarget)));
    EXPECT_TRUE(ui_->boxes.empty());
    // Filling the controls raises change events too; they must not make a freshly opened page
    // dirty.
    EXPECT_FALSE(host_.dirty());
    PROPPAGEINFO info{};
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_EQ(std::u16string_view(info.pszTitle), u"期間");
    // GetPageInfo hands these strings over to the caller, who frees them.
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
}

// Both sides of the limit of 32000 slots: 1333 × 24 = 31992 fits, 1334 × 24 = 32016 does not.
TEST_F(PageTest, HourSlotsAcceptThirteenHundredThirtyThreeDays)
{
    auto t = new_template(monday_, 10, 1, 1);
    auto page = open(t->controlling_unknown());
    type(CProjNewProp::kDays, "1333");
    EXPECT_TRUE(IsWindowEnabled(page->GetDlgItem(CProjNewProp::kCalculate)));
    click(CProjNewProp::kCalculate);
    EXPECT_TRUE(ui_->boxes.empty());
    // The first day counts, so day 1333 lies 1332 days after it.
    EXPECT_EQ(shown_date(page.get(), CProjNewProp::kEnd), monday_ + 1332);
    EXPECT_FALSE(IsWindowEnabled(page->GetDlgItem(CProjNewProp::kCalculate)));
    EXPECT_TRUE(host_.dirty());

    type(CProjNewProp::kDays, "1334");
    click(CProjNewProp::kCalculate);
    // Comparing the whole list also proves that the accepted entry before it raised no message.
    ASSERT_EQ(messages(), std::vector<std::u16string>{u"指定された日数が許容範囲を超えています"});
    EXPECT_EQ(ui_->boxes[0].caption, u"Velta-X");
    EXPECT_EQ(ui_->boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(page->GetDlgItemInt(CProjNewProp::kDays), 1333u);
}

// 30 days × 1440 slots = 43200, over the limit; 32000 / 1440 rounds down to 22 days, ending 21
// days after the first.
TEST_F(PageTest, SwitchingToMinutesShowsTheSlotMessageAndTwentyTwoDays)
{
    auto t = new_template(monday_, 30);
    auto page = open(t->controlling_unknown());
    EXPECT_FALSE(IsWindowEnabled(page->GetDlgItem(CProjNewProp::kSlotSize))) << "days offer one size only";
    choose(CProjNewProp::kUnit, 2);
    ASSERT_EQ(messages(),
              std::vector<std::u16string>{u"指定されたタイムグリッドから計算される日数が許容範囲を超えています"});
    // This limit message is the one shown without an icon.
    EXPECT_EQ(ui_->boxes[0].type & MB_ICONMASK, 0u);
    EXPECT_EQ(page->GetDlgItemInt(CProjNewProp::kDays), 22u);
    EXPECT_EQ(shown_date(page.get(), CProjNewProp::kEnd), monday_ + 21);
    EXPECT_TRUE(IsWindowEnabled(page->GetDlgItem(CProjNewProp::kSlotSize)));
    EXPECT_EQ(page->SendDlgItemMessage(CProjNewProp::kSlotSize, CB_GETCOUNT), 10) << "no 5 minutes";
    EXPECT_EQ(page->SendDlgItemMessage(CProjNewProp::kSlotSize, CB_GETCURSEL), 0);
}

TEST_F(PageTest, MovingTheDays)
{
    auto t = new_template(monday_, 10);
    auto page = open(t->controlling_unknown());
    pick(CProjNewProp::kStart, monday_ + 2);  // later: the last day follows
    // The start moved by 2, so the end moves from +9 to +11 and the length stays 10.
    EXPECT_EQ(shown_date(page.get(), CProjNewProp::kEnd), monday_ + 11);
    EXPECT_EQ(page->GetDlgItemInt(CProjNewProp::kDays), 10u);
    pick(CProjNewProp::kStart, monday_);  // earlier: the term grows
    EXPECT_EQ(shown_date(page.get(), CProjNewProp::kEnd), monday_ + 11);
    // From +0 to +11, both included, makes 12 days.
    EXPECT_EQ(page->GetDlgItemInt(CProjNewProp::kDays), 12u);
    pick(CProjNewProp::kEnd, monday_ - 3);  // before the first day
    EXPECT_EQ(shown_date(page.get(), CProjNewProp::kEnd), monday_);
    EXPECT_EQ(page->GetDlgItemInt(CProjNewProp::kDays), 1u);
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(PageTest, TypedCountIsConfirmedBeforeItIsWritten)
{
    auto t = new_template(monday_, 10);
    auto page = open(t->controlling_unknown());
    type(CProjNewProp::kDays, "20");
    // The first Apply turns the typed 20 into a last day and refuses, so that the user sees the
    // result before it counts.
    EXPECT_EQ(host_.apply(), E_UNEXPECTED);
    EXPECT_EQ(shown_date(page.get(), CProjNewProp::kEnd), monday_ + 19);
    EXPECT_FALSE(IsWindowEnabled(page->GetDlgItem(CProjNewProp::kCalculate)));
    DATE end = 0;
    t->get_EndDate(&end);
    ASSERT_EQ(host_.apply(), S_OK);
    t->get_EndDate(&end);
    EXPECT_EQ(end, monday_ + 19);
    EXPECT_FALSE(host_.dirty());
    const auto& log = host_.status_log();
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(log.back() & PROPPAGESTATUS_CLEAN);
    EXPECT_TRUE(ui_->boxes.empty());

    // The successful Apply cleared the change mark, so this call takes the early way out, which
    // answers S_OK with a message.
    EXPECT_EQ(page->Apply(), S_OK);  // nothing changed since
    ASSERT_EQ(messages(), std::vector<std::u16string>{u"修正はありませんでした"});
    EXPECT_EQ(ui_->boxes[0].caption, u"Velta-X64");
}

// A new name leaves no count waiting, so one Apply is enough, unlike after a typed count.
TEST_F(PageTest, NameEditIsWrittenOnApply)
{
    auto t = new_template(monday_, 10);
    open(t->controlling_unknown());
    type(CProjNewProp::kName, QString::fromUtf8("新しい名前"));
    EXPECT_TRUE(host_.dirty());
    ASSERT_EQ(host_.apply(), S_OK);
    platform::Bstr name;
    t->get_Name(name.put());
    EXPECT_EQ(name.view(), u"新しい名前");
}

TEST_F(PageTest, AnExistingProjectRefusesATermShorterThanItsData)
{
    auto t = new_template(monday_, 600);
    ComPtr<IUnknown> made;
    ASSERT_EQ(t->CreateQTimeScale(made.put()), S_OK);
    // Set after the scale was made and before the page opens, because the page reads both values
    // while opening.
    t->put_IsNew(0);
    t->put_DataMaxID(500);
    auto page = open(t->controlling_unknown(), made.get());
    // With an existing project and its scale the page runs Apply once on opening; nothing has
    // changed by then, hence this message.
    ASSERT_EQ(messages(), std::vector<std::u16string>{u"修正はありませんでした"});
    for (int id : {CProjNewProp::kUnit, CProjNewProp::kSlotSize, CProjNewProp::kYearMaster, CProjNewProp::kWeekMaster})
        EXPECT_FALSE(IsWindowEnabled(page->GetDlgItem(id))) << id;
    // Leaves 400 one-day slots, fewer than the 500 the data needs.
    pick(CProjNewProp::kEnd, monday_ + 399);
    EXPECT_EQ(host_.apply(), E_UNEXPECTED);
    EXPECT_EQ(ui_->boxes.back().text, u"データが存在するため変更できません");
    EXPECT_EQ(ui_->boxes.back().caption, u"Velta-X64");
    DATE end = 0;
    t->get_EndDate(&end);
    EXPECT_EQ(end, monday_ + 399) << "the page keeps the template's dates in step while editing";
    // Starts at 1 so that a call which wrote nothing would fail the check.
    LONG dirty = 1;
    t->get_IsDirty(&dirty);
    EXPECT_EQ(dirty, 0) << "but it is not marked for the project";
}

TEST_F(PageTest, WorkingDayModeShowsBothCounts)
{
    auto t = new_template(monday_, 10);
    auto page = open(t->controlling_unknown());
    click(CProjNewProp::kWorkingRadio);
    EXPECT_FALSE(IsWindowEnabled(page->GetDlgItem(CProjNewProp::kDays)));
    EXPECT_TRUE(IsWindowEnabled(page->GetDlgItem(CProjNewProp::kWorkDays)));
    type(CProjNewProp::kWorkDays, "15");  // three working weeks
    click(CProjNewProp::kCalculate);
    // Three weeks of Monday to Friday end on Friday 19 April, 18 days after the first and 19
    // calendar days in all.
    EXPECT_EQ(shown_date(page.get(), CProjNewProp::kEnd), monday_ + 18);
    EXPECT_EQ(page->GetDlgItemInt(CProjNewProp::kDays), 19u);
    EXPECT_EQ(page->GetDlgItemInt(CProjNewProp::kWorkDays), 15u);
    // The weekly master with Sundays only: the same count ends earlier.
    choose(CProjNewProp::kWeekMaster, 1);
    SHORT week = 0;
    t->get_WeekMasterID(&week);
    EXPECT_EQ(week, 1);
    EXPECT_EQ(page->GetDlgItemInt(CProjNewProp::kWorkDays), 15u);
    // Six working days a week: 6 by 6 April, 12 by the 13th, and the 15th on Wednesday 17 April,
    // 16 days after the first.
    EXPECT_EQ(shown_date(page.get(), CProjNewProp::kEnd), monday_ + 16);
}

TEST_F(PageTest, FiveMinuteSlotsOpenWithoutASelection)
{
    auto t = new_template(monday_, 10, 2, 5);
    auto page = open(t->controlling_unknown());
    // 5 is not among the offered minute sizes, so nothing is selected, yet 1440 / 5 = 288 slots a
    // day still count.
    EXPECT_EQ(page->SendDlgItemMessage(CProjNewProp::kSlotSize, CB_GETCURSEL), CB_ERR);
    EXPECT_EQ(page->calculator().slots_per_day(), 288);
    type(CProjNewProp::kDays, "112");  // 112 × 288 = 32256
    click(CProjNewProp::kCalculate);
    ASSERT_EQ(messages(), std::vector<std::u16string>{u"指定された日数が許容範囲を超えています"});
    // 111 × 288 = 31968 is the largest whole number of days that fits.
    EXPECT_EQ(page->GetDlgItemInt(CProjNewProp::kDays), 111u);
}

TEST_F(PageTest, InputMethodIsOffInDatesAndCountsAndOnInTheName)
{
    auto t = new_template(monday_, 10);
    auto page = open(t->controlling_unknown());
    host_.show();
    host_.activateWindow();
    // Focus events reach widgets of the active window, so the host has to be active before
    // setFocus can have an effect.
    QApplication::setActiveWindow(&host_);
    settle();
    const auto ime_open = [&](int id) {
        HWND item = page->GetDlgItem(id);
        HIMC context = ImmGetContext(item);
        const bool open = ImmGetOpenStatus(context) != FALSE;
        ImmReleaseContext(item, context);
        return open;
    };
    for (int id : {CProjNewProp::kStart, CProjNewProp::kEnd})
        EXPECT_FALSE(ime_open(id)) << id;
    // The name edit has the focus from the start; the working-day count is open in its own mode.
    for (int id : {CProjNewProp::kDays, CProjNewProp::kName, CProjNewProp::kWorkDays}) {
        if (id == CProjNewProp::kWorkDays) click(CProjNewProp::kWorkingRadio);
        HWND item = page->GetDlgItem(id);
        HIMC context = ImmGetContext(item);
        // Starting from the opposite state shows that gaining focus did the switching. The day
        // count comes first in the loop, which takes the focus off the name edit, so that the name
        // edit can gain it anew.
        ImmSetOpenStatus(context, id != CProjNewProp::kName);  // the opposite of what focus brings
        ImmReleaseContext(item, context);
        find<QLineEdit>(&host_, id)->setFocus(Qt::OtherFocusReason);
        settle();
        EXPECT_EQ(ime_open(id), id == CProjNewProp::kName) << id;
    }
}

TEST_F(PageTest, TheFrameStaysOpenUntilTheRecalculatedTermIsConfirmed)
{
    auto t = new_template(monday_, 10);
    auto page = CProjNewProp::make();
    bool stayed_open = false;
    // Registered beforehand, because show_property_frame does not return until the dialog closes;
    // the lambda works on the dialog while that call is running.
    platform::testing::when_shown([&](QDialog* d) {
        auto* days = find<QLineEdit>(d, CProjNewProp::kDays);
        auto* ok = d->findChild<QPushButton*>(QString::number(IDOK));
        ASSERT_TRUE(days && ok);
        days->setText("20");
        ok->click();  // shows the recalculated term and refuses
        stayed_open = d->isVisible();
        ok->click();  // confirms it
    });
    IUnknown* objects[] = {t->controlling_unknown()};
    const INT_PTR result = platform::ui::show_property_frame(nullptr, u"新規プロジェクト", {page}, objects, 1);
    // Recorded between the two clicks, when the first OK had been refused; the result alone would
    // not show that the frame had stayed.
    EXPECT_TRUE(stayed_open);
    EXPECT_EQ(result, IDOK);
    DATE end = 0;
    t->get_EndDate(&end);
    EXPECT_EQ(end, monday_ + 19);
}

}  // namespace
