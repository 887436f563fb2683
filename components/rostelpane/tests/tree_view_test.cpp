// The item tree view, offscreen: filling with texts and images, expansion on demand, notices
// between views, label editing, drop positions, a drag as one undo step, the menu, the keys and
// activation with its host messages.
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <platform/ui/screenshot.h>

#include <map>

#include "rostel_tree_view.h"
#include "tree_widget.h"
#include "view_fixture.h"

using namespace view_test;
using rostelpane::CRostelTreeView;

namespace {

class TreeViewTest : public ViewHost {
protected:
    ComPtr<IRostelTreeView> open(const RECT& rect = RECT{0, 0, 400, 400}, UINT id = kSiteId)
    {
        ComPtr<IRostelTreeView> view = host<IRostelTreeView>(CLSID_RostelTreeView, rect, id);
        EXPECT_TRUE(view);
        EXPECT_EQ(view->Init(), S_OK);
        EXPECT_EQ(view->Attach(doc_.get()), S_OK);
        platform::ui::pump_messages();
        return view;
    }
    static QTreeWidget* tree_of(IUnknown* view) { return CRostelTreeView::internal(view)->tree(); }
    static QTreeWidgetItem* node(IUnknown* view, IUnknown* item) { return CRostelTreeView::internal(view)->node_of(item); }
    static int image(IUnknown* view, IUnknown* item) { return CRostelTreeView::internal(view)->image_of(item); }
    // The tree's nodes as "name(children)" text, placeholders as "_".
    static std::string shown(QTreeWidgetItem* n)
    {
        auto* item = static_cast<rostelpane::NodeItem*>(n)->item;
        std::string out = item ? n->text(0).toStdString() : "_";
        if (n->childCount()) {
            out += "(";
            for (int i = 0; i < n->childCount(); ++i)
                out += (i ? "," : "") + shown(n->child(i));
            out += ")";
        }
        return out;
    }
    static std::string shown(IUnknown* view) { return shown(tree_of(view)->topLevelItem(0)); }
};

TEST_F(TreeViewTest, FillsWithTextsAndImagesAndExpandsACollapsedItemOnDemand)
{
    top_[0]->put_ShowChildren(0);
    ComPtr<IPersistStreamInit> persist = doc_.query<IPersistStreamInit>();
    ASSERT_EQ(persist->IsDirty(), S_OK);
    top_[1]->put_URL(platform::Bstr(u"https://example.org/").get());
    const std::u16string long_name(5000, u'長');
    top_[2]->put_Name(platform::Bstr(long_name).get());
    auto view = open();
    EXPECT_EQ(shown(view.get()), "項目マスター(A(_),B," + utf8(long_name) + ")");  // shown whole
    EXPECT_EQ(image(view.get(), root_.get()), 0);
    EXPECT_EQ(image(view.get(), top_[0].get()), 3);  // collapsed
    EXPECT_EQ(image(view.get(), top_[1].get()), 5);  // leaf with an address
    EXPECT_EQ(image(view.get(), top_[2].get()), 1);
    EXPECT_EQ(persist->IsDirty(), S_OK);  // showing a document leaves it modified
    ASSERT_EQ(doc_->put_Edit(top_[0].get()), S_OK);

    node(view.get(), top_[0].get())->setExpanded(true);
    EXPECT_EQ(shown(view.get()), "項目マスター(A(A1,A2),B," + utf8(long_name) + ")");
    LONG show = 0;
    top_[0]->get_ShowChildren(&show);
    EXPECT_EQ(show, 1);
    EXPECT_EQ(image(view.get(), top_[0].get()), 2);
}


TEST_F(TreeViewTest, AttachExShowsOnlyTheSubtreeAndMakesItTheEditItem)
{
    auto view = host<IRostelTreeView>(CLSID_RostelTreeView, RECT{0, 0, 400, 400});
    EXPECT_EQ(view->AttachEx(doc_.get(), nullptr), E_INVALIDARG);
    ASSERT_EQ(view->AttachEx(doc_.get(), top_[0].get()), S_OK);
    EXPECT_EQ(edit_name(), "A");
    EXPECT_EQ(shown(view.get()), "A(A1,A2)");
    EXPECT_EQ(image(view.get(), top_[0].get()), 0);  // the view's top item
    // The top item of the view cannot be deleted from it.
    HWND w = nullptr;
    view.query<IOleWindow>()->GetWindow(&w);
    SendMessage(w, WM_COMMAND, rostelpane::kCmdDelete, 0);
    EXPECT_EQ(shown(view.get()), "A(A1,A2)");
}

TEST_F(TreeViewTest, NoticesKeepTwoTreesInStepWithoutEcho)
{
    auto t1 = open(RECT{0, 0, 400, 200});
    auto t2 = open(RECT{400, 0, 800, 200}, kSecondSiteId);
    QTreeWidgetItem* a_in_t1 = node(t1.get(), top_[0].get());
    tree_of(t1.get())->setCurrentItem(node(t1.get(), top_[1].get()));  // the user selects B
    EXPECT_EQ(edit_name(), "B");
    EXPECT_EQ(tree_of(t2.get())->currentItem(), node(t2.get(), top_[1].get()));
    EXPECT_EQ(node(t1.get(), top_[0].get()), a_in_t1);  // the sender was not refilled

    // A command in one view adds under the Edit item; both views show it.
    HWND w2 = nullptr;
    ComPtr<IOleWindow>(t2.query<IOleWindow>())->GetWindow(&w2);
    SendMessage(w2, WM_COMMAND, rostelpane::kCmdAdd, 0);
    ComPtr<IUnknown> added;
    top_[1]->FindIndex(0, added.put());
    ASSERT_TRUE(added);
    for (auto* v : {t1.get(), t2.get()}) {
        ASSERT_TRUE(node(v, added.get()));
        EXPECT_EQ(node(v, added.get())->parent(), node(v, top_[1].get()));
    }
    ASSERT_EQ(doc_->Remove(added.get(), TRUE), S_OK);
    for (auto* v : {t1.get(), t2.get()}) {
        EXPECT_EQ(node(v, added.get()), nullptr);
        EXPECT_EQ(shown(v), "項目マスター(A(A1,A2),B,C)");
    }
    // A notice for an item without a node changes nothing.
    ComPtr<IRostel> stranger = make_item("X");
    CRostelTreeView::internal(t1.get())->OnChanged(ROSTEL_CHANGED_REMOVE, stranger.get());
    EXPECT_EQ(shown(t1.get()), "項目マスター(A(A1,A2),B,C)");
}

TEST_F(TreeViewTest, LabelEditingRenamesAsOneStepRefusesABlankNameAndEditMode0RefusesWithABeep)
{
    auto t1 = open(RECT{0, 0, 400, 200});
    auto t2 = open(RECT{400, 0, 800, 200}, kSecondSiteId);
    const std::string before = json();
    QTreeWidget* tree = tree_of(t1.get());
    tree->editItem(node(t1.get(), top_[2].get()));
    auto* editor = tree->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("Gamma");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    platform::ui::pump_messages();
    EXPECT_EQ(name_of(top_[2].get()), "Gamma");
    EXPECT_EQ(node(t2.get(), top_[2].get())->text(0).toStdString(), "Gamma");
    // The rename is a step of its own: its undo takes back the rename alone.
    const std::string renamed = json();
    ASSERT_EQ(engine()->Undo(), S_OK);
    EXPECT_EQ(json(), before);
    ASSERT_EQ(engine()->Redo(), S_OK);
    EXPECT_EQ(json(), renamed);

    // A label edited to nothing, or to spaces alone, is refused with a message: the item and
    // both trees keep the name.
    for (const char* blank : {"", "  \u3000"}) {
        tree->editItem(node(t1.get(), top_[2].get()));
        editor = tree->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::fromUtf8(blank));
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &again);
        platform::ui::pump_messages();
        EXPECT_EQ(name_of(top_[2].get()), "Gamma");
        EXPECT_EQ(node(t1.get(), top_[2].get())->text(0).toStdString(), "Gamma");
        EXPECT_EQ(node(t2.get(), top_[2].get())->text(0).toStdString(), "Gamma");
    }
    ASSERT_EQ(ui_->boxes.size(), 2u);
    EXPECT_EQ(ui_->boxes[1].text, u"名称が入力されていないため、変更されません");

    ASSERT_EQ(t1->put_EditMode(0), S_OK);
    EXPECT_EQ(t1->put_EditMode(3), E_INVALIDARG);
    tree->editItem(node(t1.get(), top_[1].get()));
    EXPECT_EQ(tree->findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(ui_->beeps.size(), 1u);
}

// Escape in a name's editor, as the host offers it to the view, cancels the rename; a paste into
// the editor takes the clipboard's first line.
TEST_F(TreeViewTest, EscapeCancelsARenameAndAPasteTakesOneLine)
{
    auto t1 = open(RECT{0, 0, 400, 200});
    QTreeWidget* tree = tree_of(t1.get());
    const std::string before = json();
    tree->editItem(node(t1.get(), top_[2].get()));
    auto* editor = tree->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("zzz");
    auto active = t1.query<IOleInPlaceActiveObject>();
    ASSERT_TRUE(active);
    MSG escape{nullptr, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    QPointer<QLineEdit> closed(editor);
    EXPECT_EQ(active->TranslateAccelerator(&escape), S_OK);
    platform::ui::pump_messages();
    // The editor is closed, so that no later click takes what was typed.
    EXPECT_TRUE(!closed || !closed->isVisible());
    EXPECT_EQ(name_of(top_[2].get()), "C");
    EXPECT_EQ(json(), before);

    QGuiApplication::clipboard()->setText(QStringLiteral("鉄筋\t材料\n二行目\r\n三行目"));
    tree->editItem(node(t1.get(), top_[2].get()));
    editor = nullptr;
    for (auto* line : tree->findChildren<QLineEdit*>())
        if (line->isVisible()) editor = line;
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(editor, &paste);
    EXPECT_EQ(editor->text(), QStringLiteral("鉄筋\t材料"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    platform::ui::pump_messages();
    EXPECT_EQ(name_of(top_[2].get()), "鉄筋\t材料");
}

struct DropCase {
    const char* what;
    const char* target;
    const char* where;  // icon, top, bottom, middle
    int answer;         // to the overwrite question
    HRESULT result;
    const char* tree;
};

TEST_F(TreeViewTest, DropPositionsByPlaceOnTheRow)
{
    const DropCase cases[] = {
        {"on the icon: last child", "A", "icon", 0, S_OK, "A(A1,A2,S),B,C"},
        {"top strip: before", "B", "top", 0, S_OK, "A(A1,A2),S,B,C"},
        {"bottom strip: after", "C", "bottom", 0, S_OK, "A(A1,A2),B,C,S"},
        {"middle, not overwritten", "B", "middle", IDNO, S_FALSE, "A(A1,A2),B,C"},
        {"middle, overwritten", "B", "middle", IDYES, S_OK, "A(A1,A2),S,C"},
        // The root has no place beside it: the drop is refused.
        {"root's top strip", "root", "top", 0, S_FALSE, "A(A1,A2),B,C"},
        {"root's bottom strip", "root", "bottom", 0, S_FALSE, "A(A1,A2),B,C"},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(doc_->Init(0), S_OK);
        root_ = root();
        top_ = add_children(root_.get(), {"A", "B", "C"});
        a_kids_ = add_children(top_[0].get(), {"A1", "A2"});
        ComPtr<IRostelDocument> source = source_document("S");

        auto view = open();
        QTreeWidget* tree = tree_of(view.get());
        std::map<std::string, IRostel*> by_name{
            {"root", root_.get()}, {"A", top_[0].get()}, {"B", top_[1].get()}, {"C", top_[2].get()}};
        QTreeWidgetItem* n = node(view.get(), by_name[c.target]);
        const QRect r = tree->visualItemRect(n);
        const int text_x = r.left() + tree->iconSize().width() + 10;
        const std::string where = c.where;
        const QPoint at = where == "icon"  ? QPoint(r.left() + 8, r.center().y())
                          : where == "top" ? QPoint(text_x, r.top() + 1)
                          : where == "bottom" ? QPoint(text_x, r.bottom() - 1)
                                              : QPoint(text_x, r.center().y());
        const QPoint g = tree->viewport()->mapToGlobal(at);
        const POINTL pt{g.x(), g.y()};
        auto target = view.query<IDropTarget>();
        ComPtr<IDataObject> data = source.query<IDataObject>();
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        ASSERT_EQ(target->DragEnter(data.get(), MK_LBUTTON, pt, &effect), S_OK);
        EXPECT_EQ(effect, DROPEFFECT_MOVE);
        if (c.answer) ui_->answers.push_back(c.answer);
        const std::size_t boxes = ui_->boxes.size();
        EXPECT_EQ(target->Drop(data.get(), 0, pt, &effect), c.result);
        // The source is told of a move only when the drop was taken; a refusal keeps its item.
        EXPECT_EQ(effect, c.result == S_OK ? DROPEFFECT_MOVE : DROPEFFECT_NONE);
        EXPECT_EQ(ui_->boxes.size(), boxes + (c.answer ? 1 : 0));
        if (c.answer) {
            // The question names the item replaced and the one dropped.
            EXPECT_EQ(utf8(ui_->boxes.back().text),
                      "「B」とその下の項目すべてを、ドロップした「S」とその下の項目で置き換えます。\n"
                      "上書きしてもよろしいですか？");
        }
        platform::ui::pump_messages();
        EXPECT_EQ(shown(view.get()), std::string("項目マスター(") + c.tree + ")");
        source->Init(1);
        close_views();
    }
}

// Another program's drag brings no document of this process: only the item format, the bytes the
// clipboard carries (the clipboard's own data object is such an object). The tree takes it as
// it takes a document's item: as a child, before or after a row, or over a row after asking.
TEST_F(TreeViewTest, AnItemFromAnotherProgramComesInTheItemFormatAndDropsLikeADocumentsItem)
{
    register_class(CLSID_Rostel, &platform::create_class_instance<rostelstore::CRostel>);
    ComPtr<IRostelDocument> source = source_document("S");
    ComPtr<IUnknown> s_item;
    source->get_Edit(s_item.put());
    add_children(s_item.query<IRostel>().get(), {"S1"});
    ASSERT_EQ(source->DoCopy(), S_OK);
    source->Init(1);
    ComPtr<IDataObject> carried;
    ASSERT_EQ(OleGetClipboard(carried.put()), S_OK);
    ASSERT_FALSE(carried.query<IRostelDocument>());

    auto view = open();
    QTreeWidget* tree = tree_of(view.get());
    auto point_on = [&](IUnknown* item, bool icon) {
        const QRect r = tree->visualItemRect(node(view.get(), item));
        const int x = icon ? r.left() + 8 : r.left() + tree->iconSize().width() + 10;
        const QPoint g = tree->viewport()->mapToGlobal(QPoint(x, r.center().y()));
        return POINTL{g.x(), g.y()};
    };
    auto target = view.query<IDropTarget>();
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(target->DragEnter(carried.get(), MK_LBUTTON, point_on(top_[0].get(), true), &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
    EXPECT_EQ(target->Drop(carried.get(), 0, point_on(top_[0].get(), true), &effect), S_OK);
    platform::ui::pump_messages();
    EXPECT_EQ(shown(view.get()), "項目マスター(A(A1,A2,S(S1)),B,C)");

    // Over a row: the question names both items; one answer, and B with its branch is replaced.
    ui_->answers.push_back(IDYES);
    const std::size_t boxes = ui_->boxes.size();
    ASSERT_EQ(target->DragEnter(carried.get(), MK_LBUTTON, point_on(top_[1].get(), false), &effect), S_OK);
    EXPECT_EQ(target->Drop(carried.get(), 0, point_on(top_[1].get(), false), &effect), S_OK);
    ASSERT_EQ(ui_->boxes.size(), boxes + 1);
    EXPECT_EQ(utf8(ui_->boxes.back().text),
              "「B」とその下の項目すべてを、ドロップした「S」とその下の項目で置き換えます。\n"
              "上書きしてもよろしいですか？");
    platform::ui::pump_messages();
    EXPECT_EQ(shown(view.get()), "項目マスター(A(A1,A2,S(S1)),S(S1),C)");
    // Each drop is one step.
    ASSERT_EQ(engine()->Undo(), S_OK);
    platform::ui::pump_messages();
    EXPECT_NE(json().find("\"B\""), std::string::npos);

    // Data without the item format is refused.
    ComPtr<IDataObject> empty;
    ASSERT_EQ(platform::ui::create_data_object(empty.put()), S_OK);
    EXPECT_EQ(target->DragEnter(empty.get(), MK_LBUTTON, point_on(top_[2].get(), true), &effect), E_INVALIDARG);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
}

TEST_F(TreeViewTest, NoDropOntoTheDraggedItemItselfNorIntoAViewThatRefusesEdits)
{
    auto view = open();
    QTreeWidget* tree = tree_of(view.get());
    tree->setCurrentItem(node(view.get(), top_[1].get()));
    auto point_on = [&](IUnknown* item) {
        const QRect r = tree->visualItemRect(node(view.get(), item));
        const QPoint g = tree->viewport()->mapToGlobal(QPoint(r.left() + 8, r.center().y()));
        return POINTL{g.x(), g.y()};
    };
    auto target = view.query<IDropTarget>();
    ComPtr<IDataObject> self = doc_.query<IDataObject>();
    DWORD effect = 0;
    ASSERT_EQ(target->DragEnter(self.get(), 0, point_on(top_[1].get()), &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);  // the dragged item is the selected one
    ASSERT_EQ(target->DragOver(MK_CONTROL, point_on(top_[2].get()), &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    view->put_EditMode(1);
    ASSERT_EQ(target->DragOver(0, point_on(top_[2].get()), &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(target->Drop(self.get(), 0, point_on(top_[2].get()), &effect), S_FALSE);
    EXPECT_EQ(shown(view.get()), "項目マスター(A(A1,A2),B,C)");
}

TEST_F(TreeViewTest, TheToggleCommandCollapsesTheItemInEveryTree)
{
    auto t1 = open(RECT{0, 0, 400, 200});
    auto t2 = open(RECT{400, 0, 800, 200}, kSecondSiteId);
    tree_of(t1.get())->setCurrentItem(node(t1.get(), top_[0].get()));
    tree_of(t1.get())->setFocus();
    play("key f4");
    LONG show = 1;
    top_[0]->get_ShowChildren(&show);
    EXPECT_EQ(show, 0);
    for (auto* v : {t1.get(), t2.get()})
        EXPECT_FALSE(node(v, top_[0].get())->isExpanded());
    EXPECT_EQ(image(t2.get(), top_[0].get()), 3);
}

// A drag the tree refuses where it is let go (beside the root, or a folder onto its own child's
// icon or the middle of its label) leaves the item where it was, asks nothing and records no
// step: the source was told the item had moved, and the label's drop asked to replace the child.
TEST_F(TreeViewTest, ARefusedDropKeepsTheDraggedItemAndRecordsNoStep)
{
    auto view = open(RECT{0, 0, 400, 400});
    QTreeWidget* tree = tree_of(view.get());
    auto point_of = [&](IUnknown* item, int dx, bool top) {
        const QRect r = tree->visualItemRect(node(view.get(), item));
        const QPoint p =
            tree->viewport()->mapTo(pane_->widget(), QPoint(r.left() + dx, top ? r.top() + 1 : r.center().y()));
        return std::to_string(p.x()) + "," + std::to_string(p.y());
    };
    LONG can_undo_before = -1;
    engine()->CanUndo(&can_undo_before);
    const std::string before = json();
    platform::ui::InputPlayer player(pane_);
    const std::pair<std::string, std::string> drags[] = {
        {point_of(top_[1].get(), 30, false), point_of(root_.get(), 30, true)},
        {point_of(top_[0].get(), 30, false), point_of(a_kids_[0].get(), 8, false)},
        {point_of(top_[0].get(), 30, false), point_of(a_kids_[0].get(), 30, false)},
    };
    for (const auto& [from, onto] : drags) {
        SCOPED_TRACE(from + " to " + onto);
        const std::size_t boxes = ui_->boxes.size();
        ASSERT_TRUE(
            player.play("press left " + from + "\nmove " + onto + "\nmove " + onto + "\nrelease left " + onto, 5000))
            << player.error();
        platform::ui::pump_messages();
        EXPECT_EQ(json(), before);
        EXPECT_EQ(shown(view.get()), "項目マスター(A(A1,A2),B,C)");
        LONG can_undo = -1;
        engine()->CanUndo(&can_undo);
        EXPECT_EQ(can_undo, can_undo_before);
        EXPECT_EQ(ui_->boxes.size(), boxes);
    }
}

TEST_F(TreeViewTest, ADragIsOneUndoStepAndACancelledOneNone)
{
    auto view = open(RECT{0, 0, 400, 400});
    QTreeWidget* tree = tree_of(view.get());
    auto point_of = [&](IUnknown* item, bool icon) {
        const QRect r = tree->visualItemRect(node(view.get(), item));
        const QPoint p = tree->viewport()->mapTo(pane_->widget(),
                                                 QPoint(icon ? r.left() + 8 : r.left() + 30, r.center().y()));
        return std::to_string(p.x()) + "," + std::to_string(p.y());
    };
    LONG can_undo_before = -1;
    engine()->CanUndo(&can_undo_before);
    const std::string before = json();
    const std::string from = point_of(top_[1].get(), false), onto = point_of(top_[2].get(), true);
    platform::ui::InputPlayer player(pane_);
    ASSERT_TRUE(player.play("press left " + from + "\nmove " + onto + "\nmove " + onto + "\nkey escape\nrelease left " + onto, 5000))
        << player.error();
    platform::ui::pump_messages();
    EXPECT_EQ(json(), before);
    LONG can_undo = -1;
    engine()->CanUndo(&can_undo);
    EXPECT_EQ(can_undo, can_undo_before);

    ASSERT_TRUE(player.play("press left " + from + "\nmove " + onto + "\nmove " + onto + "\nrelease left " + onto, 5000))
        << player.error();
    platform::ui::pump_messages();
    EXPECT_EQ(shown(view.get()), "項目マスター(A(A1,A2),C(B))");
    ASSERT_EQ(engine()->Undo(), S_OK);
    EXPECT_EQ(json(), before);
}

}  // namespace

namespace {

TEST_F(TreeViewTest, RowsAreTwoPixelsTallerThanTheStylesRows)
{
    auto view = open();
    QTreeWidget* tree = tree_of(view.get());
    // A plain tree with the same font, icons and texts shows what the style alone makes of a row
    // (rows are as high as the first one, whose Japanese text may need a taller font).
    QTreeWidget plain;
    plain.setFont(tree->font());
    plain.setIconSize(tree->iconSize());
    plain.setHeaderHidden(true);
    plain.setUniformRowHeights(true);
    QTreeWidgetItem* first = tree->topLevelItem(0);
    auto* row = new QTreeWidgetItem(&plain, QStringList{first->text(0)});
    row->setIcon(0, first->icon(0));
    plain.resize(400, 400);
    plain.show();
    const int styled = plain.visualItemRect(row).height();
    ASSERT_GT(styled, 0);
    EXPECT_EQ(tree->visualItemRect(node(view.get(), top_[1].get())).height(), styled + 2);
}

TEST_F(TreeViewTest, TheDropPlaceIsMarkedInvertedAndErasedWhenTheDragEnds)
{
    auto view = open();
    auto* tree = static_cast<rostelpane::TreeWidget*>(tree_of(view.get()));
    ComPtr<IRostelDocument> source = source_document("S");
    ComPtr<IDataObject> data = source.query<IDataObject>();
    auto target = view.query<IDropTarget>();
    const int width = tree->viewport()->width();
    struct Case {
        const char* what;
        IRostel* item;
        const char* where;
    };
    const Case cases[] = {
        {"the icon marks the label", top_[0].get(), "icon"},
        {"the top edge marks a strip above", top_[1].get(), "top"},
        {"the bottom edge marks a strip below", top_[2].get(), "bottom"},
        {"the middle marks nothing", top_[1].get(), "middle"},
        {"past the label marks nothing", top_[1].get(), "past"},
    };
    DWORD effect = 0;
    bool entered = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect r = tree->visualItemRect(node(view.get(), c.item));
        const int text_x = r.left() + tree->iconSize().width() + 10;
        const std::string where = c.where;
        const QPoint at = where == "icon"     ? QPoint(r.left() + 8, r.center().y())
                          : where == "top"    ? QPoint(text_x, r.top() + 1)
                          : where == "bottom" ? QPoint(text_x, r.bottom() - 1)
                          : where == "middle" ? QPoint(text_x, r.center().y())
                                              : QPoint(width - 2, r.center().y());
        const QPoint g = tree->viewport()->mapToGlobal(at);
        const POINTL pt{g.x(), g.y()};
        const HRESULT hr = entered ? target->DragOver(MK_LBUTTON, pt, &effect)
                                   : target->DragEnter(data.get(), MK_LBUTTON, pt, &effect);
        ASSERT_EQ(hr, S_OK);
        entered = true;
        const QRect mark = tree->drop_mark();
        if (where == "icon") {
            EXPECT_EQ(mark.top(), r.top());
            EXPECT_EQ(mark.bottom(), r.bottom());
            EXPECT_GT(mark.left(), r.left() + tree->iconSize().width());  // the label, not the icon
            EXPECT_LT(mark.right(), width - 1);
        } else if (where == "top") {
            EXPECT_EQ(mark, QRect(0, r.top(), width, 3));
        } else if (where == "bottom") {
            EXPECT_EQ(mark, QRect(0, r.bottom() - 2, width, 3));
        } else {
            EXPECT_TRUE(mark.isEmpty()) << mark.x() << "," << mark.y() << " " << mark.width() << "x" << mark.height();
        }
    }
    target->DragLeave();
    EXPECT_TRUE(tree->drop_mark().isEmpty());

    // The strip is drawn inverted over the row: the white background turns black, then back.
    HWND window = nullptr;
    ASSERT_EQ(view.query<IOleWindow>()->GetWindow(&window), S_OK);
    const QRect r = tree->visualItemRect(node(view.get(), top_[1].get()));
    const QPoint probe = tree->viewport()->mapTo(window->widget(), QPoint(width - 4, r.top() + 1));
    const QPoint g = tree->viewport()->mapToGlobal(QPoint(r.left() + tree->iconSize().width() + 10, r.top() + 1));
    const QColor before = platform::ui::screenshot(window).pixelColor(probe);
    ASSERT_EQ(target->DragEnter(data.get(), MK_LBUTTON, POINTL{g.x(), g.y()}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
    const QColor marked = platform::ui::screenshot(window).pixelColor(probe);
    EXPECT_EQ(marked.red(), 255 - before.red());
    EXPECT_EQ(marked.green(), 255 - before.green());
    EXPECT_EQ(marked.blue(), 255 - before.blue());
    // Dropping erases the mark too.
    EXPECT_EQ(target->Drop(data.get(), 0, POINTL{g.x(), g.y()}, &effect), S_OK);
    EXPECT_TRUE(tree->drop_mark().isEmpty());
    source->Init(1);
}

}  // namespace

// The tree outlives its control when the control's window is destroyed (the widgets are deleted
// from the event loop); deleting it runs the library's code, so it keeps the library loaded.
TEST(TreeWidgetLife, TheInnerTreeHoldsTheLibraryForItsWholeLife)
{
    const long before = platform::module_lock_count();
    auto* tree = new rostelpane::TreeWidget(nullptr, nullptr);
    EXPECT_EQ(platform::module_lock_count(), before + 1);
    delete tree;
    EXPECT_EQ(platform::module_lock_count(), before);
}
