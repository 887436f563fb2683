// The activity's dates, terms, work, progress and rescheduling against the real time scale of
// days from 2024-04-01 (column 0), holidays included.
#include "fake_network.h"
#include "test_dates.h"

namespace schedra_test {
namespace {

using schedra::CProjAct;
using schedra::CProjNode;


// Gives each test a 100-column scale of one day a column, with kDay0 at column 0, and one activity
// from column 0 to column 10. Tests set the nodes' columns and dates separately, because some
// results follow the columns (ActualSet) and others the dates (RecalcDays, get_EndID).
class ActTermsTest : public NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        doc->add_time_scale(100);
        scale = doc->time_scale;
        // A fatal failure here leaves SetUp before the nodes exist; GoogleTest then skips the test
        // body, so act is not used while null.
        ASSERT_EQ(scale->CreateFromDays(kDay0, 100, nullptr, nullptr, 0, 1), S_OK);
        start = layer->add_node(0, 0, 1, kDay0);
        end = layer->add_node(10, 0, 1, kDay0 + 10);
        act = layer->add_act(start, end);
    }
    void place(LONG s, LONG e)
    {
        start->put_HorzID(s);
        end->put_HorzID(e);
    }
    // Sets the dates only. The end node keeps its HorzID of 10 when its date moves to another day,
    // which DatesColumnsAndSystemDates relies on.
    void dates(DATE from, DATE to)
    {
        start->put_Date(from);
        end->put_Date(to);
    }
    ComPtr<IQTimeScale> scale;
    CProjNode* start = nullptr;
    CProjNode* end = nullptr;
    CProjAct* act = nullptr;
};

TEST_F(ActTermsTest, RecalcDaysCountsContinuousDaysInTheScalesUnit)
{
    struct Case {
        SHORT unit, per_column;
        DATE from, to;
        LONG days;
    };
    // Part columns are dropped, but a tiny shortfall still counts as whole: 5 hours at 2 a column
    // is 2.5 and gives 2, 95 minutes at 30 a column gives 3, while 5 hours less 1e-7 day (about 9
    // ms) still gives 5.
    const Case cases[] = {
        {0, 1, kDay0, kDay0 + 3, 3},
        {0, 1, kDay0, kDay0 + 2.9999999, 3},  // a fraction of a second short
        {0, 1, kDay0 + 3, kDay0, -3},
        {0, 1, -1.25, -0.25, 1},  // before the epoch: continuous counts -0.75 and 0.25
        {1, 2, kDay0, kDay0 + 5.0 / 24, 2},
        {1, 1, kDay0, kDay0 + 5.0 / 24 - 1e-7, 5},
        {2, 30, kDay0, kDay0 + 95.0 / 1440, 3},
    };
    for (const auto& c : cases) {
        scale->put_TimeUnit(c.unit);
        scale->put_TimeScale(c.per_column);
        dates(c.from, c.to);
        act->RecalcDays();
        EXPECT_EQ(act->values().days, c.days) << c.unit << " " << c.to;
    }
    // Day unit with IsWorkDays and not across holidays: the work follows the days.
    scale->put_TimeUnit(0);
    // The last case left the scale at 30 minutes a column, so both settings go back to one day a
    // column.
    scale->put_TimeScale(1);
    act->put_IsWorkDays(1);
    dates(kDay0, kDay0 + 3);
    act->RecalcDays();
    EXPECT_EQ(act->values().work, 3);
    // Across holidays it follows the working days.
    scale->put_IsHoliday(1, 1);
    act->put_IsAccrossHoliday(1);
    act->RecalcDays();
    // The span covers columns 0, 1 and 2, and column 1 is now a holiday: 3 - 1 = 2.
    EXPECT_EQ(act->values().workdays, 2);
    EXPECT_EQ(act->values().work, 2);
}

TEST_F(ActTermsTest, TermsAndWorkInTimeUnits)
{
    scale->put_IsHoliday(2, 1);
    scale->put_IsHoliday(3, 1);
    dates(kDay0, kDay0 + 10);
    act->RecalcDays();
    LONG v = 0;
    EXPECT_EQ(act->get_Term(&v), S_OK);
    EXPECT_EQ(v, 10);
    EXPECT_EQ(act->get_TermWithoutHoliday(&v), S_OK);
    EXPECT_EQ(v, 8);
    act->put_Work(6);
    // The float is the term less the work, 10 - 6 = 4. Once the activity goes across holidays it
    // starts from the 8 working days instead, 8 - 6 = 2.
    act->get_Float(&v);
    EXPECT_EQ(v, 4);
    act->put_IsAccrossHoliday(1);
    act->get_Float(&v);
    EXPECT_EQ(v, 2);

    // Two hours a column: work is stored in columns and read in hours.
    scale->put_TimeUnit(1);
    scale->put_TimeScale(2);
    // Whole columns only: 7 / 2 is stored as 3 and read back as 3 * 2 = 6, so the odd hour is
    // lost.
    act->put_Work(7);
    EXPECT_EQ(act->values().work, 3);
    act->get_Work(&v);
    EXPECT_EQ(v, 6);
}

TEST_F(ActTermsTest, DatesColumnsAndSystemDates)
{
    // The 0.4 s past the second tells the two getters apart: get_StartDate returns it untouched,
    // get_SysStartDate rounds it away.
    dates(kDay0 + 0.25 + 0.4 / 86400, kDay0 + 4);
    DATE d = 0;
    act->get_StartDate(&d);
    EXPECT_DOUBLE_EQ(d, kDay0 + 0.25 + 0.4 / 86400);
    platform::Variant sys;
    ASSERT_EQ(act->get_SysStartDate(sys.put()), S_OK);
    EXPECT_EQ(sys.get().vt, VT_DATE);
    EXPECT_NEAR(sys.get().date, kDay0 + 0.25, 1e-9);  // whole seconds
    VARIANT in{};
    in.vt = VT_DATE;
    // Rounding goes to the nearest second, not down: 0.7 s is stored as 1 s.
    in.date = kDay0 + 6 + 0.7 / 86400;
    EXPECT_EQ(act->put_SysEndDate(in), S_OK);
    end->get_Date(&d);
    EXPECT_NEAR(d, kDay0 + 6 + 1.0 / 86400, 1e-9);
    LONG id = 0;
    EXPECT_EQ(act->get_EndID(&id), S_OK);
    EXPECT_EQ(id, 6);  // the column of the end node's date, not its HorzID (10)
    act->get_StartID(&id);
    EXPECT_EQ(id, 0);

    // Without nodes.
    auto bare = CProjAct::make();
    bare->put_Layer(layer_unknown());
    platform::Variant empty;
    EXPECT_EQ(bare->get_SysEndDate(empty.put()), S_OK);
    EXPECT_EQ(empty.get().vt, VT_EMPTY);
    EXPECT_EQ(bare->get_EndID(&id), S_OK);
    // -1 stands for a missing node, since 0 is a real column.
    EXPECT_EQ(id, -1);
    EXPECT_EQ(bare->get_StartID(&id), S_OK);
    EXPECT_EQ(id, -1);
    // With no node to take the date, the end setter answers S_FALSE but the start setter S_OK.
    EXPECT_EQ(bare->put_EndDate(kDay0), S_FALSE);
    EXPECT_EQ(bare->put_StartDate(kDay0), S_OK);
}

TEST_F(ActTermsTest, ActualSetGivesTheProgressRatio)
{
    struct Case {
        LONG s, e, c;
        SHORT ratio;
    };
    // The ratio is (c - s) / (e - s) in percent, rounded to nearest and held to 0..100: 1 of 3
    // columns gives 33, 2 of 3 gives 67. The last case has no length to divide by and counts as
    // done, 100.
    const Case cases[] = {{10, 20, 15, 50}, {10, 20, 20, 100}, {10, 20, 25, 100}, {10, 20, 10, 0},
                          {10, 20, 5, 0},   {0, 3, 1, 33},     {0, 3, 2, 67},     {10, 10, 12, 100}};
    for (const auto& c : cases) {
        place(c.s, c.e);
        EXPECT_EQ(act->ActualSet(c.c), S_OK);
        EXPECT_EQ(act->values().ratio, c.ratio) << c.s << " " << c.e << " " << c.c;
    }
}

TEST_F(ActTermsTest, RescheduleReplansTheRemainingWork)
{
    place(0, 10);
    act->put_Work(10);
    act->put_Ratio(30);
    // The activity's own start and end columns are refused, and the work must stay at 10.
    for (LONG c : {0L, 10L}) EXPECT_EQ(act->Reschedule(kDay0 + 4, c), S_FALSE);
    EXPECT_EQ(act->values().work, 10);
    EXPECT_EQ(act->Reschedule(kDay0 + 4, 4), S_OK);
    EXPECT_EQ(act->values().work, 11);  // 7 left + 4 elapsed
    // Across holidays the elapsed time is in working days.
    scale->put_IsHoliday(1, 1);
    act->put_IsAccrossHoliday(1);
    // The earlier call left the work at 11, so it is set back to 10. The ratio is still 30, which
    // leaves 7; columns 0 to 3 hold 3 working days, and 7 + 3 = 10.
    act->put_Work(10);
    act->Reschedule(kDay0 + 4, 4);
    EXPECT_EQ(act->values().work, 10);
}

TEST_F(ActTermsTest, GetNextNodeIDInEveryMode)
{
    place(3, 9);
    act->put_Work(4);
    struct Case {
        SHORT mode;
        LONG show;
        LONG n;
        HRESULT hr;
    };
    // Without holidays every column is a working column.
    const Case plain[] = {{0, 1, 6, S_OK}, {0, 0, 6, S_OK}, {1, 0, 4, S_OK}, {1, 1, 4, S_OK},
                          {2, 1, 4, S_OK}, {2, 0, 4, S_OK}, {3, 1, 4, S_OK}};
    for (const auto& c : plain) {
        doc->show_holiday = c.show;
        // A value no case expects, so a call that leaves n unwritten is noticed.
        LONG n = -99;
        EXPECT_EQ(act->GetNextNodeID(c.mode, &n), c.hr) << c.mode << " " << c.show;
        EXPECT_EQ(n, c.n) << c.mode << " " << c.show;
    }
    // Holidays at columns 5 and 6: four working days from column 3 end after column 8.
    scale->put_IsHoliday(5, 1);
    scale->put_IsHoliday(6, 1);
    doc->show_holiday = 1;
    LONG n = 0;
    act->GetNextNodeID(1, &n);
    // The work takes columns 3, 4, 7 and 8, so the end falls on column 9, and 9 - 3 = 6.
    EXPECT_EQ(n, 6);
    // A work that lands beyond the scale's columns finds nothing in mode 2.
    place(3, 3);
    act->put_Work(-200);
    doc->show_holiday = 0;
    EXPECT_EQ(act->GetNextNodeID(2, &n), S_FALSE);
    // n held 6 from the call before, so the 0 shows that a search without a result clears the
    // output.
    EXPECT_EQ(n, 0);
}

TEST_F(ActTermsTest, MissingObjectsFailWithoutChanges)
{
    // The activity reaches the time scale through its layer's document, so this one assignment
    // takes both away.
    layer->document = nullptr;
    LONG v = 5;
    EXPECT_EQ(act->get_Term(&v), E_FAIL);
    // The output is cleared on failure too; the 5 it held does not survive.
    EXPECT_EQ(v, 0);
    EXPECT_EQ(act->get_TermWithoutHoliday(&v), E_FAIL);
    EXPECT_EQ(act->put_Term(3), E_FAIL);
    EXPECT_EQ(act->put_TermWithoutHoliday(3), E_FAIL);
    EXPECT_EQ(act->Reschedule(kDay0 + 4, 4), E_FAIL);
    EXPECT_EQ(act->GetNextNodeID(1, &v), E_FAIL);
    act->put_Work(7);  // unscaled without a time scale
    act->get_Work(&v);
    EXPECT_EQ(v, 7);
    // Without a scale RecalcDays keeps the old day count, while the working days read 0.
    const LONG days = act->values().days;
    act->RecalcDays();
    EXPECT_EQ(act->values().days, days);
    EXPECT_EQ(act->values().workdays, 0);

    auto bare = CProjAct::make();
    EXPECT_EQ(bare->ActualSet(3), E_FAIL);
    EXPECT_EQ(bare->Reschedule(kDay0, 1), E_FAIL);
}

TEST_F(ActTermsTest, TermPutRefusesMovesBeyondItsLimit)
{
    act->RecalcDays();
    // The end is at column 10, so this term would move it by 32001 columns. The refusal is
    // S_FALSE, not an error code, and the node stays where it was.
    EXPECT_EQ(act->put_Term(32011), S_FALSE);
    LONG column = 0;
    end->get_HorzID(&column);
    EXPECT_EQ(column, 10);
    // An accepted term moves the end node, updates the day count and marks the activity as
    // changed.
    EXPECT_EQ(act->put_Term(13), S_OK);
    end->get_HorzID(&column);
    EXPECT_EQ(column, 13);
    EXPECT_EQ(act->values().days, 13);
    EXPECT_EQ(act->IsDirty(), S_OK);
}

TEST_F(ActTermsTest, TermWithoutHolidayPutCountsWorkingColumns)
{
    scale->put_IsHoliday(2, 1);
    scale->put_IsHoliday(3, 1);
    act->RecalcDays();
    struct Case {
        LONG show, term, column;
    };
    // With holiday columns shown the end skips them; without, columns are working days already.
    const Case cases[] = {{1, 10, 12}, {0, 7, 7}};
    // With holidays shown, 10 working columns from column 0 pass over columns 2 and 3, so the end
    // lands on 10 + 2 = 12. The second case starts from there and pulls the end back to 7.
    for (const auto& c : cases) {
        doc->show_holiday = c.show;
        EXPECT_EQ(act->put_TermWithoutHoliday(c.term), S_OK);
        LONG column = 0;
        end->get_HorzID(&column);
        EXPECT_EQ(column, c.column);
    }
}

}  // namespace
}  // namespace schedra_test
