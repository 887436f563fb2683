#pragma once
// The schedule editor's main window: the command bar, the status bar, the caption bar for
// progress and result messages, the navigation bar on the left and the docking panes that host
// the component controls around the network view.
#include <platform/com/com_ptr.h>
#include <platform/com/unknown.h>
#include <platform/frame/caption_bar.h>
#include <platform/frame/command_bar.h>
#include <platform/frame/looks.h>
#include <platform/frame/navigation_bar.h>
#include <platform/frame/status_bar.h>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "acts_view.h"
#include "control_host_panes.h"
#include "frame_home.h"
#include "frame_layout.h"
#include "lib_view.h"
#include "nav_pages.h"
#include "pane_attach.h"
#include "property_pane.h"
#include "sub_item_view.h"
#include "tablon_view.h"
#include "web_view.h"

class QFont;
class QObject;
struct IProjView;
struct IVeltaSystem;

namespace veltax {

class CVeltaXView;
enum class AttributeChoices;

// The command bar's pictures of attribute choices (as MakeAttributePictures draws them), drawn
// together when one of them is first painted or asked for a pixmap: most are only seen when
// their list opens.
std::vector<QIcon> AttributePicturesOnDemand(AttributeChoices choices, QSize size);

// The navigation bar.
class COutlookBar : public platform::frame::NavigationBar {};

// The status bar's rule for the static pane and the progress bar, shared with the other editors.
using apps_common::ComputeStatusBarLayout;
using apps_common::StatusBarLayout;

class CMainFrame : public platform::frame::FrameWindow {
public:
    CMainFrame();
    ~CMainFrame() override;

    int OnCreate() override;
    void RecalcLayout() override;
    // The frame's size changed: the status bar is laid out again.
    void OnSize(int cx, int cy);
    // Places the status bar's static pane and progress bar (only while the bar exists).
    void LayoutStatusBar();

    // The frame's initial update: the framework's, then visible floating panes that lie on no
    // monitor are docked back.
    void InitialUpdateFrame(platform::frame::Document* doc, BOOL make_visible) override;
    // The network view lays out its control and layer tabs for the document it shows now.
    void LayOutView();
    // Brings a pane into view. A hidden one is shown and activated, after a Yes/No question with
    // the text when ask is set (No leaves it hidden, still TRUE). Of a visible one, a tabbed
    // pane's tab becomes the active one, a floating pane gets the focus and a docked pane stays as
    // it is. FALSE only for a missing pane.
    BOOL ShowPaneEx(platform::frame::DockingPane* pane, BOOL ask, std::u16string_view question = {});
    // Lays the command bar and the frame out again and repaints the whole frame, its border
    // included, at once; nothing while the frame closes, since it goes with its documents.
    void RepaintFrame();
    // Closing the main frame closes its documents, then the frame itself.
    void OnClose() override;

    // The paper of a kind (0..11: A0..A5, B0..B5 of the JIS series) in 0.1 mm, portrait
    // unless landscape; 0 × 0 for other kinds, which the print form decides.
    SIZE GetPaperSize(int kind, BOOL landscape) const;
    // The selected index of the first list or gallery with the id (its current item when none is
    // selected), -1 when there is none.
    int GetRibbonListSelection(UINT id) const;

    // The profile section of the frame's own settings (ApplicationLook, OutlookAnimation).
    static constexpr char16_t kWorkspaceSection[] = u"Workspace";
    // The smallest size the frame is laid out for.
    static constexpr int kMinWidth = 320, kMinHeight = 480;
    // The default size of the panes' areas at the bottom (height) and at the right (width).
    static constexpr int kDefaultBottomPaneHeight = 260, kDefaultRightPaneWidth = 300;
    static constexpr int kNavigationBarWidth = 250;
    // Shows the main window at start: a first start fills the screen's work area (maximised),
    // later starts keep the placement stored by the last session.
    void ShowAtStart();
    // Whether the last session stored the window's placement (a later start).
    bool PlacedBefore() const;
    // Gives the window the first start's place: the work area of its screen.
    void PlaceForFirstStart();

    // ---- members, in the order they are built ----
    std::vector<platform::frame::NamedColor> m_lstMainColors;
    std::vector<platform::frame::NamedColor> m_lstAdditionalColors;
    std::vector<platform::frame::NamedColor> m_lstStandardColors;

private:
    // The image strips of the bars; declared before the bars, so they outlive them.
    struct ImageStrips {
        std::vector<HIMAGELIST> lists;
        ImageStrips() = default;
        ~ImageStrips();
        ImageStrips(const ImageStrips&) = delete;
        ImageStrips& operator=(const ImageStrips&) = delete;
    } strips_;
    HMENU app_menu_ = nullptr;

public:
    platform::frame::CommandBar m_wndRibbonBar;
    platform::frame::StatusBar m_wndStatusBar;
    CWebView m_wndWebView;
    CPropertiesWnd m_wndProperties;
    CPrintView m_wndPrintView;
    CTablonView m_wndFormView;
    CSubItemView m_wndSubItemView;
    platform::frame::CaptionBar m_wndCaptionBar;
    CActsView m_wndActsView;
    CResView m_wndResView;
    COutlineView m_wndOutlineView;
    COutlookBar m_wndNavigationBar;
    CFolderView m_wndFolderView;
    CLibView m_wndLibView;
    CFavView m_wndFavView;
    CSearchView m_wndSearchView;
    // The web companion's shell helper; null while the program has none (its favourites and
    // searches menus then stay empty).
    platform::ComPtr<IUnknown> m_pShellHelper;
    HMENU m_menuFavorites = nullptr;
    HMENU m_menuSearches = nullptr;
    platform::frame::View* m_pActiveView = nullptr;
    int m_bZoomEnabled = 0;
    // Whether the navigation bar animates its pages (profile OutlookAnimation).
    int m_bOutlookAnimation = 1;

private:
    // Set while the frame closes (its documents closing with it).
    bool m_bClosing = false;

protected:
    // The theme, shade and standard colours of the colour buttons.
    void CreateDocumentColors();
    // The elements of the "ホーム" and "デザイン" categories that are built in code.
    void CreateCodeElements();
    BOOL CreateNavigationBar();
    BOOL CreateDockingWindows();
    // The default places of the panes: each side's panes tabbed together in an area of usable
    // size (a first start, and a start with the layout reset).
    void PlacePanesByDefault();
    void SetDockingWindowIcons();

public:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    // WM_USER after a command changed the selection's attributes (wParam: the window of a pane
    // that refreshed itself, or 0). The active view becomes the current one; with it the
    // project notifies its views and the layer tabs are rebuilt, without it the sub-item pane,
    // the print panel, the property pane and the print-form view are refreshed (but the pane
    // left out). The pending flag is cleared and the property pane is activated when it was
    // editing a value, else the frame.
    void OnRefreshRequest(HWND leave_out);
    // The program's keyboard shortcuts (Ctrl+S saves, Ctrl+Z and Ctrl+Y undo and redo, ...).
    void LoadAccelerators();

private:
    // Whether the print-form pane was shown at the last idle update.
    bool form_pane_was_visible_ = false;
    std::unique_ptr<QObject> size_hook_;
    std::unique_ptr<QObject> wheel_hook_;
    HIMAGELIST add_strip(UINT resource, int item_width, int height, int count);
    // An empty strip for `count` pictures of `size`, kept as long as the frame (filled by
    // fill_picture_strip).
    HIMAGELIST picture_strip(QSize size, int count);
    void build_command_bar();

public:
    // ---- the frame's own commands (frame_commands.cpp) ----
    // Registers the handlers of the frame's own commands (called by the constructor).
    void RegisterFrameCommands();
    // The palette of a look command.
    static platform::frame::Look LookOfCommand(int command);
    void OnApplicationLook(UINT id);
    void OnFileCloseProject();
    // The program shows no print preview window: outside one, printing is the print pane's.
    bool IsPrintPreview() const { return false; }
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnViewPane(UINT id);
    void OnUpdateViewPane(platform::frame::CommandUI& ui);
    void OnViewAreaZoom();
    // Input modes: the control's mode, shown on the mode button.
    void OnInputMode(UINT id);
    void OnUpdateInputMode(platform::frame::CommandUI& ui);
    // Line shapes and styles: the selected activities', else the default for new ones.
    void OnLineAttribute(UINT id);
    void OnUpdateLineAttribute(platform::frame::CommandUI& ui);
    // The activity toolbar's shapes and styles: the default only.
    void OnToolbarLineAttribute(UINT id);
    void OnUpdateToolbarLineAttribute(platform::frame::CommandUI& ui);
    // Closing the project: after the save question the panes let go of it and the document
    // becomes the empty one.
    void OnUpdateFileCloseProject(platform::frame::CommandUI& ui);
    // Lets every pane and the network view control let go of the project.
    void DetachPanes();
    void OnViewDataPane(UINT id);
    void OnUpdateViewDataPane(platform::frame::CommandUI& ui);
    // The zoom follows what the window shows: the print form while its pane is shown with its
    // control, else the network of the active view.
    enum class ZoomTarget { none, form, network };
    ZoomTarget CurrentZoomTarget() const;
    // The zoom text reads the percentage, "%d%%"; the print form (when the pane has its control)
    // shows at it and the slider follows (the form's own zoom commands).
    void SetZoom(int percent);
    // The zoom of what the window shows (the slider, its buttons, the dialog): the print form's as
    // SetZoom, or the network's, which is its screen font size (12 points at 100 %, 6 to 120): a
    // view setting that leaves the project's modified state and undo history as they were.
    void SetViewZoom(int percent);
    // The zoom of what the zoom follows (100 when it gives none).
    int CurrentZoom() const;
    // The network's zoom one step in (delta above 0) or out, as the wheel with Ctrl does.
    void StepNetworkZoom(int delta);
    void OnZoomSlider();
    // The zoom dialog from the current zoom; OK sets its value (nothing without a target).
    void OnZoomDialog();
    // The zoom text and slider show the current zoom (at idle).
    void OnUpdateZoom(platform::frame::CommandUI& ui);
    // The project's activity font in the font dialog; a chosen font becomes the project's as one
    // undo step.
    void OnActivityFont();
    // Adds every font name of the home category's font combo, in its order, to the property as
    // an option; nothing when the command bar has no such combo.
    void FillFontNameOptions(platform::frame::PropertyGridProperty* prop) const;
    // The font dialog: answers whether a font was chosen (the font in and out). Empty: the
    // desktop's font dialog.
    std::function<bool(QFont& font)> m_fnFontDialog;
    // The zoom dialog: answers whether it was confirmed, with the chosen percentage. Empty while
    // the program has no dialog to offer (the command then does nothing).
    std::function<bool(int& percent)> m_fnZoomDialog;
    // The active network view host and its control; null when there is none.
    CVeltaXView* ActiveNetworkView() const;
    IProjView* ActiveControl() const;

    // While the print-form pane stands, the command bar's form commands go to its handlers first.
    BOOL OnCmdMsg(UINT id, platform::frame::CommandCode code, platform::frame::CommandUI* ui) override;
    // ---- panes that follow the project, the web pane, favourites and searches ----
    // The panes by role; the frame's own entries (network control, folder page) are set by the
    // constructor, a pane with content adds itself.
    FramePaneLinks m_paneLinks;
    // The print-form pane as the attachment sees it.
    class FormViewLink final : public FormPaneLink {
    public:
        explicit FormViewLink(CTablonView& pane) : pane_(pane) {}
        bool HasWindow() const override;
        void Attach(platform::frame::Document* doc, IUnknown* project) override;
        void Detach() override;
        platform::ComPtr<IUnknown> Control() const override;
        int GetScale() const override;
        void SetScale(int percent) override;
        bool ShowsWholePage() const override;

    private:
        CTablonView& pane_;
    };
    FormViewLink m_formViewLink{m_wndFormView};
    // The item views pane as the attachment sees it.
    class ActsViewLink final : public ProjectPaneLink {
    public:
        explicit ActsViewLink(CActsView& pane) : pane_(pane) {}
        bool HasWindow() const override;
        void Attach(platform::frame::Document* doc, IUnknown* project) override;
        void Detach() override;

    private:
        CActsView& pane_;
    };
    ActsViewLink m_actsViewLink{m_wndActsView};
    // Attaches the panes to the active view's document (after the framework's initial update).
    void AttachPanesToDocument();
    // The frame goes: the panes let go of the project first.
    void OnDestroy() override;
    // Shows the web companion pane (when enabled) and lets it go to the address.
    void ShowWebPage(std::u16string_view address);
    // The web companion pane goes to the address without being shown; the desktop's browser
    // takes a web page when the pane has no browser. False when nothing was opened.
    bool NavigateWebPane(std::u16string_view address);
    void OnFavorite(UINT id);
    void OnSearch(UINT id);
    void OnHelpLink(UINT id);
    // Refill the favourites and searches menus from the shell helper, then the pages.
    void RebuildFavoritesMenu();
    void RebuildSearchesMenu();
    // The shell helper's searches folder, parameter menu and both menus (frame creation).
    void SetUpShellHelper();
    // The handlers of the favourites, searches, help links, caption bar and options commands.
    void RegisterShellCommands();
    void OnViewCaptionBar();
    void OnOptions();
    // The favourites page's organise command: the helper's organiser, then the menu and page.
    void OnOrganizeFavorites();
    // The folder page and the library page list their current folders again (library_app.cpp).
    void RefreshFilePages();
    // The library commands' elements of the command bar, and the printer set-up and the about
    // box in the application menu (library_app.cpp).
    void AddLibraryElements();

    // ---- the print-form pane's font and colour elements (main_frame_form.cpp) ----
    // The font name and size lists and the bold, italic, underline and strike-out buttons of the
    // design tab's font panel.
    void AddFormFontElements();
    // The update handlers of the font elements, and the pane's hook for a changed selection
    // (called by the constructor).
    void RegisterFormCommands();
    // The font elements are on while a selected element of the form has a font; the style
    // buttons are checked by its style.
    void OnUpdateFormFont(platform::frame::CommandUI& ui);
    // The design tab's font name and size lists and font colour button show the font of the form
    // elements selected in the pane: what they share, nothing where they differ. Each element is
    // set only when what it shows differs, so that idle updates leave a list being typed in alone.
    void SyncFormFontControls();
    // The fill and frame colour buttons and the frame width and type lists show the selected
    // elements' fill, frame colour, line width and line type. With nothing selected the lists lose
    // their choice; the colour buttons keep their colours (the pane switches them off).
    void SyncFormLineControls();
    // The 配置 button (the order of the elements) is on while an element of the form is selected.
    void OnUpdateArrange(platform::frame::CommandUI& ui);
    // At idle: the frame is repainted once the print-form pane was just hidden; the tab shown
    // follows the selection (the design tab the form's, the home tab the network's); the zoom
    // text and slider show the zoom (frame_services.cpp).
    void OnIdleUpdateCmdUI() override;

    // ---- the home category's network commands (frame_home.cpp) ----
    void RegisterHomeCommands();
    // 描画連動 and スマートBOX表示: the control's switch is turned over and kept as the setting.
    void OnInputSwitch(UINT id);
    void OnUpdateInputSwitch(platform::frame::CommandUI& ui);
    // The font of the selected objects: face and size from the combos, the four styles turned
    // over, the colour from the colour button, a size step up or down.
    void OnFontFace();
    void OnFontSize();
    void OnFontStyle(UINT id);
    void OnFontColor();
    void OnFontStep(UINT id);
    void OnUpdateFontCommand(platform::frame::CommandUI& ui);
    // The selected activities' line colour from the colour button.
    void OnLineColor();
    void OnUpdateLineColor(platform::frame::CommandUI& ui);
    // The selected nodes' date text: none or one of the listed formats. FALSE without a view or
    // control.
    BOOL OnNodeDateFormat(UINT id);
    void OnUpdateNodeDateFormat(platform::frame::CommandUI& ui);
    // The node shapes, text positions and the three node switches show the selected nodes'
    // style, else the default for new nodes; a mixed switch shows its third state.
    void OnUpdateNodeStyle(platform::frame::CommandUI& ui);
    // The home tab's elements follow the selection (or show the defaults without one). Each
    // answers how many elements it changed: an element already showing the value is not set
    // again, so that idle cycles leave the lists (and a list being typed in) alone.
    int SyncNetworkFontControls();
    int SyncLineControls();
    int SyncBarControls();
    int SyncNodeControls();
    int SyncCommentControls();
    // The five in order, while the home tab is shown over a project and the view's control.
    int SyncHomeControls();
    // What the home tab's elements follow: the active view's control and project, the defaults.
    HomeSyncSource HomeSource() const;

    // ---- the frame's services (frame_services.cpp) ----
    void RegisterServiceCommands();
    // システム設定: the system defaults' property sheet; only when it is confirmed are the
    // defaults saved, then applied.
    void OnSystemSettings();
    // Brings the open project (or, without one, the default line style) and the views in line
    // with the system defaults.
    void ApplySystemSettings();
    // 週間休日 and 年間休日: the system's holiday libraries (nothing without the system object).
    void OnHolidayMasters(UINT id);
    // The property pane's request after a layer edit: 0 once the project notified its views, -1
    // without a project.
    LRESULT OnDocumentUpdate();
    // The system property sheet: answers S_OK when confirmed. Empty: the system object's own.
    std::function<HRESULT(IVeltaSystem* system, HWND owner)> m_fnSystemProperty;
    // Files the web companion's page among the favourites (named by the page's title) or the
    // searches (named by its address). Without the shell helper the user is told the module
    // failed; without a web pane nothing happens; a page that is no web page is refused with a
    // message. When the helper files it, the menu and the page are rebuilt; any other answer
    // leaves both as they were.
    void AddCurrentPageToFavorites();
    void AddCurrentPageToSearches();
    void OnUpdateAddFavorite(platform::frame::CommandUI& ui);
    void OnUpdateAddSearch(platform::frame::CommandUI& ui);
    // The search page's organise command: the helper's organiser, then the menu and the page.
    void OnOrganizeSearches();
};

}  // namespace veltax
