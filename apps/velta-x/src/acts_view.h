#pragma once
// CActsView: the docking pane that shows the open project's layers as items, an item tree on the
// left and an item list on the right, both attached to the project's layer collection. The pane
// follows the project through its own change sink: a change re-attaches both controls (at once
// while the pane is visible, on its next showing otherwise) and the project's closing detaches
// them.
#include <platform/ui/control_site.h>

#include "control_pane.h"

struct IRostelTreeView;
struct IRostelListView;

namespace veltax {

// Child window ids of the item pane.
inline constexpr UINT kActsTreeId = 0xE900;
inline constexpr UINT kActsListId = 0xE901;

class CActsView : public ControlPane {
public:
    CActsView();
    ~CActsView() override;

    int OnCreate() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    // Redraws the list while the pane is visible and a main window exists.
    virtual void RefreshView();
    // (Re)attaches both controls to the active project's layers and advises the sink.
    virtual void AttachDocument();
    // Unadvises the sink and detaches both controls.
    void DetachDocument();
    // The list control's mnemonics and accelerators; TRUE when the message was consumed.
    BOOL PreTranslateMessage(MSG* msg);

    // ---- handlers (public for the tests) ----
    void OnSize(int cx, int cy) override;
    void OnShowWindow(bool shown) override;
    void OnSetFocus() override;

    // ---- members ----
    platform::ui::ControlWindow m_wndTreeView;
    IRostelTreeView* m_pTreeView = nullptr;  // held
    platform::ui::ControlWindow m_wndListView;
    IRostelListView* m_pListView = nullptr;  // held
    // A change came while the pane was hidden: the next showing re-attaches.
    bool m_bRefreshOnShow = false;

protected:
    // The project changed (re-attach) or closes (detach).
    HRESULT OnDocumentChanged(DISPID dispid) override;

private:
    void release_controls();
};

}  // namespace veltax
