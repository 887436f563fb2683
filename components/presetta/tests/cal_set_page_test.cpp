// The calendar set page, offscreen: the row list and its buttons, row edits through the row
// dialog, the date lines' bases, keeping the set as its mode's standard and listing it among
// the named calendars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cal_display.h"
#include "cal_set_item_dlg.h"
#include "cal_set_prop.h"
#include "cal_update_dlg.h"
#include "dialog_support.h"
#include "page_objects.h"
#include "registry_values.h"

using namespace presetta_test;
using presetta::CQCalSetItemDlg;
using presetta::CQCalSetProp;
namespace reg = presetta::reg;

namespace {

// Drives the calendar set page over a set object and the registry and checks what its controls
// write, and when. Row buttons, row dialog edits and the base mode reach the set at once, while a
// picked base date waits for apply. The standard and list buttons store the set in the registry,
// where it is read back through a fresh set. A test that needs other rows replaces set_ before
// open_set(), because the page works on the set it was opened with.
class SetPageTest : public PageTest {
protected:
    void open_set() { open<CQCalSetProp>({static_cast<IQCalSet*>(set_.get())}); }

    // The QCal key of the display's registry form.
    static platform::RegKey qcal()
    {
        platform::RegKey key;
        // Creates the key when it is absent, so the helpers below can treat a missing value and a
        // missing key alike.
        EXPECT_TRUE(reg::create_key(HKEY_CURRENT_USER, std::u16string(reg::kProgramKey) + u"\\QCal", key));
        return key;
    }
    static std::optional<DWORD> dword(std::u16string_view name)
    {
        DWORD v = 0;
        // An empty optional keeps a missing value apart from a stored 0.
        return reg::read_dword(qcal().get(), name, v) ? std::optional<DWORD>(v) : std::nullopt;
    }
    static std::optional<std::u16string> text(std::u16string_view name)
    {
        std::u16string v;
        return reg::read_text(qcal().get(), name, v) ? std::optional<std::u16string>(v) : std::nullopt;
    }
    static bool key_exists(std::u16string_view key)
    {
        platform::RegKey k;
        // Opens without creating, unlike qcal(); otherwise asking for a key would make it exist.
        return RegOpenKeyEx(HKEY_CURRENT_USER, std::u16string(key).c_str(), 0, KEY_READ, k.put()) == ERROR_SUCCESS;
    }
    // The rows stored under a calendar's key, read back into a fresh set.
    std::vector<std::string> stored_rows(int id)
    {
        // Starting from a new set means the rows can come from the registry alone, not from the
        // set on the page.
        auto stored = make_set();
        EXPECT_EQ(stored->RegLoad(bstr(utf8(reg::calendar_key(id))).get()), S_OK);
        return rows_of(*stored);
    }
    // Clicks "リストに追加" and names the calendar.
    void add_to_list(const std::u16string& name, std::u16string* mode_shown = nullptr)
    {
        EXPECT_TRUE(click_into(CQCalSetProp::kAddToList, [&](QDialog* d) {
            // The mode text exists only while the dialog is open, so it is copied out here for the
            // caller to check.
            if (mode_shown) *mode_shown = text_in(d, presetta::CCalUpdateDlg::kMode);
            EXPECT_EQ(text_in(d, presetta::CCalUpdateDlg::kName), u"カレンダー表示");
            SetWindowText(item_of(d, presetta::CCalUpdateDlg::kName), name.c_str());
            click(d, IDOK);
        }));
    }

    ComPtr<presetta::CQCalSet> set_ = set_with({{1, "%ggge年"}, {2, "%mm月"}, {7, "%dd"}});
};

TEST_F(SetPageTest, RowsShowTheirNumberLineKindPatternAndSample)
{
    set_ = set_with({});
    // Filled before the page opens, so these additions must not count as page edits; the clean
    // state is checked at the end. Rows of kind 7 alone get the line flag.
    for (const auto& r : kRowSamples)
        set_->Add(r.kind, bstr(r.pattern).get(), r.kind == 7 ? 1 : 0);
    open_set();
    ASSERT_EQ(rows(), static_cast<int>(kRowSamples.size()));
    for (int row = 0; row < rows(); ++row) {
        const auto& r = kRowSamples[static_cast<std::size_t>(row)];
        // The shown number counts from 1, the list's row index from 0.
        EXPECT_EQ(cell(row, 0), common::Utf8ToU16(std::to_string(row + 1)));
        EXPECT_EQ(cell(row, 3), common::Utf8ToU16(r.pattern)) << row;
        EXPECT_EQ(cell(row, 4), r.set_page) << row;
    }
    EXPECT_EQ(cell(0, 2), u"年度");
    EXPECT_EQ(cell(9, 2), u"累積日");
    // The line column shows ● for a row added with the flag and ― for one without.
    EXPECT_EQ(cell(7, 1), u"●");
    EXPECT_EQ(cell(6, 1), u"―");
    EXPECT_FALSE(host_->dirty());
}

// Without a set the page shows nothing and does nothing.
TEST_F(SetPageTest, WithoutASetNothingIsShownOrChanged)
{
    // A display object is passed instead of a set, so the page finds no set to work on.
    auto display = presetta::CQCalDisplay::make();
    open<CQCalSetProp>({static_cast<IQCalDisplay*>(display.get())});
    EXPECT_EQ(rows(), 0);
    for (int id :
         {CQCalSetProp::kBaseMode1, CQCalSetProp::kBaseMode2, CQCalSetProp::kBaseDate1, CQCalSetProp::kBaseDate2})
        EXPECT_FALSE(shown(host_, id)) << id;
    bool dialog = false;
    // A dialog that opened by mistake is recorded and cancelled at once, so it fails the check
    // below instead of blocking the test.
    when_shown([&](QDialog* d) {
        dialog = true;
        click(d, IDCANCEL);
    });
    for (int id : {L::kAdd, L::kEdit, CQCalSetProp::kStoreStandard, CQCalSetProp::kAddToList})
        click(host_, id);
    // Lets queued events run first, so that a dialog opened with a delay would be noticed too.
    QApplication::processEvents();
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_FALSE(host_->dirty());
    EXPECT_EQ(host_->apply(), S_OK);
}

// Stands for the system defaults object: it answers the system's interface and, when it has
// one, a set of its own. It lives on the test's stack.
struct FakeSystem : IUnknown {
    IQCalSet* set = nullptr;
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        // Answering IID_IVeltaSystem is what marks this object as the system one for the page.
        if (riid == IID_IUnknown || riid == IID_IVeltaSystem) *ppv = this;
        // The request goes on to the set itself, so the caller gets the set's own interface and
        // counts its references there.
        if (riid == IID_IQCalSet && set) return set->QueryInterface(riid, ppv);
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    // The counts are constant and nothing is deleted, because the object's lifetime is that of the
    // test function.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

TEST_F(SetPageTest, TheObjectsAreSearchedUpToTheSystemObject)
{
    auto own = set_with({{1, "%Y"}});
    FakeSystem with_set, without_set;
    with_set.set = own.get();
    struct Case {
        std::vector<IUnknown*> objects;
        int rows;
    };
    // Rows tell which set was taken: 1 is own, 3 is set_, 0 is none. Without a system object the
    // last set wins, as in the fourth case. A system object ends the search: in the second case
    // set_ after it is ignored, and in the third the page stays empty although set_ follows.
    const Case cases[] = {
        {{static_cast<IQCalSet*>(set_.get()), &with_set}, 1},
        {{&with_set, static_cast<IQCalSet*>(set_.get())}, 1},
        {{&without_set, static_cast<IQCalSet*>(set_.get())}, 0},
        {{static_cast<IQCalSet*>(own.get()), static_cast<IQCalSet*>(set_.get())}, 3},
    };
    for (const auto& c : cases) {
        open<CQCalSetProp>(c.objects);
        EXPECT_EQ(rows(), c.rows);
    }
    // The host belongs to the fixture and outlives this function, while the fake objects are
    // local, so the page has to let go of them before they are destroyed.
    host_->close_page();
}

TEST_F(SetPageTest, RowButtonsKeepOneRowAndStayInsideTheList)
{
    set_ = set_with({{1, "%Y"}});
    open_set();
    EXPECT_FALSE(enabled(host_, L::kDelete)) << "a set keeps one row";
    EXPECT_FALSE(enabled(host_, L::kEdit)) << "no row selected";
    select(0);
    EXPECT_TRUE(enabled(host_, L::kEdit));
    // The click on the disabled button must leave the single row in place.
    click(host_, L::kDelete);
    EXPECT_EQ(rows_of(*set_).size(), 1u);

    set_ = set_with({{1, "%Y"}, {2, "%m"}, {7, "%d"}});
    open_set();
    const auto before = rows_of(*set_);
    EXPECT_TRUE(enabled(host_, L::kDelete));
    // Up on the first row and Down on the last would leave the list, so neither may change the
    // order.
    select(0);
    click(host_, L::kUp);
    select(2);
    click(host_, L::kDown);
    EXPECT_EQ(rows_of(*set_), before);
    // The refused Down left row 2 selected. Up now moves %d above %m, and the selection goes with
    // it to place 1.
    click(host_, L::kUp);
    EXPECT_EQ(rows_of(*set_), (std::vector<std::string>{"1:%Y:0", "7:%d:0", "2:%m:0"}));
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(cell(1, 3), u"%d");
    // Removes %d at place 1. %m moves up into that place and is selected.
    click(host_, L::kDelete);
    EXPECT_EQ(rows_of(*set_), (std::vector<std::string>{"1:%Y:0", "2:%m:0"}));
    EXPECT_EQ(selected(), 1) << "the same place is selected again";
    // Removes %m, so one row is left and place 1 is gone. The selection is cleared, and Delete is
    // disabled again.
    click(host_, L::kDelete);
    EXPECT_EQ(selected(), -1) << "no row is left at that place";
    EXPECT_FALSE(enabled(host_, L::kDelete));
    EXPECT_TRUE(host_->dirty());
}

TEST_F(SetPageTest, RowEditsReachTheSetAtOnce)
{
    open_set();
    // A new row starts as a year row; OK appends it with its base.
    EXPECT_TRUE(click_into(L::kAdd, [&](QDialog* d) {
        // The set has three rows, so the new one is numbered 4.
        EXPECT_EQ(text_in(d, CQCalSetItemDlg::kNumber), u"4");
        EXPECT_EQ(text_in(d, CQCalSetItemDlg::kPattern), u"%ggge年");
        // The change to kind 9 also replaces the pattern with that kind's first preset, which is
        // why the stored row has %d.
        choose(d, CQCalSetItemDlg::kKind, 9);
        choose(d, CQCalSetItemDlg::kBaseMode, 3);
        set_picker(d, CQCalSetItemDlg::kBaseDate, date_of(2024, 1, 10));
        click(d, IDOK);
    }));
    EXPECT_EQ(rows_of(*set_).back(), "9:%d:0");
    EXPECT_EQ(set_->state().rows.back().base_mode, 3);
    EXPECT_EQ(static_cast<int>(set_->state().rows.back().base_date.value), static_cast<int>(date_of(2024, 1, 10)));
    EXPECT_EQ(selected(), 3);
    EXPECT_EQ(cell(3, 4), u"5");
    EXPECT_TRUE(host_->dirty());

    // Editing opens on the selected row and writes it back in place.
    select(1);
    EXPECT_TRUE(click_into(L::kEdit, [&](QDialog* d) {
        EXPECT_EQ(text_in(d, CQCalSetItemDlg::kNumber), u"2");
        EXPECT_EQ(selection_of(d, CQCalSetItemDlg::kKind), 2);
        EXPECT_EQ(text_in(d, CQCalSetItemDlg::kPattern), u"%mm月");
        type_into(d, CQCalSetItemDlg::kPattern, u"%m月");
        click(d, IDOK);
    }));
    // The row is replaced at its index; its neighbours keep their places.
    EXPECT_EQ(rows_of(*set_)[1], "2:%m月:0");
    EXPECT_EQ(selected(), 1);
    // %m pads the month to two digits, so March changes from 3 to 03.
    EXPECT_EQ(cell(1, 4), u"03月");

    // Cancel writes nothing.
    const auto before = rows_of(*set_);
    // Row 1 is still selected from the edit before, so the dialog opens without a new selection.
    EXPECT_TRUE(click_into(L::kEdit, [&](QDialog* d) {
        choose(d, CQCalSetItemDlg::kKind, 13);
        click(d, IDCANCEL);
    }));
    EXPECT_EQ(rows_of(*set_), before);
}

TEST_F(SetPageTest, ACountingDateLineShowsItsBaseAndApplyWritesThePickersDate)
{
    open_set();
    EXPECT_FALSE(shown(host_, CQCalSetProp::kBaseMode1));
    EXPECT_FALSE(shown(host_, CQCalSetProp::kBaseDate1));
    choose(host_, L::kDateLine1, 9);  // 累積日
    EXPECT_EQ(set_->state().line_kind[0], 9);
    EXPECT_TRUE(shown(host_, CQCalSetProp::kBaseMode1));
    EXPECT_FALSE(shown(host_, CQCalSetProp::kBaseDate1));
    EXPECT_FALSE(shown(host_, CQCalSetProp::kBaseMode2));
    choose(host_, CQCalSetProp::kBaseMode1, 3);  // 指定開始日
    EXPECT_TRUE(shown(host_, CQCalSetProp::kBaseDate1));
    EXPECT_TRUE(enabled(host_, CQCalSetProp::kBaseDate1));
    EXPECT_EQ(set_->state().line_base_mode[0], 3) << "the mode reaches the set at once";
    set_picker(host_, CQCalSetProp::kBaseDate1, date_of(2023, 4, 1));
    // Unlike the mode, the picked date is not in the set yet. The page must already be dirty, or
    // the pending date could be missed.
    EXPECT_NE(static_cast<int>(set_->state().line_base_date[0].value), static_cast<int>(date_of(2023, 4, 1)));
    EXPECT_TRUE(host_->dirty());
    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(static_cast<int>(set_->state().line_base_date[0].value), static_cast<int>(date_of(2023, 4, 1)));
    EXPECT_FALSE(host_->dirty());

    // Opened again, the page shows the stored base.
    open_set();
    EXPECT_TRUE(shown(host_, CQCalSetProp::kBaseDate1));
    // The picker now starts from the date that apply wrote into the set.
    EXPECT_EQ(picker_day(host_, CQCalSetProp::kBaseDate1), date_of(2023, 4, 1));
}

TEST_F(SetPageTest, StoringTheStandardWritesTheModesKey)
{
    // The mode has to be in the set before the click, because it selects the key written: mode 2
    // goes to calendar 30.
    set_->put_DisplayMode(2);
    open_set();
    click(host_, CQCalSetProp::kStoreStandard);
    EXPECT_EQ(stored_rows(30), rows_of(*set_));
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"表示モード[旬]のカレンダー標準を更新しました");
    EXPECT_EQ(ui_->boxes[0].caption, u"カレンダーの更新");
    // Storing the standard does not stand in for apply, so the page is dirty afterwards.
    EXPECT_TRUE(host_->dirty());
}

TEST_F(SetPageTest, ListingTheSetTakesTheNextPlaceAndTheLowestFreeIdentifier)
{
    struct Case {
        std::vector<DWORD> listed;  // identifiers at the places 11, 12 ...
        DWORD id;
    };
    // The place follows from the count, the identifier from the gaps. With 12 and 13 listed, the
    // next place is 11 + 2 = 13, but the identifier is 11, the lowest one free.
    const Case cases[] = {{{11, 12}, 13}, {{12, 13}, 11}, {{}, 11}};
    for (const auto& c : cases) {
        // Clears what the case before stored, so that old identifiers and calendars cannot affect
        // this one.
        RegDeleteTree(HKEY_CURRENT_USER, u"Software\\QUELLARCorp");
        // Written even when it is 0: a count that is missing altogether makes the listing fail, as
        // the next test shows.
        reg::write_dword(qcal().get(), u"QCalSetCount01", static_cast<DWORD>(c.listed.size()));
        for (std::size_t p = 0; p < c.listed.size(); ++p)
            reg::write_dword(qcal().get(), reg::numbered(u"QCalSetID", 11 + static_cast<int>(p)), c.listed[p]);
        ui_->boxes.clear();
        open_set();
        std::u16string mode_shown;
        add_to_list(u"工事用", &mode_shown);
        EXPECT_EQ(mode_shown, u"日");
        const int place = 11 + static_cast<int>(c.listed.size());
        EXPECT_EQ(dword(u"QCalSetCount01"), c.listed.size() + 1);
        EXPECT_EQ(dword(reg::numbered(u"QCalSetID", place)), c.id);
        EXPECT_EQ(text(reg::numbered(u"QCalSetName", place)), u"工事用");
        // The rows are stored under the identifier, not under the place.
        EXPECT_EQ(stored_rows(static_cast<int>(c.id)), rows_of(*set_));
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text, u"表示モード[日]のカレンダー(工事用)を追加しました");
        EXPECT_EQ(ui_->boxes[0].caption, u"カレンダーの追加");
    }
}

TEST_F(SetPageTest, ListingFailsWithoutACountOrWithNineCalendars)
{
    // No count has been written yet, which leads to E3. The failure must leave no trace: no count,
    // no list entry and no calendar key.
    open_set();
    add_to_list(u"A");
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"表示モード[日]のカレンダー(A)を追加できませんでした");
    EXPECT_EQ(ui_->boxes[0].caption, u"カレンダーの追加(E3)");
    EXPECT_FALSE(dword(u"QCalSetCount01"));
    EXPECT_FALSE(dword(u"QCalSetID11"));
    EXPECT_FALSE(key_exists(reg::calendar_key(11)));

    // Nine calendars fill the places and identifiers 11 to 19. A tenth would need 20, which is
    // outside this mode's range.
    reg::write_dword(qcal().get(), u"QCalSetCount01", 9);
    for (int p = 1; p <= 9; ++p)
        reg::write_dword(qcal().get(), reg::numbered(u"QCalSetID", 10 + p), static_cast<DWORD>(10 + p));
    add_to_list(u"B");
    // The boxes were not cleared, so the first message is still at index 0 and the new one is at
    // 1.
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_EQ(ui_->boxes[1].caption, u"カレンダーの追加(E4)");
    EXPECT_EQ(dword(u"QCalSetCount01"), 9u);
    EXPECT_FALSE(dword(u"QCalSetID20"));
    EXPECT_FALSE(key_exists(reg::calendar_key(20))) << "the next mode's standard stays as it was";
}

}  // namespace
