/*
 * Brackets a command between raising an undo engine's guard and committing, and reads or restores
 * an object's whole state as text under one key. The first complete or revoke settles a step and
 * later calls fall through. Where the engine or the JSON face is absent, the calls quietly do
 * nothing.
 */
#include "commands_step.h"

#include <common/json_face.h>

#include <revertix/revertix.h>

namespace arrowpane {

using platform::ComPtr;

CommandStep::CommandStep(IUnknown* document) : engine_(ComPtr<IUnknown>(document).query<IQCmdProc>())
{
    if (engine_) engine_->SetSemapho(1);
}

CommandStep::~CommandStep()
{
    if (open_) revoke();
}

void CommandStep::complete()
{
    if (!open_) return;
    open_ = false;
    if (!engine_) return;
    engine_->SetSemapho(0);
    engine_->Commit();
}

void CommandStep::revoke()
{
    if (!open_) return;
    open_ = false;
    if (!engine_) return;
    engine_->Revoke();
    engine_->Commit();
}

std::u16string GetDocumentJsonBackup(IUnknown* object)
{
    auto face = ComPtr<IUnknown>(object).query<IQJson>();
    if (!face) return {};
    platform::Bstr key(u"jsonbackup"), json, status;
    if (FAILED(face->Get(key.get(), json.put(), status.put()))) return {};
    return json.str();
}

void SetDocumentJsonBackup(IUnknown* object, const std::u16string& backup)
{
    auto face = ComPtr<IUnknown>(object).query<IQJson>();
    // A failed read returns empty text, and posting that would hand the document a state nobody
    // saved.
    if (!face || backup.empty()) return;
    platform::Bstr key(u"jsonbackup"), json(backup), status;
    face->Post(key.get(), json.get(), status.put());
}

}  // namespace arrowpane
