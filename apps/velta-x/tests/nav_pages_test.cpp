// The editor's file pages of the navigation bar: the folder page's kinds and tree, the double
// click that opens a project, and the favourites page's picks.
#include <platform/frame/document.h>
#include <platform/testing/paths.h>
#include <platform/ui/input_player.h>
#include <platform/ui/window.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "app_test_support.h"
#include "favorites_test_support.h"
#include "main_frame.h"
#include "nav_pages.h"

using namespace veltax_test;
using shellmate_test::FavoritesFolders;
using shellmate_test::FavoritesTestOwner;
using veltax::CFavView;
using veltax::CFolderView;

namespace {

// A temporary folder with a few files and folders, and the process's current directory kept.
class FileViewFolder {
public:
    FileViewFolder() : cwd_(QDir::currentPath())
    {
        for (const char* name : {"a.JSON", "a.json.bak", "b.json", "c.veltax", "notes"})
            touch(name);
        QDir(path()).mkpath("sub.json");
        QDir(path()).mkpath("other");
    }
    ~FileViewFolder() { QDir::setCurrent(cwd_); }
    QString path() const { return tmp_.path(); }
    std::u16string u16(const QString& rel = {}) const
    {
        return (rel.isEmpty() ? path() : path() + QLatin1Char('/') + rel).toStdU16String();
    }
    void touch(const QString& rel, const QByteArray& bytes = "x")
    {
        QFile f(path() + QLatin1Char('/') + rel);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

private:
    QTemporaryDir tmp_;
    QString cwd_;
};

HWND file_view_parent()
{
    return platform::ui::create_window(nullptr, RECT{0, 0, 300, 700}, WS_POPUP | WS_VISIBLE, {});
}

using Names = std::vector<std::u16string>;

// The folder page keeps the folder the user chose for itself: the process's current folder,
// against which command-line paths were taken, stays where the program started.
TEST(FileViewTest, TheFolderPagesTreeKeepsTheCurrentDirectory)
{
    FileViewFolder folder;
    const QString started_in = QDir::currentPath();
    HWND parent = file_view_parent();
    CFolderView view;
    ASSERT_TRUE(view.Create(parent, 7));
    EXPECT_EQ(view.extension(), u".veltax");
    ASSERT_TRUE(view.SelectPath(folder.u16()));
    EXPECT_EQ(view.listed_names(), Names{u"c.veltax"});

    // The user selects a folder in the tree.
    const QString other = folder.path() + "/other";
    auto* model = view.dir_view()->model();
    const QModelIndex index = static_cast<QFileSystemModel*>(model)->index(other);
    ASSERT_TRUE(index.isValid());
    view.dir_view()->setCurrentIndex(index);
    EXPECT_EQ(view.current_folder(), other.toStdU16String());
    EXPECT_EQ(QDir::currentPath(), started_in);
    EXPECT_TRUE(view.listed_names().empty());
    DestroyWindow(parent);
}

class FolderPageTest : public VeltaAppTest {
protected:
    veltax::CMainFrame& start()
    {
        auto& app = make_app();
        EXPECT_TRUE(app.InitInstance());
        auto* frame = dynamic_cast<veltax::CMainFrame*>(app.m_pMainWnd);
        EXPECT_NE(frame, nullptr);
        return *frame;
    }
};

TEST_F(FolderPageTest, TheChosenKindIsStoredAndShownAtTheNextStart)
{
    FileViewFolder folder;
    veltax::CMainFrame* frame = &start();
    CFolderView& page = frame->m_wndFolderView;
    ASSERT_NE(page.kind_box(), nullptr);
    EXPECT_EQ(page.kind_box()->count(), 4);
    EXPECT_EQ(page.kind_box()->currentText(), QStringLiteral("Velta-X ファイル (*.veltax)"));
    ASSERT_TRUE(page.SelectPath(folder.u16()));

    // The user chooses the JSON kind.
    page.kind_box()->setCurrentIndex(3);
    EXPECT_EQ(page.kind(), 3);
    EXPECT_EQ(page.listed_names(), (Names{u"a.JSON", u"b.json"}));
    EXPECT_EQ(stored_profile_int(u"System", u"FileVersion"), 3);
    EXPECT_EQ(app_->m_nFileVersion, 3);
    // A kind outside the table changes nothing.
    page.SetFileVersion(4);
    EXPECT_EQ(page.kind(), 3);
    EXPECT_EQ(page.filter(), u".json");

    // The next start shows the JSON files of its first folder.
    frame = &start();
    EXPECT_EQ(frame->m_wndFolderView.kind(), 3);
    EXPECT_EQ(frame->m_wndFolderView.kind_box()->currentIndex(), 3);
    ASSERT_TRUE(frame->m_wndFolderView.SelectPath(folder.u16()));
    EXPECT_EQ(frame->m_wndFolderView.listed_names(), (Names{u"a.JSON", u"b.json"}));
}

TEST_F(FolderPageTest, ADoubleClickOpensTheProjectThroughTheTemplate)
{
    FileViewFolder folder;
    const std::filesystem::path copy = std::filesystem::path(folder.path().toStdString()) / "plan.veltax";
    std::filesystem::copy_file(std::filesystem::path(platform::testing::source_path()) / "data/samples/sample.veltax",
                               copy);

    veltax::CMainFrame& frame = start();
    CFolderView& page = frame.m_wndFolderView;
    ASSERT_TRUE(page.SelectPath(folder.u16()));
    ASSERT_EQ(page.listed_names(), (Names{u"c.veltax", u"plan.veltax"}));
    QTreeWidget* list = page.content_view();
    list->setCurrentItem(list->topLevelItem(1));
    emit list->itemActivated(list->topLevelItem(1), 0);

    ASSERT_FALSE(app_->documents().empty());
    EXPECT_EQ(app_->documents().front()->GetPathName(), copy.u16string());
    ASSERT_FALSE(app_->recent_files().empty());
    EXPECT_EQ(app_->recent_files().front(), copy.u16string());
    // The next folder page starts in the folder of that file.
    EXPECT_EQ(CFolderView().current_folder(), folder.u16());
}

class FavPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders_.valid());
        shortcut("home/VeltaFavorites/F/b.url");
        shortcut("home/VeltaFavorites/a.url");
        shortcut("shared/QUELLARCorp/Velta-X/VeltaFavorites/G/e.url");
        shortcut("shared/QUELLARCorp/Velta-X/VeltaFavorites/c.url");
        shortcut("shared/QUELLARCorp/Velta-X/VeltaFavorites/d.url");

        parent_ = file_view_parent();
        view_.owner = [this] { return static_cast<IUnknown*>(&owner_); };
        view_.on_pick = [this](int id) { picked_.push_back(id); };
        ASSERT_TRUE(view_.Create(parent_, 9));
        MoveWindow(view_.hwnd(), 0, 0, 300, 700, TRUE);
        platform::ui::pump_messages();
    }
    void TearDown() override { DestroyWindow(parent_); }
    void shortcut(const QString& rel)
    {
        ASSERT_TRUE(folders_.shortcut(rel, "https://example.org/" + QFileInfo(rel).baseName()));
    }
    // The player's text for a click on a row of a tree (the rows shown from the top).
    std::string click_row(int tree_id, int row)
    {
        HWND tree = view_.tree(tree_id);
        auto item = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        for (int i = 0; i < row; ++i)
            item = reinterpret_cast<HTREEITEM>(
                SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
        RECT r{};
        *reinterpret_cast<HTREEITEM*>(&r) = item;
        EXPECT_TRUE(SendMessage(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
        return "click left #" + std::to_string(tree_id) + " " + std::to_string(r.left + 10) + "," +
               std::to_string((r.top + r.bottom) / 2) + "\n";
    }
    HTREEITEM selected(int tree_id)
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(view_.tree(tree_id), TVM_GETNEXTITEM, TVGN_CARET, 0));
    }

    FavoritesFolders folders_;
    FavoritesTestOwner owner_;
    HWND parent_ = nullptr;
    CFavView view_;
    std::vector<int> picked_;
};

TEST_F(FavPageTest, TheTreesShowTheUsersThenAllUsersFavouritesNumberedOn)
{
    EXPECT_EQ(view_.task_pane().GetGroupCount(), 2);
    EXPECT_EQ(view_.task_pane().GetGroupCaption(0), u"カスタムリスト");
    EXPECT_EQ(view_.task_pane().GetGroupCaption(1), u"登録リスト");
    EXPECT_EQ(SendMessage(view_.tree(CFavView::kUserTreeId), TVM_GETCOUNT), 3);
    EXPECT_EQ(view_.manager(CFavView::kUserTreeId).m_root.m_lstChildren.at(1)->m_nID, 3585);
    EXPECT_EQ(view_.manager(CFavView::kAllUsersTreeId).m_root.m_lstChildren.at(0)->m_lstChildren.at(0)->m_nID, 3586);

    // Refilling numbers from the first favourite again.
    shortcut("home/VeltaFavorites/z.url");
    view_.ReloadLists();
    EXPECT_EQ(SendMessage(view_.tree(CFavView::kUserTreeId), TVM_GETCOUNT), 4);
    EXPECT_EQ(view_.manager(CFavView::kAllUsersTreeId).m_root.m_lstChildren.at(1)->m_nID, 3588);
}

TEST_F(FavPageTest, MouseAndKeyboardPicksOpenTheEntryAndClearTheSelection)
{
    platform::ui::InputPlayer player(view_.hwnd());
    // The user's tree: a click on an entry opens it; a click on a folder only selects it.
    ASSERT_TRUE(player.play(click_row(CFavView::kUserTreeId, 1))) << player.error();
    EXPECT_EQ(picked_, std::vector<int>{3585});
    EXPECT_EQ(selected(CFavView::kUserTreeId), nullptr);
    ASSERT_TRUE(player.play(click_row(CFavView::kUserTreeId, 0))) << player.error();
    EXPECT_EQ(picked_, std::vector<int>{3585});
    EXPECT_NE(selected(CFavView::kUserTreeId), nullptr);
    // The keyboard opens the next entry at once.
    ASSERT_TRUE(player.play("key down\n")) << player.error();
    EXPECT_EQ(picked_, (std::vector<int>{3585, 3585}));
    EXPECT_EQ(selected(CFavView::kUserTreeId), nullptr);

    // All users' tree: the mouse opens; the keyboard acts only on the item under the notice's
    // point, which the moved selection is not.
    ASSERT_TRUE(player.play(click_row(CFavView::kAllUsersTreeId, 2))) << player.error();
    EXPECT_EQ(picked_, (std::vector<int>{3585, 3585, 3588}));
    ASSERT_TRUE(player.play(click_row(CFavView::kAllUsersTreeId, 0))) << player.error();
    ASSERT_TRUE(player.play("key down\n")) << player.error();
    EXPECT_EQ(picked_.size(), 3u);
    EXPECT_EQ(selected(CFavView::kAllUsersTreeId), nullptr);
}

// The search page over scratch folders: the user's searches hold two folders and a search, all
// users' two searches.
class SearchPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folders_.valid());
        for (const char* rel : {"home/VeltaSearches/F/b.url", "home/VeltaSearches/G/g.url", "home/VeltaSearches/a.url",
                                "shared/QUELLARCorp/Velta-X/VeltaSearches/c.url",
                                "shared/QUELLARCorp/Velta-X/VeltaSearches/d.url"})
            shortcut(QString::fromLatin1(rel));
        parent_ = file_view_parent();
        view_.owner = [this] { return static_cast<IUnknown*>(&owner_); };
        view_.on_pick = [this](int id) { picked_.push_back(id); };
        ASSERT_TRUE(view_.Create(parent_, 9));
        MoveWindow(view_.hwnd(), 0, 0, 300, 700, TRUE);
        platform::ui::pump_messages();
    }
    void TearDown() override { DestroyWindow(parent_); }
    void shortcut(const QString& rel)
    {
        ASSERT_TRUE(folders_.shortcut(rel, "https://example.org/find?q=" + QFileInfo(rel).baseName()));
    }
    // The top-level items of a tree, in order.
    HTREEITEM row(int tree_id, int index)
    {
        HWND tree = view_.tree(tree_id);
        auto item = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        for (int i = 0; i < index; ++i)
            item = reinterpret_cast<HTREEITEM>(
                SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
        return item;
    }
    std::string click(int tree_id, int index)
    {
        // The tree lays out an opened folder's rows on its next turn.
        platform::ui::pump_messages();
        RECT r{};
        *reinterpret_cast<HTREEITEM*>(&r) = row(tree_id, index);
        EXPECT_TRUE(SendMessage(view_.tree(tree_id), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
        // Apart from the click before, so that the two make no double click.
        return "idle\nclick left #" + std::to_string(tree_id) + " " + std::to_string(r.left + 10) + "," +
               std::to_string((r.top + r.bottom) / 2) + "\n";
    }
    // The ids of both lists' searches, in order.
    std::vector<int> ids()
    {
        std::vector<int> out;
        const std::function<void(const veltax::CFavorit&)> walk = [&](const veltax::CFavorit& e) {
            if (e.m_nID) out.push_back(e.m_nID);
            for (const auto& c : e.m_lstChildren)
                walk(*c);
        };
        walk(view_.manager(CFavView::kUserTreeId).m_root);
        walk(view_.manager(CFavView::kAllUsersTreeId).m_root);
        std::sort(out.begin(), out.end());
        return out;
    }
    int id_at(int tree_id, int index)
    {
        return view_.manager(tree_id).m_root.m_lstChildren.at(static_cast<std::size_t>(index))->m_nID;
    }
    bool expanded(int tree_id, int index)
    {
        TVITEMW item{};
        item.mask = TVIF_HANDLE | TVIF_STATE;
        item.hItem = row(tree_id, index);
        SendMessage(view_.tree(tree_id), TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
        return (item.state & TVIS_EXPANDED) != 0;
    }
    // Whether the row is shown selected.
    bool highlighted(int tree_id, int index)
    {
        TVITEMW item{};
        item.mask = TVIF_HANDLE | TVIF_STATE;
        item.hItem = row(tree_id, index);
        SendMessage(view_.tree(tree_id), TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
        return (item.state & TVIS_SELECTED) != 0;
    }
    HTREEITEM selected(int tree_id)
    {
        return reinterpret_cast<HTREEITEM>(SendMessage(view_.tree(tree_id), TVM_GETNEXTITEM, TVGN_CARET, 0));
    }

    FavoritesFolders folders_;
    FavoritesTestOwner owner_;
    HWND parent_ = nullptr;
    veltax::CSearchView view_;
    std::vector<int> picked_;
};

TEST_F(SearchPageTest, TheTreesAndTheToolbarAndReloadingNumbersFromTheFirstSearchAgain)
{
    EXPECT_EQ(platform::ui::window_text(view_.hwnd()), u"検索");
    EXPECT_EQ(GetDlgCtrlID(view_.toolbar().hwnd()), 536);
    QStringList buttons;
    for (const QAction* a : view_.toolbar().bar()->actions())
        buttons << a->text() + "/" + a->toolTip();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("検索に追加/検索に追加する"), QStringLiteral("検索の整理/検索の整理をする")}));
    EXPECT_EQ(view_.task_pane().GetGroupCaption(0), u"カスタムリスト");
    EXPECT_EQ(view_.task_pane().GetGroupCaption(1), u"登録リスト");
    EXPECT_EQ(SendMessage(view_.tree(CFavView::kUserTreeId), TVM_GETCOUNT), 5);
    // Folders carry no id; the searches are numbered on from the first search, the user's list
    // first.
    EXPECT_EQ(id_at(CFavView::kUserTreeId, 0), 0);
    EXPECT_EQ(ids(), (std::vector<int>{3840, 3841, 3842, 3843, 3844}));

    shortcut("home/VeltaSearches/0.url");
    view_.ReloadLists();
    EXPECT_EQ(SendMessage(view_.tree(CFavView::kUserTreeId), TVM_GETCOUNT), 6);
    EXPECT_EQ(ids(), (std::vector<int>{3840, 3841, 3842, 3843, 3844, 3845}));
}

TEST_F(SearchPageTest, ClicksRunSearchesAndClearTheSelectionFoldersAndKeysOffTheItemRunNothing)
{
    platform::ui::InputPlayer player(view_.hwnd());
    // A search runs and leaves nothing selected; both trees.
    ASSERT_TRUE(player.play(click(CFavView::kUserTreeId, 2))) << player.error();
    ASSERT_TRUE(player.play(click(CFavView::kAllUsersTreeId, 1))) << player.error();
    const int search = id_at(CFavView::kUserTreeId, 2), shared = id_at(CFavView::kAllUsersTreeId, 1);
    EXPECT_EQ(picked_, (std::vector<int>{search, shared}));
    EXPECT_EQ(selected(CFavView::kUserTreeId), nullptr);
    EXPECT_EQ(selected(CFavView::kAllUsersTreeId), nullptr);
    // With the selection cleared, clicking the same search again runs it again.
    ASSERT_TRUE(player.play(click(CFavView::kUserTreeId, 2))) << player.error();
    ASSERT_TRUE(player.play(click(CFavView::kUserTreeId, 2))) << player.error();
    EXPECT_EQ(picked_, (std::vector<int>{search, shared, search, search}));
    EXPECT_EQ(selected(CFavView::kUserTreeId), nullptr);
    EXPECT_FALSE(highlighted(CFavView::kUserTreeId, 2));

    // A folder opens and runs nothing.
    picked_.clear();
    ASSERT_TRUE(player.play(click(CFavView::kUserTreeId, 0))) << player.error();
    EXPECT_TRUE(expanded(CFavView::kUserTreeId, 0));
    EXPECT_TRUE(picked_.empty());
    EXPECT_EQ(selected(CFavView::kUserTreeId), row(CFavView::kUserTreeId, 0));

    // The arrow key moves onto the folder's search while the pointer stays on the folder: nothing
    // runs and the selection stays.
    ASSERT_TRUE(player.play("key down\n")) << player.error();
    EXPECT_TRUE(picked_.empty());
    EXPECT_NE(selected(CFavView::kUserTreeId), nullptr);
    EXPECT_NE(selected(CFavView::kUserTreeId), row(CFavView::kUserTreeId, 0));
}

}  // namespace
