// The view's five dialogs driven offscreen: what each shows when it opens, how its controls
// change its data, and what the caller reads back after OK or Cancel.
#include <platform/com/variant.h>
#include <platform/testing/when_shown.h>

#include <QAbstractButton>
#include <QDialog>

#include <rostelstore/irostel.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>

#include "dialogs_view.h"
#include "view_fixture.h"

namespace arrowpane_test {
namespace {

using platform::testing::when_shown;

// The dialogs name each control by its identifier in decimal, so the number is enough to find it
// at any depth. Null when there is no such control.
HWND dialogs_item(const QWidget* dialog, int id)
{
    auto* w = dialog->findChild<QWidget*>(QString::number(id));
    return w ? platform::ui::window_from_widget(w) : nullptr;
}

void dialogs_click(const QWidget* dialog, int id)
{
    // A click on a disabled button does nothing in Qt, just as for a user, so a wrongly disabled
    // control shows up in the results.
    if (auto* b = dialog->findChild<QAbstractButton*>(QString::number(id))) b->click();
}

DATE dialogs_date(int y, int m, int d)
{
    // The time fields stay zero, so the result is midnight of that day and dates can be compared
    // for exact equality.
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    DATE out = 0;
    SystemTimeToVariantTime(&st, &out);
    return out;
}

// The date a picker shows, 0 for none.
DATE dialogs_picked(HWND picker)
{
    SYSTEMTIME st{};
    // A picker with no date answers something other than GDT_VALID. The 0 returned for it equals
    // none of the dates used in these tests.
    if (SendMessage(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) != GDT_VALID) return 0;
    DATE out = 0;
    SystemTimeToVariantTime(&st, &out);
    return out;
}

// What the end picker tells its dialog when the user picks a day.
void dialogs_pick(HWND picker, DATE date)
{
    // Only the notice is sent; the picker itself is not touched. What it shows afterwards was
    // written by the dialog in response, which is how the tests see a date being corrected.
    NMDATETIMECHANGE nm{};
    nm.nmhdr = NMHDR{picker, static_cast<UINT_PTR>(GetDlgCtrlID(picker)), DTN_DATETIMECHANGE};
    nm.dwFlags = GDT_VALID;
    VariantTimeToSystemTime(date, &nm.st);
    SendMessage(GetParent(picker), WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID(picker)), reinterpret_cast<LPARAM>(&nm));
}

// A sheet that keeps the column width it is given.
class DialogsWidthSheet final : public platform::ComObject<DialogsWidthSheet, schedra::QSheetDCNotImpl<IQSheetDC>> {
public:
    // One value for all columns: both methods ignore the column index, so the tests do not check
    // which column the dialog changes.
    LONG width = 0;
    HRESULT get_ColumnUnitWidth(LONG, LONG* p) override { return *p = width, S_OK; }
    HRESULT put_ColumnUnitWidth(LONG, LONG v) override { return width = v, S_OK; }
};

class ViewDialogsTest : public ViewFixture {};

TEST_F(ViewDialogsTest, TransferWithOneLayerOffersOnlyANewLayerAndMakesIt)
{
    auto doc = new_document();
    // Adds the document's only layer and makes it current. A transfer needs another layer as its
    // target, so making a new one is all that remains.
    current_layer(doc.get());
    arrowpane::CTransDlg dlg;
    dlg.document = doc;
    // The checks sit in a callback; the flag proves that they really ran.
    bool ran = false;
    when_shown([&](QDialog* d) {
        ran = true;
        EXPECT_FALSE(IsWindowEnabled(dialogs_item(d, arrowpane::CTransDlg::kAllLayers)));
        EXPECT_FALSE(IsWindowEnabled(dialogs_item(d, arrowpane::CTransDlg::kSelectedLayers)));
        EXPECT_FALSE(IsWindowEnabled(dialogs_item(d, arrowpane::CTransDlg::kLayerList)));
        // 1175 is the choice of a new layer. It is already checked when the dialog opens, and
        // pressing OK without touching it gives mode 2.
        EXPECT_EQ(IsDlgButtonChecked(GetParent(dialogs_item(d, 1175)), 1175), BST_CHECKED);
        dialogs_click(d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(main_), IDOK);
    ASSERT_TRUE(ran);
    EXPECT_EQ(dlg.mode, 2);
    ASSERT_EQ(dlg.targets.size(), 1u);
    auto layers = doc.query<IProjLayers>();
    SHORT count = 0;
    layers->get_Count(&count);
    EXPECT_EQ(count, 2);
    ComPtr<IDispatch> added;
    // Items count from 0, so with two layers index 1 is the one just made.
    layers->Item(1, added.put());
    // Both sides are compared through the IUnknown from a query, which COM keeps the same for one
    // object whatever interface it was reached by.
    EXPECT_EQ(dlg.targets[0], ComPtr<IUnknown>(added.get()).query<IUnknown>().get());
}

TEST_F(ViewDialogsTest, TransferWithTwoLayersListsTheOtherAndStartsAtAllLayers)
{
    auto doc = new_document();
    auto first = current_layer(doc.get());
    auto second = current_layer(doc.get());  // now the current one
    ComPtr<IUnknown>(first.get()).query<IRostel>()->put_Name(platform::Bstr(u"基本").get());
    arrowpane::CTransDlg dlg;
    dlg.document = doc;
    when_shown([&](QDialog* d) {
        HWND list = dialogs_item(d, arrowpane::CTransDlg::kLayerList);
        // Two layers exist but one is listed: the current layer is the source and cannot be its
        // own target.
        ASSERT_EQ(SendMessage(list, LB_GETCOUNT), 1);
        EXPECT_EQ(reinterpret_cast<IUnknown*>(SendMessage(list, LB_GETITEMDATA, 0)),
                  ComPtr<IUnknown>(first.get()).query<IUnknown>().get());
        EXPECT_EQ(IsDlgButtonChecked(GetParent(list), arrowpane::CTransDlg::kAllLayers), BST_CHECKED);
        EXPECT_FALSE(IsWindowEnabled(list));
        // Choosing from the list takes exactly the chosen layers.
        dialogs_click(d, arrowpane::CTransDlg::kSelectedLayers);
        EXPECT_TRUE(IsWindowEnabled(list));
        // Selects entry 0 of a multiple-selection list, which makes the first layer the only
        // target.
        SendMessage(list, LB_SETSEL, TRUE, 0);
        dialogs_click(d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(main_), IDOK);
    EXPECT_EQ(dlg.mode, 1);
    EXPECT_EQ(dlg.targets, std::vector<IUnknown*>{ComPtr<IUnknown>(first.get()).query<IUnknown>().get()});
}

TEST_F(ViewDialogsTest, TransferWithoutDocumentEndsWithoutTargets)
{
    arrowpane::CTransDlg dlg;
    // OK still closes the dialog with IDOK, so a caller has to look at targets and not only at the
    // answer.
    when_shown([&](QDialog* d) { dialogs_click(d, IDOK); });
    EXPECT_EQ(dlg.DoModal(main_), IDOK);
    EXPECT_TRUE(dlg.targets.empty());
}

TEST_F(ViewDialogsTest, PeriodicEventEndStaysBetweenTheEventAndTheLimit)
{
    arrowpane::CMultiEventDlg dlg;
    dlg.name = u"検査";
    dlg.event_date = dialogs_date(2024, 4, 10);
    dlg.event_date_valid = true;
    // The end starts at the limit itself, 30 September, which is also the latest day the picker
    // may take.
    dlg.end_limit = dlg.end_date = dialogs_date(2024, 9, 30);
    dlg.end_limit_valid = dlg.end_date_valid = true;
    dlg.to_the_end = 0;
    dlg.interval = 7;  // out of range: weekly
    when_shown([&](QDialog* d) {
        HWND end = dialogs_item(d, arrowpane::CMultiEventDlg::kEndDate);
        EXPECT_EQ(platform::ui::window_text(dialogs_item(d, arrowpane::CMultiEventDlg::kName)), u"検査");
        EXPECT_FALSE(IsWindowEnabled(dialogs_item(d, arrowpane::CMultiEventDlg::kEventDate)));
        EXPECT_EQ(IsDlgButtonChecked(GetParent(end), arrowpane::CMultiEventDlg::kWeekly), BST_CHECKED);
        EXPECT_TRUE(IsWindowEnabled(end));
        // 1 March lies before the event, so the picker is set to the event's own day, 10 April. 1
        // January 2025 lies past the limit and falls back to 30 September. 15 June lies between
        // them and is taken as it is.
        dialogs_pick(end, dialogs_date(2024, 3, 1));
        EXPECT_EQ(dialogs_picked(end), dialogs_date(2024, 4, 10));
        dialogs_pick(end, dialogs_date(2025, 1, 1));
        EXPECT_EQ(dialogs_picked(end), dialogs_date(2024, 9, 30));
        dialogs_pick(end, dialogs_date(2024, 6, 15));
        // The interval buttons have consecutive identifiers and the interval is the distance from
        // kWeekly, so this button gives 3.
        dialogs_click(d, arrowpane::CMultiEventDlg::kWeekly + 3);
        dialogs_click(d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(main_), IDOK);
    EXPECT_EQ(dlg.interval, 3);
    EXPECT_EQ(dlg.end_date, dialogs_date(2024, 6, 15));
}

TEST_F(ViewDialogsTest, PeriodicEventToTheEndShowsTheLimitAndLocksThePicker)
{
    arrowpane::CMultiEventDlg dlg;
    dlg.event_date = dialogs_date(2024, 4, 10);
    dlg.event_date_valid = true;
    dlg.end_limit = dialogs_date(2024, 9, 30);
    dlg.end_limit_valid = true;
    // Differs from the limit on purpose, so the jump to 30 September after the tick can be seen.
    dlg.end_date = dialogs_date(2024, 5, 1);
    dlg.end_date_valid = true;
    dlg.to_the_end = 0;
    when_shown([&](QDialog* d) {
        HWND end = dialogs_item(d, arrowpane::CMultiEventDlg::kEndDate);
        EXPECT_EQ(dialogs_picked(end), dialogs_date(2024, 5, 1));
        // Ticking replaces the 1 May in the picker, and the limit is also what the caller reads
        // back; the earlier date is not kept.
        dialogs_click(d, arrowpane::CMultiEventDlg::kToTheEnd);
        EXPECT_EQ(dialogs_picked(end), dialogs_date(2024, 9, 30));
        EXPECT_FALSE(IsWindowEnabled(end));
        dialogs_click(d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(main_), IDOK);
    EXPECT_EQ(dlg.to_the_end, 1);
    EXPECT_EQ(dlg.end_date, dialogs_date(2024, 9, 30));
}

TEST_F(ViewDialogsTest, ColumnWidthRunsFromTheMinimumToSixTimesItLiveAndCancelRestores)
{
    auto doc = new_document();
    auto sheet = DialogsWidthSheet::make();
    sheet->width = 14;
    auto others = listen(doc.get());
    arrowpane::CFieldLenDlg dlg;
    dlg.width = 14;
    // The range follows from this: 6 is the lowest position and 6 times 6, or 36, the highest. The
    // width of 14 lies between and becomes the starting position.
    dlg.minimum = 6;
    dlg.document = doc;
    dlg.sheet = ComPtr<IQSheetDC>(static_cast<IQSheetDC*>(sheet.get()));
    std::vector<LONG> widths;
    when_shown([&](QDialog* d) {
        HWND track = dialogs_item(d, arrowpane::CFieldLenDlg::kTrack);
        EXPECT_EQ(SendMessage(track, TBM_GETRANGEMIN), 6);
        EXPECT_EQ(SendMessage(track, TBM_GETRANGEMAX), 36);
        EXPECT_EQ(SendMessage(track, TBM_GETPOS), 14);
        // Sends the parent what a real trackbar would and notes the sheet's width straight after,
        // which shows that the width follows while the dialog is still open.
        const auto scroll = [&](WORD code, int pos) {
            SendMessage(GetParent(track), WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(track));
            widths.push_back(sheet->width);
        };
        // While the thumb is dragged the position comes in the message itself; the other codes
        // carry 0 and leave the dialog to read the trackbar.
        scroll(TB_THUMBTRACK, 30);
        SendMessage(track, TBM_SETPOS, TRUE, 0);  // a line step can never leave the range
        scroll(TB_LINEUP, 0);
        // 99 lies past the range and ends at 36. The end of tracking that follows leaves 36 as it
        // is.
        SendMessage(track, TBM_SETPOS, TRUE, 99);
        scroll(TB_PAGEDOWN, 0);
        scroll(TB_ENDTRACK, 0);
        dialogs_click(d, IDCANCEL);
    });
    ASSERT_EQ(dlg.DoModal(main_), IDCANCEL);
    EXPECT_EQ(widths, (std::vector<LONG>{30, 6, 36, 36}));
    // The sheet had reached 36 by then; Cancel puts back the width the dialog was opened with.
    EXPECT_EQ(sheet->width, 14);
    EXPECT_EQ(std::count(others->codes.begin(), others->codes.end(), -1), 4);
}

TEST_F(ViewDialogsTest, RowCountReadsTextThatIsNoNumberAsZero)
{
    struct Case {
        const char16_t* typed;
        LONG count;
    };
    // A negative number comes back as typed, because the dialog only reads the text; the command
    // that opened it refuses counts out of range.
    for (const Case c : {Case{u"abc", 0}, Case{u"-3", -3}, Case{u"12", 12}}) {
        arrowpane::CMultiRecSet dlg;
        // Differs from each expected count, so a dialog that failed to write its result would be
        // noticed.
        dlg.count = 5;
        when_shown([&](QDialog* d) {
            HWND edit = dialogs_item(d, arrowpane::CMultiRecSet::kCount);
            EXPECT_EQ(platform::ui::window_text(edit), u"5");
            platform::ui::set_window_text(edit, c.typed);
            dialogs_click(d, IDOK);
        });
        ASSERT_EQ(dlg.DoModal(main_), IDOK);
        // Copies three code units for the message, counting the closing null of the two-character
        // texts. A new case needs at least two characters typed.
        EXPECT_EQ(dlg.count, c.count) << std::string(c.typed, c.typed + 3);
    }
}

TEST_F(ViewDialogsTest, OutlineNameAnswersTheTypedName)
{
    arrowpane::COutlineName dlg;
    // The name set before opening is the suggestion shown in the edit field, and the same member
    // carries the typed name back after OK.
    dlg.name = u"新アウトライン名";
    when_shown([&](QDialog* d) {
        HWND edit = dialogs_item(d, arrowpane::COutlineName::kName);
        EXPECT_EQ(platform::ui::window_text(edit), u"新アウトライン名");
        platform::ui::set_window_text(edit, u"第一工区");
        dialogs_click(d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(main_), IDOK);
    EXPECT_EQ(dlg.name, u"第一工区");
}

}  // namespace
}  // namespace arrowpane_test
