#pragma once
// The editor's file pages of the navigation bar: the folder page that lists project files by
// kind and opens the one the user double-clicks (on the program library's browsing page), and the
// favourites and search pages with the user's and all users' lists as two trees.
#include <platform/frame/task_pane.h>
#include <platform/frame/toolbar.h>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <shellmate/favorites.h>
#include <string>
#include <string_view>
#include <vector>

#include "file_view.h"
#include "nav_page.h"
#include "velta_ids.h"

class QComboBox;
class QFileSystemModel;
class QToolBar;
class QTreeView;
class QTreeWidget;

namespace veltax {

// The favourites manager and its list folders are the shell helper library's: the pages walk
// the folders as its menus do.
using shellmate::CFavorit;
using shellmate::CFavoritesManager;
using shellmate::kFavoritesAllUsers;
using shellmate::kFavoritesUser;
using shellmate::kFirstFavoriteId;
using shellmate::kFirstSearchId;
using shellmate::kLastFavoriteId;
using shellmate::kLastSearchId;
using shellmate::kSearchesAllUsers;
using shellmate::kSearchesUser;
using shellmate::ResetFavoriteIds;

// The project file kinds of the folder page.
struct FolderFileKind {
    const char16_t* extension;
    const char16_t* text;
};
inline constexpr FolderFileKind kFolderFileKinds[] = {
    {u".veltax", u"Velta-X ファイル (*.veltax)"},
    {u".velta", u"Velta2007 ファイル (*.velta)"},
    {u".prx", u"Velta2000 ファイル (*.prx)"},
    {u".json", u"JSON(Velta形式) ファイル (*.json)"},
};
inline constexpr char16_t kFolderInitFailed[] = u"初期化に失敗しました\n設定を確認してください";

class CFolderView : public CFileView {
public:
    // Starts in the folder the page showed last, else the folder of the most recent file, else the
    // user's documents folder (XDG), else the home folder. The page never changes the process's
    // current folder.
    CFolderView();
    static std::u16string InitialFolder();
    // The toolbar's buttons: the folder above, the documents folder, and reading the folder again.
    void GoUp();
    void GoToDocuments();
    void Reload();
    BOOL Create(HWND parent, UINT id) override;

    // Kinds 0-3: the list shows that kind's files and the kind is remembered by the application
    // and in the profile; another kind changes nothing.
    void SetFileVersion(int kind);
    // The kind box changed its selection.
    void OnKindChanged();
    int kind() const { return m_nKind; }
    const std::u16string& extension() const { return m_strExtension; }
    QComboBox* kind_box() const { return kind_box_; }

protected:
    void BuildToolbar() override;
    void OnFolderSelected(const std::u16string& path) override;

private:
    std::u16string m_strExtension = u".veltax";
    QComboBox* kind_box_ = nullptr;
    // Takes a known kind whose files the list shows: the kind box, the application and the profile.
    void use_kind(int kind);
};

// What a page of shortcut trees shows: the window text, the first command id, the kinds of
// the user's and all users' folders, its toolbar with the commands for adding the web
// companion's page and organising the lists (each with its label and tip), and whether a
// pick follows the page's own rule (`hit_rule`, both trees: a keyboard move runs the entry only
// while the pointer is over it) or the favourites' (the user's tree runs keyboard moves at once).
struct ShortcutTool {
    UINT command;
    const char16_t* text;
    const char16_t* tip;
};
struct ShortcutLists {
    const char16_t* text;
    int first_id;
    int user_kind;
    int all_kind;
    UINT toolbar_id = 0;
    ShortcutTool add{};
    ShortcutTool organize{};
    bool hit_rule = false;
};

// The favourites page: the user's favourites (tree 101, "カスタムリスト") over all users'
// (tree 102, "登録リスト"); picking an entry runs its command.
class CFavView : public CNavigationPage {
public:
    static constexpr int kUserTreeId = 101, kAllUsersTreeId = 102;

    using Tool = ShortcutTool;
    using Lists = ShortcutLists;
    // The toolbar's commands: adding the web companion's page, organising the favourites.
    static constexpr UINT kAddFavoriteCmd = ID_FAVORITES_ADD, kOrganizeFavoritesCmd = 32766;
    static constexpr Lists kFavoritesLists{u"お気に入り",
                                           kFirstFavoriteId,
                                           kFavoritesUser,
                                           kFavoritesAllUsers,
                                           534,
                                           {kAddFavoriteCmd, u"お気に入りに追加", u"お気に入りに追加"},
                                           {kOrganizeFavoritesCmd, u"お気に入りの整理", u"お気に入りの整理"}};

    explicit CFavView(Lists lists = kFavoritesLists);
    ~CFavView() override;
    BOOL Create(HWND parent, UINT id) override;
    // Numbers from the first entry again, reloads both managers and refills the trees (a list
    // that cannot be loaded keeps its entries); a page not built yet waits for its building.
    void ReloadLists();
    // Makes the toolbar and the trees and loads the lists, once: when the page first shows, or
    // when it is first asked for them.
    void EnsureBuilt();
    bool built() const { return built_; }

    HWND tree(int id)
    {
        EnsureBuilt();
        return id == kUserTreeId ? user_tree_ : all_tree_;
    }
    const CFavoritesManager& manager(int id)
    {
        EnsureBuilt();
        return id == kUserTreeId ? user_ : all_;
    }
    platform::frame::TaskPane& task_pane()
    {
        EnsureBuilt();
        return tasks_;
    }
    platform::frame::ToolBar& toolbar()
    {
        EnsureBuilt();
        return toolbar_;
    }
    // Runs a picked entry's command (the main frame's favourite command by default).
    std::function<void(int)> on_pick;
    // The shell helper the managers load for (the main frame's by default).
    std::function<IUnknown*()> owner;
    // The frame the toolbar's commands go to (and whose routing enables them); without one they
    // stay with the page.
    platform::frame::FrameWindow* command_frame = nullptr;

private:
    Lists lists_;
    platform::frame::TaskPane tasks_;
    platform::frame::ToolBar toolbar_;
    HWND user_tree_ = nullptr;
    HWND all_tree_ = nullptr;
    bool built_ = false;
    CFavoritesManager user_;
    CFavoritesManager all_;

    LRESULT on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void on_selection_changed(HWND tree, const NMTREEVIEW& nm);
    void on_selection_by_hit(HWND tree, const NMTREEVIEW& nm);
    void fill(HWND tree, const CFavoritesManager& manager);
    void layout();
};

// The search page: the user's and all users' web searches as two trees, numbered from the first
// search; picking an entry runs the main frame's search command, and its toolbar adds the web
// companion's page to the searches and organises them.
class CSearchView : public CFavView {
public:
    static constexpr UINT kAddSearchCmd = 32769, kOrganizeSearchesCmd = 32768;
    static constexpr Lists kSearchesLists{u"検索",
                                          kFirstSearchId,
                                          kSearchesUser,
                                          kSearchesAllUsers,
                                          536,
                                          {kAddSearchCmd, u"検索に追加", u"検索に追加する"},
                                          {kOrganizeSearchesCmd, u"検索の整理", u"検索の整理をする"},
                                          true};
    CSearchView();
};

}  // namespace veltax
