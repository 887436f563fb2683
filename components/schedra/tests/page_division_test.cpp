// Dividing a length into pages, the growing paper of modes 3 and 4, and the paper size limit.
#include "page_division.h"
#include "test_util.h"

namespace schedra_test {
namespace {

using schedra::CheckPaperSizeLimit;
using schedra::HasLargePageRemainder;
using schedra::SplitLengthIntoPages;

struct Division {
    SHORT mode;
    LONG length, count, size;       // in
    LONG out_count, out_size, rem;  // out
};

class PageDivisionTest : public SchedraTest, public ::testing::WithParamInterface<Division> {};

TEST_P(PageDivisionTest, SplitsByMode)
{
    const Division d = GetParam();
    LONG count = d.count, size = d.size, rem = -7;
    SplitLengthIntoPages(d.mode, d.length, &count, &size, &rem);
    EXPECT_EQ(count, d.out_count);
    EXPECT_EQ(size, d.out_size);
    EXPECT_EQ(rem, d.rem);
}

INSTANTIATE_TEST_SUITE_P(Modes, PageDivisionTest,
                         ::testing::Values(Division{0, 100, 3, 0, 3, 33, 1},    // a fixed count
                                           Division{0, 100, 0, 9, 0, 0, 0},     // no count
                                           Division{1, 100, 0, 30, 3, 30, 10},  // a fixed size
                                           Division{1, 100, 4, 0, 4, 0, 0},     // no size: count kept
                                           Division{3, 100, 0, 30, 3, 30, 10},  // growing paper
                                           Division{4, 20, 0, 30, 1, 20, 0},    // shorter than a page
                                           Division{3, 100, 5, 0, 1, 100, 0},   // no size: one page
                                           Division{2, 100, 3, 50, 3, 33, 1},   // count, size capped
                                           Division{2, 100, 3, 20, 5, 20, 0},
                                           Division{2, 100, 0, 20, 0, 20, 0},   // no count
                                           Division{7, 2, 3, 20, 3, 20, -7}));  // pages under 1 unit: nothing changes

TEST_F(PageDivisionTest, PaperGrowsWhenTheLastPageIsTooFull)
{
    struct Case {
        LONG size, margin;
        LONG count, width, height;  // after
        BOOL grows;
    } cases[] = {
        {30, 0, 4, 1260, 630, TRUE},    // 90 x 1.1 < 100: a page more, paper x 126/100
        {31, 0, 3, 1000, 500, FALSE},   // 93 x 1.1 >= 100
        {30, 5, 4, 1248, 624, TRUE},    // (90 + 5) x 1.1 < 105: 131.25 -> 131 / 105
        {200, 0, 1, 1000, 500, FALSE},  // shorter than one page
    };
    for (const Case& c : cases) {
        LONG count = 0, size = c.size, rem = 0, width = 1000, height = 500;
        LONG hc = 0, hs = c.size, hr = 0;
        EXPECT_EQ(HasLargePageRemainder(3, 100, c.margin, &hc, &hs, &hr), c.grows) << c.size;
        CheckPaperSizeLimit(3, 100, c.margin, &count, &size, &rem, &width, &height);
        EXPECT_EQ(count, c.count) << c.size;
        EXPECT_EQ(width, c.width) << c.size;
        EXPECT_EQ(height, c.height) << c.size;
    }
    LONG count = 0, size = 30, rem = 0;
    EXPECT_EQ(HasLargePageRemainder(1, 100, 0, &count, &size, &rem), FALSE) << "only modes 3 and 4";
    EXPECT_EQ(HasLargePageRemainder(3, 100, 0, nullptr, &size, &rem), FALSE);
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(PageDivisionTest, PaperIsCutToItsLargestSizeAndTheUserToldOnce)
{
    LONG count = 0, size = 30, rem = 0, width = 32000, height = 31000;
    CheckPaperSizeLimit(3, 100, 0, &count, &size, &rem, &width, &height);  // grows by 126/100
    EXPECT_EQ(width, 32000);
    EXPECT_EQ(height, 32000);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"用紙の最大サイズを超えたため\n用紙サイズが自動的に修正されました");
    EXPECT_EQ(ui_->boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));

    // Any mode limits the paper; a paper within its size says nothing.
    count = 2, size = 0, width = 40000, height = 100;
    CheckPaperSizeLimit(0, 100, 0, &count, &size, &rem, &width, &height);
    EXPECT_EQ(width, 32000);
    EXPECT_EQ(ui_->boxes.size(), 2u);
    CheckPaperSizeLimit(0, 100, 0, &count, &size, &rem, &width, &height);
    EXPECT_EQ(ui_->boxes.size(), 2u);
}

}  // namespace
}  // namespace schedra_test
