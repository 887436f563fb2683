// The page and the item dialog, offscreen: the list, adding, editing and deleting entries, the
// sample, Apply, and the table's own sheet putting everything back on Cancel.
#include <common/date_format.h>
#include <platform/com/datetime.h>
#include <platform/testing/when_shown.h>
#include <platform/ui.h>
#include <platform/ui/ime.h>
#include <platform/ui/pagehost.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include <memory>

#include "sysquote_page.h"
#include "test_util.h"

using namespace sysquote_test;
using platform::testing::when_shown;

namespace {

// The page's widgets carry their decimal control number as Qt object name, so number 201 is found
// as "201".
HWND item_of(const QWidget* parent, int id)
{
    auto* w = parent->findChild<QWidget*>(QString::number(id));
    return w ? platform::ui::window_from_widget(w) : nullptr;
}

std::u16string text_in(const QWidget* parent, int id)
{
    return platform::ui::window_text(item_of(parent, id));
}

// QPushButton::click does nothing on a disabled button, so this behaves like a user's click. A
// missing button is passed over silently and shows only in the checks that follow.
void click(const QWidget* parent, int id)
{
    if (auto* b = parent->findChild<QPushButton*>(QString::number(id))) b->click();
}

// A control that does not exist counts as disabled, so a false result alone does not prove it is
// there.
bool enabled(const QWidget* parent, int id)
{
    auto* w = parent->findChild<QWidget*>(QString::number(id));
    return w && w->isEnabled();
}

// Hosts the page in a real window for each test. GoogleTest makes a new fixture object per test,
// so every test starts with its own default table and its own record of message boxes.
class PageTest : public testing::Test {
protected:
    void SetUp() override
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(600, 400);
        // The window is the Qt parent and deletes the host, which is why host_ is a plain pointer.
        host_ = new platform::ui::PropertyPageHost(window_.get());
        host_->resize(600, 400);
        window_->show();
    }
    void TearDown() override
    {
        // The page is closed while its host still exists, because resetting the window destroys
        // both.
        host_->close_page();
        window_.reset();
    }
    // A failed ASSERT here leaves only this helper, and the calling test goes on.
    void open(IUnknown* object, IUnknown* host = nullptr)
    {
        ComPtr<IPropertyPage> page;
        ASSERT_EQ(sysquote::CQSysquoteProp::create_instance(nullptr, IID_IPropertyPage, page.put_void()), S_OK);
        // The table comes first because the page stops looking at the first host. Without a host
        // the count is 1, so the null second element is not handed over.
        IUnknown* objects[] = {object, host};
        ASSERT_EQ(host_->set_page(page.get(), objects, host ? 2 : 1), S_OK);
    }

    HWND list() const { return item_of(host_, sysquote::CQSysquoteProp::kList); }
    int rows() const { return static_cast<int>(SendMessage(list(), LVM_GETITEMCOUNT, 0, 0)); }
    int selected() const
    {
        return static_cast<int>(SendMessage(list(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }
    std::u16string cell(int row, int column) const
    {
        // A cell is read up to 255 characters and its final zero.
        char16_t buf[256] = {};
        LVITEMW it{};
        it.iSubItem = column;
        it.pszText = buf;
        it.cchTextMax = 256;
        SendMessage(list(), LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
        return buf;
    }
    bool checked(int row) const
    {
        const auto s =
            static_cast<UINT>(SendMessage(list(), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
        return (s >> 12) == 2;
    }
    // The state message raises the same notification as a click on the box, so the page reacts as
    // it would to a user.
    void set_checked(int row, bool on) const
    {
        LVITEMW it{};
        it.stateMask = LVIS_STATEIMAGEMASK;
        it.state = INDEXTOSTATEIMAGEMASK(on ? 2 : 1);
        SendMessage(list(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
    }
    // Selects the row alone.
    void select(int row) const
    {
        // With the state left at 0 and both bits in the mask, each message clears selection and
        // focus from a row before the wanted row gets them.
        LVITEMW it{};
        it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        for (int other = 0; other < rows(); ++other)
            SendMessage(list(), LVM_SETITEMSTATE, static_cast<WPARAM>(other), reinterpret_cast<LPARAM>(&it));
        it.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessage(list(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
    }

    // The service is declared before the scope object that installs it, because members are
    // initialised in that order.
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
    std::unique_ptr<QWidget> window_;
    platform::ui::PropertyPageHost* host_ = nullptr;
    ComPtr<IQSysquote> table_ = default_table();
};

TEST_F(PageTest, ListsTheDefaultEntriesAndKeepsReservedWords)
{
    open(table_.get());
    ASSERT_EQ(rows(), 18);
    EXPECT_EQ(cell(0, 1), u"1");
    EXPECT_EQ(cell(0, 2), u"表題");
    EXPECT_EQ(cell(1, 3), u"タイトル：%s");
    EXPECT_EQ(cell(1, 4), u"＆ProjectName");
    EXPECT_TRUE(checked(0));
    EXPECT_FALSE(host_->dirty());
    // Nothing is selected yet, so there is no row to edit.
    EXPECT_FALSE(enabled(host_, sysquote::CQSysquoteProp::kEdit));
    for (int row = 0; row < rows(); ++row) {
        select(row);
        EXPECT_FALSE(enabled(host_, sysquote::CQSysquoteProp::kDelete)) << row;
        EXPECT_TRUE(enabled(host_, sysquote::CQSysquoteProp::kEdit)) << row;
    }
    // Even asked directly, a reserved word stays.
    SendMessage(platform::ui::window_from_widget(host_->findChild<QWidget*>("201")->parentWidget()), WM_COMMAND,
                MAKEWPARAM(sysquote::CQSysquoteProp::kDelete, BN_CLICKED), 0);
    // The message box went to the recording service instead of the screen, which is what lets the
    // test run unattended.
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"予約語は削除できません");
    EXPECT_EQ(rows(), 18);
}

TEST_F(PageTest, AddWithOkAppendsAndSelectsTheNewEntry)
{
    open(table_.get());
    std::u16string id, name, kind, sample;
    bool name_enabled = false;
    // The dialog is modal and the click further down returns only after it has closed, so the work
    // inside it is registered beforehand. Values are copied out and checked afterwards.
    when_shown([&](QDialog* d) {
        id = text_in(d, 243);
        name = text_in(d, 249);
        kind = text_in(d, 250);
        sample = text_in(d, 1043);
        name_enabled = enabled(d, 249);
        click(d, IDOK);
    });
    click(host_, sysquote::CQSysquoteProp::kAdd);
    // The default entries reach 18, so the first new number is 19.
    EXPECT_EQ(id, u"19");
    EXPECT_EQ(name, u"新規プロパティ名");
    EXPECT_EQ(kind, u"拡張語");
    EXPECT_EQ(sample, u"新規データ");
    EXPECT_TRUE(name_enabled);
    ASSERT_EQ(rows(), 19);
    // The old row count, 18, is the index of the appended row.
    EXPECT_EQ(selected(), 18);
    EXPECT_EQ(cell(18, 1), u"19");
    EXPECT_EQ(cell(18, 3), u"%s");
    EXPECT_EQ(cell(18, 4), u"新規データ");
    // The new entry's SysID is negative, so unlike the default ones it can be deleted.
    EXPECT_TRUE(enabled(host_, sysquote::CQSysquoteProp::kDelete));
    EXPECT_TRUE(host_->dirty());
    SHORT n = 0;
    table_->get_Count(&n);
    EXPECT_EQ(n, 19);
    SHORT lo = 0, hi = 0;
    table_->GetExtRange(&lo, &hi);
    EXPECT_EQ(hi, 19);

    // Delete takes it out of the table at once.
    click(host_, sysquote::CQSysquoteProp::kDelete);
    EXPECT_EQ(rows(), 18);
    table_->get_Count(&n);
    EXPECT_EQ(n, 18);
}

TEST_F(PageTest, CancelledAddUsesUpItsNumber)
{
    open(table_.get());
    when_shown([](QDialog* d) { click(d, IDCANCEL); });
    click(host_, sysquote::CQSysquoteProp::kAdd);
    EXPECT_EQ(rows(), 18);
    // The cancelled entry still consumed number 19, and the page counts as changed for it.
    EXPECT_TRUE(host_->dirty());
    std::u16string id;
    when_shown([&](QDialog* d) {
        id = text_in(d, 243);
        click(d, IDOK);
    });
    click(host_, sysquote::CQSysquoteProp::kAdd);
    // 19 went to the cancelled entry and is not given out again.
    EXPECT_EQ(id, u"20");
}

TEST_F(PageTest, EditOfAReservedWordShowsTheSampleAndWritesBack)
{
    open(table_.get());
    select(1);  // タイトル, SysID 3
    std::u16string kind, sample_before, sample_after;
    // Starts with the opposite of the expected value, so the test fails if the callback does not
    // run.
    bool name_enabled = true;
    when_shown([&](QDialog* d) {
        kind = text_in(d, 250);
        name_enabled = enabled(d, 249);
        sample_before = text_in(d, 1043);
        // The sample is read right after the format is set and before OK, so it has to follow each
        // change of the edit immediately.
        SetWindowText(item_of(d, 226), u"T:%s 様");
        sample_after = text_in(d, 1043);
        click(d, IDOK);
    });
    click(host_, sysquote::CQSysquoteProp::kEdit);
    EXPECT_EQ(kind, u"予約語");
    EXPECT_FALSE(name_enabled);
    // The sample is the entry's format with its data in place of %s.
    EXPECT_EQ(sample_before, u"タイトル：＆ProjectName");
    EXPECT_EQ(sample_after, u"T:＆ProjectName 様");
    platform::Bstr format, name;
    // The format is looked up by SysID, which is 3 for this row, and the name by ID, which is 2.
    EXPECT_EQ(table_->get_SysFormat(3, format.put()), S_OK);
    EXPECT_EQ(format.str(), u"T:%s 様");
    EXPECT_EQ(table_->FindName(2, name.put()), S_OK);
    EXPECT_EQ(name.str(), u"タイトル") << "the name is written back unchanged";
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(cell(1, 3), u"T:%s 様");
}

TEST_F(PageTest, InputMethodFollowsTheEditWithTheFocus)
{
    open(table_.get());
    select(18 - 1);
    bool format_open = true, data_open = false;
    when_shown([&](QDialog* d) {
        // Only an active window passes keyboard focus to its controls, and the switch being tested
        // depends on focus.
        d->activateWindow();
        // Each edit starts the other way round, so that both switches show.
        ImmSetOpenStatus(ImmGetContext(item_of(d, 226)), TRUE);
        ImmSetOpenStatus(ImmGetContext(item_of(d, 251)), FALSE);
        SetFocus(item_of(d, 226));
        // Focus changes reach the edits through the event queue, so pending events are handled
        // before the state is read.
        QApplication::processEvents();
        format_open = ImmGetOpenStatus(ImmGetContext(item_of(d, 226)));
        SetFocus(item_of(d, 251));
        QApplication::processEvents();
        data_open = ImmGetOpenStatus(ImmGetContext(item_of(d, 251)));
        click(d, IDCANCEL);
    });
    click(host_, sysquote::CQSysquoteProp::kEdit);
    EXPECT_FALSE(format_open) << "formats are typed in Latin letters";
    EXPECT_TRUE(data_open);
}

TEST_F(PageTest, DateSampleWithoutHostShowsNow)
{
    open(table_.get());
    select(2);  // 開始日, SysID 4
    std::u16string sample;
    when_shown([&](QDialog* d) {
        sample = text_in(d, 1043);
        click(d, IDCANCEL);
    });
    click(host_, sysquote::CQSysquoteProp::kEdit);
    const std::u16string pattern = u"開始日：%Y年%m月%d日";
    // The pattern has no time of day, so the moments between opening the dialog and this second
    // reading of the clock do not matter.
    EXPECT_EQ(sample, common::FormatDateTrimmed(platform::DateTime::now(), pattern));
}

TEST_F(PageTest, HostSuppliedValuesAreShownNotEdited)
{
    auto forms_host = FakeHost::make();
    // The fields are keyed by SysID: 3 is the title in row 1 and 4 the start date in row 2.
    forms_host->fields[3] = {8, 1, u"工程A", 0};
    // A DATE counts days from 1899-12-30. 2024-01-01 is 45292, and 31 + 29 + 31 = 91 days later is
    // 45383.
    forms_host->fields[4] = {9, 1, {}, 45383.0};  // 2024-04-01
    open(table_.get(), static_cast<IQSysObj*>(forms_host.get()));
    EXPECT_EQ(cell(0, 4), u"工 程 表") << "a user-kept field shows the table's text";
    EXPECT_EQ(cell(1, 4), u"工程A");
    // The list shows a host date in one plain form, while the sample in the dialog further down
    // goes through the entry's own format.
    EXPECT_EQ(cell(2, 4), u"2024/04/01");

    select(1);
    bool data_enabled = true;
    when_shown([&](QDialog* d) {
        data_enabled = enabled(d, 251);
        // OK is used here, not Cancel, since only a dialog that writes back could carry the host's
        // value into the table.
        click(d, IDOK);
    });
    click(host_, sysquote::CQSysquoteProp::kEdit);
    EXPECT_FALSE(data_enabled);
    platform::Bstr data;
    table_->get_SysText(3, data.put());
    EXPECT_EQ(data.str(), u"＆ProjectName") << "the host's value is not written into the table";

    select(2);
    std::u16string sample;
    when_shown([&](QDialog* d) {
        sample = text_in(d, 1043);
        click(d, IDCANCEL);
    });
    click(host_, sysquote::CQSysquoteProp::kEdit);
    EXPECT_EQ(sample, u"開始日：2024年04月01日");
}

TEST_F(PageTest, ApplyWritesTheCheckBoxes)
{
    open(table_.get());
    // Row 4 is the entry with SysID 6, which the table is asked for below.
    set_checked(4, false);
    EXPECT_TRUE(host_->dirty());
    LONG visible = 0;
    // The table is read before Apply as well, to show that the box alone has not changed it.
    table_->get_SysVisible(6, &visible);
    EXPECT_EQ(visible, 1) << "check boxes reach the table at Apply";
    EXPECT_EQ(host_->apply(), S_OK);
    table_->get_SysVisible(6, &visible);
    EXPECT_EQ(visible, 0);
    EXPECT_FALSE(host_->dirty());
}

// The table's own sheet runs in the stock frame, which makes the page from the registered
// library.
TEST(TableSheet, CancelPutsBackWhatThePageChanged)
{
    platform::ui::ScopedUiService ui{std::make_shared<platform::ui::RecordingUiService>()};
    auto table = default_table();
    // The added entry has a negative SysID, since the page refuses to delete reserved words. After
    // the 18 default entries it stands in row 18.
    add(table.get(), new_item({19, u"拡張", u"%s", -8, 1, u"x"}));
    bool deleted = false;
    when_shown([&](QDialog* d) {
        HWND lv = item_of(d, 201);
        LVITEMW it{};
        it.state = it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessage(lv, LVM_SETITEMSTATE, 18, reinterpret_cast<LPARAM>(&it));
        click(d, 204);
        // Counting inside the callback proves that the deletion really happened before Cancel;
        // without that, the unchanged count at the end would prove nothing.
        deleted = SendMessage(lv, LVM_GETITEMCOUNT, 0, 0) == 18;
        click(d, IDCANCEL);
    });
    EXPECT_EQ(table->ShowProperty(nullptr, bstr("拡張文字").get()), S_FALSE);
    EXPECT_TRUE(deleted);
    SHORT n = 0;
    table->get_Count(&n);
    EXPECT_EQ(n, 19) << "the snapshot was read back";
    platform::Bstr text;
    // The entry is asked for by its ID, so its contents are shown to be back and not just the
    // count.
    EXPECT_EQ(table->get_ExtText(19, text.put()), S_OK);
    EXPECT_EQ(text.str(), u"x");
}

TEST(TableSheet, OkKeepsAnUncheckedEntryInvisible)
{
    platform::ui::ScopedUiService ui{std::make_shared<platform::ui::RecordingUiService>()};
    auto table = default_table();
    when_shown([&](QDialog* d) {
        HWND lv = item_of(d, 201);
        LVITEMW it{};
        it.stateMask = LVIS_STATEIMAGEMASK;
        // State image 1 is the empty box; row 0 is the entry with SysID 2 that is read at the end.
        it.state = INDEXTOSTATEIMAGEMASK(1);
        SendMessage(lv, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&it));
        // OK has to apply the page, as the box is not written to the table before that.
        click(d, IDOK);
    });
    EXPECT_EQ(table->ShowProperty(nullptr, nullptr), S_OK);
    // Starts at 1, so a call that wrote nothing would fail the check.
    LONG visible = 1;
    table->get_SysVisible(2, &visible);
    EXPECT_EQ(visible, 0);
}

}  // namespace
