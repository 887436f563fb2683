// The editor controls hosted offscreen: the yearly grid's cells and their drawing, toggles by
// mouse and keyboard, the weekly buttons, the notification and its header, Attach's refusal,
// and the ambient background colour the host hands over.
#include "view_fixture.h"

using calrest::CWMaster;
using calrest::CYMaster;
using platform::ComPtr;
using namespace calrest_test;

namespace {

// Works the yearly and weekly controls through their child widgets and checks the outcome from
// three sides: the master's flags, the notices the host window received and the drawing calls
// recorded for a cell. YearView and WeekView host their control in SetUp; a test then calls Attach
// for the master and SetNotify for the receiver. Drawing is requested by message into a recording
// device context, so the checks compare text and not pixels. The last test uses ViewTest directly
// because it changes the control on every pass.
constexpr int kGrid = 1013;

class YearView : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        host(CLSID_YMstView);
        grid_ = widget<QListWidget>(kGrid);
        // googletest skips the test body after a fatal failure in SetUp, so the tests use grid_
        // without checking it.
        ASSERT_TRUE(grid_);
    }
    // A mouse click on cell `index` ((day - 1) * 12 + month - 1).
    void click(int index)
    {
        QListWidgetItem* cell = grid_->item(index);
        ASSERT_TRUE(cell);
        grid_->scrollToItem(cell);
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, grid_->visualItemRect(cell).center());
        QApplication::processEvents();
    }
    // What drawing cell `index` records.
    std::string drawn(int index)
    {
        HDC dc = platform::CreateRecordingDC(40, 40);
        // Zeroed, so itemState stays 0 and the cell is drawn as neither selected nor focused.
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTBOX;
        dis.CtlID = kGrid;
        dis.itemID = static_cast<UINT>(index);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.hwndItem = item(kGrid);
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, 20, 20};
        // Passes the value stored with the item, as the system does for an owner-drawn list.
        dis.itemData = static_cast<ULONG_PTR>(SendMessage(item(kGrid), LB_GETITEMDATA, static_cast<WPARAM>(index)));
        // The list's parent does the painting, and a true answer means it handled the message.
        EXPECT_TRUE(SendMessage(GetParent(item(kGrid)), WM_DRAWITEM, kGrid, reinterpret_cast<LPARAM>(&dis)));
        // The recording is read before the context it belongs to is deleted.
        std::string calls = platform::GetRecordedCalls(dc);
        DeleteDC(dc);
        return calls;
    }
    LONG flag(CYMaster* m, int day, int month)
    {
        // Starts at -1, so a call that writes nothing cannot pass for a clear or a set flag.
        LONG v = -1;
        EXPECT_EQ(m->get_IsHoliday(static_cast<SHORT>(day), static_cast<SHORT>(month), &v), S_OK);
        return v;
    }

    QListWidget* grid_ = nullptr;
};

TEST_F(YearView, GridHoldsOneCellPerMonthAndDayWithBlankCellsForDaysNoYearHas)
{
    // 31 days times 12 months.
    ASSERT_EQ(SendMessage(item(kGrid), LB_GETCOUNT), 372);
    struct Case {
        int month, day;
        LRESULT data;
    };
    // The high word is the month and the low word the day, so 12-31 is 0xC001F. A day that no year
    // has keeps its month but stores 0x63 as the day, as 2-30 does with 0x20063. 2-29 exists in
    // leap years and keeps its real day, 0x1D.
    const Case cases[] = {
        {1, 1, 0x10001},  {2, 29, 0x2001D}, {7, 31, 0x7001F}, {12, 31, 0xC001F}, {2, 30, 0x20063},
        {2, 31, 0x20063}, {4, 31, 0x40063}, {6, 31, 0x60063}, {9, 31, 0x90063},  {11, 31, 0xB0063},
    };
    for (const Case& c : cases) {
        const int index = (c.day - 1) * 12 + c.month - 1;
        EXPECT_EQ(SendMessage(item(kGrid), LB_GETITEMDATA, static_cast<WPARAM>(index)), c.data)
            << c.month << "-" << c.day;
    }
    // Twelve cells make one column: square cells as high as a twelfth of what the grid shows.
    EXPECT_EQ(SendMessage(item(kGrid), LB_GETITEMHEIGHT), grid_->viewport()->height() / 12);
}

TEST_F(YearView, ClickOnFirstOfJanuarySetsTheFlagDrawsARedDiscAndNotifies)
{
    auto m = year_master();
    auto v = view<IYMstView>();
    ASSERT_EQ(v->Attach(m->controlling_unknown()), S_OK);
    ASSERT_EQ(v->SetNotify(host_), S_OK);
    // Drawn before the click as a baseline, so the disc found later must come from the toggle.
    const std::string clear = drawn(0);
    EXPECT_EQ(clear.find("Ellipse"), std::string::npos) << clear;

    click(0);
    EXPECT_EQ(flag(m.get(), 1, 1), 1);
    ASSERT_EQ(notices_.size(), 1u);
    // The id is the cell's index, 0 for 1-1, and not the number of the grid.
    EXPECT_EQ(notices_[0], (Notice{0xFFFE0000u, control_window(), 0, NM_CLICK}));
    const std::string set = drawn(0);
    const auto disc = set.find("Ellipse(");
    ASSERT_NE(disc, std::string::npos) << set;
    // rfind searches backwards from the disc, since the brush must be in place before the ellipse
    // is drawn. Recorded colours have blue first and red last, so #0000FF is red.
    EXPECT_NE(set.rfind("brush solid #0000FF", disc), std::string::npos) << set;
    char highlight_text[32];
    std::snprintf(highlight_text, sizeof highlight_text, "SetTextColor(#%06X)", GetSysColor(COLOR_HIGHLIGHTTEXT));
    // Both searches start at the disc: the text colour and the day number must follow it, or the
    // disc would cover the number.
    EXPECT_NE(set.find(highlight_text, disc), std::string::npos) << set;
    EXPECT_NE(set.find("\"1\"", disc), std::string::npos) << set;
}

TEST_F(YearView, BlankCellsChangeNothingButStillNotify)
{
    auto m = year_master();
    auto v = view<IYMstView>();
    v->Attach(m->controlling_unknown());
    v->SetNotify(host_);
    // Keeps a copy of all flags, so a change to any other day would show as well.
    const auto before = m->flags();
    const std::pair<int, int> blanks[] = {{2, 30}, {2, 31}, {4, 31}, {6, 31}, {9, 31}, {11, 31}};
    for (const auto& [month, day] : blanks) {
        const int index = (day - 1) * 12 + month - 1;
        click(index);
        ASSERT_FALSE(notices_.empty());
        // The notice names the blank cell itself: 2-30 is 29 * 12 + 1 = 349.
        EXPECT_EQ(notices_.back().id, static_cast<UINT_PTR>(index)) << month << "-" << day;
        EXPECT_EQ(drawn(index).find("Rectangle"), std::string::npos) << "a blank cell is only filled";
    }
    EXPECT_EQ(notices_.size(), 6u);
    EXPECT_EQ(m->flags(), before);
}

TEST_F(YearView, ArrowKeysToggleEachCellTheySelect)
{
    auto m = year_master();
    // No receiver is set; the toggles must work without one.
    view<IYMstView>()->Attach(m->controlling_unknown());
    // Months run down a column and days run across, so Down adds 1 to the index and Right adds 12.
    // The path visits 0, 1, 13 and 12, written here as month-day.
    click(0);                               // 1-1
    QTest::keyClick(grid_, Qt::Key_Down);   // 2-1
    QTest::keyClick(grid_, Qt::Key_Right);  // 2-2
    QTest::keyClick(grid_, Qt::Key_Up);     // 1-2
    QApplication::processEvents();
    EXPECT_EQ(flag(m.get(), 1, 1), 1);
    EXPECT_EQ(flag(m.get(), 1, 2), 1);
    EXPECT_EQ(flag(m.get(), 2, 2), 1);
    EXPECT_EQ(flag(m.get(), 2, 1), 1);
    // January 3rd is never selected and must stay clear.
    EXPECT_EQ(flag(m.get(), 3, 1), 0);
}

TEST_F(YearView, WithoutAMasterNothingChangesAndNothingIsSent)
{
    auto m = year_master();
    auto v = view<IYMstView>();
    v->Attach(m->controlling_unknown());
    v->SetNotify(host_);
    ASSERT_EQ(v->Detach(), S_OK);
    click(0);
    // Index 13 is 2-2, a second ordinary cell, so the silence is not peculiar to the first one.
    click(13);
    EXPECT_TRUE(notices_.empty());
    EXPECT_EQ(flag(m.get(), 1, 1), 0);
    // Set directly on the detached master: if the view still read it, cell 0 would now show a
    // disc.
    m->put_IsHoliday(1, 1, 1);
    EXPECT_EQ(drawn(0).find("Ellipse"), std::string::npos) << "every cell draws as a working day";
}

class WeekView : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        host(CLSID_WMstView);
        // Only made here; each test attaches it itself, which lets a test choose when the view
        // gets a master.
        master_ = CWMaster::make();
        view_ = view<IWMstView>();
        ASSERT_TRUE(view_);
    }
    // Button numbers are 1000 + week * 7 + weekday: 1008 is weekday 1 of week 1, and 1034 is
    // weekday 6 of week 4.
    void press(int id)
    {
        auto* button = widget<QAbstractButton>(id);
        ASSERT_TRUE(button) << id;
        button->click();
        QApplication::processEvents();
    }
    LONG flag(int weekday, int week)
    {
        LONG v = -1;
        master_->get_IsHoliday(static_cast<SHORT>(weekday), static_cast<SHORT>(week), &v);
        return v;
    }

    ComPtr<CWMaster> master_;
    ComPtr<IWMstView> view_;
};

TEST_F(WeekView, Button1008TogglesMondayOfWeekOneAndNotifies)
{
    ASSERT_EQ(view_->Attach(master_->controlling_unknown()), S_OK);
    view_->SetNotify(host_);
    press(1008);
    EXPECT_EQ(flag(1, 1), 1);
    // The same weekday in the weeks before and after must not move.
    EXPECT_EQ(flag(1, 0), 0);
    EXPECT_EQ(flag(1, 2), 0);
    ASSERT_EQ(notices_.size(), 1u);
    // The button's number appears twice, added into wParam and as the id in the header.
    EXPECT_EQ(notices_[0], (Notice{0xFFFE0000u + 1008, control_window(), 1008, NM_CLICK}));
    press(1008);
    EXPECT_EQ(flag(1, 1), 0);

    // Set cells draw a red disc, clear ones only their frame.
    press(1034);  // Saturday of week 4
    // 1034 was pressed once and is set; 1008 was pressed twice and is clear again, so both
    // drawings are covered.
    for (const auto& [id, disc] : {std::pair{1034, true}, std::pair{1008, false}}) {
        HDC dc = platform::CreateRecordingDC(40, 40);
        DRAWITEMSTRUCT dis{ODT_BUTTON, static_cast<UINT>(id), 0, ODA_DRAWENTIRE, 0, item(id),
                           dc,         RECT{0, 0, 24, 28},    0};
        SendMessage(GetParent(item(id)), WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&dis));
        const std::string calls = platform::GetRecordedCalls(dc);
        // The disc sits 3 pixels inside the 24 x 28 cell on every side: 24 - 3 = 21 and 28 - 3 =
        // 25.
        EXPECT_EQ(calls.find("Ellipse(3, 3, 21, 25)") != std::string::npos, disc) << id << "\n" << calls;
        DeleteDC(dc);
    }
}

TEST_F(WeekView, AttachOfANonMasterIsRefusedAndLeavesNoMaster)
{
    ASSERT_EQ(view_->Attach(master_->controlling_unknown()), S_OK);
    auto library = calrest::CWMasterLib::make();
    // A refused object also drops the master attached before it, which the press below proves: no
    // flag changes and no notice comes.
    EXPECT_EQ(view_->Attach(library->controlling_unknown()), E_INVALIDARG);
    view_->SetNotify(host_);
    press(1008);
    EXPECT_EQ(flag(1, 1), 0);
    EXPECT_TRUE(notices_.empty());
    // Null is accepted and is not treated as a wrong object.
    EXPECT_EQ(view_->Attach(nullptr), S_OK);
}

TEST_F(WeekView, NotifyHandleThatIsNoWindowSendsNothing)
{
    // Made and destroyed at once to get a handle that was once valid but no longer names a window.
    HWND gone = platform::ui::create_window(nullptr, RECT{0, 0, 10, 10}, WS_POPUP, {});
    DestroyWindow(gone);
    platform::ui::pump_messages();
    view_->Attach(master_->controlling_unknown());
    // The dead handle is accepted here; the press that follows still toggles the flag and merely
    // sends nothing.
    ASSERT_EQ(view_->SetNotify(gone), S_OK);
    press(1000);
    EXPECT_EQ(flag(0, 0), 1);
    EXPECT_TRUE(notices_.empty());
}

// The host hands the control the dialog face as its ambient background; a later ambient
// colour repaints the control in that colour.
TEST_F(ViewTest, ControlsTakeTheAmbientBackgroundColour)
{
    for (const CLSID* clsid : {&CLSID_YMstView, &CLSID_WMstView, &CLSID_DMstView}) {
        // The site holds one control at a time, so the previous one goes first; on the first pass
        // there is none yet.
        site_.destroy();
        host(*clsid);
        auto draw = view<IViewObject>();
        ASSERT_TRUE(draw);
        const RECTL bounds{0, 0, 30, 30};
        // Draws afresh on every call, so it shows the colour in force at that moment.
        auto fill = [&] {
            HDC dc = platform::CreateRecordingDC(30, 30);
            draw->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
            std::string calls = platform::GetRecordedCalls(dc);
            DeleteDC(dc);
            return calls;
        };
        char face[40];
        std::snprintf(face, sizeof face, "brush solid #%06X", GetSysColor(COLOR_BTNFACE));
        EXPECT_NE(fill().find(face), std::string::npos) << fill();
        // Green 128 is the middle byte, so the recorded value is #008000 whichever end red is on.
        ASSERT_EQ(view<calrest::IAmbientBackColor>()->OnAmbientBackColor(RGB(0, 128, 0)), S_OK);
        EXPECT_NE(fill().find("brush solid #008000"), std::string::npos) << fill();
    }
    EXPECT_EQ(site_.create(host_, CLSID_YMaster, 219, RECT{0, 0, 10, 10}), E_ACCESSDENIED) << "only the controls";
}

}  // namespace
