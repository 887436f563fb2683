#include <common/date_format.h>
#include <platform/com/variant.h>

#include <array>
#include <cmath>
#include <string>

#include "common_strings.h"

namespace common {

namespace {

struct CodeText {
    DateCode code;
    std::u16string_view text;
};

// The search order of the codes.
constexpr std::array<CodeText, 32> kCodes{{
    {DateCode::EraFullYear, u"%ggge"},
    {DateCode::EraCharYear, u"%gge"},
    {DateCode::EraLatinYear, u"%ge"},
    {DateCode::MonthUnpadded, u"%mm"},
    {DateCode::DayUnpadded, u"%dd"},
    {DateCode::WeekdayKanji, u"%aa"},
    {DateCode::WeekdayKanjiFull, u"%AA"},
    {DateCode::AmPmKanji, u"%P"},
    {DateCode::WeekdayLatin, u"%L"},
    {DateCode::WeekdayLatinLower, u"%l"},
    {DateCode::ThirdOfMonth, u"%ggd"},
    {DateCode::ThirdOfMonthChar, u"%gd"},
    {DateCode::FiscalEraFull, u"%gggc"},
    {DateCode::FiscalEraChar, u"%ggc"},
    {DateCode::FiscalEraLatin, u"%gc"},
    {DateCode::FiscalWestern, u"%gy"},
    {DateCode::YearTwoDigits, u"%y"},
    {DateCode::Year, u"%Y"},
    {DateCode::MonthPadded, u"%m"},
    {DateCode::DayPadded, u"%d"},
    {DateCode::Unsupported, u"%s"},
    {DateCode::MonthAbbrev, u"%b"},
    {DateCode::MonthName, u"%B"},
    {DateCode::WeekdayNumber, u"%w"},
    {DateCode::WeekOfYearMonday, u"%W"},
    {DateCode::WeekdayAbbrev, u"%a"},
    {DateCode::WeekdayName, u"%A"},
    {DateCode::Hour24, u"%H"},
    {DateCode::Minute, u"%M"},
    {DateCode::Second, u"%S"},
    {DateCode::AmPm, u"%p"},
    {DateCode::Hour12, u"%I"},
}};

struct Era {
    int base_year;
    const std::u16string_view* names;  // full, one character, Latin initial
};
constexpr Era kShowa{1925, strings::kShowa};
constexpr Era kHeisei{1988, strings::kHeisei};
constexpr Era kReiwa{2018, strings::kReiwa};

using strings::kWeekdayKanji;
using strings::kWeekdayKanjiFull;
constexpr std::array<std::u16string_view, 7> kWeekdayLatin{u"S", u"M", u"T", u"W", u"T", u"F", u"S"};
constexpr std::array<std::u16string_view, 7> kWeekdayLatinLower{u"s", u"m", u"t", u"w", u"t", u"f", u"s"};
// The names of the C locale, which the time formatting of the suite uses.
constexpr std::array<std::u16string_view, 7> kWeekdayAbbrev{u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
constexpr std::array<std::u16string_view, 7> kWeekdayName{u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                                          u"Thursday", u"Friday", u"Saturday"};
constexpr std::array<std::u16string_view, 12> kMonthAbbrev{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                           u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
constexpr std::array<std::u16string_view, 12> kMonthName{u"January",   u"February", u"March",    u"April",
                                                         u"May",       u"June",     u"July",     u"August",
                                                         u"September", u"October",  u"November", u"December"};

constexpr std::u16string_view kInvalid = strings::kInvalidDate;

std::u16string number(long long v, int min_digits = 1)
{
    std::u16string digits;
    const bool negative = v < 0;
    unsigned long long u = negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + u % 10));
        u /= 10;
    } while (u != 0);
    while (static_cast<int>(digits.size()) < min_digits)
        digits.insert(digits.begin(), u'0');
    if (negative) digits.insert(digits.begin(), u'-');
    return digits;
}

bool leap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int day_of_year(int y, int m, int d)
{
    static constexpr int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    return before[m - 1] + d - 1 + (m > 2 && leap(y) ? 1 : 0);
}

struct Derived {
    DateParts p;
    const Era* era;
    std::u16string era_year;
    std::u16string fiscal_era_year;
    int western_fiscal_year;
};

Derived derive(const DateParts& p)
{
    Derived r{p, &kShowa, {}, {}, 0};
    const auto key = p.year * 10000 + p.month * 100 + p.day;
    if (key >= 20190501)
        r.era = &kReiwa;
    else if (key >= 19890108)
        r.era = &kHeisei;
    const int ey = p.year - r.era->base_year;
    r.era_year = ey == 1 ? std::u16string(strings::kFirstEraYear) : number(ey);
    if (p.month >= 4) {
        r.fiscal_era_year = r.era_year;
        r.western_fiscal_year = p.year;
    } else {
        // The fiscal year began in the year before; in January to March of an era's first year
        // it began under the previous era, which this notation cannot name.
        if (ey == 1)
            r.fiscal_era_year = strings::kFiscalYearBeforeEra;
        else
            r.fiscal_era_year = ey - 1 == 1 ? std::u16string(strings::kFirstEraYear) : number(ey - 1);
        r.western_fiscal_year = p.year - 1;
    }
    return r;
}

int third(int day)
{
    return day <= 10 ? 0 : day <= 20 ? 1 : 2;
}

std::u16string render(DateCode code, const Derived& v)
{
    const DateParts& p = v.p;
    switch (code) {
    case DateCode::EraFullYear:
        return std::u16string(v.era->names[0]) + v.era_year;
    case DateCode::EraCharYear:
        return std::u16string(v.era->names[1]) + v.era_year;
    case DateCode::EraLatinYear:
        return std::u16string(v.era->names[2]) + v.era_year;
    case DateCode::MonthUnpadded:
        return number(p.month);
    case DateCode::DayUnpadded:
        return number(p.day);
    case DateCode::WeekdayKanji:
        return std::u16string(kWeekdayKanji[p.weekday]);
    case DateCode::WeekdayKanjiFull:
        return std::u16string(kWeekdayKanjiFull[p.weekday]);
    case DateCode::AmPmKanji:  // switches at noon, as the words themselves and %p do
        return std::u16string(p.hour < 12 ? strings::kMorning : strings::kAfternoon);
    case DateCode::WeekdayLatin:
        return std::u16string(kWeekdayLatin[p.weekday]);
    case DateCode::WeekdayLatinLower:
        return std::u16string(kWeekdayLatinLower[p.weekday]);
    case DateCode::ThirdOfMonth:
        return std::u16string(strings::kThirds[third(p.day)]);
    case DateCode::ThirdOfMonthChar:
        return std::u16string(strings::kThirdsChar[third(p.day)]);
    case DateCode::FiscalEraFull:
        return std::u16string(v.era->names[0]) + v.fiscal_era_year + std::u16string(strings::kFiscalYear);
    case DateCode::FiscalEraChar:
        return std::u16string(v.era->names[1]) + v.fiscal_era_year + std::u16string(strings::kFiscalYear);
    case DateCode::FiscalEraLatin:
        return std::u16string(v.era->names[2]) + v.fiscal_era_year + std::u16string(strings::kFiscalYear);
    case DateCode::FiscalWestern:
        return number(v.western_fiscal_year) + std::u16string(strings::kFiscalYear);
    case DateCode::YearTwoDigits:
        return number(p.year < 2000 ? p.year - 1900 : p.year - 2000, 2);
    case DateCode::Year:
        return number(p.year);
    case DateCode::MonthPadded:
        return number(p.month, 2);
    case DateCode::DayPadded:
        return number(p.day, 2);
    case DateCode::Unsupported:
        return std::u16string(strings::kUnsupportedCode);
    case DateCode::MonthAbbrev:
        return std::u16string(kMonthAbbrev[p.month - 1]);
    case DateCode::MonthName:
        return std::u16string(kMonthName[p.month - 1]);
    case DateCode::WeekdayNumber:
        return number(p.weekday);
    case DateCode::WeekOfYearMonday:
        return number((p.yearday + 7 - (p.weekday + 6) % 7) / 7, 2);
    case DateCode::WeekdayAbbrev:
        return std::u16string(kWeekdayAbbrev[p.weekday]);
    case DateCode::WeekdayName:
        return std::u16string(kWeekdayName[p.weekday]);
    case DateCode::Hour24:
        return number(p.hour, 2);
    case DateCode::Minute:
        return number(p.minute, 2);
    case DateCode::Second:
        return number(p.second, 2);
    case DateCode::AmPm:
        return p.hour < 12 ? u"AM" : u"PM";
    case DateCode::Hour12:
        return number(p.hour % 12 == 0 ? 12 : p.hour % 12, 2);
    }
    return {};
}

void drop_trailing_percent(std::u16string& text)
{
    if (!text.empty() && text.back() == u'%') text.pop_back();
}

}  // namespace

std::optional<DateCodeMatch> FindDateCode(std::u16string_view text)
{
    if (text.find(u'%') == std::u16string_view::npos) return std::nullopt;
    for (const auto& c : kCodes) {
        const auto pos = text.find(c.text);
        if (pos != std::u16string_view::npos) return DateCodeMatch{c.code, pos, c.text.size()};
    }
    return std::nullopt;
}

std::optional<DateParts> SplitDate(DATE date)
{
    // The platform's conversion: rounded to the second, years 100 to 9999 only.
    SYSTEMTIME st{};
    if (!std::isfinite(date) || !VariantTimeToSystemTime(date, &st)) return std::nullopt;
    DateParts p{};
    p.year = st.wYear;
    p.month = st.wMonth;
    p.day = st.wDay;
    p.weekday = st.wDayOfWeek;
    p.yearday = day_of_year(p.year, p.month, p.day);
    p.hour = st.wHour;
    p.minute = st.wMinute;
    p.second = st.wSecond;
    if (p.month < 1 || p.month > 12 || p.weekday < 0 || p.weekday > 6) return std::nullopt;
    return p;
}

bool FormatDateWithEra(DATE date, std::u16string& text)
{
    const auto parts = SplitDate(date);
    if (!parts) {
        // Nothing of an unconvertible date is rendered; only an empty rewrite stays empty.
        if (text.empty() || text == u"%")
            text.clear();
        else
            text = kInvalid;
        return true;
    }
    const Derived values = derive(*parts);
    // Each replacement removes one "%" (no rendering holds one), so this ends.
    while (auto m = FindDateCode(text))
        text.replace(m->position, m->length, render(m->code, values));
    drop_trailing_percent(text);
    return true;
}

std::u16string FormatDate(DATE date, std::u16string_view pattern)
{
    std::u16string text(pattern);
    FormatDateWithEra(date, text);
    return text;
}

std::u16string FormatDateTrimmed(DATE date, DateStatus status, std::u16string_view pattern)
{
    switch (status) {
    case DateStatus::Valid:
        return FormatDate(date, pattern);
    case DateStatus::Null:
        return {};
    case DateStatus::Invalid:
        break;
    }
    return std::u16string(kInvalid);
}

}  // namespace common
