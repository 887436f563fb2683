#pragma once
// One undo step around a change of the project: the project's undo engine holds its recording
// (its guard raised) while the change runs and takes the whole change as one step when the step
// closes. A change that was refused is revoked instead, so that nothing is recorded for it. A
// project without an undo engine is changed without a step.
#include <platform/com/com_ptr.h>
#include <platform/com/unknown.h>

#include <revertix/revertix.h>

namespace veltax {

class DocUndoStep {
public:
    // How the step is taken when it closes: the engine's own record of the change, or a full
    // snapshot of the project (for changes the recorded steps cannot replay).
    enum class Kind { record, full };

    explicit DocUndoStep(IUnknown* project, Kind kind = Kind::record) : kind_(kind)
    {
        if (project) project->QueryInterface(IID_IQCmdProc, engine_.put_void());
        if (engine_) engine_->SetSemapho(1);
    }
    ~DocUndoStep() { close(); }
    DocUndoStep(const DocUndoStep&) = delete;
    DocUndoStep& operator=(const DocUndoStep&) = delete;

    // Lowers the guard and commits the step (once; later calls do nothing).
    void close()
    {
        if (!engine_) return;
        auto engine = std::move(engine_);
        engine->SetSemapho(0);
        if (kind_ == Kind::full)
            engine->FullCommit();
        else
            engine->Commit();
    }
    // Closes the step as a full snapshot, whatever kind it was made with.
    void close_full()
    {
        kind_ = Kind::full;
        close();
    }
    // The change was refused: the step is dropped and records nothing. The commit after the
    // revoke clears it, so that the next change's step is recorded again.
    void revoke()
    {
        if (!engine_) return;
        auto engine = std::move(engine_);
        engine->Revoke();
        engine->Commit();
    }
    // Whether the project has an undo engine (and the step is still open).
    bool open() const { return static_cast<bool>(engine_); }

private:
    platform::ComPtr<IQCmdProc> engine_;
    Kind kind_;
};

}  // namespace veltax
