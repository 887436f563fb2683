// The editor's data-recovery handler (see autosave.h) and the application's request for it.
#include "autosave.h"

#include <platform/com/memory.h>
#include <platform/frame/app.h>
#include <platform/frame/document.h>
#include <platform/text/format.h>

#include <revertix/revertix.h>
#include <schedra/schedra.h>

#include "velta_app.h"
#include "velta_doc.h"
#include "velta_doc_env.h"
#include "velta_doc_strings.h"

namespace veltax {

namespace {

constexpr char16_t kAutosaveCaption[] = u"バックアップが保存されました";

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

}  // namespace veltax
