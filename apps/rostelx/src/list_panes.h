#pragma once
// The favourites pane and the search pane: task panes of two trees each, the user's list
// ("カスタムリスト") over the list for all users ("登録リスト"). An entry picked in a tree runs
// the command the shell helper gives the same entry in its menus. The favourites pane reloads
// its lists when refreshed; the search pane keeps what it read when it was made.
#include <platform/frame/docking.h>
#include <platform/frame/task_pane.h>

#include <functional>

#include <shellmate/favorites.h>

namespace rostelx {

class CListsPane : public platform::frame::DockingPane {
public:
    static constexpr int kUserTreeId = 101;
    static constexpr int kAllUsersTreeId = 102;

    // `searches`: the search pane, else the favourites pane.
    explicit CListsPane(bool searches) : searches_(searches) {}

    int OnCreate() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // Reads both lists again and refills the trees (the favourites pane's refresh).
    void Refresh();

    HWND user_tree() const { return user_tree_; }
    HWND all_tree() const { return all_tree_; }
    const shellmate::CFavoritesManager& user_list() const { return user_; }
    const shellmate::CFavoritesManager& all_list() const { return all_; }
    // Runs a picked entry's command (the main frame's by default).
    std::function<void(UINT)> on_pick;

private:
    bool searches_;
    platform::frame::TaskPane tasks_;
    HWND user_tree_ = nullptr;
    HWND all_tree_ = nullptr;
    shellmate::CFavoritesManager user_;
    shellmate::CFavoritesManager all_;

    void load();
    void fill(HWND tree, const shellmate::CFavoritesManager& list);
    void on_selection_changed(HWND tree, const NMTREEVIEW& nm);
};

}  // namespace rostelx
