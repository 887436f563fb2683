// The item list view, offscreen: the Current item's children as rows under its title, following
// the document with a tree beside it, the header's widths, and drops between rows.
#include <QHeaderView>
#include <QMouseEvent>

#include "rostel_list_view.h"
#include "rostel_tree_view.h"
#include "rostelstore_list.h"
#include "view_fixture.h"

using namespace view_test;
using rostelpane::CRostelListView;
using rostelpane::CRostelTreeView;

namespace {

class ListViewTest : public ViewHost {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the tests rely on the document and items it provides.
        // The list class is registered afterwards so that host can create it by class id.
        ViewHost::SetUp();
        register_class(CLSID_RostelListView, &platform::create_class_instance<rostelpane::CRostelListView>);
    }
    // Hosts the list, then initialises it, then attaches the shared document, and runs the waiting
    // messages so that a test starts from a settled view. A second view beside it needs its own
    // site id.
    ComPtr<IRostelListView> open_list(const RECT& rect = RECT{0, 0, 600, 300}, UINT id = kSiteId)
    {
        auto view = host<IRostelListView>(CLSID_RostelListView, rect, id);
        EXPECT_TRUE(view);
        EXPECT_EQ(view->Init(), S_OK);
        EXPECT_EQ(view->Attach(doc_.get()), S_OK);
        platform::ui::pump_messages();
        return view;
    }
    static CRostelListView* list_of(IUnknown* view) { return CRostelListView::internal(view); }
    // The rows' first cells.
    static std::vector<std::string> rows(IUnknown* view)
    {
        // Reads the widget's top-level items in display order, so the result also checks the order
        // of the children.
        std::vector<std::string> out;
        QTreeWidget* list = list_of(view)->list();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.push_back(list->topLevelItem(i)->text(0).toStdString());
        return out;
    }
    static std::vector<std::string> headers(IUnknown* view)
    {
        std::vector<std::string> out;
        QTreeWidget* list = list_of(view)->list();
        for (int i = 0; i < list->columnCount(); ++i)
            out.push_back(list->headerItem()->text(i).toStdString());
        return out;
    }
};

TEST_F(ListViewTest, ShowsTheCurrentItemsChildrenUnderItsTitle)
{
    // Set before the list is opened, so the first fill has to pick it up. top_[1] is B, which
    // appears as row 1, with its link in column 1.
    top_[1]->put_URL(platform::Bstr(u"https://example.org/").get());
    auto view = open_list();
    EXPECT_EQ(headers(view.get()), (std::vector<std::string>{"名称", "ハイパーリンク先", "オブジェクト"}));
    EXPECT_EQ(rows(view.get()), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(list_of(view.get())->list()->topLevelItem(1)->text(1).toStdString(), "https://example.org/");
    EXPECT_EQ(utf8(list_of(view.get())->title()), "項目マスター");
    // The title is drawn above the list widget, which must start exactly where the title's height
    // ends.
    EXPECT_EQ(list_of(view.get())->list()->geometry().top(), list_of(view.get())->title_height());

    ASSERT_EQ(doc_->put_Current(top_[2].get()), S_OK);  // a leaf as the container
    doc_->NotifyChanged();
    // A container without children keeps its three columns and its title; just the rows go. No
    // messages are run here, so the refill must be complete when NotifyChanged returns.
    EXPECT_EQ(headers(view.get()).size(), 3u);
    EXPECT_TRUE(rows(view.get()).empty());
    EXPECT_EQ(utf8(list_of(view.get())->title()), "C");
    view->Detach();
    // Once detached, the list falls back to its placeholder title, so the last item's name does
    // not linger.
    EXPECT_EQ(utf8(list_of(view.get())->title()), "<タイトル>");
}

TEST_F(ListViewTest, ARowSelectionMovesTheTreeButTheListKeepsItsRows)
{
    auto list = open_list(RECT{0, 0, 400, 300});
    auto tree = host<IRostelTreeView>(CLSID_RostelTreeView, RECT{400, 0, 800, 300}, kSecondSiteId);
    ASSERT_EQ(tree->Attach(doc_.get()), S_OK);
    // The row pointer is kept to be compared after the selection: the same address shows that the
    // list was not refilled.
    QTreeWidgetItem* row_b = list_of(list.get())->row_of(top_[1].get());
    // Selecting a row changes the item being edited, which the tree follows, but the container
    // stays the same. Refilling here would delete the row while its own selection signal is still
    // being handled.
    list_of(list.get())->list()->setCurrentItem(row_b);
    EXPECT_EQ(edit_name(), "B");
    CRostelTreeView* t = CRostelTreeView::internal(tree.get());
    EXPECT_EQ(t->tree()->currentItem(), t->node_of(top_[1].get()));
    EXPECT_EQ(list_of(list.get())->row_of(top_[1].get()), row_b);  // not rebuilt

    // Opening A in the tree makes it the container of the list.
    t->tree()->setCurrentItem(t->node_of(top_[0].get()));
    EXPECT_EQ(rows(list.get()), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(utf8(list_of(list.get())->title()), "A");
    // An item added through the tree shows in the list.
    HWND tw = nullptr;
    tree.query<IOleWindow>()->GetWindow(&tw);
    // SendMessage returns after the command has been handled, so the rows can be read at once. A
    // had A1 and A2, and the added item makes three.
    SendMessage(tw, WM_COMMAND, rostelpane::kCmdAdd, 0);
    EXPECT_EQ(rows(list.get()).size(), 3u);
}

TEST_F(ListViewTest, AHeaderResizeIsStoredAsTheColumnWidth)
{
    auto view = open_list();
    QHeaderView* header = list_of(view.get())->list()->header();
    EXPECT_EQ(header->sectionSize(1), 250);
    QWidget* vp = header->viewport();
    // The resize is placed between a press and a release, as in a drag by the user, while
    // resizeSection sets the exact width. The pointer position thus has no bearing on the 180
    // expected below.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), vp->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    header->resizeSection(1, 180);
    // Qt reports the buttons still held after a release, so the held set is empty although the
    // left button is the one that caused the event.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), vp->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
    platform::ui::pump_messages();
    SHORT width = 0;
    // The width is read from the document and not from the header, which shows that the resize was
    // stored there.
    ASSERT_EQ(doc_.query<IRostelColumn>()->get_ColWidth(1, &width), S_OK);
    EXPECT_EQ(width, 180);
    EXPECT_EQ(list_of(view.get())->list()->header()->sectionSize(1), 180);  // refilled with it
}

TEST_F(ListViewTest, DropsGoBeforeAfterOrOverARowNeverAsAChild)
{
    auto view = open_list();
    ComPtr<IRostelDocument> source = source_document("S");
    ComPtr<IDataObject> data = source.query<IDataObject>();
    QTreeWidget* list = list_of(view.get())->list();
    // Works out the row's position anew at each call, so it stays right after a drop has moved the
    // rows. The point is in screen coordinates, as IDropTarget expects.
    auto at = [&](IUnknown* item, int dy_from_top) {
        const QRect r = list->visualItemRect(list_of(view.get())->row_of(item));
        const QPoint g = list->viewport()->mapToGlobal(QPoint(r.left() + 20, r.top() + dy_from_top));
        return POINTL{g.x(), g.y()};
    };
    auto target = view.query<IDropTarget>();
    DWORD effect = 0;
    auto* widget = list_of(view.get())->list();
    const QRect b = list->visualItemRect(list_of(view.get())->row_of(top_[1].get()));
    // The place between rows is marked by an inverted strip along the row's edge; the middle of
    // a row (an overwrite) is not marked.
    ASSERT_EQ(target->DragEnter(data.get(), 0, at(top_[1].get(), b.height() - 2), &effect), S_OK);
    // QRect::bottom() is the last row of pixels inside the rectangle, so the strip covers the
    // row's last three. With a top of 0 and a height of 20, bottom is 19 and the strip runs from
    // 17 to 19.
    EXPECT_EQ(widget->drop_mark(), QRect(b.left(), b.bottom() - 2, b.width(), 3));
    ASSERT_EQ(target->DragOver(0, at(top_[1].get(), 8), &effect), S_OK);
    EXPECT_TRUE(widget->drop_mark().isEmpty());
    ASSERT_EQ(target->DragOver(0, at(top_[1].get(), 1), &effect), S_OK);
    EXPECT_EQ(widget->drop_mark(), QRect(b.left(), b.top(), b.width(), 3));
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
    // A drop one pixel below B's top edge goes before B, so S lands between A and B.
    EXPECT_EQ(target->Drop(data.get(), 0, at(top_[1].get(), 1), &effect), S_OK);
    EXPECT_TRUE(widget->drop_mark().isEmpty());
    EXPECT_EQ(rows(view.get()), (std::vector<std::string>{"A", "S", "B", "C"}));
    ASSERT_EQ(target->DragEnter(data.get(), MK_CONTROL, at(top_[0].get(), 8), &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    // Dropping on the middle of a row overwrites it, which is confirmed first. The queued No makes
    // the drop return S_FALSE with no effect, and the rows stay as they were.
    ui_->answers.push_back(IDNO);
    EXPECT_EQ(target->Drop(data.get(), MK_CONTROL, at(top_[0].get(), 8), &effect), S_FALSE);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(rows(view.get()), (std::vector<std::string>{"A", "S", "B", "C"}));
    // An object that can be queried for IDataObject but is no document must be refused on entry.
    ComPtr<IUnknown> not_a_document = FakeBrowser::make();
    EXPECT_EQ(target->DragEnter(not_a_document.query<IDataObject>().get(), 0, at(top_[0].get(), 8), &effect),
              E_INVALIDARG);
    source->Init(1);
}

TEST_F(ListViewTest, TheDocumentListStaysEmpty)
{
    register_class(CLSID_RostelstoreList, &platform::create_class_instance<rostelpane::CRostelstoreList>);
    auto control = host<IRostelstoreList>(CLSID_RostelstoreList, RECT{0, 0, 200, 200});
    ASSERT_TRUE(control);
    // Add reports success, yet nothing is listed or selected afterwards; the checks below hold the
    // control to that.
    EXPECT_EQ(control->Add(doc_.get()), S_OK);
    ComPtr<IUnknown> selected;
    EXPECT_EQ(control->get_SelectedRostelstore(selected.put()), S_OK);
    EXPECT_EQ(selected.get(), nullptr);
    // Starts at 0 so that the -1 for no selection must have been written by the getter.
    SHORT index = 0;
    EXPECT_EQ(control->get_SelectedIndex(&index), S_OK);
    EXPECT_EQ(index, -1);
    auto* impl = dynamic_cast<rostelpane::CRostelstoreList*>(control.get());
    ASSERT_NE(impl, nullptr);
    ASSERT_NE(impl->tree(), nullptr);
    EXPECT_EQ(impl->tree()->topLevelItemCount(), 0);
}

}  // namespace
