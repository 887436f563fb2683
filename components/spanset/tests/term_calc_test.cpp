// The term page's arithmetic without a window, against real time scales and holiday masters:
// the limits of a term, the day counts in both modes, date moves and what Apply writes.
#include <memory>

#include "recording_template.h"
#include "term_calc.h"
#include "test_util.h"

using namespace spanset_test;
using spanset::TermCalculator;

namespace {

// Opens a TermCalculator on a template and checks it through what it leaves behind: its fields,
// its working time scale, the template and the message boxes the fixture records. A typed count
// stays pending until calculate() or apply() settles it, while changes to dates, unit or slot size
// show in the fields at once. The limit tests turn days into slots and bracket the largest term
// between 31992 and 32003 slots. Boxes pile up within a test, so their number and order matter as
// well as their text.
class CalcTest : public TermTest {
protected:
    // Follows the opening sequence: load, start, apply if start() answers true, then
    // finish_open(). A test that opens an existing project therefore finds a box already recorded
    // before its own first step.
    std::unique_ptr<TermCalculator> open(IUnknown* t, IUnknown* project_scale = nullptr)
    {
        auto calc = std::make_unique<TermCalculator>();
        IUnknown* objects[] = {t, project_scale};
        EXPECT_TRUE(calc->load(objects));
        if (calc->start()) calc->apply();
        calc->finish_open();
        return calc;
    }

    // The weekday matters: offsets 5 and 6 are the first weekend, and the working day counts below
    // rest on that.
    const DATE monday_ = date(2024, 4, 1);  // a Monday
};

// 1333 days of 24 slots make 31992, which fits; one day more makes 32016, which doesn't.
TEST_F(CalcTest, HourSlotsHoldThirteenHundredThirtyThreeDays)
{
    auto t = new_template(monday_, 10, 1, 1);  // 24 slots a day
    auto calc = open(t->controlling_unknown());
    EXPECT_EQ(calc->max_days(), 1333);
    // Typing only marks the count as pending. Both end days belong to the term, so 1333 days end
    // at offset 1332.
    calc->days_typed(1333);
    EXPECT_TRUE(calc->pending());
    calc->calculate();
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_FALSE(calc->pending());
    EXPECT_EQ(calc->fields().days, 1333);
    EXPECT_EQ(calc->fields().end, monday_ + 1332);

    calc->days_typed(1334);  // 32016 slots
    calc->calculate();
    ASSERT_EQ(messages(), std::vector<std::u16string>{u"指定された日数が許容範囲を超えています"});
    EXPECT_EQ(ui_->boxes[0].caption, u"Velta-X");
    // The mask leaves only the icon bits, so the buttons of the box play no part in the check.
    EXPECT_EQ(ui_->boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(calc->error_code(), 3);
    EXPECT_EQ(calc->fields().days, 1333) << "the count is cut back to the largest term";
}

// 30 days of 1440 slots would be 43200. 22 days make 31680 and still fit, while 23 would make
// 33120. The unit change cuts the term itself, with no calculate() in between.
TEST_F(CalcTest, SwitchingToMinutesCutsAThirtyDayTermToTwentyTwoDays)
{
    auto t = new_template(monday_, 30);
    auto calc = open(t->controlling_unknown());
    ASSERT_EQ(calc->fields().days, 30);
    calc->unit_changed(2);  // 1440 slots a day
    ASSERT_EQ(messages(),
              std::vector<std::u16string>{u"指定されたタイムグリッドから計算される日数が許容範囲を超えています"});
    EXPECT_EQ(ui_->boxes[0].type & MB_ICONMASK, 0u) << "no icon";
    EXPECT_EQ(calc->fields().days, 22);
    EXPECT_EQ(calc->fields().end, monday_ + 21);
    EXPECT_EQ(calc->fields().slot_size, 1);
    EXPECT_TRUE(calc->changed());
    // A larger slot makes room again, without a message.
    calc->slot_size_changed(30);
    // Still the one box from the unit change: 30 minute slots give 48 a day, so 22 days take just
    // 1056.
    EXPECT_EQ(ui_->boxes.size(), 1u);
}

TEST_F(CalcTest, MovingTheFirstDay)
{
    // end_offset counts from monday_, not from the moved first day. Moving by 2 shifts the end
    // from 9 to 11 and keeps 10 days; moving by -2 leaves it at 9, and -2 to 9 is 12 days.
    struct Case {
        int move;
        LONG days;
        int end_offset;
    };
    // Later keeps the length (the last day follows), earlier lengthens the term.
    for (const Case c : {Case{2, 10, 11}, Case{-2, 12, 9}}) {
        SCOPED_TRACE(c.move);
        auto t = new_template(monday_, 10);
        auto calc = open(t->controlling_unknown());
        calc->first_day_changed(monday_ + c.move);
        EXPECT_EQ(calc->fields().start, monday_ + c.move);
        EXPECT_EQ(calc->fields().end, monday_ + c.end_offset);
        EXPECT_EQ(calc->fields().days, c.days);
        // The working scale and the template's stored end follow the move at once, before any
        // further apply().
        EXPECT_EQ(days_of(calc->working_scale()), c.days);
        DATE stored = 0;
        t->get_EndDate(&stored);
        EXPECT_EQ(stored, monday_ + c.end_offset);
        EXPECT_TRUE(ui_->boxes.empty());
    }
}

// An early last day is clamped, not refused. The term then starts and ends on the same day, which
// counts as 1.
TEST_F(CalcTest, ALastDayBeforeTheFirstBecomesTheFirstDay)
{
    auto t = new_template(monday_, 10);
    auto calc = open(t->controlling_unknown());
    calc->last_day_changed(monday_ - 5);
    EXPECT_EQ(calc->fields().end, monday_);
    EXPECT_EQ(calc->fields().days, 1);
    calc->last_day_changed(monday_ + 6);  // Monday to Sunday: five working days
    EXPECT_EQ(calc->fields().days, 7);
    EXPECT_EQ(calc->fields().work_days, 5);
}

// Offset 1400 means 1401 days, or 33624 slots of an hour. This path has error code 2, where a
// typed count gives 3 in calculate() and 1 in apply().
TEST_F(CalcTest, ALastDayBeyondTheLimitIsReported)
{
    auto t = new_template(monday_, 10, 1, 1);
    auto calc = open(t->controlling_unknown());
    calc->last_day_changed(monday_ + 1400);
    ASSERT_FALSE(ui_->boxes.empty());
    EXPECT_EQ(ui_->boxes[0].text, u"指定された終了日から計算された日数が許容範囲を超えています");
    EXPECT_EQ(calc->error_code(), 2);
}

// Offsets 0 to 4 and 7 to 11 are the ten working days. The weekend between them makes it 12
// calendar days.
TEST_F(CalcTest, WorkingDaysGiveTheEndTheTimeScaleComputes)
{
    auto t = new_template(monday_, 10);
    auto calc = open(t->controlling_unknown());
    // In this mode the typed working days decide the end, and the calendar days follow from it.
    calc->set_mode(0);
    calc->work_days_typed(10);  // two working weeks: Monday to the next Friday
    calc->calculate();
    EXPECT_EQ(calc->fields().end, monday_ + 11);
    EXPECT_EQ(calc->fields().days, 12);
    EXPECT_EQ(calc->fields().work_days, 10);
    EXPECT_TRUE(ui_->boxes.empty());
}

// 2600 working days take 31200 slots by themselves, but they are 520 weeks of five days. With the
// weekends that is at least 3638 calendar days, or 43656 slots, so the end stops at day 2666.
TEST_F(CalcTest, WorkingDaysOfHourSlotsStopAtTheLargestTerm)
{
    auto t = new_template(monday_, 10, 1, 2);  // 12 slots a day: 2666 days at most
    auto calc = open(t->controlling_unknown());
    ASSERT_EQ(calc->max_days(), 2666);
    calc->set_mode(0);
    calc->work_days_typed(2600);  // fits in slots, not in calendar days with weekends
    calc->calculate();
    EXPECT_EQ(calc->fields().end, monday_ + 2665);
    EXPECT_EQ(calc->fields().days, 2666);
    // The working days counted up to the limited end, shown beside it.
    LONG counted = 0;
    // The second date is the day after the limited end, offset 2666 against 2665.
    calc->working_scale()->GetWorkDays(monday_, monday_ + 2666, &counted);
    EXPECT_EQ(calc->fields().work_days, counted);
    // Rules out that the typed 2600 was simply left standing.
    EXPECT_LT(counted, 2600);
}

// 1440 minutes in slots of 5 give 288 a day. 111 days take 31968 slots, and 112 would take 32256.
TEST_F(CalcTest, FiveMinuteSlotsCountFromTheTemplatesOwnSize)
{
    auto t = new_template(monday_, 10, 2, 5);
    auto calc = open(t->controlling_unknown());
    EXPECT_EQ(calc->fields().slot_size, 5);
    EXPECT_EQ(calc->slots_per_day(), 288);
    EXPECT_EQ(calc->max_days(), 111);
    // A slot size of 0 never divides.
    calc->slot_size_changed(0);
    EXPECT_EQ(calc->slots_per_day(), 1440);
}

TEST_F(CalcTest, ApplyConfirmsRecalculatedValuesThenWritesThem)
{
    auto recording = RecordingTemplate::make();
    // The setup goes straight to the inner template, and the final values are read back from there
    // too.
    recording->inner->put_StartDate(monday_);
    recording->inner->put_EndDate(monday_ + 9);
    recording->inner->SetWeekMasterLib(week_library().get());
    auto calc = open(static_cast<IProjTemplate*>(recording.get()));
    calc->name_changed(u"新工事");
    calc->days_typed(20);
    recording->recording = true;
    // With a count pending, the first apply() settles the values and answers E_UNEXPECTED, so the
    // new end can be seen before a second call writes it.
    EXPECT_EQ(calc->apply(), E_UNEXPECTED);
    EXPECT_EQ(calc->fields().days, 20);
    EXPECT_EQ(calc->fields().end, monday_ + 19);
    EXPECT_FALSE(calc->pending());
    // Drops the calls of the first apply(), leaving those of the second to be compared.
    recording->log.clear();
    ASSERT_EQ(calc->apply(), S_OK);
    // Keeping the template in step comes first; the writing itself in this order.
    const std::vector<std::string> written = {"put_Name",         "put_StartDate", "put_EndDate",
                                              "put_TimeUnit",     "put_TimeScale", "put_YearMasterID",
                                              "put_WeekMasterID", "put_IsDirty",   "put_IsHappy"};
    // Guards the subtraction below: with fewer than nine entries the iterator would fall before
    // the start of the log.
    ASSERT_GE(recording->log.size(), written.size());
    EXPECT_EQ(std::vector<std::string>(recording->log.end() - static_cast<std::ptrdiff_t>(written.size()),
                                       recording->log.end()),
              written);
    DATE end = 0;
    recording->inner->get_EndDate(&end);
    EXPECT_EQ(end, monday_ + 19);
    platform::Bstr name;
    recording->inner->get_Name(name.put());
    EXPECT_EQ(name.view(), u"新工事");
    LONG dirty = 0;
    recording->inner->get_IsDirty(&dirty);
    EXPECT_EQ(dirty, 1);
    EXPECT_FALSE(calc->changed());
    EXPECT_TRUE(ui_->boxes.empty());
}

// Having nothing to write is a success with a message. The single box also shows that opening a
// new project adds none.
TEST_F(CalcTest, ApplyWithNothingChangedSaysSo)
{
    auto t = new_template(monday_, 10);
    auto calc = open(t->controlling_unknown());
    EXPECT_EQ(calc->apply(), S_OK);
    ASSERT_EQ(messages(), std::vector<std::u16string>{u"修正はありませんでした"});
    EXPECT_EQ(ui_->boxes[0].caption, u"Velta-X64");
}

// 5000 days of 24 slots are 120000. The answer is E_FAIL, unlike the E_UNEXPECTED that a pending
// count within the limit gets.
TEST_F(CalcTest, ApplyRefusesALengthBeyondTheLimit)
{
    auto t = new_template(monday_, 10, 1, 1);
    auto calc = open(t->controlling_unknown());
    calc->days_typed(5000);
    EXPECT_EQ(calc->apply(), E_FAIL);
    EXPECT_EQ(calc->error_code(), 1);
    EXPECT_EQ(ui_->boxes.size(), 1u) << "the message is shown once";
}

TEST_F(CalcTest, AnExistingProjectKeepsItsDataSlots)
{
    auto t = new_template(monday_, 600);
    ComPtr<IUnknown> made;
    // The scale is made while the template still has day slots, so it holds 600 days whatever unit
    // is set afterwards.
    ASSERT_EQ(t->CreateQTimeScale(made.put()), S_OK);
    t->put_IsNew(0);
    t->put_DataMaxID(500);
    t->put_TimeUnit(1);  // an hour unit: the working time scale still counts days
    t->put_TimeScale(12);
    auto calc = open(t->controlling_unknown(), made.get());
    // Opening an existing project runs Apply once, with nothing to write.
    ASSERT_EQ(messages(), std::vector<std::u16string>{u"修正はありませんでした"});
    EXPECT_FALSE(calc->boxes_enabled());
    ASSERT_TRUE(calc->working_scale());
    // Starts at -1 so that a call that sets nothing can't pass for the expected 0.
    SHORT unit = -1;
    calc->working_scale()->get_TimeUnit(&unit);
    EXPECT_EQ(unit, 0);
    EXPECT_EQ(days_of(calc->working_scale()), 600);
    SHORT kept = 0;
    t->get_TimeUnit(&kept);
    EXPECT_EQ(kept, 1) << "the template's own unit comes back";

    // The slots of the new term are weighed against the 500 set above: 400 are refused and 600
    // pass.
    calc->last_day_changed(monday_ + 199);  // 200 days of 2 slots: 400 slots
    EXPECT_EQ(calc->apply(), E_UNEXPECTED);
    // Takes the last box, because the first is the one from opening.
    EXPECT_EQ(ui_->boxes.back().text, u"データが存在するため変更できません");
    EXPECT_EQ(ui_->boxes.back().type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    calc->last_day_changed(monday_ + 299);  // 600 slots
    EXPECT_EQ(calc->apply(), S_OK);
    DATE end = 0;
    t->get_EndDate(&end);
    EXPECT_EQ(end, monday_ + 299);
    SHORT scale = 0;
    t->get_TimeScale(&scale);
    EXPECT_EQ(scale, 12) << "an existing project keeps its unit and size";
}

// Monday the 16th to Sunday the 22nd has five working days. Counting the moved holiday takes the
// Monday away and leaves four. The flag reaches the template at once, yet changed() still answers
// true.
TEST_F(CalcTest, MovedHolidaysCountInWorkingDays)
{
    // 2024-09-16 is a moved holiday (third Monday of September) in the shipped list.
    auto t = new_template(date(2024, 9, 16), 7);
    auto calc = open(t->controlling_unknown());
    EXPECT_EQ(calc->fields().work_days, 5);
    calc->happy_changed(true);
    LONG happy = 0;
    t->get_IsHappy(&happy);
    EXPECT_EQ(happy, 1);
    EXPECT_EQ(calc->fields().work_days, 4);
    EXPECT_TRUE(calc->changed());
}

}  // namespace
