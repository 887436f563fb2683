#pragma once
// What the library keeps for all network views of the process while it is loaded: the view lock,
// the cursor table, the registered clipboard format and the shared drawing objects. The library
// starts it when it is loaded and stops it when it is unloaded; every start makes it afresh.
#include <platform/gdi/owner.h>
#include <platform/gdi/types.h>
#include <platform/ui/types.h>

#include <array>
#include <mutex>

namespace arrowpane {

inline constexpr int kCursorCount = 31;
inline constexpr WORD kAcceleratorTableId = 22;

struct ModuleState {
    // Serialises painting, the hover test and left-click handling of every view; recursive,
    // since a paint dispatched inside a tracker loop takes it again.
    std::recursive_mutex view_lock;
    // Indexed by hover code; entries 19 and 20 stay empty (those codes show entry 1).
    std::array<HCURSOR, kCursorCount> cursors{};
    UINT cf_veltax64 = 0;  // "VeltaX64.Document.1"
    // Solid brushes: button highlight, button shadow (two), button face (two), window text,
    // application workspace, RGB(255,192,192).
    std::array<platform::GdiOwner<HBRUSH>, 8> brushes;
    // Pens of width 1 in button face, button shadow and button highlight; width 2 in green.
    std::array<platform::GdiOwner<HPEN>, 4> pens;
    int generation = 0;  // which start made this state (1 for the first)
};

// Makes the state unless it exists; answers it.
ModuleState& StartModule();
// Frees the state (the cursors stay registered: they live as long as the process).
void StopModule();
// The state while the library runs, else null.
ModuleState* CurrentModuleState();
// The view lock; the library is started when it is first asked for.
std::recursive_mutex& ViewLock();

// The resource id of each cursor table entry (0 for the two empty entries).
extern const std::array<WORD, kCursorCount> kCursorResources;

// The accelerator table the view reports to its container; the caller destroys it.
HACCEL CreateViewAccelerators();
inline constexpr int kViewAcceleratorCount = 10;

}  // namespace arrowpane
