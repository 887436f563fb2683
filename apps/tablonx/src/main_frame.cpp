// The form editor's main frame (see main_frame.h).
#include "main_frame.h"

#include <platform/com/connection.h>
#include <platform/com/runtime.h>
#include <platform/frame/app.h>
#include <platform/frame/command.h>
#include <platform/frame/looks.h>
#include <platform/frame/windows_dialog.h>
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

constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 210;

std::u16string format_int(const char16_t* pattern, int value)
{
    return QString::asprintf(QString::fromStdU16String(pattern).toUtf8().constData(), value).toStdU16String();
}

std::u16string decimal(int value)
{
    return QString::number(value).toStdU16String();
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
    auto* app = platform::frame::Application::current();
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}

CMainFrame::CMainFrame()
{
    if (auto* app = platform::frame::Application::current())
        m_nAppLook = static_cast<int>(app->GetProfileInt(apps_common::kLookSection, apps_common::kLookEntry,
                                                         static_cast<int>(ID_VIEW_APPLOOK_BLUE)));
    RenewDefaults();
    add_frame_commands();
    on_command(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    // New forms take the paper size of the defaults.
    DefaultPaper() = [this](LONG& width, LONG& height) {
        return m_pSystem && SUCCEEDED(m_pSystem->get_PaperWidth(&width)) &&
               SUCCEEDED(m_pSystem->get_PaperHeight(&height));
    };
}

CMainFrame::~CMainFrame()
{
    DefaultPaper() = nullptr;
    // The meta form lives as long as the main frame.
    theMetaForm().reset();
}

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

int CMainFrame::OnCreate()
{
    if (MDIFrameWindow::OnCreate() == -1) return -1;
    OnApplicationLook(static_cast<UINT>(m_nAppLook));
    build_menu();
    load_accelerators();
    if (!m_wndStatusBar.Create(this)) return -1;
    m_wndStatusBar.AddPane(ID_STATUS_PANE, strings::kStatusPane, strings::kStatusPane);
    m_wndStatusBar.AddExtendedPane(ID_ZOOM_PANE, u"10%", u"200%", strings::kZoomLabel);
    m_wndStatusBar.AddSlider(ID_ZOOM_SLIDER, 100, kMinZoom, kMaxZoom, 100, strings::kZoomSliderLabel, true);
    m_sizeHook = std::make_unique<apps_common::ResizeHook>(main_window(), [this](int, int) { LayoutStatusBar(); });
    if (!create_panes()) return -1;
    LayoutStatusBar();
    return 0;
}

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

void CMainFrame::OnDestroy()
{
    m_sizeHook.reset();
    if (m_wndClassView.m_pPrintCtrl) {
        m_wndClassView.m_pPrintCtrl->SetTablonView(nullptr);
        m_wndClassView.m_pPrintCtrl->Detach();
    }
    m_wndProperties.Detach();
    MDIFrameWindow::OnDestroy();
}

void CMainFrame::RecalcLayout()
{
    MDIFrameWindow::RecalcLayout();
    LayoutStatusBar();
}

void CMainFrame::LayoutStatusBar()
{
    if (!IsWindow(hwnd()) || !m_wndStatusBar.widget()) return;
    QWidget* pane = m_wndStatusBar.element(ID_STATUS_PANE);
    if (!pane) return;
    const auto width = [this](UINT id) {
        QWidget* w = m_wndStatusBar.element(id);
        return w ? w->width() : 0;
    };
    const int free = m_wndStatusBar.widget()->contentsRect().width() - width(ID_ZOOM_PANE) - width(ID_ZOOM_SLIDER) - 5;
    pane->setFixedWidth(std::max(free, 0));
}

void CMainFrame::add_frame_commands()
{
    on_command(ID_ZOOM_SLIDER, [this] { OnZoomSlider(); });
    on_update(ID_ZOOM_SLIDER, [this](CommandUI& ui) {
        ITablonView* control = ActiveControl();
        if (!control) {
            ui.Enable(FALSE);
            return;
        }
        LONG full = 0;
        control->get_Full(&full);
        CTablonXView* view = ActiveView();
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
    on_update_range(ID_VIEW_APPLOOK_FIRST, ID_VIEW_APPLOOK_LAST,
                    [this](CommandUI& ui) { ui.SetRadio(m_nAppLook == static_cast<int>(ui.m_nID)); });
    on_command(ID_GRID_WIDTH, [this] { OnGridSize(true); });
    on_command(ID_GRID_HEIGHT, [this] { OnGridSize(false); });
    for (UINT id : {ID_GRID_WIDTH, ID_GRID_HEIGHT})
        on_update(id, [this](CommandUI& ui) {
            LONG grid = 0;
            ITablonView* control = ActiveControl();
            if (control) control->get_Grid(&grid);
            ui.Enable(control && grid != 0);
        });
    on_command(ID_FRAME_NOTHING, [] {});
    // The help pages open through the desktop; an address the profile leaves empty disables its
    // command.
    const std::pair<UINT, const char16_t*> pages[] = {
        {ID_HELP_MANUAL, u"ManualPage"}, {ID_HELP_SERVICE, u"ServiceSite"}, {ID_HELP_TECH, u"TechSite"}};
    for (const auto& page : pages) {
        const UINT id = page.first;
        const char16_t* const entry = page.second;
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
    m_wndStatusBar.SetPaneText(ID_ZOOM_PANE, format_int(u"%d%%", p));
    ITablonView* control = ActiveControl();
    if (!control) return;
    control->put_Scale(static_cast<SHORT>(p));
    SetStatusText(format_int(strings::kZoomSet, p));
    notify_layout(control);
}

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
    const bool show = !pane->IsVisible();
    show_pane(*pane, show);
    const char16_t* text = id == ID_PANE_PROPERTIES ? (show ? strings::kPropertyShown : strings::kPropertyHidden)
                           : id == ID_PANE_LIBRARY  ? (show ? strings::kLibraryShown : strings::kLibraryHidden)
                                                    : (show ? strings::kPrintShown : strings::kPrintHidden);
    SetStatusText(text);
    RecalcLayout();
}

void CMainFrame::RelistLibrary()
{
    if (IsWindow(m_wndFileView.hwnd())) m_wndFileView.SelectFolder(m_wndFileView.m_strLibraryFolder);
}

void CMainFrame::OnShowLibraryPane()
{
    if (m_wndFileView.IsVisible()) {
        MessageBox(hwnd(), strings::kLibraryAlready, strings::kAppName, MB_OK);
        return;
    }
    show_pane(m_wndFileView, true);
    SetStatusText(strings::kLibraryShown);
}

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
    const BOOL before[] = {dlg.m_bProperty, dlg.m_bLibrary, dlg.m_bPrint};
    if (dlg.DoModal(hwnd()) != IDOK) return;
    bool changed = false;
    const std::pair<platform::frame::DockingPane*, BOOL> chosen[] = {
        {&m_wndProperties, dlg.m_bProperty}, {&m_wndFileView, dlg.m_bLibrary}, {&m_wndClassView, dlg.m_bPrint}};
    for (int i = 0; i < 3; ++i) {
        if ((chosen[i].second != FALSE) == (before[i] != FALSE)) continue;
        show_pane(*chosen[i].first, chosen[i].second != FALSE);
        changed = true;
    }
    if (changed) {
        SetStatusText(strings::kPanesChanged);
        RecalcLayout();
    }
}

void CMainFrame::OnFormOptions()
{
    if (!m_pSystem) return;
    ITablonView* control = ActiveControl();
    ComPtr<IUnknown> system_unknown;
    m_pSystem->QueryInterface(IID_IUnknown, system_unknown.put_void());
    if (control) control->GetTablonSystemData(system_unknown.get());
    if (m_pSystem->ShowProperty(hwnd(), platform::Bstr(strings::kFormOptionsTitle).get()) != S_OK) return;
    m_pSystem->SaveDefault(platform::Bstr(strings::kDefaultsKey).get());
    if (control) control->SetTablonSystemData(system_unknown.get());
}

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

void CMainFrame::SelectGridCombo(bool horizontal, SHORT value)
{
    (horizontal ? m_strGridWidth : m_strGridHeight) = decimal(value);
}

SHORT CMainFrame::ReadGridCombo(bool horizontal) const
{
    const std::u16string& text = horizontal ? m_strGridWidth : m_strGridHeight;
    return static_cast<SHORT>(QString::fromStdU16String(text).toInt());
}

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

void CMainFrame::AttachView(IUnknown* control, apps_common::CMultiSelDrawObj* record)
{
    m_wndProperties.AttachView(control, record);
    ITablonXPrintCtrl* panel = m_wndClassView.m_pPrintCtrl.get();
    if (!panel) return;
    panel->SetTablonView(control);
    ComPtr<IUnknown> document;
    if (m_wndProperties.view()) m_wndProperties.view()->get_TablonDocument(document.put());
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

void CMainFrame::OnIdleUpdate()
{
    LONG can_delete = 0;
    if (ITablonView* control = ActiveControl()) control->get_CanDelete(&can_delete);
    const bool selection = can_delete != 0;
    // The design commands follow the selection: a new selection brings them forward once.
    if (apps_common::CMultiSelDrawObj* record = m_wndProperties.m_pMultiSel.get()) {
        if (!selection)
            record->set_design_tab_pending(true);
        else if (record->design_tab_pending())
            record->set_design_tab_pending(false);
    }
    if (QStatusBar* bar = m_wndStatusBar.widget()) bar->update();
}

void CMainFrame::build_menu()
{
    using namespace platform::frame;
    HMENU bar = CreateMenu();
    const auto popup = [&](const char16_t* title, std::initializer_list<std::pair<UINT, const char16_t*>> items) {
        HMENU menu = CreatePopupMenu();
        for (const auto& [id, text] : items) {
            if (id == 0)
                AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
            else
                AppendMenu(menu, MF_STRING, id, text);
        }
        AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), title);
    };
    popup(u"ファイル(&F)", {{ID_FILE_NEW, u"新規作成(&N)\tCtrl+N"},
                            {ID_FILE_OPEN, u"開く(&O)...\tCtrl+O"},
                            {ID_FILE_CLOSE, u"閉じる(&C)"},
                            {ID_FILE_SAVE, u"上書き保存(&S)\tCtrl+S"},
                            {ID_FILE_SAVE_AS, u"名前を付けて保存(&A)..."},
                            {ID_FILE_SAVE_JSON, u"JSON形式に変換して保存(&J)..."},
                            {0, nullptr},
                            {ID_FILE_PRINT, u"印刷(&P)...\tCtrl+P"},
                            {ID_FILE_PRINT_DIRECT, u"クイック印刷(&Q)"},
                            {ID_FILE_PRINT_SETUP, u"プリンタの設定(&R)..."},
                            {0, nullptr},
                            {ID_APP_EXIT, u"終了(&X)"}});
    popup(u"編集(&E)", {{ID_EDIT_UNDO, u"元に戻す(&U)\tCtrl+Z"},
                        {ID_EDIT_REDO, u"やり直す(&R)\tCtrl+Y"},
                        {0, nullptr},
                        {ID_EDIT_CUT, u"切り取り(&T)\tCtrl+X"},
                        {ID_EDIT_COPY, u"コピー(&C)\tCtrl+C"},
                        {ID_EDIT_PASTE, u"貼り付け(&P)\tCtrl+V"},
                        {ID_EDIT_PASTE_SPECIAL, u"形式を選択して貼り付け(&S)..."},
                        {ID_EDIT_DELETE, u"削除(&D)\tDel"},
                        {ID_EDIT_SELECT_ALL, u"すべて選択(&A)\tCtrl+A"},
                        {0, nullptr},
                        {ID_MOVE_TOFRONT, u"最前面へ移動"},
                        {ID_MOVE_FRONT, u"前面へ移動"},
                        {ID_MOVE_BACK, u"背面へ移動"},
                        {ID_MOVE_TOBACK, u"最背面へ移動"},
                        {ID_OBJECT_GROUP, u"グループ化"},
                        {ID_OBJECT_UNGROUP, u"グループ解除"},
                        {ID_TEXT_FITSIZE, u"最適領域"},
                        {ID_NAVIGATE, u"リンク先移動"},
                        {0, nullptr},
                        {32862, u"左揃え"},
                        {32864, u"左右中央揃え"},
                        {32866, u"右揃え"},
                        {32868, u"上揃え"},
                        {32870, u"上下中央揃え"},
                        {32872, u"下揃え"}});
    popup(u"描画(&D)", {{ID_TOOL_SELECT, u"選択"},
                        {ID_TOOL_HLINE, u"横線"},
                        {ID_TOOL_VLINE, u"縦線"},
                        {ID_TOOL_LINE, u"直線"},
                        {ID_TOOL_RECT, u"矩形"},
                        {ID_TOOL_ROUNDRECT, u"角丸矩形"},
                        {ID_TOOL_ELLIPSE, u"円・楕円"},
                        {ID_TOOL_ARC, u"円弧"},
                        {ID_TOOL_TEXT, u"文字列"},
                        {ID_TOOL_DATE, u"日付"},
                        {ID_TOOL_OLE, u"ＯＬＥオブジェクト"},
                        {ID_TOOL_PICTURE, u"ピクチャー"},
                        {ID_TOOL_SYSTEXT, u"システム文字列"},
                        {ID_TOOL_SYSDATE, u"システム日付"},
                        {0, nullptr},
                        {ID_INSERT_GRAPH, u"資源累積線"}});
    popup(u"表示(&V)", {{ID_VIEW_FULL, u"全体表示"},
                        {ID_VIEW_ZOOMIN, u"拡大"},
                        {ID_VIEW_ZOOMOUT, u"縮小"},
                        {0, nullptr},
                        {ID_VIEW_GRID, u"グリッド"},
                        {ID_VIEW_MARGIN, u"余白線"},
                        {ID_VIEW_CENTER, u"中央線"},
                        {ID_VIEW_CURSORPOS, u"マウス座標"},
                        {ID_VIEW_MULTIPAPER, u"分割線"},
                        {ID_VIEW_EDITLOCK, u"編集ロック"},
                        {0, nullptr},
                        {ID_PAPER_OTHER, u"用紙サイズ(&P)..."}});
    popup(u"ウィンドウ(&W)", {{ID_WINDOW_MANAGER, u"ウィンドウ(&W)..."}});
    popup(u"ヘルプ(&H)", {{ID_APP_ABOUT, u"バージョン情報(&A)..."}});
    SetMenu(bar);
}

void CMainFrame::load_accelerators()
{
    using namespace platform::frame;
    const auto key = [](BYTE mods, UINT vk, UINT command) {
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

void CMainFrame::SetStatusText(std::u16string_view text)
{
    if (IsWindow(hwnd()) && m_wndStatusBar.widget()) m_wndStatusBar.SetPaneText(ID_STATUS_PANE, text);
}

CTablonXDoc* CMainFrame::ActiveDocument() const
{
    return dynamic_cast<CTablonXDoc*>(GetActiveDocument());
}

CTablonXView* CMainFrame::ActiveView() const
{
    platform::frame::ChildFrame* child = MDIGetActive();
    return child ? dynamic_cast<CTablonXView*>(child->GetActiveView()) : nullptr;
}

void CMainFrame::OnFilePrintSetup()
{
    // One current printer: the active form's printer service when there is one.
    ISpooleryService* service = nullptr;
    if (CTablonXView* view = ActiveView(); view && view->m_pPrinterService) service = view->m_pPrinterService.get();
    if (!service) {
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
