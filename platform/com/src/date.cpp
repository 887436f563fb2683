// DATE arithmetic, DATE <-> SYSTEMTIME, the text forms of dates, and the date-time classes.
#include <platform/com/datetime.h>
#include <platform/com/variant.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

#include "text_util.h"

using platform::detail::ascii_to_u16;

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (the civil-calendar algorithm).
long long days_from_civil(long long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civil_from_days(long long z, int& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yy + (m <= 2));
}

const long long kDayZero = days_from_civil(1899, 12, 30);

bool leap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int days_in_month(int y, int m)
{
    static const int dm[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : dm[m - 1];
}

bool valid_fields(int y, int mo, int d, int h, int mi, int s)
{
    return y >= 100 && y <= 9999 && mo >= 1 && mo <= 12 && d >= 1 && d <= days_in_month(y, mo) && h >= 0 && h < 24 &&
           mi >= 0 && mi < 60 && s >= 0 && s < 60;
}

// `d` may lie outside the month: 0 is the last day of the month before, and days past the end
// run on into the months after.
DATE date_from_fields(int y, int mo, int d, int h, int mi, int s)
{
    const double days = static_cast<double>(days_from_civil(y, mo, 1) + (d - 1) - kDayZero);
    const double time = (h * 3600.0 + mi * 60.0 + s) / 86400.0;
    return days >= 0 ? days + time : days - time;
}

struct Fields {
    int year, month, day, hour, minute, second, dow;
};

// The fields of a DATE rounded to the nearest second; nullopt out of range.
std::optional<Fields> fields_of(DATE v)
{
    if (!platform::date_in_range(v)) return std::nullopt;
    const double whole = std::trunc(v);
    long long day = static_cast<long long>(whole);
    const double frac = std::fabs(v - whole);
    long long secs = std::llround(frac * 86400.0);
    if (secs >= 86400) {
        secs -= 86400;
        ++day;  // the next calendar day, whichever side of day zero
    }
    Fields f{};
    unsigned m = 0, d = 0;
    civil_from_days(day + kDayZero, f.year, m, d);
    if (f.year > 9999) return std::nullopt;
    f.month = static_cast<int>(m);
    f.day = static_cast<int>(d);
    f.hour = static_cast<int>(secs / 3600);
    f.minute = static_cast<int>(secs / 60 % 60);
    f.second = static_cast<int>(secs % 60);
    // 1899-12-30 was a Saturday (6).
    f.dow = static_cast<int>(((day + 6) % 7 + 7) % 7);
    return f;
}

std::string two(int v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// A cursor over text being read as a date.
struct Reader {
    std::u16string_view s;
    std::size_t i = 0;
    void blanks()
    {
        while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == 0x3000))
            ++i;
    }
    bool number(int& out, int max_digits = 4)
    {
        int n = 0, v = 0;
        while (i < s.size() && n < max_digits) {
            char16_t c = s[i];
            if (c >= 0xFF10 && c <= 0xFF19) c = static_cast<char16_t>(c - 0xFF10 + u'0');  // full-width digits
            if (c < u'0' || c > u'9') break;
            v = v * 10 + (c - u'0');
            ++i;
            ++n;
        }
        if (!n) return false;
        out = v;
        return true;
    }
    bool eat(char16_t c)
    {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    bool done()
    {
        blanks();
        return i == s.size();
    }
};

bool read_time(Reader& r, int& h, int& mi, int& s)
{
    if (!r.number(h, 2)) return false;
    if (!r.eat(u':')) return false;
    if (!r.number(mi, 2)) return false;
    s = 0;
    if (r.eat(u':') && !r.number(s, 2)) return false;
    return true;
}

std::optional<DATE> parse_date_text(std::u16string_view text)
{
    Reader r{text};
    r.blanks();
    int y = 1899, mo = 12, d = 30, h = 0, mi = 0, s = 0;
    const std::size_t start = r.i;
    int first = 0;
    if (!r.number(first, 4)) return std::nullopt;
    if (r.i < r.s.size() && r.s[r.i] == u':') {
        r.i = start;
        if (!read_time(r, h, mi, s) || !r.done()) return std::nullopt;
    } else {
        y = first;
        if (r.i - start <= 2) return std::nullopt;  // a year has three or four digits here
        if (r.eat(u'/') || r.eat(u'-')) {
            const char16_t sep = r.s[r.i - 1];
            if (!r.number(mo, 2) || !r.eat(sep) || !r.number(d, 2)) return std::nullopt;
        } else if (r.eat(u'年')) {
            if (!r.number(mo, 2) || !r.eat(u'月') || !r.number(d, 2) || !r.eat(u'日')) return std::nullopt;
        } else {
            return std::nullopt;
        }
        if (!r.done()) {
            if (!r.eat(u'T') && r.i > 0 && text[r.i - 1] != u' ' && text[r.i - 1] != 0x3000) return std::nullopt;
            r.blanks();
            if (!read_time(r, h, mi, s) || !r.done()) return std::nullopt;
        }
    }
    if (!valid_fields(y, mo, d, h, mi, s)) return std::nullopt;
    return date_from_fields(y, mo, d, h, mi, s);
}

}  // namespace

INT SystemTimeToVariantTime(SYSTEMTIME* st, DOUBLE* vtime)
{
    if (!st || !vtime) return FALSE;
    // Two-digit years: 0-29 are 2000-2029, 30-99 are 1930-1999.
    int year = st->wYear;
    if (year < 30)
        year += 2000;
    else if (year < 100)
        year += 1900;
    // The day may be 0 or run past the month's end (it rolls over); the other fields may not.
    if (year > 9999 || st->wMonth < 1 || st->wMonth > 12 || st->wDay > 31 || st->wHour > 23 || st->wMinute > 59 ||
        st->wSecond > 59)
        return FALSE;
    // Milliseconds are ignored, as documented.
    const DATE v = date_from_fields(year, st->wMonth, st->wDay, st->wHour, st->wMinute, st->wSecond);
    if (!platform::date_in_range(v)) return FALSE;  // rolled before year 100 or past 9999
    *vtime = v;
    return TRUE;
}

INT VariantTimeToSystemTime(DOUBLE vtime, SYSTEMTIME* st)
{
    if (!st) return FALSE;
    const auto f = fields_of(vtime);
    if (!f) return FALSE;
    st->wYear = static_cast<WORD>(f->year);
    st->wMonth = static_cast<WORD>(f->month);
    st->wDay = static_cast<WORD>(f->day);
    st->wDayOfWeek = static_cast<WORD>(f->dow);
    st->wHour = static_cast<WORD>(f->hour);
    st->wMinute = static_cast<WORD>(f->minute);
    st->wSecond = static_cast<WORD>(f->second);
    st->wMilliseconds = 0;
    return TRUE;
}

HRESULT VarBstrFromDate(DATE in, LCID, ULONG flags, BSTR* out)
{
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    const auto f = fields_of(in);
    if (!f) return E_INVALIDARG;
    const bool day_zero = f->year == 1899 && f->month == 12 && f->day == 30;
    const bool midnight = f->hour == 0 && f->minute == 0 && f->second == 0;
    // Day zero shows as a time alone ("0:00:00"), midnight as a date alone.
    const bool show_date = !(flags & VAR_TIMEVALUEONLY) && (!day_zero || (flags & VAR_DATEVALUEONLY));
    const bool show_time = !(flags & VAR_DATEVALUEONLY) && (!midnight || day_zero || (flags & VAR_TIMEVALUEONLY));
    std::string s;
    if (show_date) s += std::to_string(f->year) + "/" + two(f->month) + "/" + two(f->day);
    if (show_time) {
        if (!s.empty()) s += ' ';
        s += std::to_string(f->hour) + ":" + two(f->minute) + ":" + two(f->second);
    }
    *out = platform::bstr_from(ascii_to_u16(s));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT VarDateFromStr(LPCOLESTR in, LCID, ULONG flags, DATE* out)
{
    if (!in || !out) return E_INVALIDARG;
    const auto d = parse_date_text(std::u16string_view(in));
    if (!d) return DISP_E_TYPEMISMATCH;
    double v = *d;
    if (flags & VAR_DATEVALUEONLY) v = std::trunc(v);
    if (flags & VAR_TIMEVALUEONLY) v = std::fabs(v - std::trunc(v));
    *out = v;
    return S_OK;
}

namespace platform {

double date_to_linear(DATE d)
{
    if (d >= 0) return d;
    const double whole = std::ceil(d);  // toward zero
    return whole + (whole - d);
}

DATE linear_to_date(double linear)
{
    if (linear >= 0) return linear;
    const double day = std::floor(linear);
    const double frac = linear - day;
    return day - frac;
}

// ---- DateTimeSpan ----

void DateTimeSpan::SetDateTimeSpan(LONG days, int hours, int minutes, int seconds) noexcept
{
    span_ = days + hours / 24.0 + minutes / 1440.0 + seconds / 86400.0;
    status_ = Status::valid;
}

namespace {
long long span_seconds(double span)
{
    return std::llround(span * 86400.0);
}
}  // namespace

LONG DateTimeSpan::GetDays() const noexcept
{
    return static_cast<LONG>(span_seconds(span_) / 86400);
}
LONG DateTimeSpan::GetHours() const noexcept
{
    return static_cast<LONG>(span_seconds(span_) / 3600 % 24);
}
LONG DateTimeSpan::GetMinutes() const noexcept
{
    return static_cast<LONG>(span_seconds(span_) / 60 % 60);
}
LONG DateTimeSpan::GetSeconds() const noexcept
{
    return static_cast<LONG>(span_seconds(span_) % 60);
}

DateTimeSpan DateTimeSpan::operator+(const DateTimeSpan& o) const noexcept
{
    DateTimeSpan r(span_ + o.span_);
    if (!valid() || !o.valid()) r.status_ = Status::invalid;
    return r;
}

DateTimeSpan DateTimeSpan::operator-(const DateTimeSpan& o) const noexcept
{
    DateTimeSpan r(span_ - o.span_);
    if (!valid() || !o.valid()) r.status_ = Status::invalid;
    return r;
}

DateTimeSpan DateTimeSpan::operator-() const noexcept
{
    DateTimeSpan r(-span_);
    r.status_ = status_;
    return r;
}

// ---- DateTime ----

void DateTime::check_range() noexcept
{
    if (!date_in_range(dt_)) status_ = Status::invalid;
}

DateTime::DateTime(const SYSTEMTIME& st) noexcept
{
    SYSTEMTIME copy = st;
    if (!SystemTimeToVariantTime(&copy, &dt_)) {
        dt_ = 0;
        status_ = Status::invalid;
    }
}

DateTime::DateTime(const VARIANT& v) noexcept
{
    VARIANT t;
    VariantInit(&t);
    if (FAILED(VariantChangeType(&t, &v, 0, VT_DATE))) {
        status_ = Status::invalid;
        return;
    }
    dt_ = t.date;
    check_range();
}

DateTime::DateTime(std::time_t t) noexcept
{
    std::tm tm{};
    if (!localtime_r(&t, &tm)) {
        status_ = Status::invalid;
        return;
    }
    SetDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

DateTime DateTime::now() noexcept
{
    return DateTime(std::time(nullptr));
}

DateTime DateTime::today() noexcept
{
    DateTime n = now();
    if (!n.valid()) return n;
    DateTime r;
    r.SetDate(n.GetYear(), n.GetMonth(), n.GetDay());
    return r;
}

int DateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) noexcept
{
    if (!valid_fields(year, month, day, hour, minute, second)) {
        dt_ = 0;
        status_ = Status::invalid;
        return 1;
    }
    dt_ = date_from_fields(year, month, day, hour, minute, second);
    status_ = Status::valid;
    return 0;
}

#define PLATFORM_DT_FIELD(name, member)                                                                                \
    int DateTime::name() const noexcept                                                                                \
    {                                                                                                                  \
        if (!valid()) return -1;                                                                                       \
        const auto f = fields_of(dt_);                                                                                 \
        return f ? f->member : -1;                                                                                     \
    }
PLATFORM_DT_FIELD(GetYear, year)
PLATFORM_DT_FIELD(GetMonth, month)
PLATFORM_DT_FIELD(GetDay, day)
PLATFORM_DT_FIELD(GetHour, hour)
PLATFORM_DT_FIELD(GetMinute, minute)
PLATFORM_DT_FIELD(GetSecond, second)
#undef PLATFORM_DT_FIELD

int DateTime::GetDayOfWeek() const noexcept
{
    if (!valid()) return -1;
    const auto f = fields_of(dt_);
    return f ? f->dow + 1 : -1;
}

int DateTime::GetDayOfYear() const noexcept
{
    if (!valid()) return -1;
    const auto f = fields_of(dt_);
    if (!f) return -1;
    return static_cast<int>(days_from_civil(f->year, f->month, f->day) - days_from_civil(f->year, 1, 1)) + 1;
}

bool DateTime::GetAsSystemTime(SYSTEMTIME& st) const noexcept
{
    return valid() && VariantTimeToSystemTime(dt_, &st);
}

DateTime DateTime::operator+(const DateTimeSpan& s) const noexcept
{
    if (!valid() || !s.valid()) return invalid();
    DateTime r(linear_to_date(date_to_linear(dt_) + s.GetTotalDays()));
    return r;
}

DateTime DateTime::operator-(const DateTimeSpan& s) const noexcept
{
    if (!valid() || !s.valid()) return invalid();
    return DateTime(linear_to_date(date_to_linear(dt_) - s.GetTotalDays()));
}

DateTimeSpan DateTime::operator-(const DateTime& o) const noexcept
{
    DateTimeSpan r(date_to_linear(dt_) - date_to_linear(o.dt_));
    if (!valid() || !o.valid()) r.SetStatus(Status::invalid);
    return r;
}

bool DateTime::operator==(const DateTime& o) const noexcept
{
    return status_ == o.status_ && dt_ == o.dt_;
}

std::partial_ordering DateTime::operator<=>(const DateTime& o) const noexcept
{
    return date_to_linear(dt_) <=> date_to_linear(o.dt_);
}

std::u16string DateTime::Format(std::u16string_view pattern) const
{
    if (status_ == Status::null) return {};
    if (!valid()) return u"Invalid DateTime";
    const auto f = fields_of(dt_);
    if (!f) return u"Invalid DateTime";
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    std::u16string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i];
        if (c != u'%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        char16_t k = pattern[++i];
        bool no_pad = false;
        if (k == u'#' && i + 1 < pattern.size()) {
            no_pad = true;
            k = pattern[++i];
        }
        auto num = [&](int v, int width) {
            char b[16];
            if (no_pad)
                std::snprintf(b, sizeof b, "%d", v);
            else
                std::snprintf(b, sizeof b, "%0*d", width, v);
            out += ascii_to_u16(b);
        };
        switch (k) {
        case u'Y':
            num(f->year, 4);
            break;
        case u'y':
            num(f->year % 100, 2);
            break;
        case u'm':
            num(f->month, 2);
            break;
        case u'd':
            num(f->day, 2);
            break;
        case u'H':
            num(f->hour, 2);
            break;
        case u'I':
            num(f->hour % 12 == 0 ? 12 : f->hour % 12, 2);
            break;
        case u'M':
            num(f->minute, 2);
            break;
        case u'S':
            num(f->second, 2);
            break;
        case u'j':
            num(GetDayOfYear(), 3);
            break;
        case u'w':
            num(f->dow, 1);
            break;
        case u'p':
            out += f->hour < 12 ? u"AM" : u"PM";
            break;
        case u'B':
            out += ascii_to_u16(kMonths[f->month - 1]);
            break;
        case u'b':
            out += ascii_to_u16(std::string(kMonths[f->month - 1]).substr(0, 3));
            break;
        case u'A':
            out += ascii_to_u16(kDays[f->dow]);
            break;
        case u'a':
            out += ascii_to_u16(std::string(kDays[f->dow]).substr(0, 3));
            break;
        case u'%':
            out += u'%';
            break;
        default:
            // Unknown directives are kept as text.
            out += u'%';
            if (no_pad) out += u'#';
            out += k;
            break;
        }
    }
    return out;
}

std::u16string DateTime::Format() const
{
    if (status_ == Status::null) return {};
    if (!valid()) return u"Invalid DateTime";
    BSTR b = nullptr;
    if (FAILED(VarBstrFromDate(dt_, 0x0411, 0, &b))) return u"Invalid DateTime";
    std::u16string s(bstr_view(b));
    SysFreeString(b);
    return s;
}

bool DateTime::ParseDateTime(std::u16string_view text) noexcept
{
    const auto d = parse_date_text(text);
    if (!d) {
        dt_ = 0;
        status_ = Status::invalid;
        return false;
    }
    dt_ = *d;
    status_ = Status::valid;
    return true;
}

}  // namespace platform
