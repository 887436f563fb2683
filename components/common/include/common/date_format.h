#pragma once
// The suite's date pattern language: Japanese eras (昭和, 平成, 令和, with the first year written
// "元"), thirds of a month, the April-to-March fiscal year, kanji weekday names, 午前/午後, and
// the usual year, month, day, hour and minute codes.
//
// Patterns come from files and from the user; they are interpreted here code by code and never
// handed to printf or strftime. A "%" that starts no code is kept as text.
#include <platform/com/datetime.h>
#include <platform/com/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// The codes in their search order: when several occur, the first of this order is replaced
// first, wherever it stands in the text.
enum class DateCode {
    EraFullYear,        // %ggge
    EraCharYear,        // %gge
    EraLatinYear,       // %ge
    MonthUnpadded,      // %mm
    DayUnpadded,        // %dd
    WeekdayKanji,       // %aa
    WeekdayKanjiFull,   // %AA
    AmPmKanji,          // %P
    WeekdayLatin,       // %L
    WeekdayLatinLower,  // %l
    ThirdOfMonth,       // %ggd
    ThirdOfMonthChar,   // %gd
    FiscalEraFull,      // %gggc
    FiscalEraChar,      // %ggc
    FiscalEraLatin,     // %gc
    FiscalWestern,      // %gy
    YearTwoDigits,      // %y
    Year,               // %Y
    MonthPadded,        // %m
    DayPadded,          // %d
    Unsupported,        // %s
    MonthAbbrev,        // %b
    MonthName,          // %B
    WeekdayNumber,      // %w
    WeekOfYearMonday,   // %W
    WeekdayAbbrev,      // %a
    WeekdayName,        // %A
    Hour24,             // %H
    Minute,             // %M
    Second,             // %S
    AmPm,               // %p
    Hour12,             // %I
};

struct DateCodeMatch {
    DateCode code;
    std::size_t position;  // leftmost occurrence of the code
    std::size_t length;    // characters of the code, "%" included
};

// The first code of the search order that occurs anywhere in the text, at its leftmost place.
std::optional<DateCodeMatch> FindDateCode(std::u16string_view text);

// The calendar parts of a DATE, rounded to the second; nullopt outside the years 100 to 9999.
struct DateParts {
    int year, month, day;  // month 1-12, day 1-31
    int weekday;           // 0 = Sunday
    int yearday;           // 0 = 1 January
    int hour, minute, second;
};
std::optional<DateParts> SplitDate(DATE date);

// Replaces the codes of text in place, rescanning from the start after each replacement.
// A date that cannot be split turns any non-empty result into "Invalid DateTime".
bool FormatDateWithEra(DATE date, std::u16string& text);

// Formats one date with a pattern.
std::u16string FormatDate(DATE date, std::u16string_view pattern);

// A date value with a status, as the date objects of the suite keep them.
enum class DateStatus { Valid, Invalid, Null };
// Valid: as FormatDate. Null: the empty text. Invalid: "Invalid DateTime".
std::u16string FormatDateTrimmed(DATE date, DateStatus status, std::u16string_view pattern);
inline std::u16string FormatDateTrimmed(const platform::DateTime& value, std::u16string_view pattern)
{
    using S = platform::DateTime::Status;
    const S s = value.GetStatus();
    return FormatDateTrimmed(value.value(),
                             s == S::valid  ? DateStatus::Valid
                             : s == S::null ? DateStatus::Null
                                            : DateStatus::Invalid,
                             pattern);
}

}  // namespace common
