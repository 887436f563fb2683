#pragma once
// What the view keeps for its network edits: stand-ins for the activity's property pages and for
// the node drag (a host or a test may set them; empty, the view's own are used), and the edit
// field of the in-place name box while it is open.
#include <platform/com/com_ptr.h>
#include <platform/ui/types.h>

#include <functional>

namespace arrowpane {

struct NetEditState {
    // Opens the property pages of an activity; empty: IProjAct::ShowProperty.
    std::function<HRESULT(IUnknown* act, HWND owner)> show_property;
    // Drags the node from its display point (only in time with `time_only`); true when it moved.
    std::function<bool(IUnknown* node, POINT start, bool time_only)> track_node;
    HWND name_box_edit = nullptr;
};

}  // namespace arrowpane
