// The form editor's main frame (see main_frame.h).
#include "main_frame.h"

#include <platform/com/runtime.h>
#include <platform/frame/app.h>
#include <platform/frame/command.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <presetta/ids.h>
#include <tablonpreset/ids.h>

#include "tablonx_doc.h"
#include "tablonx_ids.h"
#include "tablonx_strings.h"
#include "tablonx_view.h"

namespace tablonx {

using platform::ComPtr;

CMainFrame* MainFrame()
{
    auto* app = platform::frame::Application::current();
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}

CMainFrame::CMainFrame()
{
    RenewDefaults();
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
    build_menu();
    load_accelerators();
    if (!m_wndStatusBar.Create(this)) return -1;
    m_wndStatusBar.AddPane(ID_STATUS_PANE, u"", u"");
    return 0;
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
    if (IsWindow(hwnd())) m_wndStatusBar.SetPaneText(ID_STATUS_PANE, text);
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
