#pragma once
// One undo step of an edit: raises the guard of the document's undo engine for the life of the
// step and commits when the step ends, so that whatever the edit changes, nested edits included,
// becomes one snapshot. A step that finds nothing to do is revoked instead (nothing is recorded).
// Without a document, or a document without an undo engine, the edit runs without undo.
#include <platform/com/com_ptr.h>
#include <revertix/revertix.h>

namespace schedra {

class UndoStep {
public:
    explicit UndoStep(IUnknown* document)
    {
        if (document && SUCCEEDED(document->QueryInterface(IID_IQCmdProc, proc_.put_void())) && proc_)
            proc_->SetSemapho(1);
    }
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;
    ~UndoStep()
    {
        if (!proc_ || closed_) return;
        proc_->SetSemapho(0);
        proc_->Commit();
    }
    // Drops the step: Revoke resets the guard and marks the step, the Commit after it records
    // nothing.
    void revoke()
    {
        if (!proc_ || closed_) return;
        closed_ = true;
        proc_->Revoke();
        proc_->Commit();
    }

private:
    platform::ComPtr<IQCmdProc> proc_;
    bool closed_ = false;
};

}  // namespace schedra
