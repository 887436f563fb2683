// The arithmetic of the axis: linear day values, slot <-> date conversion for every unit, and
// the slot geometry.
#include <platform/com/datetime.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "test_util.h"
#include "time_axis.h"

namespace {

using chrono_test::date;
using chronoruler::Axis;
using chronoruler::from_linear;
using chronoruler::to_linear;

TEST(LinearDay, NegativeDatesCountTheirFractionForwards)
{
    // 1899-12-29 06:00 is stored as -1.25 but lies at -0.75 on the continuous scale.
    EXPECT_DOUBLE_EQ(to_linear(-1.25), -0.75);
    EXPECT_DOUBLE_EQ(from_linear(-0.75), -1.25);
    EXPECT_DOUBLE_EQ(to_linear(2.5), 2.5);
    EXPECT_DOUBLE_EQ(from_linear(2.5), 2.5);
    // -0.5 and 0.5 are the same moment (noon of day zero); the linear value is 0.5.
    EXPECT_DOUBLE_EQ(to_linear(-0.5), 0.5);
    for (double v : {-3.0, -2.999, -700.5, 0.0, 45000.75})
        EXPECT_NEAR(from_linear(to_linear(v)), v, 1e-9) << v;
}

TEST(LinearDay, HalfSecondEquality)
{
    const DATE t = date(2024, 4, 1, 12);
    EXPECT_TRUE(chronoruler::same_moment(t, t + 0.4 / 86400));
    EXPECT_FALSE(chronoruler::same_moment(t, t + 0.6 / 86400));
    EXPECT_FALSE(chronoruler::before(t, t + 0.4 / 86400));
    EXPECT_TRUE(chronoruler::before(t, t + 0.6 / 86400));
    EXPECT_TRUE(chronoruler::after(t + 0.6 / 86400, t));
}

struct SlotCase {
    LONG unit, scale;
    LONG slot;
    int y, m, d, h, mi;
};

class SlotToDate : public ::testing::TestWithParam<SlotCase> {};

TEST_P(SlotToDate, MapsBothWays)
{
    const SlotCase& c = GetParam();
    const Axis axis(c.unit, c.scale, date(2024, 4, 1));
    const DATE expected = date(c.y, c.m, c.d, c.h, c.mi);
    EXPECT_NEAR(axis.slot_to_date(c.slot), expected, 1e-9);
    EXPECT_EQ(axis.date_to_slot(expected), c.slot);
}

INSTANTIATE_TEST_SUITE_P(
    Units, SlotToDate,
    ::testing::Values(SlotCase{0, 1, 0, 2024, 4, 1, 0, 0}, SlotCase{0, 1, 30, 2024, 5, 1, 0, 0},
                      SlotCase{0, 1, -1, 2024, 3, 31, 0, 0}, SlotCase{0, 1, -366, 2023, 4, 1, 0, 0},
                      SlotCase{1, 4, 7, 2024, 4, 2, 4, 0}, SlotCase{1, 4, -1, 2024, 3, 31, 20, 0},
                      SlotCase{1, 1, 25, 2024, 4, 2, 1, 0}, SlotCase{1, 12, 3, 2024, 4, 2, 12, 0},
                      SlotCase{2, 15, 97, 2024, 4, 2, 0, 15}, SlotCase{2, 30, 47, 2024, 4, 1, 23, 30},
                      SlotCase{2, 1, 1441, 2024, 4, 2, 0, 1}, SlotCase{2, 20, -2, 2024, 3, 31, 23, 20}));

TEST(SlotToDate, SumsDividedParts)
{
    // days, then hours / 24, then minutes / 1440, then the start: bit for bit.
    EXPECT_EQ(Axis(2, 10, 0.0).slot_to_date(1), 10 / 1440.0);
    EXPECT_EQ(Axis(2, 10, 0.0).slot_to_date(145), 1.0 + 10 / 1440.0);
    EXPECT_EQ(Axis(2, 5, 0.0).slot_to_date(-1), from_linear(-5 / 1440.0));
}

TEST(SlotToDateNegative, BeforeDayZero)
{
    // An axis that starts before 1899-12-30 steps through the fold of the DATE scale.
    const Axis axis(1, 6, date(1899, 12, 28));
    for (LONG z = -8; z < 16; ++z) {
        const DATE t = axis.slot_to_date(z);
        EXPECT_EQ(axis.date_to_slot(t), z) << z;
        EXPECT_NEAR(to_linear(t) - to_linear(date(1899, 12, 28)), z * 0.25, 1e-9) << z;
    }
    EXPECT_NEAR(axis.slot_to_date(7), date(1899, 12, 29, 18), 1e-9);
    EXPECT_NEAR(axis.slot_to_date(9), date(1899, 12, 30, 6), 1e-9);
}

TEST(DateToSlot, RoundingRules)
{
    const Axis hours(1, 4, date(2024, 4, 1));
    EXPECT_EQ(hours.date_to_slot(date(2024, 4, 2, 5, 59)), 7);  // 29 h / 4 + 0.5 = 7.75
    EXPECT_EQ(hours.date_to_slot(date(2024, 4, 2, 6, 0)), 8);   // 30 h / 4 + 0.5 = 8.0
    const Axis days(0, 1, date(2024, 4, 1));
    EXPECT_EQ(days.date_to_slot(date(2024, 3, 31, 12)), 0);  // truncation toward zero
    EXPECT_EQ(days.date_to_slot(date(2024, 3, 31)), -1);
    // Within half a second of the next day counts as the next day.
    EXPECT_EQ(days.date_to_slot(date(2024, 4, 2) - 0.3 / 86400), 1);
    EXPECT_EQ(days.date_to_slot(date(2024, 4, 2) - 0.7 / 86400), 0);
}

TEST(Geometry, SlotsPerDayAndShift)
{
    EXPECT_EQ(Axis(0, 1, 0).slots_per_day(), 1);
    EXPECT_EQ(Axis(1, 4, 0).slots_per_day(), 6);
    EXPECT_EQ(Axis(2, 15, 0).slots_per_day(), 96);
    // A length that makes no axis never divides: no slots per day, every slot at the start.
    EXPECT_EQ(Axis(1, 30, 0).slots_per_day(), 0);
    EXPECT_EQ(Axis(2, 0, 0).slots_per_day(), 0);
    EXPECT_EQ(Axis(2, 0, 100.0).slot_to_date(55), 100.0);
    EXPECT_EQ(Axis(7, 1, 100.0).date_to_slot(200.0), 0);
    // A start one day earlier moves slot numbers up by one day of slots.
    EXPECT_EQ(Axis(0, 1, date(2024, 4, 10)).slot_shift(date(2024, 4, 9)), 1);
    EXPECT_EQ(Axis(1, 4, date(2024, 4, 10)).slot_shift(date(2024, 4, 9)), 6);
    EXPECT_EQ(Axis(0, 1, date(2024, 4, 10)).slot_shift(date(2024, 4, 12)), -2);
}

TEST(Geometry, AllowedLengths)
{
    for (LONG s : {1, 2, 3, 4, 6, 8, 12})
        EXPECT_TRUE(chronoruler::scale_allowed(1, s)) << s;
    for (LONG s : {0, 5, 7, 24, -1})
        EXPECT_FALSE(chronoruler::scale_allowed(1, s)) << s;
    for (LONG s : {1, 2, 3, 4, 6, 10, 12, 15, 20, 30})
        EXPECT_TRUE(chronoruler::scale_allowed(2, s)) << s;
    for (LONG s : {5, 8, 60})
        EXPECT_FALSE(chronoruler::scale_allowed(2, s)) << s;
    EXPECT_TRUE(chronoruler::scale_allowed(0, 1));
    EXPECT_FALSE(chronoruler::scale_allowed(0, 2));
    EXPECT_FALSE(chronoruler::scale_allowed(3, 1));
    // Any length with at least one slot a day makes a workable axis (stored or set up).
    for (auto [unit, scale] : {std::pair{0, 2}, {1, 5}, {1, 24}, {2, 5}, {2, 60}})
        EXPECT_TRUE(chronoruler::axis_usable(unit, scale)) << unit << "/" << scale;
    for (auto [unit, scale] : {std::pair{0, 0}, {1, 25}, {1, -4}, {2, 61}, {3, 1}})
        EXPECT_FALSE(chronoruler::axis_usable(unit, scale)) << unit << "/" << scale;
    EXPECT_TRUE(chronoruler::term_allowed(1, 1, 40000));  // cut back to the slot limit
    EXPECT_FALSE(chronoruler::term_allowed(0, 1, 32001));
    EXPECT_FALSE(chronoruler::term_allowed(1, 1, -1));
}

TEST(Calendar, DaysAndKeys)
{
    const auto f = chronoruler::split_date(date(2024, 4, 1, 13, 15));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->weekday, 1);  // Monday
    EXPECT_EQ(f->hour, 13);
    EXPECT_EQ(f->minute, 15);
    EXPECT_EQ(*chronoruler::make_date(2024, 2, 29), date(2024, 2, 29));
    EXPECT_EQ(*chronoruler::make_date(1899, 12, 29), -1.0);
    EXPECT_FALSE(chronoruler::make_date(2023, 2, 29));
    EXPECT_FALSE(chronoruler::make_date(2024, 13, 1));
}

// A walk over slots splits each date into a day number and a second, and works the calendar
// fields out once per day (moving them on by next_day): together they must give split_date's
// fields for every slot, across midnight rounding, day zero, month and year ends and the ends
// of the date range.
TEST(Calendar, DaySplitAgreesWithSplitDate)
{
    auto check = [](DATE t, chronoruler::DateFields& walked, std::int64_t& day, bool& known) {
        const auto f = chronoruler::split_date(t);
        const auto ds = chronoruler::split_day_second(t);
        ASSERT_EQ(f.has_value(), ds.has_value()) << t;
        if (!f) return;
        if (known && ds->day == day + 1)
            chronoruler::next_day(walked);
        else if (!known || ds->day != day)
            walked = chronoruler::day_fields(ds->day);
        day = ds->day;
        known = true;
        EXPECT_EQ(ds->day, chronoruler::day_key(f->year, f->month, f->day)) << t;
        EXPECT_EQ((std::array{walked.year, walked.month, walked.day, walked.weekday}),
                  (std::array{f->year, f->month, f->day, f->weekday}))
            << t;
        EXPECT_EQ((std::array{ds->second / 3600, ds->second / 60 % 60}), (std::array{f->hour, f->minute})) << t;
    };
    const DATE dates[] = {0.0, -0.0, 1.0 - 1e-7, -1.0 + 1e-7, -1.5, -1.9999999, 2.9999999, 0.5 / 86400,
                          -0.5 / 86400, 1.5 / 86400, -657434.0, -657434.99999, -657435.0, 2958465.0,
                          2958465.99999, 2958465.999999, 2958466.0, std::nan("")};
    for (const DATE t : dates) {
        chronoruler::DateFields walked{};
        std::int64_t day = 0;
        bool known = false;
        check(t, walked, day, known);
    }
    // Slots in order over axes that start at odd moments, cross day zero and year ends.
    struct Walk {
        LONG unit, scale;
        DATE start;
        LONG slot_count;
    };
    const Walk walks[] = {{0, 1, date(1899, 12, 1) + 0.3, 100},
                          {0, 1, date(2023, 12, 20), 800},
                          {1, 1, -3.75, 200},
                          {1, 3, date(2024, 2, 27) + 0.999999, 100},
                          {2, 15, -0.5 + 1.0 / 7, 600},
                          {2, 1, date(2024, 12, 31) + 23.0 / 24, 120}};
    for (const Walk& w : walks) {
        const Axis axis(w.unit, w.scale, w.start);
        chronoruler::DateFields walked{};
        std::int64_t day = 0;
        bool known = false;
        for (LONG a = -3; a < w.slot_count; ++a)
            check(axis.slot_to_date(a), walked, day, known);
    }
}

}  // namespace
