// The favourites and search panes (see list_panes.h).
#include "list_panes.h"

#include <platform/ui/controls.h>
#include <platform/ui/window.h>

#include <QWidget>

#include "main_frame.h"
#include "rostelx_strings.h"

namespace rostelx {

namespace {
constexpr int kTreeHeight = 300;
}

int CListsPane::OnCreate()
{
    if (DockingPane::OnCreate() == -1) return -1;
    RECT client{};
    GetClientRect(hwnd(), &client);
    if (!tasks_.Create(hwnd(), client, 0)) return -1;
    // The trees' notices come through the task pane.
    tasks_.hwnd()->set_proc([this](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == WM_NOTIFY) {
            const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
            if (hdr && hdr->code == TVN_SELCHANGED && (hdr->hwndFrom == user_tree_ || hdr->hwndFrom == all_tree_)) {
                on_selection_changed(hdr->hwndFrom, *reinterpret_cast<const NMTREEVIEW*>(lp));
                return 0;
            }
        }
        return DefWindowProc(h, msg, wp, lp);
    });
    for (auto [tree, id] : {std::pair{&user_tree_, kUserTreeId}, {&all_tree_, kAllUsersTreeId}}) {
        *tree = platform::ui::create_control_px(tasks_.hwnd(), platform::ui::ControlKind::TreeView, id,
                                                {0, 0, client.right, kTreeHeight},
                                                TVS_HASBUTTONS | TVS_SHOWSELALWAYS);
        if (!*tree) return -1;
    }
    tasks_.AddWindow(tasks_.AddGroup(strings::kCustomList), user_tree_, kTreeHeight);
    tasks_.AddWindow(tasks_.AddGroup(strings::kRegisteredList), all_tree_, kTreeHeight);
    load();
    fill(user_tree_, user_);
    fill(all_tree_, all_);
    return 0;
}

LRESULT CListsPane::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_SIZE && tasks_.hwnd()) {
        MoveWindow(tasks_.hwnd(), 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    }
    return DockingPane::WindowProc(msg, wp, lp);
}

void CListsPane::load()
{
    // The frame the pane belongs to (the application's main window is set only once the frame
    // is made, after its panes).
    auto* main = dynamic_cast<CMainFrame*>(frame());
    IUnknown* helper = main ? main->m_pShelHelper.get() : nullptr;
    if (!searches_) {
        // Numbered as the shell helper numbers its favourites menu: the user's list first.
        shellmate::ResetFavoriteIds(shellmate::kFirstFavoriteId);
        user_.Load(helper, shellmate::kFavoritesUser);
        all_.Load(helper, shellmate::kFavoritesAllUsers);
        return;
    }
    // The searches are this program's own folder, then the shared one, as the shell helper
    // reads them with its search folder set to this program's.
    shellmate::ResetFavoriteIds(shellmate::kFirstSearchId);
    user_.m_root.m_lstChildren.clear();
    if (helper) user_.LoadPath(shellmate::ResolveProfileFolder(strings::kSearchDirectory, false));
    all_.Load(helper, shellmate::kSearchesAllUsers);
}

void CListsPane::fill(HWND tree, const shellmate::CFavoritesManager& list)
{
    SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    SendMessage(tree, TVM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list.m_hImageList));
    list.m_root.FillTree(tree, TVI_ROOT);
}

void CListsPane::Refresh()
{
    if (!user_tree_ || !all_tree_) return;
    load();
    for (HWND tree : {user_tree_, all_tree_}) {
        tree->widget()->setUpdatesEnabled(false);
        fill(tree, tree == user_tree_ ? user_ : all_);
        tree->widget()->setUpdatesEnabled(true);
    }
}

void CListsPane::on_selection_changed(HWND tree, const NMTREEVIEW& nm)
{
    const auto clear = [tree] { SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, 0); };
    if (nm.action != TVC_BYMOUSE && nm.action != TVC_BYKEYBOARD) {
        // A selection the program made is taken away again.
        if (nm.itemNew.hItem) clear();
        return;
    }
    // The entry must be the one under the pointer: a keyboard step past it picks nothing.
    POINT at{};
    GetCursorPos(&at);
    ScreenToClient(tree, &at);
    TVHITTESTINFO hit{};
    hit.pt = at;
    const auto under = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    const auto* entry = reinterpret_cast<const shellmate::CFavorit*>(nm.itemNew.lParam);
    if (!nm.itemNew.hItem || under != nm.itemNew.hItem || !entry || entry->m_nID == 0) return;
    const UINT id = static_cast<UINT>(entry->m_nID);
    clear();
    if (on_pick)
        on_pick(id);
    else if (frame())
        SendMessage(frame()->hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

}  // namespace rostelx
