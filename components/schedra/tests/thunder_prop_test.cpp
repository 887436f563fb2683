// The progress line's page, offscreen in a page host over a line on a layer of a document with a
// time scale of 100 days: the date and its format, the spin, a date past the scale, the two
// actions on the layer, Apply, and a page without a line.
#include <platform/com/datetime.h>
#include <platform/ui.h>
#include <platform/ui/pagehost.h>

#include <QApplication>
#include <QWidget>

#include <memory>

#include "fake_network.h"
#include "test_dates.h"
#include "thunder_line.h"
#include "thunder_prop.h"

namespace schedra_test {
namespace {

using schedra::CQThunderLine;
using schedra::CThunderProp;

class ThunderPageTest : public NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        doc->add_time_scale(100);
        scale = doc->time_scale;
        ASSERT_EQ(scale->CreateFromDays(kDay0, 100, nullptr, nullptr, 0, 1), S_OK);
        line = CQThunderLine::make();
        ASSERT_EQ(line->put_Layer(layer_unknown()), S_OK);
        window = std::make_unique<QWidget>();
        window->resize(600, 420);
        host = new platform::ui::PropertyPageHost(window.get());
        host->resize(600, 420);
        window->show();
    }
    void TearDown() override
    {
        host->close_page();
        window.reset();
        line->ClearAct();
        line->put_Layer(nullptr);
        line = nullptr;
        scale = nullptr;
        NetworkTest::TearDown();
    }
    void open(IUnknown* object)
    {
        ComPtr<IPropertyPage> page;
        ASSERT_EQ(CThunderProp::create_instance(nullptr, IID_IPropertyPage, page.put_void()), S_OK);
        IUnknown* objects[] = {object};
        ASSERT_EQ(host->set_page(page.get(), objects, object ? 1 : 0), S_OK);
    }
    HWND item(int id) const
    {
        auto* w = host->findChild<QWidget*>(QString::number(id));
        return w ? platform::ui::window_from_widget(w) : nullptr;
    }
    HWND page() const { return GetParent(item(CThunderProp::kDate)); }
    LONG slot() const
    {
        LONG v = -2;
        line->get_ID(&v);
        return v;
    }
    DATE shown() const
    {
        SYSTEMTIME st{};
        if (SendMessage(item(CThunderProp::kDate), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) != GDT_VALID)
            return -1;
        DATE d = 0;
        SystemTimeToVariantTime(&st, &d);
        return d;
    }
    // The user picks a date: the picker shows it and tells the page.
    void pick(DATE date) const
    {
        SYSTEMTIME st{};
        VariantTimeToSystemTime(date, &st);
        SendMessage(item(CThunderProp::kDate), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
        NMDATETIMECHANGE nm{};
        nm.nmhdr.hwndFrom = item(CThunderProp::kDate);
        nm.nmhdr.idFrom = CThunderProp::kDate;
        nm.nmhdr.code = DTN_DATETIMECHANGE;
        nm.dwFlags = GDT_VALID;
        nm.st = st;
        SendMessage(page(), WM_NOTIFY, CThunderProp::kDate, reinterpret_cast<LPARAM>(&nm));
    }
    // A click on the spin's left (earlier) or right (later) arrow.
    void spin(int delta) const
    {
        NMUPDOWN nm{};
        nm.hdr.hwndFrom = item(CThunderProp::kSpin);
        nm.hdr.idFrom = CThunderProp::kSpin;
        nm.hdr.code = UDN_DELTAPOS;
        nm.iDelta = delta;
        SendMessage(page(), WM_NOTIFY, CThunderProp::kSpin, reinterpret_cast<LPARAM>(&nm));
    }
    void tool(int command) const
    {
        SendMessage(page(), WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
    }
    IUnknown* line_unknown() { return static_cast<IQThunderLine*>(line.get()); }

    std::shared_ptr<platform::ui::RecordingUiService> ui = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped{ui};
    ComPtr<IQTimeScale> scale;
    ComPtr<CQThunderLine> line;
    std::unique_ptr<QWidget> window;
    platform::ui::PropertyPageHost* host = nullptr;
};

TEST_F(ThunderPageTest, TheSpinAndTheDateMoveTheLineAtOnceWithinTheScale)
{
    ASSERT_EQ(line->put_ID(0), S_OK);
    open(line_unknown());
    EXPECT_EQ(shown(), kDay0);
    EXPECT_FALSE(host->dirty());
    EXPECT_EQ(platform::ui::window_text(item(CThunderProp::kDate)).find(u"年"), 4u);  // the day format

    spin(1);  // earlier, at slot 0
    EXPECT_EQ(slot(), 0);
    EXPECT_EQ(shown(), kDay0);
    EXPECT_TRUE(host->dirty());
    spin(-1);
    spin(-1);
    EXPECT_EQ(slot(), 2);
    EXPECT_EQ(shown(), kDay0 + 2);

    pick(kDay0 + 10);
    EXPECT_EQ(slot(), 10);
    EXPECT_TRUE(ui->beeps.empty());
    // Three days past the scale: a beep, the scale's end in the picker, the line where it was.
    DATE end = 0;
    scale->get_EndTime(&end);
    pick(kDay0 + 103);
    EXPECT_EQ(ui->beeps.size(), 1u);
    EXPECT_EQ(shown(), end);
    EXPECT_EQ(slot(), 10);
}

TEST_F(ThunderPageTest, BothActionsChangeTheLayerAtOnceFromTheDate)
{
    open(line_unknown());
    pick(kDay0 + 5);
    tool(CThunderProp::kCalculate);
    tool(CThunderProp::kReschedule);
    const std::vector<std::pair<std::string, DATE>> expected = {{"ActualSet", kDay0 + 5}, {"Reschedule", kDay0 + 5}};
    EXPECT_EQ(layer->actions, expected);
    EXPECT_TRUE(host->dirty());
}

TEST_F(ThunderPageTest, ApplyWritesTheSlotOrFailsAndStaysDirty)
{
    open(line_unknown());
    pick(kDay0 + 40);
    ASSERT_EQ(line->put_ID(3), S_OK);  // moved elsewhere meanwhile
    EXPECT_EQ(host->apply(), S_OK);
    EXPECT_EQ(slot(), 40);
    EXPECT_FALSE(host->dirty());

    // The scale shrinks under the page: the slot of its date is refused.
    pick(kDay0 + 90);
    ASSERT_EQ(scale->CreateFromDays(kDay0, 50, nullptr, nullptr, 0, 1), S_OK);
    EXPECT_EQ(host->apply(), E_FAIL);
    EXPECT_TRUE(host->dirty());
}

TEST_F(ThunderPageTest, WithoutALineThePageDoesNothing)
{
    open(nullptr);
    EXPECT_FALSE(IsWindowEnabled(item(CThunderProp::kDate)));
    tool(CThunderProp::kCalculate);
    EXPECT_TRUE(layer->actions.empty());
    EXPECT_EQ(host->apply(), S_OK);
}

}  // namespace
}  // namespace schedra_test
