#pragma once
// What the library sets up once for all its classes: the clipboard formats of project data,
// the request lock held by the document's and the layer list's JSON requests, and the two
// button pens of the calendar band.
#include <platform/gdi/owner.h>
#include <platform/gdi/types.h>
#include <platform/ui/types.h>

#include <mutex>

namespace schedra {

struct ModuleState {
    UINT cf_velta2000 = 0;  // "Velta2000.Document.1": project data of the older edition
    UINT cf_veltax64 = 0;   // "VeltaX64.Document.1": project data of this edition
    // Held for the whole of each request; recursive, since a request may reach a part that
    // takes it again.
    std::recursive_mutex request_lock;
    platform::GdiOwner<HPEN> btn_shadow_pen;     // solid, width 1, button shadow colour
    platform::GdiOwner<HPEN> btn_highlight_pen;  // solid, width 1, button highlight colour
};

// The library's state, set up on first use (the library also sets it up when it is loaded).
ModuleState& module_state();

// The request lock; std::lock_guard it for the whole of a Post or Get.
inline std::recursive_mutex& ModuleRequestLock()
{
    return module_state().request_lock;
}

}  // namespace schedra
