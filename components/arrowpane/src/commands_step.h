#pragma once
// The undo step a command of the view runs in, and the document snapshot that a property frame
// puts back when it is cancelled or never showed.
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>

#include <string>

struct IQCmdProc;

namespace arrowpane {

// Raises the guard of the document's undo engine; `complete` lowers it and commits, `revoke`
// revokes and commits. A step left open revokes when it ends, so that an early return never
// leaves the guard raised.
class CommandStep {
public:
    explicit CommandStep(IUnknown* document);
    ~CommandStep();
    CommandStep(const CommandStep&) = delete;
    CommandStep& operator=(const CommandStep&) = delete;
    void complete();
    void revoke();
    // Ends the step by the outcome.
    void close(bool completed) { completed ? complete() : revoke(); }

private:
    platform::ComPtr<IQCmdProc> engine_;
    bool open_ = true;
};

// The complete state of an object with a JSON face ("jsonbackup"); empty when it has none or
// answers nothing.
std::u16string GetDocumentJsonBackup(IUnknown* object);
// Hands such a state back; nothing for an empty one.
void SetDocumentJsonBackup(IUnknown* object, const std::u16string& backup);

}  // namespace arrowpane
