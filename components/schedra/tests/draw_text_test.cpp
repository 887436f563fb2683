// Text placed by alignment bits, the dashed line pen, numbers with group separators and the
// size steps of the pages.
#include <cfloat>
#include <cmath>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/gdi/owner.h>

#include "draw_text_helpers.h"
#include "test_util.h"

namespace schedra_test {
namespace {

using schedra::FormatNumberText;

// Checks small drawing helpers by their results: the point and alignment mode set on a recording
// device context, the attributes read back from pens, the text and value of formatted numbers, and
// the mapping between page size steps and their indexes. The tests share no state, and most are
// tables of inputs with expected outputs, where the odd rows fix which rule wins when two could
// apply.
TEST(DrawTextHelpers, TextPointAndAlignmentFollowTheBits)
{
    platform::GdiOwner<HDC> dc(platform::CreateRecordingDC());
    const RECT rect{10, 20, 110, 60};
    // Right wins over centre and middle wins over bottom. Middle is worked out from the text
    // height of 10 passed in the call and keeps top alignment; bottom uses the lower edge with
    // TA_BOTTOM.
    struct Case {
        UINT bits;
        int x, y;
        UINT mode;
    } cases[] = {
        {0, 10, 20, TA_LEFT | TA_TOP},
        {schedra::kTextCentre, 60, 20, TA_CENTER | TA_TOP},
        {schedra::kTextRight | schedra::kTextCentre, 110, 20, TA_RIGHT | TA_TOP},
        {schedra::kTextMiddle, 10, 35, TA_LEFT | TA_TOP},  // 20 + (40 - 10) / 2
        {schedra::kTextBottom, 10, 60, TA_LEFT | TA_BOTTOM},
        {schedra::kTextMiddle | schedra::kTextBottom, 10, 35, TA_LEFT | TA_TOP},
    };
    for (const Case& c : cases) {
        int x = -1, y = -1;
        schedra::SetTextAlignInRect(dc.get(), rect, c.bits, x, y, 10);
        EXPECT_EQ(x, c.x) << c.bits;
        EXPECT_EQ(y, c.y) << c.bits;
        EXPECT_EQ(GetTextAlign(dc.get()), c.mode) << c.bits;
    }
    int x = -1, y = -1;
    // Without a device context the call returns before it touches the point.
    schedra::SetTextAlignInRect(nullptr, rect, 0, x, y, 10);
    EXPECT_EQ(x, -1);
}

TEST(DrawTextHelpers, LinePensAreDashedTwiceTheirWidth)
{
    platform::GdiOwner<HPEN> pen(schedra::CreateLinePen(3, RGB(1, 2, 3), false));
    // EXTLOGPEN declares room for one dash entry only; the array behind it takes the rest, so the
    // second entry is read from more[0].
    struct {
        EXTLOGPEN head;
        DWORD more[4];
    } ext{};
    ASSERT_GT(GetObject(pen.get(), sizeof ext, &ext), 0);
    EXPECT_EQ(ext.head.elpPenStyle, static_cast<DWORD>(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT | PS_JOIN_BEVEL));
    EXPECT_EQ(ext.head.elpWidth, 3u);
    EXPECT_EQ(ext.head.elpColor, RGB(1, 2, 3));
    ASSERT_EQ(ext.head.elpNumEntries, 2u);
    // A dash and a gap of 6 each, twice the width of 3.
    EXPECT_EQ(ext.head.elpStyleEntry[0], 6u);
    EXPECT_EQ(ext.more[0], 6u);

    // The quick form is a plain dotted pen of width 0: the width asked for is dropped, the colour
    // is kept.
    platform::GdiOwner<HPEN> quick(schedra::CreateLinePen(3, RGB(1, 2, 3), true));
    LOGPEN lp{};
    ASSERT_EQ(GetObject(quick.get(), sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DOT));
    EXPECT_EQ(lp.lopnWidth.x, 0);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
}

TEST(DrawTextHelpers, NumbersWithGroupSeparators)
{
    struct Case {
        double value;
        const char16_t* separator;
        const char16_t* text;
        double result;
    } cases[] = {
        {999, u",", u"999", 999},
        {1000, u",", u"1,000", 1000},
        {1234567, u",", u"1,234,567", 1234567},
        {1234567, u"", u"1234567", 1234567},
        {-1234.5, u",", u"-1,234", -1234},
        {1234.9, u",", u"1,234", 1234},             // cut, not rounded
        {1234.9999999, u",", u"1,235", 1235},       // rounded by the six-decimal writing first
        {-0.4, u",", u"-0", -0.0},
        {0, u",", u"0", 0},
        {1e20, u",", u"100,000,000,000,000,000,000", 1e20},
        {HUGE_VAL, u",", u"0", 0},  // no digits to show
    };
    for (const Case& c : cases) {
        std::u16string text;
        EXPECT_EQ(FormatNumberText(text, c.value, u"-", c.separator, u"", u""), c.result) << c.value;
        EXPECT_EQ(text, c.text) << c.value;
    }
    std::u16string text;
    // The largest value keeps every one of its 309 digits.
    FormatNumberText(text, DBL_MAX, u"-", u"", u"", u"");
    EXPECT_EQ(text.size(), 309u);
    EXPECT_EQ(text.substr(0, 6), u"179769");
    // The prefix goes before the minus sign, and the suffix goes last.
    FormatNumberText(text, -5, u"▲", u",", u"¥", u"円");
    EXPECT_EQ(text, u"¥▲5円");
}

TEST(DrawTextHelpers, SizeSteps)
{
    const int from[] = {1, 2, 3, 5, 7, 10, 12, 15, 20, 30};
    // Each step has to map to its index and back.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(schedra::SizeStepFromIndex(i), from[i]);
        EXPECT_EQ(schedra::SizeStepToIndex(from[i]), i);
    }
    // An index outside the table falls back to the first step, 1.
    EXPECT_EQ(schedra::SizeStepFromIndex(10), 1);
    EXPECT_EQ(schedra::SizeStepFromIndex(-1), 1);
    // A value between two steps takes the lower one: 29 gives index 8, the step 20. Values below 1
    // or above 30 give -1.
    struct {
        int value, index;
    } between[] = {{0, -1}, {4, 2}, {6, 3}, {9, 4}, {11, 5}, {14, 6}, {16, 7}, {29, 8}, {31, -1}};
    for (const auto& b : between)
        EXPECT_EQ(schedra::SizeStepToIndex(b.value), b.index) << b.value;
}

}  // namespace
}  // namespace schedra_test
