#pragma once
// The program lock: one whole operation at a time (undo, redo, PDF rendering, library writes,
// web requests), shared by the editors.
#include <mutex>

namespace apps_common {

// The lock of whole operations (undo, redo, PDF rendering, library writes, web requests). Every
// one of them runs on the interface thread; a dialog or a wait inside one pumps messages, and a
// second operation that arrives that way is refused instead of running inside the first.
class GlobalSection {
public:
    // Made usable at start-up and unusable again at shut-down; entering an unusable section fails.
    void Initialize();
    void Delete();
    bool IsInitialized() const { return initialized_; }
    // Enters for one operation; false when the section is not usable or an operation runs.
    bool TryEnter();
    void Leave();
    bool IsBusy() const { return busy_; }

private:
    std::recursive_mutex mutex_;
    bool initialized_ = false;
    bool busy_ = false;
};
extern GlobalSection g_csGlobal;

// Holds g_csGlobal for one operation; entered() tells whether the operation may run.
class GlobalOperation {
public:
    GlobalOperation() : entered_(g_csGlobal.TryEnter()) {}
    ~GlobalOperation()
    {
        if (entered_) g_csGlobal.Leave();
    }
    GlobalOperation(const GlobalOperation&) = delete;
    GlobalOperation& operator=(const GlobalOperation&) = delete;
    bool entered() const { return entered_; }

private:
    bool entered_;
};

}  // namespace apps_common

#include "apps_common.h"
