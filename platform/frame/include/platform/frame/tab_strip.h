#pragma once
// A strip of tabs at the bottom of a window (the layer tabs). A user's choice of tab tells the
// parent window with the registered message AFX_WM_CHANGE_ACTIVE_TAB (wParam: the index); the
// program may suppress that while it rebuilds the tabs. A label renamed in place is set, then
// the parent hears AFX_WM_ON_RENAME_TAB (wParam: the index, lParam: the new label as LPCWSTR) and
// may put another label back.
#include <platform/ui/types.h>

#include <string>

class QLineEdit;
class QTabBar;

namespace platform::frame {

UINT change_active_tab_message();
UINT rename_tab_message();
inline const UINT AFX_WM_CHANGE_ACTIVE_TAB = change_active_tab_message();
inline const UINT AFX_WM_ON_RENAME_TAB = rename_tab_message();

class TabStrip {
public:
    TabStrip() = default;
    ~TabStrip();
    TabStrip(const TabStrip&) = delete;
    TabStrip& operator=(const TabStrip&) = delete;

    BOOL Create(HWND parent, const RECT& rect, UINT id);
    HWND hwnd() const { return hwnd_; }
    QTabBar* bar() const { return bar_; }

    int AddTab(std::u16string_view label);
    void RemoveAllTabs();
    int GetTabsNum() const;
    std::u16string GetTabLabel(int index) const;
    BOOL SetTabLabel(int index, std::u16string_view label);
    // -1 while no tab is active.
    int GetActiveTab() const;
    // Makes the tab active without telling the parent; -1 leaves no tab active (every tab drawn
    // unselected) until the program or the user makes one active again.
    BOOL SetActiveTab(int index);
    // While off, no activation reaches the parent (the program rebuilds the tabs).
    void EnableActivateNotify(bool on) { notify_ = on; }
    bool activate_notify() const { return notify_; }
    void EnableInPlaceEdit(bool on) { rename_ = on; }
    // Starts renaming a tab in place (as a double click does).
    BOOL StartRenameTab(int index);
    // Ends renaming with the new label (as Return in the edit does).
    void FinishRename(std::u16string_view label);
    // Suspends and resumes drawing.
    void SetRedraw(bool on);
    // The tab at a point in the strip's client coordinates, -1 for none.
    int GetTabFromPoint(POINT pt) const;
    // The height of the tab area at the bottom.
    int GetTabAreaHeight() const;
    // Puts the tabs along the bottom edge (after the strip changed size).
    void place_bar();
    // A user's choice of a tab: it becomes active and the parent is told (unless suppressed).
    void choose_tab(int index);

private:
    HWND hwnd_ = nullptr;
    QTabBar* bar_ = nullptr;
    bool notify_ = true;
    bool rename_ = false;
    bool programmatic_ = false;
    bool none_active_ = false;  // the bar keeps a current tab even when none is active
    int renaming_ = -1;
    QLineEdit* editor_ = nullptr;
};

}  // namespace platform::frame
