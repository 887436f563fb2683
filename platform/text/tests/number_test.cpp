// MulDiv rounding and the wide C runtime's number parsing.
#include <platform/text.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TEST(MulDiv, RoundsHalfAwayFromZeroAndFlagsFailures)
{
    struct Case {
        int a, b, c, expected;
    };
    const Case cases[] = {
        {10, 3, 4, 8},    // 7.5
        {-10, 3, 4, -8},  // -7.5
        {10, -3, 4, -8},
        {10, 3, -4, -8},
        {-10, -3, -4, -8},
        {-10, -3, 4, 8},
        {1, 1, 2, 1},        // 0.5
        {-1, 1, 2, -1},      // -0.5
        {5, 1, 3, 2},        // 1.67
        {4, 1, 3, 1},        // 1.33
        {100, 96, 72, 133},  // a font height scaled between resolutions
        {-12, 72, 96, -9},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // the 64-bit intermediate does not overflow
        {INT_MAX, 2, 2, INT_MAX},
        {INT_MIN, 1, 1, INT_MIN},
        {1, 1, 0, -1},  // zero divisor
        {0, 0, 0, -1},
        {INT_MAX, INT_MAX, 1, -1},  // result overflows
        {INT_MIN, -1, 1, -1},
        {0, 5, -3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(Wtoi, ParsesLikeTheWideRuntime)
{
    struct Case {
        const char16_t* in;
        int expected;
    };
    const Case cases[] = {
        {u"123", 123},
        {u"  -42abc", -42},
        {u"+7", 7},
        {u"\t\n\v\f\r 12", 12},
        {u"\u3000"
         u"5",
         5},            // ideographic space
        {u"１２", 12},  // full-width digits
        {u"abc", 0},
        {u"", 0},
        {u"-", 0},
        {u"- 5", 0},
        {u"0x1A", 0},
        {u"007", 7},
        {u"2147483647", INT_MAX},
        {u"2147483648", INT_MAX},
        {u"-2147483648", INT_MIN},
        {u"-2147483649", INT_MIN},
        {u"99999999999999999999999", INT_MAX},
        {nullptr, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(_wtoi(c.in), c.expected) << (c.in ? platform::utf16_to_utf8(c.in) : "null");
        EXPECT_EQ(_wtol(c.in), c.expected) << (c.in ? platform::utf16_to_utf8(c.in) : "null");
    }
    EXPECT_EQ(_wtoi64(u"9223372036854775807"), LLONG_MAX);
    EXPECT_EQ(_wtoi64(u"9223372036854775808"), LLONG_MAX);
    EXPECT_EQ(_wtoi64(u"-9223372036854775808"), LLONG_MIN);
    EXPECT_EQ(_wtoi64(u"-99999999999999999999"), LLONG_MIN);
    EXPECT_EQ(_wtoi64(u" 4294967296"), 4294967296LL);
}

TEST(Wtof, ParsesLikeTheWideRuntime)
{
    struct Case {
        const char16_t* in;
        double expected;
    };
    const Case cases[] = {
        {u"3.25", 3.25},
        {u"  -1.5e3xyz", -1500.0},
        {u".5", 0.5},
        {u"5.", 5.0},
        {u"1,5", 1.0},  // the decimal point is '.', whatever the process locale
        {u"abc", 0.0},
        {u"", 0.0},
        {u"0x10", 16.0},
        {u"\u3000"
         u"２.５",
         2.5},
        {u"1e-400", 0.0},
        {u"2.5日", 2.5},
        {nullptr, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(_wtof(c.in), c.expected) << (c.in ? platform::utf16_to_utf8(c.in) : "null");
    EXPECT_EQ(_wtof(u"1e400"), HUGE_VAL);
    EXPECT_EQ(_wtof(u"-1e400"), -HUGE_VAL);
    EXPECT_TRUE(std::isinf(_wtof(u"inf")));
    EXPECT_TRUE(std::isnan(_wtof(u"nan")));
}

}  // namespace
