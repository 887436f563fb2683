#pragma once
// CVeltaXView: the schedule editor's view, the window in the middle of the main frame. It hosts
// the network view control between the activity toolbar and the layer tabs, attaches the control
// to the open project with the system object, the web companion's browser and the shell helper,
// follows the control's private messages by switching the property pane, turns tab choices into
// current-layer changes, runs Undo and Redo, answers the host-object requests of the control and
// takes the network commands of the command bar first.
#include <platform/com/com_ptr.h>
#include <platform/frame/toolbar.h>
#include <platform/frame/view.h>
#include <platform/ui/control_site.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "layer_tab.h"

struct IProjView;
struct IPlanwork;
struct IQCmdProc;

namespace veltax {

class CMainFrame;
class CVeltaXDoc;
class ViewPanes;

// Set while the view waits for the main frame to handle the WM_USER it posted (the frame then
// notifies the project's views, rebuilds the tabs and clears it); Undo and Redo do nothing
// meanwhile.
extern BOOL RefreshPending;

// Child window ids of the view.
inline constexpr UINT kProjViewId = 0xE900;
inline constexpr UINT kTabPageId = 0xE902;
inline constexpr UINT kLayerTabId = 0xE903;
inline constexpr UINT kActToolBarId = 46;

// Private messages of the network view control to its host.
inline constexpr UINT PVN_NETWORK_CLICK = 1325;
inline constexpr UINT PVN_ITEM_CLICK = 1326;
inline constexpr UINT PVN_HEADER_CLICK = 1327;
inline constexpr UINT PVN_SHOW_PROPERTIES = 1328;
inline constexpr UINT PVN_SHOW_ITEM_PROPERTIES = 1329;
inline constexpr UINT PVN_SHOW_HEADER_PROPERTIES = 1330;
inline constexpr UINT PVN_HYPERLINK_NAVIGATED = 1331;

// Commands of the view (see also view_commands.cpp).
inline constexpr UINT ID_EDIT_UNDO = 57643;
inline constexpr UINT ID_EDIT_REDO = 57644;
inline constexpr UINT ID_LAYER_NEW_CURRENT = 33020;
inline constexpr UINT ID_UNDO_HISTORY = 40188;
inline constexpr UINT ID_LAYER_MENU_NEW = 33017;
inline constexpr UINT ID_LAYER_MENU_DELETE = 33018;
inline constexpr UINT ID_LAYER_MENU_COPY = 33019;
inline constexpr UINT ID_LAYER_MENU_ALIGN = 32940;
inline constexpr UINT ID_LAYER_MENU_PROPERTY = 33038;

// The activity toolbar: the input-mode buttons above the network.
class CVeltaActToolBar : public platform::frame::ToolBar {};

// The browser object of the web companion pane (a new reference); null without a main window,
// pane, wrapper or browser.
platform::ComPtr<IUnknown> GetWebBrowserUnknown();

class CVeltaXView : public platform::frame::View {
public:
    CVeltaXView();
    ~CVeltaXView() override;

    BOOL Create(HWND parent, int id) override;
    void OnInitialUpdate() override;
    void OnUpdate(platform::frame::View* sender, LPARAM hint, void* hint_object) override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // Rebuilds the layer tabs from the document (not inside itself, not without a window).
    void UpdateLayerTabs();

    // ---- handlers (public for the main frame and the tests) ----
    void OnSize(int cx, int cy);
    LRESULT OnChangeActiveTab();
    LRESULT OnRenameTab(int index, std::u16string_view label);
    LRESULT OnControlMessage(UINT msg, WPARAM wp);
    // Whether the WM_NOTIFY was one of the host-object requests (answered or not).
    bool OnHostObjectRequest(WPARAM id, LPARAM request);
    void OnContextMenu(POINT screen);
    void OnEditUndo() { undo_or_redo(true); }
    void OnEditRedo() { undo_or_redo(false); }
    void OnToggleUndoHistory();
    // Puts the whole document on the clipboard (its native file's bytes, and the current
    // layer's CSV as text).
    void CopyDocumentToClipboard();

    // ---- members ----
    platform::ui::ControlWindow m_wndProjView;
    IProjView* m_pProjView = nullptr;  // the control's automation face (held)
    HWND m_wndTabPage = nullptr;
    CVeltaActToolBar m_wndActToolBar;
    CVeltaLayerTab m_wndLayerTab;
    std::uint16_t m_nTabSyncGuard = 0;
    // The selected embedded item: this program embeds none, so it stays null.
    void* m_pSelection = nullptr;

    // The project of the view's document; null when there is none.
    IPlanwork* project() const;
    CVeltaXDoc* document() const;

private:
    std::unique_ptr<ViewPanes> panes_;
    int updating_tabs_ = 0;

    CMainFrame* main_frame() const;
    ViewPanes* panes();
    // Runs the change as one undo step of the project (when it has an undo engine).
    void in_undo_step(const std::function<void()>& change);
    void undo_or_redo(bool undo);
    // Whether the engine holds a step to undo (or redo).
    static bool has_step(IQCmdProc* engine, bool undo);
    void switch_property_pane(int category, int index);
    void show_property_pane_then(int category, int index);
    void request_refresh();
    // The control leaves the progress-line input mode.
    void leave_progress_line_mode();
    void detach_control();
    void register_commands();
    void register_style_commands();
    void update_undo_redo(platform::frame::CommandUI& ui, bool undo);
    short view_mode() const;
    bool has_selection() const;
};

}  // namespace veltax
