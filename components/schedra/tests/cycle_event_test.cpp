// Cycle events: copies of a node on every later occurrence of a calendar rule up to an end date,
// one undo step for the whole series, and months that lack the day of the first occurrence.
#include <algorithm>

#include "by_name.h"
#include "edit_fixture.h"

namespace schedra_test {
namespace {

// OLE dates of 2024 and 2025 (1 January 2024 is 45292).
constexpr DATE ymd(int y, int m, int d)
{
    // Days before each month in a common year; the leap day is added separately below.
    constexpr int before_month[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = y % 4 == 0;
    // The term for years after 2024 counts that year's leap day. 1 March 2024 gives 45292 + 59 + 1
    // - 1 = 45351, plus 1 for the leap day, 45352. 31 December 2023 gives 45291, the day before
    // the base date.
    DATE days = 45292 + (y - 2024) * 365 + (y > 2024 ? 1 : 0) + before_month[m - 1] + d - 1;
    if (leap && m > 2) days += 1;
    return days;
}

// Each case runs AddCycleEvent on a layer of its own and compares the dates of the nodes it adds.
// The modes used are 0 for weekly, 1 for two weeks, 2 for ten days and 3 for monthly.
class CycleTest : public EditTest {
protected:
    void SetUp() override
    {
        EditTest::SetUp();
        // The 500 days reach past 28 February 2025, the latest end date in the cases, which lies
        // 424 days after the start.
        add_time_scale(ymd(2024, 1, 1), 500);
    }
    // The dates of the layer's nodes after the first, in order.
    std::vector<DATE> series(DATE first, SHORT mode, DATE end, HRESULT expected = S_OK)
    {
        // A fresh layer keeps the nodes of earlier cases out of the result.
        auto l = new_layer();
        IProjNode* node = node_at(l.get(), 0, 0);
        node->put_Date(first);
        EXPECT_EQ(face(l.get())->AddCycleEvent(node, mode, end), expected);
        std::vector<DATE> dates;
        schedra::ForEachItem<IProjNode>(ComPtr<IUnknown>(static_cast<IProjLayer*>(l.get())).query<IProjNodes>().get(),
                                        [&](IProjNode* n) {
                                            DATE d = 0;
                                            n->get_Date(&d);
                                            dates.push_back(d);
                                        });
        // Drops the node the series started from. The erase needs a non-empty list, which that
        // first node provides.
        dates.erase(dates.begin());
        return dates;
    }
};

TEST_F(CycleTest, SeriesFollowTheirRuleUpToTheEndDate)
{
    struct Case {
        const char* what;
        DATE first;
        SHORT mode;
        DATE end;
        std::vector<DATE> expected;
    };
    // Ten-day steps keep to days of the month with the same last digit: the 5th gives the 15th,
    // the 25th and the 5th of the next month. Monthly steps keep the first day as their target, so
    // 31 January gives 29 February and then 31 March again, not 29 March.
    const Case cases[] = {
        {"weekly, the end date counts", ymd(2024, 1, 1), 0, ymd(2024, 1, 29),
         {ymd(2024, 1, 8), ymd(2024, 1, 15), ymd(2024, 1, 22), ymd(2024, 1, 29)}},
        {"two weeks, ending before the first step", ymd(2024, 1, 1), 1, ymd(2024, 1, 14), {}},
        {"ten days from the 5th", ymd(2024, 1, 5), 2, ymd(2024, 2, 5),
         {ymd(2024, 1, 15), ymd(2024, 1, 25), ymd(2024, 2, 5)}},
        {"ten days from the 21st skip the 31st", ymd(2024, 1, 21), 2, ymd(2024, 2, 11),
         {ymd(2024, 2, 1), ymd(2024, 2, 11)}},
        {"ten days from the 30th take the 10th of new months", ymd(2024, 1, 30), 2, ymd(2024, 3, 20),
         {ymd(2024, 2, 10), ymd(2024, 2, 20), ymd(2024, 3, 10), ymd(2024, 3, 20)}},
        {"monthly from the 15th", ymd(2024, 1, 15), 3, ymd(2024, 4, 30),
         {ymd(2024, 2, 15), ymd(2024, 3, 15), ymd(2024, 4, 15)}},
        {"monthly from 31 January falls on the last day of shorter months", ymd(2024, 1, 31), 3, ymd(2024, 6, 1),
         {ymd(2024, 2, 29), ymd(2024, 3, 31), ymd(2024, 4, 30), ymd(2024, 5, 31)}},
        {"monthly over the year's end", ymd(2024, 11, 30), 3, ymd(2025, 2, 28),
         {ymd(2024, 12, 30), ymd(2025, 1, 30), ymd(2025, 2, 28)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(series(c.first, c.mode, c.end), c.expected) << c.what;
}

TEST_F(CycleTest, TheWholeSeriesIsOneStepAndBadArgumentsAddNothing)
{
    IProjNode* node = node_at(layer.get(), 0, 0);
    node->put_Date(ymd(2024, 1, 1));
    // Read after the node was placed and dated, so that only the series is counted.
    const int steps = doc->snapshots;
    ASSERT_EQ(face(layer.get())->AddCycleEvent(node, 0, ymd(2024, 3, 1)), S_OK);
    EXPECT_EQ(doc->snapshots, steps + 1);
    // The first node plus eight copies: 8, 15, 22 and 29 January, then 5, 12, 19 and 26 February.
    // The next would be 4 March, after the end date.
    EXPECT_EQ(nodes_of(layer.get()), 9);
    // The values just outside the modes 0 to 3.
    for (SHORT mode : {SHORT(4), SHORT(-1)})
        EXPECT_EQ(face(layer.get())->AddCycleEvent(node, mode, ymd(2024, 3, 1)), E_INVALIDARG) << mode;
    EXPECT_EQ(face(layer.get())->AddCycleEvent(nullptr, 0, ymd(2024, 3, 1)), E_INVALIDARG);
    EXPECT_EQ(face(layer.get())->AddCycleEvent(node, 0, ymd(2023, 12, 31)), E_INVALIDARG) << "ends before it starts";
    // A layer is a valid object but no node, so the answer differs from the one for null.
    EXPECT_EQ(face(layer.get())->AddCycleEvent(layer->controlling_unknown(), 0, ymd(2024, 3, 1)), E_NOINTERFACE);
    // None of the refused calls may leave a node or an undo step behind.
    EXPECT_EQ(nodes_of(layer.get()), 9);
    EXPECT_EQ(doc->snapshots, steps + 1);
}

}  // namespace
}  // namespace schedra_test
