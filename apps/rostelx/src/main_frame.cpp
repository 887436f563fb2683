// The main frame (see main_frame.h) and what the document asks of it (rostelx_frame_hooks.h).
#include "main_frame.h"

#include <common/web_search.h>
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/com/variant.h>
#include <platform/frame/app.h>
#include <platform/frame/looks.h>
#include <platform/frame/windows_dialog.h>
#include <platform/ui/menu.h>
#include <platform/ui/qt.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>

#include <algorithm>
#include <presetta/ids.h>
#include <presetta/iveltasystem.h>
#include <shellmate/ids.h>

#include "child_frame.h"
#include "rostelx_app.h"
#include "rostelx_doc.h"
#include "rostelx_frame_hooks.h"
#include "rostelx_ids.h"
#include "rostelx_strings.h"
#include "rostelx_views.h"
#include "web_view.h"
#include "zoom_dialog.h"

namespace rostelx {

using platform::ComPtr;
using platform::frame::CommandUI;

namespace {

// Ties the document windows, the docking panes, the command bar and the status bar together. The
// constructor registers the command handlers and OnCreate later builds the widgets they work on;
// handlers look up the active document window when they run instead of keeping it. Zoom changes go
// through SetZoom, pages opened by command through NavigateActiveWebView, and changed favourites
// or searches through the two refill functions, so that view, menu, pane and status bar stay in
// step. The free functions near the top let document code reach the frame through the
// application's current main window.
constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 200;
// The shell helper's menu numbers of favourites and searches.
constexpr UINT kFavoriteFirst = 3584;
// The two ranges touch but do not overlap: 3839 is the last favourite and 3840 the first search.
// The number alone therefore decides which of the two range handlers in add_frame_commands gets
// the command.
constexpr UINT kFavoriteLast = 3839;
constexpr UINT kSearchFirst = 3840;
constexpr UINT kSearchLast = 4095;

// Makes a new system object on each call and loads the defaults kept under kDefaultsKey into it.
// The result is empty when the object can't be made, so callers test it before use.
ComPtr<IVeltaSystem> load_system()
{
    ComPtr<IVeltaSystem> system;
    if (FAILED(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaSystem,
                                system.put_void())) ||
        !system)
        return {};
    system->LoadDefault(platform::Bstr(strings::kDefaultsKey).get());
    return system;
}

// Folds A to Z and leaves every other character as it is, so "HTTP" becomes "http" while accented
// or full-width letters keep their case. The string is taken by value, so the caller's own is
// untouched.
std::u16string lower(std::u16string s)
{
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
}

}  // namespace

// Null without an application, and also while the frame is still being created, because m_pMainWnd
// is set only after that. Code running inside OnCreate must use this or the pane's frame()
// instead, and other callers have to test the result.
CMainFrame* MainFrame()
{
    auto* app = platform::frame::Application::current();
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}

// Null at any missing step: no main frame, no active document window, or a window whose document
// is of another type.
CRostelXDoc* ActiveDocument()
{
    CMainFrame* main = MainFrame();
    CChildFrame* child = main ? main->ActiveChild() : nullptr;
    return child ? child->document() : nullptr;
}

// ---- hooks of the document ----

void RefreshLibraryPane()
{
    // The window test skips a refresh asked for before the pane has been created.
    if (CMainFrame* main = MainFrame(); main && IsWindow(main->m_wndFileView.hwnd())) main->m_wndFileView.Refresh();
}

void AttachPropertyPane(CRostelXDoc* doc)
{
    CMainFrame* main = MainFrame();
    if (!main) return;
    main->m_wndProperties.AttachDocument(doc);
    main->m_wndProperties.FillItemProperties();
}

// The views that are reset are those of the active window, whichever document is passed; doc
// itself only goes to the property pane. The two agree only if the caller passes the active
// window's document. With no window active the pane is still attached and filled.
void ResetActiveViews(CRostelXDoc* doc)
{
    CMainFrame* main = MainFrame();
    if (!main) return;
    if (CChildFrame* child = main->ActiveChild()) {
        child->ResetViews();
        main->ShowZoom(child->web_view() ? child->web_view()->m_nZoom : 100);
    }
    AttachPropertyPane(doc);
}

void ShowStatusText(const std::u16string& text)
{
    if (CMainFrame* main = MainFrame()) main->m_wndStatusBar.SetPaneText(ID_STATUS_PANE, text);
}

bool OpenAddress(const std::u16string& address)
{
    // Only web addresses leave the program: a file or a program's own scheme never starts
    // anything on the desktop.
    const std::u16string low = lower(address);
    if (!low.starts_with(u"http://") && !low.starts_with(u"https://")) return false;
    return platform::ui::service().open_address(address);
}

// ---- library pane ----

int CLibraryPane::OnCreate()
{
    if (DockingPane::OnCreate() == -1) return -1;
    if (!m_wndFileView.Create(hwnd(), 4)) return -1;
    // The filter is set before the first Refresh, so the first folder shown is already limited to
    // item files.
    m_wndFileView.SetFilter(u".itm");
    Refresh();
    return 0;
}

LRESULT CLibraryPane::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    // A size message that arrives before the file view exists goes to the base class. Afterwards
    // the view is stretched over the whole pane, with the width in the low word of lp and the
    // height in the high word.
    if (msg == WM_SIZE && IsWindow(m_wndFileView.hwnd())) {
        MoveWindow(m_wndFileView.hwnd(), 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    }
    return DockingPane::WindowProc(msg, wp, lp);
}

void CLibraryPane::Refresh()
{
    // The stored location is asked for only while no folder is known; after that the pane keeps
    // its own. An empty or unavailable setting falls back to the process's current directory.
    if (m_strLibraryFolder.empty()) {
        ComPtr<IVeltaSystem> system = load_system();
        platform::Bstr folder;
        if (system) system->get_ItemDataSource(folder.put());
        m_strLibraryFolder = folder.empty() ? QDir::currentPath().toStdU16String() : folder.str();
    }
    // On success the folder is taken back from the view, so the member holds the path as the view
    // gives it. On failure the member is left alone and the next refresh tries the same path
    // again.
    if (m_wndFileView.SelectPath(m_strLibraryFolder)) m_strLibraryFolder = m_wndFileView.current_folder();
}

// ---- main frame ----

CMainFrame::CMainFrame()
{
    // The look is kept as its command id. It is read here because OnCreate applies it before it
    // makes the bars, and with no entry stored the blue look is used.
    if (auto* app = platform::frame::Application::current())
        m_nAppLook = static_cast<int>(
            app->GetProfileInt(apps_common::kLookSection, apps_common::kLookEntry, static_cast<int>(ID_VIEW_APPLOOK_BLUE)));
    // The handlers capture this and reach panes and views only when they run, so they can be
    // registered before any window exists.
    add_frame_commands();
}

CMainFrame::~CMainFrame()
{
    // The pane lets go of its document before the members of the frame are destroyed.
    m_wndProperties.DetachDocument();
    // Menus live in the application's widgets: without the application they are gone already.
    if (QCoreApplication::instance()) destroy_list_menus();
}

void CMainFrame::OnDestroy()
{
    // The hook calls LayoutStatusBar on this frame, so it goes first: a resize during the rest of
    // the teardown then no longer reaches the status bar through it.
    m_sizeHook.reset();
    destroy_list_menus();
    MDIFrameWindow::OnDestroy();
}

void CMainFrame::destroy_list_menus()
{
    // Both OnDestroy and the destructor come here. Each handle is set to null once its menu is
    // destroyed, so the second call finds nothing left and no menu is destroyed twice.
    for (HMENU* menu : {&m_menuFavorites, &m_menuSearches}) {
        if (*menu) DestroyMenu(*menu);
        *menu = nullptr;
    }
}

// Returns -1 as soon as the base, a bar or a pane can't be made. A shell helper that can't be made
// is no failure: the frame opens without it, the two list menus stay empty and the commands that
// need it are disabled.
int CMainFrame::OnCreate()
{
    if (MDIFrameWindow::OnCreate() == -1) return -1;
    platform::frame::apply_look(apps_common::LookOfCommand(m_nAppLook, ID_VIEW_APPLOOK_BLUE));
    if (!m_wndRibbonBar.Create(this)) return -1;
    build_command_bar();
    if (!m_wndStatusBar.Create(this)) return -1;
    m_wndStatusBar.AddPane(ID_STATUS_PANE, strings::kStatusPane, strings::kStatusPane);
    m_wndStatusBar.AddProgressBar(ID_STATUS_PROGRESS, 90, 22, strings::kProgressLabel);
    m_wndStatusBar.AddExtendedPane(ID_ZOOM, strings::kZoomText, strings::kZoomWidest, strings::kZoomLabel);
    // The slider's ends are the same limits that SetZoom clamps to, so no position of the slider
    // is changed by the clamp.
    m_wndStatusBar.AddSlider(ID_ZOOM_SLIDER, 100, kMinZoom, kMaxZoom, 100, strings::kZoomSliderLabel, true);
    // The status bar is laid out again after every resize of the frame.
    m_sizeHook = std::make_unique<apps_common::ResizeHook>(main_window(), [this](int, int) { LayoutStatusBar(); });

    using namespace platform::frame;
    EnableDocking(DOCK_ANY);
    // The shell helper comes first: the favourites and search panes read their lists through it.
    // It keeps the item editors' searches in their own folder.
    if (SUCCEEDED(CoCreateInstance(CLSID_SLMShelHelper, nullptr, CLSCTX_INPROC_SERVER, IID_ISLMShelHelper,
                                   m_pShelHelper.put_void())) &&
        m_pShelHelper)
        m_pShelHelper->put_SearchDirectory(platform::Bstr(strings::kSearchDirectory).get());
    if (!m_wndViewTask.Create(this, strings::kFavoritesPane, ID_VIEW_FAVORITES, DOCK_LEFT, {200, 200})) return -1;
    if (!m_wndViewSearch.Create(this, strings::kSearchPane, ID_VIEW_SEARCH, DOCK_LEFT, {200, 200})) return -1;
    if (!m_wndFileView.Create(this, strings::kLibraryPane, ID_PANE_LIBRARY, DOCK_LEFT, {200, 200})) return -1;
    if (!m_wndProperties.Create(this, strings::kPropertyPane, ID_PANE_PROPERTIES, DOCK_RIGHT, {200, 200})) return -1;
    for (DockingPane* pane : {static_cast<DockingPane*>(&m_wndFileView), static_cast<DockingPane*>(&m_wndViewTask),
                              static_cast<DockingPane*>(&m_wndViewSearch)}) {
        pane->EnableDocking(DOCK_ANY);
        pane->DockToFrame(DOCK_LEFT);
    }
    // The favourites and search panes join the library pane as tabs, so the left side holds one
    // group instead of three panes. BringForward then makes the library the tab in view at the
    // start.
    m_wndViewTask.AttachToTabWnd(&m_wndFileView);
    m_wndViewSearch.AttachToTabWnd(&m_wndFileView);
    m_wndFileView.BringForward();
    m_wndProperties.EnableDocking(DOCK_ANY);
    m_wndProperties.DockToFrame(DOCK_RIGHT);

    LoadAccelerators();
    LayoutStatusBar();
    // This comes last because each refill also refreshes its list pane, and a pane without a
    // window would be skipped.
    if (m_pShelHelper) {
        RefillFavoritesMenu();
        RefillSearchesMenu();
    }
    return 0;
}

void CMainFrame::LoadAccelerators()
{
    const auto key = [](BYTE mods, UINT vk, UINT command) {
        // FVIRTKEY is added to every entry, so vk is a virtual-key code and not a character: 'N'
        // means the N key whether or not Caps Lock is on. mods adds Ctrl, Shift or Alt, and 0
        // means the key alone.
        return ACCEL{static_cast<BYTE>(FVIRTKEY | mods), static_cast<WORD>(vk), static_cast<WORD>(command)};
    };
    // There is no key for redo.
    const ACCEL entries[] = {
        key(FCONTROL, 'N', platform::frame::ID_FILE_NEW), key(FCONTROL, 'O', platform::frame::ID_FILE_OPEN),
        key(FCONTROL, 'S', platform::frame::ID_FILE_SAVE), key(FCONTROL, 'P', ID_FILE_PRINT),
        key(FCONTROL, 'Z', ID_EDIT_UNDO),                  key(FALT, VK_BACK, ID_EDIT_UNDO),
        key(FCONTROL, 'X', ID_EDIT_CUT),                   key(FSHIFT, VK_DELETE, ID_EDIT_CUT),
        key(FCONTROL, 'C', ID_EDIT_COPY),                  key(FCONTROL, VK_INSERT, ID_EDIT_COPY),
        key(FCONTROL, 'V', ID_EDIT_PASTE),                 key(FSHIFT, VK_INSERT, ID_EDIT_PASTE),
        key(0, VK_ESCAPE, ID_ESCAPE),
    };
    // The count comes from the array, so a new key needs only its row. Two rows may name one
    // command, as Ctrl+Z and Alt+Backspace do for undo.
    LoadAccelTable(CreateAcceleratorTable(entries, static_cast<int>(std::size(entries))));
}

void CMainFrame::build_command_bar()
{
    using platform::frame::ButtonElement;
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, platform::frame::ID_FILE_NEW, u"新規作成");
    AppendMenu(file, MF_STRING, platform::frame::ID_FILE_OPEN, u"開く");
    AppendMenu(file, MF_STRING, ID_FILE_OPEN_JSON, u"開く (JSON形式)");
    AppendMenu(file, MF_STRING, platform::frame::ID_FILE_SAVE, u"上書き保存");
    AppendMenu(file, MF_STRING, platform::frame::ID_FILE_SAVE_AS, u"名前を付けて保存");
    AppendMenu(file, MF_STRING, ID_FILE_SAVE_JSON, u"名前を付けて保存 (JSON形式)");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, platform::frame::ID_FILE_CLOSE, u"閉じる");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, platform::frame::ID_FILE_MRU_FILE1, u"最近使ったドキュメント");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, platform::frame::ID_APP_EXIT, u"Rostelの終了");
    m_wndRibbonBar.SetApplicationMenu(file, strings::kFileMenu);

    // Buttons with a caption alone (the home category's: a picture beside each would take the
    // room of the captions of データ編集 even at 1600 pixels, and the bar is one button high, so
    // its panels stand in no empty room), or with a small picture of the suite's icon set beside
    // the caption (the other categories, which have the room). Each picture gets an image index
    // of its own in its category.
    int next_picture = 0;
    // The add function below captures this by reference and sets a picture on whatever category it
    // points to at that moment. It must be moved on before the buttons of a new category are
    // added, or their pictures land in the previous one.
    platform::frame::CommandCategory* category = nullptr;
    auto add = [&](platform::frame::CommandPanel* panel, UINT id, const char16_t* text,
                   const char16_t* icon = nullptr) {
        // -1 stands for a button without a picture, which uses up no index. The counter is not
        // reset between categories: the browser panel takes 0 and 1, favourites 2 to 4, searches 5
        // to 7, and the help category goes on from 8.
        int image = -1;
        if (icon) {
            category->SetIcon(next_picture, platform::ui::suite_icon(icon));
            image = next_picture++;
        }
        return panel->Add(std::make_unique<ButtonElement>(id, text, image));
    };
    platform::frame::CommandCategory* home = m_wndRibbonBar.AddCategory(strings::kCategoryHome);
    category = home;
    auto* clip = home->AddPanel(strings::kPanelClipboard);
    // 貼り付け replaces the selected item and its branch: its tip says so (and the status bar
    // after it ran).
    add(clip, ID_EDIT_PASTE, u"貼り付け")->SetToolTip(strings::kPasteReplaceTip);
    add(clip, ID_EDIT_CUT, u"切り取り");
    add(clip, ID_EDIT_COPY, u"コピー");
    add(clip, ID_EDIT_PASTE_ADD, u"追加貼り付け")->SetToolTip(strings::kPasteAddTip);
    auto* history = home->AddPanel(strings::kPanelHistory);
    add(history, ID_EDIT_UNDO, u"元に戻す");
    add(history, ID_EDIT_REDO, u"やり直し");
    auto* edit = home->AddPanel(strings::kPanelEdit);
    add(edit, ID_ITEM_ADD, u"追加");
    add(edit, ID_ITEM_ADD_SIBLING, u"同一レベル追加");
    add(edit, ID_ITEM_DELETE, u"削除");
    // Its label follows the current item (展開, 隠す, 展開／隠す): the button keeps the width of
    // the widest, so that moving between a folder and a leaf moves no button of the bar.
    add(edit, ID_ITEM_TOGGLE, strings::kToggle)->SetLabels({strings::kToggle, strings::kExpand, strings::kHide});
    add(edit, ID_ITEM_MOVE_PARENT, u"上層");
    add(edit, ID_ITEM_MOVE_CHILD, u"下層");
    add(edit, ID_ITEM_MOVE_PREV, u"前へ");
    add(edit, ID_ITEM_MOVE_NEXT, u"次へ");
    add(edit, ID_SHOW_PROPERTIES, u"プロパティ");
    auto* library = home->AddPanel(strings::kPanelLibrary);
    add(library, ID_LIBRARY_LOCATION, u"所在");
    add(library, ID_LIBRARY_INSERT, u"挿入");
    auto* view = home->AddPanel(strings::kPanelView);
    add(view, ID_VIEW_PROPERTIES, u"プロパティ ビュー");
    add(view, ID_VIEW_LIBRARY, u"ライブラリ ビュー");
    add(view, ID_VIEW_FAVORITES, u"お気に入りビュー");
    add(view, ID_VIEW_SEARCH, u"検索ビュー");
    // ドキュメント opens the windows dialog; its menu makes a new item master.
    auto* documents =
        view->Add(std::make_unique<platform::frame::MenuButtonElement>(ID_WINDOW_MANAGER, u"ドキュメント"));
    documents->AddButton(ID_NEW_DOCUMENT, u"新規ドキュメント");
    documents->SetDefaultCommand(true);
    auto* looks = home->AddPanel(strings::kPanelStyle);
    // Each id here has to lie between ID_VIEW_APPLOOK_FIRST and ID_VIEW_APPLOOK_LAST, because the
    // handler and the radio mark are registered for that range. An id outside it would give a box
    // that does nothing.
    const std::pair<UINT, const char16_t*> look_commands[] = {
        {ID_VIEW_APPLOOK_BLUE, u"ブルー(&B)"},
        {ID_VIEW_APPLOOK_BLACK, u"ブラック(&L)"},
        {ID_VIEW_APPLOOK_SILVER, u"シルバー(&S)"},
        {ID_VIEW_APPLOOK_AQUA, u"アクア(&A)"},
    };
    for (const auto& [id, text] : look_commands)
        looks->Add(std::make_unique<platform::frame::CheckBoxElement>(id, text));

    platform::frame::CommandCategory* sky = m_wndRibbonBar.AddCategory(strings::kCategorySkyloom);
    category = sky;
    auto* browser = sky->AddPanel(strings::kPanelBrowser);
    add(browser, ID_ZOOM, u"ズーム", u"zoom-in");
    add(browser, ID_FILE_PRINT, u"印刷", u"pane-print");
    auto* favorites = sky->AddPanel(strings::kPanelFavorites);
    add(favorites, ID_FAVORITE_ADD, u"追加", u"favorite-add");
    add(favorites, ID_FAVORITE_ORGANIZE, u"管理", u"favorite-organize");
    add(favorites, ID_FAVORITE_LIST, u"登録リスト", u"list-registered");
    auto* searches = sky->AddPanel(strings::kPanelSearch);
    add(searches, ID_SEARCH_ADD, u"追加", u"nav-search");
    add(searches, ID_SEARCH_ORGANIZE, u"管理", u"favorite-organize");
    add(searches, ID_SEARCH_LIST, u"登録リスト", u"list-registered");

    platform::frame::CommandCategory* help = m_wndRibbonBar.AddCategory(strings::kCategoryHelp);
    category = help;
    auto* docs = help->AddPanel(strings::kPanelDocuments);
    add(docs, ID_HELP_MANUAL, u"マニュアル", u"help-manual");
    add(docs, ID_HELP_SERVICE, u"サービスサイト", u"web-site");
    add(docs, ID_HELP_TECH, u"テクニカルサイト", u"help-tech");
    auto* other = help->AddPanel(strings::kPanelOther);
    add(other, ID_HELP_FAQ, u"お問合せ先", u"help-support");
    add(other, ID_HELP_JSON, u"JSON情報", u"help-json");
    add(other, ID_APP_ABOUT, u"Rostel 詳細情報", u"help-version");
    // The pictures the panels show when the window is too narrow for them and each folds into a
    // button: the picture of the panel's main command, or one drawn for the panel.
    const struct {
        const char16_t* category;
        const char16_t* panel;
        const char16_t* icon;
    } panel_pictures[] = {
        {strings::kCategoryHome, strings::kPanelClipboard, u"edit-paste"},
        {strings::kCategoryHome, strings::kPanelHistory, u"edit-undo"},
        {strings::kCategoryHome, strings::kPanelEdit, u"property-expand"},
        {strings::kCategoryHome, strings::kPanelLibrary, u"pane-library"},
        {strings::kCategoryHome, strings::kPanelView, u"pane-property"},
        {strings::kCategoryHome, strings::kPanelStyle, u"app-look"},
        {strings::kCategorySkyloom, strings::kPanelBrowser, u"web-site"},
        {strings::kCategorySkyloom, strings::kPanelFavorites, u"nav-favorites"},
        {strings::kCategorySkyloom, strings::kPanelSearch, u"nav-search"},
        {strings::kCategoryHelp, strings::kPanelDocuments, u"help-manual"},
        {strings::kCategoryHelp, strings::kPanelOther, u"help-support"},
    };
    // Panels are found by their captions, so the table has to use the same strings as AddCategory
    // and AddPanel above, and this has to run after the panels have been added.
    for (const auto& p : panel_pictures)
        m_wndRibbonBar.SetPanelImage(p.category, p.panel, platform::ui::suite_icon(p.icon));
    // The layout is worked out once, when all buttons and pictures are in place, and the home
    // category is then put in front.
    m_wndRibbonBar.RecalcLayout();
    m_wndRibbonBar.SetActiveCategory(home);
}

// A command is registered with on_command and, where its state can change, on_update for its
// enabled or checked look. Disabling alone is not relied on: the list panes and track_list_menu
// send WM_COMMAND straight to the frame, so handlers that need a document window, a view or the
// shell helper test for it again.
void CMainFrame::add_frame_commands()
{
    on_command_range(ID_VIEW_APPLOOK_FIRST, ID_VIEW_APPLOOK_LAST, [this](UINT id) { OnApplicationLook(id); });
    on_update_range(ID_VIEW_APPLOOK_FIRST, ID_VIEW_APPLOOK_LAST,
                    [this](CommandUI& ui) { ui.SetRadio(m_nAppLook == static_cast<int>(ui.m_nID)); });
    on_command(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    on_command(ID_VIEW_LIBRARY, [this] { TogglePane(m_wndFileView); });
    on_update(ID_VIEW_LIBRARY, [this](CommandUI& ui) { ui.SetCheck(m_wndFileView.IsVisible() ? 1 : 0); });
    on_command(ID_VIEW_PROPERTIES, [this] { TogglePane(m_wndProperties); });
    on_command(ID_VIEW_FAVORITES, [this] { TogglePane(m_wndViewTask); });
    on_update(ID_VIEW_FAVORITES, [this](CommandUI& ui) { ui.SetCheck(m_wndViewTask.IsVisible() ? 1 : 0); });
    on_command(ID_VIEW_SEARCH, [this] { TogglePane(m_wndViewSearch); });
    on_update(ID_VIEW_SEARCH, [this](CommandUI& ui) { ui.SetCheck(m_wndViewSearch.IsVisible() ? 1 : 0); });
    on_update(ID_VIEW_PROPERTIES, [this](CommandUI& ui) { ui.SetCheck(m_wndProperties.IsVisible() ? 1 : 0); });
    on_command(ID_SHOW_PROPERTIES, [this] {
        // A second request for a pane already in view beeps; the pane is brought forward anyway.
        if (m_wndProperties.IsVisible()) MessageBeep(MB_OK);
        m_wndProperties.ShowPane(true, false, true);
    });
    on_command(ID_WINDOW_MANAGER, [this] {
        platform::frame::WindowsDialog dialog(this);
        dialog.DoModal(hwnd());
    });
    on_command(ID_LIBRARY_LOCATION, [this] { OnLibraryLocation(); });
    on_update(ID_LIBRARY_LOCATION, [this](CommandUI& ui) { ui.Enable(m_wndFileView.IsVisible()); });
    // The pane is shown even when there is no document to save. The listing is read again only
    // after a save that succeeded, so that the saved file appears in it.
    on_command(ID_LIBRARY_INSERT, [this] {
        m_wndFileView.ShowPane(true, false, true);
        CRostelXDoc* doc = ActiveDocument();
        if (doc && doc->DoSave(nullptr)) RefreshLibraryPane();
    });
    on_update(ID_LIBRARY_INSERT, [](CommandUI& ui) { ui.Enable(ActiveDocument() != nullptr); });
    on_command(ID_ZOOM_SLIDER, [this] { SetZoom(m_wndStatusBar.GetSliderPos(ID_ZOOM_SLIDER)); });
    on_update(ID_ZOOM_SLIDER, [this](CommandUI& ui) { ui.Enable(ActiveChild() != nullptr); });
    on_command(ID_ZOOM, [this] {
        CChildFrame* child = ActiveChild();
        apps_common::OpticalZoomDlg dlg;
        // The dialog starts from the active view's zoom, or from 100 when there is no view.
        dlg.m_nZoom = child && child->web_view() ? child->web_view()->m_nZoom : 100;
        if (QWidget* pane = m_wndStatusBar.element(ID_ZOOM)) {
            // QRect's right() and bottom() name the last pixel inside, while a RECT ends one past
            // it, hence the added 1. A pane at left 300 and 80 wide has right() 379 and gives 380.
            // Without the 1 the dialog would open one pixel too high, over the pane's last row.
            const QRect r(pane->mapToGlobal(QPoint(0, 0)), pane->size());
            dlg.m_rcPane = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        }
        // The dialog's m_nZoom can have changed even when it was cancelled, so the value is used
        // only after OK.
        if (dlg.DoModal(hwnd()) == IDOK) SetZoom(dlg.m_nZoom);
    });
    on_update(ID_ZOOM, [this](CommandUI& ui) { ui.Enable(ActiveChild() != nullptr); });
    on_command(ID_FILE_PRINT, [this] {
        // Row 1, column 0 of the inner splitter is the web view, which this makes the active pane.
        if (CChildFrame* child = ActiveChild(); child && child->m_pInner) child->m_pInner->SetActivePane(1, 0);
    });
    on_update(ID_FILE_PRINT, [this](CommandUI& ui) { ui.Enable(ActiveChild() != nullptr); });
    // Takes the command that the Escape key sends and does nothing with it.
    on_command(ID_ESCAPE, [] {});
    // The text sizes of the page: kept as the commands of a document window, with the middle
    // size checked; with no page in the window they change nothing.
    on_command_range(ID_TEXT_SIZE_FIRST, ID_TEXT_SIZE_LAST, [](UINT) {});
    on_update_range(ID_TEXT_SIZE_FIRST, ID_TEXT_SIZE_LAST, [this](CommandUI& ui) {
        ui.Enable(ActiveChild() != nullptr);
        ui.SetCheck(ui.m_nID == ID_TEXT_SIZE_MIDDLE ? 1 : 0);
    });
    on_command(ID_NEW_DOCUMENT, [] {
        AfxMessageBox(strings::kNewDocumentNote, MB_OK | MB_ICONINFORMATION);
        if (auto* app = platform::frame::Application::current()) app->OnFileNew();
    });
    on_command(platform::frame::ID_FILE_CLOSE, [] {
        // The document is closed only if SaveModified returns true; otherwise the window stays
        // open with its changes.
        if (CRostelXDoc* doc = ActiveDocument(); doc && doc->SaveModified()) doc->OnCloseDocument();
    });
    // A favourite's or a search's entry: its address (a search's with its parameters filled in
    // from the current item and the user's input) shows in the active document window's web view.
    on_command_ex(kFavoriteFirst, kFavoriteLast, [this](UINT id) {
        platform::Bstr url;
        if (m_pShelHelper && ActiveWebView() && SUCCEEDED(m_pShelHelper->GetFavoritesURL(LONG(id), url.put())))
            NavigateActiveWebView(url.str());
        // TRUE is returned even when no page was opened, so the command counts as handled either
        // way.
        return TRUE;
    });
    on_command_ex(kSearchFirst, kSearchLast, [this](UINT id) {
        // The view is tested before the address is built, because SearchAddress may ask the user
        // for input, which would be pointless with nowhere to show the page.
        if (!ActiveWebView()) return TRUE;
        const std::u16string address = SearchAddress(id);
        if (!address.empty()) NavigateActiveWebView(address);
        return TRUE;
    });
    // The favourites' and searches' commands want the shell helper and a document window; adding
    // takes the active web view's page.
    const auto helper_and_window = [this](CommandUI& ui) { ui.Enable(m_pShelHelper && ActiveChild()); };
    const auto helper_and_view = [this](CommandUI& ui) { ui.Enable(m_pShelHelper && ActiveWebView()); };
    on_command(ID_FAVORITE_ADD, [this] { AddCurrentPage(false); });
    on_update(ID_FAVORITE_ADD, helper_and_view);
    on_command(ID_SEARCH_ADD, [this] { AddCurrentPage(true); });
    on_update(ID_SEARCH_ADD, helper_and_view);
    on_command(ID_FAVORITE_ORGANIZE, [this] {
        // The comparison is with S_OK itself, so any other success code, such as S_FALSE, leaves
        // the menu and the pane as they are.
        if (m_pShelHelper && ActiveChild() && m_pShelHelper->DoOrganizeFavDlg(hwnd()) == S_OK) RefillFavoritesMenu();
    });
    on_update(ID_FAVORITE_ORGANIZE, helper_and_window);
    on_command(ID_SEARCH_ORGANIZE, [this] {
        if (!m_pShelHelper || !ActiveChild()) return;
        // The parameter menu is started afresh before its entries are added. The tokens given
        // here, and the same three in AddCurrentPage, have to match those that SearchAddress
        // replaces; a token known to only one side would stay in the address as plain text.
        m_pShelHelper->InitParamMenu();
        for (auto [text, token] : {std::pair{strings::kParamName, u"%NAME%"}, {strings::kParamUrl, u"%URL%"},
                                   {strings::kParamObjectName, u"%OBJNAME%"}})
            m_pShelHelper->AddParamMenu(platform::Bstr(text).get(), platform::Bstr(token).get());
        if (m_pShelHelper->DoOrganizeSrchDlg(hwnd()) == S_OK && m_pShelHelper) RefillSearchesMenu();
    });
    on_update(ID_SEARCH_ORGANIZE, helper_and_window);
    on_command(ID_FAVORITE_LIST, [this] { track_list_menu(m_menuFavorites); });
    on_update(ID_FAVORITE_LIST, helper_and_window);
    on_command(ID_SEARCH_LIST, [this] { track_list_menu(m_menuSearches); });
    on_update(ID_SEARCH_LIST, helper_and_window);
    // The help pages and the service's test page show in the active document window's web view;
    // an address the profile leaves empty disables its command.
    const std::pair<UINT, std::u16string CRostelXApp::WebPages::*> pages[] = {
        {ID_HELP_MANUAL, &CRostelXApp::WebPages::ManualPage}, {ID_HELP_SERVICE, &CRostelXApp::WebPages::ServiceSite},
        {ID_HELP_TECH, &CRostelXApp::WebPages::TechSite},     {ID_HELP_FAQ, &CRostelXApp::WebPages::FAQSite},
        {ID_HELP_JSON, &CRostelXApp::WebPages::JsonSpecPage}, {ID_HELP_TEST_PAGE, &CRostelXApp::WebPages::TestPage}};
    // Each handler keeps a pointer to the member and not the address itself. This code runs in the
    // frame's constructor, so the address is read from the application only when the command runs
    // or its state is updated.
    for (const auto& page : pages) {
        const auto member = page.second;
        const UINT id = page.first;
        on_command(id, [this, member] {
            // Does nothing without an active web view or when the address is refused.
            if (CRostelXApp* app = theApp()) NavigateActiveWebView(app->m_pages.*member);
        });
        on_update(id, [member](CommandUI& ui) {
            CRostelXApp* app = theApp();
            ui.Enable(app && !(app->m_pages.*member).empty());
        });
    }
}

void CMainFrame::RefillFavoritesMenu()
{
    if (!m_pShelHelper) return;
    // The old menu is destroyed before its handle is overwritten, since nothing else would destroy
    // it later. With no shell helper this point is not reached and the current menu stays.
    if (m_menuFavorites) DestroyMenu(m_menuFavorites);
    m_menuFavorites = CreatePopupMenu();
    if (m_menuFavorites) m_pShelHelper->CreateFavoritesMenu(reinterpret_cast<LONG_PTR>(m_menuFavorites));
    // The pane's entries carry the same command numbers as the menu's. If only one of the two were
    // rebuilt, a number could stand for one entry in the menu and another in the pane.
    if (IsWindow(m_wndViewTask.hwnd())) m_wndViewTask.Refresh();
}

void CMainFrame::RefillSearchesMenu()
{
    // Without the helper there is nothing to fill a new menu from, so the existing one is kept.
    if (!m_pShelHelper) return;
    if (m_menuSearches) DestroyMenu(m_menuSearches);
    m_menuSearches = CreatePopupMenu();
    if (m_menuSearches) m_pShelHelper->CreateSearchesMenu(reinterpret_cast<LONG_PTR>(m_menuSearches));
    // The search pane follows the menu, so that both show (and number) the same entries.
    if (IsWindow(m_wndViewSearch.hwnd())) m_wndViewSearch.Refresh();
}

void CMainFrame::track_list_menu(HMENU menu)
{
    if (!menu || !ActiveChild()) return;
    POINT at{};
    GetCursorPos(&at);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending it, with 0 for a menu
    // that was dismissed. The frame then sends the command itself, so a choice of 3840 ends in the
    // same search handler as a pick in the search pane.
    const UINT chosen =
        platform::ui::service().track_popup_menu(menu, TPM_RETURNCMD | TPM_LEFTALIGN, at.x, at.y, hwnd());
    if (chosen) SendMessage(hwnd(), WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

// Builds a search's address in two parts, the URL and a parameter text, and fills in the tokens of
// the latter from the current item. An empty result means there is no item or helper, or the
// search could not be read, and the caller then opens nothing.
std::u16string CMainFrame::SearchAddress(UINT id)
{
    CRostelXDoc* doc = ActiveDocument();
    ComPtr<IRostel> item = doc ? doc->CurrentItem() : ComPtr<IRostel>();
    if (!m_pShelHelper || !item) return {};
    platform::Bstr url;
    platform::Variant param;
    if (FAILED(m_pShelHelper->GetSearchesURL(LONG(id), url.put(), param.put()))) return {};
    platform::Bstr name, link, object;
    item->get_Name(name.put());
    item->get_URL(link.put());
    item->get_ObjectName(object.put());
    std::u16string text = param.as_string();
    // The item's values go in before any question is put to the user. As an example, a parameter
    // text "?q=%NAME%" and an item named abc give "?q=abc".
    common::ReplaceFirstEncoded(text, u"%NAME%", name.view());
    common::ReplaceFirstEncoded(text, u"%URL%", link.view());
    common::ReplaceFirstEncoded(text, u"%OBJNAME%", object.view());
    // Each "%INP%" asks in turn; a cancelled question leaves nothing in its place.
    common::ReplaceEachAsked(text, u"%INP%", [this] {
        platform::Bstr typed;
        return m_pShelHelper->DoParamInputDlg(hwnd(), typed.put()) == S_OK ? typed.str() : std::u16string();
    });
    // Tokens are looked for in the parameter text only; one standing in the URL part is left as it
    // is.
    return url.str() + text;
}

void CMainFrame::OnApplicationLook(UINT id)
{
    // The id is stored first, because the radio marks compare it with their own ids and the lines
    // below apply and save it.
    m_nAppLook = static_cast<int>(id);
    platform::frame::apply_look(apps_common::LookOfCommand(m_nAppLook, ID_VIEW_APPLOOK_BLUE));
    // A look can change the size of the bars, so both layouts are redone before the repaint.
    // RDW_UPDATENOW paints at once, children included, instead of waiting for the next paint
    // message.
    m_wndRibbonBar.RecalcLayout();
    RecalcLayout();
    RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    if (auto* app = platform::frame::Application::current())
        app->WriteProfileInt(apps_common::kLookSection, apps_common::kLookEntry, m_nAppLook);
}

void CMainFrame::OnFilePrintSetup()
{
    // The service is made on first use and kept, so that the printer chosen stays the program's.
    if (!m_pPrinterService &&
        (FAILED(CoCreateInstance(presetta::kSpooleryServiceClass, nullptr, CLSCTX_INPROC_SERVER, IID_ISpooleryService,
                                 m_pPrinterService.put_void())) ||
         !m_pPrinterService)) {
        // Leaving the pointer null means the next request tries to make the service again.
        m_pPrinterService = nullptr;
        AfxMessageBox(strings::kNoPrinterService, MB_OK | MB_ICONERROR);
        return;
    }
    // No paper of its own: the dialog starts from the current printer's.
    m_pPrinterService->DoPrintSetup(0, 0, 0);
}

void CMainFrame::RecalcLayout()
{
    // The base sets the frame's new size first, and the status bar's panes are then fitted to it.
    MDIFrameWindow::RecalcLayout();
    LayoutStatusBar();
}

void CMainFrame::LayoutStatusBar()
{
    // A layout can be asked for while the frame has no window, either before creation or during
    // teardown; it is then skipped.
    if (!IsWindow(hwnd())) return;
    apps_common::LayoutStatusBar(m_wndStatusBar, ID_STATUS_PANE, ID_STATUS_PROGRESS, ID_ZOOM);
}

CChildFrame* CMainFrame::ActiveChild() const
{
    // Null when no document window is active or when the active one is of another class. It is
    // looked up on each call, so the result must not be kept over anything that may close or
    // switch windows.
    return dynamic_cast<CChildFrame*>(MDIGetActive());
}

CWebView* CMainFrame::ActiveWebView() const
{
    CChildFrame* child = ActiveChild();
    return child ? child->web_view() : nullptr;
}

// The favourites, searches and help pages all open through here, so the scheme test below covers
// them all. False means no view, a refused address or a navigation that the view reported as
// failed.
bool CMainFrame::NavigateActiveWebView(const std::u16string& address)
{
    CWebView* view = ActiveWebView();
    if (!view) return false;
    // The view shows web pages and the program's own; a file or any other scheme is not opened.
    if (!IsWebViewAddress(address)) return false;
    return view->Navigate(address);
}

void CMainFrame::AddCurrentPage(bool search)
{
    CWebView* view = ActiveWebView();
    if (!m_pShelHelper || !view) return;
    // A view with no current entry gives an empty address, which is still passed on; it is then
    // the helper's result that decides whether anything was added.
    const std::u16string address = view->CurrentEntry().value_or(std::u16string());
    platform::Bstr url(address);
    platform::Variant title(view->BrowserSource());
    HRESULT hr = E_FAIL;
    if (search) {
        m_pShelHelper->InitParamMenu();
        for (auto [text, token] : {std::pair{strings::kParamName, u"%NAME%"}, {strings::kParamUrl, u"%URL%"},
                                   {strings::kParamObjectName, u"%OBJNAME%"}})
            m_pShelHelper->AddParamMenu(platform::Bstr(text).get(), platform::Bstr(token).get());
        // The helper gets both variants by pointer, so the parameter needs one of its own,
        // starting as a copy of the title.
        platform::Variant param(title);
        hr = m_pShelHelper->AddSearch(url.get(), title.ptr(), param.ptr());
    } else {
        hr = m_pShelHelper->AddFavorite(url.get(), title.ptr());
    }
    // Any result other than S_OK shows the message, S_FALSE included, and leaves the menus and
    // panes unchanged.
    if (hr != S_OK) {
        AfxMessageBox(strings::kAddPageRefused, MB_OK | MB_ICONERROR);
        return;
    }
    // The refill rebuilds the menu and its pane, so the new entry appears in both under the same
    // number.
    if (search)
        RefillSearchesMenu();
    else
        RefillFavoritesMenu();
}

// Only the case of no window left is dealt with here. When another window becomes active, its own
// OnMDIActivate attaches the property pane to its document.
void CMainFrame::OnMDIChildActivate(platform::frame::ChildFrame* active, platform::frame::ChildFrame* previous)
{
    MDIFrameWindow::OnMDIChildActivate(active, previous);
    // With the last document window gone the pane has nothing to show.
    if (!active) {
        m_wndProperties.DetachDocument();
        // The fill follows the detaching, so it runs with no document and the last item's
        // properties do not stay on screen.
        m_wndProperties.FillItemProperties();
    }
}

void CMainFrame::TogglePane(platform::frame::DockingPane& pane)
{
    // The state is read from the pane and not kept in the frame. The check marks on the view
    // commands ask IsVisible as well, so they stay right when a pane is closed by other means.
    if (pane.IsVisible())
        pane.ShowPane(false, false, false);
    else
        pane.ShowPane(true, false, true);
}

// Only shows a zoom that a view already has: the view is not touched and the value is not clamped.
// It is used when the active window or its views change; a new zoom goes through SetZoom. The
// doubled percent sign prints one, so 75 shows as "75%".
void CMainFrame::ShowZoom(int zoom)
{
    m_wndStatusBar.SetPaneText(ID_ZOOM, QString::asprintf("%d%%", zoom).toStdU16String());
    m_wndStatusBar.SetSliderPos(ID_ZOOM_SLIDER, zoom);
}

void CMainFrame::SetZoom(int zoom)
{
    // Values outside the limits are brought to the nearer end: 250 becomes 200 and 5 becomes 10.
    // The clamped value is the one that the text, the view and the slider all get.
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    m_wndStatusBar.SetPaneText(ID_ZOOM, QString::asprintf("%d%%", zoom).toStdU16String());
    // Without a document window the text still changes, but there is no view to zoom and the
    // slider is left where it is.
    if (CChildFrame* child = ActiveChild(); child && child->web_view()) {
        child->web_view()->SetZoom(zoom);
        m_wndStatusBar.SetSliderPos(ID_ZOOM_SLIDER, zoom);
    }
}

// Makes the folder now open in the library pane the stored library location. Each way out shows a
// message, and the pane's own folder changes only when the new location has been saved.
void CMainFrame::OnLibraryLocation()
{
    m_wndFileView.ShowPane(true, false, true);
    ComPtr<IVeltaSystem> system = load_system();
    if (!system) {
        AfxMessageBox(strings::kLibraryFailed, MB_OK | MB_ICONERROR);
        return;
    }
    platform::Bstr stored;
    system->get_ItemDataSource(stored.put());
    // This is the folder the user has browsed to in the file view, which can differ from
    // m_strLibraryFolder, the one that Refresh goes back to.
    const std::u16string current = m_wndFileView.m_wndFileView.current_folder();
    // The paths are compared without regard to the case of A to Z, so "Items" and "items" count as
    // the same folder and nothing is saved.
    if (lower(stored.str()) == lower(current)) {
        AfxMessageBox(strings::kLibrarySame, MB_OK | MB_ICONINFORMATION);
        return;
    }
    system->put_ItemDataSource(platform::Bstr(current).get());
    // The new location is set on the object first and then written out; a failed write ends here,
    // before the pane's folder is changed.
    if (FAILED(system->SaveDefault(platform::Bstr(strings::kDefaultsKey).get()))) {
        AfxMessageBox(strings::kLibraryFailed, MB_OK | MB_ICONERROR);
        return;
    }
    // From now on Refresh returns to this folder, without asking the stored setting again.
    m_wndFileView.m_strLibraryFolder = current;
    AfxMessageBox(strings::kLibraryMoved, MB_OK | MB_ICONINFORMATION);
}

}  // namespace rostelx
