// The time scale object: plain properties and limits, the holiday test with masters, overrides,
// working time and moved holidays, the working-slot tables and the counts built on them.
#include <limits>
#include <random>

#include "test_util.h"

namespace chrono_test {
namespace {

// ---- core ------------------------------------------------------------------------------------

TEST_F(TimeScaleTest, NewObjectAndPlainSetters)
{
    auto ts = make_scale();
    SHORT unit = -1, scale = -1;
    DATE start = 0;
    ts->get_TimeUnit(&unit);
    ts->get_TimeScale(&scale);
    ts->get_StartDate(&start);
    EXPECT_EQ(unit, 0);
    EXPECT_EQ(scale, 1);
    EXPECT_EQ(start, platform::DateTime::today().value());
    EXPECT_EQ(ts->IsDirty(), S_FALSE);

    EXPECT_EQ(ts->put_TimeUnit(3), E_INVALIDARG);
    EXPECT_EQ(ts->put_TimeUnit(-1), E_INVALIDARG);
    EXPECT_EQ(ts->put_TimeScale(2), E_INVALIDARG);  // a day is one unit long
    EXPECT_EQ(ts->put_TimeUnit(1), S_OK);
    EXPECT_EQ(ts->put_TimeScale(5), E_INVALIDARG);
    EXPECT_EQ(ts->put_TimeScale(8), S_OK);
    EXPECT_EQ(ts->IsDirty(), S_OK);
    EXPECT_EQ(ts->put_Days(32001), E_INVALIDARG);
    EXPECT_EQ(ts->put_Days(-1), E_INVALIDARG);
    EXPECT_EQ(ts->InitNew(), S_OK);
    EXPECT_EQ(ts->IsDirty(), S_FALSE);
}

struct LimitCase {
    SHORT unit, scale;
    LONG days;
    LONG days_after, units;
    bool message;
};

class TermLimit : public TimeScaleTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(TermLimit, CutsLongTermsBack)
{
    const LimitCase& c = GetParam();
    auto ts = make_scale();
    ASSERT_EQ(ts->CreateFromDays(date(2024, 1, 1), c.days, nullptr, nullptr, c.unit, c.scale), S_OK);
    LONG days = 0, units = 0;
    ts->get_Units(&units);
    ts->get_Days(&days);
    EXPECT_EQ(days, c.days_after);
    EXPECT_EQ(units, c.units);
    ASSERT_EQ(ui_->boxes.empty(), !c.message);
    if (c.message) {
        EXPECT_EQ(ui_->boxes[0].text, u"期間が長すぎます");
        EXPECT_EQ(ui_->boxes[0].type, MB_OK | MB_ICONERROR);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, TermLimit,
                         ::testing::Values(LimitCase{1, 1, 2000, 1333, 31992, true},
                                           LimitCase{1, 1, 1343, 1343, 32232, false},
                                           LimitCase{1, 2, 2687, 2667, 32004, true},
                                           LimitCase{2, 1, 25, 25, 36000, false}, LimitCase{2, 1, 26, 22, 31680, true},
                                           LimitCase{2, 30, 751, 667, 32016, true},
                                           LimitCase{0, 1, 32000, 32000, 32000, false}));

TEST_F(TimeScaleTest, DerivedDates)
{
    auto ts = day_axis(date(2024, 1, 1), 31);
    DATE end = 0, end_time = 0;
    ts->get_EndDate(&end);
    ts->get_EndTime(&end_time);
    EXPECT_EQ(end, date(2024, 1, 31));
    EXPECT_EQ(end_time, date(2024, 2, 1));
    LONG valid = -1;
    const double half = 0.5 / 86400;
    const std::pair<DATE, LONG> cases[] = {{date(2024, 1, 31, 12), 0},
                                           {date(2024, 1, 31), 1},
                                           {date(2024, 1, 1), 1},
                                           {date(2023, 12, 31, 23, 59), 0},
                                           // within half a second of an end is that end
                                           {date(2024, 1, 31) + 0.6 * half, 1},
                                           {date(2024, 1, 1) - 0.6 * half, 1},
                                           {date(2024, 1, 31) + 1.4 * half, 0},
                                           {date(2024, 1, 1) - 1.4 * half, 0}};
    for (auto [t, expected] : cases) {
        ts->get_IsValidDate(t, &valid);
        EXPECT_EQ(valid, expected) << t;
    }
}

TEST_F(TimeScaleTest, ProjectDatesStayOnTheAxis)
{
    auto ts = day_axis(date(2024, 1, 1), 31);
    EXPECT_EQ(ts->put_ProjectStartDate(date(2023, 12, 31)), E_INVALIDARG);
    EXPECT_EQ(ts->put_ProjectStartDate(date(2024, 2, 1)), E_INVALIDARG);
    // A new axis leaves the project dates where they were (today): set the start first.
    EXPECT_EQ(ts->put_ProjectEndDate(date(2024, 1, 10)), E_INVALIDARG);
    EXPECT_EQ(ts->put_ProjectStartDate(date(2024, 1, 5)), S_OK);
    EXPECT_EQ(ts->put_ProjectEndDate(date(2024, 1, 10)), S_OK);
    // A start after the project's end drags the end along.
    EXPECT_EQ(ts->put_ProjectStartDate(date(2024, 1, 20)), S_OK);
    DATE end = 0;
    ts->get_ProjectEndDate(&end);
    EXPECT_EQ(end, date(2024, 1, 20));
    EXPECT_EQ(ts->put_ProjectEndDate(date(2024, 1, 19)), E_INVALIDARG);
    EXPECT_EQ(ts->put_ProjectEndDate(date(2024, 1, 31)), S_OK);
}

TEST_F(TimeScaleTest, MastersAreHeldAndAnsweredByQueryInterface)
{
    auto ts = make_scale();
    ComPtr<IWMaster> probe;
    EXPECT_EQ(ts->QueryInterface(IID_IWMaster, probe.put_void()), E_NOINTERFACE);

    auto week = weekend_master();
    EXPECT_EQ(ts->put_WeekMaster(week.get()), S_OK);
    ComPtr<IUnknown> held, identity;
    ts->get_WeekMaster(held.put());
    week->QueryInterface(IID_IUnknown, identity.put_void());
    EXPECT_EQ(held.get(), identity.get());  // the object itself, not a copy
    ASSERT_EQ(ts->QueryInterface(IID_IWMaster, probe.put_void()), S_OK);
    EXPECT_EQ(probe.get(), week.get());

    EXPECT_EQ(ts->put_WeekMaster(nullptr), S_FALSE);
    ts->get_WeekMaster(held.put());
    EXPECT_EQ(held.get(), nullptr);

    // A year master is refused where a week master belongs.
    auto year = year_master({});
    EXPECT_EQ(ts->put_WeekMaster(year.get()), E_NOINTERFACE);
}

TEST_F(TimeScaleTest, SameScale)
{
    auto a = make_scale();
    auto b = make_scale();
    LONG same = -1;
    EXPECT_EQ(a->get_IsSameScale(static_cast<IQTimeScale*>(b.get()), &same), S_OK);
    EXPECT_EQ(same, 1);
    b->put_TimeUnit(2);
    a->get_IsSameScale(static_cast<IQTimeScale*>(b.get()), &same);
    EXPECT_EQ(same, 0);
    auto week = weekend_master();
    EXPECT_EQ(a->get_IsSameScale(week.get(), &same), E_NOINTERFACE);
}

TEST_F(TimeScaleTest, CreateRefusesAxesWithoutSlots)
{
    auto ts = make_scale();
    EXPECT_EQ(ts->CreateFromDays(date(2024, 1, 1), 10, nullptr, nullptr, 1, 0), E_INVALIDARG);
    EXPECT_EQ(ts->CreateFromDays(date(2024, 1, 1), 10, nullptr, nullptr, 1, 30), E_INVALIDARG);  // no slot a day
    EXPECT_EQ(ts->CreateFromDays(date(2024, 1, 1), 10, nullptr, nullptr, 2, 61), E_INVALIDARG);
    EXPECT_EQ(ts->CreateFromDays(date(2024, 1, 1), 10, nullptr, nullptr, 3, 1), E_INVALIDARG);
    EXPECT_EQ(ts->CreateFromDays(date(2024, 1, 1), 32001, nullptr, nullptr, 0, 1), E_INVALIDARG);
    EXPECT_EQ(ts->CreateFromDate(date(2024, 1, 10), date(2024, 1, 1), nullptr, nullptr, 0, 1), E_INVALIDARG);
    LONG days = -1;
    ts->get_Days(&days);
    EXPECT_EQ(days, 0);
}

// The set-up members take the unit and length as given: a project term may ask for lengths
// that the TimeScale setter refuses (5-minute slots), and a term longer than the slot limit is
// cut back with the message instead of being refused.
TEST_F(TimeScaleTest, CreateTakesAnyWorkableLength)
{
    auto ts = make_scale();
    ASSERT_EQ(ts->CreateFromDays(date(2024, 1, 1), 3, nullptr, nullptr, 2, 5), S_OK);
    LONG units = 0;
    ts->get_Units(&units);
    EXPECT_EQ(units, 3 * 288);
    EXPECT_EQ(ts->SlotToDate(289), date(2024, 1, 2, 0, 5));

    ASSERT_EQ(ts->CreateFromDays(date(2024, 1, 1), 40000, nullptr, nullptr, 1, 1), S_OK);
    LONG days = 0;
    ts->get_Days(&days);
    EXPECT_EQ(days, 1333);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"期間が長すぎます");
    ASSERT_EQ(ts->CreateFromDate(date(2000, 1, 1), date(2199, 12, 31), nullptr, nullptr, 2, 30), S_OK);
    ts->get_Days(&days);
    EXPECT_EQ(days, 667);
}

// ---- holiday test ----------------------------------------------------------------------------

TEST_F(TimeScaleTest, OverridesBeatTheMasters)
{
    auto week = weekend_master();
    auto ts = day_axis(date(2024, 4, 1), 14, nullptr, week.get());  // Monday
    LONG v = -1;
    ts->get_IsHoliday(5, &v);  // Saturday
    EXPECT_EQ(v, 1);
    ts->put_IsHoliday(5, 0);
    ts->get_IsHoliday(5, &v);
    EXPECT_EQ(v, 0);
    ASSERT_EQ(ts->holiday_list().size(), 1u);
    EXPECT_EQ(ts->holiday_list()[0].n, ~5);
    // Asking for a holiday again removes the record: the master decides once more.
    ts->put_IsHoliday(5, 1);
    EXPECT_TRUE(ts->holiday_list().empty());
    ts->get_IsHoliday(5, &v);
    EXPECT_EQ(v, 1);

    // A redundant forced-working record on a working day is only removed.
    ts->holiday_list().emplace_back(~2);
    ts->put_IsHoliday(2, 1);
    EXPECT_TRUE(ts->holiday_list().empty());
    ts->get_IsHoliday(2, &v);
    EXPECT_EQ(v, 0);

    // Records go in in slot order, once each.
    ts->put_IsHoliday(9, 1);
    ts->put_IsHoliday(3, 1);
    ts->put_IsHoliday(6, 0);
    ts->put_IsHoliday(3, 1);
    std::vector<LONG> codes;
    for (const auto& r : ts->holiday_list())
        codes.push_back(r.n);
    EXPECT_EQ(codes, (std::vector<LONG>{3, ~6, 9}));

    // A record decides its own slot only: slot 0 forced to work (code -1) says nothing of slot
    // -1, and slot 0 forced to be a holiday does not make slot -1 work.
    auto weekday = day_axis(date(2024, 4, 2), 14, nullptr, week.get());  // Tuesday
    auto sunday = day_axis(date(2024, 4, 1), 14, nullptr, week.get());   // slot -1 is a Sunday
    weekday->holiday_list().emplace_back(~0);
    sunday->put_IsHoliday(0, 1);
    for (auto [axis, expected] : {std::pair{weekday.get(), 0L}, std::pair{sunday.get(), 1L}}) {
        axis->get_IsHoliday(-1, &v);
        EXPECT_EQ(v, expected);
        axis->get_IsHolidayDateTime(axis->SlotToDate(-1), &v);
        EXPECT_EQ(v, expected);
    }
    weekday->holiday_list().back() = chronoruler::UnitFlag(0);
    sunday->holiday_list().back() = chronoruler::UnitFlag(~0);
    weekday->get_IsHoliday(-1, &v);
    EXPECT_EQ(v, 0);
    sunday->get_IsHoliday(-1, &v);
    EXPECT_EQ(v, 1);

    // A slot before the axis cannot carry a record (slot -3 would read as slot 2 forced to work).
    EXPECT_EQ(ts->put_IsHoliday(-3, 1), E_INVALIDARG);
    EXPECT_EQ(ts->put_IsIdleTime(-1, 0), E_INVALIDARG);
    EXPECT_EQ(ts->holiday_list().size(), 3u);
}

TEST_F(TimeScaleTest, YearMasterAndDateQueries)
{
    auto year = year_master({{1, 1}, {5, 3}});
    auto ts = day_axis(date(2023, 12, 25), 20, year.get());
    LONG v = -1;
    ts->get_IsHolidayDateTime(date(2024, 1, 1, 15), &v);
    EXPECT_EQ(v, 1);
    ts->get_IsHolidayDateTime(date(2024, 1, 2), &v);
    EXPECT_EQ(v, 0);
    // Slots outside the axis are tested too.
    ts->get_IsHoliday(-236, &v);  // 2023-05-03
    EXPECT_EQ(v, 1);
}

TEST_F(TimeScaleTest, WorkingTimeOfTheDay)
{
    auto ts = make_scale();
    ASSERT_EQ(ts->CreateFromDays(date(2024, 4, 1), 2, nullptr, nullptr, 1, 1), S_OK);
    std::string pattern;
    for (LONG h = 0; h < 24; ++h) {
        LONG v = 0;
        ts->get_IsHoliday(h, &v);
        pattern += v ? '-' : 'W';
    }
    EXPECT_EQ(pattern, "--------WWWW-WWWW-------");
    LONG idle = -1;
    ts->get_IsIdleTime(12, &idle);
    EXPECT_EQ(idle, 1);

    // Two-hour slots: 08:00-12:00 and 14:00-18:00.
    ASSERT_EQ(ts->CreateFromDays(date(2024, 4, 1), 1, nullptr, nullptr, 1, 2), S_OK);
    pattern.clear();
    for (LONG s = 0; s < 12; ++s) {
        LONG v = 0;
        ts->get_IsHoliday(s, &v);
        pattern += v ? '-' : 'W';
    }
    EXPECT_EQ(pattern, "----WW-WW---");

    // A pattern without cells makes every slot idle; forcing a slot to work overrides it.
    ts->hour_list()[0].cells.clear();
    LONG v = 0;
    ts->get_IsHoliday(4, &v);
    EXPECT_EQ(v, 1);
    ts->put_IsIdleTime(4, 0);
    ts->get_IsHoliday(4, &v);
    EXPECT_EQ(v, 0);
}

TEST_F(TimeScaleTest, LaterDayPatternsTakeOver)
{
    auto ts = make_scale();
    ASSERT_EQ(ts->CreateFromDays(date(2024, 4, 1), 3, nullptr, nullptr, 1, 12), S_OK);  // whole days work
    chronoruler::DayFlag night(4);  // from the third day on, 00:00-06:00 only
    night.cells = {chronoruler::WorkCell(0, 0, 0.25)};
    ts->hour_list().push_back(night);
    LONG v = -1;
    ts->get_IsHoliday(3, &v);  // day 2, 12:00
    EXPECT_EQ(v, 0);
    ts->get_IsHoliday(4, &v);  // day 3, 00:00
    EXPECT_EQ(v, 0);
    ts->get_IsHoliday(5, &v);  // day 3, 12:00
    EXPECT_EQ(v, 1);
}

TEST_F(TimeScaleTest, MovedHolidaysCountOnlyWhenSwitchedOn)
{
    auto year = year_master({});
    auto ts = day_axis(date(2024, 1, 1), 31, year.get());
    const LONG seijin = 7;  // 2024-01-08 is a moved holiday in the shipped list
    LONG v = -1;
    ts->get_IsHoliday(seijin, &v);
    EXPECT_EQ(v, 0);
    ts->put_IsHappy(1);
    ts->get_IsHoliday(seijin, &v);
    EXPECT_EQ(v, 0);  // the switch alone builds nothing
    ASSERT_EQ(ts->_updateHappy(), S_OK);
    ts->get_IsHoliday(seijin, &v);
    EXPECT_EQ(v, 1);
    LONG working = 0;
    ts->GetWorkDays(date(2024, 1, 1), date(2024, 1, 15), &working);
    EXPECT_EQ(working, 13);
    ts->put_IsHappy(0);
    ts->_updateHappy();
    ts->get_IsHoliday(seijin, &v);
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(ts->moved_holiday_set().empty());

    // Without a yearly master nothing is a moved holiday.
    ts->put_IsHappy(1);
    ts->_updateHappy();
    ts->put_YearMaster(nullptr);
    ts->get_IsHoliday(seijin, &v);
    EXPECT_EQ(v, 0);
}

// Two projects open in one process (or a project and the defaults' own time scale) each keep
// the moved holidays of their own term. One set shared by the process would let the second
// scale's apply empty what the first built, so the first would count 2024-01-08 as a working
// day at its next rebuild: wrong durations and dates in a project nobody touched.
TEST_F(TimeScaleTest, EachTimeScaleKeepsItsOwnMovedHolidays)
{
    auto year = year_master({});
    auto first = day_axis(date(2024, 1, 1), 31, year.get());
    auto second = day_axis(date(2024, 7, 1), 31, year.get());
    first->put_IsHappy(1);
    first->_updateHappy();
    ASSERT_EQ(second->ApplyHappyMonday(date(2024, 7, 1), date(2024, 7, 31), 0), S_OK);
    first->RebuildSlotTables();
    LONG v = -1;
    first->get_IsHoliday(7, &v);  // 2024-01-08
    EXPECT_EQ(v, 1);
    second->get_IsHoliday(14, &v);  // 2024-07-15
    EXPECT_EQ(v, 1);
    LONG on = 0;
    second->get_IsHappy(&on);
    EXPECT_EQ(on, 1);  // applying switches the moved holidays on
}

TEST_F(TimeScaleTest, ApplyKeepsToTheRangeAndTheAxis)
{
    auto year = year_master({});
    auto ts = day_axis(date(2024, 1, 1), 60, year.get());
    ts->ApplyHappyMonday(date(2024, 2, 1), date(2024, 12, 31), 0);
    const auto& set = ts->moved_holiday_set();
    EXPECT_EQ(set.size(), 2u);  // 2024-02-12 and 2024-02-23; 2024-01-08 lies before the range
    EXPECT_EQ(set.count(chronoruler::day_key(2024, 2, 12)), 1u);
    EXPECT_EQ(set.count(chronoruler::day_key(2024, 1, 8)), 0u);
}

TEST_F(TimeScaleTest, SyncHappyFlagDecidesFromTheHolidays)
{
    auto year = year_master({});
    // No moved holiday lies inside June 2024: the switch goes off.
    auto june = day_axis(date(2024, 6, 1), 30, year.get());
    june->put_IsHappy(1);
    june->_syncHappyFlag(1);
    LONG on = -1;
    june->get_IsHappy(&on);
    EXPECT_EQ(on, 0);

    // January with its moved holiday applied: all its slots are holidays.
    auto january = day_axis(date(2024, 1, 1), 31, year.get());
    january->put_IsHappy(1);
    january->_updateHappy();
    january->_syncHappyFlag(1);
    january->get_IsHappy(&on);
    EXPECT_EQ(on, 1);
    // Forcing the day to work brings it below 70 %.
    january->put_IsHoliday(7, 0);
    january->_syncHappyFlag(1);
    january->get_IsHappy(&on);
    EXPECT_EQ(on, 0);
}

// ---- working-slot tables ---------------------------------------------------------------------

class WeekendTables : public TimeScaleTest {
protected:
    void SetUp() override
    {
        TimeScaleTest::SetUp();
        week_ = weekend_master();
        ts_ = day_axis(monday_, 14, nullptr, week_.get());
    }
    DATE slot(LONG z) { return ts_->SlotToDate(z); }

    const DATE monday_ = date(2024, 4, 1);
    ComPtr<IWMaster> week_;
    ComPtr<CQTimeScale> ts_;
};

TEST_F(WeekendTables, Tables)
{
    EXPECT_EQ(ts_->hskip_size(), 10);
    EXPECT_EQ(ts_->hskip_table(), (std::vector<LONG>{0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 14, 0, 0, 0, 0, 0}));
    const auto& x = ts_->xref_table();
    ASSERT_EQ(x.size(), 16u);
    EXPECT_EQ(x[5], 5);
    EXPECT_EQ(x[7], 5);
    EXPECT_EQ(x[14], 10);
    EXPECT_EQ(x[15], 11);  // slot 14, the Monday after the axis, is tested too
    LONG n = -1, count = -1;
    EXPECT_EQ(ts_->GetXRefID(14, &n), S_OK);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(ts_->GetXRefID(15, &n), E_INVALIDARG);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(ts_->GetXRefID(-1, &n), E_INVALIDARG);
    EXPECT_EQ(ts_->GetHSkipID(10, &n), S_OK);
    EXPECT_EQ(n, 14);
    EXPECT_EQ(ts_->GetHSkipID(11, &n), E_INVALIDARG);
    ts_->GetTimeCount(0, &count);
    EXPECT_EQ(count, 10);
    ts_->GetTimeCount(1, &count);
    EXPECT_EQ(count, 14);
}

TEST_F(WeekendTables, Counts)
{
    LONG n = 0;
    ts_->GetWorkDays(monday_, monday_ + 7, &n);
    EXPECT_EQ(n, 5);
    ts_->GetWorkDays(monday_ + 7, monday_, &n);
    EXPECT_EQ(n, -5);
    ts_->GetHolidays(monday_, monday_ + 7, &n);
    EXPECT_EQ(n, 2);
    ts_->GetHolidays(monday_ + 7, monday_, &n);
    EXPECT_EQ(n, -2);
    // Dates beyond the axis count up to its ends.
    ts_->GetWorkDays(monday_ - 30, monday_ + 300, &n);
    EXPECT_EQ(n, 10);
}

TEST_F(WeekendTables, Conversions)
{
    DATE t = 0;
    ts_->GetTime(10, 0, &t);
    EXPECT_EQ(t, slot(14));
    ts_->GetTime(5, 0, &t);
    EXPECT_EQ(t, slot(7));
    // Past the last working slot the answer lies past the axis, never back at its start.
    ts_->GetTime(12, 0, &t);
    EXPECT_EQ(t, slot(15));
    ts_->GetTime(16, 0, &t);
    EXPECT_EQ(t, slot(15));
    EXPECT_EQ(ts_->GetTime(-1, 0, &t), E_INVALIDARG);
    ts_->GetTime(-3, 1, &t);
    EXPECT_EQ(t, slot(-3));

    LONG id = 0;
    EXPECT_EQ(ts_->GetID(monday_ - 1, 0, &id), S_FALSE);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(ts_->GetID(monday_ - 1, 1, &id), S_OK);
    EXPECT_EQ(id, -1);
    ts_->GetID(monday_ + 8, 0, &id);
    EXPECT_EQ(id, 6);
    ts_->GetID(monday_ + 100, 0, &id);
    EXPECT_EQ(id, 12);  // one past the last entry
}

TEST_F(WeekendTables, NextWorkingSlots)
{
    LONG k = -1;
    ts_->_calcMinNextWorkDayID(0, 5, &k);
    EXPECT_EQ(k, 5);
    ts_->_calcMaxNextWorkDayID(0, 5, &k);
    EXPECT_EQ(k, 7);  // the weekend after the fifth working day is taken in
    ts_->_calcMinNextWorkDayID(4, 1, &k);
    EXPECT_EQ(k, 5);
    ts_->_calcMinNextWorkDayID(4, 2, &k);
    EXPECT_EQ(k, 8);
    ts_->_calcMinNextWorkDayID(0, 50, &k);
    EXPECT_EQ(k, 15);
    ts_->_calcMaxNextWorkDayID(0, 50, &k);
    EXPECT_EQ(k, 14);
    ts_->_calcMaxNextWorkDayID(5, 0, &k);
    EXPECT_EQ(k, 7);
    EXPECT_EQ(ts_->_calcMinNextWorkDayID(-1, 1, &k), E_INVALIDARG);
    EXPECT_EQ(ts_->_calcMinNextWorkDayID(15, 1, &k), E_INVALIDARG);
    EXPECT_EQ(ts_->_calcMaxNextWorkDayID(0, -1, &k), E_INVALIDARG);
    EXPECT_EQ(ts_->_calcMaxNextWorkDayID(1, std::numeric_limits<LONG>::max(), &k), E_INVALIDARG);
    EXPECT_EQ(k, 0);
}

TEST_F(TimeScaleTest, QueriesBeforeAnyTableAreRefused)
{
    auto ts = make_scale();
    LONG n = 0;
    DATE t = 0;
    EXPECT_EQ(ts->GetID(ts->SlotToDate(0), 0, &n), E_UNEXPECTED);
    EXPECT_EQ(ts->GetTime(0, 0, &t), E_UNEXPECTED);
    EXPECT_EQ(ts->GetWorkDays(0, 1, &n), E_UNEXPECTED);
    EXPECT_EQ(ts->_calcMinNextWorkDayID(0, 1, &n), E_INVALIDARG);
}

// The tables come from one walk over the slots; they must agree with the holiday test of each
// slot, whatever order the override records were stored in.
TEST_F(TimeScaleTest, TablesAgreeWithTheSlotTest)
{
    auto week = weekend_master();
    auto year = year_master({{4, 29}, {5, 3}, {5, 5}});
    auto ts = make_scale();
    ASSERT_EQ(ts->CreateFromDays(date(2024, 4, 20), 30, year.get(), week.get(), 1, 3), S_OK);
    std::mt19937 rng(7);
    std::uniform_int_distribution<LONG> slot(-5, 250);
    for (int round = 0; round < 20; ++round) {
        auto& list = ts->holiday_list();
        list.clear();
        for (int i = 0; i < 25; ++i) {
            const LONG s = slot(rng);
            list.emplace_back(rng() % 2 ? s : ~s);
        }
        ts->RebuildSlotTables();
        LONG working = 0;
        for (LONG a = 0; a <= 240; ++a) {
            ASSERT_EQ(ts->xref_table()[static_cast<std::size_t>(a)], working) << "round " << round << " slot " << a;
            if (!ts->IsHolidaySlot(a)) ++working;
        }
        EXPECT_EQ(ts->xref_table()[241], working);
    }
}

// The same on full axes of every unit with moved holidays, two working-time patterns and an
// axis that starts before day zero: the tables come from a walk that decides each day once.
TEST_F(TimeScaleTest, TablesAgreeWithTheSlotTestOnEveryUnit)
{
    auto week = weekend_master();
    auto year = year_master({{1, 1}, {2, 11}, {5, 3}, {12, 31}});
    struct Axis {
        SHORT unit, scale;
        DATE start;
        LONG days;
    };
    const Axis axes[] = {{0, 1, date(2019, 12, 2), 900}, {1, 2, date(2020, 4, 25), 400},
                         {2, 30, date(2019, 12, 28) + 0.25, 20}, {0, 1, -40.5, 80}};
    for (const Axis& a : axes) {
        SCOPED_TRACE(a.unit * 100 + a.scale);
        auto ts = make_scale();
        ts->put_IsHappy(1);
        ASSERT_EQ(ts->CreateFromDays(a.start, a.days, year.get(), week.get(), a.unit, a.scale), S_OK);
        if (a.start > 0) {
            EXPECT_FALSE(ts->moved_holiday_set().empty());
        }
        auto& hours = ts->hour_list();
        if (a.unit != 0 && !hours.empty()) {
            chronoruler::DayFlag later = hours.front();
            later.n = ts->state().units / 2;
            later.cells.resize(1);
            hours.push_back(later);
        }
        ts->put_IsHoliday(3, 1);
        ts->put_IsHoliday(10, 0);
        ts->RebuildSlotTables();
        LONG working = 0;
        const LONG units = ts->state().units;
        for (LONG s = 0; s <= units; ++s) {
            ASSERT_EQ(ts->xref_table()[static_cast<std::size_t>(s)], working) << "slot " << s;
            if (!ts->IsHolidaySlot(s)) ++working;
        }
        EXPECT_EQ(ts->xref_table()[static_cast<std::size_t>(units) + 1], working);
    }
}

TEST_F(TimeScaleTest, CountsAcrossTheYearEnd)
{
    auto week = weekend_master();
    auto year = year_master({{12, 31}, {1, 1}, {1, 2}, {1, 3}});
    auto ts = day_axis(date(2024, 12, 16), 31, year.get(), week.get());
    LONG n = 0;
    ts->GetWorkDays(date(2024, 12, 23), date(2025, 1, 6), &n);
    EXPECT_EQ(n, 6);
    ts->GetHolidays(date(2024, 12, 23), date(2025, 1, 6), &n);
    EXPECT_EQ(n, 8);
    DATE t = 0;
    LONG id = 0;
    ts->GetID(date(2024, 12, 30), 0, &id);
    ts->GetTime(id + 1, 0, &t);
    EXPECT_EQ(t, date(2025, 1, 6));  // the next working day after the year-end holidays

    // The same term in 4-hour slots: two working slots a day (08:00-16:00).
    auto hours = make_scale();
    ASSERT_EQ(hours->CreateFromDays(date(2024, 12, 16), 31, year.get(), week.get(), 1, 4), S_OK);
    hours->GetWorkDays(date(2024, 12, 23), date(2025, 1, 6), &n);
    EXPECT_EQ(n, 12);
}

TEST_F(TimeScaleTest, SetWorkDaysCountsSlots)
{
    auto week = weekend_master();
    auto ts = day_axis(date(2024, 4, 1), 30, nullptr, week.get());
    LONG days = 0;
    EXPECT_EQ(ts->SetWorkDays(5), S_OK);
    ts->get_Days(&days);
    EXPECT_EQ(days, 5);
    auto saturday = day_axis(date(2024, 4, 6), 30, nullptr, week.get());
    EXPECT_EQ(saturday->SetWorkDays(5), S_OK);
    saturday->get_Days(&days);
    EXPECT_EQ(days, 7);

    // Every day a holiday: the search gives up instead of running on for ever.
    auto all = create<IWMaster>(CLSID_WMaster);
    for (SHORT d = 0; d < 7; ++d)
        all->put_IsHoliday(d, -1, 1);
    auto never = day_axis(date(2024, 4, 1), 30, nullptr, all.get());
    EXPECT_EQ(never->SetWorkDays(3), E_FAIL);
    never->get_Days(&days);
    EXPECT_EQ(days, 30);
}

}  // namespace
}  // namespace chrono_test

namespace chrono_test {
namespace {

// Every unit and slot length, on an axis of today's era and on one that starts before
// 1899-12-30: raw slots and dates convert both ways (also within half a second of a slot's
// start), and the working-slot numbering agrees with the tables.
struct Geometry {
    SHORT unit, scale;
};

class EveryGeometry : public TimeScaleTest, public ::testing::WithParamInterface<Geometry> {};

TEST_P(EveryGeometry, ConvertsBothWaysInBothNumberings)
{
    const Geometry g = GetParam();
    auto week = weekend_master();
    for (DATE start : {date(2024, 4, 5, 0), date(1899, 12, 25)}) {
        auto ts = make_scale();
        ASSERT_EQ(ts->CreateFromDays(start, 7, nullptr, week.get(), g.unit, g.scale), S_OK);
        LONG units = 0;
        ts->get_Units(&units);
        const LONG per_day = chronoruler::Axis(g.unit, g.scale, start).slots_per_day();
        ASSERT_EQ(units, 7 * per_day);
        const double slot_days = 1.0 / per_day;
        for (LONG z = -per_day; z <= units + per_day; ++z) {
            DATE t = 0;
            ts->GetTime(z, 1, &t);
            EXPECT_NEAR(chronoruler::to_linear(t) - chronoruler::to_linear(start), z * slot_days, 1e-9) << z;
            for (double nudge : {0.0, 0.4 / 86400, -0.4 / 86400}) {
                LONG id = 0;
                ts->GetID(chronoruler::from_linear(chronoruler::to_linear(t) + nudge), 1, &id);
                ASSERT_EQ(id, z) << "slot " << z << " nudge " << nudge;
            }
        }
        LONG working = 0;
        ts->GetTimeCount(0, &working);
        EXPECT_GT(working, 0);
        EXPECT_LT(working, units);
        for (LONG k = 0; k < working; ++k) {
            DATE t = 0;
            LONG raw = 0, back = -1;
            ts->GetTime(k, 0, &t);
            ts->GetHSkipID(k, &raw);
            EXPECT_EQ(t, ts->SlotToDate(raw));
            LONG holiday = 1;
            ts->get_IsHoliday(raw, &holiday);
            EXPECT_EQ(holiday, 0);
            ts->GetID(t, 0, &back);
            ASSERT_EQ(back, k);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Geometries, EveryGeometry,
                         ::testing::Values(Geometry{0, 1}, Geometry{1, 1}, Geometry{1, 2}, Geometry{1, 3},
                                           Geometry{1, 4}, Geometry{1, 6}, Geometry{1, 8}, Geometry{1, 12},
                                           Geometry{2, 1}, Geometry{2, 2}, Geometry{2, 3}, Geometry{2, 4},
                                           Geometry{2, 6}, Geometry{2, 10}, Geometry{2, 12}, Geometry{2, 15},
                                           Geometry{2, 20}, Geometry{2, 30}),
                         [](const auto& info) {
                             return std::string(info.param.unit == 0   ? "day"
                                                : info.param.unit == 1 ? "hour"
                                                                       : "minute") +
                                    std::to_string(info.param.scale);
                         });

}  // namespace
}  // namespace chrono_test

namespace chrono_test {
namespace {

// Slots and dates far outside any calendar answer without failing: a date that cannot be split
// is no holiday of the masters, and conversions saturate instead of overflowing.
TEST_F(TimeScaleTest, ExtremeSlotsAndDates)
{
    auto week = weekend_master();
    auto year = year_master({{1, 1}});
    auto ts = make_scale();
    ASSERT_EQ(ts->CreateFromDays(date(2024, 1, 1), 10, year.get(), week.get(), 2, 1), S_OK);
    LONG v = -1;
    for (LONG slot : {std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::min(), -1}) {
        EXPECT_EQ(ts->get_IsHoliday(slot, &v), S_OK);
        DATE t = 0;
        EXPECT_EQ(ts->GetTime(slot, 1, &t), S_OK);
    }
    LONG id = 0;
    for (DATE t : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(), 1e12}) {
        EXPECT_EQ(ts->GetID(t, 1, &id), S_OK);
        ts->GetID(t, 0, &id);
        EXPECT_EQ(ts->get_IsHolidayDateTime(t, &v), S_OK);
        ts->GetWorkDays(date(2024, 1, 1), t, &v);
    }
    EXPECT_EQ(ts->GetID(1e300, 1, &id), S_OK);
    EXPECT_EQ(id, std::numeric_limits<LONG>::max());
}

}  // namespace
}  // namespace chrono_test
