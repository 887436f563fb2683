// The item-master editor's application object (see rostelx_app.h).
#include "rostelx_app.h"

#include <platform/com/runtime.h>
#include <platform/frame/doc_template.h>
#include <platform/frame/frame_window.h>
#include <platform/ui/service.h>

#include <QMainWindow>

#include "about_dlg.h"
#include "child_frame.h"
#include "main_frame.h"
#include "program_start.h"
#include "rostelx_doc.h"
#include "rostelx_ids.h"
#include "rostelx_strings.h"
#include "rostelx_views.h"

namespace rostelx {

namespace {
constexpr char16_t kSkyloom[] = u"Skyloom";
}

CRostelXApp* theApp()
{
    return dynamic_cast<CRostelXApp*>(platform::frame::Application::current());
}

CRostelXApp::CRostelXApp(std::vector<std::u16string> args) : Application(strings::kAppName), args_(std::move(args))
{
    // A window whose document has unsaved changes says so in its tab and the caption ("*").
    m_bShowModifiedMark = true;
    // Program information: the about box (the version page needs the web companion view).
    on_command(ID_APP_ABOUT, [] {
        apps_common::CAboutDlg dlg(u"Rostel-X のバージョン情報", u"Rostel-X 項目マスターエディター");
        auto* app = platform::frame::Application::current();
        dlg.DoModal(app && app->m_pMainWnd ? app->m_pMainWnd->hwnd() : nullptr);
    });
}

CRostelXApp::~CRostelXApp() = default;

std::unique_ptr<platform::frame::MultiDocTemplate> CRostelXApp::CreateDocTemplate()
{
    using namespace platform::frame;
    return std::make_unique<MultiDocTemplate>(
        strings::kDocStrings, DocTemplateClasses{[] { return std::make_unique<CRostelXDoc>(); },
                                                 [] { return std::make_unique<CChildFrame>(); },
                                                 [] { return std::make_unique<CRostelXView>(); }});
}

void CRostelXApp::LoadWebPages()
{
    m_pages.StartPage = GetProfileString(kSkyloom, u"StartPage", u"rostel://start/");
    m_pages.VersionPage = GetProfileString(kSkyloom, u"VersionPage", u"rostel://version/");
    // The maker's pages are the profile's: none is built in, and an empty one disables its command.
    m_pages.ManualPage = GetProfileString(kSkyloom, u"ManualPage");
    m_pages.TechSite = GetProfileString(kSkyloom, u"TechSite");
    m_pages.ServiceSite = GetProfileString(kSkyloom, u"ServiceSite");
    m_pages.FAQSite = GetProfileString(kSkyloom, u"FAQSite");
    m_pages.JsonSpecPage = GetProfileString(kSkyloom, u"JsonSpecPage");
    m_pages.TestPage = GetProfileString(kSkyloom, u"TestPage");
    m_pages.CompanySite = GetProfileString(kSkyloom, u"CompanySite");
}

BOOL CRostelXApp::InitInstance()
{
    Application::InitInstance();
    if (!apps_common::StartOleAndProfile(*this, strings::kCompany, ole_initialized_)) {
        AfxMessageBox(strings::kOleInitFailed);
        return FALSE;
    }
    LoadWebPages();

    auto doc_template = CreateDocTemplate();
    m_pDocTemplate = doc_template.get();
    AddDocTemplate(std::move(doc_template));

    apps_common::ShowStartSplash(splash_, strings::kBuildLabel, u"0000", strings::kAppName, u"項目マスターエディタ");
    splash_.SetStatusText(strings::kStarting);

    if (!apps_common::LoadMainFrame(*this, std::make_unique<CMainFrame>(), main_frame_, splash_)) return FALSE;

    const platform::frame::CommandLineInfo info = ParseCommandLine(args_);
    const bool opens_file = info.m_nShellCommand == platform::frame::CommandLineInfo::FileOpen;
    // What the open of a named file tells the user must not lie under the splash.
    if (opens_file) splash_.Hide();
    const BOOL processed = ProcessShellCommand(info);
    // The first document window's web view closes the splash; without one it goes now. A file
    // that could not be opened has been reported: the program goes on without it, as after a
    // failed open from the menu.
    if (!processed) {
        splash_.Hide();
        if (!opens_file) return FALSE;
    }
    if (!m_pDocTemplate || m_pDocTemplate->documents().empty()) splash_.Hide();
    m_pMainWnd->main_window()->showMaximized();
    UpdateWindow(m_pMainWnd->hwnd());
    return TRUE;
}

int CRostelXApp::ExitInstance()
{
    if (m_pDocTemplate) m_pDocTemplate->close_all();
    m_pMainWnd = nullptr;
    main_frame_.reset();
    apps_common::EndOle(ole_initialized_);
    splash_.Hide();
    return Application::ExitInstance();
}

}  // namespace rostelx
