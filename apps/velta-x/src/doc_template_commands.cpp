// The application's new and open commands, which go through the editor's template.
#include <platform/frame/command.h>
#include <platform/ui/service.h>

#include "doc_template.h"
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

}  // namespace

void CVeltaXApp::add_file_commands()
{
    on_command(platform::frame::ID_FILE_NEW, [this] { OnFileNewProject(); });
    on_command(kFileNewMenu, [this] { OnFileNewProject(); });
    on_command(kFileNewFrame, [this] { OnFileNewFrame(); });
    on_command(kFileOpenDialog, [this] { OnFileOpen(); });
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
