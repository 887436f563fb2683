// The activity page, offscreen in a page host over an activity of the fake layer (a time scale
// of days from 2024-04-01): the identifier and the defaulted duration, the progress ratio typed
// and stepped, the duration's spin on day and hour scales, dates held within the time scale, the
// link of the duration to the dates, the failing date check without a time scale, what Apply
// writes, picking a name, the "補" menu and "カレント".
#include <common/text_convert.h>
#include <platform/ui/menu.h>

#include <QApplication>

#include <string>

#include "act_prop.h"
#include "browser_fake.h"
#include "page_host_fixture.h"
#include "sub_items.h"

namespace schedra_test {
namespace {

using schedra::CActProp;
using schedra::CProjAct;
using schedra::CProjNode;

// An item document whose root has the name and the children.
ComPtr<IUnknown> item_master(const char* root_name, std::initializer_list<const char*> children)
{
    // Builds one master of sub items: the root's name is what the menu shows, and its children are
    // the names the combo box offers, in this order.
    ComPtr<IRostelDocument> items;
    CoCreateInstance(CLSID_RostelDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelDocument, items.put_void());
    EXPECT_TRUE(items);
    items->Init(0);
    ComPtr<IUnknown> root;
    items->get_Root(root.put());
    root.query<IRostel>()->put_Name(bstr(root_name).get());
    for (const char* child : children) {
        ComPtr<IRostel> item;
        CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, item.put_void());
        item->put_Name(bstr(child).get());
        root.query<IRostel>()->Add(item.get());
    }
    return ComPtr<IUnknown>(items.get());
}

SYSTEMTIME system_time(DATE date)
{
    SYSTEMTIME st{};
    VariantTimeToSystemTime(date, &st);
    return st;
}

// An activity from column 2 to column 9 of row 1 (dates 2024-04-03 to 2024-04-10) over a time
// scale of 100 days, fixed and counting across holidays, its duration not yet set.
class ActPropTest : public PageTestBase {
protected:
    // The time scale comes first, then nodes whose column and date agree: column 2 is kDay0 + 2
    // and column 9 is kDay0 + 9, 7 calendar days apart. The two flags start at 1, and the tests
    // that click their boxes rely on that to switch them off.
    void SetUp() override
    {
        PageTestBase::SetUp();
        ASSERT_EQ(doc->time_scale->CreateFromDays(kDay0, 100, nullptr, nullptr, 0, 1), S_OK);
        from = layer->add_node(2, 1, 1, kDay0 + 2);
        to = layer->add_node(9, 1, 1, kDay0 + 9);
        act = layer->add_act(from, to);
        act->RecalcDays();
        act->put_IsAccrossHoliday(1);
        act->put_IsFix(1);
    }
    // The heading tests hang their sub items on the document; these are let go before the base
    // class takes its own things down.
    void TearDown() override
    {
        doc->sub_items = nullptr;
        PageTestBase::TearDown();
    }

    ComPtr<CActProp> show()
    {
        auto page = CActProp::make();
        open(page.get(), {act->controlling_unknown()});
        return page;
    }
    bool dirty() const { return host_->page()->IsPageDirty() == S_OK; }
    HRESULT apply() const { return host_->page()->Apply(); }
    // Enough for an edit control, which reports the new text itself. A combo box doesn't report
    // text set by program, so the tests send CBN_EDITCHANGE after setting the name.
    void set_text(int id, std::u16string_view text) { SetWindowText(item(id), std::u16string(text).c_str()); }
    int bar() const { return static_cast<int>(SendMessage(item(CActProp::kRatioBar), TBM_GETPOS, 0, 0)); }
    // Sends the parent what a track bar would send: the code in the low word, the position in the
    // high word and the bar's handle as lParam. The bar itself isn't moved, so a later bar() shows
    // where the page put it.
    void scroll(WORD code, int pos = 0)
    {
        HWND track = item(CActProp::kRatioBar);
        SendMessage(GetParent(track), WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                    reinterpret_cast<LPARAM>(track));
    }
    // A negative delta raises the duration and a positive one lowers it. The notification goes
    // straight to the parent of the arrows.
    void spin(int delta)
    {
        HWND arrows = item(CActProp::kSpin);
        NMUPDOWN nm{};
        nm.hdr.hwndFrom = arrows;
        nm.hdr.idFrom = CActProp::kSpin;
        nm.hdr.code = UDN_DELTAPOS;
        nm.iDelta = delta;
        SendMessage(GetParent(arrows), WM_NOTIFY, CActProp::kSpin, reinterpret_cast<LPARAM>(&nm));
    }
    // The notification carries the date, but the picker itself isn't set. What shown_date() reads
    // afterwards is therefore the page's doing.
    void pick_date(int id, DATE date)
    {
        HWND picker = item(id);
        NMDATETIMECHANGE nm{};
        nm.nmhdr.hwndFrom = picker;
        nm.nmhdr.idFrom = static_cast<UINT_PTR>(id);
        nm.nmhdr.code = DTN_DATETIMECHANGE;
        nm.dwFlags = GDT_VALID;
        nm.st = system_time(date);
        SendMessage(GetParent(picker), WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&nm));
    }
    DATE shown_date(int id) const
    {
        SYSTEMTIME st{};
        DATE date = -1;
        if (SendMessage(item(id), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) == GDT_VALID)
            SystemTimeToVariantTime(&st, &date);
        return date;
    }
    LONG work() const
    {
        LONG w = -1;
        act->get_Work(&w);
        return w;
    }
    std::u16string name() const
    {
        platform::Bstr text;
        act->get_Name(text.put());
        return text.str();
    }
    // Asks the time scale for the expected count, so the tests hold no holiday arithmetic of their
    // own.
    LONG working_days(DATE a, DATE b) const
    {
        LONG days = -1;
        doc->time_scale->GetWorkDays(a, b, &days);
        return days;
    }
    std::u16string days(LONG n) const { return u16(std::to_string(n)) + u"日間"; }
    static std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

    CProjNode* from = nullptr;
    CProjNode* to = nullptr;
    CProjAct* act = nullptr;
};

// A stored duration of 0 is replaced on opening by the working days between the dates, and the
// page counts that as a change. The identifier -1 shows as eight hexadecimal digits, all F.
TEST_F(ActPropTest, IdentifierTermsAndAZeroDurationOpeningDirtyWithTheWorkingDays)
{
    act->put_ActID(-1);
    act->put_Work(0);
    const LONG working = working_days(kDay0 + 2, kDay0 + 9);
    show();
    EXPECT_EQ(text(CActProp::kId), u"FFFFFFFF");
    EXPECT_EQ(text(CActProp::kCalendarTerm), days(7));
    EXPECT_EQ(text(CActProp::kWorkingTerm), days(working));
    EXPECT_EQ(text(CActProp::kDuration), u16(std::to_string(working)));
    EXPECT_EQ(text(CActProp::kLinked), u"連動[実]");
    EXPECT_TRUE(dirty()) << "the defaulted duration is still to be written";
    EXPECT_EQ(apply(), S_OK);
    EXPECT_EQ(work(), working);
    EXPECT_FALSE(dirty());
}

// 0x2A is padded to eight digits. The stored 5 differs from the 7 calendar days between the nodes
// and is still shown as stored, so there is nothing to write.
TEST_F(ActPropTest, AStoredDurationOpensClean)
{
    act->put_ActID(0x2A);
    act->put_Work(5);
    show();
    EXPECT_EQ(text(CActProp::kId), u"0000002A");
    EXPECT_EQ(text(CActProp::kDuration), u"5");
    EXPECT_FALSE(dirty());
}

TEST_F(ActPropTest, RatioTypedOutOfRangeBeepsAndIsHeldWithTheBar)
{
    act->put_Work(5);
    const struct {
        const char16_t* typed;
        const char16_t* shown;
        int ratio;
        std::size_t beeps;
    } cases[] = {{u"150", u"100", 100, 1}, {u"-5", u"0", 0, 1}, {u"40", u"40", 40, 0}};
    for (const auto& c : cases) {
        // Each case opens the page anew, so an earlier case's edits don't carry over in its dirty
        // state. The beeps are cleared after opening, so only those caused by the typing are
        // counted.
        show();
        ui_->beeps.clear();
        set_text(CActProp::kRatio, c.typed);
        EXPECT_EQ(text(CActProp::kRatio), c.shown) << common::ToUtf8(c.typed);
        EXPECT_EQ(bar(), c.ratio) << common::ToUtf8(c.typed);
        EXPECT_EQ(ui_->beeps.size(), c.beeps) << common::ToUtf8(c.typed);
        EXPECT_TRUE(dirty());
        EXPECT_EQ(apply(), S_OK);
        SHORT ratio = -1;
        act->get_Ratio(&ratio);
        EXPECT_EQ(ratio, c.ratio) << common::ToUtf8(c.typed);
        host_->close_page();
    }
}

// Line and page codes both step by 20: 90 + 20 is held at 100, 10 - 20 at 0, and 50 - 20 gives 30.
// The two thumb codes take the position sent with them, and TB_ENDTRACK and TB_TOP leave the 50 as
// it is.
TEST_F(ActPropTest, TrackBarStepsByTwentyWithinTheEnds)
{
    act->put_Work(5);
    show();
    const struct {
        int start;
        WORD code;
        int pos;
        int ratio;
    } cases[] = {
        {90, TB_PAGEDOWN, 0, 100},   {90, TB_LINEDOWN, 0, 100},    {10, TB_PAGEUP, 0, 0},    {50, TB_LINEUP, 0, 30},
        {50, TB_THUMBTRACK, 65, 65}, {50, TB_THUMBPOSITION, 5, 5}, {50, TB_ENDTRACK, 0, 50}, {50, TB_TOP, 0, 50},
    };
    for (const auto& c : cases) {
        set_text(CActProp::kRatio, u16(std::to_string(c.start)));
        scroll(c.code, c.pos);
        EXPECT_EQ(text(CActProp::kRatio), u16(std::to_string(c.ratio))) << c.start << " " << c.code;
        EXPECT_EQ(bar(), c.ratio) << c.start << " " << c.code;
    }
}

TEST_F(ActPropTest, SpinStepsAreHeldWithin0And32000)
{
    act->put_Work(1);
    auto page = show();
    EXPECT_EQ(page->spin_step(), 1);
    spin(-1);  // the up arrow
    EXPECT_EQ(text(CActProp::kDuration), u"2");
    // From 2 the first two steps reach 0 and the other two are held there. At the upper end 31999
    // rises to 32000 and the second step is held.
    for (int i = 0; i < 4; ++i)
        spin(+1);
    EXPECT_EQ(text(CActProp::kDuration), u"0");
    set_text(CActProp::kDuration, u"31999");
    spin(-1);
    spin(-1);
    EXPECT_EQ(text(CActProp::kDuration), u"32000");
    EXPECT_TRUE(dirty());
}

TEST_F(ActPropTest, AnHourScaleStepsByItsSlotAndLeavesTheDatesAlone)
{
    // Unit 1 is shown in hours, and the slot of 3 becomes the step of the arrows.
    ASSERT_EQ(doc->time_scale->put_TimeUnit(1), S_OK);
    ASSERT_EQ(doc->time_scale->put_TimeScale(3), S_OK);
    act->put_Work(6);
    auto page = show();
    EXPECT_EQ(page->spin_step(), 3);
    EXPECT_EQ(text(CActProp::kUnit), u"時間");
    EXPECT_FALSE(IsWindowEnabled(item(CActProp::kStart)));
    EXPECT_FALSE(IsWindowEnabled(item(CActProp::kEnd)));
    EXPECT_TRUE(text(CActProp::kCalendarTerm).ends_with(u"時間")) << common::ToUtf8(text(CActProp::kCalendarTerm));
    EXPECT_TRUE(text(CActProp::kWorkingTerm).ends_with(u"時間"));
    const std::u16string before = text(CActProp::kDuration);
    spin(-1);
    EXPECT_EQ(text(CActProp::kDuration), u16(std::to_string(std::stol(common::ToUtf8(before)) + 3)));
}

TEST_F(ActPropTest, AStartBeforeTheTimeScaleSnapsToItsStart)
{
    act->put_Work(5);
    show();
    // Five days before the first day of the scale. The start is held at kDay0 while the end stays
    // at kDay0 + 9, so the calendar term grows from 7 to 9 days.
    pick_date(CActProp::kStart, kDay0 - 5);
    EXPECT_DOUBLE_EQ(shown_date(CActProp::kStart), kDay0);
    EXPECT_EQ(text(CActProp::kCalendarTerm), days(9));
    EXPECT_TRUE(dirty());
    EXPECT_EQ(apply(), S_OK);
    DATE start = 0;
    act->get_StartDate(&start);
    EXPECT_DOUBLE_EQ(start, kDay0);
}

// With holidays off the caption says calendar days, yet switching the link on fills in the working
// days; the calendar count arrives with the next date change. From kDay0 + 2 to kDay0 + 12 that is
// 10, in the duration and the term alike. While linked, the duration and its arrows are disabled,
// and unlinking enables the duration again.
TEST_F(ActPropTest, LinkedWhileHolidaysAreOffTakesTheWorkingDaysUntilTheNextDateChange)
{
    act->put_Work(3);
    show();
    click(CActProp::kHoliday);  // off: the link counts calendar days
    EXPECT_EQ(text(CActProp::kLinked), u"連動[暦]");
    click(CActProp::kLinked);
    const LONG working = working_days(kDay0 + 2, kDay0 + 9);
    EXPECT_EQ(text(CActProp::kDuration), u16(std::to_string(working)));
    EXPECT_FALSE(IsWindowEnabled(item(CActProp::kDuration)));
    EXPECT_FALSE(IsWindowEnabled(item(CActProp::kSpin)));
    pick_date(CActProp::kEnd, kDay0 + 12);
    EXPECT_EQ(text(CActProp::kDuration), u"10");
    EXPECT_EQ(text(CActProp::kCalendarTerm), days(10));
    click(CActProp::kLinked);
    EXPECT_TRUE(IsWindowEnabled(item(CActProp::kDuration)));
}

TEST_F(ActPropTest, WithoutATimeScaleTheDateCheckFailsAndNothingIsWritten)
{
    act->put_Work(5);
    act->put_Name(bstr("before").get());
    doc->time_scale = nullptr;
    auto page = show();
    EXPECT_EQ(page->spin_step(), 1);
    EXPECT_EQ(text(CActProp::kUnit), u"日間");
    set_text(CActProp::kName, u"after");
    command(CActProp::kName, CBN_EDITCHANGE);
    // The name is the witness here: it still reads "before", so a failing date check keeps the
    // values from being written. The page stays dirty, as its input is still pending.
    EXPECT_EQ(apply(), S_FALSE);
    EXPECT_EQ(name(), u"before");
    EXPECT_TRUE(dirty());
}

// SetUp made the activity fixed, so the click on kFixed turns that to 0, while the vertical flag
// starts at 0 and turns to 1. The leading blanks of the cost are accepted and it is stored as
// 1200.
TEST_F(ActPropTest, ApplyWritesTheValuesThenMovesTheNodesToTheirDatesAndRecountsTheDays)
{
    act->put_Work(5);
    show();
    set_text(CActProp::kName, u"基礎工事");
    command(CActProp::kName, CBN_EDITCHANGE);
    set_text(CActProp::kCost, u"  1200");
    click(CActProp::kFixed);
    click(CActProp::kVertical);
    set_text(CActProp::kUrl, u"https://example.test/a");
    pick_date(CActProp::kEnd, kDay0 + 12);
    // Counted just before Apply, so the check below finds what Apply alone adds: one mark for the
    // whole page and not one for each value.
    const int marks = doc->init_marks;
    EXPECT_EQ(apply(), S_OK);
    EXPECT_EQ(name(), u"基礎工事");
    double cost = 0;
    act->get_Cost(&cost);
    EXPECT_DOUBLE_EQ(cost, 1200);
    LONG fixed = -1, vertical = -1;
    act->get_IsFix(&fixed);
    act->get_IsVert(&vertical);
    EXPECT_EQ(fixed, 0);
    EXPECT_EQ(vertical, 1);
    platform::Bstr url;
    act->get_URL(url.put());
    EXPECT_EQ(url.str(), u"https://example.test/a");
    LONG column = -1;
    to->get_HorzID(&column);
    EXPECT_EQ(column, 12) << "the end node follows its new date";
    EXPECT_EQ(doc->init_marks, marks + 1);
    EXPECT_FALSE(dirty());
}

// Adds two masters to the document, the first with two names and the second with one, and makes
// the first the current one. All of it stands before show(), so the page finds it on opening.
class ActPropHeadingTest : public ActPropTest {
protected:
    void SetUp() override
    {
        ActPropTest::SetUp();
        subs = schedra::CSubItems::make();
        for (auto items : {item_master("工種A", {"掘削", "基礎"}), item_master("工種B", {"内装"})}) {
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_UNKNOWN;
            v.punkVal = items.detach();
            ASSERT_EQ(subs->Add(v), S_OK);
        }
        subs->put_SubMasterID(0);
        doc->sub_items = ComPtr<IUnknown>(static_cast<ISubItems*>(subs.get()));
        act->put_Work(5);
    }
    SHORT sub_master() const
    {
        SHORT id = -9;
        subs->get_SubMasterID(&id);
        return id;
    }
    std::vector<std::u16string> names() const
    {
        std::vector<std::u16string> out;
        for (int i = 0, n = static_cast<int>(SendMessage(item(CActProp::kName), CB_GETCOUNT, 0, 0)); i < n; ++i)
            out.push_back(platform::ui::combo_box_text(item(CActProp::kName), i));
        return out;
    }
    ComPtr<schedra::CSubItems> subs;
};

TEST_F(ActPropHeadingTest, APickedNameMarksThePageDirtyAndIsWritten)
{
    show();
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"掘削", u"基礎"}));
    EXPECT_FALSE(dirty());
    // CB_SETCURSEL moves the selection without a notification, so CBN_SELCHANGE is sent by hand,
    // as a user's pick would cause it. Index 1 is the second name.
    SendMessage(item(CActProp::kName), CB_SETCURSEL, 1, 0);
    command(CActProp::kName, CBN_SELCHANGE);
    EXPECT_TRUE(dirty());
    EXPECT_EQ(apply(), S_OK);
    EXPECT_EQ(name(), u"基礎");
}

TEST_F(ActPropHeadingTest, TheMenuChangesTheMasterAtOnceAndADismissedMenuStillMarksDirty)
{
    show();
    // The answer is queued before the click, because the menu is shown while the click is handled.
    // Entries for masters are numbered from kHeadingFirstMaster, so + 1 picks the second master.
    ui_->menu_choices.push_back(schedra::kHeadingFirstMaster + 1);
    click(CActProp::kHeading);
    EXPECT_EQ(sub_master(), 1);
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"内装"}));
    ASSERT_FALSE(ui_->menus.empty());
    EXPECT_EQ(ui_->menus.back(), (std::vector<std::u16string>{u"主項目", u"工種A", u"工種B"}));
    // Writes what is pending first, so that the dirty state found after the dismissed menu comes
    // from that click.
    EXPECT_EQ(apply(), S_OK);
    ui_->menu_choices.push_back(0);  // dismissed
    click(CActProp::kHeading);
    EXPECT_EQ(sub_master(), 1);
    EXPECT_TRUE(dirty());
}

TEST_F(ActPropTest, CurrentWritesTheBrowsersAddressWithTheBlankPageAsTheStartPage)
{
    act->put_Work(5);
    auto browser = ScriptedBrowser::make();
    ASSERT_EQ(act->put_BrowserUnknown(browser->controlling_unknown()), S_OK);
    show();
    ASSERT_TRUE(IsWindowEnabled(item(CActProp::kCurrent)));
    // The blank page's address is recognised here in mixed case and replaced by the start page's,
    // while the ordinary address is taken over unchanged.
    for (const auto& [source, shown] : {std::pair{u"About:Blank", u"velta://start/"},
                                        std::pair{u"https://example.test/x", u"https://example.test/x"}}) {
        browser->source = source;
        click(CActProp::kCurrent);
        EXPECT_EQ(text(CActProp::kUrl), shown);
    }
    EXPECT_TRUE(dirty());
    act->put_BrowserUnknown(nullptr);
}

// The identifier falls back to the text that an ActID of -1 gives. With no activity to write to,
// Apply answers S_FALSE.
TEST_F(ActPropTest, WithoutAnActivityThePageShowsItsDefaultsAndCannotApply)
{
    auto page = CActProp::make();
    open(page.get(), {});
    EXPECT_EQ(text(CActProp::kId), u"FFFFFFFF");
    EXPECT_TRUE(checked(CActProp::kHoliday));
    EXPECT_TRUE(checked(CActProp::kFixed));
    EXPECT_EQ(page->spin_step(), 1);
    EXPECT_FALSE(IsWindowEnabled(item(CActProp::kCurrent)));
    EXPECT_EQ(apply(), S_FALSE);
}

}  // namespace
}  // namespace schedra_test
