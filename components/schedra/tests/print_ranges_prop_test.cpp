// The print ranges page, offscreen in a page host over a real project document (a time scale of
// 150 days from 1 March 2024, eight item rows): the whole-range state, the refused and corrected
// managed spans, the header and footer coupling, adding, choosing the whole range by a click
// below the list, the month and week spins, what Apply writes, and the two generator dialogs.
#include <platform/testing/when_shown.h>
#include <platform/ui.h>
#include <platform/ui/pagehost.h>

#include <QComboBox>
#include <QDialog>

#include <memory>

#include "dialog_press.h"
#include "item_rows_fixture.h"
#include "print_ranges_prop.h"
#include "range_gen_dlg.h"

namespace schedra_test {
namespace {

using schedra::CPrintRangesProp;
using K = CPrintRangesProp;

// A DATE counts whole days, so a slot is the date minus this value: 15 April 2024 is 45397, and
// 45397 - 45352 gives slot 45. March has 31 days, which puts 1 April in slot 31.
constexpr DATE kFirstDay = 45352.0;  // 1 March 2024
// Slots of the days used below (every day is a slot).
constexpr LONG k31Mar = 30, k1Apr = 31, k13Apr = 43, k14Apr = 44, k15Apr = 45, k21Apr = 51, k27Apr = 57, k1May = 61,
               k31May = 91;

// Drives the page as its controls would, by sending window messages to the page window, and then
// compares three places: the page's own values, what the controls show, and what the document
// holds. A test first sets up ranges, then calls show(), then acts, because the message helpers
// look up controls that exist only while a page is shown.
class PrintRangesPropTest : public ItemRowsFixture {
protected:
    // The base SetUp comes first because every later step uses doc. The tests start without ranges
    // and without a current range, so one that calls show() straight away gets the whole-range
    // state.
    void SetUp() override
    {
        ItemRowsFixture::SetUp();
        doc->put_IsShowHoliday(1);
        // 150 days give slots 0 to 149; the test of adding relies on 149 being the last one.
        use_days(kFirstDay, 150);
        window_ = std::make_unique<QWidget>();
        window_->resize(640, 460);
        // The window is passed in as the parent and owns the host, so nothing here deletes it.
        host_ = new platform::ui::PropertyPageHost(window_.get());
        host_->resize(640, 460);
        window_->show();
        ranges()->RemoveAll(TRUE);
        doc->put_CurrentRange(nullptr);
        steps.clear();
    }
    // Undoes SetUp in reverse: the page is closed while its window and the document still exist,
    // then the window goes and takes the host with it, and the document's fixture is torn down
    // last.
    void TearDown() override
    {
        host_->close_page();
        window_.reset();
        ItemRowsFixture::TearDown();
    }
    ComPtr<IPrintRanges> ranges()
    {
        ComPtr<IUnknown> unk;
        doc->get_PrintRanges(unk.put());
        return unk.query<IPrintRanges>();
    }
    SHORT range_count()
    {
        SHORT n = 0;
        ranges()->get_Count(&n);
        return n;
    }
    // The index counts from 0. When Item hands back nothing the result is an empty pointer.
    ComPtr<IPrintRange> range(SHORT i)
    {
        ComPtr<IDispatch> item;
        ranges()->Item(i, item.put());
        return item ? item.query<IPrintRange>() : ComPtr<IPrintRange>();
    }
    // A range over the slots and every row, made the current one when asked.
    ComPtr<IPrintRange> make_range(LONG first, LONG last, bool current = true, bool linked = true,
                                   LONG managed_first = 0, LONG managed_last = 0)
    {
        ComPtr<IUnknown> made;
        EXPECT_EQ(doc->AddPrintRange(first, last, 0, kRows - 1, made.put()), S_OK);
        auto r = made.query<IPrintRange>();
        // The managed span is written only for an unlinked range; for a linked one the two managed
        // arguments are ignored.
        r->put_IsSync(linked ? 1 : 0);
        if (!linked) {
            r->put_ManagedStartID(managed_first);
            r->put_ManagedEndID(managed_last);
        }
        // With current false the document's current range is left alone, so a test can make a
        // second range and keep the first one selected.
        if (current) doc->put_CurrentRange(made.get());
        steps.clear();
        return r;
    }
    // Puts a new page over the document into the host. Message boxes and beeps recorded up to then
    // are dropped, so a test counts only what its own actions cause.
    ComPtr<CPrintRangesProp> show()
    {
        auto page = CPrintRangesProp::make();
        IUnknown* objects[] = {doc.get()};
        EXPECT_EQ(host_->set_page(page.get(), objects, 1), S_OK);
        ui_->boxes.clear();
        ui_->beeps.clear();
        return page;
    }
    // Each control is a widget whose object name is its id in decimal. The result is null when no
    // such widget exists, for example before show().
    HWND item(int id) const
    {
        QWidget* w = host_->findChild<QWidget*>(QString::number(id));
        return w ? platform::ui::window_from_widget(w) : nullptr;
    }
    // Reached as the parent of the name field, so it needs a shown page.
    HWND page_window() const { return GetParent(item(K::kName)); }
    // Builds WM_COMMAND as a control sends it: id in the low word, notification code in the high
    // word, and the sender's window in lParam. The sender defaults to the control with that id.
    void command(int id, WORD code, HWND from = nullptr)
    {
        SendMessage(page_window(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code),
                    reinterpret_cast<LPARAM>(from ? from : item(id)));
    }
    // A toolbar button has no window of its own, so the id is the button's while the sender is the
    // toolbar.
    void tool(int id) { command(id, BN_CLICKED, item(K::kToolbar)); }
    bool tool_enabled(int id) const { return schedra::IsPageToolEnabled(page_window(), id); }
    // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE that a
    // user's choice would cause is sent separately. Without it the page would not react.
    void pick(int id, LONG at)
    {
        SendMessage(item(id), CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        command(id, CBN_SELCHANGE);
    }
    LONG selected(int id) const { return static_cast<LONG>(SendMessage(item(id), CB_GETCURSEL, 0, 0)); }
    bool enabled(int id) const { return IsWindowEnabled(item(id)) != FALSE; }
    std::u16string text(int id) const { return platform::ui::window_text(item(id)); }
    // Reads an entry through the extended combo box message, which copies the text into the
    // caller's buffer of 128 characters. The buffer starts zeroed, so an entry that yields nothing
    // reads as empty text.
    std::u16string entry_text(int id, int at) const
    {
        char16_t buffer[128] = {};
        COMBOBOXEXITEMW entry{};
        entry.mask = CBEIF_TEXT;
        entry.iItem = at;
        entry.pszText = reinterpret_cast<LPWSTR>(buffer);
        entry.cchTextMax = 128;
        SendMessage(item(id), CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&entry));
        return buffer;
    }
    // Sends the notification an up-down control gives before its position changes. Only the delta
    // is filled in, so the sign alone tells the page which way to go.
    void spin(int id, int delta)
    {
        NMUPDOWN nm{};
        nm.hdr.hwndFrom = item(id);
        nm.hdr.idFrom = static_cast<UINT_PTR>(id);
        nm.hdr.code = UDN_DELTAPOS;
        nm.iDelta = delta;
        SendMessage(page_window(), WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&nm));
    }
    // The list reports an index of -1 for a click that hits no entry, which is how the tests click
    // below the list.
    void click_list(int at)
    {
        NMITEMACTIVATE nm{};
        nm.hdr.hwndFrom = item(K::kList);
        nm.hdr.idFrom = K::kList;
        nm.hdr.code = NM_CLICK;
        nm.iItem = at;
        SendMessage(page_window(), WM_NOTIFY, K::kList, reinterpret_cast<LPARAM>(&nm));
    }
    void select_entry(int at)
    {
        LVITEMW state{};
        state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessage(item(K::kList), LVM_SETITEMSTATE, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&state));
    }
    // Returns the texts in order, so that one comparison checks wording, number and sequence of
    // the boxes.
    std::vector<std::u16string> box_texts() const
    {
        std::vector<std::u16string> out;
        for (const auto& b : ui_->boxes)
            out.push_back(b.text);
        return out;
    }
    ComPtr<IUnknown> current_range()
    {
        ComPtr<IUnknown> c;
        doc->get_CurrentRange(c.put());
        return c;
    }
    // Takes the getter as a member pointer, so one helper reads any LONG property. It starts at
    // -1, a value no test expects from it, so a getter that writes nothing makes the check fail.
    static LONG get(IPrintRange* r, HRESULT (IPrintRange::*read)(LONG*))
    {
        LONG v = -1;
        (r->*read)(&v);
        return v;
    }

    std::unique_ptr<QWidget> window_;
    platform::ui::PropertyPageHost* host_ = nullptr;
};

// Expected when a change would leave a span below its minimum, both for a picked managed start and
// for a spun range start.
const std::u16string kTooShort = u"印刷範囲設定期間を超えました";

TEST_F(PrintRangesPropTest, WithoutACurrentRangeTheWholeRangeIsShownAndDeleteAsksForARange)
{
    // The range exists but is not current, so the refused delete below has something it could
    // wrongly remove.
    make_range(0, 40, false);
    auto page = show();
    EXPECT_EQ(text(K::kNumber), u"No.xxxx");
    EXPECT_EQ(text(K::kName), u"全範囲");
    for (int id : {K::kName, K::kStartDate, K::kEndDate, K::kStartRow, K::kEndRow, K::kManagedStart, K::kManagedEnd,
                   K::kStartMonthSpin, K::kEndWeekSpin, K::kHeader, K::kFooter})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_FALSE(tool_enabled(K::kWholeRange));
    EXPECT_TRUE(tool_enabled(K::kAdd));
    command(K::kDelete, BN_CLICKED);
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{u"削除される印刷範囲を選択してください"});
    EXPECT_EQ(range_count(), 1);
    // The lists: one date per day slot and one entry per item row.
    EXPECT_EQ(entry_text(K::kStartDate, 0), u"2024年03月01日");
    // Slot 45 counted from 1 March. Row labels, unlike row indexes, count from 1, so row 0 reads
    // as 1段.
    EXPECT_EQ(entry_text(K::kManagedEnd, k15Apr), u"2024年04月15日");
    EXPECT_EQ(entry_text(K::kHeader, 0), u"  1段:item 0");
    EXPECT_EQ(entry_text(K::kEndRow, 7), u"  8段:item 7");
}

TEST_F(PrintRangesPropTest, HourSlotsShowTheirTimeAndOfferOneSlotMore)
{
    ComPtr<IUnknown> unk;
    doc->get_TimeScale(unk.put());
    auto scale = unk.query<IQTimeScale>();
    // Unit 1 with a scale of 2 makes slots of two hours, which is why entry 1 reads 02:00.
    ASSERT_EQ(scale->put_TimeUnit(1), S_OK);
    ASSERT_EQ(scale->put_TimeScale(2), S_OK);
    LONG count = 0;
    scale->GetTimeCount(1, &count);
    auto page = show();
    EXPECT_EQ(entry_text(K::kStartDate, 0), u"2024年03月01日 00:00");
    EXPECT_EQ(entry_text(K::kEndDate, 1), u"2024年03月01日 02:00");
    EXPECT_EQ(SendMessage(item(K::kManagedEnd), CB_GETCOUNT, 0, 0), count + 1);
}

TEST_F(PrintRangesPropTest, ManagedSpanKeepsItsMinimumAndStaysInsideTheRange)
{
    // Unlinked, so the managed lists can be used: the range covers slots 0 to 60 and the managed
    // span 10 to 40.
    make_range(0, 60, true, false, 10, 40);
    auto page = show();
    ASSERT_TRUE(enabled(K::kManagedStart));
    pick(K::kManagedStart, 34);  // six days before the managed end
    EXPECT_EQ(page->managed_start(), 34);
    EXPECT_TRUE(ui_->boxes.empty());
    // 40 - 35 leaves 5, one less than the 6 just accepted. The refusal must put back the last good
    // value, 34, in the page and also in the list, which already shows 35.
    pick(K::kManagedStart, 35);  // five days before it
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{kTooShort});
    EXPECT_EQ(page->managed_start(), 34);
    EXPECT_EQ(selected(K::kManagedStart), 34);

    ui_->boxes.clear();
    ui_->beeps.clear();
    pick(K::kManagedEnd, 70);  // beyond the end slot: a beep and the end slot
    EXPECT_TRUE(ui_->boxes.empty());
    EXPECT_EQ(ui_->beeps.size(), 1u);
    EXPECT_EQ(page->managed_end(), 60);
    EXPECT_EQ(selected(K::kManagedEnd), 60);
}

TEST_F(PrintRangesPropTest, LinkedRangeMovesTheManagedStartWithItsStart)
{
    make_range(0, 60);
    auto page = show();
    EXPECT_FALSE(enabled(K::kManagedStart));
    EXPECT_FALSE(enabled(K::kManagedEnd));
    // A linked range's managed start follows without being picked, and the managed lists stay
    // disabled after the move.
    pick(K::kStartDate, 20);
    EXPECT_EQ(page->start_slot(), 20);
    EXPECT_EQ(page->managed_start(), 20);
    EXPECT_EQ(selected(K::kManagedStart), 20);
    EXPECT_FALSE(enabled(K::kManagedStart));
    EXPECT_FALSE(enabled(K::kManagedEnd));
}

TEST_F(PrintRangesPropTest, HeaderAndFooterRowsHoldEachOtherInOrder)
{
    make_range(0, 60);
    auto page = show();
    // The rule is that the header row never lies below the footer row, with -1 standing for none.
    // A pick that breaks it is moved onto the other row instead of being refused.
    pick(K::kHeader, 5);  // no footer: any header
    EXPECT_EQ(page->header_row(), 5);
    pick(K::kFooter, 3);  // above the header: onto it
    EXPECT_EQ(page->footer_row(), 5);
    EXPECT_EQ(selected(K::kFooter), 5);
    // Row 6 is valid under header 5, and it sets the limit that the next pick, 7, runs into.
    pick(K::kFooter, 6);
    pick(K::kHeader, 7);  // below the footer: onto it
    EXPECT_EQ(page->header_row(), 6);
    EXPECT_EQ(selected(K::kHeader), 6);
    command(K::kClearFooter, BN_CLICKED);
    EXPECT_EQ(page->footer_row(), -1);
    host_->page()->Apply();
    // -9 is neither a row nor the -1 for none, so a getter that writes nothing cannot pass.
    SHORT header = -9, footer = -9;
    doc->get_PrintHeaderPosition(&header);
    doc->get_PrintFooterPosition(&footer);
    EXPECT_EQ(header, 6);
    EXPECT_EQ(footer, -1);
}

TEST_F(PrintRangesPropTest, AddingSelectsOnlyTheFirstRange)
{
    auto page = show();
    tool(K::kAdd);
    ASSERT_EQ(range_count(), 1);
    EXPECT_EQ(page->current_index(), 0);
    EXPECT_TRUE(platform::same_object(current_range().get(), range(0).get()));
    EXPECT_EQ(text(K::kNumber), u"No.1");
    EXPECT_TRUE(enabled(K::kName));
    // A new range runs to the last of the 150 slots.
    EXPECT_EQ(get(range(0).get(), &IPrintRange::get_EndID), 149);
    // The second add must leave both the page's selection and the document's current range on the
    // first one.
    tool(K::kAdd);
    ASSERT_EQ(range_count(), 2);
    EXPECT_EQ(page->current_index(), 0);
    EXPECT_TRUE(platform::same_object(current_range().get(), range(0).get()));
}

TEST_F(PrintRangesPropTest, AClickBelowTheEntriesChoosesTheWholeRangeAndClearsHeaderAndFooter)
{
    make_range(0, 60);
    auto page = show();
    pick(K::kHeader, 2);
    pick(K::kFooter, 4);
    click_list(0);  // on an entry: nothing
    EXPECT_EQ(page->current_index(), 0);
    click_list(-1);
    EXPECT_EQ(page->current_index(), -1);
    EXPECT_FALSE(current_range());
    EXPECT_EQ(text(K::kName), u"全範囲");
    // No Apply is called here: choosing the whole range has to clear both rows in the document by
    // itself.
    SHORT header = -9, footer = -9;
    doc->get_PrintHeaderPosition(&header);
    doc->get_PrintFooterPosition(&footer);
    EXPECT_EQ(header, -1);
    EXPECT_EQ(footer, -1);
}

TEST_F(PrintRangesPropTest, ClickBelowAnEmptyListDoesNothing)
{
    auto page = show();
    click_list(-1);
    EXPECT_EQ(page->current_index(), -1);
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(PrintRangesPropTest, SpinsMoveTheStartToBoundariesAndTheEndToTheDayBefore)
{
    // 15 April 2024 is a Monday. A start goes to the first of a month or a Sunday, an end to the
    // last of a month or a Saturday. An end of 15 April spun up a month lands on 31 May, not on 30
    // April.
    struct Case {
        int spin, delta;
        LONG start, end;  // the range before
        LONG start_after, end_after;
    } cases[] = {
        {K::kStartMonthSpin, 1, k15Apr, 120, k1May, 120},
        {K::kStartMonthSpin, -1, k15Apr, 120, k1Apr, 120},
        {K::kEndMonthSpin, 1, 0, k15Apr, 0, k31May},
        {K::kEndMonthSpin, -1, 0, k15Apr, 0, k31Mar},
        {K::kStartWeekSpin, 1, k15Apr, 120, k21Apr, 120},  // a Monday: on to Sunday
        {K::kStartWeekSpin, -1, k15Apr, 120, k14Apr, 120},
        {K::kEndWeekSpin, 1, 0, k15Apr, 0, k27Apr},  // on to Saturday
        {K::kEndWeekSpin, -1, 0, k15Apr, 0, k13Apr},
    };
    for (const auto& c : cases) {
        // Each case starts from a single fresh range and a fresh page, so no earlier spin can
        // affect it.
        ranges()->RemoveAll(TRUE);
        auto r = make_range(c.start, c.end);
        auto page = show();
        spin(c.spin, c.delta);
        EXPECT_EQ(page->start_slot(), c.start_after) << c.spin << " " << c.delta;
        EXPECT_EQ(page->end_slot(), c.end_after) << c.spin << " " << c.delta;
        EXPECT_EQ(selected(K::kStartDate), c.start_after);
        // A spin applies at once: the range holds the new span, the managed span follows it.
        EXPECT_EQ(get(r.get(), &IPrintRange::get_StartID), c.start_after);
        EXPECT_EQ(get(r.get(), &IPrintRange::get_EndID), c.end_after);
        EXPECT_EQ(page->managed_start(), c.start_after);
        host_->close_page();
    }
}

TEST_F(PrintRangesPropTest, ASpinIntoTheMinimumSpanIsRefused)
{
    // The range covers slots 45 to 65. Spinning the start on to 1 May, slot 61, would leave 65 -
    // 61 = 4, below the minimum, so page and document both keep 45.
    auto r = make_range(k15Apr, k1May + 4);
    auto page = show();
    spin(K::kStartMonthSpin, 1);
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{kTooShort});
    EXPECT_EQ(page->start_slot(), k15Apr);
    EXPECT_EQ(get(r.get(), &IPrintRange::get_StartID), k15Apr);
}

TEST_F(PrintRangesPropTest, ApplyWritesOnlyTheSelectedRange)
{
    auto first = make_range(0, 60);
    // Not made current, so the first range stays selected and this one must come through Apply
    // unchanged.
    auto second = make_range(10, 80, false);
    auto page = show();
    command(K::kName, EN_SETFOCUS);
    SetWindowText(item(K::kName), reinterpret_cast<LPCWSTR>(u"四月"));
    command(K::kName, EN_UPDATE);
    pick(K::kStartDate, 20);
    ASSERT_EQ(host_->page()->Apply(), S_OK);
    platform::Bstr name;
    first->get_Name(name.put());
    EXPECT_EQ(name.str(), u"四月");
    EXPECT_EQ(get(first.get(), &IPrintRange::get_StartID), 20);
    EXPECT_EQ(get(second.get(), &IPrintRange::get_StartID), 10);
    EXPECT_EQ(get(second.get(), &IPrintRange::get_EndID), 80);
    // S_FALSE means that the page has no changes left to apply.
    EXPECT_EQ(host_->page()->IsPageDirty(), S_FALSE);
}

TEST_F(PrintRangesPropTest, MonthlyGenerationOpensAtNoneStoresTheChoicesAndKeepsAPendingName)
{
    auto first = make_range(0, 60);
    // The stored choices are 1, so the 0 read from both lists below shows that the dialog does not
    // open with them.
    doc->put_IsPrevMonth(1);
    doc->put_IsNextMonth(1);
    auto page = show();
    // The name is typed but not applied. Generating must still write it to the first range, which
    // the last check reads back.
    SetWindowText(item(K::kName), reinterpret_cast<LPCWSTR>(u"保留中"));
    command(K::kName, EN_UPDATE);
    LONG opened_before = -1, opened_after = -1;
    // Set up before the tool is pressed, because the dialog is modal and tool() returns only once
    // it is closed. The lambda runs in between and fills the locals it captured.
    platform::testing::when_shown([&](QDialog* d) {
        HWND dialog = platform::ui::window_from_widget(d);
        opened_before = static_cast<LONG>(SendDlgItemMessage(dialog, schedra::CMonthGenDlg::kBefore, CB_GETCURSEL, 0, 0));
        opened_after = static_cast<LONG>(SendDlgItemMessage(dialog, schedra::CMonthGenDlg::kAfter, CB_GETCURSEL, 0, 0));
        SendDlgItemMessage(dialog, schedra::CMonthGenDlg::kBefore, CB_SETCURSEL, 2, 0);
        SendDlgItemMessage(dialog, schedra::CMonthGenDlg::kAfter, CB_SETCURSEL, 2, 0);
        press(d, IDOK);
    });
    tool(K::kMonthly);
    EXPECT_EQ(opened_before, 0);
    EXPECT_EQ(opened_after, 0);
    LONG before = -1, after = -1;
    doc->get_IsPrevMonth(&before);
    doc->get_IsNextMonth(&after);
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 2);
    EXPECT_GT(range_count(), 1);
    platform::Bstr name;
    first->get_Name(name.put());
    EXPECT_EQ(name.str(), u"保留中");
}

TEST_F(PrintRangesPropTest, CancelledGeneratorsChangeNothing)
{
    make_range(0, 60);
    // Stored as 0 while the dialog opens with both boxes checked, so a cancel that wrongly saved
    // them would show up as a changed value.
    doc->put_IsPrevWeek(0);
    doc->put_IsNextWeek(0);
    // Differs from the 0 at which the monthly dialog opens, so a wrongly saved choice would be
    // noticed here too.
    doc->put_IsPrevMonth(1);
    auto page = show();
    bool both_checked = false;
    platform::testing::when_shown([&](QDialog* d) {
        HWND dialog = platform::ui::window_from_widget(d);
        both_checked = IsDlgButtonChecked(dialog, schedra::CWeekGenDlg::kPrevWeek) == BST_CHECKED &&
                       IsDlgButtonChecked(dialog, schedra::CWeekGenDlg::kNextWeek) == BST_CHECKED;
        press(d, IDCANCEL);
    });
    tool(K::kWeekly);
    EXPECT_TRUE(both_checked);
    // The second dialog gets its own handler, again before its tool is pressed.
    platform::testing::when_shown([](QDialog* d) { press(d, IDCANCEL); });
    tool(K::kMonthly);
    EXPECT_EQ(range_count(), 1);
    LONG prev_week = -1, next_week = -1, prev_month = -1;
    doc->get_IsPrevWeek(&prev_week);
    doc->get_IsNextWeek(&next_week);
    doc->get_IsPrevMonth(&prev_month);
    EXPECT_EQ(prev_week, 0);
    EXPECT_EQ(next_week, 0);
    EXPECT_EQ(prev_month, 1);
}

}  // namespace
}  // namespace schedra_test
