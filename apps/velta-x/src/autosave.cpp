// The editor's data-recovery handler (see autosave.h) and the application's request for it.
#include "autosave.h"

#include <platform/com/memory.h>
#include <platform/frame/app.h>
#include <platform/frame/document.h>
#include <platform/text/format.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdlib>
#include <revertix/revertix.h>
#include <schedra/schedra.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "velta_app.h"
#include "velta_doc.h"
#include "velta_doc_env.h"
#include "velta_doc_strings.h"

namespace veltax {

namespace {

constexpr char16_t kAutosaveCaption[] = u"バックアップが保存されました";

// The signal handler only writes the signal's number here; the event loop reads it and backs up.
int g_end_request_pipe[2] = {-1, -1};

void on_end_request(int signal_number)
{
    const char number = static_cast<char>(signal_number);
    [[maybe_unused]] const ssize_t written = ::write(g_end_request_pipe[1], &number, 1);
}

}  // namespace

BOOL CVeltaXDataRecoveryHandler::AutosaveDocumentInfo(platform::frame::Document* doc, BOOL reset_modified)
{
    // Only a document holding a project is backed up; the rest is the framework's bookkeeping.
    auto* editor_doc = dynamic_cast<CVeltaXDoc*>(doc);
    if (!editor_doc || !editor_doc->m_pPlanwork) return FALSE;
    return DataRecoveryHandler::AutosaveDocumentInfo(doc, reset_modified);
}

HRESULT CVeltaXDataRecoveryHandler::WriteAutosaveFile(platform::frame::Document* doc, const std::u16string& file)
{
    auto* editor_doc = dynamic_cast<CVeltaXDoc*>(doc);
    platform::ComPtr<IQCmdProc> engine;
    if (!editor_doc || !editor_doc->m_pPlanwork ||
        FAILED(editor_doc->m_pPlanwork->QueryInterface(IID_IQCmdProc, engine.put_void())) || !engine)
        return E_NOINTERFACE;
    platform::Bstr target(file);
    if (const HRESULT hr = engine->StreamOut(target.get()); FAILED(hr)) return hr;
    doc_caption(kAutosaveCaption);
    return S_OK;
}

void CVeltaXDataRecoveryHandler::AutosavedDocumentRestored(platform::frame::Document* doc)
{
    const std::u16string& name = doc->GetPathName().empty() ? doc->GetTitle() : doc->GetPathName();
    doc_caption(platform::format_checked(doc_strings::kCapOpened, {std::u16string_view(name)}));
}

platform::frame::DataRecoveryHandler* CVeltaXApp::GetDataRecoveryHandler()
{
    using namespace platform::frame;
    if (!recovery_asked_) {
        recovery_asked_ = true;
        // Restart and recovery are the program's own here: the handler exists when it asks for
        // either, or for an autosave.
        if (m_dwRestartManagerSupportFlags &
            (RESTART_MANAGER_SUPPORT_RESTART | RESTART_MANAGER_SUPPORT_RECOVERY | RESTART_MANAGER_AUTOSAVE_AT_INTERVAL |
             RESTART_MANAGER_AUTOSAVE_AT_RESTART)) {
            auto handler =
                std::make_unique<CVeltaXDataRecoveryHandler>(m_dwRestartManagerSupportFlags, m_nAutosaveInterval);
            if (handler->Initialize()) recovery_ = std::move(handler);
        }
    }
    return recovery_.get();
}

void BackUpOnEndRequest(platform::frame::DataRecoveryHandler* recovery)
{
    using namespace platform::frame;
    if (!recovery || !(recovery->GetRestartManagerFlags() & RESTART_MANAGER_AUTOSAVE_AT_RESTART)) return;
    if (g_end_request_pipe[0] >= 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_end_request_pipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_end_request_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [recovery] {
        char number = SIGTERM;
        [[maybe_unused]] const ssize_t got = ::read(g_end_request_pipe[0], &number, 1);
        recovery->AutosaveAllDocumentInfo();
        // The run record and the backups stay: the next start finds a run that did not end
        // normally and offers its projects.
        std::_Exit(128 + number);
    });
    struct sigaction action {};
    action.sa_handler = on_end_request;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

}  // namespace veltax
