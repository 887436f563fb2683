#pragma once
// CMainFrame: the item-master editor's main window: the command bar, the status bar with the
// zoom, the tabs of the document windows, and the library and property panes.
#include <platform/com/com_ptr.h>
#include <platform/frame/command_bar.h>
#include <platform/frame/docking.h>
#include <platform/frame/mdi.h>
#include <platform/frame/status_bar.h>

#include <memory>
#include <string>

#include <presetta/ispooleryservice.h>
#include <shellmate/islmshelhelper.h>

#include "file_view.h"
#include "frame_layout.h"
#include "list_panes.h"
#include "properties_wnd.h"
#include "rostelx_ids.h"

namespace rostelx {

class CChildFrame;
class CWebView;
class CRostelXDoc;

// The library pane: the folder tree over the list of item-master files; a file chosen there
// opens as a document.
class CLibraryPane : public platform::frame::DockingPane {
public:
    int OnCreate() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // Selects the library folder again and lists it.
    void Refresh();
    apps_common::CFileView m_wndFileView;
    std::u16string m_strLibraryFolder;
};

class CMainFrame : public platform::frame::MDIFrameWindow {
public:
    CMainFrame();
    ~CMainFrame() override;

    int OnCreate() override;
    void OnDestroy() override;
    void RecalcLayout() override;
    void OnMDIChildActivate(platform::frame::ChildFrame* active, platform::frame::ChildFrame* previous) override;

    CChildFrame* ActiveChild() const;
    // The active document window's web view (none without a document window or its view).
    CWebView* ActiveWebView() const;
    // Shows the address in the active web view: a web address (http or https) or one of the
    // program's own pages; false for any other address or without an active web view.
    bool NavigateActiveWebView(const std::u16string& address);
    // Adds the active web view's current page to the shell helper's favourites (search: false) or
    // searches (search: true); an error message when the helper refuses it.
    void AddCurrentPage(bool search);
    // The zoom chosen by the slider or the dialog (10..200): shown in the status bar, kept by the
    // active document window.
    void SetZoom(int zoom);
    // Shows a window's zoom in the status bar without changing it.
    void ShowZoom(int zoom);
    // The library location command: the library pane's folder becomes the library folder.
    void OnLibraryLocation();
    // The address a search entry of the shell helper leads to for the active document's current
    // item (empty without a helper, a document window, a current item or the entry).
    std::u16string SearchAddress(UINT id);
    // The shell helper's favourites and searches menus made again (the panes follow).
    void RefillFavoritesMenu();
    void RefillSearchesMenu();
    HMENU favorites_menu() const { return m_menuFavorites; }
    HMENU searches_menu() const { return m_menuSearches; }
    // A look command (210..218): applied at once and kept in the profile for the next start.
    void OnApplicationLook(UINT id);
    int app_look() const { return m_nAppLook; }
    // The printer set-up: the printer service's dialog (an error message without the service).
    void OnFilePrintSetup();
    // Places the status pane over the free width and the progress bar 10 pixels left of the zoom.
    void LayoutStatusBar();
    // Shows a hidden pane (activated) or hides a visible one.
    static void TogglePane(platform::frame::DockingPane& pane);

    platform::frame::CommandBar m_wndRibbonBar;
    platform::frame::StatusBar m_wndStatusBar;
    CLibraryPane m_wndFileView;
    CPropertiesWnd m_wndProperties;
    CListsPane m_wndViewTask{false};
    CListsPane m_wndViewSearch{true};
    platform::ComPtr<ISLMShelHelper> m_pShelHelper;

private:
    int m_nAppLook = ID_VIEW_APPLOOK_BLUE;
    platform::ComPtr<ISpooleryService> m_pPrinterService;
    std::unique_ptr<apps_common::ResizeHook> m_sizeHook;
    HMENU m_menuFavorites = nullptr;
    HMENU m_menuSearches = nullptr;
    // Pops up a list menu at the pointer and runs the entry chosen.
    void track_list_menu(HMENU menu);
    void destroy_list_menus();
    void LoadAccelerators();
    void build_command_bar();
    void add_frame_commands();
};

// The program's main frame and the document of its active document window (null for none).
CMainFrame* MainFrame();
CRostelXDoc* ActiveDocument();

}  // namespace rostelx
