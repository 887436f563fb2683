// The item-tree pages over a real project of eight item rows (the first with two items below it),
// offscreen in a page host with the real item tree control: the data page on the root and on an
// ordinary item, the text page's name, height, print flag, sub-data texts and row lines, and the
// sub-item page over a project with three sub-item masters.
#include <platform/testing/when_shown.h>
#include <platform/ui.h>
#include <platform/ui/pagehost.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QWidget>

#include <memory>
#include <penline/ids.h>
#include <penline/iqline2.h>
#include <common/object_json.h>
#include <presetta/ids.h>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <rostelpane/ids.h>
#include <schedra/isubitems.h>
#include <string>
#include <tuple>

#include "heading_data_prop.h"
#include "heading_sub_prop.h"
#include "item_helpers.h"
#include "item_rows_fixture.h"
#include "proj_item.h"
#include "sub_items_prop.h"
#include "text_input_dlg.h"

namespace schedra_test {
namespace {

using platform::testing::when_shown;
using schedra::CHeadingDataProp;
using schedra::CHeadingSubProp;
using schedra::CProjItem;
using schedra::CSubItemsProp;
using schedra::ItemTreeSite;

// A class identifier no library registers.
constexpr CLSID kNoSuchControl = make_guid("0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9");

// Runs a property page in a real host inside a window. A test opens a page with open(), drives its
// controls by id through click(), set_text() and the like, then compares the page with the
// document. The control class set in ItemTreeSite::tree_class() outlives a test, so both SetUp and
// TearDown write it; otherwise a test that swaps it would change the pages of the next one.
class ItemTreePageTest : public ItemRowsFixture {
protected:
    void SetUp() override
    {
        ItemRowsFixture::SetUp();
        ItemTreeSite::tree_class() = CLSID_RostelTreeView;
        // Two items below the first row's item.
        for (const char* name : {"child a", "child b"}) {
            // The children go below row 0's item, not below the root and not into the sheet's row
            // list. The root thus keeps kRows children, one for each sheet row, while row 0's item
            // has two.
            ComPtr<IRostel> child;
            ASSERT_EQ(CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, child.put_void()),
                      S_OK);
            child->put_Name(bstr(name).get());
            row_item(0)->Add(child.get());
        }
        window_ = std::make_unique<QWidget>();
        window_->resize(640, 420);
        // The window is given as the host's parent and is the one owned object: host_ is a plain
        // pointer, never deleted here, and must not be used after window_ is reset.
        host_ = new platform::ui::PropertyPageHost(window_.get());
        host_->resize(640, 420);
        window_->show();
    }
    void TearDown() override
    {
        // The order matters: closing a page writes edit modes back into the items, so it comes
        // while the document is still there. The window goes next, and the base releases the
        // document last.
        host_->close_page();
        window_.reset();
        ItemTreeSite::tree_class() = CLSID_RostelTreeView;
        ItemRowsFixture::TearDown();
    }

    ComPtr<IRostel> row_item(SHORT row)
    {
        ComPtr<IUnknown> item;
        sheet_face()->get_ItemObject(row, item.put());
        return item.query<IRostel>();
    }
    // The heading item of an item (a row's item, or the root for the title row).
    ComPtr<IProjItem> heading(IUnknown* item)
    {
        // Each call makes a new heading item, so two calls for one row give two objects over the
        // same item. A test that needs the same heading item before and after a page, as the
        // backup test does, keeps the pointer.
        auto h = CProjItem::make();
        EXPECT_EQ(h->put_Document(static_cast<IPlanwork*>(doc.get())), S_OK);
        EXPECT_EQ(h->put_ItemObject(item), S_OK);
        return ComPtr<IProjItem>(static_cast<IProjItem*>(h.get()));
    }
    // Puts a new page into the host with one object, or with a count of 0 when the object is null.
    // The returned pointer gives access to the page class itself, such as tree() or current();
    // tests that need just the controls drop it and go on through the host.
    template <typename Page> ComPtr<Page> open(IUnknown* object)
    {
        auto page = Page::make();
        IUnknown* objects[] = {object};
        EXPECT_EQ(host_->set_page(static_cast<IPropertyPage*>(page.get()), objects, object ? 1 : 0), S_OK);
        return page;
    }
    // Controls carry their id in decimal as the Qt object name, which is what the search goes by.
    // The result is null when the page made no such control, so a test for a control's absence
    // asks here and not enabled().
    QWidget* widget(int id) const { return host_->findChild<QWidget*>(QString::number(id)); }
    HWND item(int id) const
    {
        QWidget* w = widget(id);
        return w ? platform::ui::window_from_widget(w) : nullptr;
    }
    bool enabled(int id) const { return IsWindowEnabled(item(id)) != FALSE; }
    bool checked(int id) const { return SendMessage(item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    // Hides the base's text(BSTR): in this class and in its tests, text(...) takes a control id.
    // The base's own helpers still reach their version.
    std::u16string text(int id) const { return platform::ui::window_text(item(id)); }
    // Copied into a string first, because a string_view need not end in a null character and
    // SetWindowText reads up to one. Tests count on the change marking the page dirty, as typing
    // would.
    void set_text(int id, std::u16string_view value) const { SetWindowText(item(id), std::u16string(value).c_str()); }
    void click(int id)
    {
        // QAbstractButton::click() does nothing on a disabled button, so a test may click one to
        // show that nothing happens. The assertion below leaves just this helper: after a missing
        // button the calling test still runs on.
        auto* button = qobject_cast<QAbstractButton*>(widget(id));
        ASSERT_TRUE(button) << id;
        button->click();
    }
    static SHORT mode_of(IRostel* item)
    {
        // Starts at -1, which no test expects as a mode, so a call that fails to fill it in shows
        // up as a mismatch.
        SHORT mode = -1;
        item->get_EditMode(&mode);
        return mode;
    }
    static SHORT children_of(IRostel* item)
    {
        SHORT n = -1;
        item->get_ChildCount(&n);
        return n;
    }
    static std::u16string name_of(IUnknown* item) { return schedra::GetItemName(item); }
    bool page_dirty() const { return host_->dirty(); }

    std::unique_ptr<QWidget> window_;
    platform::ui::PropertyPageHost* host_ = nullptr;
};

// ---- the data page ----

TEST_F(ItemTreePageTest, TheRootShowsTheWholeTreeByNameOnlyAndCannotBeEmptied)
{
    // Row 1 gets mode 0 and the root mode 2, while the other rows keep the 2 a new item has. With
    // unequal values the check after closing can tell modes kept per item from one value written
    // to all of them.
    auto top = root();
    row_item(1)->put_EditMode(0);
    top->put_EditMode(2);
    auto page = open<CHeadingDataProp>(heading(top.get()).get());
    ASSERT_TRUE(page->tree());
    SHORT tree_mode = -1;
    page->tree()->get_EditMode(&tree_mode);
    // For the root the control and the items both get mode 1; for an ordinary item the control
    // gets 2 and the item still 1.
    EXPECT_EQ(tree_mode, 1);
    EXPECT_EQ(mode_of(top.get()), 1);
    for (SHORT r = 0; r < kRows; ++r)
        EXPECT_EQ(mode_of(row_item(r).get()), 1) << r;
    EXPECT_FALSE(enabled(CHeadingDataProp::kDelete));
    EXPECT_FALSE(IsWindowVisible(item(CHeadingDataProp::kProperties)));

    // Closing the page gives every item its own mode back, although nothing changed.
    host_->close_page();
    // The three expected values, 2, 0 and 2, are the modes from before the page was opened.
    // Writing any single value back to the whole tree would fail one of these lines.
    EXPECT_EQ(mode_of(top.get()), 2);
    EXPECT_EQ(mode_of(row_item(1).get()), 0);
    EXPECT_EQ(mode_of(row_item(2).get()), 2);
}

// Delete works on the document at once and not at Apply: the two children are gone right after the
// click while the page stays clean. The item itself remains, so the root still counts kRows
// children, and closing gives it back its mode 0.
TEST_F(ItemTreePageTest, AnOrdinaryItemIsEditedFullyAndDeleteEmptiesItsSubtreeAtOnce)
{
    auto first = row_item(0);
    first->put_EditMode(0);
    auto page = open<CHeadingDataProp>(heading(first.get()).get());
    ASSERT_TRUE(page->tree());
    SHORT tree_mode = -1;
    page->tree()->get_EditMode(&tree_mode);
    EXPECT_EQ(tree_mode, 2);
    EXPECT_EQ(mode_of(first.get()), 1);
    ASSERT_TRUE(enabled(CHeadingDataProp::kDelete));
    ASSERT_EQ(children_of(first.get()), 2);

    click(CHeadingDataProp::kDelete);
    EXPECT_EQ(children_of(first.get()), 0);
    EXPECT_FALSE(page_dirty());  // nothing is left for Apply
    EXPECT_EQ(children_of(root().get()), kRows);

    host_->close_page();
    EXPECT_EQ(mode_of(first.get()), 0);
}

// The Delete key has to reach the tree control and remove the selected item there, not act on the
// page around it. The tree's top entry is the row's item, with its two children below it.
TEST_F(ItemTreePageTest, TheTreeTakesItsOwnKeysInsideThePage)
{
    open<CHeadingDataProp>(heading(row_item(0).get()).get());
    auto* tree = host_->findChild<QTreeWidget*>();
    ASSERT_TRUE(tree);
    QTreeWidgetItem* top = tree->topLevelItem(0);
    ASSERT_TRUE(top);
    top->setExpanded(true);
    ASSERT_EQ(top->childCount(), 2);
    tree->setFocus();
    tree->setCurrentItem(top->child(0));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // sendEvent delivers the key before it returns and does not take over the event, so the event
    // may live on the stack and the child count can be checked on the next line.
    QApplication::sendEvent(tree, &press);
    ASSERT_EQ(children_of(row_item(0).get()), 1);
    ComPtr<IUnknown> left;
    // The removed entry was \"child a\" at index 0, so \"child b\" must have moved up into its
    // place.
    row_item(0)->FindIndex(0, left.put());
    EXPECT_EQ(name_of(left.get()), u"child b");
}

TEST_F(ItemTreePageTest, TheDocumentBackupTheFrameKeepsBringsADeletedSubtreeBack)
{
    // The item row's frame keeps the document's backup through the heading item and puts it
    // back when the frame is cancelled.
    auto h = heading(row_item(0).get());
    // The backup has to be taken before the page opens, from the same heading item that later
    // receives it: here the heading item's JSON stands for the state that cancelling returns to.
    platform::Bstr kept;
    ASSERT_EQ(h.query<IQJson>()->GetJson(kept.put()), S_OK);
    open<CHeadingDataProp>(h.get());
    click(CHeadingDataProp::kDelete);
    ASSERT_EQ(children_of(row_item(0).get()), 0);
    host_->close_page();

    // Restored after the page is closed, so the page no longer works on the items being replaced.
    // The row's item is then fetched anew through row_item(0), not held across the restore, and
    // index 1 shows that the order of the children came back too.
    ASSERT_EQ(h.query<IQJson>()->SetJson(kept.get()), S_OK);
    ASSERT_EQ(children_of(row_item(0).get()), 2);
    ComPtr<IUnknown> second;
    row_item(0)->FindIndex(1, second.put());
    EXPECT_EQ(name_of(second.get()), u"child b");
}

TEST_F(ItemTreePageTest, WithoutATreeControlTheDataPageLeavesTheEditModesAlone)
{
    // Two ways to end up without a tree: a class that cannot be created, and a control that can be
    // created but is not an item tree. In both the page must skip the switch to mode 1, on opening
    // as well as on closing, so the item keeps its 2 throughout.
    for (const CLSID* other : {&kNoSuchControl, &CLSID_RostelListView}) {
        ItemTreeSite::tree_class() = *other;
        auto first = row_item(0);
        first->put_EditMode(2);
        auto page = open<CHeadingDataProp>(heading(first.get()).get());
        EXPECT_FALSE(page->tree());
        EXPECT_EQ(mode_of(first.get()), 2);
        EXPECT_FALSE(enabled(CHeadingDataProp::kDelete));
        // The button is disabled, so the click has no effect and both children from SetUp remain.
        click(CHeadingDataProp::kDelete);
        EXPECT_EQ(children_of(first.get()), 2);
        host_->close_page();
        EXPECT_EQ(mode_of(first.get()), 2);
    }
}

TEST_F(ItemTreePageTest, HeadingPagesWithoutAHeadingItemAreEmptyAndDisabled)
{
    // The row's bare item is passed here instead of a heading item. The page still opens, but it
    // makes no tree control at all and keeps Delete disabled.
    open<CHeadingDataProp>(row_item(0).get());
    EXPECT_FALSE(enabled(CHeadingDataProp::kDelete));
    EXPECT_FALSE(widget(CHeadingDataProp::kTree));
    host_->close_page();

    open<CHeadingSubProp>(row_item(0).get());
    EXPECT_EQ(text(CHeadingSubProp::kName), u"");
    for (int id :
         {CHeadingSubProp::kName, CHeadingSubProp::kHeight, CHeadingSubProp::kAllLines, CHeadingSubProp::kSubData})
        EXPECT_FALSE(enabled(id)) << id;
    // With nothing to write, Apply still has to succeed.
    EXPECT_EQ(host_->apply(), S_OK);
}

// ---- the text page ----

class HeadingSubPageTest : public ItemTreePageTest {
protected:
    // Builds on the base's rows and must finish before a test opens a page, since the page reads
    // texts and columns from the document. The digit in \"first N\" is made by adding the row to
    // the character '0', which works for rows 0 to 9.
    void SetUp() override
    {
        ItemTreePageTest::SetUp();
        // Three item columns: each row has two sub-data texts.
        for (SHORT r = 0; r < kRows; ++r)
            sheet().row(r)->texts = {u"first " + std::u16string(1, u'0' + r), u"second"};
        ComPtr<IRostelFieldSet> fields;
        ASSERT_EQ(CoCreateInstance(CLSID_RostelFieldSet, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelFieldSet,
                                   fields.put_void()),
                  S_OK);
        // Emptied first, so the set holds exactly the three fields added below. Column 0 has no
        // entry in a row's texts, hence three fields for two texts: column 1 shows texts[0] and
        // column 2 shows texts[1].
        fields->RemoveAll();
        for (int i = 0; i < 3; ++i) {
            ComPtr<IRostelField> field;
            ASSERT_EQ(
                CoCreateInstance(CLSID_RostelField, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelField, field.put_void()),
                S_OK);
            // detach() gives up the reference held by field, so the pointer does not release the
            // object when the loop round ends.
            ASSERT_EQ(fields->Add(field.detach()), S_OK);
        }
        plan()->set_field_set(fields.get());
    }
    SHORT height(SHORT row)
    {
        SHORT h = 0;
        sheet_face()->get_ItemHeight(row, &h);
        return h;
    }
    // Column numbers are one above the index in the row's texts: sheet_text(4, 1) reads texts[0]
    // of row 4. A null string comes back as an empty one.
    std::u16string sheet_text(SHORT row, SHORT column)
    {
        platform::Bstr t;
        sheet_face()->get_ItemText(row, column, t.put());
        return t.get() ? std::u16string(t.get()) : std::u16string();
    }
    std::u16string list_text(int row)
    {
        // The message writes at most cchTextMax characters and answers with the length it copied,
        // to which the buffer is then cut. The buffer must stay larger than the longest text used,
        // which is 300 characters, or the check for uncut texts would fail by itself.
        std::u16string buffer(600, u'\0');
        LVITEMW it{};
        it.pszText = buffer.data();
        it.cchTextMax = static_cast<int>(buffer.size());
        const auto n =
            SendMessage(item(CHeadingSubProp::kSubData), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&it));
        buffer.resize(static_cast<std::size_t>(n));
        return buffer;
    }
    void select_list_row(int row)
    {
        // stateMask names the bits to change and state their new values. For a negative row the
        // state is 0 and the index -1, which the list view takes as every item, so the whole
        // selection is cleared.
        LVITEMW it{};
        it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        it.state = row < 0 ? 0 : LVIS_SELECTED | LVIS_FOCUSED;
        SendMessage(item(CHeadingSubProp::kSubData), LVM_SETITEMSTATE, static_cast<WPARAM>(row < 0 ? -1 : row),
                    reinterpret_cast<LPARAM>(&it));
    }
    void double_click_list()
    {
        // Sends the page the notice a list view gives its parent on a double click. iItem is -1
        // even when a row is selected, so the page has to find the row from the list's selection,
        // which select_list_row() sets beforehand.
        NMITEMACTIVATE nm{};
        nm.hdr.hwndFrom = item(CHeadingSubProp::kSubData);
        nm.hdr.idFrom = CHeadingSubProp::kSubData;
        nm.hdr.code = NM_DBLCLK;
        nm.iItem = -1;
        SendMessage(GetParent(item(CHeadingSubProp::kSubData)), WM_NOTIFY, CHeadingSubProp::kSubData,
                    reinterpret_cast<LPARAM>(&nm));
    }
    void arrow(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget(CHeadingSubProp::kHeight), &press);
    }
    ComPtr<IQLine2> new_line(SHORT style, SHORT width, OLE_COLOR color)
    {
        ComPtr<IQLine2> line;
        EXPECT_EQ(CoCreateInstance(CLSID_QLine2, nullptr, CLSCTX_INPROC_SERVER, IID_IQLine2, line.put_void()), S_OK);
        line->SetProperty(style, width, color);
        return line;
    }
    // Null when the row has no line; tests use that to tell a bare row from one with a line.
    ComPtr<IQLine2> line_of(SHORT row)
    {
        ComPtr<IUnknown> line;
        sheet_face()->get_ItemLine(row, line.put());
        return line ? line.query<IQLine2>() : ComPtr<IQLine2>();
    }
};

TEST_F(HeadingSubPageTest, TypingRenamesTheItemAtOnce)
{
    open<CHeadingSubProp>(heading(row_item(2).get()).get());
    EXPECT_EQ(text(CHeadingSubProp::kName), u"item 2");
    EXPECT_FALSE(page_dirty());
    // The cursor is moved to the end first, since the inserted text goes where the cursor stands.
    // The item's name changes with no Apply in between.
    auto* box = qobject_cast<QPlainTextEdit*>(widget(CHeadingSubProp::kName));
    ASSERT_TRUE(box);
    box->moveCursor(QTextCursor::End);
    box->insertPlainText(QStringLiteral("号"));
    EXPECT_EQ(name_of(row_item(2).get()), u"item 2号");
    EXPECT_TRUE(page_dirty());
}

// The lower limit is asked from the heading item, as it depends on what stands on the row; the
// upper one is 50. The step from 10 down to 9 also needs a minimum of at most 9 for this row.
TEST_F(HeadingSubPageTest, TheSpinStaysBetweenTheMinimumHeightAndFifty)
{
    auto h = heading(row_item(3).get());
    SHORT minimum = 0;
    h->GetMinSize(&minimum);
    open<CHeadingSubProp>(h.get());
    struct Case {
        int start;
        int key;
        int expected;
    };
    const Case cases[] = {
        {10, Qt::Key_Up, 11},
        {10, Qt::Key_Down, 9},
        {50, Qt::Key_Up, 50},
        {minimum, Qt::Key_Down, minimum},
        {minimum, Qt::Key_Up, minimum + 1},
    };
    for (const Case& c : cases) {
        // Each case types its own start value, so none depends on where the one before it stopped.
        set_text(CHeadingSubProp::kHeight,
                 std::u16string(u"") + std::u16string(QString::number(c.start).toStdU16String()));
        arrow(c.key);
        EXPECT_EQ(text(CHeadingSubProp::kHeight), QString::number(c.expected).toStdU16String())
            << c.start << " " << c.key;
    }
    EXPECT_TRUE(page_dirty());
}

// Two limits work one after the other. The page corrects the typed value to 2 to 50 and tells the
// user; the document then raises the row to the minimum its network needs, without a message.
TEST_F(HeadingSubPageTest, ApplyCorrectsHeightsOutsideTwoToFiftyAndStoresTheRest)
{
    auto h = heading(row_item(3).get());
    SHORT minimum = 0;
    h->GetMinSize(&minimum);
    struct Case {
        std::u16string typed;
        SHORT written;  // what the page writes and shows
        bool told;
    };
    const Case cases[] = {
        {u"17", 17, false},
        {u"1", 2, true},
        {u"60", 50, true},
        {u"2", 2, false},  // below the spin's minimum, but a height Apply passes on
    };
    open<CHeadingSubProp>(h.get());
    for (const Case& c : cases) {
        // Messages pile up across the rounds, so they are cleared before each one; the count below
        // then belongs to this case alone.
        ui_->boxes.clear();
        set_text(CHeadingSubProp::kHeight, c.typed);
        ASSERT_TRUE(page_dirty());
        EXPECT_EQ(host_->apply(), S_OK);
        // The document holds a row at least as high as the network on it needs.
        EXPECT_EQ(height(3), std::max(c.written, minimum)) << c.written;
        // The box shows the value the page wrote, not the row's final height. After typing 1 it
        // shows 2, although the row itself is at least as high as the minimum.
        EXPECT_EQ(text(CHeadingSubProp::kHeight), QString::number(c.written).toStdU16String());
        ASSERT_EQ(ui_->boxes.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(ui_->boxes[0].text, u"高さの入力値が範囲外のため自動的に修正されました");
        }
    }

    // The print flag is written with the height.
    click(CHeadingSubProp::kPrint);
    // The expected flag is read from the check box after the click, so the check holds whichever
    // state the page opened with. The -1 below matches neither 0 nor 1 if the sheet gives no
    // answer.
    EXPECT_EQ(host_->apply(), S_OK);
    LONG shown = -1;
    sheet_face()->get_ItemVisibility(3, &shown);
    EXPECT_EQ(shown, checked(CHeadingSubProp::kPrint) ? 1 : 0);
}

TEST_F(HeadingSubPageTest, TheTitleRowEditsOnlyItsName)
{
    open<CHeadingSubProp>(heading(root().get()).get());
    for (int id :
         {CHeadingSubProp::kHeight, CHeadingSubProp::kMinHeight, CHeadingSubProp::kAllLines, CHeadingSubProp::kSubData})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_FALSE(IsWindowVisible(item(CHeadingSubProp::kPrint)));
    EXPECT_TRUE(enabled(CHeadingSubProp::kName));
    EXPECT_EQ(text(CHeadingSubProp::kName), name_of(root().get()));
    auto* box = qobject_cast<QPlainTextEdit*>(widget(CHeadingSubProp::kName));
    ASSERT_TRUE(box);
    // Selecting everything first makes the new text replace the old name instead of joining it.
    box->selectAll();
    box->insertPlainText(QStringLiteral("工程"));
    EXPECT_TRUE(page_dirty());
    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(name_of(root().get()), u"工程");
    // Apply must not run the height check for the title row: a correction message here would
    // concern a box the user cannot edit.
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(HeadingSubPageTest, ASubDataTextIsEditedInTheDialogAndWrittenOnlyAtApply)
{
    // A long text stays whole through the page.
    const std::u16string long_text(300, u'長');
    // Set before the page opens, because the list is filled from the document at that moment.
    sheet().row(4)->texts[1] = long_text;
    open<CHeadingSubProp>(heading(row_item(4).get()).get());
    EXPECT_EQ(list_text(0), u"first 4");
    EXPECT_EQ(list_text(1), long_text);

    select_list_row(0);
    std::u16string shown;
    bool ran = false;
    // The callback has to be in place before the double click: the dialog runs inside that call,
    // which returns once OK has closed it. The results are therefore gathered in ran and shown and
    // checked afterwards.
    when_shown([&](QDialog* d) {
        ran = true;
        HWND box =
            platform::ui::window_from_widget(d->findChild<QWidget*>(QString::number(schedra::CTextInputDlg::kText)));
        shown = platform::ui::window_text(box);
        SetWindowText(box, u"基礎\n工事");
        if (auto* ok = d->findChild<QAbstractButton*>(QString::number(IDOK))) ok->click();
    });
    double_click_list();
    // Without this check a dialog that never appeared would show up merely as an odd difference in
    // the texts below.
    ASSERT_TRUE(ran);
    EXPECT_EQ(shown, u"first 4");
    EXPECT_EQ(list_text(0), u"基礎\n工事");
    // The list already has the new text while the sheet still has the old one; Apply carries it
    // over. The second text was not edited and must come through the same Apply with all its 300
    // characters.
    EXPECT_EQ(sheet_text(4, 1), u"first 4");
    EXPECT_TRUE(page_dirty());

    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(sheet_text(4, 1), u"基礎\n工事");
    EXPECT_EQ(sheet_text(4, 2), long_text);
}

TEST_F(HeadingSubPageTest, ADoubleClickWithoutARowSaysSoAndChangesNothing)
{
    open<CHeadingSubProp>(heading(row_item(4).get()).get());
    // Clears the selection, so the double click finds no row to edit. The page answers with a stop
    // message and stays clean.
    select_list_row(-1);
    double_click_list();
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"入力できない範囲を選択しました");
    EXPECT_EQ(ui_->boxes[0].type & MB_ICONSTOP, MB_ICONSTOP);
    EXPECT_FALSE(page_dirty());
}

TEST_F(HeadingSubPageTest, AllLinesCopiesTheRowLineToEveryRowAndKeepsEarlierEdits)
{
    // Row 5 alone gets a line, so the others start with none and the button has to create theirs.
    sheet_face()->put_ItemLine(5, new_line(2, 3, 0x0000FF).get());
    open<CHeadingSubProp>(heading(row_item(5).get()).get());
    // Typed but not applied: the button writes the lines straight into the document, and that must
    // neither drop this value nor clear the dirty mark. The final 9 also needs a minimum height of
    // at most 9 for the row.
    set_text(CHeadingSubProp::kHeight, u"9");
    ASSERT_TRUE(page_dirty());
    click(CHeadingSubProp::kAllLines);
    for (SHORT r = 0; r < kRows; ++r) {
        auto line = line_of(r);
        ASSERT_TRUE(line) << r;
        SHORT style = 0, width = 0;
        OLE_COLOR color = 0;
        line->GetProperty(&style, &width, &color);
        EXPECT_EQ(style, 2) << r;
        EXPECT_EQ(width, 3) << r;
        EXPECT_EQ(color, 0x0000FFu) << r;
        LONG ex = 0;
        line->get_IsExType(&ex);
        EXPECT_EQ(ex, 1) << r;
    }
    // Every row has a line of its own.
    EXPECT_NE(line_of(0).get(), line_of(1).get());
    // The height typed before still counts.
    EXPECT_TRUE(page_dirty());
    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(height(5), 9);
}

// Rows that already hold lines, in other states than a new line's, end with lines just as new
// copies of the row line would be; the row line itself is left as it was, also where another
// row shares its object, and a style a new line refuses (a file may hold one) still gives the
// other rows what new copies give them.
TEST_F(HeadingSubPageTest, AllLinesLeavesEveryRowALineAsANewCopyWouldBe)
{
    struct Case {
        const char* what;
        nlohmann::json source;  // the row line, as a file would give it
    };
    const Case cases[] = {
        {"a line a new one takes", {{"style", 3}, {"width", 5}, {"color", {{"r", 0}, {"g", 128}, {"b", 255}}}}},
        {"a style a new line refuses", {{"style", 9}, {"width", 4}, {"color", {{"r", 255}, {"g", 0}, {"b", 0}}}}},
    };
    constexpr SHORT kSource = 5, kSharing = 2, kBare = 6;
    // The order of the tuple matters further down, where elements 4 and 5 are addressed by number:
    // they are the meta and extended-type flags. The JSON text at the end catches differences the
    // single properties do not show.
    const auto state_of = [](IQLine2* line) {
        SHORT style = -1, width = -1;
        OLE_COLOR color = 0;
        LONG print = -1, meta = -1, ex = -1;
        line->GetProperty(&style, &width, &color);
        line->get_IsPrint(&print);
        line->get_IsMeta(&meta);
        line->get_IsExType(&ex);
        return std::make_tuple(style, width, color, print, meta, ex, common::GetObjectJson(line).dump());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ComPtr<IQLine2> source = new_line(0, 1, 0);
        // The line is loaded from JSON because SetProperty refuses a style such as 9, whereas a
        // loaded line can hold it. The print flag is set after loading, so the JSON cannot
        // overwrite it.
        ASSERT_TRUE(common::SetObjectJson(source.get(), c.source));
        source->put_IsPrint(1);
        // Every row but one holds a line of its own, printing and of another style; one shares
        // the row line's object.
        for (SHORT r = 0; r < kRows; ++r) {
            // Differs from the wanted result in style, width and colour and has the print and meta
            // flags set, so anything the button fails to reset on a reused line shows in the
            // comparison.
            const ComPtr<IQLine2> own = new_line(1, 2, 0x00FF00);
            own->put_IsPrint(1);
            own->put_IsMeta(1);
            sheet_face()->put_ItemLine(r, r == kSource || r == kSharing ? source.get() : own.get());
        }
        sheet().row(kBare)->line = nullptr;
        // Taken before the page opens, since the button also changes two flags of the row line
        // itself.
        const auto source_before = state_of(source.get());
        // What a new copy of the row line is.
        SHORT style = 0, width = 0;
        OLE_COLOR color = 0;
        source->GetProperty(&style, &width, &color);
        // The reference is built from the row line's style, width and colour alone. With style 9
        // the call to SetProperty refuses, so what a fresh line then holds is the expected result
        // for the other rows, not the row line's own values.
        ComPtr<IQLine2> fresh;
        ASSERT_EQ(CoCreateInstance(CLSID_QLine2, nullptr, CLSCTX_INPROC_SERVER, IID_IQLine2, fresh.put_void()), S_OK);
        fresh->put_IsExType(1);
        fresh->SetProperty(style, width, color);
        fresh->UpdateCache();
        const auto wanted = state_of(fresh.get());

        open<CHeadingSubProp>(heading(row_item(kSource).get()).get());
        click(CHeadingSubProp::kAllLines);
        for (SHORT r = 0; r < kRows; ++r) {
            if (r == kSource) continue;
            const ComPtr<IQLine2> line = line_of(r);
            ASSERT_TRUE(line) << r;
            // Matters most for row 2, which shared the row line's object: it must now have another
            // one, while row 5 keeps the original.
            EXPECT_NE(line.get(), source.get()) << r;
            EXPECT_EQ(state_of(line.get()), wanted) << r;
        }
        EXPECT_EQ(line_of(kSource).get(), source.get());
        // Only what the page always does to the row line: the extended type, the pens dropped.
        auto expected_source = source_before;
        std::get<4>(expected_source) = 0;
        std::get<5>(expected_source) = 1;
        EXPECT_EQ(state_of(source.get()), expected_source);
        // Closed before the next case replaces the lines, so no page is open on the row while its
        // line changes.
        host_->close_page();
    }
}

TEST_F(HeadingSubPageTest, AllLinesOnARowWithoutALineBeepsAndChangesNothing)
{
    // The fixture's rows have no lines.
    ASSERT_FALSE(line_of(5));
    open<CHeadingSubProp>(heading(row_item(5).get()).get());
    click(CHeadingSubProp::kAllLines);
    // One beep is the whole answer: no line is made for any row and the page stays clean.
    EXPECT_EQ(ui_->beeps.size(), 1u);
    for (SHORT r = 0; r < kRows; ++r)
        EXPECT_FALSE(line_of(r)) << r;
    EXPECT_FALSE(page_dirty());
}

TEST_F(HeadingSubPageTest, AnItemDocumentNoticeRefreshesTheNameAndMarksThePageDirty)
{
    auto page = open<CHeadingSubProp>(heading(row_item(6).get()).get());
    ASSERT_FALSE(page_dirty());
    // Renamed elsewhere (the data page's tree on the same frame), and announced by the document.
    row_item(6)->put_Name(bstr("外構").get());
    auto items = doc.query<IRostelDocument>();
    ASSERT_TRUE(items);
    ComPtr<IUnknown> renamed;
    // A COM object gives the same IUnknown pointer to each such query, so this pointer identifies
    // the item in the notice whichever interface the receiver holds.
    row_item(6)->QueryInterface(IID_IUnknown, renamed.put_void());
    items->RequestNotify(nullptr, ROSTEL_CHANGED_ITEM, renamed.get());
    EXPECT_EQ(text(CHeadingSubProp::kName), u"外構");
    EXPECT_TRUE(page_dirty());

    // Once the page is gone it no longer listens.
    host_->close_page();
    // The test's own reference would keep the closed page alive, so it is dropped before the
    // second notice. There is nothing to compare afterwards; the call just has to get through
    // without reaching the page.
    page = nullptr;
    items->RequestNotify(nullptr, ROSTEL_CHANGED_ITEM, renamed.get());
}

// ---- the sub-item page ----

class SubItemsPageTest : public ItemTreePageTest {
protected:
    // Adds a master whose root is named `name` and holds one item.
    void add_master(const char* name)
    {
        ComPtr<IRostelDocument> master;
        ASSERT_EQ(CoCreateInstance(CLSID_RostelDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IRostelDocument,
                                   master.put_void()),
                  S_OK);
        // The document is initialised before its root is asked for and named.
        master->Init(0);
        ComPtr<IUnknown> top;
        master->get_Root(top.put());
        top.query<IRostel>()->put_Name(bstr(name).get());
        ComPtr<IRostel> child;
        CoCreateInstance(CLSID_Rostel, nullptr, CLSCTX_INPROC_SERVER, IID_IRostel, child.put_void());
        child->put_Name(bstr("中身").get());
        top.query<IRostel>()->Add(child.get());
        IUnknown* unk = nullptr;
        master->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk));
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_UNKNOWN;
        v.punkVal = unk;
        ASSERT_EQ(subs()->Add(v), S_OK);
    }
    ComPtr<ISubItems> subs() { return doc.query<ISubItems>(); }
    SHORT master_id()
    {
        // -1 is a real answer, meaning the main area, so the start value is -9; a call that writes
        // nothing cannot pass for that choice.
        SHORT id = -9;
        subs()->get_SubMasterID(&id);
        return id;
    }
    SHORT count()
    {
        SHORT n = -1;
        subs()->get_Count(&n);
        return n;
    }
    // The root of the stored master itself, for comparison with the copy the page shows.
    ComPtr<IUnknown> master_root(SHORT index)
    {
        ComPtr<IDispatch> master;
        subs()->Item(index, master.put());
        return schedra::GetItemDocumentRoot(master.get());
    }
    // A tree view has no access by index, so this walks from the first top-level entry through its
    // siblings: entry(1) takes one step. Past the end it gives a null handle.
    HTREEITEM entry(int index)
    {
        HWND list = item(CSubItemsProp::kMasterList);
        auto at = reinterpret_cast<HTREEITEM>(SendMessage(list, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        for (int i = 0; i < index && at; ++i)
            at = reinterpret_cast<HTREEITEM>(
                SendMessage(list, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(at)));
        return at;
    }
    void select(int index)
    {
        SendMessage(item(CSubItemsProp::kMasterList), TVM_SELECTITEM, TVGN_CARET,
                    reinterpret_cast<LPARAM>(entry(index)));
    }
    bool tree_enabled()
    {
        return IsWindowEnabled(GetDlgItem(GetParent(item(CSubItemsProp::kMainArea)), CSubItemsProp::kTree));
    }
};

TEST_F(SubItemsPageTest, WithoutMastersTheMainAreaIsShownAndTheMasterControlsAreOff)
{
    auto page = open<CSubItemsProp>(doc.get());
    EXPECT_TRUE(checked(CSubItemsProp::kMainArea));
    for (int id : {CSubItemsProp::kMasters, CSubItemsProp::kMasterList, CSubItemsProp::kDelete})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_FALSE(tree_enabled());
    // The tree shows a copy of the main item area, never the area itself.
    ASSERT_TRUE(page->shown_document());
    EXPECT_FALSE(same(page->shown_document(), doc.query<IRostelDocument>().get()));
    // The copy holds all the main area's rows; the check above shows it is a different object from
    // the document.
    EXPECT_EQ(schedra::GetItemChildCount(schedra::GetItemDocumentRoot(page->shown_document()).get()), kRows);
    EXPECT_FALSE(page_dirty());
}

TEST_F(SubItemsPageTest, AChosenMasterIsShownAsACopyAndApplyWritesTheChoice)
{
    for (const char* name : {"標準", "土木", "建築"})
        add_master(name);
    // Set explicitly, so the page opens on the main area whatever adding the masters did to the
    // choice.
    subs()->put_SubMasterID(-1);
    auto page = open<CSubItemsProp>(doc.get());
    EXPECT_TRUE(checked(CSubItemsProp::kMainArea));
    EXPECT_TRUE(enabled(CSubItemsProp::kMasters));
    EXPECT_FALSE(enabled(CSubItemsProp::kMasterList));

    click(CSubItemsProp::kMasters);
    EXPECT_TRUE(checked(CSubItemsProp::kMasters));
    EXPECT_TRUE(enabled(CSubItemsProp::kMasterList));
    EXPECT_TRUE(tree_enabled());
    select(1);
    EXPECT_EQ(page->current(), 1);
    EXPECT_TRUE(page_dirty());
    // The copy's edits leave the master as it was.
    auto shown_root = schedra::GetItemDocumentRoot(page->shown_document());
    EXPECT_EQ(name_of(shown_root.get()), u"土木");
    EXPECT_FALSE(same(shown_root.get(), master_root(1).get()));
    // Renames the root of the shown copy. The stored master must still have its old name after
    // Apply, which writes just the chosen index.
    schedra::SetItemName(shown_root.get(), u"変更");
    EXPECT_EQ(master_id(), -1);  // only at Apply

    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(master_id(), 1);
    EXPECT_EQ(name_of(master_root(1).get()), u"土木");

    // Back to the main area.
    click(CSubItemsProp::kMainArea);
    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(master_id(), -1);
}

TEST_F(SubItemsPageTest, DeletingTheLastMasterSwitchesToTheMainAreaAtOnce)
{
    add_master("標準");
    subs()->put_SubMasterID(0);
    auto page = open<CSubItemsProp>(doc.get());
    EXPECT_TRUE(checked(CSubItemsProp::kMasters));
    EXPECT_EQ(page->current(), 0);
    EXPECT_FALSE(page_dirty());

    // Deletion does not wait for Apply: the master is gone and the choice is back at -1 straight
    // after the click. The page is dirty all the same, and no message appears, unlike a deletion
    // with nothing selected.
    click(CSubItemsProp::kDelete);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(master_id(), -1);
    EXPECT_TRUE(checked(CSubItemsProp::kMainArea));
    for (int id : {CSubItemsProp::kMasters, CSubItemsProp::kMasterList, CSubItemsProp::kDelete})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(page_dirty());
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(SubItemsPageTest, DeletingWithoutASelectionSaysSo)
{
    for (const char* name : {"標準", "土木", "建築"})
        add_master(name);
    subs()->put_SubMasterID(-1);
    open<CSubItemsProp>(doc.get());
    // The stored choice is -1, so switching to the masters selects no entry. Delete is then
    // available but has no target, and it must say so and keep the three masters.
    click(CSubItemsProp::kMasters);
    click(CSubItemsProp::kDelete);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"補助項目が選択されていません");
    EXPECT_EQ(count(), 3);
}

TEST_F(SubItemsPageTest, AControlWithoutTheTreeFaceMakesActivateAnswerFalse)
{
    ItemTreeSite::tree_class() = CLSID_RostelListView;
    // The page is driven directly and not through open(), because the exact answer of Activate is
    // what counts. S_FALSE is a success code, so a test with FAILED() would not notice it.
    auto page = CSubItemsProp::make();
    IUnknown* objects[] = {doc.get()};
    ASSERT_EQ(page->SetObjects(1, objects), S_OK);
    const RECT r{0, 0, 600, 400};
    EXPECT_EQ(page->Activate(host_->hwnd(), &r, TRUE), S_FALSE);
    EXPECT_FALSE(page->tree());
    EXPECT_FALSE(page->shown_document());
    // Called although Activate answered S_FALSE: the page must allow it with neither a tree nor a
    // shown document.
    page->Deactivate();
}

}  // namespace
}  // namespace schedra_test
