// Measuring the item field's texts: lines, longest lines, row heights and column widths.
#include <gtest/gtest.h>

#include "field_fitting.h"

namespace schedra_test {
namespace {

using namespace schedra;

TEST(FieldFitting, LinesAndLongestLines)
{
    struct Case {
        std::u16string text;
        LONG lines, longest;
    };
    const Case cases[] = {
        {u"", 0, 0},
        {u"\n\n", 0, 4},
        {u"a\n\nb", 2, 4},
        {u"abcdef", 1, 6},
        {u"\nab\r\ncdefgh\n", 2, 6},  // a carriage return belongs to its line
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.lines, CountLines(c.text)) << c.lines;
        EXPECT_EQ(c.longest, MaxLineLength(c.text)) << c.longest;
    }
}

TEST(FieldFitting, RowsKeepAMarginByTheirHeight)
{
    // Height 10 (> charWidth 8, not > 16): margin 10 / 4 = 2, space 6; two lines of 12 do not fit.
    EXPECT_FALSE(TextFitsRow(1, 10, 8, u"a\nb", 10));
    // Height 30 (> 16): margin 4, space 22: one line of 12 fits, two do not.
    EXPECT_TRUE(TextFitsRow(3, 10, 8, u"a", 10));
    EXPECT_FALSE(TextFitsRow(3, 10, 8, u"a\nb", 10));
    // Height 8 (not > 8): margin 2, space 4; the empty text always fits.
    EXPECT_TRUE(TextFitsRow(1, 8, 8, u"", 10));
}

TEST(FieldFitting, ColumnWidthsAreCutTo50AndAtLeast4)
{
    const std::u16string sixty(60, u'x');
    EXPECT_EQ(50, ColumnWidthFor({{sixty, 10}}, 10));  // MulDiv(13, 60, 10) = 78
    EXPECT_EQ(4, ColumnWidthFor({}, 10));
    EXPECT_EQ(13, ColumnWidthFor({{u"ab", 10}, {u"0123456789", 10}}, 10));
}

}  // namespace
}  // namespace schedra_test
