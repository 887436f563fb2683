// The form editor's main frame (see main_frame.h).
#include "main_frame.h"

#include <platform/com/connection.h>
#include <platform/com/runtime.h>
#include <platform/frame/app.h>
#include <platform/frame/command.h>
#include <platform/frame/looks.h>
#include <platform/frame/windows_dialog.h>
#include <platform/text/format.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QMainWindow>
#include <QStatusBar>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <presetta/ids.h>
#include <tablonpreset/ids.h>

#include "child_frame.h"
#include "tablonx_app.h"
#include "tablonx_doc.h"
#include "tablonx_ids.h"
#include "tablonx_strings.h"
#include "tablonx_view.h"

namespace tablonx {

using platform::ComPtr;
using platform::frame::CommandUI;

namespace {

// Ends of the zoom slider in percent. OnZoomSlider passes the slider's position to the form
// without a further check, so these bounds are what limits it there.
constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 210;
// The design category's context.
constexpr int kDesignContext = 1;

// The pattern goes through UTF-8 because asprintf takes a narrow format. It must hold exactly one
// %d and write a percent sign as %%: u"%d%%" with 75 gives 75%.
std::u16string format_int(const char16_t* pattern, int value)
{
    return QString::asprintf(QString::fromStdU16String(pattern).toUtf8().constData(), value).toStdU16String();
}

// Tells a control that its layout changed (the id the control lays itself out again on).
void notify_layout(ITablonView* control)
{
    ComPtr<IPropertyNotifySink> sink;
    if (control && SUCCEEDED(control->QueryInterface(IID_IPropertyNotifySink, sink.put_void())) && sink)
        sink->OnChanged(-5);
}

}  // namespace

CMainFrame* MainFrame()
{
    // Null without an application and also when its main window is of another class; callers such
    // as CChildFrame::OnMDIActivate test for it.
    auto* app = platform::frame::Application::current();
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}

CMainFrame::CMainFrame()
{
    // The look is only remembered here; OnCreate applies it. Blue is the value when the profile
    // has none.
    if (auto* app = platform::frame::Application::current())
        m_nAppLook = static_cast<int>(app->GetProfileInt(apps_common::kLookSection, apps_common::kLookEntry,
                                                         static_cast<int>(ID_VIEW_APPLOOK_BLUE)));
    RenewDefaults();
    add_frame_commands();
    on_command(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    // New forms take the paper size of the defaults.
    DefaultPaper() = [this](LONG& width, LONG& height) {
        // Reads m_pSystem at the time of the call, so a later RenewDefaults is picked up. Without
        // a system object, or when either size cannot be read, it returns false.
        return m_pSystem && SUCCEEDED(m_pSystem->get_PaperWidth(&width)) &&
               SUCCEEDED(m_pSystem->get_PaperHeight(&height));
    };
}

CMainFrame::~CMainFrame()
{
    // Deleted without its window going first (OnDestroy did not run): the forms, which may
    // outlive the frame, must not call back into it.
    advise_form(nullptr);
    // The stored function captures this frame and must not be called after it is gone.
    DefaultPaper() = nullptr;
    for (HIMAGELIST strip : m_strips)
        ImageList_Destroy(strip);
    if (m_hAppMenu) DestroyMenu(m_hAppMenu);
    // The meta form lives as long as the main frame.
    theMetaForm().reset();
}

// Replaces the defaults object by a new one loaded from the program's key. After any failure to
// create it m_pSystem is null, which is the single state the paper sizes and the form options test
// for.
void CMainFrame::RenewDefaults()
{
    m_pSystem.reset();
    if (FAILED(CoCreateInstance(CLSID_TablonSystem, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonSystem,
                                m_pSystem.put_void())) ||
        !m_pSystem) {
        m_pSystem.reset();
        return;
    }
    m_pSystem->LoadDefault(platform::Bstr(strings::kDefaultsKey).get());
}

// Builds the frame from the outside in: base window, look, ribbon, keys, status bar, panes.
// Returning -1 gives up the creation, which a missing print panel does not cause.
int CMainFrame::OnCreate()
{
    if (MDIFrameWindow::OnCreate() == -1) return -1;
    OnApplicationLook(static_cast<UINT>(m_nAppLook));
    if (!m_wndRibbonBar.Create(this)) return -1;
    BuildRibbon();
    load_accelerators();
    if (!m_wndStatusBar.Create(this)) return -1;
    m_wndStatusBar.AddPane(ID_STATUS_PANE, strings::kStatusPane, strings::kStatusPane);
    m_wndStatusBar.AddExtendedPane(ID_ZOOM_PANE, u"10%", u"200%", strings::kZoomLabel);
    m_wndStatusBar.AddSlider(ID_ZOOM_SLIDER, 100, kMinZoom, kMaxZoom, 100, strings::kZoomSliderLabel, true);
    // The status pane has a fixed width, so each resize of the main window has to compute it
    // again.
    m_sizeHook = std::make_unique<apps_common::ResizeHook>(main_window(), [this](int, int) { LayoutStatusBar(); });
    if (!create_panes()) return -1;
    // Run once by hand, because the hook acts only on later size changes.
    LayoutStatusBar();
    return 0;
}

// Creates all the panes before docking them. The property pane has to be docked before the print
// pane, which joins its tabs. Only the library and property panes are required for success.
bool CMainFrame::create_panes()
{
    using namespace platform::frame;
    EnableDocking(DOCK_ANY);
    if (!m_wndFileView.Create(this, strings::kLibraryPane, ID_PANE_LIBRARY, DOCK_LEFT, {200, 200})) return false;
    if (!m_wndProperties.Create(this, strings::kPropertyPane, ID_PANE_PROPERTIES, DOCK_RIGHT, {200, 200})) return false;
    // Without its panel the print pane is gone: the editor runs without it.
    const bool print_pane =
        m_wndClassView.Create(this, strings::kPrintPane, ID_PANE_PRINT, DOCK_LEFT, {200, 200}) != FALSE;
    m_wndFileView.EnableDocking(DOCK_ANY);
    m_wndFileView.DockToFrame(DOCK_LEFT);
    m_wndProperties.EnableDocking(DOCK_ANY);
    m_wndProperties.DockToFrame(DOCK_RIGHT);
    if (print_pane) {
        m_wndClassView.EnableDocking(DOCK_ANY);
        m_wndClassView.DockToFrame(DOCK_LEFT);
        // The print pane goes into the property pane's tabs, shown and in front.
        m_wndClassView.AttachToTabWnd(&m_wndProperties);
        m_wndClassView.ShowPane(true, false, true);
        m_wndClassView.BringForward();
    }
    // This system always shows the high-colour icons; the panes' tabs show them too.
    for (platform::frame::DockingPane* pane : std::initializer_list<platform::frame::DockingPane*>{
             &m_wndFileView, &m_wndProperties, &m_wndClassView})
        pane->SetIcon(PaneIcon(pane->GetID()));
    ShowPaneIconsOnTabs(this);
    return true;
}

// Cuts the links to the forms while the windows still exist: the resize hook first, so that no
// late resize lays out the bar, then the change notices, the print panel and the property pane.
// The base class then takes the windows down.
void CMainFrame::OnDestroy()
{
    m_sizeHook.reset();
    advise_form(nullptr);
    if (m_wndClassView.m_pPrintCtrl) {
        m_wndClassView.m_pPrintCtrl->SetTablonView(nullptr);
        m_wndClassView.m_pPrintCtrl->Detach();
    }
    m_wndProperties.Detach();
    MDIFrameWindow::OnDestroy();
}

// The base layout goes first, since the status pane's width is worked out from the bar as it then
// stands.
void CMainFrame::RecalcLayout()
{
    MDIFrameWindow::RecalcLayout();
    LayoutStatusBar();
}

void CMainFrame::LayoutStatusBar()
{
    // OnCreate applies the look, and with it a layout, before the status bar is made, so this
    // method has to accept a bar without a widget.
    if (!IsWindow(hwnd()) || !m_wndStatusBar.widget()) return;
    QWidget* pane = m_wndStatusBar.element(ID_STATUS_PANE);
    if (!pane) return;
    const auto width = [this](UINT id) {
        QWidget* w = m_wndStatusBar.element(id);
        return w ? w->width() : 0;
    };
    // Gives the text pane what the zoom controls leave: a bar 800 wide with a pane of 50 and a
    // slider of 150 leaves 595 after the margin of 5. A missing element counts as 0, and a
    // negative rest becomes 0 below.
    const int free = m_wndStatusBar.widget()->contentsRect().width() - width(ID_ZOOM_PANE) - width(ID_ZOOM_SLIDER) - 5;
    pane->setFixedWidth(std::max(free, 0));
}

void CMainFrame::add_frame_commands()
{
    // File > 閉じる closes the active form, every window of it: asked about its changes first,
    // and left open when that is cancelled. (A tab's close box closes that window only while the
    // form has another.)
    on_command(platform::frame::ID_FILE_CLOSE, [this] {
        if (CTablonXDoc* doc = ActiveDocument(); doc && doc->SaveModified()) doc->OnCloseDocument();
    });
    on_update(platform::frame::ID_FILE_CLOSE, [this](CommandUI& ui) { ui.Enable(ActiveDocument() != nullptr); });
    // A second window on the active form: both show every edit, and the tabs tell them apart.
    on_command(ID_WINDOW_NEW, [this] { OnWindowNew(); });
    on_update(ID_WINDOW_NEW, [this](CommandUI& ui) { ui.Enable(ActiveDocument() != nullptr); });
    on_command(ID_ZOOM_SLIDER, [this] { OnZoomSlider(); });
    on_update(ID_ZOOM_SLIDER, [this](CommandUI& ui) {
        ITablonView* control = ActiveControl();
        if (!control) {
            ui.Enable(FALSE);
            return;
        }
        // While the form is in its full mode the slider is disabled, as the last line of this
        // handler shows; OnZoomPane switches that mode.
        LONG full = 0;
        control->get_Full(&full);
        CTablonXView* view = ActiveView();
        // The view only raises a flag when the wheel zooms. This update step consumes it, so the
        // slider and the message are set once per flag and not on every pass.
        if (view && view->m_bWheel) {
            // The wheel zoomed the form: the slider and the message follow.
            view->m_bWheel = false;
            SHORT scale = 100;
            control->get_Scale(&scale);
            m_wndStatusBar.SetSliderPos(ID_ZOOM_SLIDER, scale);
            SetStatusText(format_int(strings::kZoomSet, scale));
        }
        ui.Enable(full == 0);
    });
    on_command(ID_ZOOM_PANE, [this] { OnZoomPane(); });
    on_update(ID_ZOOM_PANE, [this](CommandUI& ui) {
        ITablonView* control = ActiveControl();
        if (!control) {
            ui.Enable(FALSE);
            return;
        }
        LONG full = 0;
        SHORT scale = 100;
        control->get_Full(&full);
        control->get_Scale(&scale);
        ui.SetCheck(full ? 1 : 0);
        ui.SetText(format_int(u"%d%%", scale));
        ui.Enable(TRUE);
    });
    for (UINT id : {ID_PANE_PROPERTIES, ID_PANE_LIBRARY, ID_PANE_PRINT}) {
        on_command(id, [this, id] { OnTogglePane(id); });
        on_update(id, [this, id](CommandUI& ui) {
            platform::frame::DockingPane* pane = PaneOf(id);
            // A pane without a window shows as unchecked, which is the case for a print pane whose
            // panel could not be made.
            ui.SetCheck(pane && IsWindow(pane->hwnd()) && pane->IsVisible() ? 1 : 0);
        });
    }
    // Open and JSON open show the library pane: files are opened from there.
    on_command(platform::frame::ID_FILE_OPEN, [this] { OnShowLibraryPane(); });
    on_command(ID_FILE_OPEN_JSON, [this] { OnShowLibraryPane(); });
    // Reached only when no form window takes Print.
    on_command(ID_FILE_PRINT, [this] { OnShowPrintPane(); });
    on_command(ID_VIEW_PANES, [this] { OnViewPanes(); });
    on_command(ID_WINDOW_MANAGER, [this] {
        platform::frame::WindowsDialog dialog(this);
        dialog.DoModal(hwnd());
    });
    on_command(ID_FORM_OPTIONS, [this] { OnFormOptions(); });
    on_update(ID_FORM_OPTIONS, [this](CommandUI& ui) { ui.Enable(m_pSystem ? TRUE : FALSE); });
    on_command_range(ID_VIEW_APPLOOK_FIRST, ID_VIEW_APPLOOK_LAST, [this](UINT id) { OnApplicationLook(id); });
    // The current look is the one radio mark in the range: each item compares its own id with
    // m_nAppLook.
    on_update_range(ID_VIEW_APPLOOK_FIRST, ID_VIEW_APPLOOK_LAST,
                    [this](CommandUI& ui) { ui.SetRadio(m_nAppLook == static_cast<int>(ui.m_nID)); });
    on_command(ID_GRID_WIDTH, [this] { OnGridSize(true); });
    on_command(ID_GRID_HEIGHT, [this] { OnGridSize(false); });
    for (UINT id : {ID_GRID_WIDTH, ID_GRID_HEIGHT})
        on_update(id, [this](CommandUI& ui) {
            LONG grid = 0;
            ITablonView* control = ActiveControl();
            if (control) control->get_Grid(&grid);
            // The grid boxes need both an active form and a grid that is switched on; without a
            // form the value stays 0.
            ui.Enable(control && grid != 0);
        });
    on_command(ID_FRAME_NOTHING, [] {});
    on_command(ID_RIBBON_CUSTOMIZE, [this] { OnRibbonCustomize(); });
    // The help pages open through the desktop; an address the profile leaves empty disables its
    // command.
    const std::pair<UINT, const char16_t*> pages[] = {
        {ID_HELP_MANUAL, u"ManualPage"}, {ID_HELP_SERVICE, u"ServiceSite"}, {ID_HELP_TECH, u"TechSite"}};
    for (const auto& page : pages) {
        const UINT id = page.first;
        // Copied out of the pair so that the handlers below hold the pointer to the literal itself
        // and not a reference into this local array.
        const char16_t* const entry = page.second;
        // The profile is read at every call, so a changed address counts for the next update or
        // click without a restart.
        const auto address = [entry] {
            auto* app = platform::frame::Application::current();
            return app ? app->GetProfileString(strings::kHelpSection, entry) : std::u16string();
        };
        on_command(id, [address] {
            const std::u16string a = address();
            if (!a.empty()) platform::ui::service().open_address(a);
        });
        on_update(id, [address](CommandUI& ui) { ui.Enable(!address().empty()); });
    }
}

// Maps a pane's command id to its member. The pointer is not null even when that pane has no
// window, so callers test the window as well.
platform::frame::DockingPane* CMainFrame::PaneOf(UINT id)
{
    switch (id) {
    case ID_PANE_LIBRARY:
        return &m_wndFileView;
    case ID_PANE_PROPERTIES:
        return &m_wndProperties;
    case ID_PANE_PRINT:
        return &m_wndClassView;
    default:
        return nullptr;
    }
}

void CMainFrame::show_pane(platform::frame::DockingPane& pane, bool show)
{
    if (!IsWindow(pane.hwnd())) return;
    pane.ShowPane(show, false, show);
}

ITablonView* CMainFrame::ActiveControl() const
{
    CTablonXView* view = ActiveView();
    return view ? view->m_pTablonView : nullptr;
}

void CMainFrame::OnZoomSlider()
{
    const int p = m_wndStatusBar.GetSliderPos(ID_ZOOM_SLIDER);
    // Written before the test for a form, so the percentage follows the slider even with no form
    // open.
    m_wndStatusBar.SetPaneText(ID_ZOOM_PANE, format_int(u"%d%%", p));
    ITablonView* control = ActiveControl();
    if (!control) return;
    control->put_Scale(static_cast<SHORT>(p));
    SetStatusText(format_int(strings::kZoomSet, p));
    // Sent after the scale is set, so the control lays itself out with the new value.
    notify_layout(control);
}

// Toggles the full mode. The variable keeps the value from before the change, so 1 leads to 0 and
// to the message for switching it off.
void CMainFrame::OnZoomPane()
{
    ITablonView* control = ActiveControl();
    if (!control) return;
    LONG full = 0;
    control->get_Full(&full);
    control->put_Full(full ? 0 : 1);
    SetStatusText(full ? strings::kFullOff : strings::kFullOn);
    notify_layout(control);
}

void CMainFrame::OnTogglePane(UINT id)
{
    platform::frame::DockingPane* pane = PaneOf(id);
    if (!pane || !IsWindow(pane->hwnd())) return;
    // Taken before the pane changes, because the message below depends on the same target state.
    const bool show = !pane->IsVisible();
    show_pane(*pane, show);
    // PaneOf has already turned away other ids, so whatever is neither property nor library is the
    // print pane.
    const char16_t* text = id == ID_PANE_PROPERTIES ? (show ? strings::kPropertyShown : strings::kPropertyHidden)
                           : id == ID_PANE_LIBRARY  ? (show ? strings::kLibraryShown : strings::kLibraryHidden)
                                                    : (show ? strings::kPrintShown : strings::kPrintHidden);
    SetStatusText(text);
    RecalcLayout();
}

void CMainFrame::RelistLibrary()
{
    // The folder the user has selected in the tree, which is where the list is: selecting the
    // folder the pane started in would take the tree and the list away from it.
    if (!IsWindow(m_wndFileView.hwnd())) return;
    const std::u16string shown = m_wndFileView.m_wndBrowser.current_folder();
    // When the browser reports no folder, the pane's own remembered one is used. SelectFolder also
    // updates that member if it succeeds.
    m_wndFileView.SelectFolder(shown.empty() ? m_wndFileView.m_strLibraryFolder : shown);
}

// Whether the pane was hidden or already on show, the method ends with the cursor in the path box;
// only the message differs.
void CMainFrame::OnShowLibraryPane()
{
    if (m_wndFileView.IsVisible()) {
        MessageBox(hwnd(), strings::kLibraryAlready, strings::kAppName, MB_OK);
    } else {
        show_pane(m_wndFileView, true);
        SetStatusText(strings::kLibraryShown);
    }
    // Opening goes through the library: its path box takes the file's name at once.
    m_wndFileView.m_wndBrowser.EnsureContents();
    // Comes after EnsureContents because FocusPathBox does nothing while the path box does not
    // exist.
    m_wndFileView.m_wndBrowser.FocusPathBox();
}

// Unlike the library command, this one stops after saying that the pane is already shown: there is
// no field to go to.
void CMainFrame::OnShowPrintPane()
{
    if (!IsWindow(m_wndClassView.hwnd())) return;
    if (m_wndClassView.IsVisible()) {
        MessageBox(hwnd(), strings::kPrintAlready, strings::kAppName, MB_OK);
        return;
    }
    show_pane(m_wndClassView, true);
    SetStatusText(strings::kPrintShown);
}

void CMainFrame::OnViewPanes()
{
    const auto visible = [](platform::frame::DockingPane& pane) {
        return IsWindow(pane.hwnd()) && pane.IsVisible() ? TRUE : FALSE;
    };
    CViewSelDlg dlg;
    dlg.m_bProperty = visible(m_wndProperties);
    dlg.m_bLibrary = visible(m_wndFileView);
    dlg.m_bPrint = visible(m_wndClassView);
    // Taken before the dialog runs, since the dialog writes its boxes straight into these members.
    // The order property, library, print has to match the list of chosen panes below.
    const BOOL before[] = {dlg.m_bProperty, dlg.m_bLibrary, dlg.m_bPrint};
    if (dlg.DoModal(hwnd()) != IDOK) return;
    bool changed = false;
    const std::pair<platform::frame::DockingPane*, BOOL> chosen[] = {
        {&m_wndProperties, dlg.m_bProperty}, {&m_wndFileView, dlg.m_bLibrary}, {&m_wndClassView, dlg.m_bPrint}};
    for (int i = 0; i < 3; ++i) {
        // Both sides are reduced to true or false first, so two different nonzero values do not
        // count as a change. Panes left as they were are not touched.
        if ((chosen[i].second != FALSE) == (before[i] != FALSE)) continue;
        show_pane(*chosen[i].first, chosen[i].second != FALSE);
        changed = true;
    }
    if (changed) {
        SetStatusText(strings::kPanesChanged);
        RecalcLayout();
    }
}

// Passes settings in a circle: the active form and the system object exchange their data, the
// dialog edits the system object, the result is saved as the defaults, and the form receives it.
// Without an active form only the defaults are edited.
void CMainFrame::OnFormOptions()
{
    if (!m_pSystem) return;
    ITablonView* control = ActiveControl();
    ComPtr<IUnknown> system_unknown;
    m_pSystem->QueryInterface(IID_IUnknown, system_unknown.put_void());
    if (control) control->GetTablonSystemData(system_unknown.get());
    // Compared with S_OK and not tested with SUCCEEDED, so S_FALSE also ends here, before anything
    // is saved or handed to the form.
    if (m_pSystem->ShowProperty(hwnd(), platform::Bstr(strings::kFormOptionsTitle).get()) != S_OK) return;
    m_pSystem->SaveDefault(platform::Bstr(strings::kDefaultsKey).get());
    if (control) control->SetTablonSystemData(system_unknown.get());
}

// Serves both the look commands and the start in OnCreate. The look is applied first and the
// window laid out and redrawn after it, so the drawing already uses the new look; the choice is
// then written to the profile.
void CMainFrame::OnApplicationLook(UINT id)
{
    auto* app = platform::frame::Application::current();
    if (app) app->BeginWaitCursor();
    m_nAppLook = static_cast<int>(id);
    platform::frame::apply_look(apps_common::LookOfCommand(m_nAppLook, ID_VIEW_APPLOOK_BLUE));
    if (IsWindow(hwnd())) {
        RecalcLayout();
        RedrawWindow(hwnd(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    if (app) {
        app->WriteProfileInt(apps_common::kLookSection, apps_common::kLookEntry, m_nAppLook);
        app->EndWaitCursor();
    }
}

// Copies the active form's grid sizes into the two ribbon boxes; CChildFrame calls it when a form
// is activated. Without a form the boxes keep what they show.
void CMainFrame::SyncGridCombos()
{
    ITablonView* control = ActiveControl();
    if (!control) return;
    LONG width = 0, height = 0;
    control->get_GridWidth(&width);
    control->get_GridHeight(&height);
    SelectGridCombo(true, static_cast<SHORT>(width));
    SelectGridCombo(false, static_cast<SHORT>(height));
}

// The opposite way to SyncGridCombos: the value of one box goes to the form, and only the
// dimension whose box was used is set.
void CMainFrame::OnGridSize(bool horizontal)
{
    const SHORT value = ReadGridCombo(horizontal);
    ITablonView* control = ActiveControl();
    if (!control) return;
    if (horizontal)
        control->put_GridWidth(value);
    else
        control->put_GridHeight(value);
    control->Refresh();
}

// Hands out the pointer without AddRef: the sink is a member of the frame and lives exactly as
// long. That is why advise_form(nullptr) has to run before the frame goes.
HRESULT CMainFrame::XFormChangeSink::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IPropertyNotifySink) {
        *ppv = static_cast<IPropertyNotifySink*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

BOOL CMainFrame::OnCmdMsg(UINT id, platform::frame::CommandCode code, platform::frame::CommandUI* ui)
{
    // Update queries stop here. They come round with idle processing, and marking the ribbon stale
    // for them would have its controls read again without a change.
    if (code != platform::frame::CommandCode::command) return MDIFrameWindow::OnCmdMsg(id, code, ui);
    MarkRibbonStale();
    const bool saving = id == platform::frame::ID_FILE_SAVE || id == platform::frame::ID_FILE_SAVE_AS;
    // Remembered before the command runs and compared afterwards, so the message is shown only if
    // the same document is still the active one.
    CTablonXDoc* doc = saving ? ActiveDocument() : nullptr;
    const BOOL handled = MDIFrameWindow::OnCmdMsg(id, code, ui);
    // A save says so in place of what the last command said (the new file's or the opened one's
    // text); a save that was cancelled or failed leaves the document changed and says nothing.
    if (handled && doc && doc == ActiveDocument() && !doc->GetPathName().empty() && !doc->IsModified())
        SetStatusText(platform::format_checked(strings::kCapSaved, {doc->GetTitle()}));
    return handled;
}

// Moves the change subscription to the form behind this control; null only ends the old one. The
// frame holds at most one subscription, and a cookie of 0 means none.
void CMainFrame::advise_form(ITablonView* control)
{
    if (m_pFormPoint && m_dwFormCookie) m_pFormPoint->Unadvise(m_dwFormCookie);
    m_pFormPoint.reset();
    m_dwFormCookie = 0;
    // A different form means different values, so the ribbon has to be read again even if no
    // notice ever arrives.
    m_bRibbonStale = true;
    ComPtr<IUnknown> form;
    ComPtr<IConnectionPointContainer> container;
    ComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
    if (!control || FAILED(control->get_TablonDocument(form.put())) || !form ||
        FAILED(form->QueryInterface(IID_IConnectionPointContainer, container.put_void())) || !container ||
        FAILED(container->FindConnectionPoint(IID_IPropertyNotifySink, point.put())) || !point ||
        FAILED(point->Advise(&m_xFormChangeSink, &cookie)))
        return;
    // Stored only after Advise succeeded, so the pointer and the cookie always belong together. On
    // an earlier failure both stay cleared.
    m_pFormPoint = std::move(point);
    m_dwFormCookie = cookie;
}

// Binds the frame to one form, or to none when the control is null. The property pane goes first
// because the steps after it use its view() to reach the form's document.
void CMainFrame::AttachView(IUnknown* control, apps_common::CMultiSelDrawObj* record)
{
    m_wndProperties.AttachView(control, record);
    advise_form(m_wndProperties.view());
    ITablonXPrintCtrl* panel = m_wndClassView.m_pPrintCtrl.get();
    if (!panel) return;
    panel->SetTablonView(control);
    ComPtr<IUnknown> document;
    if (m_wndProperties.view()) m_wndProperties.view()->get_TablonDocument(document.put());
    // The panel needs both the control and its document; with either missing it is detached and
    // then refreshed.
    if (control && document)
        panel->Attach(document.get());
    else
        panel->Detach();
    panel->Refresh();
}

void CMainFrame::OnIdleUpdateCmdUI()
{
    MDIFrameWindow::OnIdleUpdateCmdUI();
    OnIdleUpdate();
}

// Brings the ribbon and the property pane in line with the selection. For example, with Home in
// front an object is selected: the design category appears, Home is remembered and design comes
// forward. When the selection ends, design is hidden, Home returns and the next selection is
// armed. CanDelete serves as the test for a selection.
void CMainFrame::OnIdleUpdate()
{
    LONG can_delete = 0;
    if (ITablonView* control = ActiveControl()) control->get_CanDelete(&can_delete);
    const bool selection = can_delete != 0;
    // The design category is shown exactly while something is selected; it stays as it is while
    // it is the current tab of a selection.
    platform::frame::CommandCategory* current = m_wndRibbonBar.GetActiveCategory();
    platform::frame::CommandCategory* design = nullptr;
    for (int i = 0; i < m_wndRibbonBar.GetCategoryCount(); ++i)
        if (m_wndRibbonBar.GetCategory(i)->GetContextID() == kDesignContext) design = m_wndRibbonBar.GetCategory(i);
    if (!(selection && current && current->GetContextID() == kDesignContext) && design &&
        design->IsVisible() != selection) {
        // Hiding all context categories first leaves the design one as the only one shown
        // afterwards, or none when the selection is gone.
        m_wndRibbonBar.HideAllContextCategories();
        if (selection) {
            m_wndRibbonBar.ShowContextCategories(kDesignContext, true);
            m_wndProperties.OfferFontNames();
        }
        // Hidden while in front: the category it was brought over comes back.
        if (!selection && current == design && m_pCategoryBeforeDesign)
            m_wndRibbonBar.SetActiveCategory(m_pCategoryBeforeDesign);
    }
    // A new selection brings the design category forward once, unless the bar is collapsed.
    if (apps_common::CMultiSelDrawObj* record = SelectionRecord()) {
        if (!selection) {
            // With nothing selected the flag is armed, so the next selection brings the category
            // forward again.
            record->set_design_tab_pending(true);
            m_bRibbonStale = true;
        } else {
            if (record->design_tab_pending()) {
                // Cleared even when the bar is minimized, so expanding the bar later during the
                // same selection does not switch the tab.
                record->set_design_tab_pending(false);
                m_bRibbonStale = true;
                if (design && !m_wndRibbonBar.IsMinimized() && current != design) {
                    // Remembered for the way back. The test above keeps design from being recorded
                    // as its own predecessor.
                    m_pCategoryBeforeDesign = current;
                    m_wndRibbonBar.SetActiveCategory(design);
                }
            }
            // Read again only after a change: an idle step without one leaves the controls.
            if (m_bRibbonStale) {
                // Cleared before the controls are read, so a change reported during the reading
                // sets it again and is handled at the next idle step.
                m_bRibbonStale = false;
                UpdateRibbonFromSelection();
            }
        }
    }
    // The property pane follows a selection or a move made in the view without a notice.
    if (m_wndProperties.CheckSelectionChanged())
        m_wndProperties.RebuildPropertyList();
    else if (m_wndProperties.CheckPositionChanged())
        m_wndProperties.UpdatePositionItems();
    if (QStatusBar* bar = m_wndStatusBar.widget()) bar->update();
}

void CMainFrame::load_accelerators()
{
    using namespace platform::frame;
    const auto key = [](BYTE mods, UINT vk, UINT command) {
        // With FVIRTKEY the letter is a virtual-key code, which for A to Z equals the capital
        // letter; the keys therefore work whatever the state of Caps Lock.
        return ACCEL{static_cast<BYTE>(FVIRTKEY | mods), static_cast<WORD>(vk), static_cast<WORD>(command)};
    };
    const ACCEL entries[] = {
        key(FCONTROL, 'N', ID_FILE_NEW),        key(FCONTROL, 'O', ID_FILE_OPEN), key(FCONTROL, 'S', ID_FILE_SAVE),
        key(FCONTROL, 'P', ID_FILE_PRINT),      key(FCONTROL, 'Z', ID_EDIT_UNDO), key(FCONTROL, 'Y', ID_EDIT_REDO),
        key(FCONTROL, 'X', ID_EDIT_CUT),        key(FCONTROL, 'C', ID_EDIT_COPY), key(FCONTROL, 'V', ID_EDIT_PASTE),
        key(FCONTROL, 'A', ID_EDIT_SELECT_ALL),
    };
    LoadAccelTable(CreateAcceleratorTable(entries, static_cast<int>(std::size(entries))));
}

// Does nothing until both the window and the status bar exist, so callers need not check for them.
void CMainFrame::SetStatusText(std::u16string_view text)
{
    if (IsWindow(hwnd()) && m_wndStatusBar.widget()) m_wndStatusBar.SetPaneText(ID_STATUS_PANE, text);
}

CTablonXDoc* CMainFrame::ActiveDocument() const
{
    return dynamic_cast<CTablonXDoc*>(GetActiveDocument());
}

// Goes through the active child window, so the result is null with no child open and also when its
// view is of another class.
CTablonXView* CMainFrame::ActiveView() const
{
    platform::frame::ChildFrame* child = MDIGetActive();
    return child ? dynamic_cast<CTablonXView*>(child->GetActiveView()) : nullptr;
}

void CMainFrame::OnFilePrintSetup()
{
    // One current printer: the active form's printer service when there is one.
    ISpooleryService* service = nullptr;
    // Borrowed from the view, which keeps its own reference; the frame's service is used only when
    // the view has none.
    if (CTablonXView* view = ActiveView(); view && view->m_pPrinterService) service = view->m_pPrinterService.get();
    if (!service) {
        // Made at the first need and kept for later calls. A failure resets the pointer, so the
        // next call tries again.
        if (!m_pPrinterService &&
            (FAILED(CoCreateInstance(presetta::kSpooleryServiceClass, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_ISpooleryService, m_pPrinterService.put_void())) ||
             !m_pPrinterService)) {
            m_pPrinterService.reset();
            AfxMessageBox(strings::kNoPrinterService, MB_OK | MB_ICONERROR);
            return;
        }
        service = m_pPrinterService.get();
    }
    service->DoPrintSetup(0, 0, 0);
}

}  // namespace tablonx
