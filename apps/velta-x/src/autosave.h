#pragma once
// The editor's data-recovery handler: at the framework's interval a modified project is backed
// up by its undo engine (which writes the project's current state as a file of the native
// project shape, so the next start reopens it like any project), and the backup is reported on
// the main frame's caption bar. Everything else (the run record, the interval timer, offering
// the files after a run that did not end normally) is the framework's.
#include <platform/frame/recovery.h>

namespace veltax {

class CVeltaXDataRecoveryHandler : public platform::frame::DataRecoveryHandler {
public:
    using DataRecoveryHandler::DataRecoveryHandler;

    // FALSE without an autosave flag, without a document or when the document holds no project;
    // TRUE otherwise, also when the backup failed (the next interval tries again). A modified
    // project gets a new autosave file (an earlier file of another name goes) and its modified
    // flag becomes reset_modified; an unmodified one loses its autosave file.
    BOOL AutosaveDocumentInfo(platform::frame::Document* doc, BOOL reset_modified = TRUE) override;
    // The caption bar names the restored project by its old path or title, where the opening
    // named the backup file.
    void AutosavedDocumentRestored(platform::frame::Document* doc) override;

protected:
    // The project's undo engine writes its current state; a written backup is reported on the
    // main frame's caption bar.
    HRESULT WriteAutosaveFile(platform::frame::Document* doc, const std::u16string& file) override;
};

// The session's request to end (SIGTERM at logout or shutdown, SIGHUP when the terminal goes) is
// the restart manager's ask here: the modified projects are backed up first and the run then
// ends without its normal end, so that the next start offers them again. Without it the signal
// ended the program at once and took every unsaved edit with it.
void BackUpOnEndRequest(platform::frame::DataRecoveryHandler* recovery);

}  // namespace veltax
