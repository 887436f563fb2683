// The schedule editor's main window: construction, creation, panes, status bar and paper sizes
// (see main_frame.h; the command bar's elements are built in main_frame_bar.cpp).
#include "main_frame.h"

#include <platform/frame/app.h>
#include <platform/frame/looks.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/menu.h>
#include <platform/ui/monitor.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QCoreApplication>
#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <schedra/iplanwork.h>

#include "doc_commands.h"
#include "globals.h"
#include "main_frame_images.h"
#include "shell_helper_source.h"
#include "velta_app.h"
#include "velta_strings.h"
#include "velta_view.h"
#include "zoom_dialog.h"

namespace veltax {

using platform::frame::DOCK_ANY;
using platform::frame::DOCK_BOTTOM;
using platform::frame::DOCK_LEFT;
using platform::frame::DOCK_RIGHT;
using platform::frame::DOCK_TOP;

namespace {

platform::frame::Look look_of(int command)
{
    return apps_common::LookOfCommand(command, ID_VIEW_APPLOOK_OFF_2007_BLUE);
}

// The wheel with Ctrl over the network view zooms the network through the frame (a view setting),
// before the control would take it as an edit of the project.
class NetworkWheelHook : public QObject {
public:
    explicit NetworkWheelHook(CMainFrame* frame) : frame_(frame) { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel) return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier) || wheel->angleDelta().y() == 0) return false;
        auto* view = dynamic_cast<CVeltaXView*>(frame_->GetActiveView());
        const HWND control = view ? view->m_wndProjView.hwnd() : nullptr;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!IsWindow(control) || !widget || !control->widget()->isAncestorOf(widget)) {
            if (!IsWindow(control) || widget != control->widget()) return false;
        }
        frame_->StepNetworkZoom(wheel->angleDelta().y());
        return true;
    }

private:
    CMainFrame* frame_;
};

}  // namespace

CMainFrame::CMainFrame()
{
    if (CVeltaXApp* app = theApp())
        app->m_nAppLook = static_cast<int>(
            app->GetProfileInt(kWorkspaceSection, u"ApplicationLook", static_cast<int>(ID_VIEW_APPLOOK_OFF_2007_BLUE)));
    // The controls of this system always have the zoom elements' features.
    m_bZoomEnabled = 1;
    RegisterFrameCommands();
    m_paneLinks.form = &m_formViewLink;
    m_paneLinks.acts = &m_actsViewLink;
    m_paneLinks.properties = &m_wndProperties;
    m_paneLinks.outline = &m_wndOutlineView;
    m_paneLinks.graph = &m_wndResView;
    m_paneLinks.print = &m_wndPrintView;
    m_paneLinks.sub_item = &m_wndSubItemView;
    m_paneLinks.web = &m_wndWebView;
    m_wndWebView.SetPropertyPane(&m_wndProperties);
    m_wndProperties.ResetExpandState();
    // Without a shell helper the favourites and searches features stay empty.
    m_pShellHelper = CreateShellHelper();
    RegisterFormCommands();
}

CMainFrame::~CMainFrame()
{
    m_pShellHelper.reset();
    if (m_menuFavorites) DestroyMenu(m_menuFavorites);
    if (m_menuSearches) DestroyMenu(m_menuSearches);
    if (app_menu_) DestroyMenu(app_menu_);
    size_hook_.reset();
    wheel_hook_.reset();
}

CMainFrame::ImageStrips::~ImageStrips()
{
    for (HIMAGELIST list : lists)
        ImageList_Destroy(list);
}

HIMAGELIST CMainFrame::add_strip(UINT resource, int item_width, int height, int count)
{
    HIMAGELIST list = MakeImageStrip(resource, item_width, height, count);
    strips_.lists.push_back(list);
    return list;
}

int CMainFrame::OnCreate()
{
    if (FrameWindow::OnCreate() == -1) return -1;
    CVeltaXApp* app = theApp();
    platform::frame::apply_look(look_of(app ? app->m_nAppLook : ID_VIEW_APPLOOK_OFF_2007_BLUE));
    // The frame is laid out for at least this size, however small the window is made.
    main_window()->setMinimumSize(kMinWidth, kMinHeight);

    if (!m_wndRibbonBar.Create(this)) return -1;
    CreateDocumentColors();
    build_command_bar();

    if (!m_wndStatusBar.Create(this)) return -1;
    m_wndStatusBar.AddPane(ID_STATUSBAR_PANE1, strings::kStatusPane, strings::kStatusPane);
    m_wndStatusBar.AddProgressBar(ID_STATUSBAR_PROGRESS, 90, 22, strings::kProgressLabel);
    m_wndStatusBar.AddExtendedPane(ID_STATUSBAR_ZOOM, strings::kZoomText, strings::kZoomWidest, strings::kZoomLabel);
    m_wndStatusBar.AddSlider(ID_STATUSBAR_ZOOM_SLIDER, 100, 10, 200, 100, strings::kZoomSliderLabel, true);
    LayoutStatusBar();
    // The zoom pane's dialog opens under the pane with the zoom shown; OK gives the new zoom.
    m_fnZoomDialog = [this](int& percent) {
        apps_common::OpticalZoomDlg dlg;
        if (QWidget* pane = m_wndStatusBar.element(ID_STATUSBAR_ZOOM)) {
            const QPoint top_left = pane->mapToGlobal(QPoint(0, 0));
            dlg.m_rcPane =
                RECT{top_left.x(), top_left.y(), top_left.x() + pane->width(), top_left.y() + pane->height()};
        }
        dlg.m_nZoom = percent;
        if (dlg.DoModal(hwnd()) != IDOK) return false;
        percent = dlg.m_nZoom;
        return true;
    };

    // The navigation bar takes the left side; the panes dock at the other three.
    EnableDocking(DOCK_TOP | DOCK_RIGHT | DOCK_BOTTOM);
    if (!CreateNavigationBar()) return -1;

    if (!m_wndCaptionBar.Create(this, ID_VIEW_CAPTION_BAR)) return -1;
    m_wndCaptionBar.SetButton(ResourceString(IDS_CAPTION_BUTTON), ID_TOOLS_OPTIONS,
                              platform::frame::CaptionBar::ALIGN_LEFT);
    m_wndCaptionBar.SetButtonToolTip(ResourceString(IDS_CAPTION_BUTTON_TIP));
    m_wndCaptionBar.SetText(ResourceString(IDS_CAPTION_TEXT), platform::frame::CaptionBar::ALIGN_LEFT);
    m_wndCaptionBar.SetBitmap(MakeCaptionImage(), 0xFFFFFF, ResourceString(IDS_CAPTION_IMAGE_TIP),
                              ResourceString(IDS_CAPTION_IMAGE_TEXT));

    EnableDocking(DOCK_ANY);
    if (!CreateDockingWindows()) return -1;
    for (platform::frame::DockingPane* pane : std::array<platform::frame::DockingPane*, 9>{
             &m_wndPrintView, &m_wndSubItemView, &m_wndWebView, &m_wndProperties, &m_wndFormView, &m_wndSubItemView,
             &m_wndActsView, &m_wndResView, &m_wndOutlineView}) {
        pane->EnableDocking(DOCK_ANY);
        const Qt::DockWidgetArea area = main_window()->dockWidgetArea(pane->dock_widget());
        pane->DockToFrame(area == Qt::BottomDockWidgetArea ? DOCK_BOTTOM : DOCK_RIGHT);
    }

    PlacePanesByDefault();

    m_pActiveView = GetActiveView();
    size_hook_ = std::make_unique<apps_common::ResizeHook>(main_window(), [this](int w, int h) { OnSize(w, h); });
    wheel_hook_ = std::make_unique<NetworkWheelHook>(this);
    LoadAccelerators();
    return 0;
}

BOOL CMainFrame::CreateNavigationBar()
{
    if (!m_wndNavigationBar.Create(this, ResourceString(IDS_SHORTCUTS), ID_VIEW_NAVIGATION, DOCK_LEFT, {250, 0}, true,
                                   false, false))
        return FALSE;
    m_wndNavigationBar.SetImages(add_strip(IDB_NAV_PAGES, 24, 24, 4));
    const HWND bar = m_wndNavigationBar.hwnd();
    struct Page {
        CNavigationPage* page;
        UINT id;
        const char16_t* caption;
    };
    const Page pages[] = {{&m_wndFolderView, ID_PAGE_FOLDER, strings::kPageFolder},
                          {&m_wndLibView, ID_PAGE_LIBRARY, strings::kPageLibrary},
                          {&m_wndFavView, ID_PAGE_FAVORITES, strings::kPageFavorites},
                          {&m_wndSearchView, ID_PAGE_SEARCH, strings::kPageSearch}};
    int image = 0;
    static constexpr const char16_t* kPageIcons[] = {u"nav-folder", u"nav-library", u"nav-favorites", u"nav-search"};
    for (const Page& p : pages) {
        if (!p.page->Create(bar, p.id)) return FALSE;
        const int index = m_wndNavigationBar.AddPage(p.page->hwnd(), p.caption, image);
        m_wndNavigationBar.SetPageIcon(index, SuiteIcon(kPageIcons[image]));
        ++image;
    }
    // The pages' captions can be renamed in place.
    m_wndNavigationBar.EnablePageRenaming(true);
    if (CVeltaXApp* app = theApp())
        m_bOutlookAnimation = static_cast<int>(app->GetProfileInt(kWorkspaceSection, u"OutlookAnimation", 1));
    // The shell helper's search parameters and menus are built only when it exists.
    SetUpShellHelper();
    return TRUE;
}

BOOL CMainFrame::CreateDockingWindows()
{
    struct Pane {
        platform::frame::DockingPane* pane;
        std::u16string_view caption;
        UINT id;
        DWORD side;
        SIZE size;
        bool visible;
    };
    const Pane panes[] = {
        {&m_wndFormView, strings::kPaneForm, ID_VIEW_FORM, DOCK_BOTTOM, {}, false},
        {&m_wndPrintView, strings::kPanePrint, ID_PANE_PRINT, DOCK_RIGHT, {}, false},
        {&m_wndSubItemView, strings::kPaneSubItem, ID_PANE_SUBITEM, DOCK_RIGHT, {}, false},
        {&m_wndActsView, strings::kPaneActList, ID_VIEW_ACTLIST, DOCK_BOTTOM, {}, false},
        {&m_wndResView, strings::kPaneGraph, ID_VIEW_HISTGRAM, DOCK_BOTTOM, {}, false},
        {&m_wndOutlineView, strings::kPaneOutline, ID_VIEW_OUTLINE, DOCK_BOTTOM, {}, false},
        {&m_wndWebView, ResourceString(IDS_WEB_PANE), ID_PANE_WEB, DOCK_BOTTOM, {100, 100}, false},
        {&m_wndProperties, ResourceString(IDS_PROPERTY_PANE), ID_PANE_PROPERTY, DOCK_RIGHT, {200, 200}, true},
    };
    for (const Pane& p : panes)
        if (!p.pane->Create(this, p.caption, p.id, p.side, p.size, p.visible)) return FALSE;
    SetDockingWindowIcons();
    return TRUE;
}

void CMainFrame::PlacePanesByDefault()
{
    // The panes of each side share one tabbed area, so that panes turned on together each get the
    // whole area (a tab each) instead of a narrow column; the areas get a usable size.
    platform::frame::DockingPane* bottom[] = {&m_wndFormView, &m_wndActsView, &m_wndResView, &m_wndOutlineView,
                                              &m_wndWebView};
    platform::frame::DockingPane* right[] = {&m_wndProperties, &m_wndPrintView, &m_wndSubItemView};
    for (std::size_t i = 1; i < std::size(bottom); ++i)
        bottom[i]->AttachToTabWnd(bottom[0]);
    for (std::size_t i = 1; i < std::size(right); ++i)
        right[i]->AttachToTabWnd(right[0]);
    QMainWindow* window = main_window();
    QList<QDockWidget*> bottoms, rights;
    for (auto* p : bottom)
        bottoms.append(p->dock_widget());
    for (auto* p : right)
        rights.append(p->dock_widget());
    window->resizeDocks(bottoms, QList<int>(bottoms.size(), kDefaultBottomPaneHeight), Qt::Vertical);
    window->resizeDocks(rights, QList<int>(rights.size(), kDefaultRightPaneWidth), Qt::Horizontal);
    // The navigation bar keeps its own width on the left.
    window->resizeDocks({m_wndNavigationBar.dock_widget()}, {kNavigationBarWidth}, Qt::Horizontal);
    // The property pane is the one in front on the right.
    m_wndProperties.dock_widget()->raise();
}

bool CMainFrame::PlacedBefore() const
{
    std::vector<BYTE> stored;
    const platform::frame::Application* app = platform::frame::Application::current();
    return app && !app->profile_key().empty() && app->GetProfileBinary(app->layout_section(), u"Placement", stored) &&
           !stored.empty();
}

void CMainFrame::PlaceForFirstStart()
{
    // The first start fills the work area of the screen the window is on.
    QMainWindow* window = main_window();
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) window->setGeometry(screen->availableGeometry());
}

void CMainFrame::ShowAtStart()
{
    QMainWindow* window = main_window();
    if (!window) return;
    if (PlacedBefore()) {
        // A later start: the placement of the last session (restored with the layout), maximised or
        // not as it was.
        window->show();
        return;
    }
    PlaceForFirstStart();
    window->showMaximized();
}

void CMainFrame::SetDockingWindowIcons()
{
    // This system always shows the high-colour icons.
    m_wndPrintView.SetIcon(MakePaneIcon(IDI_PRINT_PANE));
    for (platform::frame::DockingPane* pane :
         std::array<platform::frame::DockingPane*, 4>{&m_wndFormView, &m_wndActsView, &m_wndResView, &m_wndOutlineView})
        pane->SetIcon(MakePaneIcon(IDI_DATA_PANE));
    m_wndSubItemView.SetIcon(MakePaneIcon(IDI_SUBITEM_PANE));
    m_wndWebView.SetIcon(MakePaneIcon(IDI_WEB_PANE));
    m_wndProperties.SetIcon(MakePaneIcon(IDI_PROPERTY_PANE));
}

void CMainFrame::InitialUpdateFrame(platform::frame::Document* doc, BOOL make_visible)
{
    // A project without a file yet goes by its own name, which a save proposes as the file name.
    if (auto* view = dynamic_cast<CVeltaXView*>(GetActiveView()); doc && doc->GetPathName().empty() && view)
        if (IPlanwork* project = view->project()) {
            platform::Bstr name;
            if (SUCCEEDED(project->get_Name(name.put())) && !name.view().empty()) doc->SetTitle(name.view());
        }
    // The window shown here for the first time at a first start is laid out at once in the size
    // it is shown in then (ShowAtStart), not first in its own size and then in that one.
    if (QMainWindow* window = main_window();
        make_visible && window && !window->isVisible() && g_bStartup && !PlacedBefore())
        PlaceForFirstStart();
    FrameWindow::InitialUpdateFrame(doc, make_visible);
    AttachPanesToDocument();
    DockOffscreenPanes();
    LayOutView();
}

void CMainFrame::LayOutView()
{
    // However the document arrived (opened, restored, new), the network view lays out its
    // control and tabs for it at once, not at the next resize.
    auto* view = dynamic_cast<CVeltaXView*>(GetActiveView());
    if (!view || !IsWindow(view->hwnd())) return;
    view->UpdateLayerTabs();
    RECT rc{};
    GetClientRect(view->hwnd(), &rc);
    SendMessage(view->hwnd(), WM_SIZE, 0, MAKELPARAM(rc.right, rc.bottom));
    if (const HWND control = view->m_wndProjView.hwnd(); IsWindow(control)) {
        RECT cr{};
        GetClientRect(control, &cr);
        SendMessage(control, WM_SIZE, 0, MAKELPARAM(cr.right, cr.bottom));
        InvalidateRect(control, nullptr, TRUE);
    }
}

BOOL CMainFrame::ShowPaneEx(platform::frame::DockingPane* pane, BOOL ask, std::u16string_view question)
{
    if (!pane || !pane->dock_widget()) return FALSE;
    if (!pane->IsVisible()) {
        if (ask && AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return TRUE;
        pane->ShowPane(true, false, true);
        RecalcLayout();
        return TRUE;
    }
    // Bringing forward raises a tabbed pane's tab and gives a floating one the focus; a docked
    // pane already in view is left as it is.
    if (pane->IsTabbed() || pane->IsFloating()) pane->BringForward();
    return TRUE;
}

void CMainFrame::OnClose()
{
    // A close refused (a question about changes cancelled) leaves the frame as it was.
    const bool was = m_bClosing;
    m_bClosing = true;
    FrameWindow::OnClose();
    m_bClosing = was;
}

void CMainFrame::RepaintFrame()
{
    // The documents close as the program ends: the window goes with them, and rebuilding the
    // command bar and painting the frame for them would only delay the end.
    if (m_bClosing) return;
    m_wndRibbonBar.RecalcLayout();
    RecalcLayout();
    // The frame's border is repainted with it (RDW_FRAME): the window system draws it.
    RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CMainFrame::RecalcLayout()
{
    FrameWindow::RecalcLayout();
    LayoutStatusBar();
}

void CMainFrame::OnSize(int, int)
{
    LayoutStatusBar();
}

void CMainFrame::LayoutStatusBar()
{
    if (!IsWindow(hwnd())) return;
    apps_common::LayoutStatusBar(m_wndStatusBar, ID_STATUSBAR_PANE1, ID_STATUSBAR_PROGRESS, ID_STATUSBAR_ZOOM);
}

SIZE CMainFrame::GetPaperSize(int kind, BOOL landscape) const
{
    // Portrait width and height in 0.1 mm: A0..A5, then B0..B5 of the JIS series.
    static constexpr SIZE kPapers[] = {{8400, 11880}, {5940, 8400}, {4200, 5940},   {2970, 4200},
                                       {2100, 2970},  {1485, 2100}, {10280, 14560}, {7280, 10280},
                                       {5140, 7280},  {3640, 5140}, {2570, 3640},   {1820, 2570}};
    if (kind < 0 || kind >= static_cast<int>(std::size(kPapers))) return SIZE{0, 0};
    const SIZE paper = kPapers[kind];
    return landscape ? SIZE{paper.cy, paper.cx} : paper;
}

int CMainFrame::GetRibbonListSelection(UINT id) const
{
    return m_wndRibbonBar.GetListSelection(id);
}

LRESULT CMainFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_USER) {
        OnRefreshRequest(reinterpret_cast<HWND>(wp));
        return 0;
    }
    if (msg == QFX_WM_ON_DOCUMENT_UPDATE && msg != 0) return OnDocumentUpdate();
    return FrameWindow::WindowProc(msg, wp, lp);
}

void CMainFrame::LoadAccelerators()
{
    const auto key = [](char letter, UINT command) {
        return ACCEL{static_cast<BYTE>(FVIRTKEY | FCONTROL), static_cast<WORD>(letter), static_cast<WORD>(command)};
    };
    const ACCEL entries[] = {
        key('N', platform::frame::ID_FILE_NEW), key('O', ID_FILE_OPEN_DLG),
        key('S', platform::frame::ID_FILE_SAVE), key('P', 57607 /* print */),
        key('Z', ID_EDIT_UNDO),                 key('Y', ID_EDIT_REDO),
        key('X', 57635 /* cut */),              key('C', 57634 /* copy */),
        key('V', 57637 /* paste */),            key('A', 33054 /* select all */),
        key('J', 40185 /* JSON export */),
    };
    LoadAccelTable(CreateAcceleratorTable(entries, static_cast<int>(std::size(entries))));
}

platform::frame::Look CMainFrame::LookOfCommand(int command)
{
    return look_of(command);
}

BOOL CMainFrame::OnCmdMsg(UINT id, platform::frame::CommandCode code, platform::frame::CommandUI* ui)
{
    // The update of a command on the form while its control waits for its first need is no
    // need of it: the design tab showing the command is behind (in front, the control is made
    // before the updates), and the command shows off as on a pane without a control.
    const bool form_display = (id >= doc_cmd::kFormFull && id <= doc_cmd::kFormCenterLine) || id == doc_cmd::kFormMultiPaper;
    if (code == platform::frame::CommandCode::update && m_wndFormView.ControlDue() &&
        (CTablonView::IsFormCommand(id) || form_display)) {
        if (ui) {
            ui->Enable(FALSE);
            ui->SetCheck(0);
        }
        return TRUE;
    }
    if (CTablonView::IsFormCommand(id) && IsWindow(m_wndFormView.hwnd())) {
        // Running a form command is its first need.
        if (code == platform::frame::CommandCode::command) m_wndFormView.Control();
        if (m_wndFormView.dispatch_own(id, code, ui)) return TRUE;
    }
    // Ctrl+X, Ctrl+C and Ctrl+V cut, copy and paste on the print form while its pane holds the focus.
    if (HWND pane = m_wndFormView.hwnd(); IsWindow(pane)) {
        const UINT form_id = id == 57635 ? tablon_cmd::kCut : id == 57634 ? tablon_cmd::kCopy
                                                            : id == 57637 ? tablon_cmd::kPaste : 0;
        const HWND focus = GetFocus();
        if (form_id && focus && (focus == pane || IsChild(pane, focus)) && m_wndFormView.dispatch_own(form_id, code, ui))
            return TRUE;
    }
    return FrameWindow::OnCmdMsg(id, code, ui);
}

// ---- the print-form pane's part in the attachment ----

bool CMainFrame::FormViewLink::HasWindow() const
{
    return IsWindow(pane_.hwnd());
}

void CMainFrame::FormViewLink::Attach(platform::frame::Document*, IUnknown*)
{
    // The pane finds the active project itself (and lets go of the one before).
    pane_.AttachDocument();
}

void CMainFrame::FormViewLink::Detach()
{
    pane_.UnadviseDocumentSink();
}

platform::ComPtr<IUnknown> CMainFrame::FormViewLink::Control() const
{
    // Asking for the control is its need: a pane made hidden makes it now.
    platform::ComPtr<IUnknown> control;
    if (ITablonView* view = pane_.Control()) view->QueryInterface(IID_IUnknown, control.put_void());
    return control;
}

int CMainFrame::FormViewLink::GetScale() const
{
    SHORT scale = 0;
    if (!pane_.m_pTablonView || FAILED(pane_.m_pTablonView->get_Scale(&scale))) return 0;
    return scale;
}

void CMainFrame::FormViewLink::SetScale(int percent)
{
    ITablonView* view = pane_.m_pTablonView;
    if (!view) return;
    view->put_Scale(static_cast<SHORT>(std::clamp(percent, 1, 1000)));
    view->Refresh();
}

bool CMainFrame::FormViewLink::ShowsWholePage() const
{
    LONG full = 0;
    return pane_.m_pTablonView && SUCCEEDED(pane_.m_pTablonView->get_Full(&full)) && full != 0;
}

// ---- the item views pane's part in the attachment ----

bool CMainFrame::ActsViewLink::HasWindow() const
{
    return IsWindow(pane_.hwnd());
}

void CMainFrame::ActsViewLink::Attach(platform::frame::Document*, IUnknown*)
{
    // The pane shows the active project (and lets go of the one before). Its item tree and list
    // only show it: a hidden pane lets the one before go and takes the project on its next
    // showing, as it does with the project's changes.
    if (!IsWindowVisible(pane_.hwnd())) {
        pane_.DetachDocument();
        pane_.m_bRefreshOnShow = true;
        return;
    }
    pane_.AttachDocument();
}

void CMainFrame::ActsViewLink::Detach()
{
    pane_.DetachDocument();
}

}  // namespace veltax
