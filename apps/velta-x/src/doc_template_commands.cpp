// The application's new and open commands, which go through the editor's template.
#include <platform/frame/command.h>
#include <platform/ui/service.h>

#include "doc_template.h"
#include "main_frame.h"
#include "velta_app.h"
#include "velta_doc_env.h"
#include "velta_doc_strings.h"
#include "velta_ids.h"

namespace veltax {

namespace {

// The menu's own "新規作成(&N)\tCtrl+N" and "新しいフレーム(&F)".
constexpr UINT kFileNewMenu = 32978;
constexpr UINT kFileNewFrame = 57613;
constexpr UINT kFileOpenDialog = 40064;
// The open commands by file kind: ".veltax", ".velta", ".prx" and ".json".
constexpr UINT kFileOpenVelta = 33064, kFileOpenPrx = 33065, kFileOpenJson = 40184;
// The navigation bar's folder page.
constexpr int kFolderPage = 0;

}  // namespace

void CVeltaXApp::add_file_commands()
{
    on_command(platform::frame::ID_FILE_NEW, [this] { OnFileNewProject(); });
    on_command(kFileNewMenu, [this] { OnFileNewProject(); });
    on_command(kFileNewFrame, [this] { OnFileNewFrame(); });
    on_command(kFileOpenDialog, [this] { OnFileOpen(); });
    on_command(platform::frame::ID_FILE_OPEN, [this] { OpenByKind(0); });
    on_command(kFileOpenVelta, [this] { OpenByKind(1); });
    on_command(kFileOpenPrx, [this] { OpenByKind(2); });
    on_command(kFileOpenJson, [this] { OpenByKind(3); });
}

void CVeltaXApp::OpenByKind(int kind)
{
    // Files are opened by choosing them in the folder page, which the command brings up showing
    // files of the kind. (The program never runs as another program's in-place frame, so the
    // framework's open dialog is never the answer here.)
    if (kind < 0 || kind > 3) return;
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    if (!frame || !IsWindow(frame->m_wndNavigationBar.hwnd())) return;
    if (!frame->m_wndNavigationBar.IsVisible()) frame->ShowPaneEx(&frame->m_wndNavigationBar, FALSE);
    frame->m_wndNavigationBar.SetActivePage(kFolderPage);
    if (frame->m_wndFolderView.kind() != kind) frame->m_wndFolderView.SetFileVersion(kind);
}

void CVeltaXApp::OnFileNewProject()
{
    auto* tmpl = dynamic_cast<CVeltaXDocTemplate*>(m_pDocTemplate);
    if (!m_pMainWnd || !tmpl) {
        OnFileNew();
        return;
    }
    tmpl->OnFileNewProject();
}

void CVeltaXApp::OnFileNewFrame()
{
    auto* tmpl = dynamic_cast<CVeltaXDocTemplate*>(m_pDocTemplate);
    if (!tmpl) {
        AfxMessageBox(doc_strings::kSystemNotReady, MB_OK);
        return;
    }
    tmpl->OnFileNewFrame();
}

}  // namespace veltax
