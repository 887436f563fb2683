/*
 * Checks how variant values are converted, copied and freed, with dates, currency, text, booleans,
 * objects and safe arrays as the material. Tables of inputs with their expected results are run
 * through the conversion calls. Where a call must refuse its input, several tests also check that
 * the destination keeps its former value, so outputs start from a recognisable one such as 7 or 5.
 * The helpers build and print times and make text variants, which the calling test has to clear.
 * The tests share no state, so their order does not matter.
 */
#include <platform/com.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using platform::Bstr;
using platform::Variant;

namespace {

// The day of the week stays 0, since the conversion to a date is not meant to need it; tests that
// compare it must set it themselves.
SYSTEMTIME st(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(mo);
    t.wDay = static_cast<WORD>(d);
    t.wHour = static_cast<WORD>(h);
    t.wMinute = static_cast<WORD>(mi);
    t.wSecond = static_cast<WORD>(s);
    t.wMilliseconds = static_cast<WORD>(ms);
    return t;
}

// Puts the fields, day of the week included, into one string, so that two times can be compared at
// once and a failure prints both in readable form.
std::string show(const SYSTEMTIME& t)
{
    char b[64];
    std::snprintf(b, sizeof b, "%04u-%02u-%02u %02u:%02u:%02u.%03u dow%u", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, t.wMilliseconds, t.wDayOfWeek);
    return b;
}

// One instant in both forms. The expected day of the week is kept apart from the time because it
// is a result of converting the date, counted from Sunday as 0.
struct DateCase {
    SYSTEMTIME time;
    double date;
    int dow;
};

// The whole part counts days from 1899-12-30 and the fraction is the time of day, even below zero:
// -36522.75 is day -36522, 1800-01-01, at 0.75 of a day, 18:00. In the 2024 row, 13:45:30 is 13 *
// 3600 + 45 * 60 + 30 = 49530 seconds.
TEST(DateConversion, SystemTimeAndDateAgreeBothWays)
{
    const DateCase cases[] = {
        {st(1899, 12, 30), 0.0, 6},         {st(1899, 12, 30, 12), 0.5, 6},
        {st(1900, 1, 1), 2.0, 1},           {st(1899, 12, 29), -1.0, 5},
        {st(1899, 12, 29, 6), -1.25, 5},  // the fraction counts away from day zero
        {st(1800, 1, 1, 18), -36522.75, 3}, {st(2024, 2, 29, 13, 45, 30), 45351.0 + 49530.0 / 86400.0, 4},
        {st(100, 1, 1), -657434.0, 5},      {st(9999, 12, 31, 23, 59, 59), 2958465.0 + 86399.0 / 86400.0, 5},
    };
    for (const DateCase& c : cases) {
        SYSTEMTIME in = c.time;
        double d = -99;
        ASSERT_TRUE(SystemTimeToVariantTime(&in, &d)) << show(c.time);
        EXPECT_NEAR(d, c.date, 1e-9) << show(c.time);

        SYSTEMTIME out{};
        ASSERT_TRUE(VariantTimeToSystemTime(c.date, &out)) << c.date;
        SYSTEMTIME want = c.time;
        // The input went in with day of the week 0; on the way back the conversion must work out
        // the real one.
        want.wDayOfWeek = static_cast<WORD>(c.dow);
        EXPECT_EQ(show(out), show(want)) << c.date;
    }
}

// Rounding can carry through minutes and days. Below day zero the fraction still runs forward in
// time: -2.0 - 59.7 / 86400 is 1899-12-28 at 59.7 seconds past midnight, which becomes 00:01:00 of
// that same day.
TEST(DateConversion, RoundsToTheNearestSecond)
{
    struct {
        double date;
        SYSTEMTIME want;
    } cases[] = {
        {2.0 + 29.4 / 86400, st(1900, 1, 1, 0, 0, 29)},
        {2.0 + 29.6 / 86400, st(1900, 1, 1, 0, 0, 30)},
        {2.0 + 86399.6 / 86400, st(1900, 1, 2)},     // rolls into the next day
        {-1.0 - 86399.6 / 86400, st(1899, 12, 30)},  // also before day zero
        {-2.0 - 59.7 / 86400, st(1899, 12, 28, 0, 1, 0)},
        {-657434.0 - 86399.0 / 86400, st(100, 1, 1, 23, 59, 59)},  // the first day runs to -657434.99999
    };
    for (const auto& c : cases) {
        SYSTEMTIME out{};
        ASSERT_TRUE(VariantTimeToSystemTime(c.date, &out)) << c.date;
        // The expected times leave the day of the week at 0, so the computed one is cleared before
        // the comparison.
        out.wDayOfWeek = 0;
        EXPECT_EQ(show(out), show(c.want)) << c.date;
    }
}

// The range ends are 100-01-01 and 9999-12-31. The value 2958465.0 + 86399.7 / 86400 still lies on
// the last day, but its seconds round to 86400 and would carry into the year 10000, so it is
// refused as well.
TEST(DateConversion, RefusesValuesOutOfRange)
{
    SYSTEMTIME out = st(2000, 1, 1);
    const SYSTEMTIME before = out;
    for (double d : {-657435.0, -700000.5, 2958466.0, 2958465.0 + 86399.7 / 86400, 1e300, std::nan("")}) {
        EXPECT_FALSE(VariantTimeToSystemTime(d, &out)) << d;
        EXPECT_EQ(show(out), show(before));
    }
    double d = 7;
    // Day 32 is refused in a month of 31 days, and day 0 of January 100 would fall before the
    // first valid date. Days 0 and 31 are not wrong in themselves; the next test shows them
    // rolling into a neighbouring month.
    for (SYSTEMTIME bad : {st(2024, 13, 1), st(2024, 0, 1), st(2024, 1, 32), st(2024, 1, 1, 24), st(2024, 1, 1, 0, 60),
                           st(2024, 1, 1, 0, 0, 60), st(10000, 1, 1), st(100, 1, 0), st(9999, 12, 32)}) {
        EXPECT_FALSE(SystemTimeToVariantTime(&bad, &d)) << show(bad);
    }
    EXPECT_EQ(d, 7);
}

// Two-digit years split between 29 and 30: 29 means 2029, while 30 means 1930. Days past the end
// of a month run on, so 2024-02-30 becomes 1 March, 45352. Day 0 steps back, so 1899-12-00 06:00
// is 30 November, day -30, and its quarter day gives -30.25.
TEST(DateConversion, TakesShortYearsAndDaysOutsideTheMonth)
{
    const struct {
        SYSTEMTIME time;
        double date;
    } cases[] = {
        {st(99, 1, 1), 36161},       {st(30, 1, 1), 10959},     {st(29, 12, 31), 47483},   // short years
        {st(0, 1, 1), 36526},        {st(2024, 2, 30), 45352},  {st(2023, 2, 29), 44986},  // rolled past the end
        {st(1700, 2, 29), -72987},   {st(2024, 4, 31), 45413},  {st(2024, 12, 31), 45657},
        {st(1980, 1, 0), 29220},     {st(2024, 3, 0), 45351},  // day 0: the last day of the month before
        {st(1899, 12, 31, 6), 1.25}, {st(1900, 1, 0, 6), 1.25}, {st(1899, 12, 0, 6), -30.25},
    };
    for (const auto& c : cases) {
        SYSTEMTIME in = c.time;
        double d = -99;
        ASSERT_TRUE(SystemTimeToVariantTime(&in, &d)) << show(c.time);
        // Exact comparison works here because the expected values are whole days or quarter days,
        // which a double holds without error.
        EXPECT_EQ(d, c.date) << show(c.time);
    }
}

// Were the 999 milliseconds rounded in, the result would be 12:00:01 and no longer exactly 0.5.
TEST(DateConversion, MillisecondsAreIgnoredOnTheWayIn)
{
    SYSTEMTIME t = st(1899, 12, 30, 12, 0, 0, 999);
    double d = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&t, &d));
    EXPECT_EQ(d, 0.5);
}

TEST(DateConversion, LinearScaleOrdersNegativeDates)
{
    // -1.25 (1899-12-29 06:00) lies after -1.0 and before -0.5 (1899-12-30 12:00).
    EXPECT_DOUBLE_EQ(platform::date_to_linear(-1.25), -0.75);
    // As plain numbers these two stand the other way round, since -1.25 is less than -1.0; on the
    // linear scale 06:00 comes after midnight of the same day.
    EXPECT_LT(platform::date_to_linear(-1.0), platform::date_to_linear(-1.25));
    // Day zero has no sign of its own, so -0.5 means noon of that day just as 0.5 does. Two dates
    // for one instant cannot both survive a round trip, and -0.5 is left out of the list below.
    EXPECT_DOUBLE_EQ(platform::date_to_linear(-0.5), 0.5);
    for (double d : {-36522.75, -1.25, -1.0, 0.0, 2.5, 45351.25})
        EXPECT_DOUBLE_EQ(platform::linear_to_date(platform::date_to_linear(d)), d);
}

// Currency is an integer count of ten-thousandths: 25000 is 2.5 and goes to the even 2, 35000 is
// 3.5 and goes to 4. One unit off the half decides by nearness instead, so 34999 gives 3 and 35001
// gives 4.
TEST(Currency, IntegerFormsRoundHalfToEven)
{
    struct {
        LONGLONG cy;
        SHORT i2;
    } cases[] = {{15000, 2}, {25000, 2}, {35000, 4}, {-15000, -2}, {-25000, -2}, {34999, 3}, {35001, 4}, {120000, 12}};
    for (const auto& c : cases) {
        CY cy{};
        cy.int64 = c.cy;
        SHORT s = 0;
        ASSERT_EQ(VarI2FromCy(cy, &s), S_OK) << c.cy;
        EXPECT_EQ(s, c.i2) << c.cy;
        LONG l = 0;
        ASSERT_EQ(VarI4FromCy(cy, &l), S_OK);
        EXPECT_EQ(l, c.i2);
    }
    CY big{};
    big.int64 = 327675000;  // 32767.5 rounds to 32768
    SHORT s = 5;
    // The range is judged after rounding, and a refused conversion leaves the 5 in place.
    EXPECT_EQ(VarI2FromCy(big, &s), DISP_E_OVERFLOW);
    EXPECT_EQ(s, 5);
    big.int64 = 327665000;  // 32766.5 rounds to 32766
    EXPECT_EQ(VarI2FromCy(big, &s), S_OK);
    EXPECT_EQ(s, 32766);

    CY cy{};
    ASSERT_EQ(VarCyFromI4(-7, &cy), S_OK);
    EXPECT_EQ(cy.int64, -70000);
    ASSERT_EQ(VarCyFromR8(1.23456, &cy), S_OK);
    EXPECT_EQ(cy.int64, 12346);
    ASSERT_EQ(VarCyFromR8(0.00005, &cy), S_OK);  // half of the last place, to even
    EXPECT_EQ(cy.int64, 0);
    EXPECT_EQ(VarCyFromR8(1e300, &cy), DISP_E_OVERFLOW);
    double d = 0;
    cy.int64 = 12345;
    ASSERT_EQ(VarR8FromCy(cy, &d), S_OK);
    EXPECT_DOUBLE_EQ(d, 1.2345);
}

// The variant owns the new string, and being a plain VARIANT it frees nothing by itself: the
// caller has to clear it or convert it in place.
VARIANT text(const char16_t* s)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(s);
    return v;
}

// Text that is no number is a type mismatch, while a number that does not fit the target is an
// overflow, so "-1" into an unsigned type overflows. Surrounding spaces, group commas, exponents
// and &H hexadecimal are accepted, but trailing letters are not. Fractions round half to even, as
// for currency.
TEST(ChangeType, TextToNumbers)
{
    struct {
        const char16_t* text;
        VARTYPE vt;
        HRESULT hr;
        LONGLONG value;
    } cases[] = {
        {u"42", VT_I4, S_OK, 42},
        {u"  -7 ", VT_I2, S_OK, -7},
        {u"1,000", VT_I4, S_OK, 1000},
        {u"1.5", VT_I4, S_OK, 2},
        {u"2.5", VT_I4, S_OK, 2},
        {u"-2.5", VT_I2, S_OK, -2},
        {u"&HFF", VT_I4, S_OK, 255},
        {u"1e3", VT_I4, S_OK, 1000},
        {u"99999", VT_I2, DISP_E_OVERFLOW, 0},
        {u"-1", VT_UI4, DISP_E_OVERFLOW, 0},
        {u"abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {u"", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {u"12abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {u"4294967295", VT_UI4, S_OK, 4294967295LL},
        {u"255", VT_UI1, S_OK, 255},
        {u"256", VT_UI1, DISP_E_OVERFLOW, 0},
    };
    for (const auto& c : cases) {
        VARIANT src = text(c.text);
        VARIANT dst;
        VariantInit(&dst);
        EXPECT_EQ(VariantChangeType(&dst, &src, 0, c.vt), c.hr)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        if (c.hr == S_OK) {
            EXPECT_EQ(dst.vt, c.vt);
            // The cast on ulVal makes LONGLONG the type of the whole expression. With a plain
            // ULONG in it, -7 would turn into a large unsigned number before the comparison.
            const LONGLONG got = c.vt == VT_I4    ? dst.lVal
                                 : c.vt == VT_I2  ? dst.iVal
                                 : c.vt == VT_UI1 ? dst.bVal
                                                  : static_cast<LONGLONG>(dst.ulVal);
            EXPECT_EQ(got, c.value);
        } else {
            EXPECT_EQ(dst.vt, VT_EMPTY);  // left as it was
        }
        VariantClear(&src);
        VariantClear(&dst);
    }
    VARIANT src = text(u"2.75");
    VARIANT dst;
    VariantInit(&dst);
    ASSERT_EQ(VariantChangeType(&dst, &src, 0, VT_R8), S_OK);
    EXPECT_EQ(dst.dblVal, 2.75);
    // The destination still holds the double from the call before; the conversion replaces both
    // its type and its value. Neither result owns memory, so clearing the source is enough.
    ASSERT_EQ(VariantChangeType(&dst, &src, 0, VT_CY), S_OK);
    EXPECT_EQ(dst.cyVal.int64, 27500);
    VariantClear(&src);
}

TEST(ChangeType, NumbersToTextAndBack)
{
    struct {
        Variant in;
        std::u16string text;
    } cases[] = {
        {Variant(LONG(123)), u"123"},
        {Variant(SHORT(-5)), u"-5"},
        {Variant(1.5), u"1.5"},
        {Variant(0.1), u"0.1"},
        {Variant(ULONG(4000000000u)), u"4000000000"},
        {Variant(1e20), u"1E+20"},
        {Variant(), u""},
    };
    for (auto& c : cases) {
        // Converts a copy, since change_type works in place and would otherwise overwrite the
        // table's own input.
        Variant v = c.in;
        ASSERT_EQ(v.change_type(VT_BSTR), S_OK);
        EXPECT_EQ(platform::bstr_view(v.get().bstrVal), c.text);
    }
    // 15000 ten-thousandths become "1.5", with no currency sign and no padding to four decimals.
    CY cy{};
    cy.int64 = 15000;
    Variant money(cy);
    ASSERT_EQ(money.change_type(VT_BSTR), S_OK);
    EXPECT_EQ(money.as_string(), u"1.5");
}

// True is stored as -1, which is why its plain text and its integer value are both -1 unless
// VARIANT_ALPHABOOL is given. Reading text needs no such flag: the words and numbers are both
// taken, and a nonzero number such as 7 counts as true.
TEST(ChangeType, BooleansUseTrueFalseOnlyWhenAskedFor)
{
    Variant t(true);
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(VariantChangeType(&out, t.ptr(), VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(platform::bstr_view(out.bstrVal), u"True");
    ASSERT_EQ(VariantChangeType(&out, t.ptr(), 0, VT_BSTR), S_OK);
    EXPECT_EQ(platform::bstr_view(out.bstrVal), u"-1");
    ASSERT_EQ(VariantChangeType(&out, t.ptr(), 0, VT_I4), S_OK);
    EXPECT_EQ(out.lVal, -1);
    VariantClear(&out);

    struct {
        const char16_t* text;
        HRESULT hr;
        VARIANT_BOOL value;
    } cases[] = {{u"True", S_OK, VARIANT_TRUE}, {u"false", S_OK, VARIANT_FALSE}, {u"0", S_OK, VARIANT_FALSE},
                 {u"-1", S_OK, VARIANT_TRUE},   {u"7", S_OK, VARIANT_TRUE},      {u"yes", DISP_E_TYPEMISMATCH, 0}};
    for (const auto& c : cases) {
        VARIANT_BOOL b = 99;
        EXPECT_EQ(VarBoolFromStr(c.text, 0x0411, 0, &b), c.hr);
        if (c.hr == S_OK) {
            EXPECT_EQ(b, c.value);
        }
    }
    // A nonzero number is normalised to VARIANT_TRUE rather than kept as 5, so comparing with
    // VARIANT_TRUE works.
    Variant five(LONG(5));
    ASSERT_EQ(five.change_type(VT_BOOL), S_OK);
    EXPECT_EQ(five.get().boolVal, VARIANT_TRUE);
}

// Midnight drops the time from the text, and day zero drops the date, so 0.5 is written as
// "12:00:00" alone; 0.0 would lose both and is written as "0:00:00". Month and day are padded to
// two digits, the hour is not.
TEST(ChangeType, DatesAndText)
{
    const double when = 45351.0 + 49530.0 / 86400.0;  // 2024-02-29 13:45:30
    struct {
        double date;
        std::u16string text;
    } out_cases[] = {
        {when, u"2024/02/29 13:45:30"},
        {45351.0, u"2024/02/29"},
        {0.5, u"12:00:00"},
        {0.0, u"0:00:00"},
        {-1.25, u"1899/12/29 6:00:00"},
        {2.0 + 5.0 / 24, u"1900/01/01 5:00:00"},
    };
    for (const auto& c : out_cases) {
        Variant v = Variant::from_date(c.date);
        ASSERT_EQ(v.change_type(VT_BSTR), S_OK) << c.date;
        EXPECT_EQ(platform::bstr_view(v.get().bstrVal), c.text) << c.date;
    }
    struct {
        const char16_t* text;
        double date;
    } in_cases[] = {
        {u"2024/02/29 13:45:30", when}, {u"2024/2/29", 45351.0},          {u"2024-02-29T13:45:30", when},
        {u"2024年2月29日", 45351.0},    {u"13:45:30", 49530.0 / 86400.0}, {u"1899/12/29 6:00:00", -1.25},
    };
    // The same text goes through the direct call and through the variant conversion, and both must
    // give the same date. Time without a date lands on day zero, as a bare fraction.
    for (const auto& c : in_cases) {
        DATE d = 0;
        ASSERT_EQ(VarDateFromStr(c.text, 0x0411, 0, &d), S_OK);
        EXPECT_NEAR(d, c.date, 1e-9);
        VARIANT src = text(c.text);
        VARIANT dst;
        VariantInit(&dst);
        ASSERT_EQ(VariantChangeType(&dst, &src, 0, VT_DATE), S_OK);
        EXPECT_NEAR(dst.date, c.date, 1e-9);
        VariantClear(&src);
    }
    DATE d = 3;
    // A bare "12" is refused as date text, although a number converts to a date directly, as the
    // LONG 2 does below.
    for (const char16_t* bad : {u"2023/02/29", u"2024/13/01", u"tomorrow", u"2024/01/01 25:00", u"12"})
        EXPECT_EQ(VarDateFromStr(bad, 0x0411, 0, &d), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(d, 3);

    // 1e10 lies far past the last valid day, 2958465, so it is a range error and not a type
    // mismatch.
    Variant big(1e10);
    EXPECT_EQ(big.change_type(VT_DATE), DISP_E_OVERFLOW);
    Variant two(LONG(2));
    ASSERT_EQ(two.change_type(VT_DATE), S_OK);
    EXPECT_EQ(two.get().date, 2.0);
}

TEST(ChangeType, FloatingPointToIntegersRoundsHalfToEven)
{
    struct {
        double in;
        LONG out;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {1e9, 1000000000}};
    for (const auto& c : cases) {
        Variant v(c.in);
        ASSERT_EQ(v.change_type(VT_I4), S_OK);
        EXPECT_EQ(v.get().lVal, c.out) << c.in;
    }
    // 3e9 is above the largest LONG, 2147483647. The failed conversion in place must leave the
    // variant a double.
    Variant huge(3e9);
    EXPECT_EQ(huge.change_type(VT_I4), DISP_E_OVERFLOW);
    EXPECT_EQ(huge.vt(), VT_R8);
}

// Empty converts as the number zero, so as_long gives 0 and not the 9 passed to it. Null stands
// for no value at all and is refused even for text.
TEST(ChangeType, EmptyNullAndByReference)
{
    Variant empty;
    EXPECT_EQ(empty.as_long(9), 0);
    VARIANT null;
    VariantInit(&null);
    null.vt = VT_NULL;
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_BSTR), DISP_E_TYPEMISMATCH);

    // The variant holds the address of target, not a number, and the conversion has to read
    // through it.
    LONG target = 77;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &target;
    ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(platform::bstr_view(out.bstrVal), u"77");
    VariantClear(&out);
    VariantClear(&ref);  // a reference is never freed
    EXPECT_EQ(target, 77);

    VARIANT bad;
    VariantInit(&bad);
    // An unknown type tag has its own error, distinct from the mismatch for null, whose type is
    // known but has nothing to convert.
    bad.vt = 0x0FFF;
    EXPECT_EQ(VariantChangeType(&out, &bad, 0, VT_I4), DISP_E_BADVARTYPE);
}

// Source and destination are the same variant, so the string may be freed once the number has been
// read from it, and must survive when the conversion fails. After success v holds a plain number,
// which leaves w alone to be cleared.
TEST(ChangeType, InPlaceConversionReplacesTheValue)
{
    VARIANT v = text(u"12");
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I2), S_OK);
    EXPECT_EQ(v.vt, VT_I2);
    EXPECT_EQ(v.iVal, 12);
    VARIANT w = text(u"x");
    EXPECT_EQ(VariantChangeType(&w, &w, 0, VT_I2), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(w.vt, VT_BSTR);
    EXPECT_EQ(platform::bstr_view(w.bstrVal), u"x");
    VariantClear(&w);
}

// Lives on the test's stack, so Release counts down without deleting. The count starts at 1 for
// the test's own reference and can still be read after the variants are gone.
class Counted final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid != IID_IUnknown) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    ULONG refs = 1;
};

// The count follows ownership: storing the pointer makes it 2, copying the variant 3, and moving
// hands over a reference without adding one, leaving the source empty. Leaving the block releases
// the two still held, back to 1.
TEST(VariantValue, CopyClearAndOwnership)
{
    Counted obj;
    {
        Variant a(static_cast<IUnknown*>(&obj));
        EXPECT_EQ(obj.refs, 2u);
        Variant b = a;
        EXPECT_EQ(obj.refs, 3u);
        Variant c = std::move(b);
        EXPECT_EQ(obj.refs, 3u);
        EXPECT_TRUE(b.empty());
    }
    EXPECT_EQ(obj.refs, 1u);

    // The zero in the middle shows that length comes from the BSTR itself, not from a search for a
    // terminator, which would stop after one character. The copy has its own buffer, so both
    // variants can free theirs.
    const char16_t with_nul[] = {u'a', 0, u'b'};
    Variant s(std::u16string_view(with_nul, 3));
    Variant t = s;
    EXPECT_NE(s.get().bstrVal, t.get().bstrVal);
    EXPECT_EQ(SysStringLen(t.get().bstrVal), 3u);
    EXPECT_EQ(platform::bstr_view(t.get().bstrVal), std::u16string_view(with_nul, 3));

    // Copying a variant onto itself must not free the string before reading it.
    VARIANT self = text(u"same");
    EXPECT_EQ(VariantCopy(&self, &self), S_OK);
    EXPECT_EQ(platform::bstr_view(self.bstrVal), u"same");
    VariantClear(&self);
    EXPECT_EQ(self.vt, VT_EMPTY);
}

// Three elements counted from 1 make 1 to 3 the valid indexes, so 4 is refused. For strings the
// put call takes the BSTR itself and stores a copy, so two keeps ownership of its own.
TEST(SafeArrayValue, ElementsCopyInAndOut)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 1, 3);
    ASSERT_NE(psa, nullptr);
    LONG lo = 0, hi = 0;
    ASSERT_EQ(SafeArrayGetLBound(psa, 1, &lo), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(psa, 1, &hi), S_OK);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    Bstr two(u"two");
    LONG i = 2;
    ASSERT_EQ(SafeArrayPutElement(psa, &i, two.get()), S_OK);
    i = 4;
    EXPECT_EQ(SafeArrayPutElement(psa, &i, two.get()), DISP_E_BADINDEX);

    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_BSTR;
    v.parray = psa;
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
    // The variant took over the array, so this destroys the original; reading "two" afterwards
    // shows that the copy has its own elements. The string fetched below is again a separate one,
    // which the test frees.
    VariantClear(&v);

    BSTR got = nullptr;
    i = 2;
    ASSERT_EQ(SafeArrayGetElement(copy.parray, &i, &got), S_OK);
    EXPECT_EQ(platform::bstr_view(got), u"two");
    SysFreeString(got);

    // Access to the data locks the array, and destroying it is refused while the pointer is out.
    // Once the lock is given back, clearing the variant frees it.
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(copy.parray, &data), S_OK);
    EXPECT_EQ(SafeArrayDestroy(copy.parray), DISP_E_ARRAYISLOCKED);
    ASSERT_EQ(SafeArrayUnaccessData(copy.parray), S_OK);
    EXPECT_EQ(VariantClear(&copy), S_OK);
}

}  // namespace
