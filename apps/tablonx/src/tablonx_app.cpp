// The form editor's application object (see tablonx_app.h).
#include "tablonx_app.h"

#include <platform/com/runtime.h>
#include <platform/frame/doc_template.h>
#include <platform/frame/frame_window.h>
#include <platform/ui/service.h>

#include <QMainWindow>

#include "about_dlg.h"
#include "main_frame.h"
#include "program_lock.h"
#include "program_start.h"
#include "tablonx_doc.h"
#include "tablonx_ids.h"
#include "tablonx_strings.h"

namespace tablonx {

CTablonXApp* theApp()
{
    return dynamic_cast<CTablonXApp*>(platform::frame::Application::current());
}

CTablonXApp::CTablonXApp(std::vector<std::u16string> args) : Application(strings::kAppName), args_(std::move(args))
{
    // A window whose document has unsaved changes says so in its tab and the caption ("*").
    m_bShowModifiedMark = true;
    m_cfTablon = TablonClipboardFormat();
    on_command(ID_APP_ABOUT, [] {
        apps_common::CAboutDlg dlg(u"バージョン情報 TablonX64", u"TablonX64");
        auto* app = platform::frame::Application::current();
        dlg.DoModal(app && app->m_pMainWnd ? app->m_pMainWnd->hwnd() : nullptr);
    });
}

CTablonXApp::~CTablonXApp() = default;

void CTablonXApp::OnFileNew()
{
    if (CMainFrame* main = MainFrame()) main->RenewDefaults();
    RenewMetaForm();
    Application::OnFileNew();
}

BOOL CTablonXApp::InitInstance()
{
    Application::InitInstance();
    apps_common::g_csGlobal.Initialize();
    if (!apps_common::StartOleAndProfile(*this, strings::kCompany, ole_initialized_)) {
        AfxMessageBox(strings::kOleInitFailed);
        return FALSE;
    }
    m_nFileVersion = static_cast<int>(GetProfileInt(u"System", u"FileVersion", 0));

    auto doc_template = std::make_unique<CTablonXDocTemplate>();
    m_pDocTemplate = doc_template.get();
    AddDocTemplate(std::move(doc_template));

    apps_common::ShowStartSplash(splash_, strings::kBuildLabel, u"0000", strings::kAppName, u"印刷書式エディタ");
    splash_.SetStatusText(strings::kStarting);

    if (!apps_common::LoadMainFrame(*this, std::make_unique<CMainFrame>(), main_frame_, splash_)) return FALSE;

    const platform::frame::CommandLineInfo info = ParseCommandLine(args_);
    const bool opens_file = info.m_nShellCommand == platform::frame::CommandLineInfo::FileOpen;
    // What the open of a named file tells the user must not lie under the splash.
    if (opens_file) splash_.Hide();
    const BOOL processed = ProcessShellCommand(info);
    splash_.Hide();
    // A file that could not be opened has been reported: the program goes on without it, as
    // after a failed open from the menu.
    if (!processed && !opens_file) return FALSE;
    m_pMainWnd->main_window()->showMaximized();
    UpdateWindow(m_pMainWnd->hwnd());
    return TRUE;
}

int CTablonXApp::ExitInstance()
{
    if (m_pDocTemplate) m_pDocTemplate->close_all();
    m_pMainWnd = nullptr;
    main_frame_.reset();
    theMetaForm().reset();
    apps_common::EndOle(ole_initialized_);
    apps_common::g_csGlobal.Delete();
    splash_.Hide();
    return Application::ExitInstance();
}

}  // namespace tablonx
