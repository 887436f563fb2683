// The calendar display page, offscreen: the tree of display modes and named calendars, moving
// between calendars, naming, adding and removing them, the rows of each calendar, Apply, and the
// display's organising frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cal_disp_prop.h"
#include "cal_display.h"
#include "dialog_support.h"
#include "registry_values.h"

using namespace presetta_test;
using presetta::CQCalDisplay;
using presetta::CQCalDispProp;
namespace reg = presetta::reg;

namespace {

// Drives the page through window messages and reads the results back from the tree, the rows, the
// display and the registry. open_display hands over whatever display_ holds at that moment, so
// values and stored rows are set up before it, and a test that replaces display_ has to open the
// page again.
class DisplayPageTest : public PageTest {
protected:
    void open_display() { open<CQCalDispProp>({static_cast<IQCalDisplay*>(display_.get())}); }

    HWND tree() const { return item_of(host_, CQCalDispProp::kTree); }
    HTREEITEM next(UINT code, HTREEITEM item = nullptr) const
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(tree(), TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    TVITEMW item(HTREEITEM h, char16_t* buf) const
    {
        // The control copies the label into the caller's buffer, so buf must have room for the 100
        // units promised in cchTextMax. The item's identifier comes back in lParam of the same
        // call.
        TVITEMW tv{};
        tv.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM;
        tv.hItem = h;
        tv.pszText = buf;
        tv.cchTextMax = 100;
        SendMessage(tree(), TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
        return tv;
    }
    std::u16string label(HTREEITEM h) const
    {
        char16_t buf[100] = {};
        item(h, buf);
        return buf;
    }
    LPARAM id_of(HTREEITEM h) const
    {
        char16_t buf[100] = {};
        return item(h, buf).lParam;
    }
    // The tree as "label" for a mode and "label=id" for a calendar, in order.
    std::vector<std::string> tree_items() const
    {
        std::vector<std::string> out;
        // The tree has two levels: modes are siblings at the root and calendars are their
        // children, so two nested sibling walks cover it in display order.
        for (HTREEITEM mode = next(TVGN_ROOT); mode; mode = next(TVGN_NEXT, mode)) {
            out.push_back(utf8(label(mode)));
            for (HTREEITEM c = next(TVGN_CHILD, mode); c; c = next(TVGN_NEXT, c))
                out.push_back(utf8(label(c)) + "=" + std::to_string(id_of(c)));
        }
        return out;
    }
    HTREEITEM find(LPARAM id) const
    {
        for (HTREEITEM mode = next(TVGN_ROOT); mode; mode = next(TVGN_NEXT, mode)) {
            // Mode items carry identifiers too, and a mode is compared before its children. That
            // lets find(2) return the week mode itself while find(20) returns the standard
            // calendar below it.
            if (id_of(mode) == id) return mode;
            for (HTREEITEM c = next(TVGN_CHILD, mode); c; c = next(TVGN_NEXT, c))
                if (id_of(c) == id) return c;
        }
        return nullptr;
    }
    LPARAM selected_id() const { return id_of(next(TVGN_CARET)); }
    void select_id(LPARAM id) const
    {
        // When no item has the identifier, find gives null and this message clears the selection,
        // so a wrong id shows up in the next check of selected_id rather than here.
        SendMessage(tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(find(id)));
    }
    void list_calendars(SHORT mode, std::initializer_list<std::pair<SHORT, const char*>> entries)
    {
        // A failed ASSERT_EQ returns from this helper only; the calling test records the failure
        // and carries on.
        for (auto [id, name] : entries)
            ASSERT_EQ(display_->AddCalSet(mode, bstr(name).get(), id), S_OK);
    }
    // Rows stored under a calendar's key.
    void store_rows(int id, std::initializer_list<std::pair<SHORT, const char*>> rows)
    {
        auto set = set_with(rows);
        ASSERT_EQ(set->RegSave(bstr(utf8(reg::calendar_key(id))).get()), S_OK);
    }
    std::vector<std::string> stored_rows(int id)
    {
        // The result of the load is dropped, so a failed load is noticed only through the rows the
        // caller compares.
        auto stored = make_set();
        stored->RegLoad(bstr(utf8(reg::calendar_key(id))).get());
        return rows_of(*stored);
    }
    std::vector<std::u16string> pattern_column() const
    {
        std::vector<std::u16string> out;
        // Column 3 holds the pattern as entered; column 4 holds the sample text made from it.
        for (int r = 0; r < rows(); ++r)
            out.push_back(cell(r, 3));
        return out;
    }

    ComPtr<CQCalDisplay> display_ = CQCalDisplay::make();
};

TEST_F(DisplayPageTest, TheMinuteGridShowsItsModesAndSelectsTheMinuteStandard)
{
    display_->put_TimeGrid(2);
    // Identifier 0 matches no calendar in the tree, so the page has to pick one itself. With grid
    // 2 it picks 70, the minute standard, and not the first calendar shown.
    display_->put_DefaultID(0);
    display_->put_ViewHoliday(0);
    display_->put_HolidayFill(1);
    list_calendars(1, {{11, "工事"}});
    open_display();
    EXPECT_EQ(tree_items(), (std::vector<std::string>{"日", "標準=10", "工事=11", "時", "標準=60", "分", "標準=70"}));
    EXPECT_EQ(selected_id(), 70);
    EXPECT_EQ(selection_of(host_, CQCalDispProp::kTimeGrid), 2);
    EXPECT_EQ(pattern_column(), (std::vector<std::u16string>{u"%mm月%dd日", u"%H:%M"})) << "the minute standard's rows";
    EXPECT_FALSE(enabled(host_, CQCalDispProp::kTreeDelete));
    EXPECT_FALSE(enabled(host_, CQCalDispProp::kTreeEdit));
    EXPECT_FALSE(host_->dirty());

    // Apply writes the four display values, the default being the calendar selected.
    click(host_, CQCalDispProp::kViewHoliday);
    // The two boxes start from opposite values, 0 and 1, and each click flips one. After Apply
    // they must read 1 and 0, so mixing up the two values on the way would fail the checks below.
    click(host_, CQCalDispProp::kHolidayFill);
    EXPECT_TRUE(host_->dirty());
    LONG view = -1, fill = -1;
    display_->get_ViewHoliday(&view);
    EXPECT_EQ(view, 0) << "the boxes reach the display at Apply";
    EXPECT_EQ(host_->apply(), S_OK);
    SHORT grid = -1, default_id = -1;
    display_->get_ViewHoliday(&view);
    display_->get_HolidayFill(&fill);
    display_->get_TimeGrid(&grid);
    display_->get_DefaultID(&default_id);
    EXPECT_EQ(view, 1);
    EXPECT_EQ(fill, 0);
    EXPECT_EQ(grid, 2);
    EXPECT_EQ(default_id, 70);
    EXPECT_FALSE(host_->dirty());
}

TEST_F(DisplayPageTest, EachGridAdmitsItsModes)
{
    const std::vector<std::string> trees[3] = {
        {"日", "標準=10", "週", "標準=20", "旬", "標準=30", "月１", "標準=40", "月２", "標準=50"},
        {"日", "標準=10", "週", "標準=20", "時", "標準=60"},
        {"日", "標準=10", "時", "標準=60", "分", "標準=70"},
    };
    open_display();
    // A new display starts with grid 0, so beginning at 2 makes each choice a real change and ends
    // on the starting value. Calendar 10 is in all three trees, which is why the selection can
    // survive the rebuilding.
    for (int grid : {2, 1, 0}) {
        choose(host_, CQCalDispProp::kTimeGrid, grid);
        EXPECT_EQ(tree_items(), trees[grid]) << grid;
    }
    EXPECT_EQ(selected_id(), 10) << "the default calendar stays selected when its mode is shown";
    EXPECT_EQ(host_->apply(), S_OK);
    SHORT grid = -1;
    display_->get_TimeGrid(&grid);
    EXPECT_EQ(grid, 0);
}

TEST_F(DisplayPageTest, AModeItemMovesOnToItsStandardAndLoadsItsRows)
{
    store_rows(20, {{5, "第%W週"}, {7, "%dd"}});
    open_display();
    EXPECT_EQ(selected_id(), 10);
    // 2 identifies the week mode, not a calendar. The page does not let the selection rest on a
    // mode but passes it to the standard calendar below, 20, and the rows shown are then the ones
    // stored under that calendar's key.
    select_id(2);
    EXPECT_EQ(selected_id(), 20);
    EXPECT_EQ(pattern_column(), (std::vector<std::u16string>{u"第%W週", u"%dd"}));
    // The sample column fills the pattern in: the %W of the first row turns into 10.
    EXPECT_EQ(cell(0, 4), u"第10週");
    EXPECT_TRUE(host_->dirty());
    EXPECT_EQ(host_->apply(), S_OK);
    SHORT default_id = 0;
    display_->get_DefaultID(&default_id);
    // The default follows the calendar the page moved to, 20, and not the mode item that was
    // selected, 2.
    EXPECT_EQ(default_id, 20);
}

TEST_F(DisplayPageTest, EveryPatternIsSampledAsADate)
{
    auto set = set_with({});
    // The rows go under the key of calendar 10 because a new display opens on that one. Each
    // sample becomes one row in the same order, which lets the loop below use the row number as
    // the index into kRowSamples.
    for (const auto& r : kRowSamples)
        set->Add(r.kind, bstr(r.pattern).get(), 0);
    ASSERT_EQ(set->RegSave(bstr(utf8(reg::calendar_key(10))).get()), S_OK);
    open_display();
    ASSERT_EQ(rows(), static_cast<int>(kRowSamples.size()));
    for (int row = 0; row < rows(); ++row)
        EXPECT_EQ(cell(row, 4), kRowSamples[static_cast<std::size_t>(row)].display_page) << row;
    EXPECT_EQ(selection_of(host_, L::kDateLine1), -1);
}

// Without a display the page still edits the rows of the standard calendars.
TEST_F(DisplayPageTest, WithoutADisplayOnlyTheStandardCalendarsAreShown)
{
    auto set = make_set();
    // The page gets a calendar set instead of a display, so it has no lists of named calendars and
    // no display values to read.
    open<CQCalDispProp>({static_cast<IQCalSet*>(set.get())});
    EXPECT_EQ(tree_items(), (std::vector<std::string>{"日", "標準=10", "週", "標準=20", "旬", "標準=30", "月１",
                                                      "標準=40", "月２", "標準=50"}));
    EXPECT_FALSE(IsDlgButtonChecked(GetParent(tree()), CQCalDispProp::kViewHoliday));
    click(host_, CQCalDispProp::kTreeAdd);
    // Adding needs a display to hold the new calendar, so the click leaves the tree at its five
    // modes and five standards, 10 items.
    EXPECT_EQ(tree_items().size(), 10u);
    select(0);
    click(host_, L::kDelete);
    EXPECT_EQ(host_->apply(), S_OK);
    // The day standard starts with two rows, %mm月 and %dd. Deleting the first leaves one, and
    // Apply stores it under the key of calendar 10 even though there is no display.
    EXPECT_EQ(stored_rows(10), (std::vector<std::string>{"7:%dd:1"}));
}

TEST_F(DisplayPageTest, LeavingACalendarStoresItsRowsAtOnce)
{
    store_rows(10, {{1, "%Y"}, {2, "%m"}, {7, "%d"}});
    open_display();
    select(0);
    click(host_, L::kDelete);
    choose(host_, L::kDateLine1, 7);
    // The page already shows two rows here while the registry still has three: edits stay in the
    // page until the calendar is left or applied.
    EXPECT_EQ(stored_rows(10).size(), 3u) << "nothing is stored while the calendar is shown";
    select_id(20);
    EXPECT_EQ(stored_rows(10), (std::vector<std::string>{"2:%m:0", "7:%d:0"}));
    auto stored = make_set();
    stored->RegLoad(bstr(utf8(reg::calendar_key(10))).get());
    // The date line choice is stored together with the rows: the 7 chosen in the first box comes
    // back as the first element of line_kind.
    EXPECT_EQ(stored->state().line_kind[0], 7);

    // Apply stores the calendar shown.
    select(0);
    click(host_, L::kDelete);
    EXPECT_EQ(host_->apply(), S_OK);
    // Nothing was stored for calendar 20 before, so the one row found here is what remained of the
    // rows shown after the deletion, written by Apply without leaving the calendar.
    EXPECT_EQ(stored_rows(20).size(), 1u);
}

TEST_F(DisplayPageTest, AddingTakesTheLowestFreeIdentifierAndShowsTheStandardRows)
{
    struct Case {
        std::vector<std::pair<SHORT, const char*>> listed;
        LPARAM id;
    };
    // The first case has no gap, so the new calendar takes 13, after 11 and 12. In the second, 11
    // is free below 12 and 13 and is taken before 14.
    const Case cases[] = {
        {{{11, "a"}, {12, "b"}}, 13},
        {{{12, "b"}, {13, "c"}}, 11},
    };
    for (const auto& c : cases) {
        // Each round needs its own display; otherwise the calendars listed in the first round
        // would still occupy identifiers in the second.
        display_ = CQCalDisplay::make();
        for (auto [id, name] : c.listed)
            display_->AddCalSet(1, bstr(name).get(), id);
        open_display();
        click(host_, CQCalDispProp::kTreeAdd);
        // Adding leaves the new item's label in its editor. TRUE ends the editing without taking
        // the text, so the item keeps the name it was created with.
        SendMessage(tree(), TVM_ENDEDITLABELNOW, TRUE, 0);
        SHORT count = 0, id = 0;
        platform::Bstr name;
        display_->get_Count(1, &count);
        ASSERT_EQ(count, 3);
        // Positions count from 1 and a new calendar goes to the end: even in the second case,
        // where it gets the lowest identifier, it is found at position 3.
        display_->get_CalID(1, 3, &id);
        display_->get_CalName(1, 3, name.put());
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(name.str(), u"新規名称");
        EXPECT_EQ(selected_id(), c.id);
        EXPECT_EQ(label(next(TVGN_CARET)), u"新規名称");
        EXPECT_TRUE(enabled(host_, CQCalDispProp::kTreeDelete));
        EXPECT_EQ(pattern_column(), (std::vector<std::u16string>{u"%mm月", u"%dd"})) << "the day standard's rows";
    }
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(DisplayPageTest, AModeWithNineCalendarsTakesNoFurtherOne)
{
    // The identifiers run from 11 to 19 and fill the list. The standard calendar 10 is shown under
    // the same mode but does not count towards the nine.
    for (SHORT n = 1; n <= 9; ++n)
        display_->AddCalSet(1, bstr("x").get(), static_cast<SHORT>(10 + n));
    open_display();
    const auto before = tree_items();
    click(host_, CQCalDispProp::kTreeAdd);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"追加できません");
    EXPECT_EQ(ui_->boxes[0].caption, u"Velta-X");
    EXPECT_EQ(tree_items(), before);
}

TEST_F(DisplayPageTest, OnlyNamedCalendarsAreRenamedOrRemoved)
{
    list_calendars(1, {{11, "a"}, {12, "b"}});
    store_rows(12, {{1, "%Y"}});
    open_display();
    // The standard calendar offers neither, and its label editor does not open.
    EXPECT_FALSE(enabled(host_, CQCalDispProp::kTreeEdit));
    // The message goes straight to the tree and so passes by the disabled button. The page must
    // refuse the editor itself; a null edit control shows that none was opened.
    SendMessage(tree(), TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(find(10)));
    EXPECT_FALSE(SendMessage(tree(), TVM_GETEDITCONTROL, 0, 0));

    // A named one takes a new name at its place under the mode.
    select_id(12);
    EXPECT_TRUE(enabled(host_, CQCalDispProp::kTreeEdit));
    click(host_, CQCalDispProp::kTreeEdit);
    ASSERT_TRUE(edit_label(tree(), QString::fromUtf8("工程")));
    platform::Bstr name;
    // Calendar 12 is the second entry of mode 1, after 11, so its name is read at position 2.
    display_->get_CalName(1, 2, name.put());
    EXPECT_EQ(name.str(), u"工程");
    EXPECT_EQ(label(find(12)), u"工程");

    // Removing it deletes its stored rows, which are not written back.
    click(host_, CQCalDispProp::kTreeDelete);
    EXPECT_EQ(tree_items(), (std::vector<std::string>{"日", "標準=10", "a=11", "週", "標準=20", "旬", "標準=30", "月１",
                                                      "標準=40", "月２", "標準=50"}));
    SHORT count = 0;
    display_->get_Count(1, &count);
    EXPECT_EQ(count, 1);
    platform::RegKey gone;
    // Removing the calendar shown moves the selection away from it, and leaving a calendar
    // normally stores its rows. The key of 12 must still be absent afterwards, or the removal
    // would be undone by that store.
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, reg::calendar_key(12).c_str(), 0, KEY_READ, gone.put()), ERROR_SUCCESS);
    EXPECT_NE(selected_id(), 12);
}

// The display's organising dialog shows this page in the stock frame, made from the registered
// library.
TEST_F(DisplayPageTest, TheOrganizeFrameShowsTheDisplayPage)
{
    bool tree_shown = false;
    // The callback has to be registered before DoOrganizeDlg, which does not return until the
    // dialog is closed. It notes whether the tree is there and then cancels, which is why the call
    // gives S_FALSE.
    when_shown([&](QDialog* d) {
        tree_shown = item_of(d, CQCalDispProp::kTree) != nullptr;
        click(d, IDCANCEL);
    });
    EXPECT_EQ(display_->DoOrganizeDlg(nullptr), S_FALSE);
    EXPECT_TRUE(tree_shown);
}

}  // namespace
