// Holiday views: switching the holiday columns off and on keeps the screen on its first visible
// date and re-places the network, the notice skips the view that asked, a changed holiday
// calendar refreshes or re-optimises, and the network's range answers in columns.
#include <chronoruler/iqtimescale.h>

#include "item_rows_fixture.h"

namespace schedra_test {
namespace {

// A view listening to the document.
class HolidayViewSink final : public platform::ComObject<HolidayViewSink, IPropertyNotifySink> {
public:
    HRESULT OnChanged(DISPID id) override { return seen.push_back(id), S_OK; }
    HRESULT OnRequestEdit(DISPID) override { return S_OK; }
    std::vector<DISPID> seen;
};

class HolidayViewTest : public ItemRowsFixture {
protected:
    void SetUp() override
    {
        ItemRowsFixture::SetUp();
        ComPtr<IUnknown> unk;
        doc->get_TimeScale(unk.put());
        scale = unk.query<IQTimeScale>();
        ASSERT_TRUE(scale);
    }
    DATE date_of(LONG column, LONG shown)
    {
        DATE d = 0;
        scale->GetTime(column, shown, &d);
        return d;
    }
    LONG left()
    {
        LONG l = 0;
        sheet_face()->get_LeftColumn(0, &l);
        return l;
    }
    ComPtr<IQTimeScale> scale;
};

TEST_F(HolidayViewTest, SwitchingHolidayColumnsKeepsTheFirstVisibleDate)
{
    // Days 3 and 4 are holidays; the screen starts on day 4.
    scale->put_IsHoliday(3, 1);
    scale->put_IsHoliday(4, 1);
    sheet().screen.pt0.x = 4;
    const DATE next_working = date_of(5, 1);
    ASSERT_EQ(doc->_SetProjectHoliday(nullptr, 0), S_OK);
    EXPECT_EQ(left(), 3);  // the next working day's number
    EXPECT_DOUBLE_EQ(date_of(left(), 0), next_working);
    ASSERT_EQ(doc->_SetProjectHoliday(nullptr, 1), S_OK);
    EXPECT_EQ(left(), 5);
    EXPECT_DOUBLE_EQ(date_of(left(), 1), next_working);
    LONG shown = 0;
    doc->get_IsShowHoliday(&shown);
    EXPECT_EQ(shown, 1);
}

TEST_F(HolidayViewTest, NodesArePlacedAgainFromTheirDates)
{
    scale->put_IsHoliday(3, 1);
    IProjNode* node = add_node(layer_at(doc.get(), 0).get(), 6, 1, 1);
    ASSERT_EQ(doc->_SetProjectHoliday(nullptr, 0), S_OK);
    LONG column = 0;
    node->get_HorzID(&column);
    EXPECT_EQ(column, 5);  // day 6 is the sixth working day
    ASSERT_EQ(doc->_SetProjectHoliday(nullptr, 1), S_OK);
    node->get_HorzID(&column);
    EXPECT_EQ(column, 6);
}

TEST_F(HolidayViewTest, NoticesSkipTheSender)
{
    auto sender = HolidayViewSink::make(), other = HolidayViewSink::make();
    ComPtr<IConnectionPoint> point;
    doc.query<IConnectionPointContainer>()->FindConnectionPoint(IID_IPropertyNotifySink, point.put());
    ASSERT_TRUE(point);
    DWORD c1 = 0, c2 = 0;
    point->Advise(static_cast<IPropertyNotifySink*>(sender.get()), &c1);
    point->Advise(static_cast<IPropertyNotifySink*>(other.get()), &c2);
    steps.clear();
    ASSERT_EQ(doc->_SetProjectHoliday(static_cast<IPropertyNotifySink*>(sender.get()), 0), S_OK);
    EXPECT_TRUE(sender->seen.empty());
    EXPECT_EQ(other->seen, std::vector<DISPID>{0});
    EXPECT_EQ(steps.back(), "commit");
    point->Unadvise(c1), point->Unadvise(c2);
}

TEST_F(HolidayViewTest, ACriticalScheduleIsOptimisedAgainUnlessTheCalendarChanged)
{
    // Without a current layer the optimisation has nothing to work on and lays nothing out,
    // while a plain notice always lays the sheet out again: the two paths show apart.
    doc->put_CurrentLayer(nullptr);
    struct Case {
        LONG critical, change;
        bool optimised;
    };
    for (const Case& c : {Case{1, 0, true}, Case{1, 1, false}, Case{0, 0, false}}) {
        doc->put_IsCritical(c.critical);
        const int refreshes = plan()->layout_refreshes();
        EXPECT_EQ(doc->UpdateViewHoliday(c.change), S_OK);
        EXPECT_EQ(plan()->layout_refreshes() == refreshes, c.optimised) << c.critical << c.change;
    }
}

TEST_F(HolidayViewTest, TheNetworkRangeAnswersInColumnsAndSFalse)
{
    LONG first = 7, last = 7;
    EXPECT_EQ(doc->GetActualIDRange(&first, &last), S_FALSE);
    DATE d1 = 0, d2 = 0;
    ASSERT_EQ(doc->GetActualDateRange(&d1, &d2), S_OK);
    LONG expected_first = 0, expected_last = 0;
    scale->GetID(d1, 1, &expected_first), scale->GetID(d2, 1, &expected_last);
    EXPECT_EQ(first, expected_first);
    EXPECT_EQ(last, expected_last);
    EXPECT_LT(first, last);

    auto empty = new_document();
    first = last = 7;
    EXPECT_EQ(empty->GetActualIDRange(&first, &last), S_FALSE);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
    auto bare = schedra::CPlanwork::make();
    first = last = 7;
    EXPECT_EQ(bare->GetActualIDRange(&first, &last), S_FALSE);
    EXPECT_EQ(first, 7);
}

TEST_F(HolidayViewTest, MovedHolidaysAreSwitchedAsOneStep)
{
    ASSERT_EQ(doc->ApplyHappyMonday(), S_OK);
    EXPECT_EQ(steps.front(), "+");
    EXPECT_EQ(steps.back(), "commit");
    LONG happy = 0;
    doc->get_IsHappy(&happy);
    EXPECT_EQ(happy, 1);
    ASSERT_EQ(doc->RemoveHappyMonday(), S_OK);
    doc->get_IsHappy(&happy);
    EXPECT_EQ(happy, 0);
    EXPECT_EQ(doc->put_IsHappy(1), S_OK);
    doc->get_IsHappy(&happy);
    EXPECT_EQ(happy, 1);
    auto bare = schedra::CPlanwork::make();
    EXPECT_EQ(bare->put_IsHappy(1), S_FALSE);
    bare->get_IsHappy(&happy);
    EXPECT_EQ(happy, 0);
}

}  // namespace
}  // namespace schedra_test
