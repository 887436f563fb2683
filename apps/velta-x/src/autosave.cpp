// The editor's data-recovery handler (see autosave.h) and the application's request for it.
#include "autosave.h"

#include <platform/com/memory.h>
#include <platform/frame/app.h>
#include <platform/frame/document.h>

#include <QString>

#include <revertix/revertix.h>
#include <schedra/schedra.h>

#include "velta_app.h"
#include "velta_doc.h"
#include "velta_doc_env.h"

namespace veltax {

namespace {

constexpr char16_t kAutosaveCaption[] = u"バックアップが保存されました";

bool autosave_same_file(std::u16string_view a, std::u16string_view b)
{
    return QString::fromUtf16(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf16(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive) == 0;
}

}  // namespace

BOOL CVeltaXDataRecoveryHandler::AutosaveDocumentInfo(platform::frame::Document* doc, BOOL reset_modified)
{
    using namespace platform::frame;
    if (!(GetRestartManagerFlags() & (RESTART_MANAGER_AUTOSAVE_AT_RESTART | RESTART_MANAGER_AUTOSAVE_AT_INTERVAL)))
        return FALSE;
    auto* editor_doc = dynamic_cast<CVeltaXDoc*>(doc);
    if (!editor_doc || !editor_doc->m_pPlanwork) return FALSE;

    // The name the document is known by now; a document saved under a new name since the last
    // backup carries its autosave file over, so that a restore gives it the name it has now.
    const std::u16string name = GetDocumentListName(doc);
    std::u16string old;
    if (auto it = m_mapDocNameToDocumentPtr.find(doc); it != m_mapDocNameToDocumentPtr.end() && it->second != name) {
        if (auto f = m_mapDocNameToAutosaveName.find(it->second); f != m_mapDocNameToAutosaveName.end()) {
            old = f->second;
            m_mapDocNameToAutosaveName.erase(f);
        }
    }
    m_mapDocNameToDocumentPtr[doc] = name;
    if (name.empty()) return TRUE;
    if (auto f = m_mapDocNameToAutosaveName.find(name); f != m_mapDocNameToAutosaveName.end() && !f->second.empty())
        old = f->second;

    if (doc->IsModified()) {
        const std::u16string file = GenerateAutosaveFileName(name);
        // The undo engine writes the project's current state; a failure leaves no trace.
        platform::ComPtr<IQCmdProc> engine;
        if (FAILED(editor_doc->m_pPlanwork->QueryInterface(IID_IQCmdProc, engine.put_void())) || !engine)
            return TRUE;
        platform::Bstr target(file);
        if (FAILED(engine->StreamOut(target.get()))) return TRUE;
        doc_caption(kAutosaveCaption);
        m_mapDocNameToAutosaveName[name] = file;
        if (!old.empty() && !autosave_same_file(old, file)) DeleteAutosavedFile(old);
        doc->SetModifiedFlag(reset_modified);
    } else {
        if (!old.empty()) DeleteAutosavedFile(old);
        m_mapDocNameToAutosaveName[name] = u"";
    }
    write_record();
    return TRUE;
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
