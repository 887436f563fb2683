#include <common/date_format.h>
#include <common/date_name.h>

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <ctime>
#include <string>

namespace {

using common::FormatDate;

// Days since 1899-12-30 for a civil date, written independently of the formatter.
DATE make_date(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    const int a = (14 - m) / 12;
    const long yy = y + 4800 - a;
    const long mo = m + 12 * a - 3;
    const long jdn = d + (153 * mo + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    const double day = static_cast<double>(jdn - 2415019);  // JDN of 1899-12-30
    return day + (hh * 3600 + mm * 60 + ss) / 86400.0;
}

std::u16string fmt(DATE d, std::u16string_view pattern)
{
    return FormatDate(d, pattern);
}

TEST(DateFormat, TestDatesMatchTheAutomationCalendar)
{
    EXPECT_EQ(make_date(2000, 1, 1), 36526.0);
    EXPECT_EQ(make_date(1900, 1, 1, 12), 2.5);
}

struct EraCase {
    int y, m, d, hh, mi;
    std::u16string_view pattern;
    std::u16string_view expected;
};

TEST(DateFormat, ErasAroundTheirBoundaries)
{
    const EraCase cases[] = {
        {1989, 1, 7, 23, 59, u"%ggge年", u"昭和64年"},
        {1989, 1, 8, 0, 0, u"%ggge年", u"平成元年"},
        {1989, 1, 8, 0, 0, u"%gge/%ge", u"平元/H元"},
        {1989, 1, 7, 0, 0, u"%ge", u"S64"},
        {2019, 4, 30, 23, 59, u"%ggge年%m月", u"平成31年04月"},
        {2019, 5, 1, 0, 0, u"%ge", u"R元"},
        {2019, 5, 1, 0, 0, u"%ggge", u"令和元"},
        {2020, 1, 1, 0, 0, u"%gge", u"令2"},
        {1926, 6, 1, 0, 0, u"%ggge", u"昭和元"},
        {1925, 6, 1, 0, 0, u"%ggge", u"昭和0"},
        {1900, 6, 1, 0, 0, u"%ggge", u"昭和-25"},
        // Fiscal years: the era stays that of the date.
        {2019, 4, 10, 0, 0, u"%gggc", u"平成31年度"},
        {2019, 5, 10, 0, 0, u"%gggc", u"令和元年度"},
        {2020, 2, 10, 0, 0, u"%gggc", u"令和元年度"},
        {2021, 3, 31, 0, 0, u"%gggc", u"令和2年度"},
        {1989, 2, 1, 0, 0, u"%gggc", u"平成誤年度"},
        {1989, 1, 7, 0, 0, u"%gggc", u"昭和63年度"},
        {2019, 4, 30, 0, 0, u"%ggc/%gc", u"平31年度/H31年度"},
        {2024, 3, 31, 0, 0, u"%gy", u"2023年度"},
        {2024, 4, 1, 0, 0, u"%gy", u"2024年度"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d << " " << c.hh << ":" << c.mi);
        EXPECT_EQ(fmt(make_date(c.y, c.m, c.d, c.hh, c.mi), c.pattern), c.expected);
    }
}

TEST(DateFormat, EveryCodeOnOneDate)
{
    const DATE d = make_date(2024, 3, 5, 14, 7, 9);  // a Tuesday
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"%ggge", u"令和6"},
        {u"%gge", u"令6"},
        {u"%ge", u"R6"},
        {u"%mm", u"3"},
        {u"%dd", u"5"},
        {u"%aa", u"火"},
        {u"%AA", u"火曜日"},
        {u"%P", u"午後"},
        {u"%L", u"T"},
        {u"%l", u"t"},
        {u"%ggd", u"上旬"},
        {u"%gd", u"上"},
        {u"%gggc", u"令和5年度"},
        {u"%ggc", u"令5年度"},
        {u"%gc", u"R5年度"},
        {u"%gy", u"2023年度"},
        {u"%y", u"24"},
        {u"%Y", u"2024"},
        {u"%m", u"03"},
        {u"%d", u"05"},
        {u"%s", u"??"},
        {u"%b", u"Mar"},
        {u"%B", u"March"},
        {u"%w", u"2"},
        {u"%W", u"10"},
        {u"%a", u"Tue"},
        {u"%A", u"Tuesday"},
        {u"%H", u"14"},
        {u"%M", u"07"},
        {u"%S", u"09"},
        {u"%p", u"PM"},
        {u"%I", u"02"},
    };
    for (const auto& [pattern, expected] : cases) {
        SCOPED_TRACE(std::string(pattern.begin(), pattern.end()));
        EXPECT_EQ(fmt(d, pattern), expected);
    }
    EXPECT_EQ(fmt(d, u"%mm/%dd"), u"3/5");
    EXPECT_EQ(fmt(d, u"%m/%d"), u"03/05");
    EXPECT_EQ(fmt(make_date(1999, 1, 1), u"%y"), u"99");
    EXPECT_EQ(fmt(make_date(2005, 1, 1), u"%y"), u"05");
}

TEST(DateFormat, ThirdsOfTheMonth)
{
    const std::pair<int, std::u16string_view> cases[] = {{1, u"上旬"},  {10, u"上旬"}, {11, u"中旬"},
                                                         {20, u"中旬"}, {21, u"下旬"}, {31, u"下旬"}};
    for (const auto& [day, expected] : cases)
        EXPECT_EQ(fmt(make_date(2024, 1, day), u"%ggd"), expected) << day;
}

TEST(DateFormat, WeekdayNamesForAWholeWeek)
{
    // 2024-01-07 is a Sunday.
    const std::u16string_view kanji[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
    const std::u16string_view latin[] = {u"S", u"M", u"T", u"W", u"T", u"F", u"S"};
    for (int i = 0; i < 7; ++i) {
        const DATE d = make_date(2024, 1, 7 + i);
        EXPECT_EQ(fmt(d, u"%aa"), kanji[i]);
        EXPECT_EQ(fmt(d, u"%AA"), std::u16string(kanji[i]) + u"曜日");
        EXPECT_EQ(fmt(d, u"%L"), latin[i]);
    }
    EXPECT_EQ(fmt(make_date(2024, 1, 7), u"%L%l"), u"Ss");
    EXPECT_EQ(fmt(make_date(2024, 1, 3), u"%aa%AA"), u"水水曜日");
}

TEST(DateFormat, MorningAndAfternoon)
{
    EXPECT_EQ(fmt(make_date(2024, 1, 1, 0, 0), u"%P %H"), u"午前 00");
    EXPECT_EQ(fmt(make_date(2024, 1, 1, 11, 59), u"%P"), u"午前");
    EXPECT_EQ(fmt(make_date(2024, 1, 1, 12, 0), u"%P %I"), u"午後 12");
    EXPECT_EQ(fmt(make_date(2024, 1, 1, 13, 0), u"%P"), u"午後");
}

TEST(DateFormat, LibraryCodesAgreeWithTheCLocale)
{
    std::setlocale(LC_TIME, "C");
    // A spread of dates over several years, each at a different time of day.
    for (int i = 0; i < 800; ++i) {
        const int y = 1995 + i % 40, m = 1 + i % 12, d = 1 + (i * 7) % 28, hh = (i * 5) % 24, mi = (i * 13) % 60;
        std::tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = m - 1;
        t.tm_mday = d;
        t.tm_hour = hh;
        t.tm_min = mi;
        t.tm_sec = 30;
        t.tm_isdst = 0;
        std::tm norm = t;
        timegm(&norm);  // fills weekday and day of year
        char buf[128];
        std::strftime(buf, sizeof buf, "%b|%B|%w|%W|%a|%A|%H|%M|%S|%p|%I", &norm);
        const std::string expected(buf);
        const std::u16string got = fmt(make_date(y, m, d, hh, mi, 30), u"%b|%B|%w|%W|%a|%A|%H|%M|%S|%p|%I");
        ASSERT_EQ(std::string(got.begin(), got.end()), expected) << y << "-" << m << "-" << d;
    }
    EXPECT_EQ(fmt(make_date(2024, 1, 1), u"第%W週"), u"第01週");
    EXPECT_EQ(fmt(make_date(2023, 1, 1), u"第%W週"), u"第00週");
}

TEST(DateFormat, PercentSignsAndRescanning)
{
    const DATE monday = make_date(2024, 1, 1, 9, 5);
    EXPECT_EQ(fmt(monday, u"100%"), u"100");
    EXPECT_EQ(fmt(monday, u"%%"), u"%");
    EXPECT_EQ(fmt(monday, u"no codes here"), u"no codes here");
    EXPECT_EQ(fmt(monday, u""), u"");
    EXPECT_EQ(fmt(monday, u"%q%z 50%"), u"%q%z 50");  // unknown codes stay as text
    // "%a" gives "Mon"; the "%" before it then forms "%M", the minutes.
    EXPECT_EQ(fmt(monday, u"%%a"), u"05on");
    // The search order decides, not the position: "%mm" is replaced before "%m".
    EXPECT_EQ(fmt(monday, u"%m%mm"), u"011");
    // Printf-style directives mean nothing here.
    EXPECT_EQ(fmt(monday, u"%n%x%999999999d"), u"%n%x%999999999d");
}

TEST(DateFormat, DatesOutsideTheCalendarRange)
{
    const DATE too_early = make_date(99, 12, 31);
    const DATE too_late = make_date(10000, 1, 1);
    EXPECT_EQ(fmt(make_date(100, 1, 1), u"%Y"), u"100");
    EXPECT_EQ(fmt(make_date(9999, 12, 31, 23, 59, 59), u"%Y-%m-%d"), u"9999-12-31");
    for (DATE d : {too_early, too_late, 1e300, -1e300}) {
        EXPECT_EQ(fmt(d, u"%Y"), u"Invalid DateTime");
        EXPECT_EQ(fmt(d, u"plain"), u"Invalid DateTime");
        EXPECT_EQ(fmt(d, u""), u"");
        EXPECT_EQ(fmt(d, u"%"), u"");
    }
}

TEST(DateFormat, NegativeDatesCountTheTimeForward)
{
    // -1.25 is 1899-12-29 06:00: the fraction is the time of day whatever the sign.
    EXPECT_EQ(fmt(-1.25, u"%Y-%m-%d %H:%M"), u"1899-12-29 06:00");
    EXPECT_EQ(fmt(0.0, u"%Y-%m-%d %H:%M %aa"), u"1899-12-30 00:00 土");
}

TEST(DateFormat, FindDateCodeAnswersTheFirstCodeOfTheOrder)
{
    auto m = common::FindDateCode(u"x%Y %ggge");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->code, common::DateCode::EraFullYear);
    EXPECT_EQ(m->position, 4u);
    EXPECT_EQ(m->length, 5u);
    EXPECT_FALSE(common::FindDateCode(u"100% sure"));
}

TEST(DateFormat, TrimmedFormatFollowsTheStatus)
{
    const DATE d = make_date(2024, 3, 5);
    EXPECT_EQ(common::FormatDateTrimmed(d, common::DateStatus::Valid, u"%Y"), u"2024");
    EXPECT_EQ(common::FormatDateTrimmed(d, common::DateStatus::Null, u"%Y"), u"");
    EXPECT_EQ(common::FormatDateTrimmed(d, common::DateStatus::Invalid, u"%Y"), u"Invalid DateTime");
    EXPECT_EQ(common::FormatDateTrimmed(platform::DateTime(2019, 5, 1, 0, 0, 0), u"%ggge年%mm月"), u"令和元年5月");
    EXPECT_EQ(common::FormatDateTrimmed(platform::DateTime::null(), u"%Y"), u"");
    EXPECT_EQ(common::FormatDateTrimmed(platform::DateTime::invalid(), u"%Y"), u"Invalid DateTime");
}

}  // namespace

TEST(DateFormat, ADateNameSplitsIntoItsFormatAndIsMadeAgain)
{
    struct Case {
        std::u16string name;
        std::optional<std::u16string> format;
    };
    const Case cases[] = {
        {u"&DATE%Y/%mm/%dd", u"%Y/%mm/%dd"},
        {u"&DATE", u""},
        {u"&date%Y", std::nullopt},  // the marker is case-sensitive
        {u" &DATE%Y", std::nullopt},
        {u"基礎完了", std::nullopt},
        {u"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto format = common::DateNameFormat(c.name);
        ASSERT_EQ(format.has_value(), c.format.has_value()) << std::string(c.name.begin(), c.name.end());
        if (!format) continue;
        EXPECT_EQ(std::u16string(*format), *c.format);
        EXPECT_EQ(common::MakeDateName(*format), c.name);
    }
}
