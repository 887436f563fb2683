// The holiday pages offscreen in a page host: dirty and clean as the page site hears them,
// the master that the clicks change at once, the library page, the styles every page keeps,
// and a master's own frame cancelled after clicks.
#include <platform/testing/when_shown.h>
#include <platform/ui/pagehost.h>

#include <QDialog>
#include <QPushButton>

#include "master_pages.h"
#include "view_fixture.h"

using calrest::CWMaster;
using calrest::CWMasterProp;
using calrest::CYMaster;
using calrest::CYMasterProp;
using calrest::CYMstLibProp;
using platform::ComPtr;
using namespace calrest_test;

namespace {

// Puts a property page into an offscreen host over a real master object, works its widgets and
// compares the dirty state the host heard with the flags the master holds. open() installs a page
// and pumps messages, and find() and click_cell() then reach its widgets. A click writes to the
// master at once, so Apply only takes back the dirty state and Cancel undoes nothing. The last two
// tests skip the page host's slot and call the master's own ShowProperty.
class PageTest : public CalrestTest {
protected:
    void SetUp() override
    {
        CalrestTest::SetUp();
        host_.resize(640, 480);
        host_.show();
    }
    void TearDown() override
    {
        // host_ is a member and outlives TearDown, so a page left open would be released only
        // after the base class had called CoUninitialize.
        host_.close_page();
        platform::ui::pump_messages();
        CalrestTest::TearDown();
    }
    void open(IPropertyPage* page, IUnknown* object)
    {
        IUnknown* objects[] = {object};
        ASSERT_EQ(host_.set_page(page, objects, 1), S_OK);
        platform::ui::pump_messages();
    }
    // Child widgets carry their control number as object name, so 1013 looks for "1013". The
    // result is null when no such child exists or it is not a W.
    template <typename W> W* find(int id) { return host_.findChild<W*>(QString::number(id)); }
    void click_cell(int month, int day)
    {
        auto* grid = find<QListWidget>(1013);
        ASSERT_TRUE(grid);
        // The index runs through the twelve months of a day before the next day starts: 7-31 is 30
        // * 12 + 6 = 366.
        QListWidgetItem* cell = grid->item((day - 1) * 12 + month - 1);
        // visualItemRect answers in viewport coordinates, so a cell scrolled out of view would put
        // the click outside the viewport.
        grid->scrollToItem(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(cell).center());
        QApplication::processEvents();
    }

    platform::ui::PropertyPageHost host_;
};

TEST_F(PageTest, YearPageOpensCleanTurnsDirtyOnAnyCellAndCleanOnApply)
{
    auto m = CYMaster::make();
    // A click toggles, so the flags must start at 0 for one click to leave 1.
    m->Clear();
    auto page = CYMasterProp::make();
    open(page.get(), m->controlling_unknown());
    EXPECT_FALSE(host_.dirty());
    EXPECT_TRUE(host_.status_log().empty());
    // The list takes in the grid's first cell, 1-1 at index 0, and its last, 12-31 at index 371.
    const std::pair<int, int> cells[] = {{1, 1}, {7, 31}, {8, 31}, {10, 31}, {12, 31}};
    for (const auto& [month, day] : cells) {
        click_cell(month, day);
        EXPECT_TRUE(host_.dirty()) << month << "-" << day;
        EXPECT_EQ(host_.apply(), S_OK);
        // Clean again here, so the dirty state seen in the next round comes from that round's
        // click.
        EXPECT_FALSE(host_.dirty());
        LONG flag = 0;
        // The master takes the day first, the reverse of the month and day pair above.
        m->get_IsHoliday(static_cast<SHORT>(day), static_cast<SHORT>(month), &flag);
        EXPECT_EQ(flag, 1) << "the master keeps " << month << "-" << day;
    }
    PROPPAGEINFO info{};
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_EQ(std::u16string_view(info.pszTitle), u"年間休日");
    // The page allocates the strings with the COM task allocator and the caller frees them; a null
    // pointer is accepted.
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
}

TEST_F(PageTest, WeekPageOverANonMasterDrawsWorkingDaysAndIgnoresClicks)
{
    // A yearly master is the wrong kind for the weekly page, which opens all the same but keeps no
    // master.
    auto other = CYMaster::make();
    auto page = CWMasterProp::make();
    open(page.get(), other->controlling_unknown());
    EXPECT_EQ(page->master(), nullptr);
    auto* button = find<QAbstractButton>(1008);
    ASSERT_TRUE(button);
    button->click();
    QApplication::processEvents();
    EXPECT_FALSE(host_.dirty()) << "nothing toggled, nothing told";
    HWND cell = GetDlgItem(page->hwnd(), 1008);
    HDC dc = platform::CreateRecordingDC(40, 40);
    DRAWITEMSTRUCT dis{ODT_BUTTON, 1008, 0, ODA_DRAWENTIRE, 0, cell, dc, RECT{0, 0, 24, 28}, 0};
    // An owner-drawn button is painted by its parent, so the message goes there; a recording
    // without an ellipse means no holiday disc.
    SendMessage(GetParent(cell), WM_DRAWITEM, 1008, reinterpret_cast<LPARAM>(&dis));
    EXPECT_EQ(platform::GetRecordedCalls(dc).find("Ellipse"), std::string::npos);
    DeleteDC(dc);

    // Over a weekly master the same click toggles and makes the page dirty.
    auto week = CWMaster::make();
    auto again = CWMasterProp::make();
    open(again.get(), week->controlling_unknown());
    find<QAbstractButton>(1008)->click();
    QApplication::processEvents();
    EXPECT_TRUE(host_.dirty());
    LONG flag = 0;
    week->get_IsHoliday(1, 1, &flag);
    EXPECT_EQ(flag, 1);
}

TEST_F(PageTest, LibraryPageTurnsDirtyWhenItsWindowOpens)
{
    auto lib = calrest::CYMasterLib::make();
    auto page = CYMstLibProp::make();
    open(page.get(), lib->controlling_unknown());
    // No edit is needed: opening alone makes this page dirty, even over a library without names.
    EXPECT_TRUE(host_.dirty());
    EXPECT_EQ(page->SendDlgItemMessage(CYMstLibProp::kNameList, CB_GETCOUNT), 0);
    EXPECT_EQ(host_.apply(), S_OK);
    EXPECT_FALSE(host_.dirty());
}

TEST_F(PageTest, EveryPageKeepsTheControlParentStyle)
{
    auto m = CYMaster::make();
    // All three pages are opened over the same yearly master, so style and title must hold even
    // where the object does not suit the page.
    const std::pair<ComPtr<IPropertyPage>, const char16_t*> pages[] = {{CYMasterProp::make(), u"年間休日"},
                                                                       {CWMasterProp::make(), u"週間休日"},
                                                                       {CYMstLibProp::make(), u"プロパティ"}};
    for (const auto& [page, title] : pages) {
        open(page.get(), m->controlling_unknown());
        HWND window = dynamic_cast<platform::ui::PropertyPageBase*>(page.get())->hwnd();
        ASSERT_TRUE(IsWindow(window));
        // Writes zero over every extended style bit; the page has to put WS_EX_CONTROLPARENT back,
        // which lets dialog keyboard navigation reach the controls inside it.
        SetWindowLongPtr(window, GWL_EXSTYLE, 0);
        EXPECT_TRUE(GetWindowLongPtr(window, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
        STYLESTRUCT style{0, WS_CHILD};
        EXPECT_EQ(
            SendMessage(window, WM_STYLECHANGING, static_cast<WPARAM>(GWL_STYLE), reinterpret_cast<LPARAM>(&style)), 1);
        PROPPAGEINFO info{};
        ASSERT_EQ(page->GetPageInfo(&info), S_OK);
        EXPECT_EQ(std::u16string_view(info.pszTitle), title);
        CoTaskMemFree(info.pszTitle);
        CoTaskMemFree(info.pszDocString);
    }
}

// The master's own frame edits the master directly: Cancel after a click keeps the flag.
TEST_F(PageTest, CancelledFrameKeepsTheClicks)
{
    auto m = CYMaster::make();
    m->Clear();
    bool stepped = false;
    // Registered before ShowProperty, because the step has to run while that call is still showing
    // the frame.
    platform::testing::when_shown([&](QDialog* frame) {
        auto* grid = frame->findChild<QListWidget*>(QStringLiteral("1013"));
        ASSERT_TRUE(grid);
        QListWidgetItem* cell = grid->item(0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(cell).center());
        QApplication::processEvents();
        auto* apply = frame->findChild<QPushButton*>(QStringLiteral("6"));
        if (apply) {
            EXPECT_TRUE(apply->isEnabled()) << "the page told the frame it is dirty";
        }
        frame->findChild<QPushButton*>(QString::number(IDCANCEL))->click();
        // An ASSERT inside the lambda leaves only the lambda, so this flag, set last, shows that
        // the whole step ran.
        stepped = true;
    });
    EXPECT_EQ(m->ShowProperty(host_.hwnd()), S_FALSE);
    EXPECT_TRUE(stepped);
    LONG flag = 0;
    m->get_IsHoliday(1, 1, &flag);
    EXPECT_EQ(flag, 1);
}

// Without the stock page library no frame is shown.
TEST_F(PageTest, WithoutTheStockPageLibraryTheMastersAnswerFail)
{
    auto y = CYMaster::make();
    auto w = CWMaster::make();
    const char* machine = std::getenv("VELTA_REGISTRY_MACHINE");
    // Copied, because setenv may invalidate the pointer getenv returned.
    const std::string saved = machine ? machine : "";
    setenv("VELTA_REGISTRY_MACHINE", (dir_ / "machine.db").c_str(), 1);
    // The registry has to be reset after the variable changes, here and again after the restore,
    // so that it opens the store now named.
    platform::registry_reset_for_tests();
    // EXPECT and not ASSERT: a failure must still reach the restore below, or later tests would
    // run on the empty machine store.
    EXPECT_EQ(y->ShowProperty(nullptr), E_FAIL);
    EXPECT_EQ(w->ShowProperty(nullptr), E_FAIL);
    // A variable that was unset is removed again, not left behind as an empty string.
    if (machine)
        setenv("VELTA_REGISTRY_MACHINE", saved.c_str(), 1);
    else
        unsetenv("VELTA_REGISTRY_MACHINE");
    platform::registry_reset_for_tests();
}

}  // namespace
