#pragma once
// The private copy of a file object that the desktop opens: written into a new folder only the
// user can enter (0700) as a file only the user can read and write (0600), and watched. When the
// copy changes (a program saved it), the user is asked whether to take the changed file into
// the project; a yes hands its bytes to `taken`. The folder goes with the copy.
#include <platform/com/hresult.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file_record.h"

namespace fileobject {

class DesktopCopy {
public:
    using Taken = std::function<void(std::vector<std::uint8_t>)>;

    // The copy of `record`; null with the failure in `hr` when it cannot be written.
    static std::unique_ptr<DesktopCopy> make(const FileRecord& record, Taken taken, HRESULT& hr);
    ~DesktopCopy();
    DesktopCopy(const DesktopCopy&) = delete;
    DesktopCopy& operator=(const DesktopCopy&) = delete;

    std::u16string path() const;
    // Looks at the copy now (the watcher does this on its own after a change).
    void check();

private:
    struct State;
    explicit DesktopCopy(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace fileobject
