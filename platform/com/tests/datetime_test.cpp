#include <platform/com.h>

#include <gtest/gtest.h>

#include <ctime>

using platform::DateTime;
using platform::DateTimeSpan;

namespace {

TEST(DateTimeValue, FieldsOfValidAndInvalidValues)
{
    DateTime d(2024, 2, 29, 13, 45, 30);
    ASSERT_TRUE(d.valid());
    EXPECT_EQ(d.GetYear(), 2024);
    EXPECT_EQ(d.GetMonth(), 2);
    EXPECT_EQ(d.GetDay(), 29);
    EXPECT_EQ(d.GetHour(), 13);
    EXPECT_EQ(d.GetMinute(), 45);
    EXPECT_EQ(d.GetSecond(), 30);
    EXPECT_EQ(d.GetDayOfWeek(), 5);  // Thursday: Sunday is 1
    EXPECT_EQ(d.GetDayOfYear(), 60);

    DateTime bad(2023, 2, 29, 0, 0, 0);
    EXPECT_EQ(bad.GetStatus(), DateTime::Status::invalid);
    EXPECT_EQ(bad.GetYear(), -1);
    EXPECT_EQ(bad.Format(u"%Y"), u"Invalid DateTime");
    EXPECT_EQ(d.SetDate(2023, 13, 1), 1);
    EXPECT_FALSE(d.valid());
    EXPECT_EQ(d.SetDate(1800, 1, 1), 0);
    EXPECT_EQ(d.GetDayOfWeek(), 4);  // Wednesday
    EXPECT_TRUE(DateTime::null().Format(u"%Y").empty());
    EXPECT_FALSE(DateTime(3e6).valid());
}

TEST(DateTimeValue, ArithmeticAndOrderAcrossDayZero)
{
    const DateTime before(1899, 12, 29, 6, 0, 0);  // -1.25
    EXPECT_DOUBLE_EQ(before.value(), -1.25);
    const DateTime later = before + DateTimeSpan(0, 20, 0, 0);  // 1899-12-30 02:00
    EXPECT_NEAR(later.value(), 2.0 / 24, 1e-12);
    EXPECT_LT(before, later);
    EXPECT_LT(DateTime(-1.0), before);  // 1899-12-29 00:00 is earlier than 06:00 the same day
    const DateTimeSpan gap = later - before;
    EXPECT_NEAR(gap.GetTotalHours(), 20.0, 1e-9);
    EXPECT_EQ(gap.GetHours(), 20);
    EXPECT_EQ((later - DateTimeSpan(1.0)).GetDay(), 29);
    const DateTime far_back = DateTime(1899, 12, 30, 0, 0, 0) - DateTimeSpan(3, 6, 0, 0);
    EXPECT_EQ(far_back.Format(u"%Y-%m-%d %H:%M"), u"1899-12-26 18:00");

    const DateTimeSpan s(1, 2, 3, 4);
    EXPECT_EQ(s.GetDays(), 1);
    EXPECT_EQ(s.GetHours(), 2);
    EXPECT_EQ(s.GetMinutes(), 3);
    EXPECT_EQ(s.GetSeconds(), 4);
    EXPECT_NEAR(s.GetTotalSeconds(), 93784.0, 1e-6);

    EXPECT_FALSE((DateTime::invalid() + s).valid());
    EXPECT_FALSE((later - DateTime::invalid()).valid());
}

TEST(DateTimeValue, FormatsFieldsAroundAnyText)
{
    const DateTime d(2024, 3, 5, 9, 7, 3);
    EXPECT_EQ(d.Format(u"%Y年%m月%d日"), u"2024年03月05日");
    EXPECT_EQ(d.Format(u"%#m/%#d %H:%M:%S %p %A %b %j %%"), u"3/5 09:07:03 AM Tuesday Mar 065 %");
    EXPECT_EQ(d.Format(u"%q"), u"%q");  // unknown directives stay text
    EXPECT_EQ(d.Format(), u"2024/03/05 9:07:03");
}

TEST(DateTimeValue, NowTodayAndParsing)
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    const DateTime now = DateTime::now();
    const DateTime today = DateTime::today();
    ASSERT_TRUE(now.valid());
    EXPECT_EQ(today.GetHour(), 0);
    EXPECT_EQ(today.GetMinute(), 0);
    EXPECT_LE(today, now);
    EXPECT_LT((now - today).GetTotalDays(), 1.0);
    EXPECT_EQ(today.GetYear(), tm.tm_year + 1900);

    DateTime p;
    EXPECT_TRUE(p.ParseDateTime(u"2001/2/3 4:05:06"));
    EXPECT_EQ(p.Format(u"%Y %m %d %H %M %S"), u"2001 02 03 04 05 06");
    EXPECT_FALSE(p.ParseDateTime(u"not a date"));
    EXPECT_FALSE(p.valid());

    platform::Variant v = platform::Variant::from_date(45351.5);
    EXPECT_EQ(DateTime(v.get()).GetHour(), 12);
    EXPECT_FALSE(DateTime(platform::Variant(u"junk").get()).valid());
    SYSTEMTIME st{};
    ASSERT_TRUE(DateTime(2024, 2, 29, 1, 2, 3).GetAsSystemTime(st));
    EXPECT_EQ(st.wDay, 29);
    EXPECT_EQ(st.wDayOfWeek, 4);
}

}  // namespace
