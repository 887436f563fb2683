// Term editing: moving the start, changing the length or the end, ModifyTerm in its cases,
// set-up from days or dates with master copies, and cloning.
#include <functional>

#include "test_util.h"

namespace chrono_test {
namespace {

std::vector<LONG> codes(CQTimeScale* ts)
{
    std::vector<LONG> out;
    for (const auto& r : ts->holiday_list())
        out.push_back(r.n);
    return out;
}

LONG days_of(CQTimeScale* ts)
{
    LONG d = -1;
    ts->get_Days(&d);
    return d;
}

DATE start_of(CQTimeScale* ts)
{
    DATE d = 0;
    ts->get_StartDate(&d);
    return d;
}

// Day axis from 2024-04-10 over 30 days with a forced holiday at slot 5 (2024-04-15).
class TermTest : public TimeScaleTest {
protected:
    void SetUp() override
    {
        TimeScaleTest::SetUp();
        ts_ = day_axis(date(2024, 4, 10), 30);
        ts_->put_IsHoliday(5, 1);
        ASSERT_EQ(codes(ts_.get()), std::vector<LONG>{5});
    }
    ComPtr<CQTimeScale> ts_;
};

TEST_F(TermTest, MovingTheStartKeepsOverridesOnTheirDates)
{
    ASSERT_EQ(ts_->put_StartDate(date(2024, 4, 8)), S_OK);
    EXPECT_EQ(codes(ts_.get()), std::vector<LONG>{7});
    EXPECT_EQ(ts_->SlotToDate(7), date(2024, 4, 15));
    EXPECT_EQ(days_of(ts_.get()), 30);
    LONG v = 0;
    ts_->get_IsHolidayDateTime(date(2024, 4, 15), &v);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(ts_->IsDirty(), S_OK);
}

TEST_F(TermTest, ResetDropsOverrides)
{
    ASSERT_EQ(ts_->ChangeStartDate(date(2024, 4, 8), 30, TRUE, FALSE), S_OK);
    EXPECT_TRUE(codes(ts_.get()).empty());
    ASSERT_EQ(ts_->ChangeStartDate(date(2024, 4, 8), 32001, FALSE, FALSE), E_INVALIDARG);
}

TEST_F(TermTest, OverridesThatLeaveTheAxisAreDropped)
{
    ts_->put_IsHoliday(25, 0);
    ASSERT_EQ(ts_->put_Days(10), S_OK);
    EXPECT_EQ(codes(ts_.get()), std::vector<LONG>{5});
    ASSERT_EQ(ts_->put_StartDate(date(2024, 4, 16)), S_OK);  // slot 5 would become -1
    EXPECT_TRUE(codes(ts_.get()).empty());
}

TEST_F(TermTest, SetStartKeepsTheLastDay)
{
    ASSERT_EQ(ts_->_setStartDate(date(2024, 4, 12)), S_OK);
    EXPECT_EQ(days_of(ts_.get()), 28);
    DATE end = 0;
    ts_->get_EndDate(&end);
    EXPECT_EQ(end, date(2024, 5, 9));
    EXPECT_EQ(codes(ts_.get()), std::vector<LONG>{3});
}

TEST_F(TermTest, EndDate)
{
    EXPECT_EQ(ts_->put_EndDate(date(2024, 4, 9)), E_INVALIDARG);
    EXPECT_EQ(days_of(ts_.get()), 30);
    ASSERT_EQ(ts_->put_EndDate(date(2024, 5, 20)), S_OK);
    EXPECT_EQ(days_of(ts_.get()), 41);
    EXPECT_EQ(codes(ts_.get()), std::vector<LONG>{5});
    LONG count = 0;
    ts_->GetTimeCount(0, &count);
    EXPECT_EQ(count, 40);  // the tables follow the new end
    ASSERT_EQ(ts_->put_EndDate(date(2024, 4, 10)), S_OK);
    EXPECT_EQ(days_of(ts_.get()), 1);
}

struct ModifyCase {
    int from_m, from_d, to_m, to_d;
    int start_m, start_d;
    LONG days;
    LONG record;
};

class ModifyTerm : public TermTest, public ::testing::WithParamInterface<ModifyCase> {};

TEST_P(ModifyTerm, Cases)
{
    const ModifyCase& c = GetParam();
    ASSERT_EQ(ts_->ModifyTerm(date(2024, c.from_m, c.from_d), date(2024, c.to_m, c.to_d), 1), S_OK);
    EXPECT_EQ(start_of(ts_.get()), date(2024, c.start_m, c.start_d));
    EXPECT_EQ(days_of(ts_.get()), c.days);
    EXPECT_EQ(codes(ts_.get()), std::vector<LONG>{c.record});
}

INSTANTIATE_TEST_SUITE_P(
    Terms, ModifyTerm,
    ::testing::Values(ModifyCase{4, 12, 5, 20, 4, 12, 39, 3},   // later start, longer: records shift
                      ModifyCase{4, 10, 4, 20, 4, 10, 11, 5},   // same start, shorter: only the length
                      ModifyCase{4, 10, 5, 20, 4, 10, 41, 5},   // same start, longer
                      ModifyCase{6, 1, 6, 30, 6, 1, 30, 5},     // after the old last day: no shift
                      ModifyCase{4, 1, 4, 30, 4, 1, 30, 14},    // earlier start
                      ModifyCase{4, 12, 4, 30, 4, 12, 19, 3}),  // later start, shorter
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(TermTest, ModifyTermRefusesBackwardsTerms)
{
    EXPECT_EQ(ts_->ModifyTerm(date(2024, 4, 20), date(2024, 4, 1), 1), E_INVALIDARG);
    EXPECT_EQ(days_of(ts_.get()), 30);
    EXPECT_EQ(start_of(ts_.get()), date(2024, 4, 10));
}

// On an hour axis a term beyond 32 000 days is cut back to the slot limit with the message by
// every member that sets the term; a day axis refuses it.
TEST_F(TimeScaleTest, OverlongTermsAreCutBackOnHourAxes)
{
    const DATE start = date(2024, 4, 1);
    const DATE far = start + 40000;
    using Edit = std::function<HRESULT(CQTimeScale*)>;
    const Edit edits[] = {
        [&](CQTimeScale* ts) { return ts->put_EndDate(far); },
        [&](CQTimeScale* ts) { return ts->ChangeStartDate(start, 40000, FALSE, FALSE); },
        [&](CQTimeScale* ts) { return ts->ModifyTerm(start, far, 1); },
        [&](CQTimeScale* ts) { return ts->_setStartDate(start - 40000); },
    };
    for (const Edit& edit : edits) {
        ui_->boxes.clear();
        auto hours = make_scale();
        ASSERT_EQ(hours->CreateFromDays(start, 10, nullptr, nullptr, 1, 1), S_OK);
        EXPECT_EQ(edit(hours.get()), S_OK);
        EXPECT_EQ(days_of(hours.get()), 1333);
        EXPECT_EQ(ui_->boxes.size(), 1u);
        auto days = day_axis(start, 10);
        EXPECT_EQ(edit(days.get()), E_INVALIDARG);
        EXPECT_EQ(days_of(days.get()), 10);
    }
}

// An end date past any representable term (a typed year 9999 on a start of year 100, say) is
// refused on a day axis and leaves the term, as a merely overlong one is.
TEST_F(TimeScaleTest, AnEndFarPastAnyTermIsRefused)
{
    const DATE start = date(2024, 4, 1);
    auto days = day_axis(start, 10);
    EXPECT_EQ(days->put_EndDate(start + 3.0e9), E_INVALIDARG);
    EXPECT_EQ(days_of(days.get()), 10);
}

// A start date before any representable term is refused on a day axis and leaves the term.
TEST_F(TimeScaleTest, AStartFarBeforeAnyTermIsRefused)
{
    const DATE start = date(2024, 4, 1);
    for (const DATE far : {start - 1e7, start - 1e12, -1e300}) {
        auto days = day_axis(start, 10);
        EXPECT_EQ(days->_setStartDate(far), E_INVALIDARG) << far;
        EXPECT_EQ(days_of(days.get()), 10);
    }
}

TEST_F(TimeScaleTest, ModifyTermGrowingAtBothEndsAppliesMovedHolidays)
{
    auto year = year_master({});
    auto ts = day_axis(date(2024, 2, 1), 29, year.get());
    ts->put_IsHappy(1);
    ts->_updateHappy();
    EXPECT_EQ(ts->moved_holiday_set().count(chronoruler::day_key(2024, 2, 12)), 1u);
    ASSERT_EQ(ts->ModifyTerm(date(2024, 1, 1), date(2024, 3, 31), 0), S_OK);
    // The range added at the start is applied last and is what the set holds.
    EXPECT_EQ(ts->moved_holiday_set().count(chronoruler::day_key(2024, 1, 8)), 1u);
    EXPECT_EQ(ts->moved_holiday_set().count(chronoruler::day_key(2024, 3, 20)), 0u);
    LONG v = 0;
    ts->get_IsHolidayDateTime(date(2024, 1, 8), &v);
    EXPECT_EQ(v, 1);
}

TEST_F(TimeScaleTest, HourAxisShiftsBySlotsPerDay)
{
    auto ts = make_scale();
    ASSERT_EQ(ts->CreateFromDays(date(2024, 4, 10), 5, nullptr, nullptr, 1, 4), S_OK);
    ts->put_IsHoliday(8, 0);  // 2024-04-11 08:00, a working slot forced idle below
    ts->put_IsIdleTime(9, 1);
    const std::vector<LONG> before = codes(ts.get());
    ASSERT_EQ(ts->put_StartDate(date(2024, 4, 9)), S_OK);
    std::vector<LONG> expected;
    for (LONG n : before)
        expected.push_back(n >= 0 ? n + 6 : ~(~n + 6));
    EXPECT_EQ(codes(ts.get()), expected);
}

TEST_F(TimeScaleTest, CreateFromDateCountsBothEnds)
{
    auto ts = make_scale();
    ASSERT_EQ(ts->CreateFromDate(date(2024, 4, 1), date(2024, 4, 1), nullptr, nullptr, 0, 1), S_OK);
    EXPECT_EQ(days_of(ts.get()), 1);
    ASSERT_EQ(ts->CreateFromDate(date(2024, 4, 1), date(2024, 4, 30), nullptr, nullptr, 1, 6), S_OK);
    EXPECT_EQ(days_of(ts.get()), 30);
    LONG units = 0;
    ts->get_Units(&units);
    EXPECT_EQ(units, 120);
    // Negative dates go through the linear day value.
    ASSERT_EQ(ts->CreateFromDate(date(1899, 12, 20), date(1900, 1, 5), nullptr, nullptr, 0, 1), S_OK);
    EXPECT_EQ(days_of(ts.get()), 17);
    EXPECT_EQ(ts->SlotToDate(11), date(1899, 12, 31));
}

TEST_F(TimeScaleTest, CreateCopiesTheMastersAndIsClean)
{
    auto week = weekend_master();
    auto ts = day_axis(date(2024, 4, 1), 14, nullptr, week.get());
    EXPECT_EQ(ts->IsDirty(), S_FALSE);
    ComPtr<IWMaster> held;
    ASSERT_EQ(ts->QueryInterface(IID_IWMaster, held.put_void()), S_OK);
    EXPECT_NE(held.get(), week.get());
    week->put_IsHoliday(1, -1, 1);  // the caller's master changes; the copy does not
    LONG v = 0;
    ts->get_IsHoliday(0, &v);
    EXPECT_EQ(v, 0);
    ASSERT_EQ(ts->hour_list().size(), 1u);
    EXPECT_EQ(ts->hour_list()[0].cells.size(), 2u);

    // A held master that reports a change makes the time scale dirty.
    held->put_IsHoliday(1, -1, 1);
    EXPECT_EQ(ts->IsDirty(), S_OK);
    // Without masters the time scale holds none.
    ASSERT_EQ(ts->CreateFromDays(date(2024, 4, 1), 14, nullptr, nullptr, 0, 1), S_OK);
    EXPECT_EQ(ts->QueryInterface(IID_IWMaster, held.put_void()), E_NOINTERFACE);
}

TEST_F(TimeScaleTest, EditingWithoutAMasterDoesNothing)
{
    auto ts = day_axis(date(2024, 4, 1), 14);
    EXPECT_EQ(ts->EditWeekMaster(nullptr), S_FALSE);
    EXPECT_EQ(ts->EditYearMaster(nullptr), S_FALSE);
}

TEST_F(TimeScaleTest, CloneCopiesAnotherTimeScale)
{
    auto week = weekend_master();
    auto source = make_scale();
    ASSERT_EQ(source->CreateFromDays(date(2024, 4, 1), 10, nullptr, week.get(), 1, 3), S_OK);
    source->put_IsHoliday(10, 1);  // day 2, 06:00
    source->put_IsHappy(1);

    auto copy = day_axis(date(2020, 1, 1), 3);
    ASSERT_EQ(copy->Clone(static_cast<IQTimeScale*>(source.get())), S_OK);
    SHORT unit = 0, scale = 0;
    copy->get_TimeUnit(&unit);
    copy->get_TimeScale(&scale);
    EXPECT_EQ(unit, 1);
    EXPECT_EQ(scale, 3);
    EXPECT_EQ(start_of(copy.get()), date(2024, 4, 1));
    EXPECT_EQ(codes(copy.get()), std::vector<LONG>{10});
    EXPECT_EQ(copy->xref_table(), source->xref_table());
    ComPtr<IWMaster> held;
    ASSERT_EQ(copy->QueryInterface(IID_IWMaster, held.put_void()), S_OK);
    LONG v = 0;
    held->get_IsHoliday(6, 2, &v);
    EXPECT_EQ(v, 1);

    // Another kind of object fails to load and leaves the copy as it was.
    EXPECT_TRUE(FAILED(copy->Clone(week.get())));
    EXPECT_EQ(start_of(copy.get()), date(2024, 4, 1));
    EXPECT_EQ(copy->Clone(nullptr), E_NOINTERFACE);
}

}  // namespace
}  // namespace chrono_test
