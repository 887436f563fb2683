// The resource frame's pages, offscreen: the list page's rows and its add, edit, delete and
// master buttons reaching the document, Apply rebuilding the control's items, and the comment
// page.
#include <common/testing/stock_frame_driving.h>
#include <platform/testing/when_shown.h>
#include <platform/ui.h>
#include <platform/ui/pagehost.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include <memory>

#include "resource_dialog.h"
#include "resource_pages.h"
#include "test_util.h"

using namespace glossar_test;
using glossar::CRDOMList;
using glossar::CResourceDlg;
using platform::testing::when_shown;

namespace {

// Finds a control by its number: the dialog code gives each widget its decimal id as object name.
// The search goes through nested children, so the host can be passed for an item on the page
// inside it. An unknown id gives null.
HWND item_of(const QWidget* parent, int id)
{
    auto* w = parent->findChild<QWidget*>(QString::number(id));
    return w ? platform::ui::window_from_widget(w) : nullptr;
}

void set_text(const QWidget* parent, int id, std::u16string_view text)
{
    platform::ui::set_window_text(item_of(parent, id), text);
}

// An id without a button is passed over silently, so a wrong number shows up only in the
// expectations that follow the click.
void click(const QWidget* parent, int id)
{
    if (auto* b = parent->findChild<QPushButton*>(QString::number(id))) b->click();
}

}  // namespace

// Puts a filled control behind a page host in a plain window. Tests open one page on the control,
// drive it through list messages and button clicks, and then compare three things that can differ:
// the rows on the page, the document's XML and the control's own items.
class ResourcePages : public testing::Test {
protected:
    void SetUp() override
    {
        window_ = std::make_unique<QWidget>();
        window_->resize(640, 420);
        host_ = new platform::ui::PropertyPageHost(window_.get());
        host_->resize(640, 420);
        window_->show();
        // Filled before a page is opened, so the page finds both resources when it first builds
        // its list.
        put_xml(control_.get(), sample_xml());
    }
    void TearDown() override
    {
        // The page is closed while the host still exists; resetting the window deletes the host,
        // its child.
        host_->close_page();
        window_.reset();
    }
    // A failing ASSERT here leaves only this function, not the calling test, which is why callers
    // check the row count next.
    template <typename Page> void open()
    {
        ComPtr<IPropertyPage> page;
        ASSERT_EQ(Page::create_instance(nullptr, IID_IPropertyPage, page.put_void()), S_OK);
        IUnknown* objects[] = {control_.get()};
        ASSERT_EQ(host_->set_page(page.get(), objects, 1), S_OK);
    }
    HWND list() const { return item_of(host_, CRDOMList::kList); }
    HWND page() const { return GetParent(list()); }
    int rows() const { return static_cast<int>(SendMessage(list(), LVM_GETITEMCOUNT, 0, 0)); }
    // The row travels in the message's WPARAM and the column in iSubItem. The buffer starts
    // zeroed, so an unanswered message gives empty text; longer cells are cut to 255 characters.
    std::u16string cell(int row, int column) const
    {
        char16_t buf[256] = {};
        LVITEMW it{};
        it.iSubItem = column;
        it.pszText = buf;
        it.cchTextMax = 256;
        SendMessage(list(), LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
        return buf;
    }
    // The mask limits the change to the selected and focused bits; the row's other state bits stay
    // as they are.
    void select(int row) const
    {
        LVITEMW it{};
        it.state = it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessage(list(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
    }
    // Sends the page the notification a list view would send. The item index in it stays 0, yet
    // the edit below lands on row 1, so the page goes by the selection: call select first.
    void double_click() const
    {
        NMITEMACTIVATE nm{};
        nm.hdr.hwndFrom = list();
        nm.hdr.idFrom = CRDOMList::kList;
        nm.hdr.code = NM_DBLCLK;
        SendMessage(page(), WM_NOTIFY, CRDOMList::kList, reinterpret_cast<LPARAM>(&nm));
    }
    // Counts opening tags only, since a closing tag has a slash after the bracket. Each search
    // restarts one character past the last hit; the sample gives 2.
    int resources() const
    {
        const std::u16string text = xml_of(control_.get());
        int n = 0;
        for (auto at = text.find(u"<pm:Resource"); at != std::u16string::npos; at = text.find(u"<pm:Resource", at + 1))
            ++n;
        return n;
    }
    // Asks the control's item list rather than the XML, so the answer may lag behind the document
    // until the page is applied.
    SHORT first_item_id() const
    {
        ComPtr<IUnknown> item;
        face<IRostel>(control_.get())->FindIndex(0, item.put());
        SHORT id = 0;
        face<IRDOMItem>(item.get())->get_r_id(&id);
        return id;
    }

    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    // Declared after ui_ because it is built from it. While it lives, message boxes are recorded
    // in ui_ instead of waiting for a user.
    platform::ui::ScopedUiService scoped_{ui_};
    std::unique_ptr<QWidget> window_;
    // Not owned here: window_ deletes it as its Qt child.
    platform::ui::PropertyPageHost* host_ = nullptr;
    ComPtr<IRDOMCtl> control_ = new_control();
};

TEST_F(ResourcePages, TheListShowsEachResourceWithItsAmount)
{
    open<CRDOMList>();
    ASSERT_EQ(rows(), 2);  // the progress entry is no resource
    EXPECT_EQ(cell(0, 0), u"1");
    EXPECT_EQ(cell(0, 1), u"足場");
    EXPECT_EQ(cell(0, 2), u"1,500");
    EXPECT_EQ(cell(0, 3), u"2.50");
    EXPECT_EQ(cell(0, 4), u"㎡");
    // Price times volume: 1500 × 2.5 = 3,750.
    EXPECT_EQ(cell(0, 5), u"3,750");
    // The second sample resource has no price attribute, which the list shows as 0.
    EXPECT_EQ(cell(1, 2), u"0");
    EXPECT_FALSE(host_->dirty());

    click(host_, CRDOMList::kMaster);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"インプリメントされていません");
    EXPECT_EQ(ui_->boxes[0].caption, u"");
}

TEST_F(ResourcePages, AddEditAndDeleteReachTheDocumentAndApplyRebuildsTheItems)
{
    open<CRDOMList>();
    std::u16string units;
    // Registered before the click, because the click returns only once the dialog has closed; the
    // callback fills in the dialog and ends it from inside.
    when_shown([&](QDialog* d) {
        set_text(d, CResourceDlg::kId, u"3");
        set_text(d, CResourceDlg::kName, u"足場");
        set_text(d, CResourceDlg::kPrice, u"1500");
        set_text(d, CResourceDlg::kVolume, u"2.5");
        set_text(d, CResourceDlg::kUnit, u"㎡");
        set_text(d, CResourceDlg::kTerm, u"12");
        units = platform::ui::window_text(item_of(d, CResourceDlg::kUnit));
        click(d, IDOK);
    });
    click(host_, CRDOMList::kAdd);
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(cell(2, 1), u"足場");
    EXPECT_EQ(cell(2, 5), u"3,750");
    EXPECT_TRUE(host_->dirty());
    // The new element is in the XML before Apply. The volume is kept as typed, 2.5 and not the
    // 2.50 of the list, and the fields left alone are written as empty attributes.
    EXPECT_NE(xml_of(control_.get()).find(u"resID=\"3\" name=\"足場\" price=\"1500\" unit=\"㎡\" baseUnit=\"\" "
                                          u"volume=\"2.5\" term=\"12\" dailyFlag=\"false\" others=\"\""),
              std::u16string::npos);

    // Cancel in the dialog writes nothing.
    select(1);
    const std::u16string before = xml_of(control_.get());
    when_shown([](QDialog* d) {
        set_text(d, CResourceDlg::kName, u"変更");
        click(d, IDCANCEL);
    });
    double_click();
    EXPECT_EQ(xml_of(control_.get()), before);

    // OK writes the element and the row shows it.
    when_shown([](QDialog* d) {
        set_text(d, CResourceDlg::kPrice, u"20000");
        click(d, IDOK);
    });
    double_click();
    EXPECT_EQ(cell(1, 2), u"20,000");
    // The new price with the sample's volume: 20000 × 3 = 60,000.
    EXPECT_EQ(cell(1, 5), u"60,000");

    // Three resources are present now, the sample's two and the added one; deleting row 0 leaves
    // those with ids 2 and 3.
    select(0);
    click(host_, CRDOMList::kDelete);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(resources(), 2);
    EXPECT_EQ(xml_of(control_.get()).find(u"resID=\"1\""), std::u16string::npos);

    // The control lists what the document holds once the page is applied.
    EXPECT_EQ(first_item_id(), 1);  // as built before the page changed the document
    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(first_item_id(), 2);
    EXPECT_FALSE(host_->dirty());
}

TEST_F(ResourcePages, TheCommentPageShowsTheDocumentsComment)
{
    // A fresh control replaces the filled one, so the page shows the comment a new document starts
    // with.
    control_ = new_control();
    ComPtr<IPropertyPage> page;
    ASSERT_EQ(glossar::CRDOMProp::create_instance(nullptr, IID_IPropertyPage, page.put_void()), S_OK);
    IUnknown* objects[] = {control_.get()};
    ASSERT_EQ(host_->set_page(page.get(), objects, 1), S_OK);
    EXPECT_EQ(platform::ui::window_text(item_of(host_, glossar::CRDOMProp::kComment)),
              u"ＶＥＬＴＡ用のリソースデータをＸＭＬで表現しています。");
    EXPECT_EQ(platform::ui::window_text(item_of(host_, glossar::CRDOMProp::kName)), u"");
}

// The control's frame is the stock frame with the list page and the comment page, made from the
// registered libraries; OK there applies the list page, which rebuilds the control's items.
TEST(ResourceFrame, TheControlsFrameShowsBothPagesAndOkRebuildsItsItems)
{
    platform::ui::ScopedUiService ui{std::make_shared<platform::ui::RecordingUiService>()};
    auto control = new_control();
    put_xml(control.get(), sample_xml());
    std::u16string caption;
    std::vector<std::u16string> tabs;
    // Starts at -1, so a callback that never ran cannot pass for an empty or a correct list.
    int rows = -1;
    when_shown([&](QDialog* d) {
        caption = d->windowTitle().toStdU16String();
        tabs = common::testing::frame_tab_titles(d);
        HWND lv = item_of(d, CRDOMList::kList);
        rows = static_cast<int>(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0));
        LVITEMW it{};
        it.state = it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        // Row 1 is the second resource, so the delete that follows leaves the first one.
        SendMessage(lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&it));
        click(d, CRDOMList::kDelete);
        click(d, IDOK);
    });
    // Returns after the callback has closed the frame with OK, so the captured values are ready to
    // compare below.
    EXPECT_EQ(control->ShowProperty(nullptr), S_OK);
    EXPECT_EQ(caption, u"ＶＥＬＴＡリソースのプロパティ");  // the frame names what it shows
    EXPECT_EQ(tabs, (std::vector<std::u16string>{u"データリスト", u"リソース"}));
    EXPECT_EQ(rows, 2);
    SHORT items = 0;
    face<IRostel>(control.get())->get_Count(&items);
    EXPECT_EQ(items, 2);  // the first resource and the progress entry
}

namespace {

// A container opens the control (its object command, a double click) or asks for its properties
// with a verb: both show the resource frame; a cancelled frame is no failure of the verb.
TEST(ResourceFrame, TheOpenAndPropertiesVerbsShowTheFrame)
{
    platform::ui::ScopedUiService ui{std::make_shared<platform::ui::RecordingUiService>()};
    auto control = new_control();
    ComPtr<IOleObject> object;
    ASSERT_EQ(control->QueryInterface(IID_IOleObject, object.put_void()), S_OK);
    for (LONG verb : {OLEIVERB_OPEN, OLEIVERB_PROPERTIES}) {
        // Declared inside the loop, so a verb that shows no frame leaves it empty and cannot pass
        // on the caption of the round before.
        std::u16string caption;
        when_shown([&](QDialog* d) {
            caption = d->windowTitle().toStdU16String();
            click(d, IDCANCEL);
        });
        EXPECT_EQ(object->DoVerb(verb, nullptr, nullptr, 0, nullptr, nullptr), S_OK) << verb;
        EXPECT_EQ(caption, u"ＶＥＬＴＡリソースのプロパティ") << verb;
    }
}

}  // namespace
