#pragma once
// A date-time value over DATE with a valid/invalid/null status, and a span of days.
//
// Arithmetic and comparison work on the continuous day scale (see platform::date_to_linear),
// so values before 1899-12-30 order and subtract correctly. Operations on an invalid or null
// value give an invalid result.
#include <platform/com/types.h>
#include <platform/com/variant.h>

#include <compare>
#include <ctime>
#include <string>
#include <string_view>

namespace platform {

class DateTimeSpan {
public:
    enum class Status { valid = 0, invalid = 1, null = 2 };

    DateTimeSpan() noexcept = default;
    // A span in days (fractions are the time part).
    DateTimeSpan(double days) noexcept : span_(days) {}
    DateTimeSpan(LONG days, int hours, int minutes, int seconds) noexcept
    {
        SetDateTimeSpan(days, hours, minutes, seconds);
    }

    void SetDateTimeSpan(LONG days, int hours, int minutes, int seconds) noexcept;
    Status GetStatus() const noexcept { return status_; }
    void SetStatus(Status s) noexcept { status_ = s; }
    bool valid() const noexcept { return status_ == Status::valid; }

    double GetTotalDays() const noexcept { return span_; }
    double GetTotalHours() const noexcept { return span_ * 24; }
    double GetTotalMinutes() const noexcept { return span_ * 24 * 60; }
    double GetTotalSeconds() const noexcept { return span_ * 24 * 60 * 60; }
    // The parts of the span, each rounded to the nearest second first.
    LONG GetDays() const noexcept;
    LONG GetHours() const noexcept;
    LONG GetMinutes() const noexcept;
    LONG GetSeconds() const noexcept;
    double value() const noexcept { return span_; }

    DateTimeSpan operator+(const DateTimeSpan& o) const noexcept;
    DateTimeSpan operator-(const DateTimeSpan& o) const noexcept;
    DateTimeSpan operator-() const noexcept;
    DateTimeSpan& operator+=(const DateTimeSpan& o) noexcept { return *this = *this + o; }
    DateTimeSpan& operator-=(const DateTimeSpan& o) noexcept { return *this = *this - o; }
    bool operator==(const DateTimeSpan& o) const noexcept { return status_ == o.status_ && span_ == o.span_; }
    std::partial_ordering operator<=>(const DateTimeSpan& o) const noexcept { return span_ <=> o.span_; }

private:
    double span_ = 0;
    Status status_ = Status::valid;
};

class DateTime {
public:
    using Status = DateTimeSpan::Status;

    // Day zero (1899-12-30 00:00), valid.
    DateTime() noexcept = default;
    DateTime(DATE d) noexcept : dt_(d) { check_range(); }
    DateTime(int year, int month, int day, int hour, int minute, int second) noexcept
    {
        SetDateTime(year, month, day, hour, minute, second);
    }
    explicit DateTime(const SYSTEMTIME& st) noexcept;
    // A VARIANT converted to a date; invalid when it does not convert.
    explicit DateTime(const VARIANT& v) noexcept;
    // time_t in local time.
    explicit DateTime(std::time_t t) noexcept;

    // The current local time, to the second.
    static DateTime now() noexcept;
    // Today at 00:00 local time.
    static DateTime today() noexcept;
    static DateTime invalid() noexcept
    {
        DateTime r;
        r.status_ = Status::invalid;
        return r;
    }
    static DateTime null() noexcept
    {
        DateTime r;
        r.status_ = Status::null;
        return r;
    }

    // Sets the value and answers 0 on success; an out-of-range field makes the value invalid
    // and answers 1.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second) noexcept;
    int SetDate(int year, int month, int day) noexcept { return SetDateTime(year, month, day, 0, 0, 0); }
    int SetTime(int hour, int minute, int second) noexcept { return SetDateTime(1899, 12, 30, hour, minute, second); }

    Status GetStatus() const noexcept { return status_; }
    void SetStatus(Status s) noexcept { status_ = s; }
    bool valid() const noexcept { return status_ == Status::valid; }

    // The fields, -1 (AFX_OLE_DATETIME_ERROR) for an invalid or null value. GetDayOfWeek is
    // 1 for Sunday .. 7 for Saturday; GetDayOfYear 1 for 1 January.
    int GetYear() const noexcept;
    int GetMonth() const noexcept;
    int GetDay() const noexcept;
    int GetHour() const noexcept;
    int GetMinute() const noexcept;
    int GetSecond() const noexcept;
    int GetDayOfWeek() const noexcept;
    int GetDayOfYear() const noexcept;
    bool GetAsSystemTime(SYSTEMTIME& st) const noexcept;

    DATE value() const noexcept { return dt_; }
    operator DATE() const noexcept { return dt_; }
    DateTime& operator=(DATE d) noexcept
    {
        dt_ = d;
        status_ = Status::valid;
        check_range();
        return *this;
    }

    // strftime-style formatting of the fields (%Y %m %d %H %M %S %y %B %b %A %a %j %I %p %%;
    // "%#m" style drops leading zeros). An invalid value formats as "Invalid DateTime" and a
    // null value as an empty string. The text is UTF-16 and may carry any characters around the
    // directives (e.g. "%Y年%m月%d日").
    std::u16string Format(std::u16string_view pattern) const;
    // The locale's default form (see VarBstrFromDate).
    std::u16string Format() const;
    // Reads the text forms VarDateFromStr accepts; on failure the value becomes invalid and
    // false is answered.
    bool ParseDateTime(std::u16string_view text) noexcept;

    DateTime operator+(const DateTimeSpan& s) const noexcept;
    DateTime operator-(const DateTimeSpan& s) const noexcept;
    DateTimeSpan operator-(const DateTime& o) const noexcept;
    DateTime& operator+=(const DateTimeSpan& s) noexcept { return *this = *this + s; }
    DateTime& operator-=(const DateTimeSpan& s) noexcept { return *this = *this - s; }

    // Comparisons on the continuous scale.
    bool operator==(const DateTime& o) const noexcept;
    std::partial_ordering operator<=>(const DateTime& o) const noexcept;

    // The value on the continuous day scale.
    double linear() const noexcept { return date_to_linear(dt_); }

private:
    void check_range() noexcept;
    DATE dt_ = 0;
    Status status_ = Status::valid;
};

// The first and last days the automation date functions accept (0100-01-01 and 9999-12-31), and
// whether a DATE lies within them (negative DATEs run on to -657434.99999 within the first day).
constexpr DATE kMinDate = -657434.0;
constexpr DATE kMaxDate = 2958465.99998843;
constexpr bool date_in_range(DATE d)
{
    return d > -657435.0 && d < 2958466.0;
}

}  // namespace platform
