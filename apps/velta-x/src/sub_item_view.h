#pragma once
// CSubItemView: the docking pane 補助項目. A toolbar on top, the list of the project's sub-item
// masters below it and an item tree under the list, showing the items of the current master (the
// project's own items while the primary item 主項目 is current). The pane follows the project
// through its own change sink; the tree follows the current master only while the pane is
// visible, and a hidden pane catches up at its next paint. A pane made hidden gets its toolbar,
// list and tree when it first shows (every showing binds it again anyway).
#include <platform/com/com_ptr.h>
#include <platform/frame/toolbar.h>
#include <platform/ui/control_site.h>

#include "control_pane.h"
#include "pane_attach.h"

struct IPlanwork;
struct IRostelTreeView;

namespace veltax {

// Child window ids and the toolbar of the pane.
inline constexpr UINT kSubItemListId = 59648;
inline constexpr UINT kSubItemTreeId = 59649;
inline constexpr UINT kSubItemToolBarId = 45;
// The pane's commands.
inline constexpr UINT ID_SUBITEM_ADD = 32895;
inline constexpr UINT ID_SUBITEM_DELETE = 32896;
inline constexpr UINT ID_SUBITEM_PRIMARY = 32897;
inline constexpr UINT ID_SUBITEM_REGISTER = 32809;

class CSubItemView final : public ControlPane, public ProjectPaneLink {
public:
    CSubItemView();
    ~CSubItemView() override;

    int OnCreate() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    // Binds the pane to the project of the main window's active document (unbinding first) and
    // shows its masters and the current master's items.
    void AttachDocument();
    // Lets the tree and the project go and stops listening.
    void DetachDocument();
    // The list of masters again, the current one selected.
    void ReloadList();
    // The tree attached to the current master's items (only while the pane is visible).
    void RefreshItemTree();
    // Places the toolbar, the list and the tree in the client area.
    void AdjustLayout();
    // The tree's mnemonics and accelerators; TRUE when the message was consumed.
    BOOL PreTranslateMessage(MSG* msg);

    // ---- handlers (public for the tests) ----
    void OnSize(int cx, int cy) override;
    void OnShowWindow(bool shown) override;
    void OnSetFocus() override {}
    // The list's selection changed (LVN_ITEMCHANGED).
    void OnListItemChanged(int row, UINT new_state, UINT old_state);
    void OnAddSubItem();
    void OnDeleteSubItem();
    void OnPrimaryItem();
    void OnRegisterLibrary();

    // ---- as the main frame's binding sees the pane ----
    bool HasWindow() const override;
    void Attach(platform::frame::Document* doc, IUnknown* project) override;
    void Detach() override;

    // ---- members ----
    platform::frame::ToolBar m_wndToolBar;
    HWND m_wndList = nullptr;
    platform::ui::ControlWindow m_wndTreeView;
    platform::ComPtr<IPlanwork> m_pPlanwork;
    IRostelTreeView* m_pTreeView = nullptr;  // held
    // The tree was last refreshed while the pane was visible.
    BOOL m_bTreeShown = FALSE;

protected:
    HRESULT OnDocumentChanged(DISPID dispid) override;

private:
    void register_commands();
    // The toolbar, the list and the tree; false when the list or the tree cannot be made.
    bool make_contents();
    void release_tree();
    // The project's current sub-item master, -1 for the primary item (or without a project).
    SHORT current_master() const;
    // Tells every other listener of the project that the current master changed.
    void notify_master_changed();
    // The list is being emptied and filled again.
    bool filling_ = false;
    // Set while a pane made hidden waits to be shown for its contents.
    bool contents_due_ = false;
};

}  // namespace veltax
